/*
 * Times the per-frame update of a water surface that is serialized and read back in memory first.
 * Loading and culling happen once before the loop, so only the animation is measured.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "base/Q_File.h"
#include "base/Q_Frustum.h"
#include "terrain/Q_Water.h"
#include "tools/MaterialWriter.h"
#include "tools/WaterWriter.h"

namespace {

float Depth( float, float ) {
	return 2.0f;
}

// One frame's animation of a fully visible 64 x 64-cell surface: ripple step, random drops, one
// wind-scaled wave, the depth clamp and normals.
void BM_WaterUpdate64( benchmark::State &state ) {
	WaterForm form;
	form.cellsAcross = form.cellsDown = 64;
	// 64 cells a side need 65 vertices a side.
	form.vertices.assign( 65 * 65, WaterVertexForm() );
	form.blockCellsAcross = form.blockCellsDown = 16;
	form.patchCellsAcross = form.patchCellsDown = 4;
	form.waves.push_back( WaterWaveForm() );
	form.ripples.randomDrops = 1;
	form.ripples.stepInterval = 0;
	form.ripples.dropInterval = 0;
	ByteSink material;
	WriteMaterial( material, 2.0f, MaterialRecord() );
	form.material = material.bytes;
	const std::vector<uint8_t> bytes = WaterBytes( form );
	Q_File					   file;
	file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
	Q_WaterSettings settings;
	// The water is given a pointer to these settings, so they are declared before it and destroyed
	// after it.
	settings.depth = &Depth;
	Q_Water water;
	water.SetSettings( &settings );
	if ( !water.ReadFromFile( file ) ) {
		state.SkipWithError( "the water record did not load" );
		return;
	}
	Q_Frustum all;
	water.CullVisible( all );
	uint32_t now = 0;
	for ( auto _ : state ) {
		// The clock moves on by 16 each iteration, so no two updates see the same time.
		now += 16;
		water.Update( now );
		benchmark::DoNotOptimize( water.GetVertices() );
	}
}
BENCHMARK( BM_WaterUpdate64 )->Unit( benchmark::kMicrosecond );

} // namespace
