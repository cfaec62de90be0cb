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
	// Pushes a face-position order toward point in front of the unit's orders (the support orders own it).
	void ( *issueFacePosition )( Unit *unit, const Q_Vector &point );
	// The footprint point of a building type's model (attachment kind 6, index 0) times the model record's
	// scale; false when the type or its model has none.
	bool ( *getBuildingTypeFootprint )( int32_t buildingType, Q_Vector &out );
};

extern OrderServices g_OrderServices;

#endif
