#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "app/AppServices.h"
#include "app/AppStartup.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/MainFrame.h"
#include "app/WinMain.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "hud/SelectionManager.h"
#include "main/AppBindings.h"
#include "platform/gfx/Backend.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/CommandLine.h"
#include "platform/win/Message.h"
#include "platform/win/ModuleHandle.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "render/device/Q_Rasterizer.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

// Frames of the game's scene as a player first sees it (the level's start camera), drawn by the game's own
// render path with no simulation step between them. On the OpenGL backend the window belongs to SDL's
// offscreen driver (Mesa's software rasterizer where no GPU exists) at the game's 1024 x 768; the recording
// backend draws nothing, which leaves the game's own CPU time. Counters: median and 99th percentile frame
// time, the CPU time of all the process's threads per frame, and the bytes handed to the driver per frame.
// InterfaceFrame times the in-game interface's part of such a frame alone (below).

namespace {

constexpr uint32_t CLEAR_ALL = 1 | 2 | 4; // target, depth and stencil

// CPU time of every thread of the process (the driver's rasterizer threads included), in ms.
double ProcessCpuMs() {
	rusage usage = {};
	getrusage( RUSAGE_SELF, &usage );
	return ( usage.ru_utime.tv_sec + usage.ru_stime.tv_sec ) * 1e3 + ( usage.ru_utime.tv_usec + usage.ru_stime.tv_usec ) / 1e3;
}

// The sample data set, built once per process into a folder of its own.
const std::string &DataFolder() {
	static std::string folder;
	if ( folder.empty() ) {
		char		pattern[] = "/tmp/game_frame_bench.XXXXXX";
		const char *made = mkdtemp( pattern );
		std::string error;
		if ( made == nullptr || !BuildSampleData( QZ_SOURCE_DIR "/content", made, error ) ) {
			return folder;
		}
		folder = made;
	}
	return folder;
}

Q_PathString EnginePath( const std::string &host ) {
	std::string text = host;
	std::replace( text.begin(), text.end(), '/', '\\' );
	Q_PathString path;
	path.AssignNarrow( text.c_str() );
	return path;
}

// The game started with "-map level" up to its first frame; false when it did not get there.
bool StartGame( const char *level, gfx::Backend_t backend, win::HWND &window ) {
	const std::string &folder = DataFolder();
	if ( folder.empty() ) {
		return false;
	}
	setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
	setenv( "XDG_RUNTIME_DIR", folder.c_str(), 0 );
	gfx::SetDefaultBackend( backend );
	const char *args[] = { "Stormvale", "-map", level };
	win::SetCommandLineFromArguments( "C:\\Game\\Stormvale.exe", 3, args );
	BindAppServices();
	if ( !SetWorkingDirectory( EnginePath( folder ) ) ) {
		return false;
	}
	RefreshBaseDirectory();
	window = CreateMainWindow( win::GetModuleHandle( nullptr ) );
	if ( window == nullptr || !AppStartup( win::GetModuleHandle( nullptr ), window ) ) {
		return false;
	}
	OnActivateApp( true );
	for ( int i = 0; i < 200000 && g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; i++ ) {
		g_MainFrame.Dispatch();
	}
	return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME;
}

void StopGame( win::HWND window ) {
	OnClose();
	AppShutdown();
	g_MainFrame.Reset();
	if ( window != nullptr && win::IsWindow( window ) ) {
		win::DestroyWindow( window );
	}
	win::UnregisterClass( "Stormvale", win::GetModuleHandle( nullptr ) );
	win::ResetMessageQueue();
	UnbindAppServices();
}

void GameFrame( benchmark::State &state, const char *level, gfx::Backend_t backend ) {
	win::HWND window = nullptr;
	if ( !StartGame( level, backend, window ) ) {
		state.SkipWithError( "the game did not start" );
		StopGame( window );
		return;
	}
	uint32_t now = g_GameClock.GetTimeSource().GetMilliseconds();
	// a few frames first: textures and programs are made on first use
	for ( int i = 0; i < 5; i++ ) {
		g_MainFrame.RenderGame( now );
	}
	std::vector<double> times;
	const uint64_t		bytesBefore = gfx::GlBytesHanded();
	const double		cpuBefore = ProcessCpuMs();
	for ( auto _ : state ) {
		const auto t0 = std::chrono::steady_clock::now();
		g_MainFrame.RenderGame( now );
		times.push_back( std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - t0 ).count() );
	}
	const double frames = (double)times.size();
	std::sort( times.begin(), times.end() );
	if ( !times.empty() ) {
		state.counters["median_ms"] = times[times.size() / 2];
		state.counters["p99_ms"] = times[std::min( times.size() - 1, ( times.size() * 99 + 99 ) / 100 - 1 )];
		state.counters["process_cpu_ms"] = ( ProcessCpuMs() - cpuBefore ) / frames;
		state.counters["driver_bytes_per_frame"] = (double)( gfx::GlBytesHanded() - bytesBefore ) / frames;
	}
	StopGame( window );
}

// The in-game interface of a frame alone, as the game frame draws it after the world: the interface's update
// (windows, console refresh and read-out, the HUD panels), its draw passes and the dialogue portraits, between a
// clear and the present, with every own unit of the level selected. An empty frame (clear and present) is timed
// in turn with it; interface_ms is the difference of the medians (on the OpenGL backend the rasterizer's pixel
// work of the interface, which the present waits for, included). On the stress variant of the skirmish level
// (125 units a player) the selection is full: 100 units.
void InterfaceFrame( benchmark::State &state, const char *level, gfx::Backend_t backend ) {
	win::HWND	window = nullptr;
	std::string error;
	if ( std::string( level ) == STRESS_LEVEL_NAME && !DataFolder().empty() &&
		 !std::filesystem::exists( DataFolder() + "/Levels/" + STRESS_LEVEL_NAME ) &&
		 !BuildStressLevel( DataFolder() + "/Levels", QZ_SOURCE_DIR "/content", StressLevelCounts(), error ) ) {
		state.SkipWithError( ( "no stress level: " + error ).c_str() );
		return;
	}
	if ( !StartGame( level, backend, window ) ) {
		state.SkipWithError( "the game did not start" );
		StopGame( window );
		return;
	}
	g_SelectionManager.ClearSelection();
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		if ( u->GetPlayer() == 0 ) {
			g_SelectionManager.AddUnit( u, false );
		}
	}
	const uint32_t now = g_GameClock.GetTimeSource().GetMilliseconds();
	auto		   interfaceFrame = [&]() {
		  AppShellServices &s = g_AppServices;
		  if ( s.updateGameInterface ) {
			  s.updateGameInterface( now );
		  }
		  Q_Rasterizer::ClearBuffers( CLEAR_ALL );
		  Q_Rasterizer::BeginScene();
		  if ( s.applyCamera ) {
			  s.applyCamera( true );
		  }
		  g_MainFrame.DrawInterface( false );
		  if ( s.drawPortraits ) {
			  s.drawPortraits();
		  }
		  Q_Rasterizer::EndScene();
		  Q_Rasterizer::PresentScene();
	};
	auto emptyFrame = []() {
		Q_Rasterizer::ClearBuffers( CLEAR_ALL );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene();
	};
	for ( int i = 0; i < 5; i++ ) {
		interfaceFrame();
		emptyFrame();
	}
	std::vector<double> times, empty;
	double				cpu = 0.0;
	for ( auto _ : state ) {
		const double c0 = ProcessCpuMs();
		const auto	 t0 = std::chrono::steady_clock::now();
		interfaceFrame();
		const auto t1 = std::chrono::steady_clock::now();
		cpu += ProcessCpuMs() - c0;
		emptyFrame();
		const auto t2 = std::chrono::steady_clock::now();
		times.push_back( std::chrono::duration<double, std::milli>( t1 - t0 ).count() );
		empty.push_back( std::chrono::duration<double, std::milli>( t2 - t1 ).count() );
	}
	std::sort( times.begin(), times.end() );
	std::sort( empty.begin(), empty.end() );
	if ( !times.empty() ) {
		state.counters["selected"] = g_SelectionManager.GetUnitCount();
		state.counters["frame_median_ms"] = times[times.size() / 2];
		state.counters["empty_median_ms"] = empty[empty.size() / 2];
		state.counters["interface_ms"] = times[times.size() / 2] - empty[empty.size() / 2];
		state.counters["process_cpu_ms"] = cpu / (double)times.size();
	}
	StopGame( window );
}

} // namespace

BENCHMARK_CAPTURE( InterfaceFrame, SampleGl, "Sample.stv", gfx::BACKEND_OPENGL )->Iterations( 100 )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( InterfaceFrame, SampleRecording, "Sample.stv", gfx::BACKEND_RECORDING )->Iterations( 400 )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( InterfaceFrame, StressGl, STRESS_LEVEL_NAME, gfx::BACKEND_OPENGL )->Iterations( 100 )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( InterfaceFrame, StressRecording, STRESS_LEVEL_NAME, gfx::BACKEND_RECORDING )->Iterations( 400 )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( GameFrame, SampleGl, "Sample.stv", gfx::BACKEND_OPENGL )->Iterations( 40 )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( GameFrame, HighlandsGl, "Highlands.stv", gfx::BACKEND_OPENGL )->Iterations( 40 )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( GameFrame, SampleRecording, "Sample.stv", gfx::BACKEND_RECORDING )->Iterations( 40 )->Unit( benchmark::kMillisecond );
BENCHMARK_CAPTURE( GameFrame, HighlandsRecording, "Highlands.stv", gfx::BACKEND_RECORDING )->Iterations( 40 )->Unit( benchmark::kMillisecond );
