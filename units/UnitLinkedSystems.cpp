/*
 * Ties the level spawners and the script unit generators into the running game, and gives scripts
 * thin calls for converting units and switching unit and building types. Binding puts two small
 * step clients into the simulation step and fills two game-start hooks, one building the spawners
 * from the level and one setting up the generators. From then on each simulation step passes its
 * time to both systems. Unbinding takes the steps and hooks out first, then resets both systems.
 */
#include "units/UnitLinkedSystems.h"

#include "app/GameInitialize.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "units/BuildButtonSlots.h"
#include "units/LevelSpawners.h"
#include "units/ScriptUnitGenerators.h"
#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"

namespace {

constexpr int32_t BUTTON_BUILDING = 3;

class GeneratorsStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { UpdateUnitGenerators( t ); }
};

class SpawnersStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_UnitSpawnerManager.Update( t ); }
};

GeneratorsStep s_GeneratorsStep;
SpawnersStep   s_SpawnersStep;

} // namespace

bool RegisterSpawnerAndGeneratorSteps() {
	if ( !g_SimulationStep.Register( SIM_UNIT_GENERATORS, &s_GeneratorsStep ) ) {
		return false;
	}
	// The two slots are taken as a pair: when this one is refused, the generators' slot is given
	// back before returning false.
	if ( !g_SimulationStep.Register( SIM_LEVEL_SPAWNERS, &s_SpawnersStep ) ) {
		g_SimulationStep.Unregister( SIM_UNIT_GENERATORS );
		return false;
	}
	return true;
}

void UnregisterSpawnerAndGeneratorSteps() {
	g_SimulationStep.Unregister( SIM_UNIT_GENERATORS );
	g_SimulationStep.Unregister( SIM_LEVEL_SPAWNERS );
}

bool BuildSpawnersFromLevel() {
	g_UnitSpawnerManager.BuildFromLevel();
	// BuildFromLevel's outcome is not examined, so this hook reports success even for a level that
	// yields no spawners.
	return true;
}

void BindUnitLinkedSystems() {
	RegisterSpawnerAndGeneratorSteps();
	// A hook is filled only while empty, so a loader installed earlier stays in place.
	if ( g_GameInitServices.loadLevelScriptData == nullptr ) {
		g_GameInitServices.loadLevelScriptData = BuildSpawnersFromLevel;
	}
	if ( g_GameInitServices.resetGameSystems == nullptr ) {
		g_GameInitServices.resetGameSystems = SetUpUnitGenerators;
	}
}

void UnbindUnitLinkedSystems() {
	UnregisterSpawnerAndGeneratorSteps();
	// Comparing with the own function first leaves a hook that someone else installed untouched.
	if ( g_GameInitServices.loadLevelScriptData == BuildSpawnersFromLevel ) {
		g_GameInitServices.loadLevelScriptData = nullptr;
	}
	if ( g_GameInitServices.resetGameSystems == SetUpUnitGenerators ) {
		g_GameInitServices.resetGameSystems = nullptr;
	}
	ResetUnitGenerators();
	g_UnitSpawnerManager.Reset();
}

void AddLinkedSystemsToStateHash( StateHash &hash ) {
	// The order is part of the result: hashes compare equal only if both sides add spawners before
	// generators.
	g_UnitSpawnerManager.AddToStateHash( hash );
	AddUnitGeneratorsToStateHash( hash );
}

/*
================
ConvertPlayer

The next unit is fetched before a unit moves to the other list.
================
*/
void ConvertPlayer( int32_t from, int32_t to ) {
	if ( from < 0 || from >= UnitManagerClass::NUM_PLAYERS || to < 0 || to >= UnitManagerClass::NUM_PLAYERS || from == to ) {
		return;
	}
	Unit *it = nullptr;
	Unit *u = g_UnitManager.GetFirstPlayerUnit( from, &it );
	while ( u != nullptr ) {
		Unit *next = g_UnitManager.GetNextPlayerUnit( from, &it );
		// Passing the unit's current type keeps it, so only the owner changes.
		g_UnitManager.ConvertUnit( u, u->GetUnitType(), to, -1, false );
		u = next;
	}
	if ( g_UnitLinkServices.convertPlayerBuildings != nullptr ) {
		g_UnitLinkServices.convertPlayerBuildings( from, to );
	}
	// Both players are marked, since one loses the units' sight and the other gains it.
	g_FogOfWar.MarkUnitSightDirty( from );
	g_FogOfWar.MarkUnitSightDirty( to );
}

void UnitMorphUnit( Unit *unit, int32_t type, int32_t player ) {
	g_UnitManager.ConvertUnit( unit, type, player, -1, false );
}

void UnitChangePlayer( Unit *unit, int32_t player ) {
	g_UnitManager.ChangeUnitPlayer( unit, player );
}

void UnitSetTypeEnabled( int32_t type, bool enabled ) {
	g_UnitManager.SetTypeEnabled( type, enabled );
}

void EnableBuildingTypeGood( int32_t buildingType, bool enabled ) {
	if ( enabled ) {
		g_BuildButtonSlots.AddGood( BUTTON_BUILDING, buildingType );
	} else {
		g_BuildButtonSlots.RemoveGood( BUTTON_BUILDING, buildingType );
	}
}

void EnableBuildingTypeEvil( int32_t buildingType, bool enabled ) {
	if ( enabled ) {
		g_BuildButtonSlots.AddEvil( BUTTON_BUILDING, buildingType );
	} else {
		g_BuildButtonSlots.RemoveEvil( BUTTON_BUILDING, buildingType );
	}
}
