/*
 * Times a placement check, a search that finds no place and the marking of blocked cells on a
 * flat, dry level. Level sets up the spatial indexes, puts the small functions below into the
 * global service table and creates search 0, which the benchmarks then fetch. Its destructor
 * undoes this, so only one Level may exist at a time.
 */
#include <benchmark/benchmark.h>

#include "base/Q_SinTable.h"
#include "buildings/PlacementSearch.h"
#include "world/SpatialIndexes.h"

namespace {

// A 128 x 128 level of two cells per world unit over the game's empty spatial indexes; every cell takes a building
// unless the level is closed.
bool g_Closed = false;

bool Terrain( PlacementTerrain &t ) {
	t.width = t.depth = 128.0f;
	// The level has 128 * 2 = 256 cells a side. The cell size is the inverse of this value, so the
	// two must change together.
	t.cellsPerUnit = 2.0f;
	t.cellSize = 0.5f;
	return true;
}
// Reads the flag on every call, so a benchmark can close the level after it has been built.
bool  BuildingCell( int32_t, int32_t ) { return !g_Closed; }
float Water( float, float ) { return 0.0f; }
// Installed as isComputer, so false makes every player count as human.
bool  Human( int32_t ) { return false; }

class Level {
public:
	Level() {
		BuildSinCosTables();
		SetUpSpatialIndexes( 128.0f, 128.0f );
		saved = g_PlacementSearchServices;
		// Starts from default services so that no callback set earlier stays in use. It must
		// precede the installs below, which it would otherwise wipe out.
		g_PlacementSearchServices = PlacementSearchServices();
		InstallPlacementIndexQueries();
		g_PlacementSearchServices.getTerrain = Terrain;
		g_PlacementSearchServices.isBuildingCell = BuildingCell;
		g_PlacementSearchServices.getWaterDepth = Water;
		g_PlacementSearchServices.isComputer = Human;
		CreatePlacementSearch( 0 );
	}
	~Level() {
		// Done first, while the services and indexes that the searches were created with still
		// exist.
		DestroyPlacementSearches();
		g_PlacementSearchServices = saved;
		ReleaseSpatialIndexes();
		// Reopens the level for the next benchmark, as BM_FailingMouseSearch closes it and does
		// not reset the flag itself.
		g_Closed = false;
	}

private:
	PlacementSearchServices saved;
};

PlacementRequest FourByFour() {
	PlacementRequest r;
	// The middle of the level, far from its edges.
	r.position = Q_Vector( 64.0f, 64.0f, 0.0f );
	r.angle = 0.3f;
	r.footprint = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 2.0f, 2.0f, 2.0f ) );
	r.asSeenByLocalPlayer = 1;
	return r;
}

} // namespace

static void BM_CheckPlacementFourByFour( benchmark::State &state ) {
	Level			 level;
	// The dereference relies on Level having created search 0 just above.
	PlacementSearch &s = *GetPlacementSearch( 0 );
	PlacementRequest r = FourByFour();
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( s.CheckPlacement( r ) );
	}
}
BENCHMARK( BM_CheckPlacementFourByFour )->Unit( benchmark::kMicrosecond );

// The mouse's search where nothing fits: every circle and no pull-back.
static void BM_FailingMouseSearch( benchmark::State &state ) {
	Level			 level;
	PlacementSearch &s = *GetPlacementSearch( 0 );
	PlacementRequest r = FourByFour();
	g_Closed = true;
	for ( auto _ : state ) {
		// Position and angle are set anew in each iteration, so nothing the search writes to them
		// can change where the next one starts.
		Q_Vector p( 65.0f, 64.0f, 0.0f );
		float	 a = 0.0f;
		benchmark::DoNotOptimize( s.FindPlacement( p, a, r, 2.0f, 0.4f, 0.05f ) );
	}
}
BENCHMARK( BM_FailingMouseSearch )->Unit( benchmark::kMicrosecond );

static void BM_MarkBlockedCellsFourByFour( benchmark::State &state ) {
	Level			 level;
	PlacementSearch &s = *GetPlacementSearch( 0 );
	PlacementRequest r = FourByFour();
	for ( auto _ : state ) {
		s.MarkBlockedCells( r );
		benchmark::DoNotOptimize( s.blockedCells.GetSetCount() );
	}
}
BENCHMARK( BM_MarkBlockedCellsFourByFour )->Unit( benchmark::kMicrosecond );
