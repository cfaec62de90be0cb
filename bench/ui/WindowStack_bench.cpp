// The interface renderer drawing 2000 queued quads, and the update and draw passes of a window of 300 image
// controls, on the recording device.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/InterfaceRenderer.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

// The interface on the recording device in a 800 x 600 window, for the length of one benchmark.
class RecordingInterface {
public:
	// Leaves ready false when the window, the rasterizer or the interface fails, and the later
	// steps are then not tried. The benchmark has to test ready before it touches the interface.
	RecordingInterface() {
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "WindowStackBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "WindowStackBench", "WindowStackBench", win::WS_POPUP, 0, 0, 800, 600, nullptr,
									  nullptr, nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		ready = window != nullptr && Q_Rasterizer::Init( settings, window ) && WindowManager::InitInterface( InterfaceArchiveSet() );
	}
	~RecordingInterface() {
		// Takes things down from the top: interface, screen templates, rasterizer, then the window
		// the rasterizer was started on. The window class is unregistered last because a class
		// cannot be removed while a window of it exists.
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "WindowStackBench", nullptr );
		win::ResetMessageQueue();
	}
	void ClearRecord() {
		// A device may have no recorder, in which case there is nothing to clear. The call goes
		// through the device, so it needs ready to be true.
		if ( gfx::Recorder *r = Q_Rasterizer::GetDevice()->GetRecorder() ) {
			r->Clear();
		}
	}

	win::HWND window = nullptr;
	bool	  ready = false;
};

void BM_InterfaceRender2000Quads( benchmark::State &state ) {
	RecordingInterface ui;
	if ( !ui.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	HQTEXTURE				 textures[2] = { Q_TextureManager::CreateTexture( 4, 4, gfx::D3DFMT_A8R8G8B8, 1, false ),
											 Q_TextureManager::CreateTexture( 4, 4, gfx::D3DFMT_A8R8G8B8, 1, false ) };
	std::vector<Q_GlyphQuad> quads( 2000 );
	for ( uint32_t i = 0; i < quads.size(); i++ ) {
		// Quads sit one pixel apart and overlap, with 780 to a row, which keeps the right edge at
		// 779 + 12 = 791, inside the 800 pixels. Quad 1999 lands at x 439, y 40.
		quads[i].SetRect( static_cast<float>( i % 780 ), static_cast<float>( i / 780 * 20 ), 12.0f, 16.0f );
		// The 2000 quads form 20 runs that alternate between the two textures: quad 250 is in run
		// 2 and uses textures[0]. The run length sets how often the texture changes while drawing.
		quads[i].SetTexture( textures[( i / 100 ) % 2] ); // runs of 100 on one page
	}
	for ( auto _ : state ) {
		for ( Q_GlyphQuad &q : quads ) {
			g_InterfaceDrawList.Append( &q );
		}
		InterfaceRenderer::Render( false );
		state.PauseTiming();
		// Drops the recorded calls of this pass, untimed, so the record does not grow with the
		// number of iterations.
		ui.ClearRecord();
		state.ResumeTiming();
	}
	Q_TextureManager::ReleaseTexture( textures[0] );
	Q_TextureManager::ReleaseTexture( textures[1] );
}
BENCHMARK( BM_InterfaceRender2000Quads );

void BM_WindowUpdateAndDraw300Controls( benchmark::State &state ) {
	RecordingInterface ui;
	if ( !ui.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	std::string source = "template TimelineDuration=1000\n";
	for ( int i = 0; i < 300; i++ ) {
		// Lays the controls out in 20 columns and 15 rows: control 299 is in column 19, row 14, at
		// x 0.95, y 0.84.
		const float x = static_cast<float>( i % 20 ) * 0.05f, y = static_cast<float>( i / 20 ) * 0.06f;
		// Every control gets two keys that differ in y, by 0.01, and in the first colour, so the
		// update pass has values to animate and not just constants.
		source += "image Id=" + std::to_string( i ) + " Tag=" + std::to_string( i % 7 ) + " key=0," + std::to_string( x ) + "," +
				  std::to_string( y ) + ",0.04,0.05,0xFFFFFFFF,0xFF7F7F7F key=1," + std::to_string( x ) + "," +
				  std::to_string( y + 0.01f ) + ",0.04,0.05,0x80FFFFFF,0xFF7F7F7F\n";
	}
	Q_ScreenTemplate t;
	std::string		 error;
	UiWindow		 window;
	// The window is created only when the source parsed; either failure ends the benchmark before
	// the window is pushed.
	if ( !ParseScreenSource( source, t, error ) || !window.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) ) {
		state.SkipWithError( "the window does not build" );
		return;
	}
	WindowManager::PushWindow( &window );
	uint32_t now = 0;
	for ( auto _ : state ) {
		// Also true on the first pass, which is what starts the timeline. Later it restarts a
		// finished one, so the passes keep measuring a window in motion.
		if ( !window.IsTimelinePlaying() ) {
			window.RewindTimeline();
			window.StartTimeline();
		}
		now += 16;
		WindowManager::UpdateWindows( now );
		WindowManager::DrawWindows( 0 );
		benchmark::DoNotOptimize( g_InterfaceDrawList.GetCount() );
		// Nothing renders the queue here, so it is emptied by hand; otherwise each pass would add
		// its quads to those of the passes before.
		g_InterfaceDrawList.ClearNodes();
	}
	// The window is a local that the manager was given by address, so it is taken off the stack
	// before it is unloaded and destroyed.
	WindowManager::RemoveAllWindows();
	window.Unload();
}
BENCHMARK( BM_WindowUpdateAndDraw300Controls );

} // namespace
