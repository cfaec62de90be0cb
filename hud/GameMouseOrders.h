#ifndef HUD_GAMEMOUSEORDERS_H
#define HUD_GAMEMOUSEORDERS_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Right-click order facts

	What the right-click orders need to know of the world under the pointer
	and of the selection, answered by the game (main/) for one click; the
	orders themselves only read these facts and write commands, so the same
	rules run over a test's table of facts.

	Handles are object handle words; 0xFFFFFFFF is none.

===============================================================================
*/

static constexpr uint32_t ORDER_NO_TARGET = 0xFFFFFFFFu;

struct OrderTargets {
	// The ground point: an obstacle's top under the ray, else the terrain.
	bool	 groundHit = false;
	Q_Vector point = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	float	 terrainHeight = 0.0f; // at the point
	bool	 obstacleUnderPointer = false;
	bool	 pointVisible = false;	  // the local player sees the point
	bool	 pointGearTarget = false; // a valid location for the targeted gear

	// The unit under the pointer, dead ones included.
	uint32_t unit = ORDER_NO_TARGET;
	bool	 unitAlive = false;
	bool	 unitOwn = false;
	bool	 unitAllied = false;	 // allied to the local player (own included)
	bool	 unitAttackable = false; // the attack test of the hover cursor
	bool	 unitCaptive = false;	 // webbed or in an egg sac
	bool	 unitAimTarget = false;	 // the selected building may aim at it
	bool	 unitGearTarget = false; // the targeted gear may be used on it
	float	 unitX = 0.0f, unitY = 0.0f;
	Q_Color	 unitOwnerColour = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );

	// The building behind the visual building under the pointer.
	uint32_t building = ORDER_NO_TARGET;
	bool	 buildingDestroyed = false;
	bool	 buildingOwn = false;
	bool	 buildingAttackable = false;
	bool	 buildingComplete = true;
	bool	 buildingDamaged = false;
	bool	 buildingBurning = false;
	bool	 buildingResource = false; // harvest, mine or drop-off building
	bool	 buildingHarvest = false;
	bool	 buildingMine = false;
	bool	 buildingDropOff = false;
	bool	 buildingGarrison = false; // garrison flag
	bool	 buildingUpgrading = false;
	bool	 buildingAimTarget = false;
	bool	 buildingGearTarget = false;
	float	 visualX = 0.0f, visualY = 0.0f, visualHeight = 0.0f; // the visual building, height of the terrain there
	Q_Color	 buildingOwnerColour = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );

	// The map object under the pointer.
	uint32_t object = ORDER_NO_TARGET;
	bool	 objectKnown = true;	   // the local player may know it
	bool	 objectAttackable = false; // a selected unit may attack it
	bool	 objectAttackFlag = false; // its type has the attackable-object flag
	bool	 objectSource = false;	   // a resource source, a listed type or the object-action flag
	bool	 objectAction = false;	   // the object-action flag
	bool	 objectHoldsResource = false;
	bool	 objectFood = false;
	bool	 objectOccupied = false;
	bool	 objectGearTarget = false;

	// The construction preview under the pointer.
	uint32_t	 preview = ORDER_NO_TARGET;
	bool		 previewUnfinished = false;
	int32_t		 previewState = 0;
	int32_t		 previewType = -1;
	Q_Vector	 previewPosition = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	Q_Quaternion previewRotation;
};

struct OrderSelection {
	// The first local unit and the local selection.
	bool	 firstUnit = false;
	bool	 firstOwn = false;
	bool	 firstRefuses = false; // refuses player orders
	bool	 firstCarries = false; // carries food or ore
	bool	 firstMayGarrison = false;
	int32_t	 firstType = -1;
	uint32_t localCount = 0;
	int32_t	 localSlot = -1;
	bool	 firstCanReachPointer = true; // a path leads from the first local unit to the ground point

	// The selected building.
	uint32_t building = ORDER_NO_TARGET;
	bool	 buildingOwn = false;
	int32_t	 buildingOwnerSlot = -1;
	bool	 hasCatapult = false;
	bool	 canAim = false;
	bool	 rallyFlag = false;
	bool	 canReachPointer = false;

	// The selected map object's battle gear (-1: none) and whether its first place of power is another's.
	int32_t objectGear = -1;
	bool	objectForeign = false;

	// The targeted gear has a type; the targeted spell may be cast at the point and is available.
	bool gearHasType = false;
	bool spellCastable = false;
};

// clang-format off
struct GameMouseOrderServices {
	// Fills both records for the pointer's ray; null: a right click orders nothing.
	void	( *describe )( const Q_Ray &ray, OrderTargets &targets, OrderSelection &selection );
	// Feedback (presentation): flashes with a duration in ms, a colour, a count and a depth.
	void	( *flashUnit )( uint32_t unit, uint32_t ms, const Q_Color &colour, int32_t count, float depth );
	void	( *flashBuilding )( uint32_t building, uint32_t ms, const Q_Color &colour, int32_t count, float depth );
	void	( *flashObject )( uint32_t object, uint32_t ms, const Q_Color &colour, int32_t count, float depth );
	void	( *flashPreview )( uint32_t preview, uint32_t ms, const Q_Color &colour, int32_t count, float depth );
	// A voice response of a unit type.
	void	( *playResponse )( int32_t unitType, int32_t response );
	// The same later (ms from now), through the game events' sound pool.
	void	( *queueResponse )( uint32_t delay, int32_t unitType, int32_t response );
	void	( *playEffect )( int32_t effect, const Q_Vector &point );
	// The console's map-marker action (5 or 6) at a point.
	void	( *mapMarker )( int32_t action, float x, float y );
	// The local player's colour.
	Q_Color	( *localColour )();
	// The local selection's unit types in sorted order, count out; and their live count.
	uint32_t ( *getSelectionTypes )( int32_t *types, bool *alive, uint32_t capacity );
	// The side record's reply values: threshold, reply threshold, delay range, base delay.
	void	( *getReplyValues )( uint32_t &threshold, uint32_t &replyThreshold, uint32_t &delayRange, uint32_t &baseDelay );
	// The first local unit: idle and its type with a battle cry; the selection has a battle-cry unit.
	bool	( *canBattleCry )();
	uint32_t ( *presentationRandom )( uint32_t range ); // 0 .. range
	// The battle gear's carriers and turn: writes command 50..53 (kind 0..3) or 55 for a map object.
	bool	( *writeGearCommand )( int32_t kind, uint32_t modifiers, int32_t gear, uint32_t target, const Q_Vector &point );
	// The gear manager's pending activation is cleared.
	void	( *clearPendingGear )();
};
// clang-format on

extern GameMouseOrderServices g_GameMouseOrderServices;

#endif
