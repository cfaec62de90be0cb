#pragma once

// A pathing world built from a height grid with the tools' builder and writer, read back through the readers
// and set up by the shell's pathing steps.

#include <functional>
#include <memory>
#include <vector>

#include "base/Q_ByteReader.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/NavGraph.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PathingSystem.h"
#include "pathing/RoadblockManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "tools/PathingBuilder.h"

class PathingWorld {
public:
	PathingTerrain		terrain;
	BitGrid				grids[2];
	Regions				regions[2];
	PathingCategoryData data[2];

	// Open flat grid of columns × rows cells; block(x, y) marks a cell as a wall.
	static HeightGridForm Flat( uint32_t columns, uint32_t rows, float cellSize ) {
		HeightGridForm grid;
		grid.columns = columns;
		grid.rows = rows;
		grid.cellSize = cellSize;
		grid.heights.assign( static_cast<size_t>( columns + 1 ) * ( rows + 1 ), 0.0f );
		grid.water.assign( static_cast<size_t>( columns ) * rows, 0 );
		return grid;
	}
	static void Block( HeightGridForm &grid, uint32_t x, uint32_t y ) { grid.water[x + y * grid.columns] = 1; }

	// edit, when given, changes a category's regions before they are written (data that no builder makes).
	bool Build( const HeightGridForm &grid, const PathingSettings &settings,
				const std::function<void( int32_t, RegionsForm & )> &edit = {} ) {
		terrain = PathingTerrain::Make( grid.columns, grid.rows, grid.cellSize );
		g_PathingTerrain = &terrain;
		ClearPathingLevel();
		for ( int32_t c = 0; c < 2; c++ ) {
			if ( !BuildPathingCategory( grid, settings.categories[c], settings.roadblocks, data[c] ) ) {
				return false;
			}
			if ( edit ) {
				edit( c, data[c].regions );
			}
			ByteSink sink;
			WriteBitGrid( sink, grid.columns, grid.rows, data[c].bits );
			WriteRegions( sink, data[c].regions );
			Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
			regions[c].SetTerrain( &terrain );
			if ( !grids[c].Read( reader, grid.columns, grid.rows ) || !regions[c].Load( reader ) ) {
				return false;
			}
			PathingLevelCategory category;
			category.enabled = settings.categories[c].enabled;
			category.grid = &grids[c];
			category.regions = &regions[c];
			SetPathingLevelCategory( c, category );
		}
		return true;
	}
};

// Start-up, one game's set-up, and shutdown around each test.
class PathingTest : public ::testing::Test {
protected:
	PathingWorld world;

	void SetUp() override {
		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
	}

	bool StartGame( const HeightGridForm &grid, const PathingSettings &settings ) {
		if ( !world.Build( grid, settings ) ) {
			return false;
		}
		GameInit_Pathing();
		return true;
	}

	void TearDown() override {
		GameReset_Pathing();
		DeletePathManagerAndGraphs();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		ClearPathingLevel();
		g_PathingTerrain = nullptr;
	}
};
