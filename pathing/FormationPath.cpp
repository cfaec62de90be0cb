/*
 * Starts a formation's move with one shared path and turns it into a separate path for each member
 * that can follow. One member plans the path, its corners get gates and signed turn angles, and
 * members that reach the target receive clones, so the gates must exist before the cloning. Each
 * clone is then joined to a path ending at the member's slot, shortened where a straight hop
 * allows it, and its marked waypoints are shifted along the gates by the member's offset. Headings
 * accumulate in the Formation, so waypoints are processed from front to back.
 */
#include "base/Q_Math.h"
#include "base/Q_Ray.h"
#include "database/DatLoader.h"
#include "database/ValueRecords.h"
#include "pathing/Formation.h"
#include "pathing/GroupMove.h"
#include "pathing/ObstacleArea.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/PathingTerrain.h"

static constexpr float	 RAD_TO_DEG = 57.29578f;
// In degrees: graph waypoints treat turns smaller than this as straight, so they neither continue
// nor start a bend.
static constexpr float	 TURN_EPSILON = 1e-8f;
// Keeps a clamped point strictly below the world's width and height.
static constexpr float	 MAP_EDGE_MARGIN = 0.01f;
static constexpr int32_t MOVEMENT_TABLE = 93;

static float TerrainHeight( float x, float y ) {
	return g_PathingTerrain != nullptr ? g_PathingTerrain->GetHeightAt( x, y ) : 0.0f;
}

// Callers pass mode 3 for a leg on top of an obstacle and 4 for a leg on the ground. Without a
// path manager no leg counts as direct.
static bool DirectPath( const Q_Vector &a, const Q_Vector &b, int32_t mode ) {
	return g_PathManager != nullptr && g_PathManager->HasDirectPath( a, b, mode );
}

// The angle is kept as the bit pattern of a float, so it has to be read and written through this
// pair of functions.
static float TurnAngleOf( const Waypoint &w ) {
	return BitsToFloat( w.formationValue );
}

static void SetTurnAngle( Waypoint &w, float degrees ) {
	w.formationValue = FloatBits( degrees );
}

// The quaternion is packed in the order w, x, y, z; whoever unpacks it must use the same order.
static void SetOrientation( Waypoint &w, const Q_Quaternion &q ) {
	w.extra[2] = Q_Vector( q.w, q.x, q.y, q.z );
}

static void Normalised( Q_Vector &v ) {
	v.FastNormalize();
}

/*
================
FormationPaths::AngleTo
================
*/
float FormationPaths::AngleTo( const Q_Vector &a, const Q_Vector &b ) {
	// Divided by the lengths: the fast normalisation's error would turn a straight line by half a degree.
	const float lengths = SquareRoot( a.LengthSquared() * b.LengthSquared() );
	// A vector of zero length gives angle 0 instead of a division by zero.
	return lengths > 0.0f ? ArcCos( a.Dot( b ) / lengths ) : 0.0f;
}

/*
================
FormationPaths::DirectedAngleTo

Counter-clockwise seen from above (z up) gives angles below pi.
================
*/
float FormationPaths::DirectedAngleTo( const Q_Vector &a, const Q_Vector &b ) {
	const float angle = AngleTo( a, b );
	const float cross = a.x * b.y - a.y * b.x;
	// The sign of the 2D cross product picks the side: from (1,0) to (0,-1) the angle is 90
	// degrees and the cross is -1, so the result is 270 degrees in radians.
	return cross < 0.0f ? Q_TWO_PI - angle : angle;
}

/*
================
FormationPaths::ZRotation
================
*/
Q_Quaternion FormationPaths::ZRotation( float degrees ) {
	Q_Quaternion q;
	q.SetAxisAngleDegrees( Q_Vector( 0.0f, 0.0f, 1.0f ), degrees );
	return q;
}

// The pass mask of a movement row; the fallback when the row is missing.
static uint32_t MovementPassMask( int32_t row, uint32_t fallback ) {
	if ( g_DatabaseTables[MOVEMENT_TABLE] == nullptr || row < 0 ||
		 static_cast<uint32_t>( row ) >= g_DatabaseTableLengths[MOVEMENT_TABLE] ) {
		return fallback;
	}
	return static_cast<uint32_t>( ( static_cast<const TwoValueRecord *>( g_DatabaseTables[MOVEMENT_TABLE] ) + row )->value1 );
}

/*
================
Path::MarkForFormation

Every waypoint becomes a formation waypoint with turn angle 0; when the formation pool is empty the plain
waypoint is marked in place (it holds the same fields).
================
*/
void Path::MarkForFormation() {
	for ( Waypoint *w = first; w != nullptr; ) {
		// Taken before the swap, because w may go back to the pool below.
		Waypoint *next = w->next;
		Waypoint *f = g_PathPool.GetWaypointPool().AllocateFormation();
		if ( f != nullptr ) {
			f->CopyFrom( *w );
			// Inserting the copy before unlinking the original keeps its place in the path.
			InsertAfter( w, f );
			Unlink( w );
			g_PathPool.FreeWaypoint( w );
			w = f;
		}
		w->isFormation = true;
		SetTurnAngle( *w, 0.0f );
		w = next;
	}
}

/*
================
Path::BuildFormationGates
================
*/
void Path::BuildFormationGates( Formation &formation, const Q_Vector &from ) {
	// A path of fewer than two waypoints has no corner to turn at; planStart and planHeading then
	// keep their former values.
	if ( count < 2 ) {
		return;
	}
	formation.planStart = formation.centroid;
	formation.planHeading.SetIdentity();
	Q_Vector previous = from;
	// The last waypoint gets no gate, since a turn needs a following point; AssignSlotPaths later
	// leads each member from there to its slot.
	for ( Waypoint *w = first; w != nullptr && w->next != nullptr; w = w->next ) {
		const Q_Vector next = w->next->position;
		if ( w->IsGroundKind() ) {
			BuildGraphGate( *w, previous, next, formation );
		} else if ( w->kind == WAYPOINT_ENTER_TOP || w->kind == WAYPOINT_LEAVE_TOP ) {
			BuildObstacleGate( *w, previous, next, formation );
		}
		w->marker = true;
		// Building a gate may have moved the waypoint, so the next turn is measured from the
		// gate's centre, while the point ahead is still the planned one.
		previous = w->position;
	}
}

// The turn at q from p toward n: its angle in degrees (counter-clockwise positive) and the clockwise flag.
static float TurnAt( const Q_Vector &p, const Q_Vector &q, const Q_Vector &n, bool &negative ) {
	Q_Vector f( q.x - p.x, q.y - p.y, q.z - p.z );
	Q_Vector s( n.x - q.x, n.y - q.y, n.z - q.z );
	Normalised( f );
	Normalised( s );
	// Heading east and then north gives direction 90 and a turn of +90; east and then south gives
	// direction 270, which becomes -90.
	const float direction = FormationPaths::DirectedAngleTo( f, s ) * RAD_TO_DEG;
	const float turn = FormationPaths::AngleTo( f, s ) * RAD_TO_DEG;
	negative = direction > 180.0f;
	return negative ? -turn : turn;
}

// The turn is multiplied onto the heading left by the earlier gates, so gates must be built in
// path order from a heading that was reset first.
static void ApplyTurn( Waypoint &w, Formation &formation, float turnAngle ) {
	SetTurnAngle( w, turnAngle );
	formation.heading.Multiply( FormationPaths::ZRotation( turnAngle ) );
	SetOrientation( w, formation.heading );
}

/*
================
Path::BuildGraphGate

A gate across the corner as wide as the formation's diagonal; an end the terrain cuts short is pulled back,
and the other end is then pushed out by the length lost and clipped again.
================
*/
void Path::BuildGraphGate( Waypoint &w, const Q_Vector &previous, const Q_Vector &next, Formation &formation ) {
	const Q_Vector q = w.position;
	Q_Vector	   u( previous.x - q.x, previous.y - q.y, previous.z - q.z );
	Q_Vector	   v( next.x - q.x, next.y - q.y, next.z - q.z );
	Normalised( u );
	Normalised( v );
	const float corner = FormationPaths::AngleTo( v, u ) * RAD_TO_DEG;
	// Half the corner leads from the outgoing leg to the bisector. On a straight stretch the
	// corner is 180 degrees, so the gate stands at a right angle to the path.
	const float half = corner / 2.0f;
	bool		negative = false;
	const float turnAngle = TurnAt( previous, q, next, negative );
	// Width 6 and depth 8 give a diagonal of 10, so each end starts 5 from the corner.
	const float halfDiagonal = SquareRoot( formation.width * formation.width + formation.depth * formation.depth ) / 2.0f;

	Q_Vector a = v;
	// Turning the outgoing leg toward the incoming one puts this direction inside the bend; the
	// sign of the turn tells which way that is. The opposite direction gives the outer end.
	FormationPaths::ZRotation( negative ? -half : half ).RotateVector( a );
	Q_Vector along = a;
	along.SetLength( halfDiagonal );
	Q_Vector inner( q.x + along.x, q.y + along.y, q.z + along.z );
	Q_Vector outer( q.x - along.x, q.y - along.y, q.z - along.z );

	Q_Vector   o = outer;
	Q_Vector   s = inner;
	const bool clippedO = ClipToWalkable( q, outer, o );
	const bool clippedS = ClipToWalkable( q, inner, s );
	// Only a cut on exactly one side is made up for. With both ends cut there is no side to gain
	// from, and with neither cut the gate already has its full width.
	if ( clippedO != clippedS ) {
		const Q_Vector &cut = clippedO ? o : s;
		const Q_Vector &uncut = clippedO ? inner : outer;
		// With a half diagonal of 5 and an end cut at distance 2, 3 are lost, so the other end is
		// pushed to 8 and the gate spans 10 again unless terrain cuts that end too.
		const float		lost = halfDiagonal - q.Distance2D( cut );
		Q_Vector		push( uncut.x - q.x, uncut.y - q.y, uncut.z - q.z );
		push.SetLength( halfDiagonal + ( lost > 0.0f ? lost : 0.0f ) );
		const Q_Vector pushed( q.x + push.x, q.y + push.y, q.z + push.z );
		Q_Vector	   clipped = pushed;
		if ( !ClipToWalkable( q, pushed, clipped ) ) {
			clipped = pushed;
		}
		( clippedO ? s : o ) = clipped;
	}
	w.formationLine[0] = o;
	w.formationLine[1] = s;
	// With ends of unequal length the centre leaves the corner: 2 on one side and 8 on the other
	// shift it by 3. Member offsets are later added to this centre.
	Q_Vector z( ( o.x + s.x ) / 2.0f, ( o.y + s.y ) / 2.0f, 0.0f );
	z.z = TerrainHeight( z.x, z.y );
	w.position = z;
	w.extra[1] = z;
	ApplyTurn( w, formation, turnAngle );
}

/*
================
Path::BuildObstacleGate
================
*/
void Path::BuildObstacleGate( Waypoint &w, const Q_Vector &previous, const Q_Vector &next, Formation &formation ) {
	const Q_Vector		  q = w.position;
	bool				  negative = false;
	// Measured before the waypoint is moved to the exit's centre, so the angle belongs to the
	// planned corner.
	const float			  turnAngle = TurnAt( previous, q, next, negative );
	const StaticObstacle *o = g_StaticObstacleManager.FindObstacle( w.obstacleId );
	const ObstacleArea	 *area = nullptr;
	for ( const ObstacleArea *candidate : g_ObstacleAreaManager.GetUsed() ) {
		// The null test keeps an area without an obstacle from matching when the lookup found
		// nothing.
		if ( o != nullptr && candidate->obstacle == o ) {
			area = candidate;
			break;
		}
	}
	const ObstacleExit *exit = area != nullptr ? area->GetExit( g_ObstacleAreaManager.FindNearestExit( *area, q, 0 ) ) : nullptr;
	if ( exit != nullptr ) {
		w.formationLine[0] = exit->firstEnd;
		w.formationLine[1] = exit->secondEnd;
		Q_Vector z( ( exit->firstEnd.x + exit->secondEnd.x ) / 2.0f, ( exit->firstEnd.y + exit->secondEnd.y ) / 2.0f, 0.0f );
		z.z = TerrainHeight( z.x, z.y );
		w.position = z;
		w.extra[1] = z;
	} else {
		// Without an exit the gate shrinks to a single point, so every member's offset is
		// projected back onto the waypoint itself.
		w.formationLine[0] = q;
		w.formationLine[1] = q;
		w.extra[1] = q;
	}
	// Applied with or without an exit, so that the headings of later gates still include this
	// turn.
	ApplyTurn( w, formation, turnAngle );
}

/*
================
Path::ApplyFormationOffsets
================
*/
void Path::ApplyFormationOffsets( const GroupUnit &unit, Formation &formation ) {
	formation.memberHeading.SetIdentity();
	// Offsets are applied in a pass of their own, since a waypoint's turn is compared with the one
	// stored in its predecessor; the swap to plain waypoints has to wait until all are placed.
	for ( Waypoint *w = first; w != nullptr && w->next != nullptr; w = w->next ) {
		if ( !w->isFormation ) {
			continue;
		}
		if ( w->IsGroundKind() ) {
			OffsetGraphWaypoint( formation, unit, *w );
		} else if ( w->kind == WAYPOINT_ENTER_TOP || w->kind == WAYPOINT_LEAVE_TOP ) {
			OffsetObstacleWaypoint( formation, unit, *w );
		}
	}
	for ( Waypoint *w = first; w != nullptr; ) {
		Waypoint *next = w->next;
		if ( w->isFormation ) {
			// Only waypoints taken from the formation pool are swapped. One that was marked in
			// place, or for which no plain waypoint is free, just loses its mark.
			Waypoint *plain = w->formationSlot ? g_PathPool.GetWaypointPool().Allocate() : nullptr;
			if ( plain != nullptr ) {
				plain->CopyFrom( *w );
				InsertAfter( w, plain );
				Unlink( w );
				g_PathPool.FreeWaypoint( w );
				w = plain;
			}
			w->isFormation = false;
		}
		w = next;
	}
	// The waypoints have moved, so the directions of the legs are worked out anew from the unit's
	// position.
	UpdateLegDirections( unit.position );
}

// W moved onto its gate by the member's offset turned by h; false when the point cannot be walked to and from.
static bool OffsetOntoGate( Formation &, const GroupUnit &unit, Waypoint &w, const Q_Quaternion &h, Q_Vector &point ) {
	// A unit without a stored offset aims at the gate's centre.
	Q_Vector offset = unit.formationOffset != nullptr ? *unit.formationOffset : Q_Vector( 0.0f, 0.0f, 0.0f );
	h.RotateVector( offset );
	const Q_Vector		t( w.position.x + offset.x, w.position.y + offset.y, w.position.z + offset.z );
	const Q_LineSegment gate( w.formationLine[0], w.formationLine[1] );
	// A member whose offset reaches beyond the gate is held at its end: with a gate from (0,-5) to
	// (0,5) and a target of (-2,7), the point is (0,5).
	gate.GetClosestPoint( t, point );
	point.w = 1.0f;
	point.z = GetSurfaceHeight( point, unit.request != nullptr ? unit.request->passMask : 9u );
	if ( !IsInsideMap( point ) && g_PathingTerrain != nullptr ) {
		const float maxX = g_PathingTerrain->worldWidth - MAP_EDGE_MARGIN;
		const float maxY = g_PathingTerrain->worldHeight - MAP_EDGE_MARGIN;
		point.x = point.x < 0.0f ? 0.0f : ( point.x > maxX ? maxX : point.x );
		point.y = point.y < 0.0f ? 0.0f : ( point.y > maxY ? maxY : point.y );
	}
	return true;
}

/*
================
Path::OffsetGraphWaypoint

The heading turns only while successive turns keep their sense.
================
*/
void Path::OffsetGraphWaypoint( Formation &formation, const GroupUnit &unit, Waypoint &w ) {
	// Works on a copy, so a refused waypoint leaves the member's heading as it was.
	Q_Quaternion h = formation.memberHeading;
	const float	 c = TurnAngleOf( w );
	Q_Vector	 previous;
	if ( w.prev != nullptr ) {
		const float d = TurnAngleOf( *w.prev );
		previous = w.prev->position;
		// After a turn of 30 a turn of 20 is added to the heading; after 30 a turn of -20 is not,
		// and the offset keeps its former direction.
		if ( ( c >= TURN_EPSILON && d >= TURN_EPSILON ) || ( c <= -TURN_EPSILON && d <= -TURN_EPSILON ) ) {
			h.Multiply( FormationPaths::ZRotation( c ) );
		}
	} else {
		// At the first waypoint half the turn lines the offset up with the gate, which stands on
		// the corner's bisector.
		h.Multiply( FormationPaths::ZRotation( c / 2.0f ) );
		previous = formation.centroid;
	}
	Q_Vector point;
	OffsetOntoGate( formation, unit, w, h, point );
	// Both legs must be clear, from the predecessor's already shifted position and on to the next
	// waypoint. Otherwise the waypoint stays at the gate's centre. The caller's loop guarantees
	// that a next waypoint exists.
	if ( DirectPath( previous, point, 4 ) && DirectPath( point, w.next->position, 4 ) ) {
		w.position = point;
		formation.memberHeading = h;
	}
}

/*
================
Path::OffsetObstacleWaypoint
================
*/
void Path::OffsetObstacleWaypoint( Formation &formation, const GroupUnit &unit, Waypoint &w ) {
	Q_Quaternion h = formation.memberHeading;
	const float	 c = TurnAngleOf( w );
	Q_Vector	 previous;
	if ( w.prev != nullptr ) {
		const float d = TurnAngleOf( *w.prev );
		previous = w.prev->position;
		// A straight predecessor also lets the heading turn here, unlike at a graph waypoint: a
		// turn of 0 followed by 20 adds 20.
		if ( ( c > 0.0f && d >= 0.0f ) || ( c < 0.0f && d <= 0.0f ) ) {
			h.Multiply( FormationPaths::ZRotation( c ) );
		}
	} else {
		h.Multiply( FormationPaths::ZRotation( c / 2.0f ) );
		previous = unit.position;
	}
	Q_Vector point;
	OffsetOntoGate( formation, unit, w, h, point );
	const bool entering = w.kind == WAYPOINT_ENTER_TOP;
	// The leg outside the obstacle is tested as ground and the leg across it as top, so the two
	// modes swap between entering and leaving.
	if ( DirectPath( previous, point, entering ? 4 : 3 ) && DirectPath( point, w.next->position, entering ? 3 : 4 ) ) {
		w.position = point;
		formation.memberHeading = h;
	}
}

/*
===============================================================================

	Formation: the start of a move

===============================================================================
*/

// The member's path, with the unit view refreshed.
static Path *PathOf( uint32_t handle, GroupUnit &u ) {
	return GetGroupUnit( handle, u ) ? u.path : nullptr;
}

// The caller gives up the path either way: the unit takes it, or it returns to the pool when no
// service is set.
static void SetUnitPath( uint32_t handle, Path *path ) {
	if ( g_GroupMoveServices.setPath != nullptr ) {
		g_GroupMoveServices.setPath( handle, path );
	} else {
		g_PathPool.FreePath( path );
	}
}

static void ClearUnitPath( uint32_t handle ) {
	if ( g_GroupMoveServices.clearPath != nullptr ) {
		g_GroupMoveServices.clearPath( handle );
	}
}

/*
================
Formation::ChoosePathfinder

Without a member of exactly the common class the member nearest to the centroid plans.
================
*/
uint32_t Formation::ChoosePathfinder( uint32_t &movementClass, uint32_t &passMask ) const {
	// A negative result means that the members share no class; the planner's own class and mask
	// are then used.
	const int32_t common = GroupMove::CommonMovementClass( members, memberCount );
	uint32_t	  best = 0xFFFFFFFFu;
	uint32_t	  nearest = 0xFFFFFFFFu;
	float		  bestDistance = Q_FLOAT_MAX;
	float		  nearestDistance = Q_FLOAT_MAX;
	uint32_t	  fallbackMask = 9;
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		// Members without a request are passed over, so whichever member is chosen below has one.
		if ( !GetGroupUnit( members[i], u ) || u.request == nullptr ) {
			continue;
		}
		const float d = u.position.DistanceSquared( centroid );
		if ( d < nearestDistance ) {
			nearestDistance = d;
			nearest = members[i];
			fallbackMask = u.request->passMask;
		}
		if ( common >= 0 && u.request->movementClass == static_cast<uint32_t>( common ) && d < bestDistance ) {
			bestDistance = d;
			best = members[i];
		}
	}
	if ( best == 0xFFFFFFFFu ) {
		best = nearest;
	}
	GroupUnit chosen;
	if ( best != 0xFFFFFFFFu && GetGroupUnit( best, chosen ) ) {
		movementClass = common >= 0 ? static_cast<uint32_t>( common ) : chosen.request->movementClass;
		// With a common class the mask comes from that class's row, and the planner's own mask
		// serves only when the row is missing.
		passMask = common >= 0 ? MovementPassMask( common, chosen.request->passMask ) : chosen.request->passMask;
	} else {
		movementClass = 0;
		passMask = fallbackMask;
	}
	return best;
}

/*
================
Formation::PlanPath
================
*/
Path *Formation::PlanPath( uint32_t pathfinder, const Q_Vector &from, const Q_Vector &to ) {
	GroupUnit p;
	if ( g_PathManager == nullptr || !GetGroupUnit( pathfinder, p ) || p.request == nullptr ) {
		return nullptr;
	}
	Path *path = g_PathManager->FindPath( from, to, *p.request, true );
	if ( path == nullptr ) {
		return nullptr;
	}
	// The gates multiply their turns onto this heading, so a leftover from an earlier plan would
	// turn all of them.
	heading.SetIdentity();
	// Marking sets the turn angles to 0 and so must come before the gates write theirs.
	path->MarkForFormation();
	path->BuildFormationGates( *this, from );
	return path;
}

/*
================
Formation::HandOutPaths

Each member that can reach the target gets a copy of the path. A copy the pools cannot hold sends the member
on alone: it leaves the formation with a plain move to the target.
================
*/
void Formation::HandOutPaths( Path *path, const Q_Vector &target ) {
	// The index advances only when the member stays; after a removal the same index is looked at
	// again.
	for ( uint32_t i = 0; i < memberCount; ) {
		const uint32_t h = members[i];
		GroupUnit	   u;
		const bool	   reachable = GetGroupUnit( h, u ) && u.request != nullptr && g_PathManager != nullptr &&
							   g_PathManager->IsReachable( u.position, target, *u.request );
		Path *copy = reachable ? path->Clone() : nullptr;
		if ( copy != nullptr ) {
			SetUnitPath( h, copy );
			i++;
			continue;
		}
		// The member leaves before its own order is issued. One that cannot reach the target
		// leaves without an order.
		RemoveMember( h );
		if ( reachable && g_GroupMoveServices.issueMove != nullptr ) {
			g_GroupMoveServices.issueMove( h, target, moveFlags[0], moveFlags[1], 1, moveFlags[2] );
		}
	}
	// The members hold clones, so the shared path ends here and the caller must not use it again.
	g_PathPool.FreePath( path );
}

/*
================
Formation::AssignSlotPaths
================
*/
void Formation::AssignSlotPaths( const Q_Vector &target ) {
	// Must run first: AcceptedSlot answers from the latest assignment, whichever formation made
	// it.
	AssignSlots( target );
	for ( uint32_t i = 0; i < memberCount; ) {
		const uint32_t h = members[i];
		GroupUnit	   u;
		Path		  *m = PathOf( h, u );
		SlotEntry	   e;
		if ( m != nullptr && AcceptedSlot( h, e ) && FitMemberPath( h, m, e.slot ) ) {
			// The view is fetched again because fitting may have replaced the path, and the
			// pointer in the old view would then be stale.
			GroupUnit now;
			if ( PathOf( h, now ) != nullptr ) {
				now.path->UpdateLegDirections( now.position );
			}
			i++;
			continue;
		}
		ClearUnitPath( h );
		RemoveMember( h );
	}
}

/*
================
Formation::FitMemberPath

The member's copy of the formation path is joined to a path from its end to the slot; the member's own path
is replaced through the services, which give the old one back.
================
*/
bool Formation::FitMemberPath( uint32_t member, Path *m, const Q_Vector &slot ) {
	GroupUnit u;
	if ( g_PathManager == nullptr || m == nullptr || m->IsEmpty() || !GetGroupUnit( member, u ) || u.request == nullptr ) {
		return false;
	}
	const PathRequest &request = *u.request;
	const bool		   onTop = request.onObstacle;
	const Q_Vector	   pu = u.position;
	// Copied now, since the first waypoint may be removed below and the path to the slot still has
	// to start at the original end.
	const Q_Vector	   g = m->GetLastWaypoint()->position;
	const int32_t	   lastKind = m->GetLastWaypoint()->kind;
	// Stays 0 when the unit and the path's end are on different levels, one on a top and the other
	// on the ground; no straight line is tried then.
	int32_t			   mode = 0;
	if ( onTop && ( lastKind == WAYPOINT_ON_TOP || lastKind == WAYPOINT_LEAVE_TOP ) ) {
		mode = 3;
	} else if ( !onTop && lastKind >= WAYPOINT_GROUND && lastKind <= WAYPOINT_GROUND_OTHER ) {
		mode = 4;
	}
	// A unit that can walk straight to the path's end needs none of its corners, so it gets a
	// fresh path to the slot instead.
	if ( mode != 0 && g_PathManager->HasDirectPath( pu, g, mode ) ) {
		Path *direct = g_PathManager->FindPath( pu, slot, request, true );
		if ( direct == nullptr ) {
			ClearUnitPath( member );
			return false;
		}
		SetUnitPath( member, direct );
		return true;
	}
	const int32_t firstKind = m->GetFirstWaypoint()->kind;
	// A unit already on top needs no entry point, and one already on the ground needs no exit
	// point.
	if ( ( firstKind == WAYPOINT_ENTER_TOP && onTop ) || ( firstKind == WAYPOINT_LEAVE_TOP && !onTop ) ) {
		m->RemoveWaypoint( m->GetFirstWaypoint() );
	}
	// This lead-in stops short of the path's first waypoint, which follows it once the two are
	// joined. If the removal above emptied the path there is no lead-in, and the fit fails.
	Path *a = m->IsEmpty() ? nullptr : g_PathManager->FindPathWithoutGoal( pu, m->GetFirstWaypoint()->position, request );
	Path *b = g_PathManager->FindPath( g, slot, request, false );
	if ( a == nullptr || b == nullptr ) {
		g_PathPool.FreePath( a );
		g_PathPool.FreePath( b );
		ClearUnitPath( member );
		return false;
	}
	// Tried from the far end backwards: a hop into the last stretch makes both the lead-in and the
	// formation path needless. A hop that reaches only the first waypoint trims nothing and does
	// not count.
	if ( TrimToDirectHop( u, *b ) ) {
		g_PathPool.FreePath( a );
		SetUnitPath( member, b );
		return true;
	}
	// When the unit hops past the start of the formation path, the lead-in is dropped; otherwise
	// the lead-in itself is shortened.
	if ( TrimToDirectHop( u, *m ) ) {
		g_PathPool.FreePath( a );
		a = nullptr;
	} else {
		TrimToDirectHop( u, *a );
	}
	if ( a != nullptr && a->IsEmpty() ) {
		g_PathPool.FreePath( a );
		a = nullptr;
	}
	Path *result = m;
	// Without a lead-in the member keeps the path it already holds, extended in place, so it need
	// not be set again.
	if ( a == nullptr ) {
		JoinPaths( *m, *b );
		m->AppendPath( *b );
		g_PathPool.FreePath( b );
	} else {
		JoinThreePaths( *a, *m, *b );
		a->AppendPath( *m );
		a->AppendPath( *b );
		g_PathPool.FreePath( b );
		// Set only after the member's old path has been appended, because the service gives that
		// path back.
		SetUnitPath( member, a );
		result = a;
	}
	// Comes last, so that the clear-leg tests see the neighbours each waypoint has after joining;
	// only waypoints still marked for the formation are shifted.
	result->ApplyFormationOffsets( u, *this );
	return true;
}

/*
================
Formation::TrimToDirectHop

The waypoint farthest along that the unit reaches in a straight move becomes the first.
================
*/
bool Formation::TrimToDirectHop( const GroupUnit &unit, Path &path ) {
	const bool onTop = unit.request != nullptr && unit.request->onObstacle;
	// Searching from the end finds the longest shortcut first: if the fourth of five waypoints is
	// reachable, the first three go and the result is true.
	for ( Waypoint *w = path.GetLastWaypoint(); w != nullptr; w = w->prev ) {
		bool hop = false;
		if ( onTop ) {
			hop = ( w->kind == WAYPOINT_ON_TOP || w->kind == WAYPOINT_LEAVE_TOP ) && DirectPath( unit.position, w->position, 3 );
		} else {
			hop = ( w->IsGroundKind() || w->kind == WAYPOINT_ENTER_TOP ) && DirectPath( unit.position, w->position, 4 );
		}
		if ( hop ) {
			bool removed = false;
			while ( path.GetFirstWaypoint() != w ) {
				path.RemoveWaypoint( path.GetFirstWaypoint() );
				removed = true;
			}
			// False when the reachable waypoint was already the first, so true means that the path
			// really became shorter.
			return removed;
		}
	}
	return false;
}

// A straight hop from x to y; x becomes a ground waypoint when the hop steps off a top onto the ground.
static bool Hop( Waypoint &x, const Waypoint &y ) {
	// The waypoint is changed only after the hop succeeds; a failed try leaves it untouched.
	uint8_t groundStep = 0;
	if ( g_PathManager == nullptr || !g_PathManager->HasDirectPathBetweenWaypoints( x, y, groundStep ) ) {
		return false;
	}
	if ( groundStep != 0 ) {
		x.kind = WAYPOINT_GROUND;
		x.obstacleId = -1;
	}
	return true;
}

// The waypoint must belong to the path, as the loop ends only on reaching it. The same holds for
// RemoveBefore.
static bool RemoveAfter( Path &path, Waypoint *x ) {
	bool removed = false;
	while ( path.GetLastWaypoint() != x ) {
		path.RemoveWaypoint( path.GetLastWaypoint() );
		removed = true;
	}
	return removed;
}

static bool RemoveBefore( Path &path, Waypoint *y ) {
	bool removed = false;
	while ( path.GetFirstWaypoint() != y ) {
		path.RemoveWaypoint( path.GetFirstWaypoint() );
		removed = true;
	}
	return removed;
}

/*
================
Formation::JoinPaths
================
*/
bool Formation::JoinPaths( Path &a, Path &b ) {
	// The earliest departure is paired with the latest landing. With a holding 1, 2, 3 and b
	// holding 4, 5, 6, a hop from 1 to 5 leaves 1 and 5, 6. Appending is left to the caller.
	for ( Waypoint *x = a.GetFirstWaypoint(); x != nullptr; x = x->next ) {
		for ( Waypoint *y = b.GetLastWaypoint(); y != nullptr; y = y->prev ) {
			if ( Hop( *x, *y ) ) {
				const bool ra = RemoveAfter( a, x );
				const bool rb = RemoveBefore( b, y );
				return ra || rb;
			}
		}
	}
	// Both paths are unchanged except for removed waypoints, so without a hop they are appended at
	// full length.
	return false;
}

/*
================
Formation::JoinThreePaths
================
*/
bool Formation::JoinThreePaths( Path &a, Path &b, Path &c ) {
	bool removed = false;
	bool joined = false;
	for ( Waypoint *x = a.GetFirstWaypoint(); x != nullptr && !joined; x = x->next ) {
		// For each departure point the last path is tried before the middle one, as landing there
		// skips the whole middle path.
		for ( Waypoint *y = c.GetLastWaypoint(); y != nullptr && !joined; y = y->prev ) {
			if ( Hop( *x, *y ) ) {
				// Noted before the emptying, which would otherwise hide that waypoints were
				// removed.
				removed = !b.IsEmpty() || removed;
				while ( !b.IsEmpty() ) {
					b.RemoveWaypoint( b.GetFirstWaypoint() );
				}
				removed = RemoveAfter( a, x ) || removed;
				removed = RemoveBefore( c, y ) || removed;
				joined = true;
			}
		}
		for ( Waypoint *y = b.GetLastWaypoint(); y != nullptr && !joined; y = y->prev ) {
			if ( Hop( *x, *y ) ) {
				removed = RemoveAfter( a, x ) || removed;
				removed = RemoveBefore( b, y ) || removed;
				joined = true;
			}
		}
	}
	bool second = false;
	// Joins what is left of the middle path to the last one. If the middle path was skipped it is
	// empty, and this loop does nothing.
	for ( Waypoint *x = b.GetFirstWaypoint(); x != nullptr && !second; x = x->next ) {
		for ( Waypoint *y = c.GetLastWaypoint(); y != nullptr && !second; y = y->prev ) {
			if ( Hop( *x, *y ) ) {
				removed = RemoveAfter( b, x ) || removed;
				removed = RemoveBefore( c, y ) || removed;
				second = true;
			}
		}
	}
	return removed;
}

/*
================
Formation::StartMove
================
*/
bool Formation::StartMove( const Q_Vector &target, bool a, bool b, bool c ) {
	Update();
	// Checked after Update, which may have dropped the last members.
	if ( memberCount == 0 || g_PathManager == nullptr ) {
		return false;
	}
	moveFlags[0] = a;
	moveFlags[1] = b;
	moveFlags[2] = c;
	uint32_t	   movementClass = 0;
	uint32_t	   passMask = 9;
	const uint32_t pathfinder = ChoosePathfinder( movementClass, passMask );
	GroupUnit	   p;
	if ( pathfinder == 0xFFFFFFFFu || !GetGroupUnit( pathfinder, p ) || p.request == nullptr ) {
		return false;
	}
	// These tests use the planner's own mask and class; the formation's values are put in only for
	// the planning.
	if ( p.position.IsNear( target, 0.00001f ) || !g_PathManager->IsPositionWalkable( target, p.request->passMask ) ||
		 !g_PathManager->IsReachable( p.position, target, *p.request ) ) {
		return false;
	}
	// The search reads class and mask from the unit's request, so the formation's values are lent
	// to it and put back before the result is tested, which restores them after a failed plan too.
	const uint32_t savedClass = p.request->movementClass;
	const uint32_t savedMask = p.request->passMask;
	p.request->movementClass = movementClass;
	p.request->passMask = passMask;
	Path *path = PlanPath( pathfinder, p.position, target );
	p.request->movementClass = savedClass;
	p.request->passMask = savedMask;
	if ( path == nullptr ) {
		return false;
	}
	HandOutPaths( path, target );
	// Needs the copies handed out just before, and like that step may drop members, so the orders
	// go only to those that remain.
	AssignSlotPaths( target );
	for ( uint32_t i = 0; i < memberCount; i++ ) {
		GroupUnit u;
		if ( PathOf( members[i], u ) == nullptr || u.path->IsEmpty() ) {
			continue;
		}
		// The end of the member's own path, not the shared target, becomes its order's target, so
		// each unit is sent to its own slot.
		const Q_Vector goal = u.path->GetLastWaypoint()->position;
		if ( g_GroupMoveServices.setOrderTarget != nullptr ) {
			g_GroupMoveServices.setOrderTarget( members[i], goal );
		}
		if ( g_GroupMoveServices.issuePathMoveSuborder != nullptr ) {
			g_GroupMoveServices.issuePathMoveSuborder( members[i], goal, a, b, 1, c );
		}
	}
	// True once the path was planned and handed out, even if members dropped out on the way.
	return true;
}
