/*
 * Times raw draws, draws within a range and reseeding of Q_Random. The draw benchmarks make 1024
 * calls per iteration and report each as an item, which spreads the loop's own cost.
 */
#include "base/Q_Random.h"

#include <benchmark/benchmark.h>

namespace {

// Includes one state regeneration every 624 draws.
void BM_RandomNext( benchmark::State &state ) {
	Q_Random r;
	uint32_t sum = 0;
	for ( auto _ : state ) {
		// With a regeneration every 624 draws, 1024 draws include one or two of them, about 1.64
		// on average.
		for ( int i = 0; i < 1024; i++ ) {
			sum += r.Next();
		}
		benchmark::DoNotOptimize( sum );
	}
	state.SetItemsProcessed( state.iterations() * 1024 );
}

void BM_RandomGetIntInRange( benchmark::State &state ) {
	Q_Random r;
	int32_t	 sum = 0;
	for ( auto _ : state ) {
		for ( int i = 0; i < 1024; i++ ) {
			// The bounds lie evenly around zero, so the draws largely cancel and the signed sum
			// does not climb quickly.
			sum += r.GetIntInRange( -100, 100 );
		}
		benchmark::DoNotOptimize( sum );
	}
	state.SetItemsProcessed( state.iterations() * 1024 );
}

void BM_RandomGetFloatInRange( benchmark::State &state ) {
	Q_Random r;
	float	 sum = 0.0f;
	for ( auto _ : state ) {
		for ( int i = 0; i < 1024; i++ ) {
			sum += r.GetFloatInRange( -1.0f, 1.0f );
		}
		benchmark::DoNotOptimize( sum );
	}
	state.SetItemsProcessed( state.iterations() * 1024 );
}

void BM_RandomSeed( benchmark::State &state ) {
	Q_Random r;
	uint32_t seed = 1;
	for ( auto _ : state ) {
		r.Seed( seed++ );
		// Drawing once after seeding also counts any state generation left until the first draw.
		benchmark::DoNotOptimize( r.Next() );
	}
}

} // namespace

BENCHMARK( BM_RandomNext );
BENCHMARK( BM_RandomGetIntInRange );
BENCHMARK( BM_RandomGetFloatInRange );
BENCHMARK( BM_RandomSeed );
