#include "net/SetupStateHash.h"

#include "app/GameSetup.h"

SetupStateHash g_SetupStateHash;

/*
================
SetupStateHash::AddToStateHash

Match type, starting resources, power rate, the handicap switch, difficulty, seed and start turn, then per slot
whether it plays and its kind, and for a slot that plays its team, side and handicap.
================
*/
void SetupStateHash::AddToStateHash( StateHash &hash ) const {
	const GameSetup &g = g_GameSetup;
	hash.AddI32( g.matchType );
	hash.AddI32( g.startingResources );
	hash.AddI32( g.powerRate );
	hash.AddU8( g.optionByte4 );
	hash.AddI32( g.difficultyLevel );
	hash.AddU32( g.randomSeed );
	hash.AddI32( g.startTurnCount );
	for ( const GameSetupSlot &slot : g.slots ) {
		hash.AddU8( slot.takingPart );
		hash.AddI32( slot.playerType );
		// a slot out of the match keeps whatever its record held (a replay's may differ); nothing reads it
		if ( slot.takingPart ) {
			hash.AddI32( slot.team );
			hash.AddI32( slot.side );
			hash.AddI32( slot.handicap );
		}
	}
}
