/*
 * Clears one player's counters, guards the two per-slot arrays against bad slots and feeds every
 * counter to the state hash.
 */
#include "world/PlayerStatistics.h"

#include "app/StateHash.h"

/*
================
PlayerStatistics::Reset
================
*/
void PlayerStatistics::Reset() {
	// The members have no initialisers and the constructor relies on this function, so a counter
	// added to the class must be cleared here too.
	foodGathered = 0;
	oreGathered = 0;
	powerLevelsGained = 0;
	workersCreated = 0;
	unitsCreated = 0;
	unitsKilled = 0;
	unitsLost = 0;
	specialUnitsCreated = 0;
	specialUnitsLost = 0;
	specialUnitsKilled = 0;
	spellsCast = 0;
	buildingsLost = 0;
	buildingsCreated = 0;
	buildingsDestroyed = 0;
	turretBuildingsCreated = 0;
	for ( int32_t p = 0; p < NUM_SLOTS; p++ ) {
		unitsLostTo[p] = 0;
		buildingsLostTo[p] = 0;
	}
}

// Leaves unitsLost alone; the total is counted separately by CountUnitLost. Slots -1 and 10 are
// ignored.
void PlayerStatistics::CountUnitLostTo( int32_t slot ) {
	if ( slot >= 0 && slot < NUM_SLOTS ) {
		unitsLostTo[slot]++;
	}
}

void PlayerStatistics::CountBuildingLostTo( int32_t slot ) {
	if ( slot >= 0 && slot < NUM_SLOTS ) {
		buildingsLostTo[slot]++;
	}
}

// A result of 0 can mean either no losses or a slot out of range.
uint32_t PlayerStatistics::GetUnitsLostTo( int32_t slot ) const {
	return slot >= 0 && slot < NUM_SLOTS ? unitsLostTo[slot] : 0;
}

uint32_t PlayerStatistics::GetBuildingsLostTo( int32_t slot ) const {
	return slot >= 0 && slot < NUM_SLOTS ? buildingsLostTo[slot] : 0;
}

/*
================
PlayerStatistics::AddToStateHash
================
*/
void PlayerStatistics::AddToStateHash( StateHash &hash ) const {
	// The counters go in by declaration order, 35 values in all: 15 single ones and two arrays of
	// 10. Hashes are comparable only between games that add them in the same order.
	hash.AddU32( foodGathered );
	hash.AddU32( oreGathered );
	hash.AddU32( powerLevelsGained );
	hash.AddU32( workersCreated );
	hash.AddU32( unitsCreated );
	hash.AddU32( unitsKilled );
	hash.AddU32( unitsLost );
	for ( uint32_t v : unitsLostTo ) {
		hash.AddU32( v );
	}
	hash.AddU32( specialUnitsCreated );
	hash.AddU32( specialUnitsLost );
	hash.AddU32( specialUnitsKilled );
	hash.AddU32( spellsCast );
	hash.AddU32( buildingsLost );
	hash.AddU32( buildingsCreated );
	for ( uint32_t v : buildingsLostTo ) {
		hash.AddU32( v );
	}
	hash.AddU32( buildingsDestroyed );
	hash.AddU32( turretBuildingsCreated );
}
