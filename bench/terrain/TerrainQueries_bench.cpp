/*
 * Times height lookups, segment intersections and visibility passes over terrain generated in
 * memory. A form is filled, serialized to bytes and read back, and the resulting terrain stays in
 * static storage for later calls to share. Each benchmark fetches its terrain and prepares its
 * inputs before its loop, so neither cost is timed. Query inputs come from fixed seeds, so every
 * run asks the same questions.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "base/Q_File.h"
#include "base/Q_Frustum.h"
#include "base/Q_Matrix.h"
#include "base/Q_Random.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "tools/TerrainWriter.h"

namespace {

// Texture handles are ( index + 1 ); nothing is counted.
Q_TerrainTexture BenchTexture( int32_t index, void * ) {
	// Adding one keeps the handle of index 0 from being null.
	return reinterpret_cast<Q_TerrainTexture>( static_cast<intptr_t>( index + 1 ) );
}
void DropTexture( Q_TerrainTexture, void * ) {}

// A 256 x 256-cell terrain of rolling heights, loaded through the reader.
Q_Terrain &BenchTerrain( uint32_t patch = 4 ) {
	// Slot 0 holds the terrain for patch size 4 and slot 1 that for any other size, so a third
	// size would need its own slot or it would get whatever slot 1 already holds.
	static Q_Terrain terrains[2];
	static bool		 loaded[2] = { false, false };
	Q_Terrain		&terrain = terrains[patch == 4 ? 0 : 1];
	if ( !loaded[patch == 4 ? 0 : 1] ) {
		TerrainForm form;
		form.cellSize = 2.0f;
		form.worldWidth = form.worldHeight = 512.0f;
		// Vertices outnumber cells by one along each side: 256 cells of size 2 span 512 units and
		// need 257 x 257 heights.
		std::vector<float> heights( 257 * 257 );
		uint32_t		   x = 1;
		for ( float &h : heights ) {
			// Unsigned wrap-around is intended here. The upper bits are used because the low bits
			// of such a generator repeat quickly; heights come out from 0 to 9.9.
			x = x * 1103515245u + 12345u;
			h = static_cast<float>( ( x >> 16 ) % 100 ) * 0.1f;
		}
		FillTerrainVertices( form, heights );
		form.composition.data.assign( 257 * 257, 0 );
		form.extension.values.assign( 16, 0 );
		form.tileWidth = form.tileHeight = 32;
		TerrainTextureChannelForm channel; // patches of the granularity, eight textures in turn
		channel.across = channel.down = patch;
		const uint32_t side = 256 / patch;
		for ( uint32_t i = 0; i < side * side; i++ ) {
			// As 5 and 8 share no factor, the sequence runs 0, 5, 2, 7, 4, 1, 6, 3 and uses all
			// eight textures before repeating.
			channel.indices.push_back( ( i * 5 ) % 8 );
		}
		form.channels.push_back( channel );
		TerrainCoordinateSetForm set;
		set.coordinates.assign( 25 * 2, 0.0f );
		form.sets.push_back( set );
		TerrainMaterialSlotForm slot;
		slot.stageChannels = { 0 };
		slot.stageSets = { 0 };
		slot.material = TerrainMaterialHeader( 2.0f );
		form.materials.push_back( slot );
		terrain.SetTextureSource( { &BenchTexture, &DropTexture, nullptr } );
		const std::vector<uint8_t> bytes = TerrainBytes( form );
		Q_File					   file;
		// The buffer is declared before the file object and so outlives it.
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		loaded[patch == 4 ? 0 : 1] = terrain.ReadFromFile( file );
	}
	return terrain;
}

float Uniform( uint32_t &state, float range ) {
	// The top 24 bits fit a float exactly; dividing them by 2^24 gives a fraction from 0 up to,
	// but not including, 1.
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
		// The point count is even and i moves by two, so i + 1 stays in range until the wrap.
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
		// Each segment starts at 30, above the highest terrain at 9.9, and ends at -5, below the
		// lowest at 0, so it passes through the whole height range. Its end lies 50 units away
		// across the ground and can fall past the terrain's edge, between -25 and 535.
		segments.emplace_back( x, y, 30.0f, x + 50.0f * std::cos( a ), y + 50.0f * std::sin( a ), -5.0f );
	}
	size_t i = 0;
	for ( auto _ : state ) {
		Q_Vector hit;
		benchmark::DoNotOptimize( terrain.IntersectSegment( segments[i], hit, nullptr ) );
		// The mask works as a wrap only because the segment count, 4096, is a power of two.
		i = ( i + 1 ) & 4095;
	}
}
BENCHMARK( BM_IntersectSegment );

// The visibility pass with the whole terrain in view: 64 sub-quadtrees of 32 x 32 cells, patches of
// 4 cells (4096 patches) or 8 cells (1024).
void BM_UpdateVisibility( benchmark::State &state ) {
	Q_Terrain	  &terrain = BenchTerrain( static_cast<uint32_t>( state.range( 0 ) ) );
	const Q_Vector eye( 256.0f, 256.0f, 2000.0f );
	Q_Matrix	   view;
	// The view looks straight down the z axis, so y serves as the up vector; z would be parallel
	// to the view direction and give no sideways axis.
	Q_Rasterizer::BuildLookAtMatrix( view, eye, Q_Vector( 256.0f, 256.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
	Q_Frustum frustum;
	frustum.BuildForView( view, eye, 1.0f, 10000.0f, 1.0f, 1.0f );
	for ( auto _ : state ) {
		terrain.UpdateVisibility( frustum );
		benchmark::DoNotOptimize( terrain.GetVisiblePatches().GetCount() );
	}
	// Taken from the last pass, this shows whether the whole terrain was in view: 4096 for patches
	// of 4, 1024 for patches of 8.
	state.counters["patches"] = static_cast<double>( terrain.GetVisiblePatches().GetCount() );
}
BENCHMARK( BM_UpdateVisibility )->Arg( 4 )->Arg( 8 )->Unit( benchmark::kMicrosecond );

} // namespace
