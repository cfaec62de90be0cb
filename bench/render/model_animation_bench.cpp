/*
 * Times a crowd of animated models in two ways: the animation step alone, and a frame of
 * transforms, draws and the flush. Swordsmen prepares the sine tables, the device if one is asked
 * for, the archives and the model manager, then the instances with a world matrix each. It runs
 * two clocks: Step moves time on by 100 and animates, and Frame moves frameTime on by 16 and calls
 * Step once it has caught up. The benchmarks read ready before they use it.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "bench/BenchSampleData.h"
#include "render/device/Q_Rasterizer.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tools/SampleData.h"

// 1000 sample swordsmen walking: the simulation step (Animate, full pose or root bones only) and the frame
// (SetTransform, Draw, Flush) on the recording device and on the OpenGL device of a 1024 x 768 offscreen
// window with every swordsman in view.

namespace {

const uint32_t SWORDSMEN = 1000;


class Swordsmen {
public:
	// Without a device window stays null, and the destructor goes by that to leave the rasterizer
	// and the window class alone.
	explicit Swordsmen( bool withDevice, gfx::Backend_t backend = gfx::BACKEND_RECORDING ) {
		SetFloatingPointMode();
		BuildSinCosTables();
		if ( withDevice ) {
			setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
			gfx::SetDefaultBackend( backend );
			win::WNDCLASS wc = {};
			wc.lpfnWndProc = win::DefWindowProc;
			wc.lpszClassName = "ModelBench";
			win::RegisterClass( &wc );
			window = win::CreateWindowEx( 0, "ModelBench", "ModelBench", win::WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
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
		}
		const std::filesystem::path &data = BenchSampleFolder();
		const char					*kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		// The position in kinds is the slot the manager gets the archive in; any slot past the
		// fourth stays zero.
		Q_ArchiveHandle				 archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			std::string path = ( data / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ).string();
			// The engine's path type is given backslashes, so the host path is converted first.
			std::replace( path.begin(), path.end(), '/', '\\' );
			Q_PathString name;
			name.AssignNarrow( path.c_str() );
			archives[i] = OpenArchive( name, false );
		}
		if ( data.empty() || !manager.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false ) ) {
			return;
		}
		// Made at full size at once, so no instance moves in memory after Init has tied it to the
		// manager.
		instances = std::vector<Q_ModelInstance>( SWORDSMEN );
		for ( uint32_t i = 0; i < SWORDSMEN; i++ ) {
			if ( !instances[i].Init( 1, &manager, 0, nullptr, nullptr ) ) {
				return;
			}
			// The start values run 0, 10, up to 90 and repeat, so neighbours are not in step:
			// swordsman 37 gets 70.
			instances[i].PlayAnimation( 0, ( i % 10 ) * 10, true, false, false );
			// a wall of 40 x 25 facing the default camera
			Q_Matrix &w = worlds.emplace_back();
			// Column i % 40, row i / 40: the first stands at x = -19.5, z = -17.5, the last at
			// 19.5, 16.1.
			w.m[12] = ( static_cast<float>( i % 40 ) - 19.5f ) * 1.0f;
			w.m[13] = 45.0f;
			w.m[14] = ( static_cast<float>( i / 40 ) - 12.5f ) * 1.4f;
		}
		// Set last, so every early return above reads as a failure.
		ready = true;
	}
	~Swordsmen() {
		// The instances go before the manager they were initialised with, and the device goes
		// last.
		instances.clear();
		manager.Kill();
		CloseAllArchives();
		if ( window != nullptr ) {
			Q_Rasterizer::Kill();
			win::DestroyWindow( window );
			win::UnregisterClass( "ModelBench", nullptr );
			gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
		}
	}

	void Step( bool rootOnly ) {
		time += 100;
		for ( Q_ModelInstance &m : instances ) {
			m.Animate( time, rootOnly, false, -1 );
		}
	}

	void Frame( bool present ) {
		// Both clocks start at 100. Six frames bring frameTime to 196; the seventh makes it 212,
		// which reaches 200 and triggers a step. After each call frameTime is at least time and
		// less than 100 past it.
		frameTime += 16;
		if ( frameTime >= time + 100 ) {
			Step( true );
		}
		if ( present ) {
			Q_Rasterizer::ClearBuffers( 7 );
			Q_Rasterizer::BeginScene();
		}
		for ( uint32_t i = 0; i < SWORDSMEN; i++ ) {
			instances[i].SetTransform( frameTime, worlds[i] );
			instances[i].Draw( nullptr );
		}
		// Has to come before EndScene, so that what the draws have queued still lands in the
		// scene.
		manager.Flush();
		if ( present ) {
			Q_Rasterizer::EndScene();
			Q_Rasterizer::PresentScene();
		}
	}

	win::HWND					 window = nullptr;
	bool						 ready = false;
	// The manager is handed pointers to these three; declared ahead of it, they are destroyed
	// after it.
	Q_Random					 random, second, visual;
	Q_ModelManager				 manager;
	std::vector<Q_ModelInstance> instances;
	std::vector<Q_Matrix>		 worlds;
	uint32_t					 time = 100;
	uint32_t					 frameTime = 100;
};

// One simulation step of every swordsman: range 0 the full pose, 1 root bones only.
void BM_AnimateStep( benchmark::State &state ) {
	Swordsmen swordsmen( false );
	if ( !swordsmen.ready ) {
		state.SkipWithError( "no sample data" );
		return;
	}
	const bool rootOnly = state.range( 0 ) != 0;
	for ( auto _ : state ) {
		// Each iteration animates to a new time, 100 further on, and never to the same one twice.
		swordsmen.Step( rootOnly );
	}
	// A rate over CPU time, as this benchmark does not ask for real time: 200 iterations in 1 s
	// give 200,000.
	state.counters["instances/s"] = benchmark::Counter( static_cast<double>( state.iterations() ) * SWORDSMEN, benchmark::Counter::kIsRate );
}
BENCHMARK( BM_AnimateStep )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// One frame: every swordsman's SetTransform and Draw, then the flush; range 0 the recording device,
// 1 OpenGL with the clear and the present.
void BM_Frame( benchmark::State &state ) {
	const bool gl = state.range( 0 ) != 0;
	Swordsmen  swordsmen( true, gl ? gfx::BACKEND_OPENGL : gfx::BACKEND_RECORDING );
	if ( !swordsmen.ready ) {
		state.SkipWithError( "no device or no sample data" );
		return;
	}
	for ( auto _ : state ) {
		// The OpenGL flag doubles as present: the recording run has no clear, scene or present
		// around its draws.
		swordsmen.Frame( gl );
		if ( !gl ) {
			state.PauseTiming();
			Q_Rasterizer::GetDevice()->GetRecorder()->Clear(); // the record is the bench's, not the frame's
			state.ResumeTiming();
		}
	}
	state.counters["fps"] = benchmark::Counter( static_cast<double>( state.iterations() ), benchmark::Counter::kIsRate );
}
BENCHMARK( BM_Frame )->Arg( 0 )->Arg( 1 )->Unit( benchmark::kMillisecond )->UseRealTime()->Repetitions( 3 )->ReportAggregatesOnly( true );

} // namespace
