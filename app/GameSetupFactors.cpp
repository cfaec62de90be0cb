#include "app/GameSetup.h"

#include "app/GameOptions.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/ValueRecords.h"

GameSetupServices g_GameSetupServices = {};

static constexpr int kDifficultyTable = 135;
static constexpr int kHandicapTable = 139;
static constexpr int kGameConstantsTable = 31;

// Whether the table holds a present row at index; the accessors themselves do not check.
static bool HasRow( int table, int32_t index ) {
	if ( !g_DatabaseLoaded || g_DatabaseTables[table] == nullptr || index < 0 ) {
		return false;
	}
	return static_cast<uint32_t>( index ) < g_DatabaseTableLengths[table];
}

// Taking-part human players and their allies play at full strength; the answer is the same on every
// machine of a match and in its replay, so it never depends on the local slot.
static bool PlaysAtFullStrength( int32_t slot ) {
	return g_GameSetupServices.playsAtFullStrength != nullptr && g_GameSetupServices.playsAtFullStrength( slot );
}

/*
================
GameSetup::GetDifficultyFactor
================
*/
float GameSetup::GetDifficultyFactor( int32_t slot ) const {
	if ( PlaysAtFullStrength( slot ) || !HasRow( kDifficultyTable, difficultyLevel ) ) {
		return 1.0f;
	}
	return DbFloat( DatLoader::GetDifficultyLevel( difficultyLevel )->value2 );
}

/*
================
GameSetup::GetDifficultyFactor2
================
*/
float GameSetup::GetDifficultyFactor2( int32_t slot ) const {
	if ( PlaysAtFullStrength( slot ) || !HasRow( kDifficultyTable, difficultyLevel ) ) {
		return 1.0f;
	}
	return DbFloat( DatLoader::GetDifficultyLevel( difficultyLevel )->value1 );
}

/*
================
GameSetup::GetHandicapFactor
================
*/
float GameSetup::GetHandicapFactor( int32_t slot ) const {
	if ( slot < 0 || slot >= NUM_SLOTS || !HasRow( kHandicapTable, slots[slot].handicap ) ) {
		return 1.0f;
	}
	return DbFloat( DatLoader::GetHandicap( slots[slot].handicap )->value2 );
}

/*
================
GameSetup::GetHandicapFactor2
================
*/
float GameSetup::GetHandicapFactor2( int32_t slot ) const {
	if ( slot < 0 || slot >= NUM_SLOTS || !HasRow( kHandicapTable, slots[slot].handicap ) ) {
		return 1.0f;
	}
	return DbFloat( DatLoader::GetHandicap( slots[slot].handicap )->value1 );
}

/*
================
GameSetup::GetPowerFactor
================
*/
float GameSetup::GetPowerFactor() const {
	if ( sessionMode == 0 && g_GameOptions.gameType != 2 ) {
		return 1.0f;
	}
	if ( !HasRow( kGameConstantsTable, 0 ) ) {
		return 1.0f;
	}
	const GameConstantsRecord *rules = DatLoader::GetGameConstants( 0 );
	switch ( powerRate ) {
		case 0:
			return rules->field73;
		case 1:
			return rules->field74;
		case 2:
			return rules->field75;
		default:
			return 1.0f;
	}
}
