#ifndef ORDERS_SUPPORTSERVICES_H
#define ORDERS_SUPPORTSERVICES_H

#include <cstdint>

#include "base/Q_Vector.h"

class Building;
class Object;
class Unit;

/*
===============================================================================

	SupportOrderServices

	What the battle-gear, rescue, warpost, load and activation orders ask
	of the subsystems above them: the battle gear of the powers, the cost
	rule of the game commands, building types, drop-off searches and the
	warpost model of the buildings, and the use facts of map objects.
	main/ fills the entries. An empty entry answers none: no gear is owned
	or used, costs are off, no building or drop-off is found, a model has
	no reach, an object has free user slots and a use distance of 0.

	Every entry is simulation: it reads the world the same on every machine
	and never the local player.

===============================================================================
*/

// clang-format off
struct SupportOrderServices {
	// powers: the unit carries a gear of the type (Unit::FindBattleGear)
	bool		( *hasBattleGear )( const Unit *unit, int32_t gear );
	// the gear's range; an unlimited gear answers 0 and the largest float
	bool		( *getBattleGearRange )( const Unit *unit, int32_t gear, float &minRange, float &maxRange );
	// each true when the gear's effect started (or stopped)
	bool		( *activateBattleGear )( Unit *unit, int32_t gear );
	bool		( *deactivateBattleGear )( Unit *unit, int32_t gear );
	bool		( *useBattleGearOnUnit )( Unit *unit, int32_t gear, Unit *target );
	bool		( *useBattleGearOnBuilding )( Unit *unit, int32_t gear, Building *target );
	bool		( *useBattleGearOnObject )( Unit *unit, int32_t gear, Object *target );
	bool		( *useBattleGearOnLocation )( Unit *unit, int32_t gear, const Q_Vector &point );

	// the cost rule (placing a warpost needs and spends its costs) is the worker orders' (WorkerServices.h)

	// buildings: the food, ore and power costs of a building type; false without its row
	bool		( *getBuildingCosts )( int32_t type, uint32_t &food, uint32_t &ore, uint32_t &power );
	// a building of the type that is not destroyed stands at the site
	bool		( *isBuildingOfTypeAt )( int32_t type, const Q_Vector &site );
	// the planar length of the warpost model's attachment point (kind 6, index 0), scaled by its model record
	bool		( *getWarpostReach )( float &reach );
	// the nearest allied drop-off of food or ore, the nearest ore source; null when none
	Building   *( *findFoodDropOff )( Unit *unit );
	Building   *( *findOreDropOff )( Unit *unit );
	Object	   *( *findOreSource )( Unit *unit );

	// map objects: every user slot is taken; the distance a user stands from the object
	bool		( *areAllUserSlotsTaken )( const Object *object );
	float		( *getUseDistance )( const Object *object );
};
// clang-format on

extern SupportOrderServices g_SupportOrderServices;

// Registers the stand, face, warpost, load, hold, activate, garrison, heal, rescue and battle-gear
// orders with the dispatch tables; the other entries are left as they are.
void RegisterSupportHandlers();
// The six battle-gear orders alone (RegisterSupportHandlers includes them).
void RegisterGearHandlers();
// The object is a load (food or ore pile) of the unit's player and the unit's type is a worker.
bool IsGatherableBy( const Object *object, const Unit *unit );

#endif
