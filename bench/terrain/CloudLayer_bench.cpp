#include <benchmark/benchmark.h>

#include <vector>

#include "base/Q_CpuInfo.h"
#include "terrain/CloudLayer.h"

namespace {

// The texel pass of a cloud rebuild over a 256 x 256 grey-noise base, in the game's rounding mode.
void BM_CloudLayerRebuild256( benchmark::State &state ) {
	SetFloatingPointMode();
	const uint32_t		  size = 256;
	std::vector<uint32_t> base( size * size );
	std::vector<uint32_t> out( size * size );
	uint32_t			  x = 1;
	for ( uint32_t &t : base ) {
		x = x * 1103515245u + 12345u;
		const uint32_t g = ( x >> 16 ) & 0xFFu;
		t = 0xFF000000u | g * 0x010101u;
	}
	CloudLayer layer;
	layer.BuildTable( 0.99f );
	layer.Update( 0.5f, true );
	for ( auto _ : state ) {
		layer.RebuildPixels( reinterpret_cast<const uint8_t *>( base.data() ), size * 4,
							 reinterpret_cast<uint8_t *>( out.data() ), size * 4, size, size );
		benchmark::DoNotOptimize( out.data() );
	}
}
BENCHMARK( BM_CloudLayerRebuild256 );

} // namespace
