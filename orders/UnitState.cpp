/*
 * Runs the behaviour of unit slots: a queue of orders, a queue of suborders that carry out the
 * current order, and a state number that decides whether those queues or a registered handler run.
 * ProcessState is the entry for a step; it leads to RunOrders in the order-driven states, and the
 * head of a queue is what runs. Init binds a unit and gives it a resting order that later orders
 * are placed in front of, and Reset hands the records back to the shared pools. The same record
 * also keeps the animation lock, the chain of weapon targets and the forced attack target.
 */
#include "orders/UnitState.h"

#include <cfloat>

#include "app/GameClock.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderFatal.h"
#include "orders/OrderPool.h"
#include "orders/OrderServices.h"
#include "orders/PatrolRoutes.h"
#include "orders/OrderUnitInterface.h"
#include "units/UnitClearGoalNote.h"

UnitState	  g_UnitStates[MAX_ORDER_UNITS];
// Hooks into other systems; notifyOrderFinished may be null and is tested before the call.
OrderServices g_OrderServices;

namespace {
// Indexed by state number, null meaning no handler. ProcessState doesn't look here for states 0, 1
// and 7, so a handler set for those is not run by it.
UnitStateHandler s_StateHandlers[UnitState::NUM_STATES];
} // namespace

/*
================
UnitState::UnitState
================
*/
UnitState::UnitState()
	: unit( nullptr ), stateStartTime( 0 ), lastCheckTime( 0 ), state( 0 ), substate( 0 ), orders( 0, 0 ), suborders( 0, 0 ),
	  throwVector( 0.0f, 0.0f, 0.0f, 1.0f ), spare( 0 ), lastHealTime( 0 ), state16Duration( -1 ), state5Duration( -1 ), chainActive( false ),
	  chainPosition( 0.0f, 0.0f, 0.0f, 1.0f ), chainTargets( 4, 4 ), animationId( -1 ), animationParam( -1 ), animationLocked( false ),
	  lockSuborderIndex( -1 ) {}

// The pools may be gone at program exit, so records are returned by Reset only.
UnitState::~UnitState() {}

void UnitState::SetStateHandler( int32_t s, UnitStateHandler handler ) {
	if ( s >= 0 && s < NUM_STATES ) {
		s_StateHandlers[s] = handler;
	}
}

void UnitState::ClearStateHandlers() {
	for ( UnitStateHandler &h : s_StateHandlers ) {
		h = nullptr;
	}
}

/*
================
UnitState::Init

Binds the unit and issues its resting order. No free order record: the state is reset and false returned,
so unit creation refuses the unit rather than leave it with an empty queue.
================
*/
bool UnitState::Init( Unit *owner ) {
	unit = owner;
	ResetStateTime();
	state = 0;
	substate = 0;
	orders.Init( 10, 0 );
	suborders.Init( 10, 5 );
	// The issue calls' outcome is not read here; the IsEmpty test at the end tells whether an
	// order record was queued.
	if ( g_OrderUnits->HasSpawnerKind( owner ) ) {
		g_OrderPool.IssueSpawnedIdle( owner );
	} else {
		g_OrderPool.IssueIdle( owner );
	}
	animationLocked = false;
	lockSuborderIndex = -1;
	chainActive = false;
	chainTargets.Init( 4, 4 );
	spare = 0;
	ClearForcedAttackTarget();
	animationId = -1;
	animationParam = -1;
	lastHealTime = 0;
	lastCheckTime = 0;
	if ( orders.IsEmpty() ) {
		Reset();
		return false;
	}
	return true;
}

/*
================
UnitState::Reset
================
*/
void UnitState::Reset() {
	// With state -1 a call to ProcessState ends in the fatal error, so Init must run before the
	// slot is processed again.
	state = -1;
	// Records go straight back to the pool without OnFinish or an abort, so whatever an order
	// holds in the world is not released by this path.
	while ( UnitOrder *order = orders.PopFront() ) {
		g_OrderPool.FreeOrder( order );
	}
	FreeAllSuborders();
	orders.Init( 10, 0 );
	suborders.Init( 10, 5 );
	animationId = -1;
	animationParam = -1;
	lockSuborderIndex = -1;
	lastHealTime = 0;
	stateStartTime = 0;
	spare = 0;
	animationLocked = false;
	chainActive = false;
	throwVector.Set( 0.0f, 0.0f, 0.0f );
	chainPosition.Set( 0.0f, 0.0f, 0.0f );
	// A null unit together with two empty queues is what ResetAllUnitStates takes for an unused
	// slot.
	unit = nullptr;
	chainTargets.Init( 4, 4 );
	ClearForcedAttackTarget();
	state16Duration = -1;
	state5Duration = -1;
}

void UnitState::ResetStateTime() {
	stateStartTime = g_GameClock.GetGameTime();
}

/*
================
UnitState::ProcessState
================
*/
void UnitState::ProcessState() {
	// States 0, 1 and 7 are driven by the orders; a passive unit (7) therefore keeps working
	// through its queue.
	if ( state == 0 || state == 1 || state == 7 ) {
		RunOrders();
		return;
	}
	if ( ( state >= 2 && state <= 6 ) || ( state >= 10 && state <= 16 ) ) {
		// A state without a handler does nothing this step and the unit stays in it. States 8, 9,
		// negative ones and those above 16 fall through to the fatal error.
		if ( s_StateHandlers[state] != nullptr ) {
			s_StateHandlers[state]( *this );
		}
		return;
	}
	FatalOrders( u"UNKNOWN STATE!", u"UnitState::ProcessState", u"UnitState", __LINE__ );
}

/*
================
UnitState::RunOrders

The current order, then suborders until the queue empties or a type repeats.
================
*/
void UnitState::RunOrders() {
	// Cleared first, so the unit counts as moving after this call only if something in the run
	// sets the flag again.
	g_OrderUnits->SetMoving( unit, false );
	// A move order's clear goal may serve the move suborder that runs right after it, and nothing else.
	OpenClearGoalNote( unit );
	if ( UnitOrder *head = GetCurrentOrder() ) {
		head->ProcessOrder();
	}
	int32_t previous = -1;
	while ( UnitSuborder *sub = GetCurrentSuborder() ) {
		// A suborder that isn't done stays at the head, so seeing its type again ends the step.
		// Only the type run just before is compared: with A, B, B queued and each finishing, A and
		// the first B run and the second B waits for the next step, while A, B, A would run all
		// three.
		if ( sub->type == previous ) {
			break;
		}
		if ( sub->type != UNITSUBORDER_MOVE ) {
			CloseClearGoalNote();
		}
		previous = sub->type;
		sub->ProcessSuborder();
		CloseClearGoalNote();
	}
	// Covers the case where no suborder ran, so the note doesn't stay open beyond this step.
	CloseClearGoalNote();
}

// Keeps the resting order last by inserting in front of the tail: [attack, idle] plus move gives
// [attack, move, idle], and [idle] plus move makes the move current. On false the order is neither
// linked nor freed, so it still belongs to the caller.
bool UnitState::QueueOrder( UnitOrder *order ) {
	Q_List<UnitOrder>::Node *tail = orders.GetTailNode();
	if ( orders.GetCount() >= MAX_QUEUED_ORDERS ) {
		return false;
	}
	if ( tail == nullptr ) {
		orders.Append( order );
	} else {
		orders.InsertBefore( order, tail );
	}
	return true;
}

// The interrupted order stays queued as second and becomes current again once the new one is
// finished. Suborders are left alone, and a full queue leaves the order with the caller.
bool UnitState::PushOrderFront( UnitOrder *order ) {
	if ( orders.GetCount() >= MAX_QUEUED_ORDERS ) {
		return false;
	}
	orders.Prepend( order );
	return true;
}

/*
================
UnitState::ReplaceOrders

Aborts the suborders and a non-idle head, drops the queued orders up to the resting one (all of them for an
idle-type order), then keeps or replaces the resting tail.
================
*/
bool UnitState::ReplaceOrders( UnitOrder *order ) {
	const bool idle = order->IsIdleType();
	AbortAllSuborders( 0 );
	Q_List<UnitOrder>::Node *headNode = orders.GetHeadNode();
	if ( headNode != nullptr && !headNode->data->IsIdleType() ) {
		// The abort may unlink the head, so the follower is remembered by its order and its node
		// looked up again afterwards; if it has gone from the queue as well, the loop stops.
		UnitOrder *next = headNode->next != nullptr ? headNode->next->data : nullptr;
		headNode->data->AbortOrder( 0, order );
		// For a non-idle order, [attack, move, idle] loses the move and stops at idle. For an
		// idle-type order the old idle goes too. Dropped orders are freed without OnFinish because
		// they were never finished as the head.
		while ( next != nullptr && ( idle || !next->IsIdleType() ) ) {
			Q_List<UnitOrder>::Node *node = orders.FindNode( next );
			if ( node == nullptr ) {
				break;
			}
			UnitOrder *after = node->next != nullptr ? node->next->data : nullptr;
			orders.Remove( node );
			g_OrderPool.FreeOrder( next );
			next = after;
		}
	}
	if ( idle ) {
		if ( !orders.IsEmpty() ) {
			// A head still standing here, such as the old resting order, is finished without the
			// worker follow-up, since the queue is about to receive its new order.
			FinishCurrentOrder( true );
		}
		orders.Append( order );
	} else if ( orders.GetTailNode() != nullptr ) {
		orders.InsertBefore( order, orders.GetTailNode() );
	} else {
		orders.Append( order );
	}
	return true;
}

// An idle head is left in place, so the unit doesn't lose its resting order. The test is for
// UNITORDER_IDLE alone, narrower than the IsIdleType used by ReplaceOrders.
void UnitState::AbortCurrentOrder( int32_t flag ) {
	UnitOrder *head = GetCurrentOrder();
	if ( head != nullptr && head->type != UNITORDER_IDLE ) {
		head->AbortOrder( flag, nullptr );
	}
}

/*
================
UnitState::FinishCurrentOrder

Removes the head, runs its finish, frees it; the worker follow-up; the gameplay-effect notice last.
================
*/
void UnitState::FinishCurrentOrder( bool noFollowUp ) {
	Unit	  *owner = unit;
	// Popped before OnFinish, so the callback and the worker follow-up find the next order at the
	// head; the record is freed only after its callback has used it.
	UnitOrder *head = orders.PopFront();
	if ( head != nullptr ) {
		head->OnFinish();
		g_OrderPool.FreeOrder( head );
	}
	if ( !noFollowUp && owner != nullptr && g_OrderUnits->IsWorkerType( owner ) ) {
		FollowUpAfterOrder();
	}
	if ( g_OrderServices.notifyOrderFinished != nullptr && owner != nullptr ) {
		g_OrderServices.notifyOrderFinished( owner );
	}
}

// Orders outside the listed types, and the -1 passed for an empty queue, give activity 0.
int32_t UnitState::GetActivityForOrder( int32_t type ) {
	switch ( type ) {
		case 5:
		case 7:
		case 8:
		case 9:
		case 17:
		case 19:
		case 20:
			return 5;
		case 12:
		case 15:
			return 1;
		case 13:
			return 3;
		case 14:
		case 16:
			return 2;
		default:
			return 0;
	}
}

void UnitState::FollowUpAfterOrder() {
	// The unit leaves its list under the old activity and re-enters under the new one; changing
	// the activity while it is listed would break that pairing.
	g_OrderUnits->RemoveFromTypeList( unit );
	UnitOrder *head = GetCurrentOrder();
	g_OrderUnits->SetActivity( unit, GetActivityForOrder( head != nullptr ? head->type : -1 ) );
	g_OrderUnits->AddToTypeList( unit );
}

UnitOrder *UnitState::GetTailOrder() {
	return orders.GetLast();
}

UnitOrder *UnitState::GetLastOrder( Q_List<UnitOrder>::Node **iterator ) {
	*iterator = orders.GetTailNode();
	return Q_List<UnitOrder>::GetNodeData( *iterator );
}

UnitOrder *UnitState::GetFirstQueuedOrder( Q_List<UnitOrder>::Node **iterator ) {
	*iterator = orders.GetHeadNode();
	return Q_List<UnitOrder>::GetNodeData( *iterator );
}

// Steps from the node the caller holds, so that node must still be linked. A null iterator stays
// null, which makes a further call after the end harmless.
UnitOrder *UnitState::GetNextQueuedOrder( Q_List<UnitOrder>::Node **iterator ) {
	*iterator = *iterator != nullptr ? ( *iterator )->next : nullptr;
	return Q_List<UnitOrder>::GetNodeData( *iterator );
}

UnitOrder *UnitState::GetPreviousQueuedOrder( Q_List<UnitOrder>::Node **iterator ) {
	*iterator = *iterator != nullptr ? ( *iterator )->prev : nullptr;
	return Q_List<UnitOrder>::GetNodeData( *iterator );
}

bool UnitState::HasOrderOfType( int32_t type ) {
	Q_List<UnitOrder>::Node *it = nullptr;
	return FindFirstOrderOfType( type, &it ) != nullptr;
}

int32_t UnitState::CountOrdersOfType( int32_t type ) {
	int32_t count = 0;
	for ( Q_List<UnitOrder>::Node *n = orders.GetHeadNode(); n != nullptr; n = n->next ) {
		count += n->data->type == type ? 1 : 0;
	}
	return count;
}

UnitOrder *UnitState::FindFirstOrderOfType( int32_t type, Q_List<UnitOrder>::Node **iterator ) {
	for ( Q_List<UnitOrder>::Node *n = orders.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->type == type ) {
			*iterator = n;
			return n->data;
		}
	}
	*iterator = nullptr;
	return nullptr;
}

// The search begins after the iterator's node, as left by FindFirstOrderOfType. For types 5, 7, 5
// the first call finds the first 5, this one the last, and the next returns null and clears the
// iterator.
UnitOrder *UnitState::FindNextOrderOfType( int32_t type, Q_List<UnitOrder>::Node **iterator ) {
	for ( Q_List<UnitOrder>::Node *n = *iterator != nullptr ? ( *iterator )->next : nullptr; n != nullptr; n = n->next ) {
		if ( n->data->type == type ) {
			*iterator = n;
			return n->data;
		}
	}
	*iterator = nullptr;
	return nullptr;
}

bool UnitState::IsDead() const {
	return state == 3 && ( substate == 3 || substate == 5 );
}

// Takes in state 3 with whatever substate, so a dead unit is also incapacitated; state 3 with
// substate 0 is incapacitated but not dead.
bool UnitState::IsIncapacitated() const {
	return state == 3 || ( state == 12 && ( substate == 3 || substate == 4 ) ) || ( state == 4 && ( substate == 2 || substate == 4 ) );
}

// A suborder answers by the animation it is playing, and the order's flag counts only when there
// is none. With both queues empty this is fatal; HasRunFlag reads the flags of both and returns
// false instead.
bool UnitState::IsRunning() {
	if ( UnitSuborder *sub = GetCurrentSuborder() ) {
		return sub->IsRunAnimationPlaying();
	}
	if ( UnitOrder *order = GetCurrentOrder() ) {
		return order->run;
	}
	FatalOrders( u"Unit has no order!", u"UnitState::IsRunning", u"UnitState", __LINE__ );
}

bool UnitState::HasRunFlag() {
	UnitSuborder *sub = GetCurrentSuborder();
	UnitOrder	 *order = GetCurrentOrder();
	return ( sub != nullptr && sub->run ) || ( order != nullptr && order->run );
}

bool UnitState::IsScripted() {
	UnitSuborder *sub = GetCurrentSuborder();
	UnitOrder	 *order = GetCurrentOrder();
	return ( order != nullptr && order->scripted ) || ( sub != nullptr && sub->scripted );
}

// Only the state and its start time change; substate keeps its value, unlike in EnterState.
void UnitState::SetNormal() {
	state = 0;
	ResetStateTime();
}

void UnitState::EnterState( int32_t newState, int32_t newSubstate ) {
	state = newState;
	substate = newSubstate;
	ResetStateTime();
}

// Works from state 0 only, so a running stun is not restarted or lengthened and a passive unit is
// not stunned. State 16 keeps its duration apart from the one Stun stores for state 5. The state
// changes even if a held animation lock turns the animation down.
void UnitState::StunByHit( int32_t durationMs ) {
	if ( state != 0 ) {
		return;
	}
	state16Duration = durationMs;
	state = 16;
	ResetStateTime();
	RequestAnimation( 25, false );
}

void UnitState::Stun( int32_t durationMs ) {
	if ( state != 0 ) {
		return;
	}
	state5Duration = durationMs;
	state = 5;
	ResetStateTime();
	RequestAnimation( 25, false );
}

// Orders keep running in state 7, but both stun calls ignore the unit because its state is no
// longer 0.
void UnitState::SetPassive() {
	if ( state != 0 ) {
		return;
	}
	state = 7;
	ResetStateTime();
}

/*
================
UnitState::QueueSuborder

Before the last suborder; an empty queue takes the suborder as its head.
================
*/
void UnitState::QueueSuborder( UnitSuborder *suborder ) {
	if ( suborders.GetTailNode() == nullptr ) {
		suborders.Append( suborder );
	} else {
		suborders.InsertBefore( suborder, suborders.GetTailNode() );
	}
}

// Only the head is aborted, with flag 1; the ones behind it are freed without abort or OnFinish.
// FreeAllSuborders also picks up the head if its abort left it queued.
void UnitState::ReplaceSuborders( UnitSuborder *suborder ) {
	if ( UnitSuborder *head = GetCurrentSuborder() ) {
		head->AbortSuborder( 1 );
	}
	FreeAllSuborders();
	suborders.Prepend( suborder );
}

/*
================
UnitState::PushSuborderFront

Releases what the interrupted suborder holds, then links the new one at the head.
================
*/
void UnitState::PushSuborderFront( UnitSuborder *suborder ) {
	OrderUnitInterface *units = g_OrderUnits;
	// Group movement is given up whatever suborder is current, even when none is.
	if ( units->IsInMoveGroup( unit ) ) {
		units->LeaveMoveGroup( unit );
	}
	UnitSuborder *current = GetCurrentSuborder();
	if ( current != nullptr ) {
		const uint32_t self = units->GetHandle( unit );
		switch ( current->type ) {
			case UNITSUBORDER_APPROACH_BUILDING:
			case UNITSUBORDER_ATTACK_BUILDING: {
				units->ReleaseBuildingSpotMark( unit );
				// A walk to a building point or a fresh approach keeps the link to the building;
				// other suborders drop it.
				if ( suborder->type != UNITSUBORDER_WALK_TO_BUILDING_POINT && suborder->type != UNITSUBORDER_APPROACH_BUILDING ) {
					units->DetachFromBuilding( unit );
				}
				// Null when no building interface is installed or the building can't be resolved;
				// then there are no attacker entries to take back.
				Building *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( current->GetDataBuildingID() ) : nullptr;
				if ( building != nullptr ) {
					g_OrderBuildings->RemoveMeleeAttacker( building, self );
					g_OrderBuildings->RemoveRangedAttacker( building, self );
				}
				break;
			}
			case UNITSUBORDER_ATTACK_UNIT: {
				units->ReleaseBuildingSpotMark( unit );
				if ( Unit *target = units->GetUnitByHandle( current->GetDataUnitID() ) ) {
					units->RemoveMeleeAttacker( target, self );
					units->RemoveRangedAttacker( target, self );
				}
				break;
			}
			case UNITSUBORDER_WALK_TO_BUILDING_POINT:
				units->DetachFromBuilding( unit );
				break;
			case UNITSUBORDER_CONSTRUCT_BUILDING: {
				Building *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( current->GetDataBuildingID() ) : nullptr;
				if ( building != nullptr && g_OrderBuildings->HasBuilder( building, unit ) ) {
					g_OrderBuildings->RemoveBuilder( building, unit );
				}
				break;
			}
			default:
				break;
		}
	}
	// Linked last, because the code above needs the interrupted suborder as the head. That one
	// stays queued behind the new one and resumes after it.
	suborders.Prepend( suborder );
}

void UnitState::AbortCurrentSuborder( int32_t flag ) {
	if ( UnitSuborder *head = GetCurrentSuborder() ) {
		head->AbortSuborder( flag );
	}
}

void UnitState::AbortAllSuborders( int32_t flag ) {
	Q_List<UnitSuborder>::Node *node = suborders.GetHeadNode();
	while ( node != nullptr ) {
		UnitSuborder *sub = node->data;
		// An abort may unlink its own suborder, so the walk goes on from the follower's node,
		// looked up afresh. If the follower is no longer queued, the walk ends.
		UnitSuborder *next = node->next != nullptr ? node->next->data : nullptr;
		sub->AbortSuborder( flag );
		node = next != nullptr ? suborders.FindNode( next ) : nullptr;
	}
}

void UnitState::FreeAllSuborders() {
	while ( UnitSuborder *sub = suborders.PopFront() ) {
		g_SuborderPool.FreeOrder( sub );
	}
}

/*
================
UnitState::FinishSuborder

The given suborder wherever it stands (nothing when not queued), or the head for null.
================
*/
void UnitState::FinishSuborder( UnitSuborder *suborder ) {
	UnitSuborder *done = nullptr;
	if ( suborder != nullptr ) {
		Q_List<UnitSuborder>::Node *node = suborders.FindNode( suborder );
		if ( node == nullptr ) {
			return;
		}
		suborders.Remove( node );
		done = suborder;
	} else {
		done = suborders.PopFront();
	}
	if ( done != nullptr ) {
		done->OnFinish();
		g_SuborderPool.FreeOrder( done );
	}
}

int32_t UnitState::GetCurrentSuborderType() {
	UnitSuborder *sub = GetCurrentSuborder();
	return sub != nullptr ? sub->type : -1;
}

bool UnitState::HasSuborderOfType( int32_t type ) {
	for ( Q_List<UnitSuborder>::Node *n = suborders.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->type == type ) {
			return true;
		}
	}
	return false;
}

UnitSuborder *UnitState::GetFirstSuborder( Q_List<UnitSuborder>::Node **iterator ) {
	*iterator = suborders.GetHeadNode();
	return Q_List<UnitSuborder>::GetNodeData( *iterator );
}

UnitSuborder *UnitState::GetNextSuborder( Q_List<UnitSuborder>::Node *node, Q_List<UnitSuborder>::Node **iterator ) {
	*iterator = node != nullptr ? node->next : nullptr;
	return Q_List<UnitSuborder>::GetNodeData( *iterator );
}

// Null both for the last suborder and for one that isn't queued.
UnitSuborder *UnitState::GetSuborderAfter( const UnitSuborder *suborder ) {
	Q_List<UnitSuborder>::Node *node = suborders.FindNode( suborder );
	return node != nullptr && node->next != nullptr ? node->next->data : nullptr;
}

// The index is the owning suborder's pool index, or -1 when the lock was taken with no suborder
// current.
void UnitState::SetAnimationLock( bool locked, int32_t suborderIndex ) {
	animationLocked = locked;
	lockSuborderIndex = locked ? suborderIndex : -1;
}

// Zero speed counts as over, since a stopped animation would not reach its end and the lock would
// otherwise stay held.
bool UnitState::IsAnimationOver() {
	OrderUnitInterface *units = g_OrderUnits;
	return units->IsAnimationFinished( unit ) || units->IsAnimationLoopFinished( unit ) || units->GetAnimationSpeed( unit ) == 0.0f;
}

/*
================
UnitState::IsAnimationLockHeld

Held while the locked animation runs, except for the suborder that owns the lock; an animation that is over
releases the lock.
================
*/
bool UnitState::IsAnimationLockHeld( int32_t index ) {
	bool check = false;
	if ( index == -1 && animationLocked ) {
		check = true;
	} else if ( lockSuborderIndex == -1 ) {
		return false;
	} else if ( index == -1 ) {
		check = true;
	} else if ( index == lockSuborderIndex ) {
		return false;
	} else {
		check = true;
	}
	if ( check && IsAnimationOver() ) {
		SetAnimationLock( false, -1 );
		return false;
	}
	return check;
}

void UnitState::RequestAnimation( int32_t animation, bool raw ) {
	OrderUnitInterface *units = g_OrderUnits;
	UnitSuborder	   *sub = GetCurrentSuborder();
	const int32_t		index = sub != nullptr ? sub->poolIndex : -1;
	const int32_t		playing = units->GetCurrentAnimation( unit );
	// Animations 22, 25 and 35 may be replaced at once, without asking the lock. Otherwise a held
	// lock drops the request silently; it is not kept for later.
	if ( playing != 22 && playing != 25 && playing != 35 && IsAnimationLockHeld( index ) ) {
		return;
	}
	units->PlayAnimation( unit, animation, -1, raw );
	// Animations 23 and 24 take the lock for the current suborder; starting another one gives up
	// whatever lock there was.
	if ( animation == 23 || animation == 24 ) {
		SetAnimationLock( true, index );
	} else {
		SetAnimationLock( false, -1 );
	}
}

void UnitState::SetChainOrigin( const Q_Vector &position ) {
	chainActive = true;
	chainPosition = position;
}

void UnitState::ClearChain() {
	chainActive = false;
	chainTargets.ClearNodes();
}

void UnitState::AddChainTarget( Unit *target ) {
	chainTargets.Append( target );
}

Unit *UnitState::GetFirstChainTarget( Q_List<Unit>::Node **iterator ) {
	*iterator = chainTargets.GetHeadNode();
	return Q_List<Unit>::GetNodeData( *iterator );
}

Unit *UnitState::GetNextChainTarget( Q_List<Unit>::Node **iterator ) {
	*iterator = *iterator != nullptr ? ( *iterator )->next : nullptr;
	return Q_List<Unit>::GetNodeData( *iterator );
}

/*
================
UnitState::BuildChain

The first target, then up to the weapon's chain count of hops.
================
*/
void UnitState::BuildChain( Unit *firstTarget, int32_t weaponType ) {
	chainTargets.Append( firstTarget );
	Q_Vector start;
	g_OrderUnits->GetPosition( firstTarget, start );
	chainPosition = start;
	int32_t count = 0;
	float	reach = 0.0f;
	float	hop = 0.0f;
	if ( !g_OrderUnits->GetWeaponChain( weaponType, count, reach, hop ) || count <= 0 ) {
		return;
	}
	Unit *current = firstTarget;
	for ( int32_t i = 0; i < count; i++ ) {
		// The start stays the first target's position for all hops, while the hop distance is
		// measured from the latest target.
		current = FindNextChainTarget( current, weaponType, start );
		if ( current == nullptr ) {
			return;
		}
	}
}

namespace {

// Carries the query and its best result so far through the visitor's user pointer. With reach 10
// and hop 4, a unit 3 from the latest target but 11 from the first is refused.
struct ChainTargetSearch {
	UnitState *state;
	int32_t	   player;
	Q_Vector   start;
	Q_Vector   from;
	Unit	  *best;
	float	   bestDistance;
	float	   reach;
	float	   hop;
};

void VisitChainCandidate( Unit *candidate, void *user ) {
	ChainTargetSearch  *search = static_cast<ChainTargetSearch *>( user );
	OrderUnitInterface *units = g_OrderUnits;
	UnitState		   *other = GetUnitState( candidate );
	if ( other == nullptr || other->IsDead() || other->IsIncapacitated() ) {
		return;
	}
	if ( !units->AreEnemies( units->GetPlayer( candidate ), search->player ) ) {
		return;
	}
	// Besides preventing a second hit, this rules out the unit the hop starts from, which at
	// distance 0 would otherwise win.
	if ( search->state->chainTargets.FindNode( candidate ) != nullptr ) {
		return;
	}
	// A hidden enemy can be chained only if the attacking unit's player detects it.
	if ( units->IsHidden( candidate ) && !units->IsDetectedByPlayer( candidate, search->player ) ) {
		return;
	}
	Q_Vector position;
	units->GetPosition( candidate, position );
	if ( position.Distance( search->start ) > search->reach ) {
		return;
	}
	const float distance = position.Distance( search->from );
	// The visited area is a square, so units in its corners can be farther away than the hop
	// radius; they are dropped here. A distance equal to the limit still counts.
	if ( distance > search->hop ) {
		return;
	}
	// On equal distances the unit visited first is kept.
	if ( distance < search->bestDistance ) {
		search->bestDistance = distance;
		search->best = candidate;
	}
}

} // namespace

/*
================
UnitState::FindNextChainTarget

The nearest enemy around from within the hop radius and the chain reach, not yet in the chain.
================
*/
Unit *UnitState::FindNextChainTarget( Unit *from, int32_t weaponType, const Q_Vector &start ) {
	int32_t count = 0;
	float	reach = 0.0f;
	float	hop = 0.0f;
	if ( !g_OrderUnits->GetWeaponChain( weaponType, count, reach, hop ) ) {
		return nullptr;
	}
	ChainTargetSearch search;
	search.state = this;
	// The player is that of the unit that owns this state, not of the target the hop starts from,
	// so a unit must be bound.
	search.player = g_OrderUnits->GetPlayer( unit );
	search.start = start;
	g_OrderUnits->GetPosition( from, search.from );
	search.best = nullptr;
	search.bestDistance = FLT_MAX;
	search.reach = reach;
	search.hop = hop;
	// Minimum x and y, then maximum x and y: from (100, 50) with hop 5 it spans 95 to 105 and 45
	// to 55.
	const float rect[4] = { search.from.x - hop, search.from.y - hop, search.from.x + hop, search.from.y + hop };
	g_OrderUnits->ForEachUnitInRect( rect, VisitChainCandidate, &search );
	if ( search.best != nullptr ) {
		// The find is appended here, so the next hop skips it and the caller must not add it
		// again.
		chainTargets.Append( search.best );
	}
	return search.best;
}

void ResetAllUnitStates() {
	for ( UnitState &state : g_UnitStates ) {
		// A slot without a unit is still reset if either queue holds records, so that they return
		// to the pools.
		if ( state.unit != nullptr || !state.orders.IsEmpty() || !state.suborders.IsEmpty() ) {
			state.Reset();
		}
	}
}

// The states go first because Reset returns their records to the pools; the free lists are
// relinked once the unit queues hold none.
void ResetOrdersForLevel() {
	ResetAllUnitStates();
	ClearAllPatrolRoutes();
	g_OrderPool.RelinkFreeList();
	g_SuborderPool.RelinkFreeList();
}

/*
================
UnitState::SetForcedAttackTarget
================
*/
void UnitState::SetForcedAttackTarget( uint32_t targetHandle, int32_t weaponType ) {
	forcedTarget = targetHandle;
	forcedWeapon = weaponType;
	forcedAtPosition = false;
	forcedPosition.Set( 0.0f, 0.0f, 0.0f );
}

/*
================
UnitState::SetForcedAttackPosition
================
*/
void UnitState::SetForcedAttackPosition( const Q_Vector &position ) {
	forcedTarget = 0xFFFFFFFFu;
	forcedWeapon = -1;
	forcedAtPosition = true;
	forcedPosition.Set( position.x, position.y, position.z );
}

/*
================
UnitState::ClearForcedAttackTarget
================
*/
void UnitState::ClearForcedAttackTarget() {
	forcedTarget = 0xFFFFFFFFu;
	forcedWeapon = -1;
	forcedAtPosition = false;
	forcedPosition.Set( 0.0f, 0.0f, 0.0f );
}
