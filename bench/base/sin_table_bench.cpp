/*
 * Times the table-based sine and cosine functions over 1024 arguments per iteration. The lookup is
 * a template parameter, so three functions share one benchmark body, and the tables are built
 * before the first lookup.
 */
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"

#include <benchmark/benchmark.h>

#include <cfenv>

namespace {

// Angles spread over several turns of both signs, in the lockstep mode.
template <float ( *Lookup )( float )>
void BM_TableLookup( benchmark::State &state ) {
	BuildSinCosTables();
	std::fenv_t saved;
	// Saved before the mode changes and restored at the end, so benchmarks run later in the
	// process do not inherit it.
	std::fegetenv( &saved );
	SetFloatingPointMode();
	float angles[1024];
	for ( int i = 0; i < 1024; i++ ) {
		// Runs from about -18.995 to 18.958 radians, some three turns each way.
		angles[i] = ( static_cast<float>( i ) - 512.0f ) * 0.0371f;
	}
	float sum = 0.0f;
	for ( auto _ : state ) {
		for ( float a : angles ) {
			sum += Lookup( a );
		}
		benchmark::DoNotOptimize( sum );
	}
	state.SetItemsProcessed( state.iterations() * 1024 );
	std::fesetenv( &saved );
}

void BM_TableSinTenths( benchmark::State &state ) {
	BuildSinCosTables();
	float	sum = 0.0f;
	int32_t i = -7200;
	for ( auto _ : state ) {
		for ( int k = 0; k < 1024; k++ ) {
			// Arguments go from -7200 to 6099 in steps of 13.
			sum += TableSinTenths( i + k * 13 );
		}
		benchmark::DoNotOptimize( sum );
	}
	state.SetItemsProcessed( state.iterations() * 1024 );
}

} // namespace

BENCHMARK_TEMPLATE( BM_TableLookup, TableSin )->Name( "TableSin" );
BENCHMARK_TEMPLATE( BM_TableLookup, TableCos )->Name( "TableCos" );
BENCHMARK_TEMPLATE( BM_TableLookup, TableSinCoarse )->Name( "TableSinCoarse" );
BENCHMARK( BM_TableSinTenths );
