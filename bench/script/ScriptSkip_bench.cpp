// A player's skip through a cut-scene in a headless game on the sample level: the cut-scene's event call
// (CinematicBegin, 50 waits of a second with a text line each, CinematicEnd) is parked in its first wait, then
// the step that takes the skip is timed; the call must have ended in it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "base/Q_Engine.h"
#include "base/Q_String.h"
#include "qz/SourceDir.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"

static Q_EngineLibraryStarter s_skipLibraryStarter;

namespace {

constexpr int WAITS = 50;
int			  s_Ended = 0;

void CutScene( BattleScriptInterface *s, BSEvent, unsigned int, unsigned int ) {
	Q_String line;
	line.AssignNarrow( "The gate must hold." );
	s->CinematicBegin();
	for ( int i = 0; i < WAITS; i++ ) {
		s->CinematicTextAddLine( line, 1000 );
		s->WaitGameTime( 1.0f );
	}
	s->CinematicEnd();
	s_Ended++;
}

// A fresh data folder and a started headless game on the sample level, its first step taken; false (the bench
// skipped with the reason) when either fails.
bool StartSampleGame( benchmark::State &state, std::string &data, HeadlessGame &game ) {
	data = ( std::filesystem::temp_directory_path() / ( "qz_script_skip_bench_" + std::to_string( std::random_device{}() ) ) ).string();
	std::string error;
	if ( !BuildSampleData( QZ_SOURCE_DIR "/content", data, error ) ) {
		state.SkipWithError( error.c_str() );
		return false;
	}
	HeadlessGameOptions o;
	o.dataDir = data;
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 0;
	o.seed = 11;
	o.aiOff = true;
	if ( !game.Start( o, error ) || !game.Step() ) {
		state.SkipWithError( "the game did not start" );
		return false;
	}
	return true;
}

void BM_UserSkipThroughACutSceneOf50Waits( benchmark::State &state ) {
	std::string			  data;
	HeadlessGame		  game;
	BattleScriptInterface iface;
	if ( !StartSampleGame( state, data, game ) ) {
		return;
	}
	iface.Init();
	iface.SetEventFunction( CutScene );
	g_ScriptManager.SetUserSkipEnabled( true );
	s_Ended = 0;
	int started = 0;
	for ( auto _ : state ) {
		state.PauseTiming();
		iface.CallEvent( BSE_COUNTDOWN_GAME_TIMER, 0, 0 );
		started++;
		game.Step();
		g_ScriptManager.RequestUserSkip();
		state.ResumeTiming();
		game.Step();
	}
	if ( s_Ended != started ) {
		state.SkipWithError( "a skip did not end its cut-scene in its step" );
	}
	state.counters["ended"] = static_cast<double>( s_Ended );
	g_ScriptThreadScheduler.KillParkedCalls( &iface );
	game.Stop();
	std::error_code ignored;
	std::filesystem::remove_all( data, ignored );
}
BENCHMARK( BM_UserSkipThroughACutSceneOf50Waits )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// The same game's step with the cut-scene parked in a wait and no skip: what the step costs without the skip.
void BM_StepWithACutSceneParked( benchmark::State &state ) {
	std::string			  data;
	HeadlessGame		  game;
	BattleScriptInterface iface;
	if ( !StartSampleGame( state, data, game ) ) {
		return;
	}
	iface.Init();
	iface.SetEventFunction( CutScene );
	iface.CallEvent( BSE_COUNTDOWN_GAME_TIMER, 0, 0 );
	game.Step();
	for ( auto _ : state ) {
		game.Step();
	}
	g_ScriptThreadScheduler.KillParkedCalls( &iface );
	game.Stop();
	std::error_code ignored;
	std::filesystem::remove_all( data, ignored );
}
BENCHMARK( BM_StepWithACutSceneParked )->Unit( benchmark::kMillisecond )->Iterations( 40 )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
