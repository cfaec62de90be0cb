#ifndef ORDERS_WORKERSERVICES_H
#define ORDERS_WORKERSERVICES_H

#include <cstdint>

#include "base/Q_Vector.h"

class Building;
class Object;
class Unit;

/*
===============================================================================

	WorkerServices

	What the worker and healer orders ask of subsystems they do not own:
	the cost rule and the instant-build switch (their owners hash them),
	the owner's sight, the unit's searches for loads, drop-offs and work,
	the perimeter points of map objects, and the sounds, effects, model
	parts and selection that only show. main/ fills the entries; an empty
	entry answers as its comment says. Nothing here reads the local player
	except the notices, which only sound.

===============================================================================
*/

// Notices of a side when a deposit runs low or out.
enum WorkerNotice : int32_t {
	WORKER_NOTICE_FOOD_EXHAUSTED,
	WORKER_NOTICE_FOOD_LOW,
	WORKER_NOTICE_ORE_EXHAUSTED,
	WORKER_NOTICE_ORE_LOW
};

struct WorkerServices {
	// Placing a building through a worker requires and spends its costs; null: off.
	bool ( *isCostRuleOn )();
	// A repair step restores the building at once; null: off.
	bool ( *isInstantBuildOn )();
	// The point is visible to the player; null: the fog of war's answer.
	bool ( *isPointVisible )( int32_t player, float x, float y );

	// Nearest dropped food (ore) load of the unit's side; null or nothing: none.
	Object *( *findNearestFoodLoad )( Unit *unit );
	Object *( *findNearestOreLoad )( Unit *unit );
	// Nearest drop-off building of the unit's player; null: none.
	Building *( *findNearestDropOff )( Unit *unit );
	// Nearest building that needs work within the unit's sight; null: none.
	Building *( *findNearestBuildingToWork )( Unit *unit );
	// A point beside the map object for the unit (collision flags as the building's); null: none.
	bool ( *findObjectPerimeterPoint )( Unit *unit, Object *object, int32_t &index, Q_Vector &point, int32_t flags );
	// Moves the unit off an occupied spot; null: nothing.
	void ( *ensureClearPosition )( Unit *unit );

	// The notice id of the unit's side, -1 none; null: none.
	int32_t ( *getSideNotice )( const Unit *unit, int32_t notice );
	// The rules' food-low and ore-low thresholds; null: 0.
	float ( *getResourceLowThreshold )( bool ore );
	// Sounds a notice for the local player; null: nothing.
	void ( *playNotice )( int32_t id );
	// Plays an effect attached to the unit at offset; null: nothing.
	void ( *playEffectOnUnit )( int32_t effect, Unit *unit, const Q_Vector &offset );
	// Shows or hides the model parts of the mask; null: nothing.
	void ( *setPartsVisible )( Unit *unit, uint32_t mask, bool visible );
	// Takes the unit out of the local selection and its player's selection list; null: nothing.
	void ( *removeFromSelection )( Unit *unit );
};

extern WorkerServices g_WorkerServices;

#endif
