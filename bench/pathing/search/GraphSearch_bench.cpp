// The graph search alone on the skirmish level: a fixed set of random start and goal pairs on the walkers' graph
// (each pair reachable), searched one after another in the started game's searcher. Times are per search; the
// counters give the expansions and the route records of a search.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_Engine.h"
#include "pathing/GraphSearcher.h"
#include "pathing/NavGraph.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"

static Q_EngineLibraryStarter s_engineLibraryStarter;

namespace {

constexpr uint32_t PAIRS = 256;

struct Pair {
	Q_Vector s, t;
	int32_t	 startId, goalId;
};

// The data set and the started game, kept for the program; the data set is removed at its end.
struct SearchWorld {
	std::string		  dir;
	HeadlessGame	  game;
	std::vector<Pair> pairs;
	bool			  ready = false;

	SearchWorld() {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_search_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", dir, error ) ) {
			std::fprintf( stderr, "graph search bench: %s\n", error.c_str() );
			return;
		}
		HeadlessGameOptions o;
		o.dataDir = dir;
		o.level = SKIRMISH_LEVEL_NAME;
		o.players = 8;
		o.unitsPerPlayer = 0;
		o.stateHashing = false;
		o.aiOff = true;
		if ( !game.Start( o, error ) ) {
			std::fprintf( stderr, "graph search bench: %s\n", error.c_str() );
			return;
		}
		// a few steps: the bases' buildings stand on the graph
		for ( int i = 0; i < 5; i++ ) {
			game.Step();
		}
		GraphSearcher						 *searcher = g_PathManager->GetGraphSearcher();
		const NavGraph						 *graph = g_NavGraphs[PATHING_CATEGORY_WALKER];
		std::mt19937						  random( 20261216u );
		std::uniform_real_distribution<float> coordinate( 0.0f, 512.0f );
		for ( uint32_t tries = 0; pairs.size() < PAIRS && tries < 100000; tries++ ) {
			Pair p;
			p.s = Q_Vector( coordinate( random ), coordinate( random ), 0.0f );
			p.t = Q_Vector( coordinate( random ), coordinate( random ), 0.0f );
			const NavNode *a = graph->GetNodeAt( p.s );
			const NavNode *b = graph->GetNodeAt( p.t );
			if ( a == nullptr || b == nullptr || a == b || !searcher->IsReachable( p.s, p.t, GetDefaultPathRequest() ) ) {
				continue;
			}
			p.startId = a->id;
			p.goalId = b->id;
			pairs.push_back( p );
		}
		ready = pairs.size() == PAIRS;
	}
	~SearchWorld() {
		game.Stop();
		std::error_code ignored;
		std::filesystem::remove_all( dir, ignored );
	}
};

SearchWorld &World() {
	static SearchWorld world;
	return world;
}

// The search to the goal record, without the route's straightening and the path.
void BM_GraphSearchHighlandsPairs( benchmark::State &state ) {
	SearchWorld &world = World();
	if ( !world.ready ) {
		state.SkipWithError( "no game or too few pairs" );
		return;
	}
	GraphSearcher *searcher = g_PathManager->GetGraphSearcher();
	searcher->SetRequest( GetDefaultPathRequest() );
	double expansions = 0.0;
	size_t next = 0;
	for ( auto _ : state ) {
		const Pair	 &p = world.pairs[next];
		SearchRecord *goal = searcher->Search( p.startId, p.goalId, p.s, p.t );
		benchmark::DoNotOptimize( goal );
		expansions += searcher->GetExpandedCount();
		searcher->ReturnSpares();
		next = next + 1 < world.pairs.size() ? next + 1 : 0;
	}
	state.counters["expansions"] = benchmark::Counter( expansions, benchmark::Counter::kAvgIterations );
}
BENCHMARK( BM_GraphSearchHighlandsPairs )->Unit( benchmark::kMicrosecond );
// Each pair once: a fixed amount of work, for instruction counts.
BENCHMARK( BM_GraphSearchHighlandsPairs )->Name( "BM_GraphSearchHighlandsEachPairOnce" )->Iterations( PAIRS )->Unit( benchmark::kMicrosecond );

// The whole path: search, straightened crossings, shortcuts and the waypoints.
void BM_GraphFindPathHighlandsPairs( benchmark::State &state ) {
	SearchWorld &world = World();
	if ( !world.ready ) {
		state.SkipWithError( "no game or too few pairs" );
		return;
	}
	GraphSearcher *searcher = g_PathManager->GetGraphSearcher();
	double		   waypoints = 0.0;
	size_t		   next = 0;
	for ( auto _ : state ) {
		const Pair &p = world.pairs[next];
		Path	   *path = searcher->FindPath( p.s, p.t, GetDefaultPathRequest() );
		benchmark::DoNotOptimize( path );
		if ( path == nullptr ) {
			state.SkipWithError( "no path" );
			break;
		}
		waypoints += path->GetWaypointCount();
		g_PathPool.FreePath( path );
		next = next + 1 < world.pairs.size() ? next + 1 : 0;
	}
	state.counters["waypoints"] = benchmark::Counter( waypoints, benchmark::Counter::kAvgIterations );
}
BENCHMARK( BM_GraphFindPathHighlandsPairs )->Unit( benchmark::kMicrosecond );
BENCHMARK( BM_GraphFindPathHighlandsPairs )->Name( "BM_GraphFindPathHighlandsEachPairOnce" )->Iterations( PAIRS )->Unit( benchmark::kMicrosecond );

} // namespace
