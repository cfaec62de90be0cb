#ifndef ORDERS_ORDERSERVICES_H
#define ORDERS_ORDERSERVICES_H

#include <cstdint>

#include "base/Q_Vector.h"

class Unit;

/*
===============================================================================

	OrderServices

	Notices that the orders send to later subsystems (gameplay effects, the
	computer opponent). main/ fills the entries; an empty entry is skipped.

===============================================================================
*/

struct OrderServices {
	// Runs the order-finished triggers of the effects the unit owns.
	void ( *notifyOrderFinished )( Unit *unit );
	// Tells the unit's computer opponent that the unit set out to attack target.
	void ( *notifyPursuitStarted )( Unit *unit, uint32_t target );
	// Tells the unit's computer opponent that the unit started a melee or a ranged attack.
	void ( *notifyMeleeAttackStarted )( Unit *unit );
	void ( *notifyRangedAttackStarted )( Unit *unit );
};

extern OrderServices g_OrderServices;

#endif
