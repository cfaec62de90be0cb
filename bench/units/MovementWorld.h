/*
 * Sets up a whole pathing and unit simulation when a MovementWorld is constructed and takes it
 * down again when it is destroyed. The constructor turns a height grid into walkable bits and
 * regions for two categories, publishes them as the pathing level, starts the managers on top and
 * finally swaps in its own unit type table. A benchmark then places units with Walkable and
 * Soldier and advances them with Step, which moves the clock before the units. The globals point
 * into the object, so only one may exist at a time and it must outlive all use of them.
 */
#ifndef BENCH_UNITS_MOVEMENTWORLD_H
#define BENCH_UNITS_MOVEMENTWORLD_H

// The 256 x 256 pathing sample map with soldiers of one unit type on it, for the unit benches.

#include <vector>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PathingSystem.h"
#include "pathing/PlacementQueries.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "tools/PathingBuilder.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/SpatialIndexes.h"

constexpr int32_t SOLDIER = 1;

struct MovementWorld {
	PathingTerrain	terrain;
	BitGrid			grids[2];
	Regions			regions[2];
	UnitTypeRecord	types[80] = {};
	DatabaseRecord *savedTable = nullptr;
	uint32_t		savedLength = 0;
	uint32_t		realTime = 0;

	MovementWorld() {
		BuildSinCosTables();
		const HeightGridForm  grid = MakeSampleHeightGrid( 256, 2.0f );
		const PathingSettings settings = MakeSamplePathingSettings();
		terrain = PathingTerrain::Make( grid.columns, grid.rows, grid.cellSize );
		g_PathingTerrain = &terrain;
		for ( int32_t c = 0; c < 2; c++ ) {
			PathingCategoryData data;
			BuildPathingCategory( grid, settings.categories[c], settings.roadblocks, data );
			ByteSink sink;
			WriteBitGrid( sink, grid.columns, grid.rows, data.bits );
			WriteRegions( sink, data.regions );
			// The data goes through the same byte form that the readers take. One reader serves
			// both, so the grid must be read before the regions, in the order they were written.
			Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
			regions[c].SetTerrain( &terrain );
			grids[c].Read( reader, grid.columns, grid.rows );
			regions[c].Load( reader );
			PathingLevelCategory category;
			category.enabled = true;
			category.grid = &grids[c];
			category.regions = &regions[c];
			SetPathingLevelCategory( c, category );
		}
		g_GameClock.Start( 0, 100, false );
		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		g_StaticObstacleManager.Init();
		GameInit_Pathing();
		SetUpSpatialIndexes( terrain.worldWidth, terrain.worldHeight );
		InitPlacementQueries();
		for ( int32_t t = 0; t < 80; t++ ) {
			UnitTypeRecord &r = types[t];
			// Only the soldier row is marked present; the other 79 are there to give the table its
			// full length.
			r.present = t == SOLDIER ? 1 : 0;
			r.field40 = 100;
			r.field13 = 10.0f;
			r.field6 = r.field7 = r.field17 = -1;
			r.field27 = r.field28 = r.field29 = r.field30 = -1;
			r.field50 = r.field51 = r.field71 = -1;
			r.field93 = 2.0f;
			r.field111 = 30.0f;
		}
		// The type table is global and is pointed at a member, so the destructor must put the old
		// one back before the member goes.
		savedTable = g_DatabaseTables[24];
		savedLength = g_DatabaseTableLengths[24];
		g_DatabaseTables[24] = types;
		g_DatabaseTableLengths[24] = 80;
		// Starts without any unit callbacks. A world that needs some has to bind them after this
		// constructor.
		g_UnitServices = {};
		// A fixed seed makes random placement the same in each run.
		ReseedGameRandom( 1 );
		g_UnitManager.Init();
	}
	~MovementWorld() {
		// Units go first, while the pathing managers are still there; the level and terrain
		// pointers are cleared only after those managers are down.
		g_UnitManager.Kill();
		g_UnitServices = {};
		g_DatabaseTables[24] = savedTable;
		g_DatabaseTableLengths[24] = savedLength;
		ShutdownPlacementQueries();
		ReleaseSpatialIndexes();
		GameReset_Pathing();
		DeletePathManagerAndGraphs();
		g_StaticObstacleManager.Kill();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		ClearPathingLevel();
		g_PathingTerrain = nullptr;
		g_GameClock.Clear();
	}

	// Needs a living world, since it asks the global path manager.
	static bool Walkable( float x, float y ) {
		return g_PathManager->IsGroundPositionWalkable( Q_Vector( x, y, 0.0f ) );
	}
	// Creates the unit for player 0 at ground height 0; benchmarks that need other players set the
	// player afterwards. Returns null when the manager makes no unit, so callers check.
	Unit *Soldier( float x, float y ) {
		Q_Matrix m;
		m.SetTranslationXYZ( x, y, 0.0f );
		Unit *u = g_UnitManager.CreateUnit( SOLDIER, 0, m, 1.0f, -1, false );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
		}
		return u;
	}
	void Step() {
		realTime += 100;
		g_GameClock.Step( realTime );
		g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
	}
};

#endif
