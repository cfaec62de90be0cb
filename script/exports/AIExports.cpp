/*
 * Forwards script calls that switch parts of the computer opponent on or off, limit its unit types
 * and buildings, or make it think at once. Setters and getters go through two local helpers that
 * check the slot before the manager sees it. Five setters also keep a copy in the interface's own
 * arrays, which MakeEveryoneNeutral overwrites and RestoreAlliances writes back to the manager for
 * active computer slots. The Is...Enabled queries read the manager's live state, while
 * GetRememberedAISwitch reads the copies, so the two can differ in between.
 */
#include "ai/ComputerOpponentManager.h"
#include "app/GameClock.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "script/BattleScriptInterface.h"

/*
===============================================================================

	Computer-opponent switch exports

	Straight through to the computer opponent's manager in the calling step,
	alike on every machine. The building, fighting, training, harvesting and
	worker-fighting setters are remembered in the interface (saved and
	hashed with it) for every slot 0..8, with or without a computer player.
	Slots above 8 do nothing and read false.

===============================================================================
*/

namespace {

constexpr uint32_t AI_SLOTS = 9;

bool IsAISlot( uint32_t player ) {
	return player < AI_SLOTS;
}

void SetSwitch( uint32_t player, ComputerSwitch s, bool on ) {
	if ( IsAISlot( player ) ) {
		g_ComputerOpponentManager.SetSwitch( static_cast<int32_t>( player ), s, on );
	}
}

// The && stops at a bad slot, so the manager is not asked about it.
bool GetSwitch( uint32_t player, ComputerSwitch s ) {
	return IsAISlot( player ) && g_ComputerOpponentManager.GetSwitch( static_cast<int32_t>( player ), s );
}

} // namespace

// The slot is tested here as well as in SetSwitch because the array write below needs its own
// guard. A call made between MakeEveryoneNeutral and RestoreAlliances also changes what the latter
// brings back.
void BattleScriptInterface::EnableAIBuilding( unsigned int player, bool on ) {
	if ( IsAISlot( player ) ) {
		SetSwitch( player, SWITCH_BUILDING, on );
		aiBuilding[player] = on ? 1 : 0;
	}
}

void BattleScriptInterface::EnableAITraining( unsigned int player, bool on ) {
	if ( IsAISlot( player ) ) {
		SetSwitch( player, SWITCH_TRAINING, on );
		aiTraining[player] = on ? 1 : 0;
	}
}

void BattleScriptInterface::EnableAIHarvesting( unsigned int player, bool on ) {
	if ( IsAISlot( player ) ) {
		SetSwitch( player, SWITCH_HARVESTING, on );
		aiHarvesting[player] = on ? 1 : 0;
	}
}

void BattleScriptInterface::EnableAIFighting( unsigned int player, bool on ) {
	if ( IsAISlot( player ) ) {
		SetSwitch( player, SWITCH_FIGHTING, on );
		aiFighting[player] = on ? 1 : 0;
	}
}

void BattleScriptInterface::EnableAIWorkerFighting( unsigned int player, bool on ) {
	if ( IsAISlot( player ) ) {
		SetSwitch( player, SWITCH_WORKER_FIGHTING, on );
		aiWorkerFighting[player] = on ? 1 : 0;
	}
}

// Kept in the manager alone: MakeEveryoneNeutral neither saves this switch nor turns it off, and
// RestoreAlliances leaves it as it is. The same goes for the four setters that follow.
void BattleScriptInterface::EnableAIFreeTraining( unsigned int player, bool on ) {
	SetSwitch( player, SWITCH_FREE_TRAINING, on );
}

void BattleScriptInterface::EnableAIFreeUnitDefense( unsigned int player, bool on ) {
	SetSwitch( player, SWITCH_FREE_UNIT_DEFENSE, on );
}

void BattleScriptInterface::EnableAIBattleGearUsage( unsigned int player, bool on ) {
	SetSwitch( player, SWITCH_BATTLE_GEAR_USAGE, on );
}

void BattleScriptInterface::EnableAIExpansion( unsigned int player, bool on ) {
	SetSwitch( player, SWITCH_EXPANSION, on );
}

void BattleScriptInterface::EnableAIArmageddon( unsigned int player, bool on ) {
	SetSwitch( player, SWITCH_ARMAGEDDON, on );
}

void BattleScriptInterface::EnableAICorruption( unsigned int, bool ) {}

void BattleScriptInterface::EnableAIRebuildOnly( unsigned int, bool ) {}

void BattleScriptInterface::UnitExtinguishFire( unsigned int, unsigned int ) {}


// Live state, so for a computer slot this can read false after MakeEveryoneNeutral while the
// remembered copy still holds 1.
bool BattleScriptInterface::IsAIBuildingEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_BUILDING );
}

bool BattleScriptInterface::IsAITrainingEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_TRAINING );
}

bool BattleScriptInterface::IsAIHarvestingEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_HARVESTING );
}

bool BattleScriptInterface::IsAIFightingEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_FIGHTING );
}

bool BattleScriptInterface::IsAIWorkerFightingEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_WORKER_FIGHTING );
}

bool BattleScriptInterface::IsAIFreeUnitDefenseEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_FREE_UNIT_DEFENSE );
}

bool BattleScriptInterface::IsAIBattleGearUsageEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_BATTLE_GEAR_USAGE );
}

bool BattleScriptInterface::IsAIExpansionEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_EXPANSION );
}

bool BattleScriptInterface::IsAIArmageddonEnabled( unsigned int player ) const {
	return GetSwitch( player, SWITCH_ARMAGEDDON );
}

bool BattleScriptInterface::GetRememberedAISwitch( unsigned int player, unsigned int table ) const {
	if ( !IsAISlot( player ) ) {
		return false;
	}
	// The order is the table number scripts pass, and it matches REMEMBERED_SWITCHES, not the
	// order of the setters above: table 2 with player 3 reads aiTraining[3].
	const uint8_t *tables[] = { aiBuilding, aiFighting, aiTraining, aiHarvesting, aiWorkerFighting };
	// The bound on table must come first, since it guards the index into the five pointers.
	return table < 5 && tables[table][player] != 0;
}

// A unit type outside the unit table changes nothing (the opponent refuses types outside its bits).
void BattleScriptInterface::EnableAIUnitTraining( unsigned int player, unsigned int unitType, bool allowed ) {
	// 0xFFFFFFFF is let through besides 0..8 and reaches the manager as -1 after the cast; 9 is
	// refused.
	if ( player != 0xFFFFFFFFu && !IsAISlot( player ) ) {
		return;
	}
	// Larger values would turn negative in the cast to int32_t below.
	if ( unitType > 0x7FFFFFFFu ) {
		return;
	}
	g_ComputerOpponentManager.EnableAIUnitTraining( static_cast<int32_t>( player ), static_cast<int32_t>( unitType ), allowed );
}

// The limit is passed on unchanged, with no range check; only the slot and the building type are
// tested.
void BattleScriptInterface::LimitAIBuildings( unsigned int player, unsigned int buildingType, unsigned int limit ) {
	if ( IsAISlot( player ) && buildingType < static_cast<uint32_t>( BuildingManager::NUM_TYPES ) ) {
		g_BuildingManager.SetAIBuildingLimit( static_cast<int32_t>( player ), static_cast<int32_t>( buildingType ), limit );
	}
}

// Only the rows in use take their default back; the others keep what they hold.
void BattleScriptInterface::ResetAIBuildingsDefault( unsigned int player ) {
	if ( !IsAISlot( player ) ) {
		return;
	}
	for ( int32_t t = 0; t < BuildingManager::NUM_TYPES; t++ ) {
		// A type number without a row gives null and is skipped, so its limit is not written.
		if ( const BuildingTypeRecord *row = BuildingTypeRow( t ) ) {
			g_BuildingManager.SetAIBuildingLimit( static_cast<int32_t>( player ), t,
												  static_cast<uint32_t>( BuildingTypeValue::DefaultAILimit( *row ) ) );
		}
	}
}

// The opponent thinks now, outside its turn; the rotation is left as it is. Human slots and slot 9 do nothing.
void BattleScriptInterface::ForceAIUpdate( unsigned int player ) {
	if ( IsAISlot( player ) ) {
		g_ComputerOpponentManager.ForceUpdate( static_cast<int32_t>( player ), g_GameClock.GetGameTime() );
	}
}
