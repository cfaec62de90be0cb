/*
 * Times two costs of drawing the sample swordsman, setting up one model instance and drawing a
 * crowd of them, on a device that records calls, so no GPU work is measured. Scene builds what
 * both need in dependency order: window, rasterizer, texture and material tables, archives, then
 * the model manager; its destructor takes them down again. Each benchmark makes its own Scene and
 * must check ready before it uses the manager. Instances are declared after the Scene, so they are
 * destroyed before the manager they were initialised with.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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
#include "render/device/Q_Material.h"
#include "bench/BenchSampleData.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tools/SampleData.h"

// The sample swordsman on the recording device with the sample textures and materials: one instance's
// Init from warm caches, and Draw + Flush of 1000 standing instances.

namespace {

const uint32_t SWORDSMAN = 1;
const uint32_t INSTANCES = 1000;


// Joins folder and kind, then turns slashes into backslashes: "Models" gives a path ending in
// Archives\Models_Demo.ZAR. The handle is not closed one by one; CloseAllArchives in ~Scene does
// it.
Q_ArchiveHandle OpenSample( const char *kind ) {
	std::string path = ( BenchSampleFolder() / ( std::string( "Archives/" ) + kind + "_Demo.ZAR" ) ).string();
	std::replace( path.begin(), path.end(), '/', '\\' );
	Q_PathString name;
	name.AssignNarrow( path.c_str() );
	return OpenArchive( name, false );
}

// The recording rasterizer, the texture and material tables and one world manager over the sample archives.
class Scene {
public:
	Scene() {
		SetFloatingPointMode();
		BuildSinCosTables();
		// The last argument 0 keeps a value that is already in the environment, so another driver
		// can be picked from outside.
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		// Has to come before Q_Rasterizer::Init, which creates the device on the default backend.
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "ModelInitBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "ModelInitBench", "ModelInitBench", win::WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
									  nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		// A missing window stops the test before Init is called with it. Returning here leaves
		// ready false, and the destructor still runs because the constructor has completed.
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) || BenchSampleFolder().empty() ) {
			return;
		}
		Q_TextureManager::InitTable( 3152, OpenSample( "Textures" ) );
		Q_MaterialManager::InitSharedTable( 22, OpenSample( "Materials" ) );
		// The position in this list becomes the index in the array given to manager.Init, so the
		// order matters.
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenSample( kinds[i] );
		}
		ready = manager.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false );
	}
	// The manager goes first because its models use materials and textures; the device goes after
	// the tables that hold its resources, and the window after the device. The default backend is
	// a global setting, so it is put back for benchmarks that run later in the same process.
	~Scene() {
		manager.Kill();
		Q_MaterialManager::FreeSharedTable();
		Q_TextureManager::FreeTable();
		CloseAllArchives();
		if ( window != nullptr ) {
			Q_Rasterizer::Kill();
			win::DestroyWindow( window );
			win::UnregisterClass( "ModelInitBench", nullptr );
		}
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	win::HWND	   window = nullptr;
	bool		   ready = false;
	// Declared before the manager, which is given their addresses, so they are destroyed after it.
	Q_Random	   random, second, visual;
	Q_ModelManager manager;
};

// Init of one swordsman while another holds the model, its meshes and its material in the caches; the
// release is not timed.
void BM_ModelInstanceInit( benchmark::State &state ) {
	Scene scene;
	if ( !scene.ready ) {
		state.SkipWithError( "no recording device or no sample data" );
		return;
	}
	Q_ModelInstance warm;
	// The material and texture are checked as well, so that a model without them is not timed as
	// if it were complete.
	if ( !warm.Init( SWORDSMAN, &scene.manager, 0, nullptr, nullptr ) || warm.GetSharedMaterial() == nullptr ||
		 warm.GetTexture( 0 ) == nullptr ) {
		state.SkipWithError( "the swordsman, his material or his texture does not load" );
		return;
	}
	Q_ModelInstance instance;
	for ( auto _ : state ) {
		const auto start = std::chrono::steady_clock::now();
		const bool ok = instance.Init( SWORDSMAN, &scene.manager, 0, nullptr, nullptr );
		const auto end = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize( ok );
		instance.Release();
		// The measured seconds reach the report only because the benchmark is registered with
		// UseManualTime.
		state.SetIterationTime( std::chrono::duration<double>( end - start ).count() );
	}
	warm.Release();
}
BENCHMARK( BM_ModelInstanceInit )->UseManualTime()->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// Draw of 1000 standing swordsmen into the manager's batch and its Flush on the recording device.
void BM_ModelDrawFlush( benchmark::State &state ) {
	Scene scene;
	if ( !scene.ready ) {
		state.SkipWithError( "no recording device or no sample data" );
		return;
	}
	std::vector<Q_ModelInstance> instances( INSTANCES );
	for ( uint32_t i = 0; i < INSTANCES; i++ ) {
		if ( !instances[i].Init( SWORDSMAN, &scene.manager, 0, nullptr, nullptr ) ) {
			state.SkipWithError( "the swordsman does not load" );
			return;
		}
		Q_Matrix world;
		// A grid of 40 columns and 25 rows centred on x = 0. Instance 0 stands at x = -19.5, z =
		// -17.5; instance 999 is column 39, row 24, so x = 19.5, z = 16.1.
		world.m[12] = ( static_cast<float>( i % 40 ) - 19.5f );
		world.m[13] = 45.0f;
		world.m[14] = ( static_cast<float>( i / 40 ) - 12.5f ) * 1.4f;
		instances[i].SetTransform( 100, world );
	}
	for ( auto _ : state ) {
		for ( Q_ModelInstance &m : instances ) {
			m.Draw( nullptr );
		}
		scene.manager.Flush();
		state.PauseTiming();
		Q_Rasterizer::GetDevice()->GetRecorder()->Clear(); // the record is the bench's, not the frame's
		state.ResumeTiming();
	}
	// A rate over the whole run: 50 iterations in 2 seconds give 50 * 1000 / 2 = 25000 instances
	// per second.
	state.counters["instances/s"] = benchmark::Counter( static_cast<double>( state.iterations() ) * INSTANCES, benchmark::Counter::kIsRate );
	// Ends the instances while scene.manager is still alive.
	instances.clear();
}
BENCHMARK( BM_ModelDrawFlush )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
