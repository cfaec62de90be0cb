// One interface frame of the game console with 100 selected units of four types: the windows' update, the
// console's refresh (input context, group read-out with its portrait page, command card), the draw pass and the
// interface renderer, on the recording device at 1024 x 768 with the sample's layout 5.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hud/GameConsole.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "render/device/Q_Rasterizer.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_ScreenTemplate.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

// The selection that the services below report. Their lambdas capture nothing, so they can reach
// it only as a variable of namespace scope.
std::vector<ConsoleUnitView> s_Units;

void BindServices() {
	GameConsoleServices &s = g_GameConsoleServices;
	// Starts from default services, so nothing bound earlier remains beside those set here.
	s = GameConsoleServices();
	s.getLocalSlot = [] { return 0; };
	s.getPlayer = []( int32_t slot, ConsolePlayerView &out ) {
		out = ConsolePlayerView();
		out.slot = slot;
		out.side = 1;
		out.food = 1500;
		out.ore = 800;
		out.powerLevels = 7;
		out.populationUsed = 100;
		out.populationCapacity = 120;
		// The view is filled for any slot, but only slot 0, the local one, is reported as a
		// player.
		return slot == 0;
	};
	s.getRelation = []( int32_t from, int32_t to ) { return from == to ? 0 : 2; };
	s.getHealthThresholds = []( float &low, float &middle ) {
		low = 25.0f;
		middle = 50.0f;
	};
	s.getSelectedUnitCount = [] { return static_cast<uint32_t>( s_Units.size() ); };
	s.getSelectedUnit = []( uint32_t i, ConsoleUnitView &out ) {
		// An index past the end leaves out untouched and returns false.
		if ( i >= s_Units.size() ) {
			return false;
		}
		out = s_Units[i];
		return true;
	};
	s.getFocusType = [] { return 1; };
	s.getUnitType = []( int32_t type, ConsoleTypeRow &out ) {
		out.icon = 1300 + type;
		return type >= 0 && type < 80;
	};
	// The list outlives a ConsoleBench and the constructor binds again each time, so without this
	// the selection would grow by 100 units a run.
	s_Units.clear();
	for ( uint32_t i = 0; i < 100; i++ ) {
		ConsoleUnitView u;
		u.handle = i + 1;
		// Types 1 to 4 in turn, 25 units of each, all within the 0 to 79 that getUnitType accepts.
		u.type = 1 + static_cast<int32_t>( i % 4 );
		u.owner = 0;
		// Health runs from 10 to 99 and starts again at unit 90, so the selection has units below,
		// between and above the thresholds 25 and 50.
		u.health = static_cast<float>( 10 + i % 90 );
		u.maxHealth = 100.0f;
		u.portrait = 1300 + u.type;
		s_Units.push_back( u );
	}
}

class ConsoleBench {
public:
	ConsoleBench() {
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "ConsoleBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "ConsoleBench", "ConsoleBench", win::WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
									  nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		// The chain stops at the first failure, so the interface is not started without a window
		// and a running rasterizer.
		ready = window != nullptr && Q_Rasterizer::Init( settings, window ) && WindowManager::InitInterface( InterfaceArchiveSet() );
		BindServices();
		// The path comes from the source directory, so the working directory does not matter. A
		// file that cannot be opened throws nothing here and leaves the text empty.
		std::ifstream	  in( std::string( QZ_SOURCE_DIR ) + "/content/screens/05_Console.txt" );
		std::stringstream text;
		text << in.rdbuf();
		Q_ScreenTemplate t;
		std::string		 error;
		// Created even when ready is already false, because the destructor unloads and deletes the
		// console without a test.
		console = new GameConsole();
		ready = ready && ParseScreenSource( text.str(), t, error ) && console->CreateFrom( Q_ScreenTemplateManager::GetTemplateCopy( t ) );
		if ( ready ) {
			WindowManager::PushWindow( console );
		}
	}
	~ConsoleBench() {
		// The window manager was given a plain pointer to the console, so its windows are removed
		// before the console is deleted. The interface, the templates and the rasterizer go after
		// that, and the window the rasterizer was started on goes last.
		WindowManager::RemoveAllWindows();
		console->Unload();
		delete console;
		g_GameConsoleServices = GameConsoleServices();
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "ConsoleBench", nullptr );
		win::ResetMessageQueue();
	}
	void ClearRecord() {
		if ( gfx::Recorder *r = Q_Rasterizer::GetDevice()->GetRecorder() ) {
			r->Clear();
		}
	}

	win::HWND	 window = nullptr;
	bool		 ready = false;
	GameConsole *console = nullptr;
};

void BM_ConsoleFrameWith100SelectedUnits( benchmark::State &state ) {
	ConsoleBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device or no layout 5" );
		return;
	}
	uint32_t now = 1000;
	// Ten coarse steps take now from 1100 to 2000 before timing starts, so the work of the first
	// frames stays out of the result.
	for ( int i = 0; i < 10; i++ ) {
		WindowManager::UpdateWindows( now += 100 );
		bench.console->Refresh();
	}
	for ( auto _ : state ) {
		now += 16;
		WindowManager::UpdateWindows( now );
		bench.console->Refresh();
		WindowManager::DrawWindows( 0 );
		InterfaceRenderer::Render( false );
		state.PauseTiming();
		// Emptied with the timer stopped, so neither the clearing nor a growing record counts
		// towards the frame.
		bench.ClearRecord();
		state.ResumeTiming();
	}
	// The page and the card kind are reported beside the time, to show which console content the
	// last frame had.
	state.counters["page"] = bench.console->GetPortraitPage();
	state.counters["kind"] = bench.console->GetCardKind();
}
BENCHMARK( BM_ConsoleFrameWith100SelectedUnits )->Unit( benchmark::kMicrosecond );

} // namespace
