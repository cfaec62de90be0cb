// The skirmish through the headless harness: the stress setup's step times with each manager's share, replay
// fast-forward, level load with game initialisation, and the peak resident memory. The stress game runs on the
// stress variant of the skirmish level (eight players; QZ_SKIRMISH_LEVEL names another level, QZ_SKIRMISH_PLAYERS,
// _UNITS and _BUILDINGS then set the game). Steps are timed as the game runs them, without the state hash the
// harness computes for its checks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "base/Q_Engine.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"

static Q_EngineLibraryStarter s_engineLibraryStarter;

namespace {

std::string Env( const char *name, const char *fallback ) {
	const char *v = std::getenv( name );
	return v != nullptr && *v != 0 ? v : fallback;
}

// The data set, built once for the program.
const std::string &DataSet() {
	static std::string dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_skirmish_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", dir, error ) ) {
			dir.clear();
		}
	}
	return dir;
}

HeadlessGameOptions Options( uint32_t players, uint32_t units, uint32_t buildings ) {
	HeadlessGameOptions o;
	o.dataDir = DataSet();
	o.level = Env( "QZ_SKIRMISH_LEVEL", SAMPLE_LEVEL_NAME );
	o.players = players;
	o.unitsPerPlayer = units;
	o.buildingsPerPlayer = buildings;
	o.seed = 5;
	o.computerOrderPeriod = 10;
	return o;
}

// The stress variant of the skirmish level in the data set's folder (its path is what the "map" option takes).
const std::string &StressLevel() {
	static std::string path;
	if ( path.empty() && !DataSet().empty() ) {
		std::string error;
		if ( BuildStressLevel( DataSet(), QZ_SOURCE_DIR "/content", StressLevelCounts(), error ) ) {
			path = DataSet() + "/" + STRESS_LEVEL_NAME;
		}
	}
	return path;
}

double PeakRssMb() {
	rusage usage = {};
	getrusage( RUSAGE_SELF, &usage );
	return static_cast<double>( usage.ru_maxrss ) / 1024.0;
}

// Eight players with 1000 units, 500 buildings and 2500 map objects in all (the stress level holds them), the
// computer players' stand-in ordering every ten steps.
void BM_StressSteps( benchmark::State &state ) {
	const bool	   stress = std::getenv( "QZ_SKIRMISH_LEVEL" ) == nullptr;
	const uint32_t players = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_PLAYERS", stress ? "8" : "2" ).c_str() ) );
	const uint32_t steps = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_STEPS", "600" ).c_str() ) );
	const uint32_t units = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_UNITS", stress ? "0" : "1000" ).c_str() ) );
	const uint32_t buildings = static_cast<uint32_t>( std::atoi( Env( "QZ_SKIRMISH_BUILDINGS", stress ? "0" : "500" ).c_str() ) );
	if ( players == 0 || ( stress && StressLevel().empty() ) ) {
		state.SkipWithError( "no players or no stress level" );
		return;
	}
	for ( auto _ : state ) {
		HeadlessGame		game;
		std::string			error;
		HeadlessGameOptions options = Options( players, units / players, buildings / players );
		options.stateHashing = false;
		if ( stress ) {
			options.level = StressLevel();
		}
		if ( !game.Start( options, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		game.SetTiming( true );
		std::vector<double> times;
		HeadlessStepTimes	sum;
		for ( uint32_t s = 0; s < steps && game.Step(); s++ ) {
			const HeadlessStepTimes &t = game.GetLastStepTimes();
			times.push_back( t.total );
			sum.total += t.total;
			sum.pathing += t.pathing;
			sum.units += t.units;
			sum.buildings += t.buildings;
			sum.fogOfWar += t.fogOfWar;
			sum.objects += t.objects;
			sum.projectiles += t.projectiles;
		}
		std::sort( times.begin(), times.end() );
		if ( times.empty() || sum.total <= 0.0 ) {
			state.SkipWithError( "no step ran" );
			return;
		}
		state.counters["units"] = game.CountUnits();
		state.counters["buildings"] = game.CountBuildings();
		state.counters["median_ms"] = times[times.size() / 2] / 1000.0;
		state.counters["p99_ms"] = times[std::min( times.size() - 1, times.size() * 99 / 100 )] / 1000.0;
		state.counters["units_share"] = sum.units / sum.total; // the orders run inside the units' behaviour
		state.counters["pathing_share"] = sum.pathing / sum.total;
		state.counters["buildings_share"] = sum.buildings / sum.total;
		state.counters["fog_share"] = sum.fogOfWar / sum.total;
		state.counters["objects_share"] = sum.objects / sum.total;
		state.counters["projectiles_share"] = sum.projectiles / sum.total;
		state.counters["peak_rss_mb"] = PeakRssMb();
	}
}
BENCHMARK( BM_StressSteps )->Iterations( 1 )->Unit( benchmark::kSecond );

// A recorded game of 3000 steps (5 game minutes) played back as fast as it steps: times real time.
void BM_ReplayFastForward( benchmark::State &state ) {
	const std::string replay = DataSet() + "/bench.rpl";
	const uint32_t	  steps = 3000;
	{
		HeadlessGameOptions o = Options( 2, 3, 0 );
		o.recordReplay = replay;
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( o, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		for ( uint32_t s = 0; s < steps && game.Step(); s++ ) {
		}
	}
	for ( auto _ : state ) {
		HeadlessGameOptions o = Options( 2, 3, 0 );
		o.playReplay = replay;
		o.stateHashing = false;
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( o, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		const auto start = std::chrono::steady_clock::now();
		uint32_t   done = 0;
		while ( done < steps && game.Step() ) {
			done++;
		}
		const double seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
		state.counters["steps"] = done;
		state.counters["times_real_time"] = seconds > 0.0 ? done * 0.1 / seconds : 0.0;
	}
}
BENCHMARK( BM_ReplayFastForward )->Iterations( 1 )->Unit( benchmark::kSecond );

// Program start-up, level load and game initialisation of the sample up to the first step.
void BM_LevelLoadAndInit( benchmark::State &state ) {
	for ( auto _ : state ) {
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( Options( 2, 0, 0 ), error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		state.PauseTiming();
		game.Stop();
		state.ResumeTiming();
	}
}
BENCHMARK( BM_LevelLoadAndInit )->Iterations( 1 )->Unit( benchmark::kMillisecond );

} // namespace
