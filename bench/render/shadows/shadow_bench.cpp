/*
 * Measures stencil-style shadow work on the processor: rebuilding and drawing the volumes of 500
 * swordsmen, drawing them when nothing moved, and building the edge list of a closed mesh. Scene
 * connects the shadow manager to the model code through the global g_ShadowServices table, then
 * creates the light and the instances that register with it. The two volume benchmarks run the
 * same Frame and differ only in whether the light turns between frames. The edge list benchmark
 * needs neither Scene nor device, just the pools that Q_ShadowManager::Init sets up.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "bench/BenchSampleData.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "render/shadows/Q_ShadowManager.h"
#include "tools/SampleData.h"

// 500 sample swordsmen casting from a directional light on the recording device: UpdateVolumes + Render with the
// light turning every frame (every volume rebuilt) and with light and poses unchanged; and the edge list of a
// closed mesh of 2000 triangles.

namespace {

const uint32_t SWORDSMAN = 1;
const uint32_t CASTERS = 500;

// Slashes are turned into backslashes before the name is handed over: "Meshes" gives a path ending
// in Archives\Meshes_Demo.ZAR. ~Scene closes the archives all at once.
Q_ArchiveHandle OpenSample( const char *kind ) {
	std::string path = ( BenchSampleFolder() / ( std::string( "Archives/" ) + kind + "_Demo.ZAR" ) ).string();
	std::replace( path.begin(), path.end(), '/', '\\' );
	Q_PathString name;
	name.AssignNarrow( path.c_str() );
	return OpenArchive( name, false );
}

// Joins acquiring and filling a list into the single call the service table expects. Null means
// either that no list could be acquired or that the build failed; in the second case the list is
// given back first, so it is not lost to the pool. On success the caller owns it and returns it
// through freeEdgeList.
Q_ShadowEdgeList *BuildEdges( const Q_Mesh &mesh ) {
	Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
	if ( edges != nullptr && !Q_ShadowManager::BuildEdgeList( mesh, edges ) ) {
		Q_ShadowManager::ReleaseEdgeList( edges );
		return nullptr;
	}
	return edges;
}

// The recording rasterizer, one world manager over the sample archives, the shadow manager bound to the models
// and 500 standing swordsmen casting from a directional light.
class Scene {
public:
	Scene() {
		SetFloatingPointMode();
		BuildSinCosTables();
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "ShadowBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "ShadowBench", "ShadowBench", win::WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		// The tests run from left to right, so the shadow manager is started only once the device
		// and the sample data are there.
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) || BenchSampleFolder().empty() || !Q_ShadowManager::Init() ) {
			return;
		}
		// Filled before the first instance is made, because the models reach the shadow manager
		// through this table.
		Q_ShadowServices &s = g_ShadowServices;
		s.buildEdgeList = BuildEdges;
		s.freeEdgeList = Q_ShadowManager::ReleaseEdgeList;
		s.addCaster = Q_ShadowManager::AddCaster;
		// The service passes the light first and the manager takes the caster first, so the
		// arguments are swapped here.
		s.removeCaster = []( Q_ShadowLight *l, Q_ShadowCaster *c ) { Q_ShadowManager::RemoveCaster( c, l ); };
		s.setCasterScale = Q_ShadowManager::SetCasterScale;
		s.setCasterTransform = Q_ShadowManager::SetCasterTransform;
		Q_TextureManager::InitTable( 3152, OpenSample( "Textures" ) );
		Q_MaterialManager::InitSharedTable( 22, OpenSample( "Materials" ) );
		// The order fixes each archive's index in the array given to manager.Init.
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenSample( kinds[i] );
		}
		if ( !manager.Init( archives, { 530, 6100, 1 }, &random, &second, &visual, false ) ) {
			return;
		}
		// The light must exist before the shadow light, which is created from its handle.
		sun = Q_LightManager::CreateLight( Q_Light::DIRECTIONAL );
		Q_LightManager::GetLight( sun )->SetDirection( Q_Vector( 0.3f, 0.2f, -1.0f, 0.0f ) );
		Q_LightManager::ActivateLight( sun );
		light = Q_ShadowManager::CreateShadowLight( sun, CASTERS );
		instances = std::make_unique<Q_ModelInstance[]>( CASTERS );
		for ( uint32_t i = 0; i < CASTERS; i++ ) {
			if ( !instances[i].Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) ) {
				return;
			}
			Q_Matrix world;
			// 25 columns and 20 rows, 2 units apart: caster 499 is column 24, row 19, and stands
			// at (48, 38).
			world.m[12] = static_cast<float>( i % 25 ) * 2.0f;
			world.m[13] = static_cast<float>( i / 25 ) * 2.0f;
			instances[i].SetTransform( 100, world );
			instances[i].SetShadowLight( 0, light, false );
		}
		// All 500 must have registered with the light; with fewer, the benchmark would time a
		// smaller load under the same name.
		ready = light != nullptr && light->casterCount == CASTERS;
	}
	// The instances go first, while the light and the service table they are tied to still exist.
	// The shadow light follows, then the light it was made from. The table is emptied before the
	// shadow manager is killed, so it keeps no pointers into it.
	~Scene() {
		instances.reset();
		Q_ShadowManager::DestroyShadowLight( light );
		Q_LightManager::DestroyLight( sun );
		g_ShadowServices = Q_ShadowServices();
		Q_ShadowManager::Kill();
		manager.Kill();
		Q_MaterialManager::FreeSharedTable();
		Q_TextureManager::FreeTable();
		CloseAllArchives();
		if ( window != nullptr ) {
			Q_Rasterizer::Kill();
			win::DestroyWindow( window );
			win::UnregisterClass( "ShadowBench", nullptr );
		}
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	// The update comes first, since Render draws the volumes it leaves behind.
	void Frame() {
		Q_ShadowManager::UpdateVolumes( light );
		Q_ShadowManager::Render( light );
	}

	win::HWND						   window = nullptr;
	bool							   ready = false;
	Q_Random						   random, second, visual;
	Q_ModelManager					   manager;
	HQLIGHT							   sun = nullptr;
	Q_ShadowLight					  *light = nullptr;
	std::unique_ptr<Q_ModelInstance[]> instances;
};

// Called after every timed frame so that the record does not grow through the run; pausing the
// clock keeps the clearing out of the result.
void ClearRecord( benchmark::State &state ) {
	state.PauseTiming();
	Q_Rasterizer::GetDevice()->GetRecorder()->Clear(); // the record is the bench's, not the frame's
	state.ResumeTiming();
}

// Every volume rebuilt: the light turns a little every frame.
void BM_ShadowVolumesLightTurning( benchmark::State &state ) {
	Scene scene;
	if ( !scene.ready ) {
		state.SkipWithError( "no recording device, no sample data or no casters" );
		return;
	}
	Q_Light *l = Q_LightManager::GetLight( scene.sun );
	float	 angle = 0.0f;
	for ( auto _ : state ) {
		angle += 0.01f;
		// The horizontal part has length 1 and z stays at -2, so the light circles at a constant
		// slope and the shadows keep their length while their direction changes.
		l->SetDirection( Q_Vector( std::cos( angle ), std::sin( angle ), -2.0f, 0.0f ) );
		scene.Frame();
		ClearRecord( state );
	}
}
BENCHMARK( BM_ShadowVolumesLightTurning )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// Light and poses unchanged: the volumes stay valid and only the batches are filled and drawn.
void BM_ShadowVolumesUnchanged( benchmark::State &state ) {
	Scene scene;
	if ( !scene.ready ) {
		state.SkipWithError( "no recording device, no sample data or no casters" );
		return;
	}
	// One untimed frame builds all the volumes, so the first measured frame already finds them
	// valid.
	scene.Frame();
	for ( auto _ : state ) {
		scene.Frame();
		ClearRecord( state );
	}
	// The batch count is that of the last frame. Vertices and indices are those of the first
	// caster alone; the others are the same model in the same pose under the same directional
	// light.
	state.counters["batches"] = Q_ShadowManager::GetLastBatchCount();
	state.counters["vertices"] = scene.light->firstCaster->volumeVertexCount;
	state.counters["indices"] = scene.light->firstCaster->volumeIndexCount;
}
BENCHMARK( BM_ShadowVolumesUnchanged )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// The edge list of a closed torus of 50 x 20 quads: 1000 positions, 2000 triangles.
void BM_BuildEdgeList2000Triangles( benchmark::State &state ) {
	const uint16_t		  rings = 50, sides = 20;
	std::vector<uint16_t> corners;
	for ( uint16_t r = 0; r < rings; r++ ) {
		for ( uint16_t s = 0; s < sides; s++ ) {
			// The remainders close the torus both ways. The last quad, r = 49 and s = 19, has a =
			// 999, b = 19, c = 0 and d = 980, so it joins the first ring and the first side.
			const uint16_t a = static_cast<uint16_t>( r * sides + s );
			const uint16_t b = static_cast<uint16_t>( ( ( r + 1 ) % rings ) * sides + s );
			const uint16_t c = static_cast<uint16_t>( ( ( r + 1 ) % rings ) * sides + ( s + 1 ) % sides );
			const uint16_t d = static_cast<uint16_t>( r * sides + ( s + 1 ) % sides );
			// Both triangles share the diagonal between a and c and run along it in opposite
			// directions, so the winding is consistent and every edge belongs to exactly two
			// triangles.
			corners.insert( corners.end(), { a, b, c, a, c, d } );
		}
	}
	// Each vertex maps to itself, because the torus has no two vertices at the same position.
	std::vector<int32_t> map( rings * sides );
	for ( size_t i = 0; i < map.size(); i++ ) {
		map[i] = static_cast<int32_t>( i );
	}
	Q_ShadowManager::Init(); // the pools; no device needed here
	Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
	for ( auto _ : state ) {
		// The same list is passed in every iteration, so acquiring it is not part of the time.
		const bool ok = Q_ShadowManager::BuildEdgeList( corners.data(), 2000, map.data(), static_cast<uint32_t>( map.size() ),
														static_cast<uint32_t>( map.size() ), edges );
		if ( !ok ) {
			state.SkipWithError( "the torus is not closed" );
			// Leaves the loop without returning, so the list and the pools are still released
			// below.
			break;
		}
		benchmark::DoNotOptimize( edges->triangles.data() );
	}
	Q_ShadowManager::ReleaseEdgeList( edges );
	Q_ShadowManager::Kill();
}
BENCHMARK( BM_BuildEdgeList2000Triangles )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
