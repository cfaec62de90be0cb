/*
 * Times the order system on its own: taking and returning pool records, running idle orders, and
 * queueing and finishing moves. The first benchmark needs only g_OrderPool, while the other two
 * build a ThousandUnits, which swaps in its own unit type table, creates the pools, installs the
 * order adapter and then fills the unit manager. All of that is global state, so only one such
 * world may exist at a time.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "app/GameRandom.h"
#include "database/DatLoader.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"

namespace {

// 1000 real units of one type behind the installed orders, for the duration of one benchmark.
class ThousandUnits {
public:
	ThousandUnits() {
		for ( int32_t t = 0; t < 80; t++ ) {
			UnitTypeRecord &r = types[t];
			r.present = t == 1 ? 1 : 0;
			r.field40 = 100;
			r.field13 = 10.0f;
			r.field6 = r.field7 = r.field17 = -1;
			r.field27 = r.field28 = r.field29 = r.field30 = -1;
			r.field50 = r.field51 = r.field71 = -1;
		}
		// The global table is pointed at the member array types, so the old pointer and length are
		// kept for the destructor; otherwise the table would point into a destroyed object.
		savedTable = g_DatabaseTables[24];
		savedLength = g_DatabaseTableLengths[24];
		g_DatabaseTables[24] = types;
		g_DatabaseTableLengths[24] = 80;
		ReseedGameRandom( 1 );
		g_UnitServices = {};
		g_OrderPool.Create();
		g_SuborderPool.CreateSuborders();
		InstallUnitOrderAdapter();
		g_UnitManager.Init();
		// Units stand one apart in rows of 40 and are dealt out to eight players: i = 85 stands at
		// x = 5, y = 2 and belongs to player 5.
		for ( uint32_t i = 0; i < UnitManagerClass::NUM_UNITS; i++ ) {
			Q_Matrix m;
			m.SetTranslationXYZ( static_cast<float>( i % 40 ), static_cast<float>( i / 40 ), 0.0f );
			units.push_back( g_UnitManager.CreateUnit( 1, static_cast<int32_t>( i % 8 ), m, 1.0f, -1, false ) );
		}
	}
	~ThousandUnits() {
		// Units go first, while the adapter and the pools their orders came from still exist.
		g_UnitManager.Kill();
		UninstallUnitOrderAdapter();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
		g_DatabaseTables[24] = savedTable;
		g_DatabaseTableLengths[24] = savedLength;
	}

	std::vector<Unit *> units;

private:
	UnitTypeRecord	types[80] = {};
	DatabaseRecord *savedTable = nullptr;
	uint32_t		savedLength = 0;
};

} // namespace

// 10000 order records taken from the free list and returned.
static void BM_AllocFreeTenThousandPairs( benchmark::State &state ) {
	g_OrderPool.Create();
	for ( auto _ : state ) {
		for ( int32_t i = 0; i < ORDER_POOL_SIZE; i++ ) {
			UnitOrder *order = g_OrderPool.AllocOrder();
			benchmark::DoNotOptimize( order );
			// Each record is returned before the next is taken, so the loop holds one at a time
			// and measures the pair, not a pool running empty.
			g_OrderPool.FreeOrder( order );
		}
	}
	g_OrderPool.Destroy();
}
BENCHMARK( BM_AllocFreeTenThousandPairs )->Unit( benchmark::kMicrosecond );

// One behaviour step of 1000 idle units: each runs its idle order.
static void BM_RunOrdersThousandIdle( benchmark::State &state ) {
	ThousandUnits world;
	for ( auto _ : state ) {
		for ( Unit *unit : world.units ) {
			GetUnitState( unit )->RunOrders();
		}
	}
}
BENCHMARK( BM_RunOrdersThousandIdle )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// 1000 units each queue five moves and finish them again, back to the resting order.
static void BM_IssueAndFinishFiveOrdersThousandUnits( benchmark::State &state ) {
	ThousandUnits world;
	for ( auto _ : state ) {
		for ( Unit *unit : world.units ) {
			for ( int32_t i = 0; i < 5; i++ ) {
				g_OrderPool.IssueMoveTo( unit, static_cast<float>( i ), 3.0f, 0.0f, false, false, ISSUE_QUEUE, false );
			}
			UnitState *unitState = GetUnitState( unit );
			// As many finishes as moves issued: without them the queues would grow with each
			// iteration until the pool had no records left.
			for ( int32_t i = 0; i < 5; i++ ) {
				unitState->FinishCurrentOrder( false );
			}
		}
	}
}
BENCHMARK( BM_IssueAndFinishFiveOrdersThousandUnits )->Unit( benchmark::kMicrosecond );
