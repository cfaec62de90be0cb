/*
 * Times Q_Terrain::DrawStaticMeshes for two patch sizes. TerrainDrawFrame brings up the window,
 * the rasterizer, the textures and a terrain read from memory, in that order, because each builds
 * on the one before. The benchmark then checks that the whole terrain is visible and draws it
 * repeatedly, emptying the recorder between frames. The backend choice and the rasterizer are
 * global, so only one TerrainDrawFrame may exist at a time.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Q_File.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/Q_Terrain.h"
#include "tools/TerrainWriter.h"

// One frame's terrain draw of a fully visible 256 x 256-cell terrain on the recording device: the
// specular refresh of every sub-quadtree, the material bindings and one draw per patch.

namespace {

const uint32_t CELLS = 256;
const uint32_t TEXTURES = 8;

class TerrainDrawFrame {
public:
	// Any failure leaves ready false, which the benchmark must test before it uses the device or
	// the terrain.
	explicit TerrainDrawFrame( uint32_t patchCells ) {
		// The last argument 0 keeps a driver that is already set in the environment.
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		// Chosen before the rasterizer starts, since the benchmark later needs the recorder of the
		// device created there.
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "TerrainDrawBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "TerrainDrawBench", "TerrainDrawBench", win::WS_POPUP, 0, 0, 320, 240,
									  nullptr, nullptr, nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
			return;
		}
		for ( HQTEXTURE &t : textures ) {
			t = Q_TextureManager::CreateDynamicTexture( 4, 4, gfx::D3DFMT_X8R8G8B8, false );
		}
		ready = Load( patchCells );
		if ( ready ) {
			Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.0f, 1.0f, 1.0f, 5000.0f ) );
			// With cells of size 2 the terrain is 512 wide, so its centre is at 256, the same
			// number as CELLS.
			const float middle = static_cast<float>( CELLS );
			Q_Rasterizer::SetViewMatrix( Q_Vector( middle, middle, 1500.0f ), Q_Vector( middle, middle, 0.0f ),
										 Q_Vector( 0.0f, 1.0f, 0.0f ) );
			terrain.UpdateVisibility();
		}
	}
	// The terrain is freed while the rasterizer is still up, and the window goes after the device
	// that uses it. This also runs after a failed constructor, hence the null test.
	~TerrainDrawFrame() {
		terrain.Free();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "TerrainDrawBench", nullptr );
		win::ResetMessageQueue();
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	// The user pointer is the frame that Load registered. The unsigned cast keeps every index in
	// range: 13 gives 5, and -1 gives 7.
	static Q_TerrainTexture Acquire( int32_t index, void *user ) {
		return static_cast<TerrainDrawFrame *>( user )->textures[static_cast<uint32_t>( index ) % TEXTURES];
	}
	// Nothing to give back: the frame owns the textures and hands the same ones out again.
	static void Release( Q_TerrainTexture, void * ) {}

	// The sample terrain's shape: 32-cell sub-quadtrees, channel 0 naming eight textures in turn by
	// patch, channel 1 one coarse texture, one material of two stages.
	bool Load( uint32_t patchCells ) {
		TerrainForm form;
		form.version = 104;
		form.cellSize = 2.0f;
		form.worldWidth = form.worldHeight = 2.0f * static_cast<float>( CELLS );
		std::vector<float> heights( ( CELLS + 1 ) * ( CELLS + 1 ) );
		// The fixed start value makes the heights the same in every run, between 0 and 9.9; the
		// first is 16838 % 100 * 0.1 = 3.8.
		uint32_t		   x = 1;
		for ( float &h : heights ) {
			x = x * 1103515245u + 12345u;
			h = static_cast<float>( ( x >> 16 ) % 100 ) * 0.1f;
		}
		FillTerrainVertices( form, heights );
		form.composition.data.assign( heights.size(), 0 );
		form.extension.values.assign( 16, 0 );
		form.tileWidth = form.tileHeight = 32;
		TerrainTextureChannelForm ground;
		ground.across = ground.down = patchCells;
		// 64 patches to a side for 4-cell patches (4096 indices), 16 for 16-cell ones (256).
		const uint32_t side = CELLS / patchCells;
		for ( uint32_t i = 0; i < side * side; i++ ) {
			// 5 and 8 share no factor, so a row runs through 0, 5, 2, 7, 4, 1, 6, 3 before it
			// repeats, and neighbours in a row never share a texture.
			ground.indices.push_back( static_cast<int32_t>( ( i * 5 ) % TEXTURES ) );
		}
		form.channels.push_back( ground );
		TerrainTextureChannelForm coarse;
		coarse.across = coarse.down = 64;
		coarse.coarse = 1;
		// 256 / 64 = 4 patches to a side make 16 indices, all naming one texture.
		coarse.indices.assign( 16, 3 );
		form.channels.push_back( coarse );
		for ( uint32_t tile : { 4u, 64u } ) {
			TerrainCoordinateSetForm set;
			set.tileWidth = set.tileHeight = tile;
			// Two floats per vertex of the tile: 5 * 5 * 2 = 50 for the 4-cell set, 65 * 65 * 2 =
			// 8450 for the 64-cell one.
			set.coordinates.assign( ( tile + 1 ) * ( tile + 1 ) * 2, 0.5f );
			form.sets.push_back( set );
		}
		TerrainMaterialSlotForm slot;
		// Stage 0 pairs channel 0 with set 0 and stage 1 pairs channel 1 with set 1, so the order
		// of the pushes above matters.
		slot.stageChannels = { 0, 1 };
		slot.stageSets = { 0, 1 };
		slot.material = TerrainMaterialHeader( 2.0f );
		form.materials.push_back( slot );
		// The device resources and the texture source are set before the read, so they are in
		// place when the record loads.
		Q_TerrainUseDeviceResources( terrain );
		terrain.SetTextureSource( { &Acquire, &Release, this } );
		const std::vector<uint8_t> bytes = TerrainBytes( form );
		Q_File					   file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		return terrain.ReadFromFile( file );
	}

	win::HWND window = nullptr;
	bool	  ready = false;
	HQTEXTURE textures[TEXTURES] = {};
	Q_Terrain terrain;
};

void BM_DrawStaticMeshes256( benchmark::State &state ) {
	const uint32_t					  patchCells = static_cast<uint32_t>( state.range( 0 ) );
	std::unique_ptr<TerrainDrawFrame> frame = std::make_unique<TerrainDrawFrame>( patchCells );
	const uint32_t					  patches = ( CELLS / patchCells ) * ( CELLS / patchCells );
	// With a patch out of view the loop would time fewer draws than the patches counter reports.
	if ( !frame->ready || frame->terrain.GetVisiblePatches().GetCount() != patches ) {
		state.SkipWithError( "the terrain did not load or is not fully visible" );
		return;
	}
	gfx::Recorder &recorder = *Q_Rasterizer::GetDevice()->GetRecorder();
	// Drops what the setup recorded, so the first timed frame starts with an empty record like the
	// later ones.
	recorder.Clear();
	for ( auto _ : state ) {
		frame->terrain.DrawStaticMeshes();
		state.PauseTiming();
		recorder.Clear(); // the record is kept for tests; a frame must not grow it
		state.ResumeTiming();
	}
	state.counters["patches"] = static_cast<double>( patches );
}
// ( patch cells ): the sample terrain's 4-cell patches and 16-cell ones
BENCHMARK( BM_DrawStaticMeshes256 )->Arg( 4 )->Arg( 16 )->Unit( benchmark::kMicrosecond );

} // namespace
