// The scripts' per-step cost: the scheduler's walk over parked calls, with and without resuming them,
// and one interface's event pass over records that do not hold. The entries are the program's own
// functions, so no library is loaded.

#include <benchmark/benchmark.h>

#include "app/GameClock.h"
#include "base/Q_CpuInfo.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"

namespace {

constexpr int CALLS = 100;

// Parks once, in a wait far longer than the benchmark, so a step finds the call still waiting.
void WaitLong( BattleScriptInterface *s ) {
	s->WaitGameTime( 1.0e6f );
}

// A wait of zero is over by the next step, so each step resumes the call and it parks again. The
// loop has no exit: the call ends only when KillParkedCalls removes it.
void WaitEveryStep( BattleScriptInterface *s ) {
	for ( ;; ) {
		s->WaitGameTime( 0.0f );
	}
}

// Brings up the global clock, script manager and scheduler for one benchmark, then starts CALLS
// copies of the entry; a null entry starts none, which the event benchmark uses.
struct Runtime {
	explicit Runtime( BattleScriptInterface::SetupFunc entry ) {
		SetFloatingPointMode();
		g_GameClock.Clear();
		g_ScriptManager.Init();
		g_ScriptThreadScheduler.Init();
		iface.Init();
		for ( int i = 0; entry != nullptr && i < CALLS; i++ ) {
			g_ScriptThreadScheduler.RunCall( entry, &iface );
		}
	}
	~Runtime() {
		// The parked calls were given a pointer to iface, so they go first, while iface and the
		// scheduler still exist.
		g_ScriptThreadScheduler.KillParkedCalls( &iface );
		g_ScriptThreadScheduler.Kill();
		g_ScriptManager.Kill();
	}
	BattleScriptInterface iface;
};

void BM_StepOverParkedCalls( benchmark::State &state ) {
	Runtime runtime( WaitLong );
	for ( auto _ : state ) {
		g_ScriptThreadScheduler.Step();
	}
	// Should read 100; a lower value means that calls ended and the steps walked a shorter list.
	state.counters["parked"] = static_cast<double>( g_ScriptThreadScheduler.GetParkedCount() );
}
BENCHMARK( BM_StepOverParkedCalls )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_StepResumingParkedCalls( benchmark::State &state ) {
	Runtime runtime( WaitEveryStep );
	for ( auto _ : state ) {
		g_ScriptThreadScheduler.Step();
	}
	state.counters["parked"] = static_cast<double>( g_ScriptThreadScheduler.GetParkedCount() );
}
BENCHMARK( BM_StepResumingParkedCalls )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_EventPassOverFailingRecords( benchmark::State &state ) {
	Runtime runtime( nullptr );
	for ( unsigned int i = 0; i < 1000; i++ ) {
		// The clock was just cleared and the timers are a million seconds long, so none runs out
		// and all 1000 records are tested in each pass.
		runtime.iface.RegisterCountdownGameTimer( i, 1.0e6f );
	}
	for ( auto _ : state ) {
		runtime.iface.Update();
	}
	state.counters["records"] = static_cast<double>( runtime.iface.GetEvents().size() );
}
BENCHMARK( BM_EventPassOverFailingRecords )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
