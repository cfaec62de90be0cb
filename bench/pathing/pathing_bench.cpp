// Pathing: corner-to-corner graph and grid searches on the 256 × 256 sample map (the grid search next to the
// linked-list reference, the graph search next to the path test that answers from the graph's parts), and
// waypoints taken and given back while the pool is full.

#include <benchmark/benchmark.h>

#include <vector>

#include "base/Q_ByteReader.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/GridSearcher.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PathingSystem.h"
#include "pathing/RoadblockManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "tests/pathing/GridSearchReference.h"
#include "tools/PathingBuilder.h"
#include "tools/RouteTableWriter.h"

namespace {

struct SampleWorld {
	PathingTerrain terrain;
	BitGrid		   grids[2];
	Regions		   regions[2];

	SampleWorld() {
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
		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		GameInit_Pathing();
	}
	~SampleWorld() {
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

// From the valley's far corner through the gate and over the ridge pass to the map's other corner on that bank.
void BM_GraphSearchCornerToCorner( benchmark::State &state ) {
	SampleWorld	   world;
	const Q_Vector start( 3.0f, 3.0f, 0.0f ), goal( 3.0f, 509.0f, 0.0f );
	for ( auto _ : state ) {
		Path *path = g_PathManager->FindPath( start, goal, GetDefaultPathRequest(), true );
		benchmark::DoNotOptimize( path );
		if ( path == nullptr ) {
			state.SkipWithError( "no path" );
			break;
		}
		g_PathPool.FreePath( path );
	}
}
BENCHMARK( BM_GraphSearchCornerToCorner )->Unit( benchmark::kMicrosecond );

// The same question as the orders ask it (is there a path?), answered from the graph's parts.
void BM_CanFindPathCornerToCorner( benchmark::State &state ) {
	SampleWorld	   world;
	const Q_Vector start( 3.0f, 3.0f, 0.0f ), goal( 3.0f, 509.0f, 0.0f );
	for ( auto _ : state ) {
		const bool found = g_PathManager->CanFindPath( start, goal, GetDefaultPathRequest() );
		benchmark::DoNotOptimize( found );
		if ( !found ) {
			state.SkipWithError( "no path" );
			break;
		}
	}
}
BENCHMARK( BM_CanFindPathCornerToCorner )->Unit( benchmark::kMicrosecond );

// Exits on both banks of the river at row 128, joined as one obstacle area: the grid search jumps across.
struct RiverCrossing {
	gridref::HandMadeAreas areas;
	RiverCrossing() {
		areas.Add( 1, { { 117, 120, 128 }, { 127, 130, 128 } } );
		g_PathManager->GetGridSearcher()->SizeCandidates();
	}
};

// From the valley corner to the far corner of the other bank: round the ridge, through the crossing's exits.
void BM_GridSearchCornerToCorner( benchmark::State &state ) {
	SampleWorld	   world;
	RiverCrossing  crossing;
	GridSearcher  &searcher = *g_PathManager->GetGridSearcher();
	const Q_Vector goal( 509.0f, 509.0f, 0.0f );
	for ( auto _ : state ) {
		Path *path = searcher.SearchCells( PathingCell{ 2, 2 }, PathingCell{ 255, 255 }, goal );
		benchmark::DoNotOptimize( path );
		if ( path == nullptr || path->GetLastWaypoint()->position.x < 500.0f ) {
			state.SkipWithError( "no path across" );
			break;
		}
		g_PathPool.FreePath( path );
	}
}
BENCHMARK( BM_GridSearchCornerToCorner )->Unit( benchmark::kMicrosecond );

// The same search with the plain sorted linked list and a node grid cleared per search.
void BM_GridSearchCornerToCornerReference( benchmark::State &state ) {
	SampleWorld					 world;
	RiverCrossing				 crossing;
	GridSearcher				&searcher = *g_PathManager->GetGridSearcher();
	gridref::ReferenceGridSearch reference;
	for ( auto _ : state ) {
		std::vector<PathingCell> chain = reference.Run( searcher, PathingCell{ 2, 2 }, PathingCell{ 255, 255 } );
		benchmark::DoNotOptimize( chain.data() );
	}
}
BENCHMARK( BM_GridSearchCornerToCornerReference )->Unit( benchmark::kMicrosecond );

// A deck at height 1 across the sample river (cells 120 … 125) at y 252 … 260, its exits on both banks.
struct SampleBridge {
	StaticObstacle *deck = nullptr;
	SampleBridge() {
		g_StaticObstacleManager.Init();
		const CollisionMeshSource mesh = MakeDeckMesh( 236.0f, 252.0f, 256.0f, 260.0f, 1.0f, 5, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 );
		deck = g_StaticObstacleManager.AddObstacle( mesh, this, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
		ByteSink tables;
		WriteRouteTables( tables, BuildRouteTables( mesh ) );
		Q_ByteReader reader( tables.bytes.data(), static_cast<uint32_t>( tables.bytes.size() ) );
		deck->LoadRouteTables( reader );
		g_ObstacleAreaManager.RegisterObstacle( deck, 0, 0 );
	}
	~SampleBridge() { g_StaticObstacleManager.Kill(); }
};

// Bank to bank over the deck: ground, entering, leaving, ground.
void BM_FindPathBankToBankAcrossTheBridge( benchmark::State &state ) {
	SampleWorld	   world;
	SampleBridge   bridge;
	const Q_Vector start( 200.0f, 240.0f, 0.0f ), goal( 300.0f, 270.0f, 0.0f );
	for ( auto _ : state ) {
		Path *path = g_PathManager->FindPath( start, goal, GetDefaultPathRequest(), true );
		benchmark::DoNotOptimize( path );
		bool crosses = false;
		for ( const Waypoint *w = path != nullptr ? path->GetFirstWaypoint() : nullptr; w != nullptr; w = w->next ) {
			crosses = crosses || w->kind == WAYPOINT_ENTER_TOP;
		}
		if ( !crosses ) {
			state.SkipWithError( "no path over the bridge" );
			break;
		}
		g_PathPool.FreePath( path );
	}
}
BENCHMARK( BM_FindPathBankToBankAcrossTheBridge )->Unit( benchmark::kMicrosecond );

void BM_WaypointAllocateFreeWithPoolFull( benchmark::State &state ) {
	WaypointPool pool;
	pool.Init();
	std::vector<Waypoint *> held;
	for ( uint32_t i = 0; i + 1 < WaypointPool::PLAIN_COUNT; i++ ) {
		held.push_back( pool.Allocate() );
	}
	size_t next = 0;
	for ( auto _ : state ) {
		// Give back one from the middle of the used list and take one: both O(1).
		pool.Free( held[next] );
		held[next] = pool.Allocate();
		benchmark::DoNotOptimize( held[next] );
		next = ( next + 7919 ) % held.size();
	}
	state.counters["in use"] = static_cast<double>( pool.GetUsedCount() );
}
BENCHMARK( BM_WaypointAllocateFreeWithPoolFull );

} // namespace
