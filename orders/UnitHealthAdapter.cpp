// What the units' health, damage and call-for-help code asks of the behaviour states and suborders.

#include "orders/UnitHealthAdapter.h"

#include "app/ObjectHandlePools.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitServices.h"

namespace {

// Connects the entries of g_UnitServices to the behaviour states and the suborder pool. The
// services check BoundState, which yields null unless the state record points back to the same
// unit; without a bound state the actions do nothing and the queries answer false or -1. State
// changes go through UnitState methods, while the push services put a suborder in front through
// g_SuborderPool. Install sets the same ten entries that Uninstall clears, so a new entry belongs
// in both lists.
UnitState *BoundState( const Unit *unit ) {
	UnitState *state = GetUnitState( unit );
	return state != nullptr && state->unit == unit ? state : nullptr;
}

void BeginDyingService( Unit *unit ) {
	if ( UnitState *s = BoundState( unit ) ) {
		s->Die();
	}
}

void BeginCorpseFadeService( Unit *unit ) {
	if ( UnitState *s = BoundState( unit ) ) {
		s->SetRemoving();
	}
}

void KnockBackService( Unit *unit, const Q_Vector &source, float distance, float angle ) {
	if ( UnitState *s = BoundState( unit ) ) {
		s->KnockBack( source, distance, angle );
	}
}

void StunService( Unit *unit, int32_t durationMs ) {
	if ( UnitState *s = BoundState( unit ) ) {
		s->StunByHit( durationMs );
	}
}

void LeaveWaitStateService( Unit *unit ) {
	UnitState *s = BoundState( unit );
	// Only state 7 is left this way; a unit that has meanwhile gone on to another state, such as
	// the knock-back state 4, is not pulled out of it.
	if ( s != nullptr && s->state == 7 ) {
		s->SetNormal();
	}
}

bool IsOrderNoEngageService( const Unit *unit ) {
	UnitState		*s = BoundState( unit );
	const UnitOrder *order = s != nullptr ? s->GetCurrentOrder() : nullptr;
	return order != nullptr && order->ignoreEnemies;
}

// Looks one place past the current suborder; -1 covers a missing state, no current suborder and a
// current one that is the last.
int32_t GetNextSuborderTypeService( const Unit *unit ) {
	UnitState		   *s = BoundState( unit );
	const UnitSuborder *current = s != nullptr ? s->GetCurrentSuborder() : nullptr;
	const UnitSuborder *next = current != nullptr ? s->GetSuborderAfter( current ) : nullptr;
	return next != nullptr ? next->type : -1;
}

void PushMoveSuborderService( Unit *unit, const Q_Vector &point ) {
	if ( BoundState( unit ) != nullptr ) {
		g_SuborderPool.IssueMoveSuborder( unit, point, false, true, ISSUE_FRONT, false, AUTO_SUBORDER_INDEX );
	}
}

void PushAttackUnitSuborderService( Unit *unit, uint32_t target ) {
	if ( BoundState( unit ) != nullptr ) {
		g_SuborderPool.IssueAttackUnitSuborder( unit, target, false, true, ISSUE_FRONT, false, AUTO_SUBORDER_INDEX );
	}
}

void PushAttackBuildingSuborderService( Unit *unit, uint32_t building ) {
	// The handle is resolved first because the suborder also takes the building's position; if it
	// yields no object, nothing is pushed.
	BaseObject *b = GetBaseObjectByHandle( ObjectHandle( building ) );
	if ( BoundState( unit ) != nullptr && b != nullptr ) {
		g_SuborderPool.IssueAttackBuildingSuborder( unit, building, b->position, false, true, ISSUE_FRONT, false,
													AUTO_SUBORDER_INDEX );
	}
}

} // namespace

/*
================
InstallUnitHealthAdapter
================
*/
void InstallUnitHealthAdapter() {
	UnitServices &s = g_UnitServices;
	s.beginDying = BeginDyingService;
	s.beginCorpseFade = BeginCorpseFadeService;
	s.knockBack = KnockBackService;
	s.stun = StunService;
	s.leaveWaitState = LeaveWaitStateService;
	s.isOrderNoEngage = IsOrderNoEngageService;
	s.getNextSuborderType = GetNextSuborderTypeService;
	s.pushMoveSuborder = PushMoveSuborderService;
	s.pushAttackUnitSuborder = PushAttackUnitSuborderService;
	s.pushAttackBuildingSuborder = PushAttackBuildingSuborderService;
}

void UninstallUnitHealthAdapter() {
	UnitServices &s = g_UnitServices;
	s.beginDying = nullptr;
	s.beginCorpseFade = nullptr;
	s.knockBack = nullptr;
	s.stun = nullptr;
	s.leaveWaitState = nullptr;
	s.isOrderNoEngage = nullptr;
	s.getNextSuborderType = nullptr;
	s.pushMoveSuborder = nullptr;
	s.pushAttackUnitSuborder = nullptr;
	s.pushAttackBuildingSuborder = nullptr;
}
