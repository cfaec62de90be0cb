/*
 * Steps the orders that move a unit or keep it in place: idle, move, patrol, group move, building
 * exit and guard. Most steps either leave a running suborder alone, issue the next one, or end the
 * order; the exit order instead advances the unit's path itself. The first step is recognised by
 * hasRun being false and does the one-time checks. When a substitute spot is chosen, it is written
 * back into the order, so later steps measure arrival against it. Finish handlers release the
 * route, path or mark an order leaves behind, and RegisterWalkingHandlers fills both the order and
 * the suborder tables.
 */
#include "orders/UnitOrder.h"

#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/PatrolRoutes.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "pathing/GroupMove.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitClearGoalNote.h"

using namespace WalkSupport;

namespace {

// A move to a point within this of the unit on every axis has arrived before it starts.
constexpr float MOVE_ARRIVED = 0.00001f;
// The exit order's first-step arrival tolerance.
constexpr float EXIT_ARRIVED = 1e-8f;
// Outer radius of the group move's spot search around the destination.
constexpr float GROUP_SPOT_RADIUS = 35.0f;

Q_Vector Point( const UnitOrder &order ) {
	return Q_Vector( order.GetDataX(), order.GetDataY(), order.GetDataZ() );
}

// Overwrites the order's own destination, so the next step's Point returns the new spot and the
// original is no longer kept.
void SetPoint( UnitOrder &order, const Q_Vector &point ) {
	order.SetDataX( point.x );
	order.SetDataY( point.y );
	order.SetDataZ( point.z );
}

// The walk inherits the order's flags and carries its pool index. ISSUE_REPLACE puts it in place
// of the present suborder instead of adding to it.
void IssueMoveSuborder( UnitOrder &order, const Q_Vector &point ) {
	g_SuborderPool.IssueMoveSuborder( order.unit, point, order.ignoreEnemies, order.run, ISSUE_REPLACE, order.scripted, order.poolIndex );
}

// The common ends of these orders; both free the record, so the state is read first.
void FinishOrder( UnitState *state, bool stand ) {
	state->FinishCurrentOrder( false );
	if ( stand ) {
		Stand( state );
	}
}

// The end for orders that cannot be carried out, where FinishOrder serves those that have run
// their course. The state is passed in because the order must not be touched after the abort.
void AbortAndStand( UnitState *state ) {
	state->AbortCurrentOrder( 2 );
	Stand( state );
}

} // namespace

/*
================
UnitOrder::Process_Idle

A worker goes to activity 0 on the first step; an idle suborder keeps the unit animated.
================
*/
void UnitOrder::Process_Idle() {
	Unit *owner = unit;
	if ( !hasRun && g_OrderUnits->IsWorkerType( owner ) ) {
		g_OrderUnits->RemoveFromTypeList( owner );
		g_OrderUnits->SetActivity( owner, 0 );
		g_OrderUnits->AddToTypeList( owner );
	}
	// Tested on every step, so a new idle suborder follows whenever the last one has ended. The
	// order itself never finishes here.
	if ( unitState->GetCurrentSuborder() == nullptr ) {
		g_SuborderPool.IssueIdleSuborder( owner, false, false, ISSUE_REPLACE, false, poolIndex );
	}
}

// Does nothing on purpose of its step: no suborder is issued and the order does not end itself.
void UnitOrder::Process_SpawnedIdle() {}

/*
================
UnitOrder::Process_Move

An occupied destination is moved to the nearest clear spot, searched again each step while none exists.
================
*/
void UnitOrder::Process_Move() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const Q_Vector here = owner->position;
	const Q_Vector target = Point( *this );
	if ( !hasRun ) {
		// Suborders left from before are freed first. Otherwise the test for a running suborder
		// further down would take one of them for this order's own walk.
		state->FreeAllSuborders();
		if ( here.IsNear( target, MOVE_ARRIVED ) ) {
			FinishOrder( state, true );
			return;
		}
		if ( !CanFindPath( owner, here, target ) ) {
			AbortAndStand( state );
			return;
		}
	}
	// Tested on each step, also during the walk, so a destination that becomes occupied on the way
	// is replaced before the unit gets there.
	if ( IsClear( owner, target, MASK_SOLID_DESTINATIONS ) ) {
		if ( state->GetCurrentSuborder() != nullptr ) {
			NoteClearGoal( owner, target );
			return;
		}
		// Reached only with no walk in progress. The order record is gone after FinishOrder, so
		// the lines that follow use only the local owner and state.
		if ( !IsWalkableForWalkers( target ) ) {
			FinishOrder( state, false );
			owner->ClearPath();
			Stand( state );
			return;
		}
		// Being within its own radius counts as arrival: with radius 1, a distance of 0.8 finishes
		// and 1.2 issues another walk. This also restarts a walk that ended short of the point.
		if ( owner->GetRadius() >= target.Distance( here ) ) {
			FinishOrder( state, false );
			owner->ClearPath();
			return;
		}
		IssueMoveSuborder( *this, target );
		return;
	}
	Q_Vector spot;
	// With no spot found, the walk is ended but the order and its stored point stay. The next step
	// therefore begins with the same destination.
	if ( !FindClear( owner, target, 0.0f, SearchRadius( owner ), false, MASK_ALL, true, false, spot ) ) {
		owner->ClearPath();
		if ( state->GetCurrentSuborder() != nullptr ) {
			state->FinishSuborder( nullptr );
		}
		Stand( state );
		return;
	}
	// The old path leads to the occupied point, so it is dropped before the walk to the substitute
	// is issued.
	owner->ClearPath();
	SetPoint( *this, spot );
	IssueMoveSuborder( *this, spot );
}

/*
================
UnitOrder::Process_MoveToUnit
================
*/
void UnitOrder::Process_MoveToUnit() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	// Once a walk has been issued, the target is looked at again only when that suborder has
	// ended. A stale handle then finishes the order.
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataUnitID();
	Unit		  *target = ResolveUnit( handle );
	if ( target == nullptr ) {
		FinishOrder( state, true );
		return;
	}
	const Q_Vector q = target->position;
	const float	   d = owner->position.Distance2D( q );
	const float	   r = target->GetRadius();
	// Arrival is a ring: closer than both radii together, but farther than the target's radius.
	// With radii 1 for the unit and 2 for the target, 2.5 finishes, while 1.5 and 3.5 both issue
	// another move.
	if ( d < owner->GetRadius() + r && d > r && IsClear( owner, q, MASK_SOLID_DESTINATIONS, SlotOf( target ) ) ) {
		FinishOrder( state, true );
		return;
	}
	g_SuborderPool.IssueMoveIntoRangeSuborder( owner, handle, q.x, q.y, 0.0f, 1.0f, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
UnitOrder::Process_GroupMove

The group's leader plans the group path on the first step; other members and units without a group walk
alone to a clear spot near the destination.
================
*/
void UnitOrder::Process_GroupMove() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const Q_Vector here = owner->position;
	const Q_Vector target = Point( *this );
	if ( !hasRun ) {
		if ( owner->groupMoveFlags[0] == 0 ) {
			return;
		}
		Q_Vector   spot;
		const bool found = FindClearPosition( target, owner->GetRadius(), spot, 0.0f, GROUP_SPOT_RADIUS, false, 0, SlotOf( owner ), -1, MASK_SOLID,
											  false, true, nullptr, true );
		// The formation is looked up only if a spot was found, the unit has a formation handle and
		// the group system is running. Failing any of these gives null and leads to the walk
		// alone.
		Formation *formation = found && owner->formationHandle != 0 && g_GroupMove.IsInitialised() ? g_GroupMove.GetFormation( owner->formationHandle ) : nullptr;
		if ( formation != nullptr ) {
			if ( !formation->StartMove( spot, ignoreEnemies, run, scripted ) ) {
				AbortAndStand( state );
				return;
			}
		} else {
			// Aborting frees this order, so both flags are copied first. The new move order gets
			// the original target, not the spot found above, because Process_Move does its own
			// search.
			const bool ignore = ignoreEnemies;
			const bool running = run;
			state->AbortCurrentOrder( 2 );
			g_OrderPool.IssueMove( owner, target, ignore, running, ISSUE_REPLACE, false );
			return;
		}
	}
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	// Checked once no suborder is left. Closeness alone is not enough: the destination must also
	// be clear for the unit, or another spot is sought below.
	if ( owner->GetRadius() >= here.Distance( target ) && IsClear( owner, target, MASK_SOLID ) ) {
		owner->ClearPath();
		FinishOrder( state, true );
		return;
	}
	Q_Vector spot;
	// A spot counts only if a path leads to it. Storing it in the order moves the arrival test of
	// later steps to that spot.
	if ( FindClearWithin( owner, target, SearchRadius( owner ), MASK_SOLID_DESTINATIONS, false, spot ) && CanFindPath( owner, here, spot ) ) {
		owner->ClearPath();
		SetPoint( *this, spot );
		IssueMoveSuborder( *this, spot );
		return;
	}
	AbortAndStand( state );
}

/*
================
UnitOrder::Process_Patrol

Walks the route under the cursor, then moves the cursor on, wrapping to the first position.
================
*/
void UnitOrder::Process_Patrol() {
	Unit				  *owner = unit;
	UnitState			  *state = unitState;
	Q_ValueList<Q_Vector> *route = GetPatrolRoute( owner );
	// A patrol needs at least two positions. As this comes before the suborder test, losing the
	// route ends the order even in the middle of a walk.
	if ( route == nullptr || route->GetCursor() == nullptr || route->GetCount() <= 1 ) {
		AbortAndStand( state );
		return;
	}
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	Q_ValueList<Q_Vector>::Node *cursor = route->GetCursor();
	// A negative index ends the order before the cursor's node is read for its position.
	if ( GetPatrolCursorIndex( *route ) < 0 ) {
		AbortAndStand( state );
		return;
	}
	const Q_Vector waypoint = cursor->data;
	if ( !IsClear( owner, waypoint, MASK_ALL ) ) {
		// Only whether a spot exists counts: the unit still walks to the waypoint itself.
		Q_Vector spot;
		if ( !FindClear( owner, waypoint, 0.0f, SearchRadius( owner ), false, MASK_ALL, true, false, spot ) ) {
			AbortAndStand( state );
			return;
		}
	}
	if ( !CanFindPath( owner, owner->position, waypoint ) ) {
		AbortAndStand( state );
		return;
	}
	IssueMoveSuborder( *this, waypoint );
	// The cursor moves on when the walk is issued, not on arrival, so during a walk it already
	// names the following position. On a route A, B, C, issuing the walk to C finds no next node
	// and sets the cursor to A.
	route->SetCursor( cursor->next != nullptr ? cursor->next : route->GetHeadNode() );
}

/*
================
UnitOrder::Process_ExitBuilding

Walks the unit's own path out to a clear spot near the exit point, without a suborder.
================
*/
void UnitOrder::Process_ExitBuilding() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const Q_Vector here = owner->position;
	const Q_Vector target = Point( *this );
	// This order walks without suborders, so finding one aborts it. Being at the exit point
	// already counts as failure only on the first step, while the path test is repeated on every
	// step.
	if ( state->GetCurrentSuborder() != nullptr || ( !hasRun && here.IsNear( target, EXIT_ARRIVED ) ) ||
		 !CanFindPath( owner, here, target ) ) {
		AbortAndStand( state );
		return;
	}
	// Besides being close, the unit must stand where it can walk, so it does not finish while
	// still on blocked ground.
	if ( owner->GetRadius() >= here.Distance( target ) && IsWalkableForUnit( owner, here ) ) {
		FinishOrder( state, false );
		return;
	}
	// One stretch of the path is walked per step. The search below runs only without a path, which
	// is the case at the start or after a path has ended short of the point.
	if ( owner->path != nullptr ) {
		owner->MoveAlongPath( true, run, false );
		return;
	}
	Q_Vector spot;
	if ( !FindClearPosition( target, owner->GetRadius(), spot, 0.0f, owner->GetSightRadius(), false, owner->pathRequest.passMask, SlotOf( owner ),
							 -1, MASK_BUILDINGS_OBJECTS, false, true, nullptr, true ) ) {
		AbortAndStand( state );
		return;
	}
	// The path, the mark and the order's point must all name the same spot, because the arrival
	// test above reads the order's point. OnFinish_ExitBuilding clears the path and releases the
	// mark.
	owner->RequestPath( here, spot );
	SetBuildingSpotMark( owner, spot );
	SetPoint( *this, spot );
}

/*
================
UnitOrder::Process_GuardTarget

The issuer's ignoreEnemies reaches only the first guard suborder.
================
*/
void UnitOrder::Process_GuardTarget() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const int32_t  kind = GetDataBaseObjectType();
	const uint32_t target = GetDataBaseObjectID();
	// Kind 0 means a unit and any other kind is resolved as a building. The target is checked
	// before the suborder test, so its loss ends the order even while a guard suborder runs.
	if ( kind != 0 ) {
		Building *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( target ) : nullptr;
		if ( building == nullptr || g_OrderBuildings->IsDead( building ) ) {
			FinishOrder( state, true );
			return;
		}
	} else if ( ResolveAbleUnit( target ) == nullptr ) {
		FinishOrder( state, true );
		return;
	}
	// On the first step a suborder already present does not hold this up, and the guard suborder
	// is issued to the front of it.
	if ( hasRun && state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	WalkSupport::PlayAnimation( owner, ANIMATION_STAND );
	g_SuborderPool.IssueGuardTargetSuborder( owner, kind, target, ignoreEnemies, run, ISSUE_FRONT, scripted, poolIndex );
	ignoreEnemies = false;
}

// Unlike the guard on a target, this waits for any present suborder even on the first step. There
// is no target to lose, so the order does not end itself.
void UnitOrder::Process_GuardLocation() {
	if ( unitState->GetCurrentSuborder() != nullptr ) {
		return;
	}
	WalkSupport::PlayAnimation( unit, ANIMATION_STAND );
	g_SuborderPool.IssueGuardLocationSuborder( unit, Point( *this ), ignoreEnemies, run, ISSUE_FRONT, scripted, poolIndex );
	// Cleared only after it has been passed on, so guard suborders issued later by this order get
	// false.
	ignoreEnemies = false;
}

// ---- finish handlers ----

void UnitOrder::OnFinish_Patrol() {
	// The route belongs to the patrol order's lifetime: Process_Patrol reads it on each step, and
	// it goes when the order ends.
	ClearPatrolRoute( unit );
}

void UnitOrder::OnFinish_GroupMove() {
	// An order can finish without a unit, in which case there is no path to clear.
	if ( unit != nullptr ) {
		unit->ClearPath();
	}
}

void UnitOrder::OnFinish_ExitBuilding() {
	if ( unit != nullptr ) {
		unit->ClearPath();
		// Gives up the mark set by Process_ExitBuilding, whichever way the order ended.
		ReleaseBuildingSpotMark( unit );
	}
}

/*
================
RegisterWalkingHandlers
================
*/
void RegisterWalkingHandlers() {
	// Orders and suborders have separate tables, and names such as Process_Move and Process_Idle
	// exist on both classes, so the lambda's parameter type decides which is called.
	UnitOrderHandlers &o = g_UnitOrderHandlers;
	o.process[UNITORDER_IDLE] = []( UnitOrder &r ) { r.Process_Idle(); };
	o.process[UNITORDER_GUARD_TARGET] = []( UnitOrder &r ) { r.Process_GuardTarget(); };
	o.process[UNITORDER_GUARD_LOCATION] = []( UnitOrder &r ) { r.Process_GuardLocation(); };
	o.process[UNITORDER_MOVE] = []( UnitOrder &r ) { r.Process_Move(); };
	o.process[UNITORDER_MOVE_TO_UNIT] = []( UnitOrder &r ) { r.Process_MoveToUnit(); };
	o.process[UNITORDER_PATROL] = []( UnitOrder &r ) { r.Process_Patrol(); };
	o.process[UNITORDER_GROUP_MOVE] = []( UnitOrder &r ) { r.Process_GroupMove(); };
	o.process[UNITORDER_SPAWNED_IDLE] = []( UnitOrder &r ) { r.Process_SpawnedIdle(); };
	o.process[UNITORDER_EXIT_BUILDING] = []( UnitOrder &r ) { r.Process_ExitBuilding(); };
	// Only these three orders get a finish handler here, since they leave a route, a path or a
	// mark to clean up.
	o.finish[UNITORDER_PATROL] = []( UnitOrder &r ) { r.OnFinish_Patrol(); };
	o.finish[UNITORDER_GROUP_MOVE] = []( UnitOrder &r ) { r.OnFinish_GroupMove(); };
	o.finish[UNITORDER_EXIT_BUILDING] = []( UnitOrder &r ) { r.OnFinish_ExitBuilding(); };

	UnitSuborderHandlers &s = g_UnitSuborderHandlers;
	s.process[UNITSUBORDER_IDLE] = []( UnitSuborder &r ) { r.Process_Idle(); };
	s.process[UNITSUBORDER_STAND_GROUND] = []( UnitSuborder &r ) { r.Process_StandGround(); };
	s.process[UNITSUBORDER_GUARD_TARGET] = []( UnitSuborder &r ) { r.Process_GuardTarget(); };
	s.process[UNITSUBORDER_GUARD_LOCATION] = []( UnitSuborder &r ) { r.Process_GuardLocation(); };
	s.process[UNITSUBORDER_MOVE] = []( UnitSuborder &r ) { r.Process_Move(); };
	s.process[UNITSUBORDER_MOVE_INTO_RANGE_OF_UNIT] = []( UnitSuborder &r ) { r.Process_MoveIntoRangeOfUnit(); };
	s.process[UNITSUBORDER_PURSUE_UNIT] = []( UnitSuborder &r ) { r.Process_PursueUnit(); };
	s.process[UNITSUBORDER_WALK_TOWARD_UNIT] = []( UnitSuborder &r ) { r.Process_WalkTowardUnit(); };
	s.process[UNITSUBORDER_WALK_TO_BUILDING_POINT] = []( UnitSuborder &r ) { r.Process_WalkToBuildingPoint(); };
	s.process[UNITSUBORDER_ENTER_GARRISON] = []( UnitSuborder &r ) { r.Process_EnterGarrison(); };
	s.process[UNITSUBORDER_WALK_TO_OBJECT_POINT] = []( UnitSuborder &r ) { r.Process_WalkToObjectPoint(); };
	s.process[UNITSUBORDER_GROUP_MOVE] = []( UnitSuborder &r ) { r.Process_GroupMove(); };
	s.process[UNITSUBORDER_FOLLOW_UNIT] = []( UnitSuborder &r ) { r.Process_FollowUnit(); };
	s.process[UNITSUBORDER_WALK_TO_UNIT_POINT] = []( UnitSuborder &r ) { r.Process_WalkToUnitPoint(); };
	s.process[UNITSUBORDER_WALK_TO_CLEAR_POINT] = []( UnitSuborder &r ) { r.Process_WalkToClearPoint(); };
	s.process[UNITSUBORDER_KEEP_IN_RANGE_OF_UNIT] = []( UnitSuborder &r ) { r.Process_KeepInRangeOfUnit(); };
	// The one suborder in this list that also needs a step of its own when it finishes.
	s.finish[UNITSUBORDER_WALK_TO_UNIT_POINT] = []( UnitSuborder &r ) { r.OnFinish_WalkToUnitPoint(); };
}
