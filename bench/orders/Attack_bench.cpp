#include <benchmark/benchmark.h>

#include <vector>

#include "bench/units/MovementWorld.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"

// The attack suborders of one step of 500 against 500 soldiers standing in facing pairs, each striking its
// opposite with an attack-unit suborder. The units' motion runs outside the timing.
static void BM_AttackSubordersFiveHundredAgainstFiveHundred( benchmark::State &state ) {
	MovementWorld world;
	g_OrderPool.Create();
	g_SuborderPool.CreateSuborders();
	InstallUnitOrderAdapter();
	std::vector<Unit *> units;
	for ( uint32_t i = 0; units.size() < 1000u && i < 4000u; i++ ) {
		const float x = 60.0f + static_cast<float>( i % 50 ) * 6.0f;
		const float y = 40.0f + static_cast<float>( i / 50 ) * 6.0f;
		if ( !MovementWorld::Walkable( x, y ) || !MovementWorld::Walkable( x + 1.2f, y ) ) {
			continue;
		}
		Unit *a = world.Soldier( x, y );
		Unit *b = world.Soldier( x + 1.2f, y );
		if ( a == nullptr || b == nullptr ) {
			continue;
		}
		b->player = 1;
		units.push_back( a );
		units.push_back( b );
	}
	auto issue = []( Unit *u, Unit *target ) {
		g_SuborderPool.IssueAttackUnitSuborder( u, target->GetObjectHandle().word, true, false, ISSUE_REPLACE, false, -1 );
	};
	for ( size_t i = 0; i + 1 < units.size(); i += 2 ) {
		issue( units[i], units[i + 1] );
		issue( units[i + 1], units[i] );
	}
	size_t attacking = 0;
	for ( auto _ : state ) {
		state.PauseTiming();
		world.realTime += 100;
		g_GameClock.Step( world.realTime );
		const uint32_t now = g_GameClock.GetGameTime();
		for ( size_t i = 0; i < units.size(); i++ ) {
			UnitState *s = GetUnitState( units[i] );
			if ( s->GetCurrentSuborder() == nullptr ) {
				issue( units[i], units[i ^ 1u] );
			}
			units[i]->UpdateMovement( now );
		}
		state.ResumeTiming();
		attacking = 0;
		for ( Unit *u : units ) {
			UnitSuborder *sub = GetUnitState( u )->GetCurrentSuborder();
			if ( sub != nullptr ) {
				sub->ProcessSuborder();
				attacking += sub->type == UNITSUBORDER_ATTACK_UNIT ? 1u : 0u;
			}
		}
	}
	state.counters["units"] = static_cast<double>( units.size() );
	state.counters["attacking"] = static_cast<double>( attacking );
	for ( Unit *u : units ) {
		g_UnitManager.DeleteUnit( u );
	}
	UninstallUnitOrderAdapter();
	ResetAllUnitStates();
	g_OrderPool.Destroy();
	g_SuborderPool.DestroySuborders();
}
BENCHMARK( BM_AttackSubordersFiveHundredAgainstFiveHundred )
	->Unit( benchmark::kMicrosecond )
	->Iterations( 200 )
	->Repetitions( 5 )
	->ReportAggregatesOnly( true );
