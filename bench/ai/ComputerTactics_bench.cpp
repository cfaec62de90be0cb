// The computer player's tactics on the skirmish level (256 x 256) with three players, the computer in slot 1 and
// two enemies whose units' sight fills their fog planes: an unseen route from its start to an enemy's, a flank
// point round that enemy's start, and the battle-gear scan of 125 of its units.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "base/Q_Engine.h"
#include "pathing/Path.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t COMPUTER = 1;
constexpr int32_t ENEMY = 0;

// The folder is built on the first call and kept in a static, so later benchmarks and repetitions
// reuse the same data. A failed build clears the string: the caller then sees an empty path, and
// the next call tries again under a new random name.
const std::string &TacticsDataSet() {
	static std::string dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_ai_tactics_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( std::string( QZ_SOURCE_DIR ) + "/content", dir, error ) ) {
			std::fprintf( stderr, "ai tactics bench: %s\n", error.c_str() );
			dir.clear();
		}
	}
	return dir;
}

// Returns a running game that has already been stepped, or null when any stage fails; the
// unique_ptr then drops the half-started game.
std::unique_ptr<HeadlessGame> StartThree( uint32_t units, std::string &error ) {
	// The engine library is started once per process, while this function runs for every benchmark
	// and repetition.
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	HeadlessGameOptions o;
	o.dataDir = TacticsDataSet();
	o.level = SKIRMISH_LEVEL_NAME;
	o.players = 3;
	o.unitsPerPlayer = units;
	o.stateHashing = false;
	auto game = std::make_unique<HeadlessGame>();
	// The empty test comes first, so Start is not tried without a data folder.
	if ( o.dataDir.empty() || !game->Start( o, error ) ) {
		return nullptr;
	}
	// some steps for the sight of every unit to reach the fog planes
	for ( int i = 0; i < 20; i++ ) {
		if ( !game->Step() ) {
			error = "the game stopped";
			return nullptr;
		}
	}
	// Checked here so that the benchmarks can dereference the result of FindAIPlayer without a
	// test of their own.
	if ( g_ComputerOpponentManager.FindAIPlayer( COMPUTER ) == nullptr ) {
		error = "no computer player in slot 1";
		return nullptr;
	}
	return game;
}

void BM_FindUnseenRoute( benchmark::State &state ) {
	std::string error;
	auto		game = StartThree( 3, error );
	if ( game == nullptr ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	AIRoutePlanner &routes = g_ComputerOpponentManager.FindAIPlayer( COMPUTER )->GetRoutePlanner();
	const Q_Vector	from = g_PlayerManager.GetPlayer( COMPUTER )->startPosition;
	const Q_Vector	to = g_PlayerManager.GetPlayer( ENEMY )->startPosition;
	uint32_t		found = 0;
	for ( auto _ : state ) {
		// The caller owns the returned path and gives it back in the same round; otherwise each
		// round would hold one more path of the pool. The time therefore includes the return. The
		// count is that of the last round, with 0 meaning that no route was found.
		Path *p = routes.FindUnseenRoute( from, to, GetDefaultPathRequest() );
		found = p != nullptr ? p->GetWaypointCount() : 0;
		if ( p != nullptr ) {
			g_PathPool.FreePath( p );
		}
	}
	state.counters["waypoints"] = static_cast<double>( found );
	game->Stop();
}
// Each repetition calls the function anew and so starts its own game, but that setup lies outside
// the timed loop.
BENCHMARK( BM_FindUnseenRoute )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_FindFlankPoint( benchmark::State &state ) {
	std::string error;
	auto		game = StartThree( 3, error );
	if ( game == nullptr ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	AIRoutePlanner &routes = g_ComputerOpponentManager.FindAIPlayer( COMPUTER )->GetRoutePlanner();
	const Q_Vector	from = g_PlayerManager.GetPlayer( COMPUTER )->startPosition;
	const Q_Vector	target = g_PlayerManager.GetPlayer( ENEMY )->startPosition;
	bool			found = false;
	for ( auto _ : state ) {
		Q_Vector out;
		found = routes.FindFlankPoint( from, target, GetDefaultPathRequest(), out );
		benchmark::DoNotOptimize( out );
	}
	state.counters["found"] = found ? 1.0 : 0.0;
	// Read after the loop, so it shows the planner's list as the last search left it.
	state.counters["candidates"] = static_cast<double>( routes.GetCandidates().size() );
	game->Stop();
}
BENCHMARK( BM_FindFlankPoint )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_BattleGearScan( benchmark::State &state ) {
	std::string error;
	auto		game = StartThree( 125, error );
	if ( game == nullptr ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	ComputerPlayer &player = *g_ComputerOpponentManager.FindAIPlayer( COMPUTER );
	// Turned on by hand, so the scan does not depend on what the level or the computer player
	// chose for this switch.
	player.SetSwitch( SWITCH_BATTLE_GEAR_USAGE, true );
	for ( auto _ : state ) {
		// The game is not stepped between rounds, so what the scan meets changes only through
		// Update itself.
		player.GetBattleGearPlanner().Update( 0 );
	}
	state.counters["units"] = static_cast<double>( game->CountUnits() );
	game->Stop();
}
BENCHMARK( BM_BattleGearScan )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
