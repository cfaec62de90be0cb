// Local steering: seek toward the next waypoint, avoid the nearest units and map objects across the leg,
// brake behind overlapping movers, pace a group move.

#include <cmath>

#include "base/Q_Math.h"
#include "pathing/Formation.h"
#include "pathing/GroupMove.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitAvoidance.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/SpatialIndexes.h"

static constexpr float HALF_PI = 1.5707964f;
static constexpr float RADIANS_TO_DEGREES = 57.29578f;
static constexpr float MAX_FLOAT = 3.4028235e38f;

/*
================
Unit::GetNeighbour
================
*/
Unit *Unit::GetNeighbour( uint32_t i ) const {
	return i < neighbourCount ? g_UnitManager.GetUnitByHandleWord( neighbours[i] ) : nullptr;
}

struct NeighbourRefresh {
	Unit *self;
};

static bool CollectNeighbour( uint32_t slot, void *context ) {
	Unit *self = static_cast<NeighbourRefresh *>( context )->self;
	if ( self->neighbourCount >= Unit::MAX_NEIGHBOURS || slot >= UnitManagerClass::NUM_UNITS ) {
		return true;
	}
	Unit *u = g_UnitManager.GetUnit( slot );
	if ( u == self || u->IsReleased() || u->IsDeadOrIncapacitated() ) {
		return true;
	}
	// At the head of the list.
	for ( uint32_t i = self->neighbourCount; i > 0; i-- ) {
		self->neighbours[i] = self->neighbours[i - 1];
	}
	self->neighbours[0] = u->GetObjectHandle().word;
	self->neighbourCount++;
	return true;
}

/*
================
Unit::SteerStep
================
*/
void Unit::SteerStep() {
	// 1-2
	if ( path == nullptr || path->IsEmpty() ) {
		return;
	}
	const Waypoint *first = path->GetFirstWaypoint();
	const Q_Vector	next = first->position;
	const Q_Vector	final = path->GetLastWaypoint()->position;
	steering.lastPosition.Set( position.x, position.y, 0.0f );
	// 3
	if ( pathCheckCountdown == 4 ) {
		neighbourCount = 0;
		if ( g_UnitProximityIndex.IsInitialised() ) {
			NeighbourRefresh refresh = { this };
			const float		 rect[4] = { position.x - 5.0f, position.y - 5.0f, position.x + 5.0f, position.y + 5.0f };
			g_UnitProximityIndex.QueryRect( CollectNeighbour, &refresh, rect, false );
		}
	}
	// 4-7
	const bool cornerNext = first->kind == WAYPOINT_UNIT_MOVE;
	Q_Vector   seek;
	ComputeSeekForce( next, seek );
	Q_Vector avoid( 0.0f, 0.0f, 0.0f );
	if ( position.Distance( stepStartPosition ) > 0.05f ) {
		ComputeAvoidanceForce( next, final, avoid );
		avoid.Scale( 0.7f );
	} else {
		avoiding = 0;
	}
	float brake = 0.0f;
	ComputeBrake( next, brake );
	// 8
	Q_Vector force( seek.x + avoid.x, seek.y + avoid.y, seek.z + avoid.z );
	seekForce = seek;
	separationForce.SetZero();
	avoidanceForce = avoid;
	steeringForce.Set( force.x, force.y, 0.0f );
	// 9-10
	Q_Vector facing;
	GetFacingDirection( facing, false );
	Q_Vector dir( force );
	dir.FastNormalize();
	force.Scale( GetFacingForceScale( facing.Dot( dir ), cornerNext ) );
	// 11-12
	steering.velocity.Set( steering.velocity.x + force.x, steering.velocity.y + force.y, steering.velocity.z + force.z );
	steering.speed = steering.velocity.GetLength();
	if ( steering.speed > steering.maxSpeed ) {
		steering.velocity.SetLength( steering.maxSpeed );
		steering.speed = steering.maxSpeed;
	}
	steering.velocity.Scale( 1.0f - brake );
	steering.speed *= 1.0f - brake;
	// 13
	if ( formationHandle != 0 && g_UnitServices.getFormationSpeed != nullptr ) {
		const float groupSpeed = g_UnitServices.getFormationSpeed( formationHandle );
		if ( groupSpeed >= 0.0f ) {
			ApplyFormationPacing( groupSpeed );
		}
	}
	// 14: the orientation is still the one the facing was read from.
	if ( steering.velocity.x != 0.0f && steering.velocity.y != 0.0f ) {
		TurnTowardPoint( position.x + steering.velocity.x, position.y + steering.velocity.y, true, facing );
	}
}

/*
================
Unit::GetFacingForceScale

Within 45 degrees the whole force, beyond it 0.4 (0.9 toward a detour corner); a cosine of exactly 1 or -1,
or not a number, 0.2.
================
*/
float Unit::GetFacingForceScale( float dot, bool cornerNext ) {
	if ( dot > -1.0f && dot < 1.0f ) {
		if ( BeyondQuarterTurn( dot ) ) {
			return cornerNext ? 0.9f : 0.4f;
		}
		return 1.0f;
	}
	return 0.2f;
}

/*
================
Unit::ComputeSeekForce
================
*/
void Unit::ComputeSeekForce( const Q_Vector &next, Q_Vector &out ) const {
	out.Set( next.x - steering.lastPosition.x, next.y - steering.lastPosition.y, 0.0f );
	if ( out.x == 0.0f && out.y == 0.0f ) {
		out.Set( next.x - stepStartPosition.x, next.y - stepStartPosition.y, 0.0f );
	}
	out.SetLength( steering.maxSpeed );
}

// ---- avoidance ----

struct AvoidCandidate {
	int32_t	 slot = -1;
	int32_t	 kind = 0; // 0 unit, 2 map object
	float	 d2 = MAX_FLOAT;
	Q_Vector centre;
	float	 radius = 0.0f;
};

struct AvoidSearch {
	const Unit	  *self;
	Q_Vector	   from;
	Q_Vector	   to;
	AvoidCandidate nearest;
	AvoidCandidate second;
	int32_t		   category;
};

static bool IsBehind( const AvoidSearch &s, const Q_Vector &candidate ) {
	Q_Vector b( s.from.x - s.to.x, s.from.y - s.to.y, 0.0f );
	Q_Vector c( candidate.x - s.from.x, candidate.y - s.from.y, 0.0f );
	b.FastNormalize();
	c.FastNormalize();
	return b.Dot( c ) > 0.0f;
}

static bool LegCrossesBox( const AvoidSearch &s, const Q_OrientedBox &box ) {
	Q_Point out;
	return box.IntersectSegment2D( Q_Point( s.from.x, s.from.y ), Q_Point( s.to.x, s.to.y ), out );
}

// std::fmin and std::fmax without the library call: a NaN gives the other value; of two zeros either (only
// g is added to the result).
static inline float Lesser( float a, float b ) {
	return a < b ? a : ( b == b ? b : a );
}

static inline float Greater( float a, float b ) {
	return a > b ? a : ( b == b ? b : a );
}

/*
================
LegCrossesUnrotatedBox

The ray along the leg through the box's slabs in x and y (entry parameter, or exit when the ray starts inside),
the hit within the leg's bounds grown by 0.0001, or both ends inside; the origin is taken relative to the
centre and back, as the turned ray's is.
================
*/
bool LegCrossesUnrotatedBox( const Q_Point &a, const Q_Point &b, const Q_OrientedBox &box ) {
	const float dx = b.x - a.x;
	const float dy = b.y - a.y;
	const float l = SquareRoot( dx * dx + dy * dy );
	if ( l == 0.0f ) {
		return box.ContainsPoint2D( a.x, a.y, 0.002f, false );
	}
	const float	   inv = 1.0f / l;
	const float	   dir[2] = { dx * inv, dy * inv };
	const Q_Vector origin( ( a.x - box.center.x ) + box.center.x, ( a.y - box.center.y ) + box.center.y, box.center.z );
	float		   tmin;
	if ( !box.SlabsInBoxFrame( origin, Q_Vector( dir[0], dir[1], 0.0f ), 2, tmin ) ) {
		return false;
	}
	const float ox = a.x + tmin * dir[0];
	const float oy = a.y + tmin * dir[1];
	const float g = 0.0001f;
	if ( Lesser( a.x, b.x ) - g <= ox && ox <= Greater( a.x, b.x ) + g && Lesser( a.y, b.y ) - g <= oy &&
		 oy <= Greater( a.y, b.y ) + g ) {
		return true;
	}
	return box.ContainsPoint2D( a.x, a.y, 0.002f, false ) && box.ContainsPoint2D( b.x, b.y, 0.002f, false );
}

static void OfferCandidate( AvoidSearch &s, const AvoidCandidate &c ) {
	if ( c.d2 < s.nearest.d2 ) {
		s.second = s.nearest;
		s.nearest = c;
	} else if ( c.d2 < s.second.d2 ) {
		s.second = c;
	}
}

static bool AvoidUnitFilter( uint32_t slot, void *context ) {
	AvoidSearch *s = static_cast<AvoidSearch *>( context );
	if ( slot >= UnitManagerClass::NUM_UNITS ) {
		return true;
	}
	const Unit *u = g_UnitManager.GetUnit( slot );
	// pure tests that each pass a unit by: the cheaper and more often passing ones first
	if ( u == s->self || u->IsReleased() ) {
		return true;
	}
	if ( s->self->formationHandle != 0 && u->formationHandle == s->self->formationHandle ) {
		return true;
	}
	if ( IsBehind( *s, u->position ) || u->IsDeadOrIncapacitated() ) {
		return true;
	}
	// The unit's box; a unit without a model box stands for a square of its collision radius.
	Q_OrientedBox box;
	u->GetProximityBounds( box );
	if ( box.extents.x == 0.0f && box.extents.y == 0.0f ) {
		box.extents.Set( u->collisionRadius, u->collisionRadius, u->collisionRadius );
	}
	if ( !LegCrossesUnrotatedBox( Q_Point( s->from.x, s->from.y ), Q_Point( s->to.x, s->to.y ), box ) ) {
		return true;
	}
	AvoidCandidate c;
	c.slot = static_cast<int32_t>( slot );
	c.kind = 0;
	c.d2 = s->self->position.DistanceSquared( u->position );
	c.centre.Set( u->position.x, u->position.y, 0.0f );
	c.radius = u->collisionRadius;
	OfferCandidate( *s, c );
	return true;
}

static bool AvoidObjectFilter( uint32_t id, void *context ) {
	AvoidSearch	 *s = static_cast<AvoidSearch *>( context );
	Q_OrientedBox box;
	float		  z = 0.0f;
	if ( g_PlacementServices.getObjectCollision == nullptr || !g_PlacementServices.getObjectCollision( s->category, id, box, z ) ) {
		return true;
	}
	if ( IsBehind( *s, box.center ) || !LegCrossesBox( *s, box ) ) {
		return true;
	}
	AvoidCandidate c;
	c.slot = static_cast<int32_t>( id );
	c.kind = 2;
	c.d2 = s->self->position.DistanceSquared( Q_Vector( box.center.x, box.center.y, z ) );
	c.centre.Set( box.center.x, box.center.y, 0.0f );
	c.radius = SquareRoot( box.extents.x * box.extents.x + box.extents.y * box.extents.y );
	OfferCandidate( *s, c );
	return true;
}

// The avoidance target relative to v for one obstacle; false when the leg or the offset is zero, or (with the
// clearance test) when the leg clears it.
static bool AvoidTarget( const Unit &u, const Q_Vector &v, const Q_Vector &next, const Q_Vector &final,
						 const AvoidCandidate &c, bool clearance, Q_Vector &T, float &e2 ) {
	const Q_Vector L( next.x - v.x, next.y - v.y, -v.z );
	if ( L.IsZero() ) {
		return false;
	}
	const Q_Vector E( c.centre.x - v.x, c.centre.y - v.y, c.centre.z - v.z );
	if ( E.IsZero() ) {
		return false;
	}
	e2 = E.LengthSquared();
	Q_Vector B( L );
	B.SetLength( E.Dot( L ) / L.GetLength() );
	B.Set( B.x - E.x, B.y - E.y, B.z - E.z );
	// A centre on the leg's line: the offset turns across the leg; such a leg never clears the obstacle.
	const bool onLine = B.IsZero();
	if ( onLine ) {
		B.Set( -L.y, L.x, L.z );
	}
	const float H = u.collisionRadius + c.radius;
	const float b2 = B.LengthSquared();
	if ( clearance && !onLine && H * H < b2 ) {
		return false;
	}
	const float k = H / SquareRoot( b2 );
	T.Set( E.x + B.x * k, E.y + B.y * k, E.z + B.z * k );
	const float fx = v.x - final.x;
	const float fy = v.y - final.y;
	if ( T.LengthSquared() > fx * fx + fy * fy ) {
		T.Set( final.x - v.x, final.y - v.y, 0.0f - v.z );
	}
	if ( u.steering.maxSpeed * u.steering.maxSpeed < T.LengthSquared() ) {
		T.SetLength( u.steering.maxSpeed );
	}
	return true;
}

/*
================
Unit::ComputeAvoidanceForce
================
*/
void Unit::ComputeAvoidanceForce( const Q_Vector &next, const Q_Vector &final, Q_Vector &out ) {
	// 1-3
	avoiding = 0;
	out.Set( 0.0f, 0.0f, 0.0f );
	const Q_Vector &vel = steering.velocity;
	const float		cx = position.x + vel.x;
	const float		cy = position.y + vel.y;
	const float		half = 2.0f * steering.speed;
	const float		rect[4] = { cx - half, cy - half, cx + half, cy + half };
	AvoidSearch		s;
	s.self = this;
	s.from = position;
	s.to = next;
	s.category = 0;
	if ( g_UnitProximityIndex.IsInitialised() ) {
		g_UnitProximityIndex.QueryRect( AvoidUnitFilter, &s, rect, false );
	}
	for ( int32_t k = 0; k < NUM_OBJECT_PROXIMITY_CATEGORIES; k++ ) {
		if ( g_ObjectProximityIndexes[k].IsInitialised() && g_ObjectProximityIndexes[k].GetUsedSlots() != 0 ) {
			s.category = k;
			g_ObjectProximityIndexes[k].QueryRect( AvoidObjectFilter, &s, rect, false );
		}
	}
	// 4-8
	if ( s.nearest.slot < 0 ) {
		return;
	}
	const Q_Vector &v = steering.lastPosition;
	Q_Vector		T;
	float			a;
	if ( !AvoidTarget( *this, v, next, final, s.nearest, true, T, a ) ) {
		return;
	}
	// 9
	if ( s.second.slot < 0 ) {
		out.Set( T.x - vel.x, T.y - vel.y, T.z - vel.z );
		avoiding = 1;
		return;
	}
	// 10
	Q_Vector T2;
	float	 b;
	if ( !AvoidTarget( *this, v, next, final, s.second, false, T2, b ) ) {
		return;
	}
	const float wa = b / ( a + b );
	const float wb = a / ( a + b );
	out.Set( ( T.x * wa + T2.x * wb ) * 0.5f - vel.x, ( T.y * wa + T2.y * wb ) * 0.5f - vel.y,
			 ( T.z * wa + T2.z * wb ) * 0.5f - vel.z );
	avoiding = 1;
}

// ---- brake ----

static bool AnyBuilding( uint32_t, void *context ) {
	*static_cast<bool *>( context ) = true;
	return false;
}

/*
================
Unit::ComputeBrake
================
*/
void Unit::ComputeBrake( const Q_Vector &next, float &brake ) const {
	// 1
	Q_Vector p( next.x - position.x, next.y - position.y, 0.0f );
	p.FastNormalize();
	// 2
	int32_t counted = 0;
	float	largest = 0.0f;
	for ( uint32_t i = 0; i < neighbourCount; i++ ) {
		const Unit *n = GetNeighbour( i );
		if ( n == nullptr || !n->IsMoving() ) {
			continue;
		}
		Q_Vector	o( n->position.x - position.x, n->position.y - position.y, 0.0f );
		const float sum = collisionRadius + n->collisionRadius;
		// beyond twice the radii the overlap below is negative: skip the root and the normalising
		if ( o.LengthSquared() > 4.0f * sum * sum ) {
			continue;
		}
		const float distance = o.GetLength();
		o.FastNormalize();
		if ( !( o.Dot( p ) > 0.0f ) ) {
			continue;
		}
		const float overlap = sum - distance;
		if ( !( overlap > 0.0f ) ) {
			continue;
		}
		Q_Vector nv( n->steering.velocity.x, n->steering.velocity.y, n->steering.velocity.z );
		nv.FastNormalize();
		if ( !( ArcCos( p.Dot( nv ) ) * RADIANS_TO_DEGREES < 90.0f ) ) {
			continue;
		}
		counted++;
		float r = sum > 0.0f ? overlap / sum : 0.0f;
		r = r < 0.0f ? 0.0f : ( r > 0.95f ? 0.95f : r );
		largest = r > largest ? r : largest;
	}
	// 3-5
	if ( counted > 1 ) {
		brake = largest;
		return;
	}
	if ( counted != 1 ) {
		return;
	}
	bool building = false;
	if ( g_BuildingProximityIndex.IsInitialised() && g_BuildingProximityIndex.GetUsedSlots() != 0 ) {
		const float cx = position.x + 0.75f * steering.velocity.x;
		const float cy = position.y + 0.75f * steering.velocity.y;
		const float half = 1.5f * steering.speed;
		const float rect[4] = { cx - half, cy - half, cx + half, cy + half };
		g_BuildingProximityIndex.QueryRect( AnyBuilding, &building, rect, true );
	}
	if ( building ) {
		brake = largest * 0.8f;
		return;
	}
	// The probes in the unit's frame (+y toward the waypoint, +x to its right), times twice the radius.
	const float	   speed = steering.speed;
	const float	   local[5][2] = { { -1.0f, 1.0f }, { -1.0f, speed }, { 1.0f, 1.0f }, { 1.0f, speed }, { 0.0f, speed } };
	const float	   scale = 2.0f * collisionRadius;
	const Q_Vector side( p.y, -p.x, 0.0f );
	for ( const auto &l : local ) {
		const float	   lx = l[0] * scale;
		const float	   ly = l[1] * scale;
		const Q_Vector probe( position.x + side.x * lx + p.x * ly, position.y + side.y * lx + p.y * ly, 0.0f );
		if ( g_PathManager == nullptr || !g_PathManager->IsGroundPositionWalkable( probe ) ) {
			brake = largest * 0.8f;
			return;
		}
	}
}

// A formation waypoint's heading, kept as w, x, y, z in its third extra vector.
static Q_Quaternion WaypointOrientation( const Waypoint &w ) {
	return Q_Quaternion( w.extra[2].x, w.extra[2].y, w.extra[2].z, w.extra[2].w );
}

/*
================
Unit::ApplyFormationPacing

The group's speed bounds the unit's. Then the unit's slot is placed on the formation's segment between the
previous and the current waypoint's anchors, as far along it as the group's centroid has come; a unit ahead of
its slot slows to three quarters.
================
*/
void Unit::ApplyFormationPacing( float groupSpeed ) {
	// 1
	if ( steering.speed > groupSpeed ) {
		steering.speed = groupSpeed;
	}
	const Formation *group = g_GroupMove.IsInitialised() ? g_GroupMove.GetFormation( formationHandle ) : nullptr;
	const Waypoint	*next = path != nullptr ? path->GetFirstWaypoint() : nullptr;
	if ( group == nullptr || next == nullptr ) {
		return;
	}
	// 2
	const Waypoint &previous = path->current;
	if ( previous.position.x == 0.0f && previous.position.y == 0.0f && previous.position.z == 0.0f ) {
		return;
	}
	// The legs after the formation's goal lead to the slot and carry no anchor to pace by.
	if ( next->extra[1].x == 0.0f && next->extra[1].y == 0.0f && next->extra[1].z == 0.0f ) {
		return;
	}
	// 3
	Q_Vector	 from = group->planStart;
	Q_Quaternion fromTurn = group->planHeading;
	if ( path->advanced ) {
		from = previous.extra[1];
		fromTurn = WaypointOrientation( previous );
	}
	const Q_Vector	   to = next->extra[1];
	const Q_Quaternion toTurn = WaypointOrientation( *next );
	float			   span = from.Distance( to );
	if ( span == 0.0f ) {
		span = 1e-8f;
	}
	const float	 t = from.Distance( group->centroid ) / span;
	// 4
	Q_Quaternion turn;
	turn.Slerp( fromTurn, toTurn, t );
	Q_Vector offset( formationOffset.x, formationOffset.y, formationOffset.z );
	turn.RotateVector( offset );
	const Q_Vector slot( from.x + ( to.x - from.x ) * t + offset.x, from.y + ( to.y - from.y ) * t + offset.y, 0.0f );
	// 5
	Q_Vector	   toWaypoint( next->position.x - position.x, next->position.y - position.y, 0.0f );
	Q_Vector	   toSlot( slot.x - position.x, slot.y - position.y, 0.0f );
	toWaypoint.FastNormalize();
	toSlot.FastNormalize();
	if ( ArcCos( toWaypoint.Dot( toSlot ) ) > HALF_PI ) {
		steering.velocity.x *= 0.75f;
		steering.velocity.y *= 0.75f;
		steering.velocity.z *= 0.75f;
		steering.speed *= 0.75f;
	}
}
