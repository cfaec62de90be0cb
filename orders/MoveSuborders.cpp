#include "orders/UnitSuborder.h"

#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "pathing/StaticObstacleManager.h"
#include "units/Unit.h"
#include "units/UnitClearGoalNote.h"

using namespace WalkSupport;

namespace {

// Ends the suborder unless path following already finished it.
void FinishIfQueued( UnitState *state, UnitSuborder *suborder ) {
	if ( state->suborders.FindNode( suborder ) != nullptr ) {
		state->FinishSuborder( suborder );
	}
}

// IsWalkableForWalkers( goal ), spared where the move order found the goal clear this step and no obstacle lies
// over it: off obstacle tops a clear point is walkable ground that no building covers.
bool GoalWalkable( const Unit *unit, const Q_Vector &goal ) {
	if ( IsClearGoalNoted( unit, goal ) ) {
		CollisionTriangle *triangle = nullptr;
		bool			   over = true;
		g_StaticObstacleManager.FindObstacleAt( goal, &triangle, unit->pathRequest.passMask, over );
		if ( !over ) {
			return true;
		}
	}
	return IsWalkableForWalkers( goal );
}

// One step along the path toward goal, not exact, the suborder not kept; true while a path remains.
bool WalkStep( Unit *unit, const Q_Vector &goal, bool run ) {
	if ( !unit->EnsurePathTo( goal ) ) {
		return false;
	}
	unit->MoveAlongPath( false, run, false );
	return unit->path != nullptr;
}

} // namespace

/*
================
UnitSuborder::Process_Idle

Under a non-idle order the suborder ends, and the animation check still runs.
================
*/
void UnitSuborder::Process_Idle() {
	UnitSuborder &suborder = *this;
	Unit		 *unit = suborder.unit;
	UnitState	 *state = suborder.unitState;
	if ( state->GetCurrentOrderType() != UNITORDER_IDLE ) {
		state->FinishSuborder( nullptr );
	}
	const int32_t wanted = unit->idleAnimation != -1 ? unit->idleAnimation : unit->MapAnimationId( ANIMATION_STAND );
	if ( g_OrderUnits->GetCurrentAnimation( unit ) != wanted ) {
		state->RequestAnimation( wanted, true );
	}
}

/*
================
UnitSuborder::Process_StandGround

Strikes from the spot at whatever the unit's stand-ground choice finds; the attack returns here.
================
*/
void UnitSuborder::Process_StandGround() {
	UnitSuborder &suborder = *this;
	Unit		 *unit = suborder.unit;
	UnitState	 *state = suborder.unitState;
	if ( state->IsDead() || state->IsIncapacitated() ) {
		state->FinishSuborder( nullptr );
		Stand( state );
		return;
	}
	uint32_t target = Unit::NO_HANDLE;
	int32_t	 kind = -1;
	if ( !g_OrderUnits->ChooseStandGroundTarget( unit, target, kind ) ) {
		return;
	}
	if ( kind == 0 ) {
		g_SuborderPool.IssueAttackUnitSuborder( unit, target, suborder.ignoreEnemies, suborder.run, ISSUE_FRONT, suborder.scripted,
												suborder.orderIndex );
	} else if ( kind == 1 ) {
		g_SuborderPool.IssueAttackBuildingSuborder( unit, target, unit->position, suborder.ignoreEnemies, suborder.run, ISSUE_FRONT,
													suborder.scripted, suborder.orderIndex );
	}
}

/*
================
UnitSuborder::Process_Move

Walkability is tested in the walkers' grid whatever the unit's own category.
================
*/
void UnitSuborder::Process_Move() {
	UnitSuborder  &suborder = *this;
	Unit		  *unit = suborder.unit;
	UnitState	  *state = suborder.unitState;
	const Q_Vector goal( suborder.GetDataX(), suborder.GetDataY(), suborder.GetDataZ() );
	if ( !unit->CanMove() ) {
		Wait( unit, state, goal );
		return;
	}
	if ( GoalWalkable( unit, goal ) && WalkStep( unit, goal, suborder.run ) ) {
		return;
	}
	Stand( state );
	FinishIfQueued( state, &suborder );
}

/*
================
UnitSuborder::Process_GroupMove

An unwalkable goal ends the walk at once, even for a unit held in place.
================
*/
void UnitSuborder::Process_GroupMove() {
	UnitSuborder  &suborder = *this;
	Unit		  *unit = suborder.unit;
	UnitState	  *state = suborder.unitState;
	const Q_Vector goal( suborder.GetDataX(), suborder.GetDataY(), suborder.GetDataZ() );
	if ( IsWalkableForWalkers( goal ) ) {
		if ( !unit->CanMove() ) {
			Wait( unit, state, goal );
			return;
		}
		if ( WalkStep( unit, goal, suborder.run ) ) {
			return;
		}
	}
	Stand( state );
	FinishIfQueued( state, &suborder );
}
