#ifndef WORLD_PLAYERSTATISTICS_H
#define WORLD_PLAYERSTATISTICS_H

#include <cstdint>

class StateHash;

/*
===============================================================================

	PlayerStatistics

	Plain counters of what one player gathered, built, gained, lost and
	destroyed in the current game. The player's operations and the unit,
	building and power code increment them; the statistics screen and the
	scripts read them. Reset at construction and at every player set-up.

===============================================================================
*/

class PlayerStatistics {
public:
	static constexpr int32_t NUM_SLOTS = 10;

	PlayerStatistics() { Reset(); }

	// Every counter, both arrays included, to 0.
	void Reset();

	void AddFoodGathered( uint32_t n ) { foodGathered += n; }
	void AddOreGathered( uint32_t n ) { oreGathered += n; }
	void AddPowerLevelsGained( uint32_t n ) { powerLevelsGained += n; }
	void CountWorkerCreated() { workersCreated++; }
	void CountUnitCreated() { unitsCreated++; }
	void CountUnitKilled() { unitsKilled++; }
	void CountUnitLost() { unitsLost++; }
	// Nothing for a slot outside 0..9.
	void CountUnitLostTo( int32_t slot );
	void CountSpecialUnitCreated() { specialUnitsCreated++; }
	void CountSpecialUnitLost() { specialUnitsLost++; }
	void CountSpecialUnitKilled() { specialUnitsKilled++; }
	void CountSpellCast() { spellsCast++; }
	void CountBuildingLost() { buildingsLost++; }
	void CountBuildingCreated() { buildingsCreated++; }
	void CountBuildingLostTo( int32_t slot );
	void CountBuildingDestroyed() { buildingsDestroyed++; }
	void CountTurretBuildingCreated() { turretBuildingsCreated++; }

	// 0 for a slot outside 0..9.
	uint32_t GetUnitsLostTo( int32_t slot ) const;
	uint32_t GetBuildingsLostTo( int32_t slot ) const;

	void AddToStateHash( StateHash &hash ) const;

	uint32_t foodGathered;
	uint32_t oreGathered;
	uint32_t powerLevelsGained;
	uint32_t workersCreated;
	uint32_t unitsCreated;
	uint32_t unitsKilled;
	uint32_t unitsLost;
	uint32_t unitsLostTo[NUM_SLOTS];
	uint32_t specialUnitsCreated;
	uint32_t specialUnitsLost;
	uint32_t specialUnitsKilled;
	uint32_t spellsCast;
	uint32_t buildingsLost;
	uint32_t buildingsCreated;
	uint32_t buildingsLostTo[NUM_SLOTS];
	uint32_t buildingsDestroyed;
	uint32_t turretBuildingsCreated;
};

#endif
