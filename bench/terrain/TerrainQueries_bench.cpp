#include <benchmark/benchmark.h>

#include <vector>

#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "terrain/Q_Terrain.h"
#include "tools/TerrainWriter.h"

namespace {

// A 256 x 256-cell terrain of rolling heights, loaded through the reader.
Q_Terrain &BenchTerrain() {
	static Q_Terrain terrain;
	static bool		 loaded = false;
	if ( !loaded ) {
		TerrainForm form;
		form.cellSize = 2.0f;
		form.worldWidth = form.worldHeight = 512.0f;
		std::vector<float> heights( 257 * 257 );
		uint32_t		   x = 1;
		for ( float &h : heights ) {
			x = x * 1103515245u + 12345u;
			h = static_cast<float>( ( x >> 16 ) % 100 ) * 0.1f;
		}
		FillTerrainVertices( form, heights );
		form.composition.data.assign( 257 * 257, 0 );
		form.extension.values.assign( 16, 0 );
		form.tileWidth = form.tileHeight = 32;
		TerrainTextureChannelForm channel; // patches of 4 cells
		channel.indices.assign( 64 * 64, -1 );
		form.channels.push_back( channel );
		const std::vector<uint8_t> bytes = TerrainBytes( form );
		Q_File					   file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		loaded = terrain.ReadFromFile( file );
	}
	return terrain;
}

float Uniform( uint32_t &state, float range ) {
	state = state * 1664525u + 1013904223u;
	return static_cast<float>( state >> 8 ) * ( 1.0f / 16777216.0f ) * range;
}

void BM_GetHeightAt( benchmark::State &state ) {
	Q_Terrain		  &terrain = BenchTerrain();
	std::vector<float> points( 2000000 );
	uint32_t		   seed = 7;
	for ( float &p : points ) {
		p = Uniform( seed, 512.0f );
	}
	size_t i = 0;
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( terrain.GetHeightAt( points[i], points[i + 1] ) );
		i += 2;
		if ( i >= points.size() ) {
			i = 0;
		}
	}
}
BENCHMARK( BM_GetHeightAt );

void BM_IntersectSegment( benchmark::State &state ) {
	Q_Terrain				  &terrain = BenchTerrain();
	std::vector<Q_LineSegment> segments;
	uint32_t				   seed = 11;
	for ( int k = 0; k < 4096; k++ ) {
		const float x = Uniform( seed, 460.0f ) + 25.0f;
		const float y = Uniform( seed, 460.0f ) + 25.0f;
		const float a = Uniform( seed, 6.2831853f );
		segments.emplace_back( x, y, 30.0f, x + 50.0f * std::cos( a ), y + 50.0f * std::sin( a ), -5.0f );
	}
	size_t i = 0;
	for ( auto _ : state ) {
		Q_Vector hit;
		benchmark::DoNotOptimize( terrain.IntersectSegment( segments[i], hit, nullptr ) );
		i = ( i + 1 ) & 4095;
	}
}
BENCHMARK( BM_IntersectSegment );

} // namespace
