/*
 * Connects the units' link services to the order system. Small adapters forward new orders to
 * g_OrderPool and answer queue questions from the unit's UnitState, and the install function puts
 * them into g_UnitLinkServices. Uninstalling clears the entries again.
 */
#include "orders/UnitLinkOrderServices.h"

#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "units/UnitLinkServices.h"

namespace {

// The slot's state when it is bound to this unit; null otherwise.
UnitState *BoundState( const Unit *unit ) {
	UnitState *state = GetUnitState( unit );
	return state != nullptr && state->unit == unit ? state : nullptr;
}

void IssueMoveTo( Unit *unit, float x, float y, float z, uint8_t first, uint8_t second, int32_t mode, uint8_t last ) {
	// The flags arrive as bytes and any nonzero value counts as true, so 2 works like 1.
	g_OrderPool.IssueMoveTo( unit, x, y, z, first != 0, second != 0, mode, last != 0 );
}

void IssueAttackUnit( Unit *unit, Unit *target, uint8_t first, uint8_t second, int32_t mode, uint8_t last ) {
	g_OrderPool.IssueAttackUnit( unit, target, first != 0, second != 0, mode, last != 0 );
}

void IssueAttackBuilding( Unit *unit, uint32_t building, uint8_t first, uint8_t second, int32_t mode, uint8_t last ) {
	g_OrderPool.IssueAttackBuilding( unit, building, first != 0, second != 0, mode, last != 0 );
}

bool HasOrderOfType( const Unit *unit, int32_t type ) {
	// A unit without a bound state is answered with false.
	UnitState *state = BoundState( unit );
	return state != nullptr && state->HasOrderOfType( type );
}

bool HasSuborderOfType( const Unit *unit, int32_t type ) {
	UnitState *state = BoundState( unit );
	return state != nullptr && state->HasSuborderOfType( type );
}

} // namespace

void InstallUnitLinkOrderServices() {
	UnitLinkServices &s = g_UnitLinkServices;
	s.issueMoveTo = IssueMoveTo;
	s.issueAttackUnit = IssueAttackUnit;
	s.issueAttackBuilding = IssueAttackBuilding;
	s.hasOrderOfType = HasOrderOfType;
	s.hasSuborderOfType = HasSuborderOfType;
}

void UninstallUnitLinkOrderServices() {
	UnitLinkServices &s = g_UnitLinkServices;
	// The first entry stands for the whole set: if it no longer points here, the table belongs to
	// another installer and is left as it is.
	if ( s.issueMoveTo != IssueMoveTo ) {
		return;
	}
	s.issueMoveTo = nullptr;
	s.issueAttackUnit = nullptr;
	s.issueAttackBuilding = nullptr;
	s.hasOrderOfType = nullptr;
	s.hasSuborderOfType = nullptr;
}
