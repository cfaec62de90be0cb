// The knock-back throw and the fall (state 4).

#include <cmath>

#include "app/GameClock.h"
#include "base/Q_Math.h"
#include "base/Q_SinTable.h"
#include "orders/OrderTypes.h"
#include "orders/OrderUnitInterface.h"
#include "orders/StateSupport.h"
#include "orders/StateUnitInterface.h"
#include "orders/UnitState.h"

namespace {

// Throws a unit away from a point, or lets it fall, and brings it back to its feet or to a corpse.
// KnockBack searches for a landing spot, solves the launch and enters state 4 at substate 3, or 4
// for a unit without health; Fall enters at substate 0 and leaves the setup to the handler.
// HandleKnockedBack then advances the substates from flight time, animation end and state time.
// Survivors of both paths meet in substate 6 (lying) and 7 (getting up), and Land puts them on the
// surface.
constexpr float	   DEGREES_TO_RADIANS = 0.017453292f;
constexpr float	   HALF_GRAVITY = 4.9f;
constexpr float	   GRAVITY = 9.8f;
constexpr int32_t  ANIMATION_GETTING_UP = 34;
constexpr int32_t  ANIMATION_THROWN = 37;
constexpr uint32_t LYING_MS = 1000;
constexpr float	   LANDING_OBSTACLE_TOLERANCE = 0.1f;
constexpr float	   GROUND_OBSTACLE_TOLERANCE = 1.0f;

float Dot2D( const Q_Vector &a, const Q_Vector &b ) {
	return a.x * b.x + a.y * b.y;
}

// The borders are excluded: a point exactly on the map edge counts as outside.
bool IsInsideMap( const Q_Vector &k, float width, float depth ) {
	return k.x > 0.0f && k.x < width && k.y > 0.0f && k.y < depth;
}

/*
================
SolveLaunch

The launch velocity that carries the unit over n (x-y distance D, rise n.z) at angleDeg:
v^2 = |-4.9 D^2 / (D sin a cos a - cos^2 a n.z)|, V = (n's x-y direction) cos a with z = sin a, times v.
A zero x-y distance or a zero denominator solves nothing (false).
================
*/
bool SolveLaunch( const Q_Vector &n, float angleDeg, Q_Vector &velocity, float &speed ) {
	const float a = angleDeg * DEGREES_TO_RADIANS;
	const float sa = TableSin( a );
	const float ca = TableCos( a );
	const float d = n.Length2D();
	const float denominator = d * sa * ca - ca * ca * n.z;
	// Written as a negated comparison so that a NaN distance is refused too.
	if ( !( d > 0.0f ) || denominator == 0.0f ) {
		return false;
	}
	// Example: 10 across, level, at 45 degrees gives a denominator of 10 * 0.5 = 5, so v^2 = 490 /
	// 5 = 98 and v is about 9.9.
	const float v = sqrtf( fabsf( ( -HALF_GRAVITY * d * d ) / denominator ) );
	if ( !std::isfinite( v ) ) {
		return false;
	}
	Q_Vector dir( n.x, n.y, 0.0f );
	dir.FastNormalize();
	velocity.Set( dir.x * ca * v, dir.y * ca * v, sa * v );
	speed = v;
	return true;
}

// Both speeds are kept equal; the handler sets them back to 1.0 once the throw or fall is over, or
// the slowed rate would carry into later animations.
void SetSpeedFactor( Unit *unit, float factor ) {
	g_StateUnits->SetThrowAnimationSpeed( unit, factor );
	g_StateUnits->SetAnimationSpeed( unit, factor );
}

// A NaN fails both comparisons and comes out unchanged.
float ClampFloat2( float v, float lo, float hi ) {
	return v < lo ? lo : ( v > hi ? hi : v );
}

// The settle fraction of the current animation, or fallback.
float SettleFraction( Unit *unit, float fallback ) {
	float f = fallback;
	if ( !g_StateUnits->GetAnimationEventValue( unit, 1, f ) || !std::isfinite( f ) ) {
		f = fallback;
	}
	return f;
}

/*
================
Land

On the walkable surface under the unit, standing on a static obstacle found within 1.0.
================
*/
void Land( UnitState &s ) {
	StateUnitInterface *su = g_StateUnits;
	Q_Vector			p;
	g_OrderUnits->GetPosition( s.unit, p );
	// The height is corrected before the obstacle search, so the search starts from the walkable
	// surface and not from the height at which the arc left the unit.
	p.z = su->GetSurfaceHeight( s.unit, p );
	float		  surface = 0.0f;
	const int32_t obstacle = su->FindObstacleUnder( s.unit, p, GROUND_OBSTACLE_TOLERANCE, surface );
	if ( obstacle >= 0 ) {
		su->SetOnObstacle( s.unit, true );
		su->SetObstacleLinks( s.unit, obstacle );
	} else {
		su->SetOnObstacle( s.unit, false );
	}
	su->SetPosition( s.unit, p );
}

// Only an attack on a unit is given up when the unit goes down; any other current suborder is
// kept.
void AbortUnitAttack( UnitState &s ) {
	if ( s.GetCurrentSuborderType() == UNITSUBORDER_ATTACK_UNIT ) {
		s.AbortCurrentSuborder( 2 );
	}
}

} // namespace

/*
================
UnitState::KnockBack

Finds where the unit can land along the throw, solves a launch to it and starts the flight; with no
acceptable landing the unit goes straight up and comes down where it stood.
================
*/
bool UnitState::KnockBack( const Q_Vector &source, float strength, float angleDeg ) {
	// Refused before anything is touched, since a non-finite value would spread into the position
	// and the flight time.
	if ( !StateSupport::IsFinite( source ) || !std::isfinite( strength ) || !std::isfinite( angleDeg ) ) {
		return false;
	}
	StateUnitInterface *su = g_StateUnits;
	OrderUnitInterface *units = g_OrderUnits;
	// 1
	SetAnimationLock( false, -1 );
	// A unit already in state 4 cannot be thrown again in mid-flight, and state 3 allows it only
	// in substate 2. The animation lock has been released even when the throw is refused.
	if ( ( state == 3 && substate != 2 ) || state == 15 || state == 4 ) {
		return false;
	}
	// 2
	ResetStateTime();
	if ( units->IsInMoveGroup( unit ) ) {
		units->LeaveMoveGroup( unit );
	}
	su->TurnTowardPoint( unit, source );
	Q_Vector start;
	units->GetPosition( unit, start );

	// 3: the throw direction and its ground step
	Q_Vector d( start.x - source.x, start.y - source.y, start.z - source.z );
	d.FastNormalize();
	// Yaw is measured from +y, the axis rotated below. ArcCos gives only 0 to pi, so the sign of x
	// picks the side: a throw along +x has d.y = 0 and a yaw of -pi/2.
	float yaw = ArcCos( d.y );
	if ( d.x >= 0.0f ) {
		yaw = -yaw;
	}
	Q_Quaternion turn;
	turn.SetYawPitch( yaw, angleDeg * DEGREES_TO_RADIANS );
	Q_Vector t( 0.0f, 1.0f, 0.0f );
	turn.RotateVector( t );
	t.FastNormalize();
	// A planar step of about length 1; the search below walks back from the end point toward the
	// start by this much per pass.
	Q_Vector h( t.x, t.y, 0.0f );
	h.FastNormalize();

	// 4: the nominal end point
	const Q_Vector nominal( t.x * strength, t.y * strength, t.z * strength );
	Q_Vector	   e( start.x + nominal.x, start.y + nominal.y, start.z + nominal.z );
	e.z = su->GetSurfaceHeight( unit, e );
	const float nominalLength = nominal.Length2D();
	float		width = 0.0f;
	float		depth = 0.0f;
	su->GetMapSize( width, depth );

	// 5: the landing search
	bool	 found = false;
	bool	 hasVelocity = false;
	Q_Vector velocity( 0.0f, 0.0f, 0.0f );
	Q_Vector landing = start;
	float	 waterEntry = -1.0f;
	if ( nominalLength > 0.0f ) {
		// Until a launch is solved, s and step are fractions of the nominal throw: for a planar
		// length of 8 they are 1 and 0.125. Once a candidate is accepted they become flight
		// seconds.
		float	 s = Q_Vector( e.x - start.x, e.y - start.y, 0.0f ).Length2D() / nominalLength;
		float	 step = 1.0f / nominalLength;
		Q_Vector k = e;
		bool	 onward = true;
		Q_Vector probe;
		float	 terrainAtEnd = su->GetTerrainHeightAndNormal( e.x, e.y, probe );
		float	 sampleTwoBack = terrainAtEnd;
		float	 sampleOneBack = terrainAtEnd;
		while ( s >= step && onward ) {
			// Taken before the candidate test, so a spot accepted in this pass has its arc checked
			// from the next pass on.
			const bool checkArc = found;
			// a
			if ( !found && IsInsideMap( k, width, depth ) ) {
				k.z = su->GetSurfaceHeight( unit, k );
				// Water is accepted as it is; dry ground must be walkable and also reachable by
				// path from the start, so that the unit is not stranded.
				const bool acceptable =
					su->IsUnderWater( k.x, k.y ) || ( su->IsPointWalkable( unit, k ) && su->CanFindPath( unit, start, k ) );
				if ( acceptable ) {
					landing = k;
					found = true;
					const Q_Vector n( k.x - start.x, k.y - start.y, k.z - start.z );
					Q_Vector	   v;
					float		   speed = 0.0f;
					// The strength serves twice: as the nominal throw length and as the upper
					// limit for the launch speed.
					if ( SolveLaunch( n, angleDeg, v, speed ) && speed <= strength ) {
						velocity = v;
						hasVelocity = true;
						const float ground = velocity.Length2D();
						// From here s is the flight time to k and step the time for one unit of
						// ground. At distance 10 and ground speed 7 they are about 1.43 and 0.143.
						s = n.Length2D() / ground;
						step = 1.0f / ground;
					} else {
						found = false;
					}
				}
			}
			// b: the arc of an earlier pass's candidate
			if ( checkArc && found ) {
				s -= step;
				Q_Vector p( start.x + velocity.x * s, start.y + velocity.y * s, start.z + velocity.z * s );
				p.z -= HALF_GRAVITY * s * s;
				// Terrain above the arc or an object in its way discards the candidate. As k has
				// moved back along with s, the search resumes from a nearer spot.
				if ( su->GetSurfaceHeight( unit, p ) > p.z || su->IsBlockedByObject( unit, p ) ) {
					found = false;
				}
				if ( su->IsUnderWater( k.x, k.y ) ) {
					Q_Vector	normal;
					const float water = su->GetTerrainHeightAndNormal( k.x, k.y, normal ) + su->GetWaterDepth( k.x, k.y );
					// The samples run backwards through the flight, so the one two back is later
					// and normally lower. A water level between the two means that the arc meets
					// the surface about here; planar distance over ground speed gives the time.
					if ( water > sampleTwoBack && water < sampleOneBack ) {
						waterEntry = Q_Vector( k.x - start.x, k.y - start.y, 0.0f ).Length2D() / velocity.Length2D();
					}
				}
				sampleTwoBack = sampleOneBack;
				sampleOneBack = p.z;
			}
			// c: step back; until a velocity exists, ahead means along the ground step
			k.x -= h.x;
			k.y -= h.y;
			k.z -= h.z;
			const Q_Vector back( k.x - start.x, k.y - start.y, 0.0f );
			// Turns false once k reaches the start or passes behind it. This ends a search without
			// a candidate, during which s does not shrink.
			onward = Dot2D( back, hasVelocity ? velocity : h ) > 0.0f;
		}
	}

	// 6: the result and the adjusted angle
	bool  straightUp = true;
	float angle = angleDeg;
	if ( found && hasVelocity && velocity.GetLength() >= 1.0f ) {
		straightUp = false;
		throwVector = landing;
		const Q_Vector l( landing.x - start.x, landing.y - start.y, landing.z - start.z );
		const float	   r = l.GetLength();
		// A landing that differs from the strength steepens the throw. With strength 10, 45
		// degrees and a level landing 6 away, the angle is 45 + 0.4 * 44 = 62.6; at 12 away it is
		// 45 + 0.2 * 44 = 53.8. The launch is solved again with this angle below, so the arc
		// changes and the landing point stays.
		if ( r < strength ) {
			angle = angleDeg + ( strength - l.Length2D() ) / strength * ( 89.0f - angleDeg );
			angle = angle < 89.0f ? angle : 89.0f;
		} else {
			angle = angleDeg + ( r - strength ) / strength * ( 89.0f - angleDeg );
			angle = angle < 70.0f ? angle : 70.0f;
		}
		angle = angle > 0.0f ? angle : 0.0f;
	} else {
		throwVector = start;
	}

	// 7: a static obstacle at the landing point
	float		  surface = 0.0f;
	const int32_t obstacle = su->FindObstacleUnder( unit, throwVector, LANDING_OBSTACLE_TOLERANCE, surface );
	Q_Vector	  normal;
	const float	  terrain = su->GetTerrainHeightAndNormal( throwVector.x, throwVector.y, normal );
	// An obstacle counts only when its top is above the terrain; otherwise the links are cleared
	// and the landing height falls back to the terrain.
	if ( obstacle >= 0 && surface > terrain ) {
		su->SetObstacleLinks( unit, obstacle );
	} else {
		su->SetObstacleLinks( unit, -1 );
		throwVector.z = terrain;
	}

	// 8
	Q_Vector root;
	su->GetAnimationRootDisplacement( unit, root );
	Q_Quaternion orientation;
	su->GetOrientation( unit, orientation );
	orientation.RotateVector( root );
	StateSupport::PlayAnimation( *this, ANIMATION_THROWN );
	state = 4;
	// Both substates play the same flight, but 4 ends in a corpse and 3 in lying and getting up.
	substate = su->GetHealth( unit ) <= 0.0f ? 4 : 3;

	// 9: the final launch; a launch that solves nothing goes straight up
	Q_Vector launch( 0.0f, 0.0f, 0.0f );
	float	 flight = 0.0f;
	if ( !straightUp ) {
		// The animation's root displacement, turned into world space, is taken off so that the
		// launch covers only the rest of the way.
		const Q_Vector m( throwVector.x - start.x - root.x, throwVector.y - start.y - root.y, throwVector.z - start.z - root.z );
		float		   speed = 0.0f;
		if ( SolveLaunch( m, angle, launch, speed ) ) {
			flight = m.Length2D() / launch.Length2D();
			straightUp = !std::isfinite( flight );
		} else {
			straightUp = true;
		}
	}
	if ( straightUp ) {
		// Rise and fall take 2v / g: strength 10 gives an upward speed of 5 and a flight of about
		// 1.02 seconds.
		launch.Set( 0.0f, 0.0f, strength * 0.5f );
		flight = fabsf( 2.0f * launch.GetLength() / -GRAVITY );
	}

	// 10
	const uint32_t now = g_GameClock.GetGameTime();
	su->StartThrow( unit, launch, StateSupport::ToWholeMs( flight * 1000.0f ), now );

	// 11
	const float length = ClampFloat2( su->GetAnimationLength( unit ) * SettleFraction( unit, 1.0f ), 0.1f, 30.0f );
	const float over = waterEntry >= 0.0f ? waterEntry : flight;
	// Stretches the animation so that its settle point falls on the landing or on the water entry:
	// 1.0 second up to that point over a flight of 1.25 gives 0.8.
	const float factor = over > 0.0f ? length / over : 1.0f;
	units->ClearPath( unit );
	SetSpeedFactor( unit, factor );
	su->SetThrowAnimation( unit, true );
	su->SetGrounded( unit, false );
	return true;
}

// Only marks the fall; substate 0 of the handler does the setup on its next pass.
void UnitState::Fall() {
	ResetStateTime();
	state = 4;
	substate = 0;
}

/*
================
StateSupport::HandleKnockedBack

State 4: the start of a fall, the flight, the landing, lying and getting up (or the corpse).
================
*/
void StateSupport::HandleKnockedBack( UnitState &s ) {
	StateUnitInterface *su = g_StateUnits;
	OrderUnitInterface *units = g_OrderUnits;
	Unit			   *unit = s.unit;
	s.SetAnimationLock( false, -1 );
	switch ( s.substate ) {
		case 0: {
			su->ClearCombatLinks( unit );
			PlayAnimation( s, ANIMATION_THROWN );
			su->ClearDisplacement( unit );
			su->ResetArc( unit );
			Q_Vector position;
			units->GetPosition( unit, position );
			Q_Vector root;
			su->GetAnimationRootDisplacement( unit, root );
			Q_Quaternion orientation;
			su->GetOrientation( unit, orientation );
			orientation.RotateVector( root );
			float width = 0.0f;
			float depth = 0.0f;
			su->GetMapSize( width, depth );
			// Kept 0.01 short of the far edges so that the terrain and cell queries below get a
			// point inside the map.
			Q_Vector end( ClampFloat2( position.x + root.x, 0.0f, width - 0.01f ), ClampFloat2( position.y + root.y, 0.0f, depth - 0.01f ), 0.0f );
			Q_Vector normal;
			end.z = su->GetTerrainHeightAndNormal( end.x, end.y, normal );
			float drop = position.z - end.z;
			drop = drop > 0.0f ? drop : 0.0f;
			bool dying = false;
			// The fall is deadly on an unwalkable cell whatever the height, or when its cost
			// exceeds the health: a drop of 5 with factor 0.1 and 200 maximum health costs 100,
			// which kills a unit with 80. A smaller cost is not deducted here.
			if ( !su->IsCellWalkable( unit, end ) || drop * su->GetFallFactor() * su->GetMaxHealth( unit ) > su->GetHealth( unit ) ) {
				su->SetGrounded( unit, false );
				units->RemoveFromTypeList( unit );
				su->OnDeath( unit );
				s.substate = 2;
				dying = true;
			}
			su->StartFall( unit, Q_Vector( 0.0f, 0.0f, 0.0f ), g_GameClock.GetGameTime() );
			const float length = ClampFloat2( su->GetAnimationLength( unit ) * SettleFraction( unit, 0.5f ), 0.1f, 10.0f );
			const float flight = ClampFloat2( su->GetFlightDuration( unit ), 0.1f, 10.0f );
			// Limited to 1, so a long fall slows the animation but a short one does not speed it
			// up: length 1 over a flight of 4 gives 0.25.
			SetSpeedFactor( unit, ClampFloat2( length / flight, 0.0f, 1.0f ) );
			// A deadly fall has already chosen substate 2, which leads to the corpse and must not
			// be overwritten.
			if ( !dying ) {
				s.substate = 1;
			}
			su->SetThrowAnimation( unit, true );
			return;
		}
		case 1:
			if ( IsPlaying( s, ANIMATION_THROWN ) ) {
				if ( su->GetFlightTimeLeft( unit ) > 0 ) {
					return;
				}
				SetSpeedFactor( unit, 1.0f );
				su->SetAirborne( unit, true );
				su->SetGrounded( unit, true );
				su->SetThrowAnimation( unit, false );
				su->UpdateHeightFromArc( unit );
				if ( units->IsAnimationFinished( unit ) ) {
					s.ResetStateTime();
					s.substate = 6;
					AbortUnitAttack( s );
				}
				return;
			}
			// Another animation has replaced the throw, so lying and getting up are skipped: the
			// flight settings are undone and the unit lands at once in the normal state.
			SetSpeedFactor( unit, 1.0f );
			su->SetAirborne( unit, true );
			su->SetGrounded( unit, true );
			su->SetThrowAnimation( unit, false );
			s.SetNormal();
			Land( s );
			return;
		case 2:
			su->SetThrowAnimation( unit, false );
			if ( IsPlaying( s, ANIMATION_THROWN ) ) {
				if ( su->GetFlightTimeLeft( unit ) > 0 ) {
					return;
				}
				SetSpeedFactor( unit, 1.0f );
				su->SetAirborne( unit, true );
				su->UpdateHeightFromArc( unit );
				if ( units->IsAnimationFinished( unit ) ) {
					s.ResetStateTime();
					GoToCorpse( s );
					AbortUnitAttack( s );
				}
				return;
			}
			SetSpeedFactor( unit, 1.0f );
			su->SetAirborne( unit, true );
			GoToCorpse( s );
			return;
		// Unlike substates 1 and 2, these wait for the animation to finish and do not ask for the
		// flight time left.
		case 3:
		case 4:
			su->ClearCombatLinks( unit );
			units->ReleaseBuildingSpotMark( unit );
			if ( !IsPlaying( s, ANIMATION_THROWN ) ) {
				PlayAnimation( s, ANIMATION_THROWN );
			}
			if ( !units->IsAnimationFinished( unit ) ) {
				return;
			}
			s.ResetStateTime();
			if ( s.substate == 4 ) {
				GoToCorpse( s );
			} else {
				s.substate = 6;
				su->SetAirborne( unit, true );
				su->SetGrounded( unit, true );
				AbortUnitAttack( s );
			}
			su->SetThrowAnimation( unit, false );
			SetSpeedFactor( unit, 1.0f );
			return;
		case 6:
			su->SetThrowAnimation( unit, false );
			if ( !IsPlaying( s, ANIMATION_THROWN ) ) {
				s.SetNormal();
				Land( s );
				return;
			}
			// The clock was reset on entering substate 6, so the 1000 ms count from the end of the
			// throw animation and not from the launch.
			if ( TimeInState( s ) > LYING_MS ) {
				s.ResetStateTime();
				PlayAnimation( s, ANIMATION_GETTING_UP );
				s.substate = 7;
				SetSpeedFactor( unit, 1.0f );
				Land( s );
			}
			return;
		// The normal state returns only after the getting-up animation; landing again then settles
		// the unit on the surface where it ended.
		case 7:
			if ( units->IsAnimationFinished( unit ) ) {
				su->ClearCombatLinks( unit );
				s.SetNormal();
				su->RestartActionTimer( unit );
				Land( s );
			}
			return;
		default:
			return;
	}
}
