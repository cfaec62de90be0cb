#ifndef FUZZ_GAMEFILEWORLD_H
#define FUZZ_GAMEFILEWORLD_H

// A small world for whole saved games: the world of the powers and buildings sections (terrain, players, fog,
// pools, three object, three unit and four building types), the unit orders, the selections, the computer
// players' war-party record pools and the mission scripts, with every section and continuation entry installed as the game installs them (BindSaveGame; the
// scripts' section as the script bindings install it). The seed writer fills it and saves through
// SaveGameToFile; the fuzz target opens files through OpenSavedGame and reads them in the game's order.

#include <cstdint>

#include "ai/WarPartyOrderPools.h"
#include "buildings/CatapultManager.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuildingManager.h"
#include "app/GameInitialize.h"
#include "app/SavedClassVersions.h"
#include "buildings/BuildingSave.h"
#include "fuzz/BuildingSections.h"
#include "hud/GameCamera.h"
#include "hud/SelectionManager.h"
#include "main/DecalBindings.h"
#include "main/SaveGameBindings.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "units/UnitServices.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "persist/SaveSections.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/PowersSave.h"
#include "powers/TechniqueManager.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "units/ProjectileManager.h"
#include "world/ObjectManager.h"
#include "world/SpatialIndexes.h"
#include "world/VisualObjectManager.h"

namespace GameFileWorld {

// Sets the world up once; the saved-game code owns the class-version table from then on (it releases it).
inline void SetUp( SavedClassVersions &table, Q_Terrain &terrain ) {
	g_OrderPools[0].Init();
	g_OrderPools[1].Init();
	g_WarPartyOrderPools.Init();
	InstallUnitOrderAdapter();
	BuildingSections::SetUp( table, terrain );
	g_SavedClassVersions = nullptr;
	g_SelectionManager.Init();
	g_ScriptThreadScheduler.Init();
	g_ScriptManager.Init();
	BindSaveGame();
	SetSaveSection(
		SECTION_SCRIPTS, []( Q_File &file ) { return g_ScriptManager.Save( file ); }, []( Q_File &file ) { return g_ScriptManager.Load( file ); } );
	RegisterContinuationEntry(
		SAVE_TAG_SCRIPT_INPUT, []( Q_File &file ) { return g_ScriptManager.SaveContinuation( file ); },
		[]( Q_File &file ) { return g_ScriptManager.LoadContinuation( file ); } );
}

// What the game does between two games, for this world: every manager that files objects empties in the game's
// teardown order, then the proximity indexes and the cullers start again. A load builds on that, as in the game:
// the indexes keep sizes and free pairs of objects already gone, which are the last game's own.
inline void TearDownGame() {
	ReleaseAllDecalPools();
	g_ProjectileManager.Reset();
	g_CatapultManager.Reset();
	g_UnitManager.ResetForLevel();
	g_BuildingManager.Reset();
	g_GhostBuildingManager.Reset();
	g_VisualBuildingManager.Reset();
	g_PlaceOfPowerManager.Reset();
	g_TechniqueManager.ReleaseAll();
	g_ObjectManager.Reset();
	g_VisualObjectManager.Reset();
	ReleaseSpatialIndexes();
	SetUpSpatialIndexes( 32.0f, 32.0f );
}

// Sections 4 to 24 in the game initialisation's order, as it reads them; false at the first that fails (the
// game stops there).
inline bool ReadSections() {
	for ( int32_t s = 0; s < NUM_SAVE_SECTIONS; s++ ) {
		if ( !g_GameInitServices.loadSection( static_cast<GameSaveSection>( s ) ) ) {
			return false;
		}
	}
	return true;
}

// The game's finishing pass (the bound finishSavedGame) with the continuation block's result given back
// instead of ending the program; the load ends either way.
inline bool FinishLoad() {
	g_UnitManager.FinishLoad();
	g_GameCamera.FinishLoad();
	ResolveLoadedChainTargets();
	FinishPowersLoad();
	const bool block = g_SaveFormatVersion != SAVE_FORMAT_VERSION || ReadContinuationBlock( g_SaveFile );
	g_LoadingSavedGame = 0;
	g_SaveFile.Close();
	delete g_SavedClassVersions;
	g_SavedClassVersions = nullptr;
	if ( block ) {
		FinishBuildingsLoad();
	}
	return block;
}

// Ends a load that stopped at a section.
inline void AbandonLoad() {
	g_LoadingSavedGame = 0;
	g_SaveFile.Close();
	delete g_SavedClassVersions;
	g_SavedClassVersions = nullptr;
}

} // namespace GameFileWorld

#endif
