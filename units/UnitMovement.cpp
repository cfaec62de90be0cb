// Path following: requests and ownership, waypoint passing, the position corrections after a move, the
// markers and the obstacle proxy, and detours around buildings.

#include <cassert>
#include <cmath>
#include <cstring>

#include "app/GameClock.h"
#include "base/Q_Math.h"
#include "database/DatLoader.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/CollisionMesh.h"
#include "units/Unit.h"
#include "units/UnitClearGoalNote.h"
#include "units/UnitFootprintReach.h"
#include "units/UnitGround.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/SpatialIndexes.h"

// The two masks differ in a single bit: 47 is 39 plus 8. Placement and goal tests in this code
// pass the first, and MakeRoom passes the second to both its test and its search, so the spot it
// finds meets the same conditions that the current position failed.
static constexpr uint32_t PLACE_FLAGS = 39;
static constexpr uint32_t MAKE_ROOM_FLAGS = 47;
static constexpr int32_t  MAX_DETOUR_DEPTH = 4;

static int32_t OrderType( const Unit *u ) {
	// A missing hook yields -1, which matches none of the order types tested in this code, so the
	// unit then takes the ordinary branches.
	return g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( u ) : -1;
}

static int32_t SlotOf( const Unit *u ) {
	// Keeps the low 16 bits, so a slot word of 0x00030012 gives 18. The placement queries take
	// this value as the unit they are run for, and the marker code files under the same masked
	// value.
	return static_cast<int32_t>( u->GetSlot() & 0xFFFFu );
}

// The clear-goal note: the unit it is open for, whether a point was noted, and the point.
struct ClearGoalNote {
	const Unit *unit = nullptr;
	bool		noted = false;
	Q_Vector	point;
};
static ClearGoalNote s_ClearGoalNote;

void OpenClearGoalNote( const Unit *unit ) {
	s_ClearGoalNote.unit = unit;
	s_ClearGoalNote.noted = false;
}

void NoteClearGoal( const Unit *unit, const Q_Vector &point ) {
	// Points reported for a unit other than the one the note is open for are ignored. A second
	// point for the same unit replaces the first.
	if ( unit != nullptr && s_ClearGoalNote.unit == unit ) {
		s_ClearGoalNote.noted = true;
		s_ClearGoalNote.point = point;
	}
}

void CloseClearGoalNote() {
	s_ClearGoalNote.unit = nullptr;
	s_ClearGoalNote.noted = false;
}

bool IsClearGoalNoted( const Unit *unit, const Q_Vector &point ) {
	// The coordinates are compared bit for bit, not by value: 0.0 and -0.0 count as different, and
	// a goal that was recomputed with a slightly different rounding does not match. The w
	// component is left out.
	const ClearGoalNote &n = s_ClearGoalNote;
	return unit != nullptr && n.unit == unit && n.noted && std::memcmp( &n.point.x, &point.x, sizeof( float ) ) == 0 &&
		   std::memcmp( &n.point.y, &point.y, sizeof( float ) ) == 0 && std::memcmp( &n.point.z, &point.z, sizeof( float ) ) == 0;
}

// True once when the open note holds exactly goal for unit; the note is spent either way.
static bool TakeClearGoal( const Unit *unit, const Q_Vector &goal ) {
	// The answer has to be read before the flag is cleared. Clearing it even on a mismatch keeps a
	// note from vouching for a goal on a later step.
	const bool known = IsClearGoalNoted( unit, goal );
	s_ClearGoalNote.noted = false;
	return known;
}

/*
===============================================================================

	RenderCopy

	With the render flag a correction runs on copies: the module state of
	the placement queries and the path manager is saved and put back, and
	the unit's request and triangle are restored, so that only the position
	handed in changes. In debug builds it asserts that the unit's position,
	path and markers were left as they were.

===============================================================================
*/

class RenderCopy {
public:
	RenderCopy( Unit &unit, bool active ) : u( unit ), on( active ) {
		if ( on ) {
			// The request and the triangle are saved because the corrections write to them.
			// Position, path and marker state are saved only for comparison in the destructor.
			request = u.pathRequest;
			triangle = u.currentTriangle;
			position = u.position;
			path = u.path;
			onIndex = u.destinationMarker.HasProximityEntry();
		}
	}
	~RenderCopy() {
		if ( on ) {
			// These two restores run in every build, while the checks below vanish when NDEBUG is
			// defined. With the flag on, the vector handed to a correction must not be the unit's
			// own position, or a successful correction trips the first assert.
			u.pathRequest = request;
			u.currentTriangle = triangle;
			assert( u.position.x == position.x && u.position.y == position.y && u.position.z == position.z );
			assert( u.path == path );
			assert( u.destinationMarker.HasProximityEntry() == onIndex );
		}
	}
	// A copy would restore the unit a second time, possibly over newer values, so the guard stays
	// bound to one scope.
	RenderCopy( const RenderCopy & ) = delete;
	RenderCopy &operator=( const RenderCopy & ) = delete;

private:
	Unit			  &u;
	bool			   on;
	PathRequest		   request;
	CollisionTriangle *triangle = nullptr;
	Q_Vector		   position;
	Path			  *path = nullptr;
	bool			   onIndex = false;
};

/*
================
Unit::InitMovement
================
*/
void Unit::InitMovement() {
	pathRequest = PathRequest();
	pathRequest.category = PATHING_CATEGORY_WALKER;
	// Without a type record the movement class keeps the PathRequest default, and without a
	// matching table row the pass mask does too. The class must be set first because it is the key
	// of the row lookup.
	if ( typeRecord != nullptr ) {
		pathRequest.movementClass = UnitTypeValue::MovementClass( *typeRecord );
		const TwoValueRecord *row = DbRowChecked<TwoValueRecord>( 93, static_cast<int32_t>( pathRequest.movementClass ) );
		if ( row != nullptr ) {
			pathRequest.passMask = static_cast<uint32_t>( row->value1 );
		}
	}
	currentTriangle = nullptr;
	path = nullptr;
	formationHandle = 0;
	formationOffset.SetZero();
	neighbourCount = 0;
	obstacleCluster = nullptr;
	engagedUnit = nullptr;
	climbingUp = 0;
	climbingDown = 0;
	steering.maxSpeed = 2.5f;
	animationNaturalSpeed = 0.0f;
	obstacleProxy.SetIndex( &g_UnitObstacleProximityIndex );
}

/*
================
Unit::ResetMovement
================
*/
void Unit::ResetMovement() {
	pathRequest.onObstacle = false;
	groupMoveFlags[0] = 0;
	groupMoveFlags[1] = 0;
	neighbourCount = 0;
	formationOffset.SetZero();
	pathRequest.obstacle = nullptr;
	pathRequest.surfaceTriangle = nullptr;
	currentTriangle = nullptr;
	path = nullptr;
	formationHandle = 0;
	obstacleCluster = nullptr;
	engagedUnit = nullptr;
	collisionRadius = 0.0f;
	animationNaturalSpeed = 0.0f;
	climbingUp = 0;
	climbingDown = 0;
	navNode = NO_NAV_NODE;
	// Both timers start from the present, so the 2000 ms rule in RecheckLegIfDue counts from the
	// reset and not from a time left by the slot's earlier use.
	const uint32_t now = g_GameClock.GetGameTime();
	buildingCheckTime = now;
	recheckTime = now;
	// The index is set before the markers are released because ReleaseMarker removes an entry
	// through the marker's own index. Markers with no entry are passed over, so resetting twice
	// does no harm here.
	obstacleProxy.SetIndex( &g_UnitObstacleProximityIndex );
	ReleaseMarker( destinationMarker );
	ReleaseMarker( approachMarker );
	ReleaseMarker( engagementMarker );
	ReleaseMarker( obstacleProxy );
	obstacleProxy.ownerHandle = NO_HANDLE;
	obstacleProxy.linkWord = 0xFFFFFFFFu;
	previousPosition.Set( 0.0f, 0.0f, 0.0f );
	recheckPosition.Set( 0.0f, 0.0f, 0.0f );
	steering.Reset();
	avoidanceForce.SetZero();
	seekForce.SetZero();
	separationForce.SetZero();
	steeringForce.SetZero();
	avoiding = 0;
	meleeAttackerCount = 0;
	queueMarkerCount = 0;
}

/*
================
Unit::FreePath
================
*/
void Unit::FreePath() {
	// The unit owns its path, and the pointer is cleared along with the release so that a second
	// call does nothing. Pointers and references to the old waypoints must not be used afterwards.
	if ( path != nullptr ) {
		g_PathPool.FreePath( path );
		path = nullptr;
	}
}

/*
================
Unit::UpdateRadius

The collision radius: the ground length of the scaled proximity box.
================
*/
void Unit::UpdateRadius() {
	// This is the distance from the centre to a corner on the ground, so the circle encloses the
	// box: extents of 3 and 4 give a radius of 5. The value is stored, so it has to be computed
	// again when the scale or the box changes.
	const Q_Vector e = GetScaledExtents();
	collisionRadius = SquareRoot( e.x * e.x + e.y * e.y );
}

/*
================
Unit::SetOnObstacle
================
*/
void Unit::SetOnObstacle( bool on ) {
	// Turning the state on sets only the flag; the caller fills in the obstacle and triangles
	// afterwards. Turning it off clears all three pointers, so none of them outlives the stay on
	// the obstacle.
	pathRequest.onObstacle = on;
	if ( !on ) {
		pathRequest.obstacle = nullptr;
		pathRequest.surfaceTriangle = nullptr;
		currentTriangle = nullptr;
	}
}

/*
================
Unit::ClearPath
================
*/
void Unit::ClearPath() {
	FreePath();
	ReleaseDestination();
}

/*
================
Unit::RequestPath
================
*/
Path *Unit::RequestPath( const Q_Vector &start, const Q_Vector &goal ) {
	// The old path goes first, so a failed search leaves the unit with none. For the same reason
	// goal must not refer to a waypoint of the old path; callers pass a copy.
	FreePath();
	if ( g_PathManager == nullptr ) {
		return nullptr;
	}
	path = g_PathManager->FindPath( start, goal, pathRequest, true );
	if ( path != nullptr ) {
		// The path is already stored in the unit here, which RecheckLeg depends on. That check can
		// put detour corners in front, so the path returned may not begin with the waypoint the
		// search produced.
		path->SetOwner( this );
		RecheckLeg();
	}
	return path;
}

void Unit::RequestPath( const Q_Vector &goal ) {
	RequestPath( position, goal );
}

void Unit::MoveAroundBuilding( int32_t, const Q_Vector & ) {
	// Both arguments are ignored: the check finds the building to go around by itself, from the
	// unit's position and its first waypoint.
	CheckBuildingsAhead();
}

void Unit::SetSurfaceTriangle( CollisionTriangle *triangle ) {
	// The two triangles are set together, and the onObstacle flag is left alone. MoveOnObstacleTop
	// can later let them differ when it is told to keep the surface triangle.
	pathRequest.surfaceTriangle = triangle;
	currentTriangle = triangle;
}

/*
================
Unit::SetPath
================
*/
void Unit::SetPath( Path *newPath ) {
	// Handing in the path the unit already has must not free it. Passing null drops the current
	// path, and in each case the destination marker is released because it may stand at the former
	// goal.
	if ( newPath != path ) {
		FreePath();
	}
	path = newPath;
	if ( path != nullptr ) {
		path->SetOwner( this );
	}
	ReleaseDestination();
}

/*
================
Unit::EnsurePathTo
================
*/
bool Unit::EnsurePathTo( const Q_Vector &goal ) {
	// An existing path is kept even when it leads to another goal; goal is used only when there is
	// none. A path object without waypoints still counts as a path here.
	if ( path == nullptr ) {
		RequestPath( position, goal );
		ReleaseDestination();
	}
	return path != nullptr;
}

/*
================
Unit::AdvanceWaypoint
================
*/
bool Unit::AdvanceWaypoint() {
	if ( path == nullptr || path->IsEmpty() ) {
		return false;
	}
	if ( path->AdvanceWaypoint() == nullptr ) {
		return false;
	}
	// On top of an obstacle the next leg is not checked against building footprints or dynamic
	// obstacles. On the ground each newly started leg is checked at once, without waiting for the
	// distance or time rule.
	if ( !pathRequest.onObstacle ) {
		RecheckLeg();
	}
	// Tested again because the leg check runs after the advance and can call out through a service
	// hook that works on this unit.
	return path != nullptr && !path->IsEmpty();
}

/*
================
Unit::FollowWaypointSurface

A passed step onto a top puts the unit on it only when the obstacle and a triangle under the unit are both
found; a step off takes it off.
================
*/
void Unit::FollowWaypointSurface( const Waypoint &w ) {
	if ( w.kind == WAYPOINT_ENTER_TOP ) {
		StaticObstacle	  *o = g_StaticObstacleManager.FindObstacle( w.obstacleId );
		CollisionTriangle *t = o != nullptr ? o->FindTriangleUnder( position, pathRequest.passMask, false ) : nullptr;
		if ( o != nullptr && t != nullptr ) {
			// The flag is switched on before the pointers are written. If either lookup failed,
			// nothing changes and the unit goes on being treated as standing on the ground.
			SetOnObstacle( true );
			pathRequest.obstacle = o;
			pathRequest.surfaceTriangle = t;
			currentTriangle = t;
		}
	} else if ( w.kind == WAYPOINT_LEAVE_TOP ) {
		SetOnObstacle( false );
	}
}

/*
================
Unit::MoveAlongPath
================
*/
void Unit::MoveAlongPath( bool approaching, bool run, bool keepSuborder ) {
	// 1-3
	isMoving = 1;
	SetStationary( false );
	if ( g_UnitServices.isWaitingForAnimation != nullptr && g_UnitServices.isWaitingForAnimation( this ) ) {
		return;
	}
	// The countdown runs 5, 4, 3, 2, 1, 0 and then 5 again, so the value 5 that triggers
	// revalidation below comes up once in six calls. Calls that return while waiting for an
	// animation do not count.
	pathCheckCountdown = pathCheckCountdown != 0 ? pathCheckCountdown - 1 : 5;
	// 4-5
	if ( path == nullptr || path->IsEmpty() ) {
		return;
	}
	bool	   lastLeft = path->GetWaypointCount() == 1;
	const bool chained = g_UnitServices.isNextOrderChained != nullptr && g_UnitServices.isNextOrderChained( this );
	// A copy, not a reference, because RequestPath below frees the path this waypoint belongs to.
	Q_Vector   goal = path->GetLastWaypoint()->position;
	float	   d2 = position.DistanceSquared( goal );
	// 6
	const bool goalKnownClear = TakeClearGoal( this, goal );
	// The two conditions passed here repeat those of steps 7 and 8: whether the clearance test
	// will be skipped, and whether the marker will be filed again. If either step's condition
	// changes, this call must change with it, or the shortcut will no longer give the same outcome
	// as the full sequence.
	if ( !approaching && !RefileDestination( goal, chained || formationHandle != 0 || goalKnownClear, lastLeft || d2 < 144.0f ) ) {
		ReleaseDestination();
	}
	// 7
	if ( !chained && !approaching && formationHandle == 0 && !goalKnownClear &&
		 !IsPositionClear( goal, collisionRadius, pathRequest.passMask, PLACE_FLAGS, SlotOf( this ), -1, true ) ) {
		// The goal is blocked, so a clear spot within sight radius of it is looked for. If none is
		// found the unit keeps its present path and goal.
		Q_Vector spot;
		if ( FindClearPositionWithFilter( goal, collisionRadius, spot, GetSightRadius(), pathRequest.passMask, SlotOf( this ),
										  PLACE_FLAGS, false, true, nullptr ) ) {
			// The path to the blocked goal is gone once this is called, so on failure there is
			// nothing to fall back on and the order or suborder is ended through the hooks.
			if ( RequestPath( position, spot ) == nullptr ) {
				ClearPath();
				if ( OrderType( this ) == 4 ) {
					if ( g_UnitServices.abortOrder != nullptr ) {
						g_UnitServices.abortOrder( this, 2 );
					}
				} else if ( g_UnitServices.finishSuborder != nullptr ) {
					g_UnitServices.finishSuborder( this );
				}
				return;
			}
			const int32_t suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( this ) : -1;
			// The order's own point is moved to the new spot as well, so that the order and the
			// path agree on where the unit is going.
			if ( OrderType( this ) == 4 && suborder == 4 && g_UnitServices.setMoveOrderPoint != nullptr ) {
				g_UnitServices.setMoveOrderPoint( this, spot );
			}
			ReleaseDestination();
			ReserveDestination( spot );
			if ( path == nullptr || path->IsEmpty() ) {
				return;
			}
			// The replacement path has its own length and end, so all three values must be taken
			// again before the steps below use them.
			lastLeft = path->GetWaypointCount() == 1;
			goal = path->GetLastWaypoint()->position;
			d2 = position.DistanceSquared( goal );
		}
	}
	// 8
	if ( !approaching && ( lastLeft || d2 < 144.0f ) && !destinationMarker.HasProximityEntry() && OrderType( this ) != 12 ) {
		ReserveDestination( goal );
	}
	// 9
	if ( !lastLeft || chained ) {
		if ( path->HasReachedFirstWaypoint( position ) ) {
			const Waypoint passed = *path->GetFirstWaypoint();
			// The surface state must change before the advance, because AdvanceWaypoint looks at
			// onObstacle to decide whether the new leg is checked for buildings.
			FollowWaypointSurface( passed );
			if ( !AdvanceWaypoint() ) {
				ClearPath();
				return;
			}
		}
	} else if ( path->HasReachedFirstWaypoint( position ) ) {
		// The path is cleared before the hook runs, so a path set up from inside the hook is not
		// thrown away afterwards.
		ClearPath();
		if ( !keepSuborder && g_UnitServices.finishSuborder != nullptr ) {
			g_UnitServices.finishSuborder( this );
		}
		return;
	}
	// 10-12
	if ( path == nullptr || path->IsEmpty() ) {
		return;
	}
	if ( pathCheckCountdown == 5 ) {
		path->Revalidate( position );
		if ( path == nullptr || path->IsEmpty() ) {
			return;
		}
	}
	RecheckLegIfDue( false );
	if ( path == nullptr || path->IsEmpty() ) {
		return;
	}
	// 13: nothing the steering changes bears on the chain flag or the gait.
	const Gait gait = MapGait();
	ChooseStepSpeed( run, false, d2, chained, gait );
	SteerStep();
	ChooseGaitAnimation( *this, gait );
	UpdateGaitPlayback( *this );
}

/*
================
Unit::RecheckLegIfDue

The distance rule is strict (more than 2 units), and so is the time rule (more than 2000 ms).
================
*/
void Unit::RecheckLegIfDue( bool forceTimeRule ) {
	if ( path == nullptr || path->IsEmpty() ) {
		return;
	}
	const uint32_t now = g_GameClock.GetGameTime();
	bool		   due;
	// Moving exactly 2 units gives 4.0 and is not enough; 2.1 units gives 4.41 and is. Forcing the
	// time rule ignores the distance altogether, so even a unit that has moved far waits out the
	// 2000 ms.
	if ( position.DistanceSquared( recheckPosition ) > 4.0f && !forceTimeRule ) {
		due = true;
	} else {
		due = GameClock::TimeDifference( recheckTime, now ) > 2000u;
	}
	if ( due ) {
		RecheckLeg();
		// RecheckLeg stamps the time itself but not the position. Checks started by a new path or
		// a passed waypoint therefore restart the time rule and leave the distance rule measuring
		// from the last check made here.
		recheckPosition = position;
		recheckTime = now;
	}
}

/*
================
Unit::RecheckLeg
================
*/
void Unit::RecheckLeg() {
	recheckTime = g_GameClock.GetGameTime();
	if ( path == nullptr || path->IsEmpty() ) {
		return;
	}
	const int32_t kind = path->GetFirstWaypoint()->kind;
	// Legs on a top, and the step down from one, are not bent around building footprints.
	if ( kind == WAYPOINT_ON_TOP || kind == WAYPOINT_LEAVE_TOP ) {
		return;
	}
	// A leg of these kinds skips the dynamic obstacle hook and goes straight to the building
	// check.
	if ( kind == WAYPOINT_UNIT_MOVE || kind == WAYPOINT_DETOUR_A || kind == WAYPOINT_DETOUR_B ) {
		CheckBuildingsAhead();
		return;
	}
	// Only an answer of 2 lets the building check follow; with any other answer the leg is left as
	// the hook made it. A missing hook counts as 2, so buildings are still avoided.
	const int32_t dynamic = g_UnitServices.detourDynamicObstacle != nullptr ? g_UnitServices.detourDynamicObstacle( this ) : 2;
	if ( dynamic == 2 ) {
		CheckBuildingsAhead();
	}
}

/*
================
Unit::GetPathingGrid
================
*/
const BitGrid *Unit::GetPathingGrid() const {
	// The leading colons are needed: without them the name would resolve to this member, which
	// takes no argument.
	return ::GetPathingGrid( pathRequest.category );
}

/*
================
Unit::KeepInsideMap
================
*/
void Unit::KeepInsideMap( Q_Vector &p, const Q_Vector &, bool render ) {
	const float w = UnitMapWidth();
	const float h = UnitMapHeight();
	// The accepted range stops 0.1 short of the far edges. On a map 100 wide, x = 99.9 is about
	// the last value taken as it is, and 99.95 is moved.
	if ( p.x >= 0.0f && p.x <= w - 0.1f && p.y >= 0.0f && p.y <= h - 0.1f ) {
		return;
	}
	RenderCopy			copy( *this, render );
	PlacementStateScope scope;
	Q_Vector			out;
	// Snapping is tried first, and the wide search only if it fails or there is no path manager.
	// If both fail p is left outside the range; on success only x and y change and the height is
	// kept.
	if ( g_PathManager == nullptr || !g_PathManager->SnapToValidPosition( p, out, 0.01f ) ) {
		if ( !FindClearPositionWithFilter( p, 1.0f, out, 500.0f, pathRequest.passMask, SlotOf( this ), PLACE_FLAGS, false,
										   true, nullptr ) ) {
			return;
		}
	}
	p.x = out.x;
	p.y = out.y;
}

// ---- building footprints ----

static bool BuildingBox( uint32_t id, Q_OrientedBox &box, float &z ) {
	uint32_t handle = 0;
	if ( g_PlacementServices.getBuildingFootprint == nullptr || !g_PlacementServices.getBuildingFootprint( id, box, z, handle ) ) {
		return false;
	}
	// The height is handed back separately and the box is flattened to z = 0, so that callers can
	// compare it with ground points whose z is also 0.
	z = box.center.z;
	box.center.z = 0.0f;
	return true;
}

struct FootprintHits {
	Q_Vector	  point;
	Q_OrientedBox kept;
	int32_t		  count = 0;
};

static bool CountFootprint( uint32_t id, void *context ) {
	FootprintHits *hits = static_cast<FootprintHits *>( context );
	if ( hits->count >= 2 ) {
		return true;
	}
	Q_OrientedBox box;
	float		  z;
	// A footprint more than 5 units above or below the point is ignored, so a building on another
	// level does not push the unit.
	if ( !BuildingBox( id, box, z ) || fabsf( z - hits->point.z ) > 5.0f ) {
		return true;
	}
	if ( OutsideFootprintReach( box, hits->point.x, hits->point.y ) ) {
		return true;
	}
	// The box kept is the last one counted, and counting stops at two. Returning true throughout
	// lets the query go on to the next building.
	if ( box.ContainsPoint2D( hits->point.x, hits->point.y, 0.0f, false ) ) {
		hits->kept = box;
		hits->count++;
	}
	return true;
}

static void NearestPointOnSegment( const Q_Vector &a, const Q_Vector &b, const Q_Vector &p, Q_Vector &out ) {
	const float dx = b.x - a.x;
	const float dy = b.y - a.y;
	const float l2 = dx * dx + dy * dy;
	// For a = (0,0), b = (10,0) and p = (3,4), t is 30 / 100 = 0.3 and the result is (3,0). For p
	// = (14,2), t would be 1.4 and is clamped to 1, giving b. A segment of no length gives t = 0
	// and so a, without a division by zero.
	float		t = l2 > 0.0f ? ( ( p.x - a.x ) * dx + ( p.y - a.y ) * dy ) / l2 : 0.0f;
	t = ClampFloat( t, 0.0f, 1.0f );
	out = Q_Vector( a.x + dx * t, a.y + dy * t, a.z + ( b.z - a.z ) * t );
}

/*
================
Unit::PushOutOfBuildings
================
*/
void Unit::PushOutOfBuildings( Q_Vector &p, const Q_Vector &previous, bool ) {
	// 1
	if ( pathRequest.onObstacle ) {
		return;
	}
	if ( path != nullptr && !path->IsEmpty() && path->GetFirstWaypoint()->kind == WAYPOINT_GROUND_OTHER ) {
		return;
	}
	// 2
	FootprintHits hits;
	hits.point = p;
	if ( g_BuildingProximityIndex.IsInitialised() && g_BuildingProximityIndex.GetUsedSlots() != 0 ) {
		const float rect[4] = { p.x - 5.0f, p.y - 5.0f, p.x + 5.0f, p.y + 5.0f };
		g_BuildingProximityIndex.QueryRect( CountFootprint, &hits, rect, false );
	}
	// 3
	if ( hits.count > 0 ) {
		const Q_Vector from( previous.x, previous.y, 0.0f );
		Q_Vector	   dir( p.x - previous.x, p.y - previous.y, 0.0f );
		// The ray starts at the previous position and points along the step, stretched to about 10
		// units, to find where the unit entered the footprint.
		dir.FastNormalize();
		dir.Scale( 10.0f );
		Q_Vector entry;
		if ( !hits.kept.IntersectRay( from, dir, entry, false ) ) {
			return;
		}
		// A tiny offset from the entry point back towards where the unit came from. Added to the
		// point on the wall, it leaves the unit just outside instead of exactly on the edge, where
		// the next containment test could go either way.
		Q_Vector u( from.x - entry.x, from.y - entry.y, 0.0f );
		u.FastNormalize();
		u.Scale( 0.001f );
		Q_Vector c[4];
		hits.kept.GetExpandedCorners( c[0], c[1], c[2], c[3], 0.0f );
		// Index pairs into the corners, one for each side of the box. The first side that the step
		// crosses is used.
		const int32_t edges[4][2] = { { 2, 0 }, { 3, 2 }, { 1, 3 }, { 0, 1 } };
		int32_t		  crossed = -1;
		for ( int32_t e = 0; e < 4 && crossed < 0; e++ ) {
			const Q_Vector &a = c[edges[e][0]];
			const Q_Vector &b = c[edges[e][1]];
			if ( SegmentsIntersect2D( previous.x, previous.y, p.x, p.y, a.x, a.y, b.x, b.y, 0.005f ) ) {
				crossed = e;
			}
		}
		if ( crossed < 0 ) {
			return;
		}
		Q_Vector a( c[edges[crossed][0]] ), b( c[edges[crossed][1]] ), q;
		a.z = 0.0f;
		b.z = 0.0f;
		// The unit slides instead of stopping. With a wall along x = 2 and a step from (0,0) to
		// (3,1), the nearest wall point is (2,1), so the sideways progress of 1 is kept, and the
		// offset moves the result to about (1.999, 1.0).
		NearestPointOnSegment( a, b, p, q );
		p = Q_Vector( q.x + u.x, q.y + u.y, q.z + u.z, 1.0f );
	}
	// 4
	const float w = UnitMapWidth() - 0.01f;
	const float h = UnitMapHeight() - 0.01f;
	p.x = p.x < 0.0f ? 0.0f : ( p.x > w ? w : p.x );
	p.y = p.y < 0.0f ? 0.0f : ( p.y > h ? h : p.y );
}

/*
================
Unit::KeepOnWalkableGround
================
*/
void Unit::KeepOnWalkableGround( Q_Vector &p, const Q_Vector &previous, bool skipSearch, bool render ) {
	if ( pathRequest.onObstacle || keepsOnWalkable == 0 || IsDeadOrIncapacitated() ) {
		return;
	}
	// 1
	const BitGrid		 *grid = GetPathingGrid();
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( grid != nullptr && terrain != nullptr ) {
		uint32_t column, row;
		terrain->GetCellAt( p.x, p.y, column, row );
		const NavGraph *graph = g_PathManager != nullptr ? g_PathManager->GetNavGraph( pathRequest.category ) : nullptr;
		const NavNode  *node = graph != nullptr ? graph->GetNodeAt( p ) : nullptr;
		// Both sources must agree: the grid cell is walkable and the navigation node exists and is
		// not closed. If the grid or the terrain is missing, the point is not accepted here and
		// goes on to the clipping below.
		if ( grid->TestBit( column, row ) && node != nullptr && node->closed == 0 ) {
			return;
		}
	}
	// 2
	Q_Vector crossing( p );
	// Cutting the step short where it leaves walkable ground is preferred to a search, since it
	// keeps the unit on the line it was moving along.
	if ( ClipToWalkable( previous, p, crossing ) ) {
		p.x = crossing.x;
		p.y = crossing.y;
		return;
	}
	if ( skipSearch ) {
		return;
	}
	// 3
	RenderCopy			copy( *this, render );
	PlacementStateScope scope;
	Q_Vector			out;
	if ( g_PathManager != nullptr && g_PathManager->SnapToValidPosition( p, out, 0.01f ) ) {
		p.x = out.x;
		p.y = out.y;
		return;
	}
	const int32_t slot = SlotOf( this );
	// The search is tried close by first, within 35 units, and widened to 500 only when that finds
	// nothing, so a distant spot is a last resort.
	if ( !FindClearPositionWithFilter( p, 1.0f, out, 35.0f, pathRequest.passMask, slot, PLACE_FLAGS, false, true, nullptr ) &&
		 !FindClearPositionWithFilter( p, 1.0f, out, 500.0f, pathRequest.passMask, slot, PLACE_FLAGS, false, true, nullptr ) ) {
		return;
	}
	if ( g_ClearPositionResult.obstacle != nullptr ) {
		// When rendering, only the position may change, so the unit is not put on the obstacle.
		// The whole point is copied below, height included, because a spot on a top is not at
		// ground height.
		if ( !render ) {
			SetOnObstacle( true );
			pathRequest.obstacle = g_ClearPositionResult.obstacle;
			pathRequest.surfaceTriangle = g_ClearPositionResult.surfaceTriangle;
			currentTriangle = g_ClearPositionResult.surfaceTriangle;
		}
		p = g_ClearPositionResult.point;
		return;
	}
	// 4
	p.x = out.x;
	p.y = out.y;
}

/*
================
Unit::MoveOnObstacleTop
================
*/
void Unit::MoveOnObstacleTop( Q_Vector &p, const Q_Vector &previous, bool keepTriangle, bool render ) {
	if ( !pathRequest.onObstacle || pathRequest.obstacle == nullptr || g_PathManager == nullptr ||
		 g_PathManager->GetObstacleSearcher() == nullptr ) {
		return;
	}
	RenderCopy			copy( *this, render );
	PlacementStateScope scope;
	StaticObstacle	   *o = pathRequest.obstacle;
	ObstacleSearcher   *searcher = g_PathManager->GetObstacleSearcher();
	const uint32_t		mask = pathRequest.passMask;
	// keepTriangle selects which triangle counts as the one the unit stood on. The standOn helper
	// follows the same choice: it updates currentTriangle each time, and surfaceTriangle only when
	// it need not be kept.
	CollisionTriangle **stored = keepTriangle ? &currentTriangle : &pathRequest.surfaceTriangle;
	// 1
	searcher->SetObstacle( o );
	CollisionTriangle *old = *stored;
	auto			   standOn = [&]( CollisionTriangle *t ) {
		  if ( !keepTriangle ) {
			  pathRequest.surfaceTriangle = t;
		  }
		  currentTriangle = t;
	};
	// 2
	CollisionTriangle *to = o->FindTriangleUnder( p, mask, true );
	if ( to != nullptr ) {
		if ( old == nullptr ) {
			standOn( to );
			return;
		}
		Q_Vector a( old->centroid ), b( to->centroid );
		a.z = old->GetHeightAt( a );
		b.z = to->GetHeightAt( b );
		// A triangle under the new point is not enough: the two centroids must also be joined by a
		// direct path over the top. Otherwise a step could carry the unit across a gap onto a
		// separate part of the same obstacle.
		if ( searcher->HasDirectPath( a, b ) ) {
			standOn( to );
			return;
		}
	}
	// 3
	const Q_Vector moved( p );
	ObstacleLine   edge;
	if ( searcher->FindBlockingEdge( edge, previous, p, mask ) &&
		 SegmentsIntersect2D( previous.x, previous.y, p.x, p.y, edge.start.x, edge.start.y, edge.end.x, edge.end.y, 0.005f ) ) {
		// The unit slides along the edge that stopped it, to the edge point nearest to where it
		// wanted to go. The height it came with is kept.
		Q_Vector q;
		NearestPointOnSegment( edge.start, edge.end, moved, q );
		q.z = p.z;
		if ( !o->IsOnSurface( q, mask ) ) {
			ObstacleLine second;
			if ( searcher->FindBlockingEdge( second, previous, q, pathRequest.movementClass ) &&
				 SegmentsIntersect2D( previous.x, previous.y, q.x, q.y, second.start.x, second.start.y, second.end.x, second.end.y,
									  0.005f ) ) {
				Q_Vector r;
				NearestPointOnSegment( second.start, second.end, moved, r );
				q.x = r.x;
				q.y = r.y;
			}
			if ( !o->IsOnSurface( q, mask ) ) {
				// Last attempt when the sliding point is still off the surface: the end of the
				// first edge that lies nearer to the intended position. Equal distances choose the
				// start.
				const bool		startNearer = edge.start.DistanceSquared2D( moved ) <= edge.end.DistanceSquared2D( moved );
				const Q_Vector &end = startNearer ? edge.start : edge.end;
				q.x = end.x;
				q.y = end.y;
			}
		}
		CollisionTriangle *under = o->FindTriangleUnder( q, mask, false );
		if ( under != nullptr ) {
			standOn( under );
			p.x = q.x;
			p.y = q.y;
		} else {
			// No triangle was found under the corrected point, so the step is undone and the
			// stored triangles stay as they were.
			p = previous;
		}
		return;
	}
	// 4
	if ( old != nullptr ) {
		Q_Vector nearest;
		old->GetNearestEdgePoint( p, nearest );
		p = nearest;
	}
}

/*
================
Unit::MakeRoom
================
*/
void Unit::MakeRoom( bool ) {
	const int32_t slot = SlotOf( this );
	// A blocked unit looks for a clear spot up to 35 units away and is ordered there. The idle
	// animation below is played both when the unit already stands clear and when no such spot
	// exists.
	if ( !IsPositionClear( position, collisionRadius, pathRequest.passMask, MAKE_ROOM_FLAGS, slot, -1, true ) ) {
		Q_Vector out;
		if ( FindClearPosition( position, collisionRadius, out, 0.0f, 35.0f, false, pathRequest.passMask, slot, -1, MAKE_ROOM_FLAGS, false,
								true, nullptr, false ) ) {
			if ( g_UnitServices.issueMove != nullptr ) {
				g_UnitServices.issueMove( this, out );
			}
			return;
		}
	}
	PlayAnimation( ANIMATION_IDLE, -1, 0 );
}

// ---- markers and the obstacle proxy ----

/*
================
Unit::RefileDestination

The step releases the destination marker, may test its goal for clearance, then files the marker at the goal
again. When the test is skipped and the marker is filed again where it stands, the two are done at once here.
================
*/
bool Unit::RefileDestination( const Q_Vector &goal, bool goalTestSkipped, bool filedAgain ) {
	if ( !goalTestSkipped || !filedAgain || !destinationMarker.HasProximityEntry() ) {
		return false;
	}
	const Q_Vector &at = destinationMarker.position;
	// The comparison is bitwise and includes w, so the shortcut is taken only when filing the
	// marker again would store the very same position.
	if ( std::memcmp( &at.x, &goal.x, sizeof( float ) ) != 0 || std::memcmp( &at.y, &goal.y, sizeof( float ) ) != 0 ||
		 std::memcmp( &at.z, &goal.z, sizeof( float ) ) != 0 || std::memcmp( &at.w, &goal.w, sizeof( float ) ) != 0 ) {
		return false;
	}
	ProximityIndex *index = destinationMarker.GetIndex();
	// Order type 12 is refused because step 8 of MoveAlongPath does not reserve a destination for
	// it. Returning false makes the caller release the marker as usual.
	return index != nullptr && OrderType( this ) != 12 && index->Refile( &destinationMarker, GetSlot() & 0xFFFFu );
}

void Unit::ReserveMarker( PositionProxy &marker, const Q_Vector &p ) {
	ProximityIndex *index = marker.GetIndex();
	// The entry is taken out before the position is overwritten, so a marker is not moved while it
	// is filed, nor filed twice. If the index is not initialised the position is still stored, but
	// no entry is made.
	if ( index != nullptr && marker.HasProximityEntry() ) {
		index->Remove( &marker );
	}
	marker.position.CopyFrom( p );
	if ( index != nullptr && index->IsInitialised() ) {
		index->Insert( &marker, GetSlot() & 0xFFFFu );
	}
}

void Unit::ReleaseMarker( PositionProxy &marker ) {
	ProximityIndex *index = marker.GetIndex();
	if ( index != nullptr && marker.HasProximityEntry() ) {
		index->Remove( &marker );
	}
}

void Unit::ReleaseEngagement() {
	ReleaseMarker( engagementMarker );
	engagedUnit = nullptr;
}

/*
================
Unit::AddObstacleProxy

Half extent e = melee reach x sqrt( 2 ) x scale x + radius + 0.1 on every axis.
================
*/
void Unit::AddObstacleProxy() {
	// Releasing first makes the call repeatable: a proxy that is already filed is taken out,
	// resized and filed again at the unit's current position.
	ReleaseMarker( obstacleProxy );
	obstacleProxy.position.CopyFrom( position );
	// With a reach of 2, scale 1 and radius 0.5 this is 2.828 + 0.5 + 0.1 = 3.428.
	const float	   e = GetMeleeMaxRange() * 1.4142135f * scale.x + collisionRadius + 0.1f;
	const Q_Vector s = obstacleProxy.GetScale();
	// The extents are divided by the proxy's own scale so that scaling them gives e again: at
	// scale 2, 3.428 is stored as 1.714. A zero scale would divide by zero, so e is stored
	// directly.
	obstacleProxy.extents.Set( s.x != 0.0f ? e / s.x : e, s.y != 0.0f ? e / s.y : e, s.z != 0.0f ? e / s.z : e );
	obstacleProxy.ownerHandle = handle.word;
	obstacleProxy.linkWord = 0;
	if ( g_UnitObstacleProximityIndex.IsInitialised() ) {
		g_UnitObstacleProximityIndex.Insert( &obstacleProxy, GetSlot() & 0xFFFFu );
	}
}

void Unit::RemoveObstacleProxy() {
	ReleaseMarker( obstacleProxy );
}

void Unit::JoinObstacleCluster() {
	if ( obstacleCluster != nullptr ) {
		return;
	}
	// The proxy is filed before the hook runs, so it is in the index when the cluster is joined.
	// obstacleCluster is not set here; while it stays null a further call simply files the proxy
	// anew.
	AddObstacleProxy();
	if ( g_UnitServices.joinObstacleCluster != nullptr ) {
		g_UnitServices.joinObstacleCluster( this );
	}
}

void Unit::LeaveObstacleCluster() {
	if ( obstacleCluster == nullptr ) {
		return;
	}
	RemoveObstacleProxy();
	if ( g_UnitServices.leaveObstacleCluster != nullptr ) {
		// The hook runs while obstacleCluster still points to the cluster being left; the pointer
		// is cleared only afterwards.
		g_UnitServices.leaveObstacleCluster( this );
	}
	obstacleCluster = nullptr;
}

// ---- detours around buildings ----

static Q_Point Ground( const Q_Vector &v ) {
	return Q_Point( v.x, v.y );
}

static bool SegmentMeetsBox( const Q_OrientedBox &box, const Q_Vector &a, const Q_Vector &b ) {
	Q_Point out;
	return box.IntersectSegment2D( Ground( a ), Ground( b ), out );
}

struct BuildingSearch {
	Q_Vector start;
	Q_Vector end;
	// Starts at the largest float so that the first building met is accepted. Distances here are
	// squared.
	float	 nearest = 3.4028235e38f;
	int32_t	 slot = -1;
	bool	 startInside = false;
	bool	 goalInside = false;
};

static bool VisitBuildingAhead( uint32_t id, void *context ) {
	BuildingSearch *s = static_cast<BuildingSearch *>( context );
	Q_OrientedBox	box;
	float			z;
	if ( !BuildingBox( id, box, z ) ) {
		return true;
	}
	Q_Vector entry( 0.0f, 0.0f, 0.0f );
	bool	 startInside = false;
	bool	 goalInside = false;
	if ( box.ContainsPoint2D( s->start.x, s->start.y, 0.0f, false ) ) {
		startInside = true;
	} else {
		Q_Point p;
		// The leg ends at the waypoint, so a building beyond it does not count. The point p is
		// where the leg meets the box and serves to rank the buildings.
		if ( !box.IntersectSegment2D( Ground( s->start ), Ground( s->end ), p ) ) {
			return true;
		}
		entry.Set( p.x, p.y, 0.0f );
		goalInside = box.ContainsPoint2D( s->end.x, s->end.y, 0.0f, false );
	}
	const float d = s->start.DistanceSquared2D( entry );
	if ( d < s->nearest ) {
		s->nearest = d;
		s->slot = static_cast<int32_t>( id );
		s->startInside = startInside;
		s->goalInside = goalInside;
	}
	return true;
}

// Counts the nested checks started by InsertBuildingDetour. It is raised and lowered around the
// call, so it is 0 again when the outermost one returns, and it ends the mutual recursion after
// four levels.
static int32_t g_DetourDepth = 0;

/*
================
Unit::CheckBuildingsAhead
================
*/
void Unit::CheckBuildingsAhead() {
	buildingCheckTime = g_GameClock.GetGameTime();
	if ( path == nullptr || path->IsEmpty() || g_BuildingProximityIndex.GetUsedSlots() == 0 ) {
		return;
	}
	BuildingSearch s;
	s.start = Q_Vector( position.x, position.y, 0.0f );
	const Q_Vector &w = path->GetFirstWaypoint()->position;
	s.end = Q_Vector( w.x, w.y, 0.0f );
	// Only buildings that the index finds within 12 units of the unit on either axis are looked
	// at. One farther along the leg is dealt with by a later recheck, as the unit comes closer.
	const float rect[4] = { position.x - 12.0f, position.y - 12.0f, position.x + 12.0f, position.y + 12.0f };
	g_BuildingProximityIndex.QueryRect( VisitBuildingAhead, &s, rect, false );
	// No detour is made when no building is in the way, or when the unit starts inside the chosen
	// one.
	if ( s.slot < 0 || s.startInside ) {
		return;
	}
	InsertBuildingDetour( s.slot, false, s.goalInside );
}

/*
================
Unit::InsertBuildingDetour
================
*/
int32_t Unit::InsertBuildingDetour( int32_t buildingSlot, bool, bool ) {
	Q_OrientedBox box;
	float		  z;
	if ( path == nullptr || path->IsEmpty() || buildingSlot < 0 || !BuildingBox( static_cast<uint32_t>( buildingSlot ), box, z ) ) {
		return 0;
	}
	const Q_Vector &wp = path->GetFirstWaypoint()->position;
	// W and U are copies on the ground plane. W has to be one, because the inserts below change
	// which waypoint is first.
	const Q_Vector	W( wp.x, wp.y, 0.0f );
	const Q_Vector	U( position.x, position.y, 0.0f );
	Q_Vector		c[4];
	// The corners are pushed out by 0.02 so that a leg ending at one, or running along a side,
	// does not touch the box it is meant to avoid.
	box.GetExpandedCorners( c[0], c[1], c[2], c[3], 0.02f );
	bool  fromUnit[4], toGoal[4];
	float toCorner[4], toWaypoint[4];
	for ( int32_t i = 0; i < 4; i++ ) {
		c[i].z = 0.0f;
		c[i].w = 1.0f;
		// The way to a corner must be free of this building and also directly passable for the
		// path manager. The leg from the corner on to the waypoint is tested against this building
		// alone.
		fromUnit[i] = !SegmentMeetsBox( box, U, c[i] ) && g_PathManager != nullptr && g_PathManager->HasDirectPath( U, c[i], 4 );
		toGoal[i] = !SegmentMeetsBox( box, c[i], W );
		toCorner[i] = c[i].DistanceSquared2D( U );
		toWaypoint[i] = W.DistanceSquared2D( c[i] );
	}
	auto insert = [&]( const Q_Vector &corner, const Q_Vector &legFrom ) {
		if ( !path->InsertWaypointInFront( U, corner, WAYPOINT_UNIT_MOVE ) ) {
			return;
		}
		// The new waypoint is the first one now. Its height comes from the ground under the
		// corner, because the corners were flattened to z = 0, and its tag records the building it
		// goes around.
		Waypoint *w = path->GetFirstWaypoint();
		w->position.z = UnitGroundHeight( corner.x, corner.y );
		w->SetLegDirection( legFrom );
		w->tag = buildingSlot;
		w->SetKind( WAYPOINT_UNIT_MOVE );
	};
	// One corner.
	int32_t best = -1;
	float	bestCost = 0.0f;
	for ( int32_t i = 0; i < 4; i++ ) {
		if ( fromUnit[i] && toGoal[i] ) {
			// The cost adds squared lengths, which favours evenly split legs: legs of 3 and 4 cost
			// 25, while legs of 1 and 5 cost 26.
			const float cost = toCorner[i] + toWaypoint[i];
			if ( best < 0 || cost < bestCost ) {
				best = i;
				bestCost = cost;
			}
		}
	}
	if ( best >= 0 ) {
		insert( c[best], U );
		return 1;
	}
	// Two adjacent corners.
	int32_t bi = -1, bj = -1;
	for ( int32_t i = 0; i < 4; i++ ) {
		const int32_t pair[2] = { ( i + 3 ) & 3, ( i + 1 ) & 3 };
		for ( const int32_t j : pair ) {
			if ( fromUnit[i] && toGoal[j] ) {
				const float cost = toCorner[i] + toWaypoint[j];
				if ( bi < 0 || cost < bestCost ) {
					bi = i;
					bj = j;
					bestCost = cost;
				}
			}
		}
	}
	if ( bi < 0 ) {
		return 0;
	}
	// Each insert goes to the front, so the later corner is put in first. The unit then walks to
	// c[bi], c[bj] and W in that order, and each leg direction is taken from the point before it.
	insert( c[bj], c[bi] );
	insert( c[bi], U );
	if ( !IsPointInBuilding( c[bi] ) && DoesLegCrossBuilding( U, c[bj] ) && g_DetourDepth < MAX_DETOUR_DEPTH ) {
		g_DetourDepth++;
		// The first waypoint is now c[bi], so this checks the new leg to that corner and can add
		// further corners for another building.
		CheckBuildingsAhead();
		g_DetourDepth--;
	}
	return 2;
}

struct PointInBuildings {
	Q_Vector point;
	int32_t	 count = 0;
};

static bool CountPointInBuilding( uint32_t id, void *context ) {
	PointInBuildings *s = static_cast<PointInBuildings *>( context );
	Q_OrientedBox	  box;
	float			  z;
	if ( s->count >= 2 || !BuildingBox( id, box, z ) || fabsf( z ) > 5.0f ) {
		return true;
	}
	if ( box.ContainsPoint2D( s->point.x, s->point.y, 0.0f, false ) ) {
		s->count++;
	}
	return true;
}

/*
================
Unit::IsPointInBuilding
================
*/
bool Unit::IsPointInBuilding( const Q_Vector &point ) const {
	// With no buildings filed the query is skipped and the point counts as outside.
	if ( !g_BuildingProximityIndex.IsInitialised() || g_BuildingProximityIndex.GetUsedSlots() == 0 ) {
		return false;
	}
	const Q_Vector	 e = GetScaledExtents();
	PointInBuildings s;
	s.point = Q_Vector( point.x, point.y, 0.0f );
	const float rect[4] = { point.x - e.x, point.y - e.y, point.x + e.x, point.y + e.y };
	g_BuildingProximityIndex.QueryRect( CountPointInBuilding, &s, rect, false );
	return s.count > 0;
}

struct LegCross {
	Q_Vector from;
	Q_Vector to;
	bool	 crosses = false;
};

static bool VisitLegCross( uint32_t id, void *context ) {
	LegCross	 *s = static_cast<LegCross *>( context );
	Q_OrientedBox box;
	float		  z;
	if ( BuildingBox( id, box, z ) && SegmentMeetsBox( box, s->from, s->to ) ) {
		s->crosses = true;
		// One crossing settles the answer, so the visit ends here; the other visitors return true
		// to see the remaining buildings.
		return false;
	}
	return true;
}

/*
================
Unit::DoesLegCrossBuilding
================
*/
bool Unit::DoesLegCrossBuilding( const Q_Vector &from, const Q_Vector &to ) const {
	if ( !g_BuildingProximityIndex.IsInitialised() || g_BuildingProximityIndex.GetUsedSlots() == 0 ) {
		return false;
	}
	LegCross s;
	// Heights are dropped on both ends, so the test is made on the ground plane, like the
	// flattened boxes.
	s.from = Q_Vector( from.x, from.y, 0.0f );
	s.to = Q_Vector( to.x, to.y, 0.0f );
	const float rect[4] = { from.x, from.y, to.x, to.y };
	g_BuildingProximityIndex.QueryRect( VisitLegCross, &s, rect, true );
	return s.crosses;
}
