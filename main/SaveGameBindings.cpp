#include "main/SaveGameBindings.h"

#include <vector>

#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/SavedClassVersions.h"
#include "app/TurnController.h"
#include "audio/AudioManager.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "buildings/BuildingSave.h"
#include "effects/DecalPool.h"
#include "hud/IconSpritePool.h"
#include "orders/UnitState.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"
#include "pathing/PathingSection.h"
#include "persist/SaveSections.h"
#include "powers/BattleGearManager.h"
#include "powers/PowersSave.h"
#include "units/ProjectileManager.h"
#include "units/ScriptUnitGenerators.h"
#include "units/UnitManagerClass.h"
#include "world/WorldSaveSections.h"

namespace {

bool SaveIconSprites( Q_File &file ) {
	return g_IconSpritePool.SaveState( file );
}

bool LoadIconSprites( Q_File &file ) {
	return g_IconSpritePool.LoadState( file, []( int32_t gear, uint32_t word ) {
		if ( BattleGear *g = g_BattleGearManager.FindBattleGear( gear ) ) {
			g->SetRechargeIcon( word );
		}
	} );
}

bool SaveUnitGenerators( Q_File &file ) {
	std::vector<uint8_t> bytes;
	WriteUnitGenerators( bytes );
	return bytes.empty() || file.Write( bytes.data(), 1, static_cast<unsigned int>( bytes.size() ), false );
}

bool LoadUnitGenerators( Q_File &file ) {
	Q_ByteReader in( file );
	return ReadUnitGenerators( in );
}

// The audio manager reads its section from memory: the count, then the sources and the version's speech byte.
bool SaveAudio( Q_File &file ) {
	std::vector<uint8_t> bytes;
	g_AudioManager.WriteSaveSection( bytes );
	return file.Write( bytes.data(), 1, static_cast<unsigned int>( bytes.size() ), false );
}

bool LoadAudio( Q_File &file ) {
	const int32_t version = GetSavedClassVersion( SAVED_AUDIO_MANAGER );
	Q_ByteReader  in( file );
	uint32_t	  count = 0;
	if ( !in.ReadCount( count, 5 ) ) {
		return false;
	}
	std::vector<uint8_t> bytes( 4 + 5ull * count + ( version > 1 ? 1u : 0u ) );
	for ( int32_t b = 0; b < 4; b++ ) {
		bytes[static_cast<size_t>( b )] = static_cast<uint8_t>( count >> ( 8 * b ) );
	}
	return in.ReadBytes( bytes.data() + 4, static_cast<uint32_t>( bytes.size() - 4 ) ) &&
		   g_AudioManager.ReadSaveSection( bytes.data(), static_cast<uint32_t>( bytes.size() ), static_cast<uint32_t>( version ) );
}

} // namespace

void BindSaveGame() {
	g_GameInitServices.loadSection = []( GameSaveSection section ) { return LoadSavedGameSection( section ); };
	g_GameInitServices.finishSavedGame = []() {
		g_UnitManager.FinishLoad(); // every section is read: links to buildings resolve
		ResolveLoadedChainTargets();
		FinishPowersLoad(); // gear carried by map objects
		FinishSavedGameLoad();
		FinishBuildingsLoad(); // images and weapon callbacks, over the continued state
	};
	RegisterRandomGeneratorsEntry();
	SetSaveSection(
		SECTION_GAME_TIME, []( Q_File &file ) { return g_GameClock.SaveState( file ); }, []( Q_File &file ) { return g_GameClock.LoadState( file ); } );
	SetSaveSection(
		SECTION_TURN_SYSTEM, []( Q_File &file ) { return g_TurnController.SaveState( file ); },
		[]( Q_File &file ) { return g_TurnController.LoadState( file ); } );
	SetSaveSection( SECTION_UNIT_GENERATORS, SaveUnitGenerators, LoadUnitGenerators );
	SetSaveSection( SECTION_AUDIO, SaveAudio, LoadAudio );
	SetSaveSection( SECTION_LEVEL_DATA, SaveLevelDataSection, LoadLevelDataSection );
	SetSaveSection(
		SECTION_DECALS, []( Q_File &file ) { return g_DecalPool.SaveState( file ); }, []( Q_File &file ) { return g_DecalPool.LoadState( file ); } );
	SetSaveSection(
		SECTION_PROJECTILES, []( Q_File &file ) { return g_ProjectileManager.SaveState( file ); },
		[]( Q_File &file ) { return g_ProjectileManager.LoadState( file ); } );
	SetSaveSection( SECTION_PATHING, WritePathingSection, ReadPathingSection );
	SetSaveSection( SECTION_PLAYERS, SavePlayersSection, LoadPlayersSection );
	SetIconSpriteBlock( SaveIconSprites, LoadIconSprites );
	SetSaveSection( SECTION_MAGIC, SavePowersSection, LoadPowersSection );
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
	RegisterContinuationEntry( SAVE_TAG_POWERS, SavePowersContinuation, LoadPowersContinuation );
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
	SetIconSpriteBlock( nullptr, nullptr );
	ClearContinuationEntries();
	ClearSaveSections();
}
