/*
 * Fills the function tables through which obstacle clustering, group movement and buildings reach
 * one another, so that pathing works on handles instead of unit and building types. Most entries
 * resolve a handle to a live record, forward the call, and do nothing or return false when the
 * handle resolves to nothing. InstallPathingAdapter binds the entries and UninstallPathingAdapter
 * clears them. The state lives in the global managers, pools and service tables; the adapter keeps
 * none of its own.
 */
#include "buildings/PathingAdapter.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/Path.h"
#include "pathing/PathPool.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

// Gives null until the unit manager is set up, so the callers need only one null test.
Unit *ResolveUnit( uint32_t handle ) {
	return g_UnitManager.IsInitialised() ? g_UnitManager.GetUnitByHandleWord( handle ) : nullptr;
}

Building *ResolveBuilding( uint32_t handle ) {
	return g_BuildingManager.Resolve( ObjectHandle( handle ) );
}

// ---- dynamic obstacles ----

bool GetUnitAt( uint32_t slot, uint32_t &handle ) {
	// The range is checked before the lookup because the unit is used below without a null test.
	if ( !g_UnitManager.IsInitialised() || slot >= UnitManagerClass::NUM_UNITS ) {
		return false;
	}
	const Unit *u = g_UnitManager.GetUnit( slot );
	if ( u->IsReleased() ) {
		return false;
	}
	handle = u->GetHandleWord();
	return true;
}

bool GetBuildingAt( uint32_t slot, uint32_t &handle ) {
	const Building *b = g_BuildingManager.GetBuilding( slot );
	if ( b == nullptr || b->IsReleased() ) {
		return false;
	}
	handle = b->GetHandleWord();
	return true;
}

// Tries the handle as a unit first and then as a building. The output is reset at the start, so a
// failed call leaves defaults instead of an earlier owner's data. The proxy pointer leads into the
// live record and is good only as long as that record.
bool GetOwner( uint32_t handle, ObstacleOwner &out ) {
	out = ObstacleOwner();
	if ( const Unit *u = ResolveUnit( handle ) ) {
		out.proxy = &u->obstacleProxy;
		out.position = u->position;
		out.cluster = static_cast<ObstacleCluster *>( u->obstacleCluster );
		out.player = u->GetPlayer();
		out.deadOrIncapacitated = u->IsDeadOrIncapacitated();
		return true;
	}
	if ( const Building *b = ResolveBuilding( handle ) ) {
		out.proxy = &b->footprintProxy;
		out.position = b->position;
		// A building that has no footprint to give gets a box made from its position and a zero
		// vector, so the field is filled either way.
		if ( !b->GetObstacleFootprint( out.footprint ) ) {
			out.footprint = Q_OrientedBox( b->position, Q_Vector( 0.0f, 0.0f, 0.0f ) );
		}
		// Buildings store a cluster id, with 0 for none, where units store the pointer itself; the
		// id is turned into a pointer here.
		out.cluster = b->obstacle != 0 ? g_DynamicObstacleManager.FindCluster( b->obstacle ) : nullptr;
		out.player = b->GetOwner();
		return true;
	}
	return false;
}

// Writes the link in the form GetOwner reads back: the pointer for a unit, the id for a building.
// A null cluster clears either one.
void SetClusterLink( uint32_t handle, ObstacleCluster *cluster ) {
	if ( Unit *u = ResolveUnit( handle ) ) {
		u->obstacleCluster = cluster;
	} else if ( Building *b = ResolveBuilding( handle ) ) {
		b->obstacle = cluster != nullptr ? cluster->id : 0;
	}
}

// Acts on units only; a building's handle is ignored.
void RemoveObstacleProxy( uint32_t handle ) {
	if ( Unit *u = ResolveUnit( handle ) ) {
		u->RemoveObstacleProxy();
	}
}

bool AreEnemies( int32_t a, int32_t b ) {
	return g_PlayerManager.AreEnemies( a, b );
}

// ---- building services ----

uint32_t CreateObstacle( Building *building ) {
	// Returns the id that the building keeps as its obstacle; 0 says that it joined no cluster.
	const ObstacleCluster *c = g_DynamicObstacleManager.JoinBuilding( building->GetHandleWord() );
	return c != nullptr ? c->id : 0;
}

// True means the cluster still has members after the removal. False covers both an unknown id and
// a cluster that is now empty.
bool RemoveObstacleMember( uint32_t obstacle, Building *building ) {
	ObstacleCluster *c = g_DynamicObstacleManager.FindCluster( obstacle );
	if ( c == nullptr ) {
		return false;
	}
	c->RemoveMember( building->GetHandleWord() );
	return !c->IsEmpty();
}

// The building parameter is there to fit the table's signature; the cluster is found by its id
// alone.
void ReleaseAndRecluster( uint32_t obstacle, Building * ) {
	g_DynamicObstacleManager.SplitCluster( g_DynamicObstacleManager.FindCluster( obstacle ) );
}

void ReleaseObstacle( uint32_t obstacle ) {
	g_DynamicObstacleManager.FreeCluster( g_DynamicObstacleManager.FindCluster( obstacle ) );
}

// ---- group movement ----

bool GetGroupUnitService( uint32_t handle, GroupUnit &out ) {
	Unit *u = ResolveUnit( handle );
	if ( u == nullptr ) {
		return false;
	}
	UnitState *state = GetUnitState( u );
	out.handle = handle;
	out.player = u->GetPlayer();
	out.position = u->position;
	// Request, formation handle, formation offset and leader flag are passed as pointers, so what
	// group movement writes through them lands in the unit itself. Path, speeds and the other
	// values are a snapshot of this moment.
	out.request = &u->pathRequest;
	out.path = u->path;
	out.radius = u->GetRadius();
	out.stepSpeed = u->steering.maxSpeed;
	out.walkSpeed = u->GetWalkSpeed();
	out.runSpeed = u->GetRunSpeed();
	out.moving = u->IsMoving();
	out.deadOrIncapacitated = u->IsDeadOrIncapacitated();
	out.released = u->IsReleased();
	// The state must name this same unit before its orders are read. If it does not, the four
	// order fields keep whatever the caller put in them.
	if ( state != nullptr && state->unit == u ) {
		out.runOrdered = state->HasRunFlag();
		out.hasFormationOrder = state->HasOrderOfType( UNITORDER_GROUP_MOVE );
		out.orderType = state->GetCurrentOrderType();
		out.suborderType = state->GetCurrentSuborderType();
	}
	out.formationHandle = &u->formationHandle;
	out.formationOffset = &u->formationOffset;
	out.leader = &u->groupMoveFlags[0];
	return true;
}

// Takes over the path in either case: the unit receives it, or, when the unit is gone, it goes
// back to the pool so that it is not lost.
void SetUnitPath( uint32_t handle, Path *path ) {
	if ( Unit *u = ResolveUnit( handle ) ) {
		u->SetPath( path );
	} else {
		g_PathPool.FreePath( path );
	}
}

void ClearUnitPath( uint32_t handle ) {
	if ( Unit *u = ResolveUnit( handle ) ) {
		u->ClearPath();
	}
}

// A handle without a unit counts as having no path and gives false.
bool EnsureUnitPathTo( uint32_t handle, const Q_Vector &goal ) {
	Unit *u = ResolveUnit( handle );
	return u != nullptr && u->EnsurePathTo( goal );
}

void ReserveUnitDestination( uint32_t handle, const Q_Vector &point ) {
	if ( Unit *u = ResolveUnit( handle ) ) {
		u->ReserveDestination( point );
	}
}

// Rewrites the target of the unit's current order in place, issuing no new order. Without a state
// that belongs to the unit, or without a current order, nothing changes.
void SetOrderTarget( uint32_t handle, const Q_Vector &point ) {
	Unit	  *u = ResolveUnit( handle );
	UnitState *state = u != nullptr ? GetUnitState( u ) : nullptr;
	UnitOrder *order = state != nullptr && state->unit == u ? state->GetCurrentOrder() : nullptr;
	if ( order != nullptr ) {
		order->SetDataX( point.x );
		order->SetDataY( point.y );
		order->SetDataZ( point.z );
	}
}

void IssueMove( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t mode, bool c ) {
	if ( Unit *u = ResolveUnit( handle ) ) {
		g_OrderPool.IssueMove( u, point, a, b, mode, c );
	}
}

void IssueMoveTo( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t mode, bool c ) {
	if ( Unit *u = ResolveUnit( handle ) ) {
		g_OrderPool.IssueMoveTo( u, point.x, point.y, point.z, a, b, mode, c );
	}
}

void IssueFormationMove( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t mode, bool c ) {
	Unit *u = ResolveUnit( handle );
	if ( u != nullptr ) {
		// The formation comes from the unit's own handle, so that handle must be set before this
		// call.
		g_OrderPool.IssueGroupMove( u, u->formationHandle, point, a, b, mode, c );
	}
}

void IssuePathMoveSuborder( uint32_t handle, const Q_Vector &point, bool a, bool b, int32_t issueType, bool c ) {
	Unit *u = ResolveUnit( handle );
	if ( u == nullptr ) {
		return;
	}
	UnitState	 *state = GetUnitState( u );
	UnitOrder	 *order = state != nullptr && state->unit == u ? state->GetCurrentOrder() : nullptr;
	// Ties the suborder to the current order by its pool index; -1 is passed when the unit has no
	// current order.
	const int32_t orderIndex = order != nullptr ? order->poolIndex : -1;
	g_SuborderPool.IssueGroupMoveSuborder( u, point.x, point.y, point.z, a, b, issueType, c, orderIndex );
}

} // namespace

/*
================
InstallPathingAdapter
================
*/
void InstallPathingAdapter() {
	// The tables are global and are written entry by entry, so entries not named here keep their
	// values.
	DynamicObstacleServices &d = g_DynamicObstacleServices;
	d.getUnitAt = GetUnitAt;
	d.getBuildingAt = GetBuildingAt;
	d.getOwner = GetOwner;
	d.setClusterLink = SetClusterLink;
	d.removeObstacleProxy = RemoveObstacleProxy;
	d.areEnemies = AreEnemies;

	BuildingServices &b = g_BuildingServices;
	b.createObstacle = CreateObstacle;
	b.removeObstacleMember = RemoveObstacleMember;
	b.releaseAndRecluster = ReleaseAndRecluster;
	b.releaseObstacle = ReleaseObstacle;

	GroupMoveServices &g = g_GroupMoveServices;
	g.getUnit = GetGroupUnitService;
	g.setPath = SetUnitPath;
	g.clearPath = ClearUnitPath;
	g.ensurePathTo = EnsureUnitPathTo;
	g.reserveDestination = ReserveUnitDestination;
	g.setOrderTarget = SetOrderTarget;
	g.issueMove = IssueMove;
	g.issueMoveTo = IssueMoveTo;
	g.issueFormationMove = IssueFormationMove;
	g.issuePathMoveSuborder = IssuePathMoveSuborder;
}

/*
================
UninstallPathingAdapter
================
*/
void UninstallPathingAdapter() {
	// These two tables are reset whole, while the building services lose only the four obstacle
	// entries bound above, which leaves their other entries in place.
	g_DynamicObstacleServices = DynamicObstacleServices();
	g_GroupMoveServices = GroupMoveServices();
	BuildingServices &b = g_BuildingServices;
	b.createObstacle = nullptr;
	b.removeObstacleMember = nullptr;
	b.releaseAndRecluster = nullptr;
	b.releaseObstacle = nullptr;
}
