/*
 * Gives single units their scripted orders: moving, patrolling, facing, holding and getting into
 * place for a shot. The usual path is to look the unit up, work out the point, issue the order
 * through g_OrderPool and, if asked, start a wait for that unit. The wait comes after the order,
 * since it is the order that brings about what is waited for. A unit that fails its lookup gets no
 * order and starts no wait.
 */
#include "app/ObjectHandlePools.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPlacement.h"

namespace {

// The acting unit with its idle-animation override reset; null when it cannot act.
Unit *OrderedUnit( uint32_t unitId ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr ) {
		// A lock set by UnitPlayAnimation would otherwise still be in force under the new order.
		// The reset happens at lookup, so it stays even if the caller then finds no point to go
		// to.
		u->SetIdleAnimationOverride( -1 );
	}
	return u;
}

Q_Vector GroundPoint( float x, float y ) {
	// Scripts give only x and y here; the height is taken from the ground below them.
	return Q_Vector( x, y, ScriptGroundHeight( x, y ) );
}

// One turn step toward (x, y); nothing at the unit's own x and y.
void TurnOnce( Unit *u, float x, float y ) {
	// From the very same point there is no direction to turn to. The exact comparison is enough,
	// as any other point, however near, gives one.
	if ( u->position.x == x && u->position.y == y ) {
		return;
	}
	u->TurnTowardPoint( x, y, 0.0f, true );
}

} // namespace

void BattleScriptInterface::UnitMovePosition( unsigned int unitId, float x, float y, bool run, bool wait, bool queue, bool noEngage ) {
	// Tested before OrderedUnit, so a position that is not finite leaves the unit's idle override
	// alone as well.
	if ( !ScriptFinite( x, y ) ) {
		return;
	}
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	g_OrderPool.IssueMove( u, GroundPoint( x, y ), noEngage, run, ScriptIssueMode( queue ), true );
	if ( wait ) {
		WaitForArrival( unitId, x, y );
	}
}

void BattleScriptInterface::UnitMoveWaypoint( unsigned int unitId, unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage ) {
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	g_OrderPool.IssueMove( u, Q_Vector( x, y, z ), noEngage, run, ScriptIssueMode( queue ), true );
	if ( wait ) {
		WaitForArrival( unitId, x, y );
	}
}

/*
================
BattleScriptInterface::UnitMoveWaypointAndClearArea

The units standing within twice the mover's radius of the point (the mover's
player's only, or every player's) walk off first.
================
*/
void BattleScriptInterface::UnitMoveWaypointAndClearArea( unsigned int unitId, unsigned int waypoint, bool run, bool allPlayers, bool wait,
														  bool queue, bool noEngage ) {
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	const Q_Vector p( x, y, z );
	// -1 stands for every player. A mover of radius 1.5 clears 3.0 around the point. The clearing
	// goes before the mover's own order, so that order is still the later one if the mover itself
	// stands in the area.
	g_UnitManager.ClearArea( p, u->GetRadius() * 2.0f, allPlayers ? -1 : u->GetPlayer() );
	g_OrderPool.IssueMove( u, p, noEngage, run, ScriptIssueMode( queue ), true );
	if ( wait ) {
		WaitForArrival( unitId, x, y );
	}
}

void BattleScriptInterface::UnitMoveWaypointOnBuilding( unsigned int unitId, unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage ) {
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	Q_Vector hit;
	// The move goes to the surface found at the waypoint's x and y, and the waypoint's z is not
	// used. With no surface there is no order and no wait.
	if ( !ScriptProbeSurface( x, y, hit ) ) {
		return;
	}
	g_OrderPool.IssueMove( u, hit, noEngage, run, ScriptIssueMode( queue ), true );
	if ( wait ) {
		WaitForArrival( unitId, x, y );
	}
}

void BattleScriptInterface::UnitMoveToUnit( unsigned int unitId, unsigned int targetUnitId, bool run, bool queue, bool noEngage ) {
	// Both units are only resolved, not tested for being able to act, and the mover's idle
	// override is not reset here.
	Unit *u = ScriptResolveUnit( unitId );
	Unit *t = ScriptResolveUnit( targetUnitId );
	if ( u != nullptr && t != nullptr ) {
		// The order takes the position where the target stands now; it is a move to a point and is
		// not given the target to follow.
		g_OrderPool.IssueMove( u, t->position, noEngage, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitMoveToBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue, bool noEngage ) {
	Unit	 *u = ScriptActingUnit( unitId );
	Building *b = g_BuildingManager.Resolve( ObjectHandle( buildingId ) );
	// Resolving is not enough: a building that resolves but is dead is no destination.
	if ( u == nullptr || b == nullptr || b->IsDead() ) {
		return;
	}
	Q_Vector at;
	b->GetPosition( at );
	g_OrderPool.IssueMove( u, at, noEngage, run, ScriptIssueMode( queue ), true );
}

// Issues no order.
void BattleScriptInterface::UnitMoveToGatherpoint( unsigned int unitId, unsigned int buildingId ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u != nullptr ) {
		u->SetIdleAnimationOverride( -1 );
		g_BuildingManager.Resolve( ObjectHandle( buildingId ) );
	}
}

// Patrolling units engage: the no-engage flag is not read.
void BattleScriptInterface::UnitPatrolToWaypoint( unsigned int unitId, unsigned int waypoint, bool run, bool queue, bool ) {
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	g_OrderPool.IssuePatrol( u, x, y, z, run, ScriptIssueMode( queue ), true );
}

void BattleScriptInterface::UnitPatrolToWaypointOnBuilding( unsigned int unitId, unsigned int waypoint, bool run, bool queue, bool ) {
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	Q_Vector hit;
	// As with the on-building move, no surface means no order.
	if ( ScriptProbeSurface( x, y, hit ) ) {
		g_OrderPool.IssuePatrol( u, hit.x, hit.y, hit.z, run, ScriptIssueMode( queue ), true );
	}
}

/*
================
BattleScriptInterface::UnitFacePosition

Without wait one turn step; a full turn is the face order and its wait.
================
*/
void BattleScriptInterface::UnitFacePosition( unsigned int unitId, float x, float y, bool wait ) {
	Unit *u = ScriptActingUnit( unitId );
	// The unit comes from ScriptActingUnit and not OrderedUnit, so this call does not itself reset
	// a locked idle animation.
	if ( u == nullptr || !ScriptFinite( x, y ) ) {
		return;
	}
	if ( !wait ) {
		TurnOnce( u, x, y );
		return;
	}
	g_OrderPool.IssueFacePositionTo( u, x, y, 1, true );
	WaitForFacing( unitId, x, y );
}

void BattleScriptInterface::UnitFaceWaypoint( unsigned int unitId, unsigned int waypoint, bool wait ) {
	float x, y, z;
	// Facing needs only x and y; the waypoint's height is dropped.
	GetWaypoint( waypoint, x, y, z );
	UnitFacePosition( unitId, x, y, wait );
}

void BattleScriptInterface::UnitFaceUnit( unsigned int unitId, unsigned int targetUnitId, bool wait ) {
	Unit *t = ScriptResolveUnit( targetUnitId );
	if ( t != nullptr ) {
		// The target's position is read once, so with wait the unit turns to where the target
		// stood at the call, even if it walks on.
		UnitFacePosition( unitId, t->position.x, t->position.y, wait );
	}
}

void BattleScriptInterface::UnitSetIdle( unsigned int unitId ) {
	if ( Unit *u = OrderedUnit( unitId ) ) {
		g_OrderPool.IssueIdle( u );
		u->SetMoving( false );
	}
}

void BattleScriptInterface::UnitSetReadyMelee( unsigned int unitId ) {
	if ( Unit *u = OrderedUnit( unitId ) ) {
		g_OrderPool.IssueScriptedHold( u );
		// The animation is started after the hold is issued, the same sequence as in
		// UnitPlayAnimation. The override stays at -1, so this animation is not locked.
		u->PlayAnimation( 25, -1, 0 );
	}
}

/*
================
BattleScriptInterface::UnitPrepareUnitForFramedCinematicShot

A unit already within radius of the frame point stands its ground; any other
starts at the start waypoint and walks into the frame.
================
*/
void BattleScriptInterface::UnitPrepareUnitForFramedCinematicShot( unsigned int unitId, unsigned int frameWaypoint, float radius, unsigned int startWaypoint,
																   bool run, bool placeNear, bool queue, bool noEngage ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u == nullptr || !ScriptFinite( radius ) ) {
		return;
	}
	float fx, fy, fz;
	GetWaypoint( frameWaypoint, fx, fy, fz );
	const Q_Vector frame( fx, fy, fz );
	// The height difference is not counted and the limit itself is outside: with radius 10 a unit
	// 9.9 away stays and one exactly 10 away is moved. Radius 0 sends every unit to the start
	// waypoint.
	if ( u->position.Distance2D( frame ) < radius ) {
		g_OrderPool.IssueStandGround( u, noEngage, run, ScriptIssueMode( queue ), true );
		return;
	}
	float sx, sy, sz;
	GetWaypoint( startWaypoint, sx, sy, sz );
	// The path and the obstacle flag belong to the place the unit is leaving, so they are dropped
	// before it is set down elsewhere.
	u->ClearPath();
	u->SetOnObstacle( false );
	u->SetPositionOnGround( Q_Vector( sx, sy, sz ) );
	// The unit already stands at the start point; placeNear adds a second placement around that
	// same point.
	if ( placeNear ) {
		PlaceUnitNearPosition( *u, Q_Vector( sx, sy, sz ), SCRIPT_PLACEMENT_RADIUS );
	}
	// Idle must go before the move: issued after it, it would be the later order and could end the
	// walk into the frame.
	g_OrderPool.IssueIdle( u );
	g_OrderPool.IssueMove( u, frame, noEngage, run, ScriptIssueMode( queue ), true );
}
