#ifndef UNITS_UNITLINKSERVICES_H
#define UNITS_UNITLINKSERVICES_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"

class BaseObject;
class Unit;

// What the nearest-building searches read of a building in a pool slot (the building index's id).
struct UnitSearchBuilding {
	BaseObject *object = nullptr;
	int32_t		type = -1;
	int32_t		state = -1;
	int32_t		owner = -1;
	bool		destroyed = false;
	bool		underConstruction = false;
	uint32_t	serviceFlags[3] = { 0, 0, 0 };
};

/*
===============================================================================

	Services of the folders above the units: links, conversion, generators

	The buildings, the orders, the gameplay effects and the interface come
	after the units, so the links to buildings, the building lists a leaving
	unit is taken off, the orders the unit generators issue and the building
	searches reach them through this table, which those folders fill at
	start-up. A null entry answers none: nothing happens, a query answers
	false or null.

	Buildings are passed as their BaseObject part (a unit's linkedBuilding).

===============================================================================
*/

// clang-format off
struct UnitLinkServices {
	// buildings: the live building of a handle word (null when stale or when no buildings are set up)
	BaseObject *( *resolveBuilding )( uint32_t handle );
	// buildings: the perimeter slots a unit works at
	void		( *setBuildingSlot )( BaseObject *building, int32_t slot, Unit *unit );
	void		( *clearBuildingSlots )( BaseObject *building, const Unit *unit );	// every slot holding the unit
	void		( *clearAllBuildingSlots )( const Unit *unit );						// the same in every building
	// the building lists a leaving unit is taken off (building handle words)
	void		( *removeFromIncoming )( uint32_t building, uint32_t unit );			// both lists of units on their way in
	bool		( *removeFromWaiting )( uint32_t building, Unit *unit );				// true when the list held it
	bool		( *removeFromStored )( uint32_t building, Unit *unit );				// true when the list held it
	// the building of the current order: order 13 its data, order 14 the building of its map object
	uint32_t	( *getOrderBuilding )( const Unit *unit );							// 0xFFFFFFFF none

	// gameplay effects and the interface
	void		( *removeFromGameplayEffects )( Unit *unit );
	void		( *releaseGameplayEffects )( Unit *unit );
	void		( *removeFromAllSelections )( Unit *unit );
	// presentation: the local selection (conversion takes the unit out and back in)
	void		( *selectionRemoveUnit )( Unit *unit, int32_t flag );
	void		( *selectionAddUnit )( Unit *unit, int32_t flag );

	// orders
	void		( *issueMoveTo )( Unit *unit, float x, float y, float z, uint8_t first, uint8_t second, int32_t mode, uint8_t last );
	void		( *issueAttackUnit )( Unit *unit, Unit *target, uint8_t first, uint8_t second, int32_t mode, uint8_t last );
	void		( *issueAttackBuilding )( Unit *unit, uint32_t building, uint8_t first, uint8_t second, int32_t mode, uint8_t last );
	bool		( *hasOrderOfType )( const Unit *unit, int32_t type );
	bool		( *hasSuborderOfType )( const Unit *unit, int32_t type );

	// buildings: the searches
	bool		( *getSearchBuilding )( uint32_t slot, UnitSearchBuilding &out );
	// the nearest building of player overlapping the square of half-size around position: handle and position
	bool		( *findPlayerBuilding )( int32_t player, const Q_Vector &position, float halfSize, uint32_t &building, Q_Vector &at );
	// every building of from becomes to's
	void		( *convertPlayerBuildings )( int32_t from, int32_t to );
};
// clang-format on

extern UnitLinkServices g_UnitLinkServices;

#endif
