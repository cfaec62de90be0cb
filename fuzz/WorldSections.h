#ifndef FUZZ_WORLDSECTIONS_H
#define FUZZ_WORLDSECTIONS_H

// A small world for the saved-game sections of the level data, decals, projectiles, pathing, players and fog
// of war: a flat 32 x 32-cell terrain, three players, the corruption grid, the fog, the pools. The fuzz target
// reads sections into it; the seed writer fills it and writes them.

#include <cstdint>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "effects/DecalPool.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/PathPool.h"
#include "pathing/PathingSection.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "units/ProjectileManager.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/PlayerManager.h"
#include "world/SightOffsetTable.h"
#include "world/WorldSaveSections.h"

namespace WorldSections {

// The section's data through its owner (no marker); false for a section number this world does not hold.
inline bool Write( int32_t section, Q_File &file ) {
	switch ( section ) {
		case 5: return SaveLevelDataSection( file );
		case 6: return g_DecalPool.SaveState( file );
		case 7: return g_ProjectileManager.SaveState( file );
		case 8: return WritePathingSection( file );
		case 9: return SavePlayersSection( file );
		case 13: return SaveFogOfWarSection( file );
		default: return false;
	}
}

inline bool Read( int32_t section, Q_File &file ) {
	switch ( section ) {
		case 5: return LoadLevelDataSection( file );
		case 6: return g_DecalPool.LoadState( file );
		case 7: return g_ProjectileManager.LoadState( file );
		case 8: return ReadPathingSection( file );
		case 9: return LoadPlayersSection( file );
		case 13: return LoadFogOfWarSection( file );
		default: return false;
	}
}

constexpr int32_t SECTIONS[] = { 5, 6, 7, 8, 9, 13 };

// Sets the world up once over a square terrain of cell 1; the class-version table is the program's own.
inline void SetUp( SavedClassVersions &table, Q_Terrain &terrain, float size = 32.0f ) {
	BuildSinCosTables();
	terrain.CreateVertices( 1.0f, size, size );
	g_LevelTerrain = &terrain;
	g_SavedClassVersions = &table;
	g_GameOptions.gameType = 3; // players from the set-up's slots
	g_GameSetup.ResetSlots();
	for ( int32_t s : { 0, 1, 2 } ) {
		g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		g_GameSetup.slots[s].team = s;
	}
	g_PlayerManager.Init( 0 );
	g_PlayerManager.SetLocalPlayerSlot( 0 );
	g_FogOfWar.Init( g_SightOffsetTable );
	g_CorruptionSystem.Init( &terrain );
	g_TimeOfDay.Start( 0, nullptr );
	g_ProjectileEngine = nullptr;
	g_ProjectileManager.Init();
	g_PathPool.Init();
	g_GroupMove.Init();
	g_DynamicObstacleManager.Init();
	g_DecalPool.Init( 16, DecalPool::FORMAT_CODE, 64, nullptr, nullptr, true );
}

} // namespace WorldSections

#endif
