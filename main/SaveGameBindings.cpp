#include "main/SaveGameBindings.h"

#include "app/GameInitialize.h"
#include "buildings/BuildingSave.h"
#include "effects/DecalPool.h"
#include "orders/UnitState.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "pathing/PathingSection.h"
#include "persist/SaveSections.h"
#include "units/ProjectileManager.h"
#include "units/UnitManagerClass.h"
#include "world/WorldSaveSections.h"

void BindSaveGame() {
	g_GameInitServices.loadSection = []( GameSaveSection section ) { return LoadSavedGameSection( section ); };
	g_GameInitServices.finishSavedGame = []() {
		g_UnitManager.FinishLoad(); // every section is read: links to buildings resolve
		ResolveLoadedChainTargets();
		FinishSavedGameLoad();
		FinishBuildingsLoad(); // images and weapon callbacks, over the continued state
	};
	RegisterRandomGeneratorsEntry();
	SetSaveSection( SECTION_LEVEL_DATA, SaveLevelDataSection, LoadLevelDataSection );
	SetSaveSection(
		SECTION_DECALS, []( Q_File &file ) { return g_DecalPool.SaveState( file ); }, []( Q_File &file ) { return g_DecalPool.LoadState( file ); } );
	SetSaveSection(
		SECTION_PROJECTILES, []( Q_File &file ) { return g_ProjectileManager.SaveState( file ); },
		[]( Q_File &file ) { return g_ProjectileManager.LoadState( file ); } );
	SetSaveSection( SECTION_PATHING, WritePathingSection, ReadPathingSection );
	SetSaveSection( SECTION_PLAYERS, SavePlayersSection, LoadPlayersSection );
	SetSaveSection( SECTION_FOG_OF_WAR, SaveFogOfWarSection, LoadFogOfWarSection );
	SetSaveSection( SECTION_OBJECTS, SaveObjectsSection, LoadObjectsSection );
	SetSaveSection(
		SECTION_UNITS, []( Q_File &file ) { return g_UnitManager.SaveState( file ); }, []( Q_File &file ) { return g_UnitManager.LoadState( file ); } );
	SetSaveSection( SECTION_BUILDINGS, SaveBuildingsSection, LoadBuildingsSection );
	RegisterContinuationEntry( SAVE_TAG_CORRUPTION, SaveCorruptionContinuation, LoadCorruptionContinuation );
	RegisterContinuationEntry(
		SAVE_TAG_PROJECTILE_SLOTS, []( Q_File &file ) { return g_ProjectileManager.SaveContinuation( file ); },
		[]( Q_File &file ) { return g_ProjectileManager.LoadContinuation( file ); } );
	RegisterContinuationEntry( SAVE_TAG_PATHING, WritePathingContinuation, ReadPathingContinuation );
	RegisterContinuationEntry( SAVE_TAG_PLAYERS, SavePlayersContinuation, LoadPlayersContinuation );
	RegisterContinuationEntry( SAVE_TAG_FOG_OF_WAR, SaveFogContinuation, LoadFogContinuation );
	RegisterContinuationEntry( SAVE_TAG_OBJECTS, SaveObjectsContinuation, LoadObjectsContinuation );
	RegisterContinuationEntry(
		SAVE_TAG_UNITS, []( Q_File &file ) { return g_UnitManager.SaveContinuation( file ); },
		[]( Q_File &file ) { return g_UnitManager.LoadContinuation( file ); } );
	RegisterContinuationEntry( SAVE_TAG_BUILDINGS, SaveBuildingsContinuation, LoadBuildingsContinuation );
}

void UnbindSaveGame() {
	g_GameInitServices.loadSection = nullptr;
	g_GameInitServices.finishSavedGame = nullptr;
	ClearContinuationEntries();
	ClearSaveSections();
}
