/*
 * Holds the script events about a player's selection, losses, stocks, techniques, production and
 * work. A Register method stores its arguments as words, in two cases with a statistic taken at
 * that moment, and GetPlayerEventCondition maps the event kind to the check that reads them back
 * by position. A check bounds the player slot, reads the player record or the managers afresh, and
 * either fires through the Fire helper or returns false to be asked again. Apart from the two
 * collected events, checks look at the present state, so one that already holds at registration
 * fires at the first check.
 */
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "pathing/Formation.h"
#include "powers/TechniqueManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Player, count and resource event conditions

	A player slot outside 0..9 never holds; a slot without a player holds
	nothing that reads the player's record, and finds nothing in the unit,
	building and selection lists. Unit and building types outside their
	tables count nothing. Counts compare with the registered operator, the
	observed value on the left.

===============================================================================
*/

namespace {

constexpr uint32_t NUM_SCRIPT_PLAYERS = 10;
// These two are the task numbers that CheckWorking passes to GetWorkerCountInTask.
constexpr uint32_t JOB_MINE_ORE = 2;
constexpr uint32_t JOB_HARVEST_FOOD = 3;

// The words of a record; false when the block is short (the record is finished silently).
template <size_t N>
bool ReadWords( uint32_t ( &w )[N] ) {
	// N is taken from the caller's array, so declaring w[3] reads exactly three words; it has to
	// match the list the Register method writes.
	for ( uint32_t &word : w ) {
		word = g_ScriptEventParams.GetWord();
	}
	return !g_ScriptEventParams.ReadShort();
}

// The slot is bounded before the lookup. Null stands for a slot out of range or one without a
// player, and the checks then wait.
const Player *RecordOf( uint32_t player ) {
	return player < NUM_SCRIPT_PLAYERS ? g_PlayerManager.GetPlayer( static_cast<int32_t>( player ) ) : nullptr;
}

// Does no checking: callers have already bounded the player below 10, directly or through
// RecordOf.
int32_t Slot( uint32_t player ) {
	return static_cast<int32_t>( player );
}

// The type is signed here so that a negative one, used as a wildcard by CheckNumBuildingsBuilt, is
// refused.
bool IsBuildingType( int32_t type ) {
	return type >= 0 && type < BuildingManager::NUM_TYPES;
}

// A slot out of range gives 0, the same as a player without living units, so the checks that wait
// for 0 test the slot themselves first.
uint32_t CountActing( uint32_t player ) {
	return player < NUM_SCRIPT_PLAYERS ? g_UnitManager.CountLivingPlayerUnits( Slot( player ) ) : 0;
}

// The type is tested for below zero before the cast, then against the unit types. Anything outside
// gives 0.
uint32_t CountUnitsOfType( uint32_t player, int32_t type ) {
	if ( player >= NUM_SCRIPT_PLAYERS || type < 0 || !ScriptIsUnitType( static_cast<uint32_t>( type ) ) ) {
		return 0;
	}
	return g_UnitManager.CountUnitsOfType( Slot( player ), type );
}

// Returns true so that a check can fire and finish its record in one return statement.
bool Fire( ScriptEvent &event, uint32_t kind, uint32_t a, uint32_t b ) {
	event.Fire( kind, a, b );
	return true;
}

// One selected unit of the type is enough, whatever else is selected with it.
bool CheckUnitTypeSelected( ScriptEvent &event, bool ) {
	uint32_t w[2];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const uint32_t type = w[0], player = w[1];
	// Both selection services have to be present, since the count alone cannot be turned into
	// units.
	if ( player >= NUM_SCRIPT_PLAYERS || g_GroupMoveServices.getSelectionCount == nullptr || g_GroupMoveServices.getSelectedUnit == nullptr ) {
		return false;
	}
	const uint32_t n = g_GroupMoveServices.getSelectionCount( Slot( player ) );
	for ( uint32_t i = 0; i < n; i++ ) {
		// Selected handles are resolved one by one, and a unit that no longer exists is skipped
		// without ending the search.
		const Unit *u = ScriptResolveUnit( g_GroupMoveServices.getSelectedUnit( Slot( player ), i ) );
		if ( u != nullptr && static_cast<uint32_t>( u->GetUnitType() ) == type ) {
			return Fire( event, BSE_UNIT_TYPE_SELECTED, type, player );
		}
	}
	return false;
}

bool CheckBuildingTypeSelected( ScriptEvent &event, bool ) {
	uint32_t w[2];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const uint32_t type = w[0], player = w[1];
	// The manager is tested here because the resolve below goes straight to it.
	if ( player >= NUM_SCRIPT_PLAYERS || g_ScriptServices.getPlayerBuilding == nullptr || !g_BuildingManager.IsInitialised() ) {
		return false;
	}
	const Building *b = g_BuildingManager.Resolve( ObjectHandle( g_ScriptServices.getPlayerBuilding( Slot( player ) ) ) );
	// A released building can still come back from Resolve, so it is refused separately, before
	// its type is read.
	if ( b == nullptr || b->IsReleased() || static_cast<uint32_t>( b->GetType() ) != type ) {
		return false;
	}
	return Fire( event, BSE_BUILDING_TYPE_SELECTED, type, player );
}

// The player must have had a building at some time: without the HadBuilding test, one who starts
// with none would fire at the first check.
bool CheckAllBuildingsDead( ScriptEvent &event, bool ) {
	uint32_t w[1];
	if ( !ReadWords( w ) ) {
		return true;
	}
	if ( w[0] >= NUM_SCRIPT_PLAYERS || !g_PlayerManager.HadBuilding( Slot( w[0] ) ) || g_PlayerManager.HasBuilding( Slot( w[0] ) ) ) {
		return false;
	}
	return Fire( event, BSE_ALL_BUILDINGS_DEAD, w[0], 0 );
}

// Tests the population in use, not a count of units, so it needs a player record. A player whose
// used population is 0 at registration fires at the first check.
bool CheckAllUnitsDead( ScriptEvent &event, bool ) {
	uint32_t w[1];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	if ( p == nullptr || p->populationUsed != 0 ) {
		return false;
	}
	return Fire( event, BSE_ALL_UNITS_DEAD, w[0], 0 );
}

// Has no test for earlier possessions and reads no player record: a slot in 0..9 with neither
// living units nor buildings fires at once.
bool CheckEverythingDead( ScriptEvent &event, bool ) {
	uint32_t w[1];
	if ( !ReadWords( w ) ) {
		return true;
	}
	if ( w[0] >= NUM_SCRIPT_PLAYERS || CountActing( w[0] ) != 0 || g_PlayerManager.HasBuilding( Slot( w[0] ) ) ) {
		return false;
	}
	return Fire( event, BSE_EVERYTHING_DEAD, w[0], 0 );
}

// Standing buildings: not dead, not under construction, not being upgraded; type -1 every type.
bool CheckNumBuildingsBuilt( ScriptEvent &event, bool ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const uint32_t player = w[0], count = w[1];
	// The word is read back as signed, so the stored 0xFFFFFFFF becomes the wildcard -1. Other
	// negative types are refused below and keep the record waiting.
	const int32_t  type = static_cast<int32_t>( w[2] );
	if ( player >= NUM_SCRIPT_PLAYERS || !g_BuildingManager.IsInitialised() || ( type != -1 && !IsBuildingType( type ) ) ) {
		return false;
	}
	uint32_t				n = 0;
	// Cursor that the two list calls share; it has to be the same variable in both for the walk to
	// advance.
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( Slot( player ), &it ); b != nullptr;
		  b = g_BuildingManager.GetNextBuildingOfPlayer( Slot( player ), &it ) ) {
		if ( ( type == -1 || b->GetType() == type ) && !b->IsDead() && !b->IsUpgrading() && !b->IsUnderConstruction() ) {
			n++;
		}
	}
	// Holds at the count or more. The event carries the raw type word, so a wildcard record
	// reports 0xFFFFFFFF.
	if ( n < count ) {
		return false;
	}
	return Fire( event, BSE_NUM_BUILDINGS_BUILT, player, w[2] );
}

// Serves units and buildings lost. The words are player, count, operator and the player the losses
// went to; a negative last word means the total, whoever caused them.
bool CheckLost( ScriptEvent &event, uint32_t kind ) {
	uint32_t w[4];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	const int32_t by = static_cast<int32_t>( w[3] );
	// The signed comparison lets -1 through as the wildcard but refuses 10 and above before the
	// per-player lookup.
	if ( p == nullptr || by >= static_cast<int32_t>( NUM_SCRIPT_PLAYERS ) ) {
		return false;
	}
	const PlayerStatistics &s = p->statistics;
	uint32_t				lost;
	if ( kind == BSE_NUM_UNITS_LOST ) {
		lost = by < 0 ? s.unitsLost : s.GetUnitsLostTo( by );
	} else {
		lost = by < 0 ? s.buildingsLost : s.GetBuildingsLostTo( by );
	}
	if ( !ScriptEvent::Compare( lost, w[1], w[2] ) ) {
		return false;
	}
	// Reports the registered count, which may differ from the number actually lost.
	return Fire( event, kind, w[0], w[1] );
}

bool CheckUnitsLost( ScriptEvent &event, bool ) {
	return CheckLost( event, BSE_NUM_UNITS_LOST );
}

bool CheckBuildingsLost( ScriptEvent &event, bool ) {
	return CheckLost( event, BSE_NUM_BUILDINGS_LOST );
}

// Holds when the stock is at or above the amount now. What was spent earlier does not count, in
// contrast to CheckCollected.
bool CheckStored( ScriptEvent &event, uint32_t kind ) {
	uint32_t w[2];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	if ( p == nullptr || ( kind == BSE_TOTAL_FOOD_STORED ? p->food : p->ore ) < w[1] ) {
		return false;
	}
	return Fire( event, kind, w[0], w[1] );
}

bool CheckFoodStored( ScriptEvent &event, bool ) {
	return CheckStored( event, BSE_TOTAL_FOOD_STORED );
}

bool CheckOreStored( ScriptEvent &event, bool ) {
	return CheckStored( event, BSE_TOTAL_ORE_STORED );
}

// The third word is the statistic at registration: only what is gathered afterwards counts.
bool CheckCollected( ScriptEvent &event, uint32_t kind ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	if ( p == nullptr ) {
		return false;
	}
	// The gathered totals are used instead of the stock, so spending does not undo progress.
	const uint32_t now = kind == BSE_FOOD_COLLECTED ? p->statistics.foodGathered : p->statistics.oreGathered;
	// With 300 gathered at registration and an amount of 200, this fires at 500. The subtraction
	// is unsigned, so a total that wraps still gives the right gain: from 4294967290 to 4 is 10.
	if ( now - w[2] < w[1] ) {
		return false;
	}
	return Fire( event, kind, w[0], w[1] );
}

bool CheckFoodCollected( ScriptEvent &event, bool ) {
	return CheckCollected( event, BSE_FOOD_COLLECTED );
}

bool CheckOreCollected( ScriptEvent &event, bool ) {
	return CheckCollected( event, BSE_ORE_COLLECTED );
}

// Stored as player, count, tag, unit type, operator.
bool CheckUnitsOnSide( ScriptEvent &event, bool ) {
	uint32_t w[5];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const uint32_t player = w[0], count = w[1], tag = w[2], op = w[4];
	const int32_t  type = static_cast<int32_t>( w[3] );
	if ( player >= NUM_SCRIPT_PLAYERS ) {
		return false;
	}
	bool holds;
	// A negative type means units of every type. It compares the population in use through the
	// operator and also asks for at least count living units: with count 5, a population of 6 and
	// 4 living units do not hold.
	if ( type < 0 ) {
		const Player *p = RecordOf( player );
		holds = p != nullptr && ScriptEvent::Compare( p->populationUsed, count, op ) && CountActing( player ) >= count;
	} else {
		holds = ScriptEvent::Compare( CountUnitsOfType( player, type ), count, op );
	}
	if ( !holds ) {
		return false;
	}
	// The event carries the tag in place of the count; the tag plays no part in the test.
	return Fire( event, BSE_NUM_UNITS_ON_SIDE, player, tag );
}

// Serves the kinds for which no condition is tested: the record stays and does not fire.
bool CheckNever( ScriptEvent &, bool ) {
	return false;
}

// Stored as player and technique but fired as technique and player, so the two orders must not be
// mixed up.
bool CheckTechniqueLearned( ScriptEvent &event, bool ) {
	uint32_t w[2];
	if ( !ReadWords( w ) ) {
		return true;
	}
	// A technique above 0x7FFFFFFF would turn negative in the cast, so it is refused before the
	// lookup.
	if ( w[0] >= NUM_SCRIPT_PLAYERS || w[1] > 0x7FFFFFFFu || !g_TechniqueManager.HasTechnique( static_cast<int32_t>( w[1] ), Slot( w[0] ) ) ) {
		return false;
	}
	return Fire( event, BSE_TECHNIQUE_LEARNED, w[1], w[0] );
}

// Living units alone decide; a player who still has buildings is disabled too. CheckEverythingDead
// adds the building test.
bool CheckPlayerDisabled( ScriptEvent &event, bool ) {
	uint32_t w[1];
	if ( !ReadWords( w ) ) {
		return true;
	}
	if ( w[0] >= NUM_SCRIPT_PLAYERS || CountActing( w[0] ) != 0 ) {
		return false;
	}
	return Fire( event, BSE_PLAYER_DISABLED, w[0], 0 );
}

/*
================
CheckProductionHalted

Fires when the player has neither a building of the type nor a unit of the type, or has no such building,
none in progress, and cannot pay for one.
================
*/
bool CheckProductionHalted( ScriptEvent &event, bool ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const uint32_t player = w[0];
	const int32_t  type = static_cast<int32_t>( w[1] );
	if ( player >= NUM_SCRIPT_PLAYERS ) {
		return false;
	}
	// Reads complete buildings. A type out of range gives 0 here and does not end the check, so it
	// can still take the first route below.
	const uint32_t buildings = ScriptBuildingCount( player, w[1] );
	const uint32_t units = CountUnitsOfType( player, static_cast<int32_t>( w[2] ) );
	// The first route looks at neither work in progress nor stocks.
	if ( buildings == 0 && units == 0 ) {
		return Fire( event, BSE_PRODUCTION_HALTED, player, 0 );
	}
	// If the building count is 0 here, some units are left. The type is tested before it goes to
	// the manager, so a type out of range waits as long as units remain.
	if ( buildings != 0 || !IsBuildingType( type ) || g_BuildingManager.HasBuildingInProgress( Slot( player ), type ) ) {
		return false;
	}
	// Stocks are needed only from here on, so a slot without a player could still fire on the
	// first route.
	const Player *p = RecordOf( player );
	if ( p == nullptr ) {
		return false;
	}
	unsigned int food = 0, ore = 0;
	ScriptBuildingCost( type, food, ore );
	// Both resources must suffice to keep the record waiting. At a cost of 300 food and 100 ore, a
	// stock of 500 and 50 cannot pay, and the event fires.
	if ( p->food >= food && p->ore >= ore ) {
		return false;
	}
	return Fire( event, BSE_PRODUCTION_HALTED, player, 0 );
}

// The gear number goes to the player record as it was stored, with no range test here.
bool CheckBattleGearLearned( ScriptEvent &event, bool ) {
	uint32_t w[2];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	if ( p == nullptr || !p->HasPurchasedBattleGear( w[1] ) ) {
		return false;
	}
	return Fire( event, BSE_BATTLE_GEAR_LEARNED, w[0], w[1] );
}

// Holds at the registered population or more, so a jump past the number still fires.
bool CheckPopulationReached( ScriptEvent &event, bool ) {
	uint32_t w[2];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	if ( p == nullptr || p->populationUsed < w[1] ) {
		return false;
	}
	return Fire( event, BSE_POPULATION_REACHED, w[0], w[1] );
}

// The observed number is the record's powerLevels field, compared through the registered operator.
bool CheckFatePoints( ScriptEvent &event, bool ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	if ( p == nullptr || !ScriptEvent::Compare( p->powerLevels, w[1], w[2] ) ) {
		return false;
	}
	return Fire( event, BSE_TOTAL_FATE_POINTS, w[0], w[1] );
}

// Asks how many units of the type are in production at this moment, so training that begins and
// ends between two checks is missed.
bool CheckTrainingStarted( ScriptEvent &event, bool ) {
	uint32_t w[2];
	if ( !ReadWords( w ) ) {
		return true;
	}
	if ( w[0] >= NUM_SCRIPT_PLAYERS || !ScriptIsUnitType( w[1] ) || !g_BuildingManager.IsInitialised() ||
		 g_BuildingManager.CountUnitsInProduction( static_cast<int32_t>( w[1] ), Slot( w[0] ) ) == 0 ) {
		return false;
	}
	return Fire( event, BSE_UNIT_TRAINING_STARTED_FOR_TYPE, w[0], w[1] );
}

// Compares the whole running total, so units created before registration count; CheckCollected is
// the one that subtracts a baseline.
bool CheckStatistic( ScriptEvent &event, uint32_t kind ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Player *p = RecordOf( w[0] );
	if ( p == nullptr ) {
		return false;
	}
	// The soldiers event reads unitsCreated as it stands, without taking workersCreated off it.
	const uint32_t value = kind == BSE_TOTAL_WORKERS_HIRED ? p->statistics.workersCreated : p->statistics.unitsCreated;
	if ( !ScriptEvent::Compare( value, w[1], w[2] ) ) {
		return false;
	}
	return Fire( event, kind, w[0], w[1] );
}

bool CheckWorkersHired( ScriptEvent &event, bool ) {
	return CheckStatistic( event, BSE_TOTAL_WORKERS_HIRED );
}

bool CheckSoldiersTrained( ScriptEvent &event, bool ) {
	return CheckStatistic( event, BSE_TOTAL_SOLDIERS_TRAINED );
}

// One worker in the task is enough. The player record is not used for its contents, only to rule
// out a slot out of range or without a player.
bool CheckWorking( ScriptEvent &event, uint32_t kind ) {
	uint32_t w[1];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const uint32_t job = kind == BSE_PLAYER_MINING_ORE ? JOB_MINE_ORE : JOB_HARVEST_FOOD;
	if ( RecordOf( w[0] ) == nullptr || g_UnitManager.GetWorkerCountInTask( Slot( w[0] ), static_cast<int32_t>( job ) ) == 0 ) {
		return false;
	}
	return Fire( event, kind, w[0], 0 );
}

bool CheckMiningOre( ScriptEvent &event, bool ) {
	return CheckWorking( event, BSE_PLAYER_MINING_ORE );
}

bool CheckHarvestingFood( ScriptEvent &event, bool ) {
	return CheckWorking( event, BSE_PLAYER_HARVESTING_FOOD );
}

} // namespace

// The three kinds that share CheckNever are still answered here: a null would send
// GetScriptEventCondition on to the area and timer tables.
ScriptEventCondition GetPlayerEventCondition( uint32_t kind ) {
	switch ( kind ) {
		case BSE_UNIT_TYPE_SELECTED:
			return CheckUnitTypeSelected;
		case BSE_BUILDING_TYPE_SELECTED:
			return CheckBuildingTypeSelected;
		case BSE_ALL_BUILDINGS_DEAD:
			return CheckAllBuildingsDead;
		case BSE_ALL_UNITS_DEAD:
			return CheckAllUnitsDead;
		case BSE_EVERYTHING_DEAD:
			return CheckEverythingDead;
		case BSE_NUM_BUILDINGS_BUILT:
			return CheckNumBuildingsBuilt;
		case BSE_NUM_UNITS_LOST:
			return CheckUnitsLost;
		case BSE_NUM_BUILDINGS_LOST:
			return CheckBuildingsLost;
		case BSE_TOTAL_FOOD_STORED:
			return CheckFoodStored;
		case BSE_TOTAL_ORE_STORED:
			return CheckOreStored;
		case BSE_FOOD_COLLECTED:
			return CheckFoodCollected;
		case BSE_ORE_COLLECTED:
			return CheckOreCollected;
		case BSE_NUM_UNITS_ON_SIDE:
			return CheckUnitsOnSide;
		case BSE_UNIT_TYPE_ENTERED_BUILDING_TYPE:
		case BSE_TECHNIQUE_STARTED:
		case BSE_POWER_STORED:
			return CheckNever;
		case BSE_TECHNIQUE_LEARNED:
			return CheckTechniqueLearned;
		case BSE_PLAYER_DISABLED:
			return CheckPlayerDisabled;
		case BSE_PRODUCTION_HALTED:
			return CheckProductionHalted;
		case BSE_BATTLE_GEAR_LEARNED:
			return CheckBattleGearLearned;
		case BSE_POPULATION_REACHED:
			return CheckPopulationReached;
		case BSE_TOTAL_FATE_POINTS:
			return CheckFatePoints;
		case BSE_UNIT_TRAINING_STARTED_FOR_TYPE:
			return CheckTrainingStarted;
		case BSE_TOTAL_WORKERS_HIRED:
			return CheckWorkersHired;
		case BSE_TOTAL_SOLDIERS_TRAINED:
			return CheckSoldiersTrained;
		case BSE_PLAYER_MINING_ORE:
			return CheckMiningOre;
		case BSE_PLAYER_HARVESTING_FOOD:
			return CheckHarvestingFood;
		default:
			return nullptr;
	}
}

void BattleScriptInterface::RegisterUnitTypeSelected( unsigned int unitType, unsigned int player ) {
	AppendWords( BSE_UNIT_TYPE_SELECTED, { unitType, player } );
}

void BattleScriptInterface::RegisterBuildingTypeSelected( unsigned int buildingType, unsigned int player ) {
	AppendWords( BSE_BUILDING_TYPE_SELECTED, { buildingType, player } );
}

void BattleScriptInterface::RegisterAllBuildingsDead( unsigned int player ) {
	AppendWords( BSE_ALL_BUILDINGS_DEAD, { player } );
}

void BattleScriptInterface::RegisterAllUnitsDead( unsigned int player ) {
	AppendWords( BSE_ALL_UNITS_DEAD, { player } );
}

void BattleScriptInterface::RegisterEverythingDead( unsigned int player ) {
	AppendWords( BSE_EVERYTHING_DEAD, { player } );
}

// A type of -1 is stored as 0xFFFFFFFF and turned back into -1 by the check.
void BattleScriptInterface::RegisterNumBuildingsBuilt( unsigned int player, unsigned int count, int buildingType ) {
	AppendWords( BSE_NUM_BUILDINGS_BUILT, { player, count, static_cast<uint32_t>( buildingType ) } );
}

// Pass a negative byPlayer for losses to anyone.
void BattleScriptInterface::RegisterNumUnitsLost( unsigned int player, unsigned int count, BSE_OPERATORS op, int byPlayer ) {
	AppendWords( BSE_NUM_UNITS_LOST, { player, count, static_cast<uint32_t>( op ), static_cast<uint32_t>( byPlayer ) } );
}

void BattleScriptInterface::RegisterNumBuildingsLost( unsigned int player, unsigned int count, BSE_OPERATORS op, int byPlayer ) {
	AppendWords( BSE_NUM_BUILDINGS_LOST, { player, count, static_cast<uint32_t>( op ), static_cast<uint32_t>( byPlayer ) } );
}

void BattleScriptInterface::RegisterTotalFoodStored( unsigned int player, unsigned int amount ) {
	AppendWords( BSE_TOTAL_FOOD_STORED, { player, amount } );
}

void BattleScriptInterface::RegisterTotalOreStored( unsigned int player, unsigned int amount ) {
	AppendWords( BSE_TOTAL_ORE_STORED, { player, amount } );
}

// Takes the gathered total now as the baseline. For a slot without a player it is 0, so if one
// appears later, everything in that player's total counts.
void BattleScriptInterface::RegisterFoodCollected( unsigned int player, unsigned int amount ) {
	const Player *p = RecordOf( player );
	AppendWords( BSE_FOOD_COLLECTED, { player, amount, p != nullptr ? p->statistics.foodGathered : 0u } );
}

void BattleScriptInterface::RegisterOreCollected( unsigned int player, unsigned int amount ) {
	const Player *p = RecordOf( player );
	AppendWords( BSE_ORE_COLLECTED, { player, amount, p != nullptr ? p->statistics.oreGathered : 0u } );
}

// The last two words are stored swapped: the unit type before the operator.
void BattleScriptInterface::RegisterNumUnitsOnSide( unsigned int player, unsigned int count, unsigned int tag, BSE_OPERATORS op, int unitType ) {
	// CheckUnitsOnSide relies on this order: w[3] is the type and w[4] the operator.
	AppendWords( BSE_NUM_UNITS_ON_SIDE, { player, count, tag, static_cast<uint32_t>( unitType ), static_cast<uint32_t>( op ) } );
}

void BattleScriptInterface::RegisterUnitTypeEnteredBuildingType( unsigned int a, unsigned int b, unsigned int c ) {
	AppendWords( BSE_UNIT_TYPE_ENTERED_BUILDING_TYPE, { a, b, c } );
}

void BattleScriptInterface::RegisterTechniqueLearned( unsigned int player, unsigned int technique ) {
	AppendWords( BSE_TECHNIQUE_LEARNED, { player, technique } );
}

void BattleScriptInterface::RegisterTechniqueStarted( unsigned int a, unsigned int b ) {
	AppendWords( BSE_TECHNIQUE_STARTED, { a, b } );
}

void BattleScriptInterface::RegisterPlayerDisabled( unsigned int player ) {
	AppendWords( BSE_PLAYER_DISABLED, { player } );
}

void BattleScriptInterface::RegisterPowerStored( unsigned int player, unsigned int amount ) {
	AppendWords( BSE_POWER_STORED, { player, amount } );
}

// The two types belong to separate tables: CheckProductionHalted counts the first among buildings
// and the second among units.
void BattleScriptInterface::RegisterProductionHalted( unsigned int player, unsigned int buildingType, unsigned int unitType ) {
	AppendWords( BSE_PRODUCTION_HALTED, { player, buildingType, unitType } );
}

void BattleScriptInterface::RegisterBattleGearLearned( unsigned int player, unsigned int gear ) {
	AppendWords( BSE_BATTLE_GEAR_LEARNED, { player, gear } );
}

void BattleScriptInterface::RegisterPopulationReached( unsigned int player, unsigned int population ) {
	AppendWords( BSE_POPULATION_REACHED, { player, population } );
}

// The operator goes last, and CheckFatePoints reads it as w[2].
void BattleScriptInterface::RegisterTotalFatePoints( unsigned int player, unsigned int amount, BSE_OPERATORS op ) {
	AppendWords( BSE_TOTAL_FATE_POINTS, { player, amount, static_cast<uint32_t>( op ) } );
}

void BattleScriptInterface::RegisterUnitTrainingStartedForType( unsigned int player, unsigned int unitType ) {
	AppendWords( BSE_UNIT_TRAINING_STARTED_FOR_TYPE, { player, unitType } );
}

void BattleScriptInterface::RegisterTotalWorkersHired( unsigned int player, unsigned int count, BSE_OPERATORS op ) {
	AppendWords( BSE_TOTAL_WORKERS_HIRED, { player, count, static_cast<uint32_t>( op ) } );
}

void BattleScriptInterface::RegisterTotalSoldiersTrained( unsigned int player, unsigned int count, BSE_OPERATORS op ) {
	AppendWords( BSE_TOTAL_SOLDIERS_TRAINED, { player, count, static_cast<uint32_t>( op ) } );
}

void BattleScriptInterface::RegisterPlayerMiningOre( unsigned int player ) {
	AppendWords( BSE_PLAYER_MINING_ORE, { player } );
}

void BattleScriptInterface::RegisterPlayerHarvestingFood( unsigned int player ) {
	AppendWords( BSE_PLAYER_HARVESTING_FOOD, { player } );
}
