/*
 * Builds a terrain with decals on an offscreen device once, then times update, scene begin, decal
 * render and scene end as one frame. DecalFrame owns the window, terrain and decal manager, while
 * the rasterizer and the default backend are global. Its constructor returns early when a step
 * fails and leaves ready false, which Frame checks before its loop. The recording run uses a 320 x
 * 240 window, the OpenGL run the full size.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_Matrix.h"
#include "effects/decals/Q_DecalManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "tests/terrain/TerrainFixture.h"

// One frame of 200 decals of 4 x 4 cells in view on a 64 x 64-cell terrain: their update, their strips
// and the flush, on the recording device and on OpenGL in a 1024 x 768 offscreen window.

namespace {

constexpr uint32_t CELLS = 64;
constexpr uint32_t DECALS = 200;

class DecalFrame {
public:
	DecalFrame( gfx::Backend_t backend, int width, int height ) {
		// The last argument 0 keeps a driver that is already set in the environment. The call has
		// to come before the window is created.
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		gfx::SetDefaultBackend( backend );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "DecalBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "DecalBench", "DecalBench", win::WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
									  nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
			return;
		}
		// Heights belong to cell corners, so 64 cells need 65 per side, 4225 in total.
		std::vector<float> heights( ( CELLS + 1 ) * ( CELLS + 1 ) );
		for ( size_t i = 0; i < heights.size(); i++ ) {
			// Steps through 0, 0.6, 1.2, 0.3, 0.9, so neighbours along a row differ. As 65 is a
			// multiple of 5, the pattern starts anew in each row.
			heights[i] = static_cast<float>( ( i * 7 ) % 5 ) * 0.3f;
		}
		if ( !LoadTerrainBytes( terrain, TerrainBytes( PatchedTerrainForm( CELLS, CELLS, heights ) ) ) ) {
			return;
		}
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.0f, 1.0f, 1.0f, 5000.0f ) );
		// Cells are 2 wide, so the terrain spans 128 and its middle has the same number as CELLS.
		const float middle = static_cast<float>( CELLS );
		// The camera looks straight down, so the up vector is y; z would be parallel to the view
		// direction.
		Q_Rasterizer::SetViewMatrix( Q_Vector( middle, middle, 400.0f ), Q_Vector( middle, middle, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
		terrain.UpdateVisibility();
		manager.Init( DECALS, 0x2D2, 20000, nullptr, nullptr, false, true );
		// Places repeat after 56 decals, as both factors share no divisor with 56. Decal 12 lies
		// at x = 8 + 2 * 4 = 16 and y = 8 + 2 * 20 = 48. The largest coordinate is 8 + 2 * 55 =
		// 118, which leaves room for an 8-wide decal inside 128.
		for ( uint32_t i = 0; i < DECALS; i++ ) {
			Q_Decal *d = manager.GetDecal( manager.CreateDecal( 0 ) );
			d->terrain = &terrain;
			// 8 x 8 at an even place: exactly 4 x 4 cells of 2
			d->SetPosition( Q_Vector( 8.0f + 2.0f * static_cast<float>( ( i * 5 ) % 56 ), 8.0f + 2.0f * static_cast<float>( ( i * 11 ) % 56 ), 0.0f ) );
			d->SetStartSizeX( 8.0f, 0.0f );
			d->SetEndSizeX( 8.0f, 0.0f );
			d->SetStartSizeY( 8.0f, 0.0f );
			d->SetEndSizeY( 8.0f, 0.0f );
			d->SetAlpha( 0.8f, 0.0f );
			d->SetStageCallback( 0, Q_Decal::PlanarTexCoords, 0 );
			d->drawThisFrame = 1;
		}
		// Set last, so an early return above leaves it false.
		ready = true;
	}
	~DecalFrame() {
		// The decals point at the terrain, so the manager goes first. This destructor also runs
		// after an early return in the constructor, so these calls have to accept parts that were
		// never started.
		manager.Kill();
		terrain.Free();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "DecalBench", nullptr );
		win::ResetMessageQueue();
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	bool		   ready = false;
	win::HWND	   window = nullptr;
	Q_Terrain	   terrain;
	Q_DecalManager manager;
};

void Frame( benchmark::State &state, gfx::Backend_t backend, int width, int height ) {
	DecalFrame frame( backend, width, height );
	if ( !frame.ready ) {
		state.SkipWithError( "no device" );
		return;
	}
	uint32_t now = 0;
	for ( auto _ : state ) {
		// Start and end sizes are equal, so the passing time does not resize the decals and the
		// frames stay comparable.
		frame.manager.Update( now++ );
		Q_Rasterizer::BeginScene();
		frame.manager.Render();
		Q_Rasterizer::EndScene();
	}
	state.counters["decals"] = DECALS;
}

void BM_DecalFrameRecording( benchmark::State &state ) {
	Frame( state, gfx::BACKEND_RECORDING, 320, 240 );
}
BENCHMARK( BM_DecalFrameRecording )->Unit( benchmark::kMicrosecond );

void BM_DecalFrameOpenGL( benchmark::State &state ) {
	Frame( state, gfx::BACKEND_OPENGL, 1024, 768 );
}
BENCHMARK( BM_DecalFrameOpenGL )->Unit( benchmark::kMicrosecond );

} // namespace
