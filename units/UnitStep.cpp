// The unit's step: the step's motion (root motion, slides and flight) with its corrections, the tilt to the
// ground, the behaviour step, turning, knock-back and launch, and the gait.

#include <cmath>
#include <cstring>

#include "app/GameClock.h"
#include "app/StateHash.h"
#include "base/Q_Math.h"
#include "base/Q_SinTable.h"
#include "pathing/NavGraph.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/CollisionMesh.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/WorldModel.h"

// Advances a unit through one simulation step. StepMotion gathers two displacements, steering
// along the facing and a timed slide, and ApplyStepMotion adds both to the position, then corrects
// it for ground, flight, map border and buildings. StartKnockBackFlight and Launch do not move the
// unit themselves: they fill the arc and slide records that later steps read. UpdateBehaviour runs
// the unit's current state and then copies the pose for rendering. The gait methods set the
// steering speed limit and pick walk or run from the speed reached, while the turning methods
// rebuild the orientation from a flat heading.
static constexpr float	  DEGREES_TO_RADIANS = 0.017453292f;
static constexpr float	  AMBIENT_SLOW_STEP = 0.11635528f; // pi / 27
static constexpr float	  AMBIENT_FAST_STEP = 0.34906584f; // pi / 9
static constexpr float	  HALF_PI = 1.5707964f;
static constexpr float	  PI = 3.1415927f;
// Half of 9.8, so a height on an arc is speed * t - 4.9 * t * t with t in seconds.
static constexpr float	  GRAVITY_HALF = 4.9f;
static constexpr int32_t  KNOCKED_BACK_STATE = 4;
static constexpr uint32_t LAUNCH_STEP_MS = 100;
// Bounds the search in Launch when the ground never meets the arc; at 100 ms a step the longest
// duration is 10,000,000 ms, which still fits in 32 bits.
static constexpr uint32_t MAX_LAUNCH_STEPS = 100000;
static constexpr int32_t  ANIMATION_WALK = 96;
static constexpr int32_t  ANIMATION_RUN = 87;

// Compares the bits, not the values: 0.0 and -0.0 differ, and a NaN equals an identical NaN. A
// result cached under such a key is reused only for exactly the same input.
static bool SameFloatBits( float a, float b ) {
	uint32_t x, y;
	std::memcpy( &x, &a, sizeof( x ) );
	std::memcpy( &y, &b, sizeof( y ) );
	return x == y;
}

// Without the service the answer is -1, which cannot equal KNOCKED_BACK_STATE, so the callers
// treat the unit as not knocked back.
static int32_t BehaviourState( const Unit *u ) {
	return g_UnitServices.getState != nullptr ? g_UnitServices.getState( u ) : -1;
}

/*
================
SteeringState::Reset
================
*/
void SteeringState::Reset() {
	speed = 0.0f;
	maxSpeed = 0.5f;
	lastPosition.SetZero();
	velocity.SetZero();
}

/*
================
Unit::UpdateMovement
================
*/
void Unit::UpdateMovement( uint32_t stepTime ) {
	// Must be taken before StepMotion, which can tilt the orientation in AlignToGround.
	previousOrientation = orientation;
	StepMotion( stepTime );
}

/*
================
Unit::StepMotion

The model layer answers no root motion yet: a unit following a path stands in for its walk or run
animation by moving its steering speed along its facing over the step.
================
*/
void Unit::StepMotion( uint32_t stepTime ) {
	// 1-2
	UpdateShadowDecal( false );
	// Runs before the motion, so the slope factor belongs to the ground where the step starts.
	UpdateSlopeFactor( false );
	Q_Vector d;
	UpdateTimedDisplacement( stepTime, d );
	// 3: seen or not, the model keeps the step clock; what the simulation reads of it (time, finished
	// answers, events, bones) must not depend on what the local player sees
	if ( model != nullptr ) {
		model->Animate( stepTime );
	}
	// 4-5
	Q_Vector r( 0.0f, 0.0f, 0.0f );
	if ( isMoving != 0 && path != nullptr && !path->IsEmpty() ) {
		// A step length of zero or less counts as 100 ms. With a steering speed of 3, such a step
		// gives 3 * 0.1 = 0.3 along the local y axis, which is the unit's forward axis.
		const int32_t stepLength = g_GameClock.GetStepLength() > 0 ? g_GameClock.GetStepLength() : 100;
		r.y = steering.speed * ( static_cast<float>( stepLength ) * 0.001f );
	}
	// r is in the unit's own axes and is rotated inside the call; d is added as it is, in world
	// axes.
	ApplyStepMotion( r, d );
	// 6-7
	if ( typeRecord != nullptr && UnitTypeValue::AlignsToGround( *typeRecord ) ) {
		// Runs after the move, so the tilt follows the ground at the new position. The fixed 100
		// moves the up vector a tenth of the way to the ground normal in each call.
		AlignToGround( position, orientation, groundUp, 100 );
	}
	UpdateShadowAnchor();
}

/*
================
Unit::UpdateTimedDisplacement
================
*/
void Unit::UpdateTimedDisplacement( uint32_t now, Q_Vector &out ) {
	out.Set( 0.0f, 0.0f, 0.0f );
	slideDisplacement.AdvanceStep( out, now );
}

/*
================
Unit::IsInFlight
================
*/
bool Unit::IsInFlight( uint32_t now ) const {
	// A duration of 0 means no arc. The comparison is strict, so a 1500 ms flight is over at
	// exactly 1500 ms and the height comes from the ground again.
	return ballisticArc.duration != 0 && GameClock::TimeDifference( ballisticArc.startTime, now ) < ballisticArc.duration;
}

// Works from the start of the flight instead of adding up steps, so no rounding error builds up.
// With startSpeed 9.8 and startHeight 10, one second gives 9.8 + 10 - 4.9 = 14.9.
float Unit::GetArcHeight( uint32_t now ) const {
	const float t = static_cast<float>( GameClock::TimeDifference( ballisticArc.startTime, now ) ) * 0.001f;
	return ballisticArc.startSpeed * t + ballisticArc.startHeight - GRAVITY_HALF * t * t;
}

/*
================
Unit::ApplyStepMotion
================
*/
void Unit::ApplyStepMotion( const Q_Vector &r, const Q_Vector &d ) {
	const uint32_t now = g_GameClock.GetGameTime();
	// 1-3
	Q_Vector	   rotated( r.x, r.y, r.z );
	orientation.RotateVector( rotated );
	// Saved before the position changes, because the obstacle, map, building and walkability
	// corrections below all take the step's start as well as its end.
	stepStartPosition = position;
	renderStepStartPosition = position;
	position.Set( position.x + d.x + rotated.x, position.y + d.y + rotated.y, position.z + d.z + rotated.z );
	// 5
	const bool incapable = IsDeadOrIncapacitated();
	if ( pathRequest.onObstacle ) {
		if ( !incapable && BehaviourState( this ) != KNOCKED_BACK_STATE ) {
			MoveOnObstacleTop( position, stepStartPosition, false );
		}
		// The triangle is tested after MoveOnObstacleTop, so the height comes from whichever
		// triangle is current once that call is done. Without one, z keeps the summed value.
		if ( followsGround != 0 && pathRequest.surfaceTriangle != nullptr ) {
			position.z = pathRequest.surfaceTriangle->GetHeightAt( position );
		}
	} else if ( followsGround != 0 ) {
		position.z = UnitGroundHeight( position.x, position.y );
	}
	// 6
	const bool inFlight = IsInFlight( now );
	if ( inFlight ) {
		// Replaces the ground or obstacle height set just above; during a flight only x and y come
		// from the displacements.
		position.z = GetArcHeight( now );
	}
	// 7-8
	if ( meleeAttackerCount != 0 ) {
		// While the unit has melee attackers, this position follows only the slide d and ignores
		// the unit's own walking. Once the count is zero it jumps to the real position.
		syncPosition.Set( syncPosition.x + d.x, syncPosition.y + d.y, syncPosition.z + d.z );
	} else {
		syncPosition = position;
	}
	if ( !d.IsZero() ) {
		previousPosition = position;
	}
	// 9
	KeepInsideMap( position, stepStartPosition );
	PushOutOfBuildings( position, stepStartPosition );
	KeepOnWalkableGround( position, stepStartPosition, false );
	// 10
	if ( !pathRequest.onObstacle ) {
		if ( followsGround != 0 ) {
			// Height is taken again for the x and y that the three corrections leave; the value
			// found earlier belonged to the uncorrected point.
			position.z = inFlight ? GetArcHeight( now ) : UnitGroundHeight( position.x, position.y );
		}
		// A unit on an obstacle skips this copy and gets its render pose at the end of
		// UpdateBehaviour instead.
		renderPosition = position;
		renderOrientation = orientation;
	}
	// 11
	position.w = 1.0f;
	SetPosition( position );
}

/*
================
Unit::AlignToGround
================
*/
void Unit::AlignToGround( const Q_Vector &p, Q_Quaternion &orient, Q_Vector &up, uint32_t elapsed ) const {
	// A dead or incapacitated unit keeps the tilt and the up vector it had.
	if ( IsDeadOrIncapacitated() ) {
		return;
	}
	Q_Vector n;
	if ( pathRequest.onObstacle && pathRequest.surfaceTriangle != nullptr ) {
		const Q_Vector &pn = pathRequest.surfaceTriangle->plane.normal;
		// Copied before normalizing, so the triangle's own plane is left untouched.
		n.Set( pn.x, pn.y, pn.z );
		n.FastNormalize();
	} else {
		UnitGroundNormal( p.x, p.y, n );
	}
	// Capped at 1000 so that the blend weight stays within 0 to 1. An elapsed value of 100 gives
	// 0.1; after ten such calls on an even slope about 65% of the difference is gone.
	const uint32_t a = elapsed < 1000u ? elapsed : 1000u;
	Q_Vector	   blended;
	blended.Lerp( up, n, static_cast<float>( a ) / 1000.0f );
	up.Set( blended.x, blended.y, blended.z );
	Q_Vector side, forward, axisUp;
	orient.GetAxes( side, forward, axisUp );
	// Only this copy is normalized; the stored up vector keeps its blended length, so u is what
	// the axes below must use.
	Q_Vector u( up.x, up.y, up.z );
	u.FastNormalize();
	// Removes the part of forward that lies along u, which makes the two perpendicular while
	// keeping the heading. For forward (0, 1, 0) and u (0, -0.6, 0.8), along is -0.6 and f is (0,
	// 0.64, 0.48), or (0, 0.8, 0.6) after normalizing.
	const float along = forward.Dot( u );
	Q_Vector	f( forward.x - u.x * along, forward.y - u.y * along, forward.z - u.z * along );
	f.FastNormalize();
	// The order matters: forward (0, 1, 0) cross up (0, 0, 1) gives side (1, 0, 0), while the
	// reverse order would mirror the axes.
	Q_Vector s = f.Cross( u );
	s.FastNormalize();
	orient.SetFromAxes( s, f, u );
	orient.Normalize();
}

/*
================
Unit::UpdateSlopeFactor
================
*/
void Unit::UpdateSlopeFactor( bool skip ) {
	// An early return here leaves the last slope factor in force.
	if ( skip || IsDeadOrIncapacitated() || BehaviourState( this ) == KNOCKED_BACK_STATE ) {
		return;
	}
	Q_Vector   n;
	const bool onTop = pathRequest.onObstacle && pathRequest.surfaceTriangle != nullptr;
	if ( onTop ) {
		const Q_Vector &pn = pathRequest.surfaceTriangle->plane.normal;
		n.Set( pn.x, pn.y, pn.z );
	} else {
		// The normal depends on the terrain and on x and y, so a unit that has not moved reuses
		// its factor. The terrain is part of the key because the same coordinates on another level
		// can slope differently.
		if ( slopeGroundKnown != 0 && slopeGroundTerrain == g_LevelTerrain && SameFloatBits( position.x, slopeGroundX ) &&
			 SameFloatBits( position.y, slopeGroundY ) ) {
			slopeSpeedFactor = slopeGroundFactor;
			UpdateAnimationSpeed();
			return;
		}
		UnitGroundNormal( position.x, position.y, n );
	}
	const float length = n.GetLength();
	// A normal of zero length counts as level ground, which also avoids a division by zero.
	const float b = length > 0.0f ? ArcCos( n.z / length ) : 0.0f;
	// Level ground gives 1, a 45 degree slope (1 - 0.5) * 0.5 + 0.5 = 0.75, and a vertical face
	// 0.5. The direction of travel plays no part, so uphill and downhill slow the unit alike.
	slopeSpeedFactor = ( 1.0f - b / HALF_PI ) * 0.5f + 0.5f;
	// Results from an obstacle top are not cached, since the key could not tell them from the
	// terrain below at the same x and y.
	if ( !onTop ) {
		slopeGroundFactor = slopeSpeedFactor;
		slopeGroundX = position.x;
		slopeGroundY = position.y;
		slopeGroundTerrain = g_LevelTerrain;
		slopeGroundKnown = 1;
	}
	UpdateAnimationSpeed();
}

/*
================
Unit::UpdateBehaviour
================
*/
void Unit::UpdateBehaviour( uint32_t stepTime ) {
	// 1
	UpdateRallyCry();
	// 2: presentation only (effect and sound channels)
	UpdateTerrainEffect();
	UpdateSounds();
	// 3
	if ( g_UnitServices.processState != nullptr ) {
		// The state handler can leave the unit dead, released or without a handle, which is why
		// those are tested before anything else touches it.
		g_UnitServices.processState( this, stepTime );
	}
	// 4
	if ( IsDeadOrIncapacitated() || IsReleased() || handle.IsNone() ) {
		return;
	}
	// 5-6
	UpdateQueueMarkers();
	// A standing unit keeps its node; the lookup is repeated only while it moves or as long as no
	// node has been found.
	if ( ( isMoving != 0 || navNode == NO_NAV_NODE ) && g_PathManager != nullptr ) {
		const NavGraph *graph = g_PathManager->GetNavGraph( pathRequest.category );
		if ( graph != nullptr ) {
			navNode = graph->LookupNodeId( position.x, position.y );
		}
	}
	// 7-8
	if ( HasDamageOverTime() ) {
		UpdateDamageOverTime();
	}
	// Tested a second time because the damage just applied may have killed the unit, and a dead
	// unit must not regenerate.
	if ( IsDeadOrIncapacitated() || IsReleased() ) {
		return;
	}
	Regenerate();
	// 9
	renderPosition = position;
	renderOrientation = orientation;
}

/*
================
Unit::UpdateQueueMarkers
================
*/
void Unit::UpdateQueueMarkers() {
	// The markers are rebuilt from nothing on each call, so without the service the list ends up
	// empty.
	queueMarkerCount = 0;
	if ( g_UnitServices.getQueuedOrder == nullptr ) {
		return;
	}
	int32_t			type;
	const Q_Vector *points;
	uint32_t		count;
	// The service ends the loop by returning false. An order without points is skipped but does
	// not end it.
	for ( uint32_t i = 0; g_UnitServices.getQueuedOrder( this, i, type, points, count ); i++ ) {
		if ( points == nullptr ) {
			continue;
		}
		// This type contributes all its points, while the types below give only their first. Once
		// MAX_QUEUE_MARKERS is reached, further points are dropped.
		if ( type == 21 ) {
			for ( uint32_t k = 0; k < count && queueMarkerCount < MAX_QUEUE_MARKERS; k++ ) {
				queueMarkers[queueMarkerCount++] = points[k];
			}
		} else if ( ( type == 3 || type == 4 || type == 29 ) && count > 0 && queueMarkerCount < MAX_QUEUE_MARKERS ) {
			queueMarkers[queueMarkerCount++] = points[0];
		}
	}
}

/*
================
Unit::GetFacingDirection
================
*/
void Unit::GetFacingDirection( Q_Vector &out, bool useRender ) const {
	out.Set( 0.0f, 1.0f, 0.0f );
	( useRender ? renderOrientation : orientation ).RotateVector( out );
	// A tilted unit's facing has a vertical part; dropping it shortens the vector, so it is
	// brought back to unit length. A level facing skips this work.
	if ( out.z != 0.0f ) {
		out.z = 0.0f;
		out.FastNormalize();
	}
}

/*
================
Unit::IsFacingWithin
================
*/
bool Unit::IsFacingWithin( const Q_Vector &point, float angle, bool flat ) const {
	Q_Vector f;
	GetFacingDirection( f, false );
	Q_Vector d( point.x - position.x, point.y - position.y, flat ? 0.0f : point.z - position.z );
	d.FastNormalize();
	// The angle is measured to either side, so the full cone is twice as wide. The facing is
	// always level, so with flat false height counts too: a point 3 ahead and 4 up is about 53
	// degrees off.
	return ArcCos( f.Dot( d ) ) <= angle;
}

/*
================
Unit::TurnTowardDirection
================
*/
void Unit::TurnTowardDirection( const Q_Vector &dir, bool limited ) {
	Q_Vector f;
	GetFacingDirection( f, false );
	TurnTowardDirection( dir, limited, f );
}

void Unit::TurnTowardDirection( const Q_Vector &dir, bool limited, const Q_Vector &f ) {
	// 1
	float step;
	if ( isAmbient == 0 ) {
		const int32_t degrees = typeRecord != nullptr ? UnitTypeValue::TurnStepDegrees( *typeRecord ) : 0;
		step = static_cast<float>( degrees ) * DEGREES_TO_RADIANS;
	} else {
		step = ambientFlag != 0 ? AMBIENT_SLOW_STEP : AMBIENT_FAST_STEP;
	}
	// Cosines are compared instead of angles: a larger dot product means a smaller angle. With a
	// 30 degree step cosStep is about 0.866, so a direction 20 degrees off (0.94) is taken at
	// once, while one 90 degrees off is approached by 30 degrees.
	const float cosStep = TableCos( step );
	// 2
	const bool	align = typeRecord != nullptr && UnitTypeValue::AlignsToGround( *typeRecord );
	float		tilt = 0.0f;
	if ( align ) {
		Q_Vector r0, r1, r2;
		orientation.GetAxes( r0, r1, r2 );
		// The tilt is saved now because the new orientation is built from the heading alone. It is
		// negative when the forward axis points downward.
		tilt = ArcCos( r2.z );
		if ( r1.z < 0.0f ) {
			tilt = -tilt;
		}
	}
	// 3-4
	Q_Vector target( dir.x, dir.y, 0.0f );
	if ( limited ) {
		const float dot = f.Dot( dir );
		if ( dot < cosStep ) {
			float angle;
			if ( dot < -0.99f ) {
				// Nearly opposite directions have a cross product close to zero, whose sign could
				// flip from call to call. A fixed positive turn keeps the unit from wavering.
				angle = step;
			} else {
				float h = ArcCos( dot );
				if ( h < 0.01f ) {
					h = 0.01f;
				} else if ( h > step ) {
					h = step;
				}
				// A positive z means that dir lies counter-clockwise of the facing, seen from
				// above, so the unit turns the shorter way.
				angle = f.Cross( dir ).z > 0.0f ? h : -h;
			}
			const float c = TableCos( angle );
			const float s = TableSin( angle );
			// Rotates the facing in the plane by the angle: (0, 1) turned by +90 degrees becomes
			// (-1, 0).
			target.Set( f.x * c - f.y * s, f.x * s + f.y * c, 0.0f );
		}
	}
	// 5
	Q_Quaternion q;
	// For a target of unit length, y is the cosine of its angle from the local forward axis (0, 1,
	// 0). The two ends are handled apart, as x is too small there to choose a side.
	const float	 e = target.y;
	if ( e > 0.99999f ) {
		q.SetIdentity();
	} else if ( e < -0.99999f ) {
		q.SetAxisAngle( 0.0f, 0.0f, 1.0f, PI );
	} else {
		// The sign of x picks the side. Target (1, 0) gives -90 degrees about +z, which turns +y
		// onto +x; a negative x flips the axis and so the turn.
		q.SetAxisAngle( 0.0f, 0.0f, target.x > 0.0f ? 1.0f : -1.0f, -ArcCos( e ) );
	}
	// 6
	if ( align && tilt != 0.0f ) {
		Q_Vector r0, r1, r2;
		q.GetAxes( r0, r1, r2 );
		const float	   c = TableCos( tilt );
		const float	   s = TableSin( tilt );
		// Turns forward and up about the side axis by the saved tilt, so the new heading keeps its
		// pitch. The side axis stays level, so a sideways lean is not carried over.
		const Q_Vector f1( r1.x * c + r2.x * s, r1.y * c + r2.y * s, r1.z * c + r2.z * s );
		const Q_Vector u1( r2.x * c - r1.x * s, r2.y * c - r1.y * s, r2.z * c - r1.z * s );
		q.SetFromAxes( r0, f1, u1 );
		q.Normalize();
	}
	StoreOrientation( q );
	// 7
	renderOrientation = orientation;
}

/*
================
Unit::TurnTowardPoint
================
*/
void Unit::TurnTowardPoint( float x, float y, float, bool limited ) {
	// The unit's own position gives no direction to normalize, so the orientation stays as it is.
	if ( position.x == x && position.y == y ) {
		return;
	}
	Q_Vector d( x - position.x, y - position.y, 0.0f );
	d.FastNormalize();
	TurnTowardDirection( d, limited );
}

void Unit::TurnTowardPoint( float x, float y, bool limited, const Q_Vector &facing ) {
	if ( position.x == x && position.y == y ) {
		return;
	}
	Q_Vector d( x - position.x, y - position.y, 0.0f );
	d.FastNormalize();
	TurnTowardDirection( d, limited, facing );
}

/*
================
Unit::StartKnockBackFlight
================
*/
void Unit::StartKnockBackFlight( const Q_Vector &v, uint32_t duration, uint32_t start ) {
	// The velocity is split: the vertical part drives the arc and the horizontal part the slide,
	// both over the same start and duration.
	ballisticArc.startSpeed = v.z;
	ballisticArc.startHeight = position.z;
	ballisticArc.startTime = start;
	ballisticArc.duration = duration;
	const float s = static_cast<float>( duration ) * 0.001f;
	// Holds the whole distance to cover, not a speed. A velocity of (2, 0) over 1500 ms leaves (3,
	// 0); z stays 0 because the arc alone sets the height.
	slideDisplacement.remaining.Set( v.x * s, v.y * s, 0.0f );
	slideDisplacement.duration = duration;
	slideDisplacement.lastUpdate = start;
}

/*
================
Unit::Launch

The flight's duration is found in 100 ms steps of the whole (v.x, v.y) until the ground meets the arc.
================
*/
void Unit::Launch( const Q_Vector &v, uint32_t start ) {
	ballisticArc.startSpeed = v.z;
	ballisticArc.startHeight = position.z;
	ballisticArc.startTime = start;
	float	 px = position.x;
	float	 py = position.y;
	uint32_t steps = 0;
	while ( steps < MAX_LAUNCH_STEPS ) {
		steps++;
		px += v.x;
		py += v.y;
		const float t = static_cast<float>( steps * LAUNCH_STEP_MS ) * 0.001f;
		const float arc = v.z * t + position.z - GRAVITY_HALF * t * t;
		// Tested after each step is counted, so the duration is at least 100 ms and rounds up to a
		// full step. With v.z = 9 over level ground at the starting height, the arc is still 0.32
		// up at 1.8 s and 0.59 below at 1.9 s, giving 1900 ms.
		if ( UnitGroundHeight( px, py ) >= arc ) {
			break;
		}
	}
	ballisticArc.duration = steps * LAUNCH_STEP_MS;
	if ( ballisticArc.duration > 0 ) {
		const float s = static_cast<float>( ballisticArc.duration ) * 0.001f;
		slideDisplacement.remaining.Set( v.x * s, v.y * s, 0.0f );
		slideDisplacement.duration = static_cast<uint32_t>( s * 1000.0f );
		slideDisplacement.lastUpdate = start;
	}
}

/*
================
Unit::GetWalkSpeed
================
*/
float Unit::GetWalkSpeed() const {
	return GetWalkSpeed( MapAnimationId( ANIMATION_WALK ) );
}

// A measured speed of zero or less counts as unknown. The fallback runs from run animation to walk
// animation to the type's movement speed, and ends at 0 without a type record.
float Unit::GetRunSpeed() const {
	const float measured = g_UnitManager.GetRunAnimationSpeed( this );
	return measured > 0.0f ? measured : GetWalkSpeed();
}

float Unit::GetWalkSpeed( int32_t mappedWalk ) const {
	const float measured = g_UnitManager.GetWalkAnimationSpeedOf( mappedWalk, unitType );
	if ( measured > 0.0f ) {
		return measured;
	}
	return typeRecord != nullptr ? UnitTypeValue::MovementSpeed( *typeRecord ) : 0.0f;
}

float Unit::GetRunSpeed( int32_t mappedRun, int32_t mappedWalk ) const {
	const float measured = g_UnitManager.GetRunAnimationSpeedOf( mappedRun, unitType );
	return measured > 0.0f ? measured : GetWalkSpeed( mappedWalk );
}

/*
================
Unit::MapGait
================
*/
Unit::Gait Unit::MapGait() const {
	// Maps the ids and measures the speeds once, so that a caller can hand the same result to both
	// ChooseStepSpeed and ChooseGaitAnimation.
	Gait g;
	g.walkAnimation = MapAnimationId( ANIMATION_WALK );
	g.runAnimation = MapAnimationId( ANIMATION_RUN );
	g.walk = GetWalkSpeed( g.walkAnimation );
	// GetRunSpeed( runAnimation, walkAnimation ), whose fallback is the walk speed just found.
	const float measuredRun = g_UnitManager.GetRunAnimationSpeedOf( g.runAnimation, unitType );
	g.run = measuredRun > 0.0f ? measuredRun : g.walk;
	return g;
}

/*
================
Unit::ChooseStepSpeed
================
*/
float Unit::ChooseStepSpeed( bool run, bool run2, float d2 ) {
	const bool chained = g_UnitServices.isNextOrderChained != nullptr && g_UnitServices.isNextOrderChained( this );
	return ChooseStepSpeed( run, run2, d2, chained, MapGait() );
}

float Unit::ChooseStepSpeed( bool run, bool run2, float d2, bool chained, const Gait &gait ) {
	// Below 1 the unit drops to a walk, unless the next order is chained to this one and it can
	// keep its pace.
	if ( ( run || run2 ) && d2 < 1.0f && !chained ) {
		run = false;
	}
	const float walk = gait.walk;
	// A unit whose limit is already the walk speed starts to run only from 16 upward, while one
	// already running continues down to 1. The gap prevents switching back and forth near a single
	// limit.
	if ( run && fabsf( steering.maxSpeed - walk ) <= 1e-8f && d2 < 16.0f ) {
		run = false;
	}
	if ( run ) {
		steering.maxSpeed = gait.run;
		// A run returns 0, not its speed; that is found in steering.maxSpeed. A walk returns the
		// same value that it stores there.
		return 0.0f;
	}
	steering.maxSpeed = walk;
	return walk;
}

/*
================
Unit::ChooseGaitAnimation
================
*/
void Unit::ChooseGaitAnimation( Unit &decider ) {
	ChooseGaitAnimation( decider, decider.MapGait() );
}

void Unit::ChooseGaitAnimation( Unit &decider, const Gait &gait ) {
	const int32_t walkAnimation = gait.walkAnimation;
	const int32_t runAnimation = gait.runAnimation;
	const float	  v = decider.steering.speed;
	const float	  lo = gait.walk;
	const float	  hi = gait.run;
	// Two thresholds give the choice some inertia. With walk 2 and run 7, a walking unit starts to
	// run at 4 and a running one falls back to a walk at 2.5; in between it keeps what it plays.
	const float	  up = lo + ( hi - lo ) * ( 1.4f - 1.0f );
	const float	  down = lo + ( hi - lo ) * ( 1.1f - 1.0f );
	const int32_t current = decider.currentAnimation;
	bool		  runChosen;
	if ( current == walkAnimation ) {
		runChosen = v >= up;
	} else if ( current == runAnimation ) {
		runChosen = !( v <= down );
	} else {
		// Coming from some other animation, the unit must reach the upper threshold to start with
		// a run.
		runChosen = v >= up;
	}
	const int32_t chosen = runChosen ? runAnimation : walkAnimation;
	// Plays only on a change, since the same choice comes up again on later calls.
	if ( chosen != current ) {
		decider.PlayAnimation( chosen, -1, 0, true ); // the id as mapped above: nothing it reads has changed
		if ( &decider != this ) {
			// The mapped ids were found for the decider, so this unit is given the plain one. It
			// changes only when the decider does.
			PlayAnimation( runChosen ? ANIMATION_RUN : ANIMATION_WALK, -1, 0 );
		}
	}
}

/*
================
Unit::UpdateGaitPlayback
================
*/
void Unit::UpdateGaitPlayback( const Unit &decider ) {
	// Scales playback to the real speed so that the feet match the ground: speed 3 with a natural
	// speed of 2 plays at 1.5. An animation without forward motion plays at 1.
	SetAnimationSpeedBase( decider.animationNaturalSpeed != 0.0f ? decider.steering.speed / decider.animationNaturalSpeed : 1.0f );
}

/*
================
Unit::UpdateAnimationNaturalSpeed

The motion per second of the current animation (its root displacement over its length, in the model's
axes); y is the forward speed at which it looks right.
================
*/
void Unit::UpdateAnimationNaturalSpeed() {
	// Without a model the motion stays zero, which UpdateGaitPlayback answers with normal playback
	// speed.
	offset.Set( 0.0f, 0.0f, 0.0f );
	if ( model != nullptr ) {
		Q_Vector d;
		model->GetAnimationRootDisplacement( d );
		// The small addition prevents a division by zero for an animation of no length.
		const float length = model->GetAnimationLength() + 0.0001f;
		offset.Set( d.x / length, d.y / length, d.z / length );
	}
	animationNaturalSpeed = offset.y;
}

/*
================
Unit::RestartActionTimer
================
*/
uint32_t Unit::RestartActionTimer() {
	// Must be read before actionTime is overwritten in the next line, or the result would be the
	// time since now.
	const uint32_t elapsed = g_GameClock.GetTimeSince( actionTime );
	actionTime = g_GameClock.GetGameTime();
	return elapsed;
}

static void HashVector( StateHash &hash, const Q_Vector &v ) {
	hash.AddFloat( v.x );
	hash.AddFloat( v.y );
	hash.AddFloat( v.z );
	hash.AddFloat( v.w );
}

/*
================
Unit::AddMovementStateToHash

Ids and indices stand for pointers; debug vectors and queue markers stay out.
================
*/
void Unit::AddMovementStateToHash( StateHash &hash ) const {
	// -1 stands for no path and stays distinct from index 0. Values are added in a fixed order, so
	// two states can be compared only if both were hashed in the same sequence.
	hash.AddI32( path != nullptr ? path->index : -1 );
	hash.AddI32( pathRequest.surfaceTriangle != nullptr ? pathRequest.surfaceTriangle->index : -1 );
	hash.AddI32( currentTriangle != nullptr ? currentTriangle->index : -1 );
	HashVector( hash, steering.lastPosition );
	HashVector( hash, steering.velocity );
	hash.AddFloat( steering.speed );
	hash.AddFloat( steering.maxSpeed );
	// The count goes in before the entries, which keeps a shorter list distinct from a longer one.
	hash.AddU32( neighbourCount );
	for ( uint32_t i = 0; i < neighbourCount; i++ ) {
		hash.AddU32( neighbours[i] );
	}
	const PositionProxy *markers[4] = { &destinationMarker, &approachMarker, &engagementMarker, &obstacleProxy };
	for ( const PositionProxy *m : markers ) {
		hash.AddBool( m->HasProximityEntry() );
		HashVector( hash, m->position );
	}
	hash.AddU32( obstacleProxy.ownerHandle );
	hash.AddU32( obstacleProxy.linkWord );
	HashVector( hash, recheckPosition );
	hash.AddU32( recheckTime );
	hash.AddU32( buildingCheckTime );
	hash.AddI32( pathCheckCountdown );
	hash.AddU32( formationHandle );
	HashVector( hash, formationOffset );
	hash.AddU8( groupMoveFlags[0] );
	hash.AddU8( groupMoveFlags[1] );
	// Only whether a cluster is present counts here, not which one.
	hash.AddU32( obstacleCluster != nullptr ? 1u : 0u );
	hash.AddU8( avoiding );
	hash.AddFloat( animationNaturalSpeed );
	hash.AddFloat( animationSpeedBase );
	hash.AddFloat( slopeSpeedFactor );
	hash.AddU32( meleeAttackerCount );
	hash.AddFloat( collisionRadius );
	HashVector( hash, syncPosition );
	HashVector( hash, groundUp );
}
