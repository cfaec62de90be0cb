// The unit waits of the scripts in a headless game on the sample level: one scheduler step over 100 parked waits
// (arrival, facing and idle in turn) that do not hold, and over 100 that hold, each resumed and parked again.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_Engine.h"
#include "qz/SourceDir.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptThreadScheduler.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

static Q_EngineLibraryStarter s_waitsLibraryStarter;

namespace {

constexpr int	   WAIT_SCRIPTS = 100;
constexpr uint32_t WAITING_SOLDIER = 5;

struct WaitTarget {
	uint32_t unit;
	float	 x, y;
};

std::vector<WaitTarget> s_Targets;
size_t					s_NextTarget = 0;

// The record a unit wait parks on, as the wait exports build it: the unit, then the point (and the arrival's
// tolerance).
ScriptEvent *WaitRecord( uint32_t kind, const WaitTarget &t ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( t.unit );
	if ( kind != BSE_UNIT_IDLE ) {
		g_ScriptEventParams.PutFloat( t.x );
		g_ScriptEventParams.PutFloat( t.y );
	}
	if ( kind == BSE_UNIT_ARRIVED ) {
		g_ScriptEventParams.PutFloat( 0.5f );
	}
	e->SetParams( kind );
	return e;
}

// Each call takes the next target and waits on it for ever: arrival, facing and idle in turn.
void WaitOnTarget( BattleScriptInterface * ) {
	const size_t	 i = s_NextTarget++;
	const WaitTarget t = s_Targets[i % s_Targets.size()];
	const uint32_t	 kinds[3] = { BSE_UNIT_ARRIVED, BSE_UNIT_FACING, BSE_UNIT_IDLE };
	for ( ;; ) {
		g_ScriptThreadScheduler.Park( WaitRecord( kinds[i % 3], t ) );
	}
}

struct WaitGame {
	std::string			  data;
	HeadlessGame		  game;
	BattleScriptInterface iface;
	bool				  started = false;

	// 100 soldiers of the first player; moving ones walk to the far corner, the others stand.
	explicit WaitGame( bool moving ) {
		data = ( std::filesystem::temp_directory_path() / ( "qz_script_wait_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", data, error ) ) {
			std::fprintf( stderr, "script wait bench: %s\n", error.c_str() );
			return;
		}
		HeadlessGameOptions o;
		o.dataDir = data;
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 0;
		o.seed = 11;
		o.aiOff = true;
		if ( !game.Start( o, error ) || !game.Step() ) {
			std::fprintf( stderr, "script wait bench: %s\n", error.c_str() );
			return;
		}
		iface.Init();
		s_Targets.clear();
		s_NextTarget = 0;
		for ( int i = 0; i < WAIT_SCRIPTS; i++ ) {
			uint32_t	id = 0;
			const float x = 30.0f + 3.0f * static_cast<float>( i % 10 ), y = 80.0f + 3.0f * static_cast<float>( i / 10 );
			iface.UnitCreateAtLocation( WAITING_SOLDIER, 0, id, x, y, false );
			Unit *u = g_UnitManager.GetUnitByHandleWord( id );
			if ( u == nullptr ) {
				continue;
			}
			WaitTarget t{ id, u->position.x, u->position.y };
			if ( moving ) {
				iface.UnitMovePosition( id, 230.0f, 30.0f, false, false, false, true );
				t.x = 230.0f;
				t.y = 30.0f;
			} else {
				Q_Vector facing;
				u->GetFacingDirection( facing, false );
				if ( i % 3 == 1 ) {
					t.x += 5.0f * facing.x;
					t.y += 5.0f * facing.y;
				}
			}
			s_Targets.push_back( t );
		}
		if ( s_Targets.empty() || !game.Step() ) {
			return;
		}
		for ( int i = 0; i < WAIT_SCRIPTS; i++ ) {
			g_ScriptThreadScheduler.RunCall( WaitOnTarget, &iface );
		}
		started = true;
	}
	~WaitGame() {
		g_ScriptThreadScheduler.KillParkedCalls( &iface );
		game.Stop();
		std::error_code ignored;
		std::filesystem::remove_all( data, ignored );
	}
};

void StepOverWaits( benchmark::State &state, bool moving ) {
	WaitGame g( moving );
	if ( !g.started ) {
		state.SkipWithError( "the game did not start" );
		return;
	}
	for ( auto _ : state ) {
		g_ScriptThreadScheduler.Step();
	}
	state.counters["parked"] = static_cast<double>( g_ScriptThreadScheduler.GetParkedCount() );
	state.counters["targets"] = static_cast<double>( s_Targets.size() );
}

// The parked count must stay 100 in both: the held waits park again at once.
void BM_StepOverUnitWaitsThatDoNotHold( benchmark::State &state ) {
	StepOverWaits( state, true );
}
BENCHMARK( BM_StepOverUnitWaitsThatDoNotHold )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_StepResumingUnitWaitsThatHold( benchmark::State &state ) {
	StepOverWaits( state, false );
}
BENCHMARK( BM_StepResumingUnitWaitsThatHold )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
