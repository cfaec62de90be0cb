/*
 * Times GrassRenderer::Draw on a terrain that is built as a TerrainForm, turned into bytes and
 * read back through Q_Terrain, with no file on disk. The renderer takes the eye, time and wind
 * from callbacks in the global g_GrassServices, which are set before the first draw and cleared at
 * the end.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/Q_File.h"
#include "base/Q_Frustum.h"
#include "base/Q_SinTable.h"
#include "terrain/GrassRenderer.h"
#include "terrain/Q_Terrain.h"
#include "tools/TerrainWriter.h"

namespace {

// At namespace scope so that the getGameTime lambda can read it without a capture.
uint32_t s_Now;

// One grass frame of 100 settled tiles at a = 2 (6400 blades, every vertex built) on a 48 x 48 meadow of
// unit cells, the eye above its centre.
void BM_GrassDraw( benchmark::State &state ) {
	BuildSinCosTables();
	TerrainForm form;
	form.version = 104;
	form.cellSize = 1.0f;
	form.worldWidth = form.worldHeight = 48.0f;
	form.name = "Meadow";
	FillTerrainVertices( form, {} );
	// One code per vertex, not per cell: 48 cells have 49 vertices to a side.
	form.composition.data.assign( 49 * 49, GrassRenderer::GRASS_CODE );
	form.extension.values.assign( 1, 7 );
	TerrainTextureChannelForm channel;
	channel.across = channel.down = 4;
	// Patches of 4 cells make 48 / 4 = 12 to a side, hence 144 indices.
	channel.indices.assign( 12 * 12, -1 );
	form.channels.push_back( channel );
	form.tileWidth = form.tileHeight = 16;
	const std::vector<uint8_t> bytes = TerrainBytes( form );
	Q_File					   file;
	file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
	Q_Terrain terrain;
	if ( !terrain.ReadFromFile( file ) ) {
		state.SkipWithError( "the terrain record did not load" );
		return;
	}
	Q_Frustum all;
	terrain.UpdateVisibility( all );
	g_GrassServices = {};
	g_GrassServices.getCameraEye = []( Q_Vector &eye ) {
		eye = Q_Vector( 24.0f, 24.0f, 10.0f );
		return true;
	};
	g_GrassServices.getGameTime = [] { return s_Now; };
	g_GrassServices.getWindAt = []( const Q_Vector &, Q_Vector &out ) { out.Set( 0.001f, 0.0005f, 0.0f ); };
	GrassSettings settings;
	settings.subdivision = 2;
	GrassRenderer renderer;
	renderer.Init( settings, &terrain );
	s_Now = 16;
	renderer.Draw(); // settles the 100 tiles
	for ( auto _ : state ) {
		// Time moves on before each draw, so consecutive frames do not see the same time.
		s_Now += 16;
		renderer.Draw();
		benchmark::DoNotOptimize( renderer.GetScratch() );
	}
	// Should read 6400 with 100 tiles, that is 64 blades per tile.
	state.counters["blades"] = static_cast<double>( renderer.GetLastBladeCount() );
	state.counters["tiles"] = static_cast<double>( renderer.GetTileCount() );
	renderer.Kill();
	g_GrassServices = {};
}
BENCHMARK( BM_GrassDraw )->Unit( benchmark::kMillisecond );

} // namespace
