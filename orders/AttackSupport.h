#ifndef ORDERS_ATTACKSUPPORT_H
#define ORDERS_ATTACKSUPPORT_H

#include <cstdint>

class Unit;

/*
===============================================================================

	Attack support

	What the attack suborders and orders read beside the unit record: the
	kind of a weapon row and the line of fire to a building of a handle.

===============================================================================
*/

namespace AttackSupport {

// The kind field of a weapon row (kind 2 swings the alternate attack animations); -1 without a row.
int32_t WeaponKind( int32_t weapon );
// The range field of a weapon row; 0 without a row.
float	WeaponRange( int32_t weapon );
// A line of fire from the unit to the building of a handle; false for a stale handle.
bool	HasLineOfFireToBuilding( const Unit *unit, uint32_t building );

} // namespace AttackSupport

// Registers the attack orders and the attack suborders with the dispatch tables.
void RegisterAttackHandlers();

#endif
