#include <benchmark/benchmark.h>

#include <vector>

#include "bench/units/MovementWorld.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"

namespace {

// A walkable goal about forty away from the unit's slot in the block, alternating east and west.
bool ChooseGoal( uint32_t i, const Q_Vector &from, Q_Vector &goal ) {
	const float dx = ( i % 2 == 0 ) ? 40.0f : -40.0f;
	for ( int32_t tries = 0; tries < 8; tries++ ) {
		goal.Set( from.x + dx, from.y + static_cast<float>( tries ) * 3.0f, 0.0f );
		if ( goal.x > 2.0f && goal.y > 2.0f && goal.x < 500.0f && goal.y < 500.0f && MovementWorld::Walkable( goal.x, goal.y ) ) {
			return true;
		}
	}
	return false;
}

} // namespace

// The order and suborder work of one step of 1000 units walking under move orders with planned paths: each
// unit's behaviour state (its move order, its move suborder following the path). The units' motion and the
// new orders of units that arrived run outside the timing.
static void BM_OrderStepThousandWalking( benchmark::State &state ) {
	MovementWorld world;
	g_OrderPool.Create();
	g_SuborderPool.CreateSuborders();
	InstallUnitOrderAdapter();
	std::vector<Unit *> units;
	for ( uint32_t i = 0; units.size() < 1000u && i < 4000u; i++ ) {
		const float x = 60.0f + static_cast<float>( i % 50 ) * 6.0f;
		const float y = 40.0f + static_cast<float>( i / 50 ) * 6.0f;
		if ( !MovementWorld::Walkable( x, y ) ) {
			continue;
		}
		if ( Unit *u = world.Soldier( x, y ) ) {
			units.push_back( u );
		}
	}
	auto issue = []( Unit *u, uint32_t i ) {
		Q_Vector goal;
		if ( ChooseGoal( i, u->position, goal ) ) {
			g_OrderPool.IssueMove( u, goal, true, false, ISSUE_REPLACE, false );
		}
	};
	for ( uint32_t i = 0; i < units.size(); i++ ) {
		issue( units[i], i );
	}
	world.Step();
	world.Step();
	uint32_t round = 0;
	for ( auto _ : state ) {
		state.PauseTiming();
		world.realTime += 100;
		g_GameClock.Step( world.realTime );
		const uint32_t now = g_GameClock.GetGameTime();
		for ( uint32_t i = 0; i < units.size(); i++ ) {
			if ( GetUnitState( units[i] )->GetCurrentOrderType() == UNITORDER_IDLE ) {
				issue( units[i], i + round );
			}
			units[i]->UpdateMovement( now );
		}
		round++;
		state.ResumeTiming();
		for ( Unit *u : units ) {
			GetUnitState( u )->ProcessState();
		}
	}
	state.counters["units"] = static_cast<double>( units.size() );
	for ( Unit *u : units ) {
		g_UnitManager.DeleteUnit( u );
	}
	UninstallUnitOrderAdapter();
	ResetAllUnitStates();
	g_OrderPool.Destroy();
	g_SuborderPool.DestroySuborders();
}
BENCHMARK( BM_OrderStepThousandWalking )->Unit( benchmark::kMicrosecond )->Iterations( 200 )->Repetitions( 5 )->ReportAggregatesOnly( true );
