#ifndef BUILDINGS_PRODUCTIONREQUIREMENTS_H
#define BUILDINGS_PRODUCTIONREQUIREMENTS_H

#include <cstdint>

/*
===============================================================================

	Production requirements

	The tests a player must pass to train a unit type, research a
	technique, place a building type or upgrade into one. They read only
	simulation state (the player's stock, counts and buildings), so the
	command executors, the command card and the hotkeys agree on every
	machine. With the player manager's costs switched off the cost tests
	pass at once. A type or player out of range fails.

===============================================================================
*/

bool CanTrainUnit( int32_t unitType, int32_t player );
bool CanResearchTechnique( int32_t technique, int32_t player );
bool CanBuildBuilding( int32_t buildingType, int32_t player );
// Into the target type: its upgrade costs and its required buildings.
bool CanUpgradeBuilding( int32_t targetType, int32_t player );

// What a player lacks to train a unit type, for the card's help: the stock short of each cost (costs switched off
// lack nothing), the type's count limit reached, no population room, and the first required building type it
// does not own (-1 none). Nothing lacking exactly when CanTrainUnit passes; false for a type or player out of range.
struct TrainShortfall {
	uint32_t food = 0, ore = 0, power = 0;
	bool	 atLimit = false;
	bool	 noRoom = false;
	int32_t	 building = -1;

	bool Any() const { return food != 0 || ore != 0 || power != 0 || atLimit || noRoom || building != -1; }
};
bool GetTrainShortfall( int32_t unitType, int32_t player, TrainShortfall &out );
// The same for researching a technique (its costs after the player's cost factor, its required building) and for
// placing a building type (its costs, its first required building not owned); no limit or population there.
bool GetResearchShortfall( int32_t technique, int32_t player, TrainShortfall &out );
bool GetBuildShortfall( int32_t buildingType, int32_t player, TrainShortfall &out );

// A unit type of which a building queues one entry at a time.
bool IsUniqueUnitType( int32_t unitType );

#endif
