// The title at 1024 x 768 on the recording device and on OpenGL (Mesa's software rasterizer where no GPU
// exists): the menus' frame and the window draw; and a run of the deferred actions over 50 queued ones whose
// guard holds.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "hud/OverlayPrimitives.h"
#include "menus/MenuManager.h"
#include "menus/MenuScreens.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/InterfaceRenderer.h"
#include "ui/WindowManager.h"

namespace {

// Times the title screen's frame on two backends, and separately a run of queued menu actions.
// TitleBench starts the device, the interface and a small title screen made from source text, then
// enters the title state; TitleUpdateAndDraw advances this tick count and runs update, draw and
// flush in the order of a frame. The menus read the count through getTickCount and the windows get
// it as an argument, so both see the same time.
uint32_t s_Ticks = 1000;

class TitleBench {
public:
	explicit TitleBench( gfx::Backend_t backend ) {
		gfx::SetDefaultBackend( backend );
		// Set before the window is created, so that SDL needs no real display: OpenGL draws
		// offscreen, the recording device uses the dummy driver.
		setenv( "SDL_VIDEODRIVER", backend == gfx::BACKEND_OPENGL ? "offscreen" : "dummy", 1 );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "MenusBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "MenusBench", "MenusBench", win::WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr,
									  nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		// Each step needs the ones before it, so the first failure skips the rest and leaves ready
		// false.
		ready = window != nullptr && Q_Rasterizer::Init( settings, window ) && WindowManager::InitInterface( InterfaceArchiveSet() ) &&
				InitOverlayRenderer();
		Q_ScreenTemplate t;
		std::string		 error;
		// Two images and a button over the whole screen stand for the title, so no screen archive
		// is needed.
		ready = ready &&
				ParseScreenSource( "image Id=1 key=0,0,0,1,1,0xFF203048,0xFF000000\n"
								   "image Id=2 key=0,0.1,0.3,0.8,0.15,0xFFE0C060,0xFF000000\n"
								   "button Id=1992 key=0,0,0,1,1,0x00000000,0x00000000,0x00000000,0x00000000\n",
								   t, error ) &&
				g_TitleScreen.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) );
		g_MenuServices.getTickCount = [] { return s_Ticks; };
		g_MenuManager.EnterState( MenuManager::STATE_TITLE );
	}
	// Runs after a failed start too. Windows and menus let go of the title screen before it is
	// unloaded, and the interface ends before the rasterizer and its window.
	~TitleBench() {
		WindowManager::RemoveAllWindows();
		g_MenuManager.Reset();
		g_TitleScreen.Unload();
		g_TitleScreen.CreateFromTemplate( nullptr );
		g_MenuServices = MenuServices();
		KillOverlayRenderer();
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "MenusBench", nullptr );
	}

	win::HWND window = nullptr;
	bool	  ready = false;
};

void TitleUpdateAndDraw( benchmark::State &state, gfx::Backend_t backend ) {
	TitleBench bench( backend );
	if ( !bench.ready ) {
		state.SkipWithError( "the device did not start" );
		return;
	}
	gfx::Recorder *recorder = Q_Rasterizer::GetDevice()->GetRecorder();
	size_t		   calls = 0;
	for ( auto _ : state ) {
		// The recording device keeps every call: emptied each frame, so the figure is the frame's own.
		if ( recorder != nullptr ) {
			// Read before clearing, this is the number of calls the previous frame left, or on the
			// first pass what the set-up left.
			calls = recorder->GetCalls().size();
			recorder->Clear();
		}
		s_Ticks += 16;
		g_MenuManager.Update();
		WindowManager::UpdateWindows( s_Ticks );
		Q_Rasterizer::BeginScene();
		WindowManager::DrawWindows( 1 );
		g_MenuManager.Draw( 1 );
		// Comes after both draws, so that what they queued is rendered within the same scene.
		InterfaceRenderer::Render( false );
		FlushOverlayPrimitives();
		Q_Rasterizer::EndScene();
	}
	// Without a recorder there is nothing to count and the counter is left out.
	if ( recorder != nullptr ) {
		state.counters["calls"] = double( calls );
	}
}
void BM_TitleUpdateAndDraw( benchmark::State &state ) { TitleUpdateAndDraw( state, gfx::BACKEND_RECORDING ); }
BENCHMARK( BM_TitleUpdateAndDraw )->Unit( benchmark::kMicrosecond );

void BM_TitleUpdateAndDrawOpenGL( benchmark::State &state ) { TitleUpdateAndDraw( state, gfx::BACKEND_OPENGL ); }
BENCHMARK( BM_TitleUpdateAndDrawOpenGL )->Unit( benchmark::kMillisecond );

// The guard is always true, so no action is held back by it.
bool Holds() { return true; }
void Nothing() {}

void BM_RunFiftyActions( benchmark::State &state ) {
	for ( auto _ : state ) {
		// Queuing stays outside the timing; only RunActions is measured.
		state.PauseTiming();
		for ( int i = 0; i < 50; i++ ) {
			g_MenuManager.QueueCall( Nothing, Holds, 1 );
		}
		state.ResumeTiming();
		g_MenuManager.RunActions( 1 );
	}
	g_MenuManager.Reset();
}
BENCHMARK( BM_RunFiftyActions )->Unit( benchmark::kMicrosecond );

} // namespace
