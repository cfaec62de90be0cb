// One frame of the game mouse's world queries with a worker selected on the sample level: the hover facts under
// the pointer (with the walk test of the move cursor) and, while a farm is placed, the builders' walk test and the
// placement check with its site search, at points round the worker.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "hud/GameMouse.h"
#include "hud/GameMouseOrders.h"
#include "hud/SelectionManager.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

namespace {

// Times the mouse's world queries against a running headless game with the computer players off.
// The sample data is built once, the game started and a worker selected; then each iteration casts
// a ray down at the next point of a ring round the worker, asks for the hover facts, and tests the
// ground point found as a farm site. The queries go through the bound service tables, so the
// benchmark gives up if one of them is null.
constexpr int32_t WORKER_TYPE = 0;
constexpr int32_t FARM_TYPE = 2;
constexpr int32_t POINTS = 64;

// Builds the data on the first call and returns the same folder afterwards. A failed build leaves
// the string empty, which the caller takes as the error and a later call as a reason to try again.
const std::string &DataSet() {
	static std::string dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_mouse_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", dir, error ) ) {
			dir.clear();
		}
	}
	return dir;
}

} // namespace

static void BM_WorkerHoverAndPlacementCheck( benchmark::State &state ) {
	HeadlessGameOptions o;
	o.dataDir = DataSet();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.seed = 7;
	o.aiOff = true;
	HeadlessGame game;
	std::string	 error;
	if ( o.dataDir.empty() || !game.Start( o, error ) ) {
		// With no data folder Start is not called and error is still empty, hence the fixed text.
		state.SkipWithError( error.empty() ? "the sample data cannot be built" : error.c_str() );
		return;
	}
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	if ( worker == nullptr || !g_SelectionManager.AddUnit( worker, false ) || g_GameMouseOrderServices.describe == nullptr ||
		 g_GameMousePlacementServices.check == nullptr || g_GameMousePlacementServices.buildersReach == nullptr ) {
		state.SkipWithError( "no worker to select or the mouse's services are not bound" );
		return;
	}
	std::vector<Q_Vector> points;
	for ( int32_t i = 0; i < POINTS; i++ ) {
		// The angle goes once round in 64 steps while the radius climbs from 6 to 13.5 and starts
		// over every 16 points. Point 17 lies at about 96 degrees and radius 6.5.
		const float a = 6.2831853f * static_cast<float>( i ) / POINTS, r = 6.0f + 0.5f * static_cast<float>( i % 16 );
		points.emplace_back( worker->position.x + r * std::cos( a ), worker->position.y + r * std::sin( a ), 0.0f, 0.0f );
	}
	std::vector<double> samples;
	uint32_t			frame = 0, valid = 0;
	Q_Vector			previous = points[0];
	for ( auto _ : state ) {
		const Q_Vector &p = points[frame++ % POINTS];
		const auto		start = std::chrono::steady_clock::now();
		Q_Ray			ray;
		ray.origin = Q_Vector( p.x, p.y, 500.0f, 0.0f );
		ray.direction = Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f );
		OrderTargets   t;
		OrderSelection s;
		g_GameMouseOrderServices.describe( ray, t, s );
		// Where the ray meets no ground the ring point itself is used, at height 0.
		Q_Vector   at = t.groundHit ? t.point : p;
		const bool reach = g_GameMousePlacementServices.buildersReach( at );
		// Called whatever reach says, so each frame pays for both tests.
		const bool fits = g_GameMousePlacementServices.check( FARM_TYPE, previous, at, 0.0f );
		previous = at;
		valid += reach && fits ? 1u : 0u;
		benchmark::DoNotOptimize( s.firstCanReachPointer );
		const double seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
		// UseManualTime takes this figure, which leaves out storing the sample.
		state.SetIterationTime( seconds );
		samples.push_back( seconds );
	}
	if ( !samples.empty() ) {
		std::sort( samples.begin(), samples.end() );
		// With 640 samples this is index 320, the upper of the two middle ones.
		state.counters["frame_median_us"] = samples[samples.size() / 2] * 1.0e6;
		state.counters["frame_max_us"] = samples.back() * 1.0e6;
		state.counters["valid_sites"] = static_cast<double>( valid );
	}
	g_SelectionManager.ClearSelection();
	game.Stop();
}
// 640 iterations are ten full rounds of the 64 points.
BENCHMARK( BM_WorkerHoverAndPlacementCheck )->UseManualTime()->Unit( benchmark::kMicrosecond )->Iterations( 640 );
