#include "base/Q_CpuInfo.h"
#include "render/animation/Q_AnimationClock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One key search on 64 evenly spaced keys, at positions spread over the whole table.
void BM_FindKeysEvenKeys( benchmark::State &state ) {
	SetFloatingPointMode();
	std::vector<float> times( 64 );
	for ( int i = 0; i < 64; i++ ) {
		times[i] = static_cast<float>( i ) / 63.0f;
	}
	times[63] = 1.0f;
	Q_AnimationClock clock;
	clock.Init( 64, 1.0f, times.data() );
	float positions[97];
	for ( int i = 0; i < 97; i++ ) {
		positions[i] = static_cast<float>( i ) / 96.0f;
	}
	int		 next = 0;
	uint32_t sum = 0;
	for ( auto _ : state ) {
		clock.position = positions[next];
		clock.FindKeys();
		sum += clock.keyA;
		next = next == 96 ? 0 : next + 1;
		benchmark::DoNotOptimize( sum );
	}
}
BENCHMARK( BM_FindKeysEvenKeys );

// A looping clock advanced by one 16 ms frame with the key search.
void BM_AdvanceLooping( benchmark::State &state ) {
	SetFloatingPointMode();
	std::vector<float> times( 64 );
	for ( int i = 0; i < 64; i++ ) {
		times[i] = static_cast<float>( i ) / 63.0f;
	}
	times[63] = 1.0f;
	Q_AnimationClock clock;
	clock.speed = 1.0f;
	clock.Init( 64, 1.3f, times.data() );
	clock.playing = 1;
	clock.looping = 1;
	uint32_t now = 0;
	for ( auto _ : state ) {
		now += 16;
		clock.Advance( now, true );
		benchmark::DoNotOptimize( clock.keyFactor );
	}
}
BENCHMARK( BM_AdvanceLooping );

} // namespace
