// The main-menu frame over the live menu scene at 1024 x 768, the whole program started on the built sample data
// as the menus driver starts it (title, click, the main menu over the scene and its backdrop): each iteration is one
// 16 ms frame of the program (the scene's step, the menus, the draw), on the recording device and on OpenGL (Mesa's
// software rasterizer where no GPU exists).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "MenuDriver.h"
#include "hud/ScreenFader.h"
#include "menus/MainMenu.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"

AppShellTest *AppShellTest::current = nullptr;

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

class MainMenuScene : public MenuDriverTest {
public:
	void TestBody() override {}

	// Start-up, the intro skipped, the title clicked, the main menu reached with the sample profile.
	bool Open( gfx::Backend_t backend ) {
		SetUp();
		gfx::SetDefaultBackend( backend );
		setenv( "SDL_VIDEODRIVER", backend == gfx::BACKEND_OPENGL ? "offscreen" : "dummy", 1 );
		Start( {}, true );
		if ( !started || !RunUntilMenuState( 0, 10 ) ) {
			return false;
		}
		Key( KEY_ESCAPE );
		if ( !RunUntilMenuState( 56, 20000 ) ) {
			return false;
		}
		RunUntil( [] { return false; }, 50 );
		if ( !ClickControl( MenuManager::TITLE_CONTROL ) ||
			 !RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) ) {
			return false;
		}
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
		return WindowManager::IsWindowOpen( &g_MainMenu ) && g_MenuManager.IsSceneMenuState();
	}
	void Close() {
		OnClose();
		TearDown();
	}
	using MenuDriverTest::Frame;
};

void MainMenuFrame( benchmark::State &state, gfx::Backend_t backend ) {
	MainMenuScene scene;
	if ( !scene.Open( backend ) ) {
		state.SkipWithError( "the main menu over the menu scene was not reached" );
		scene.Close();
		return;
	}
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	gfx::Recorder	   *recorder = Q_Rasterizer::GetDevice() != nullptr ? Q_Rasterizer::GetDevice()->GetRecorder() : nullptr;
	std::vector<double> samples;
	for ( auto _ : state ) {
		if ( recorder != nullptr ) {
			recorder->Clear(); // the recording device keeps every call: the figure is the frame's own
		}
		const auto start = std::chrono::steady_clock::now();
		scene.Frame();
		const double seconds = std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
		state.SetIterationTime( seconds );
		samples.push_back( seconds );
	}
	if ( !samples.empty() ) {
		std::sort( samples.begin(), samples.end() );
		state.counters["frame_median_ms"] = samples[samples.size() / 2] * 1.0e3;
		state.counters["width"] = static_cast<double>( w );
		state.counters["height"] = static_cast<double>( h );
	}
	scene.Close();
}

void BM_MainMenuOverMenuScene( benchmark::State &state ) { MainMenuFrame( state, gfx::BACKEND_RECORDING ); }
BENCHMARK( BM_MainMenuOverMenuScene )->UseManualTime()->Unit( benchmark::kMicrosecond )->Iterations( 300 );

void BM_MainMenuOverMenuSceneOpenGL( benchmark::State &state ) { MainMenuFrame( state, gfx::BACKEND_OPENGL ); }
BENCHMARK( BM_MainMenuOverMenuSceneOpenGL )->UseManualTime()->Unit( benchmark::kMillisecond )->Iterations( 100 );

} // namespace
