/*
 * Times cloth simulation, and the queueing and drawing that follow it, without a real graphics
 * driver. One Scene, built on first use and shared by the benchmarks, holds the window, the cloth
 * manager's set-up and the banner's file bytes. Make takes cloths from the manager's pool and
 * gives them colliders; Destroy hands both back after the timed loop. Frame is the common body of
 * the two many-banner benchmarks, while the catch-up benchmark calls Simulate alone.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/cloth/Q_ClothManager.h"
#include "render/cloth/Q_RigidBody.h"
#include "render/device/Q_Rasterizer.h"
#include "render/models/Q_ClothServices.h"
#include "tools/ClothWriter.h"

// The sample banner (9 x 9) on the recording device: 200 of them, each with two capsule colliders, stepped for a
// 16 ms frame (the model instance's step: 160 ms, two substeps), filled and queued and the queue drawn; 20 with
// self-collision; one banner's 2500 ms catch-up (25 substeps).

namespace {

class Scene {
public:
	Scene() {
		SetFloatingPointMode();
		BuildSinCosTables();
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "ClothBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "ClothBench", "ClothBench", win::WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
			return;
		}
		Q_ClothManager::Init( nullptr, nullptr, Q_ClothManager::VERTEX_FORMAT, false );
		// A fixed wind, so the runs all simulate under the same force.
		g_ClothWind = Q_Vector( 0.6f, 0.3f, 0.0f, 0.0f );
		ClothForm form = SampleBannerCloth();
		form.materialEntry = 0;
		form.uvAnimations[0] = -1;
		// The form is turned into file bytes here, so changes to it have to come before this call.
		bytes = ClothBytes( form );
		ready = true;
	}
	~Scene() {
		// The cloth manager is shut down while the device still exists.
		Q_ClothManager::Kill();
		if ( window != nullptr ) {
			Q_Rasterizer::Kill();
			win::DestroyWindow( window );
			win::UnregisterClass( "ClothBench", nullptr );
		}
	}

	// count banners 4 apart, each with two capsules beside its pole; self-collision as asked.
	std::vector<Q_Cloth *> Make( uint32_t count, bool selfCollision ) {
		std::vector<Q_Cloth *> made;
		for ( uint32_t i = 0; i < count; i++ ) {
			// An empty pool or a failed load ends the loop early, so the result can be shorter
			// than count; Frame compares the sizes.
			Q_Cloth *c = Q_ClothManager::GetFreeCount() != 0 ? Load() : nullptr;
			if ( c == nullptr ) {
				break;
			}
			c->settings.selfCollision = selfCollision ? 1 : 0;
			// Rows of 20: banner 45 is in column 5 of row 2, at x = 20, y = 8.
			Q_Matrix at( Q_Vector( static_cast<float>( i % 20 ) * 4.0f, static_cast<float>( i / 20 ) * 4.0f, 4.0f ) );
			// The cloth is placed by moving its particles; the capsule centres below use the same
			// matrix, so both share one space.
			for ( Q_ClothParticle &p : c->particles ) {
				p.position.TransformPoint( at );
			}
			for ( float dx : { -0.2f, 1.4f } ) {
				Q_RigidBodyCapsule capsule;
				capsule.Reset();
				capsule.radius = 0.3f;
				// Kept by hand as the square of radius: 0.3 * 0.3. Change the two together.
				capsule.radiusSquared = 0.09f;
				capsule.center.Set( at.m[12] + dx, at.m[13] + 0.3f, 2.0f );
				c->AddCollider( Q_RigidBodyManager::Create( capsule ) );
			}
			made.push_back( c );
		}
		return made;
	}
	void Destroy( std::vector<Q_Cloth *> &cloths ) {
		for ( Q_Cloth *c : cloths ) {
			// The shapes go first, because the list that names them belongs to the cloth destroyed
			// next.
			for ( Q_RigidBodyShape *s : c->colliders ) {
				Q_RigidBodyManager::Destroy( s );
			}
			Q_ClothManager::DestroyCloth( c );
		}
		cloths.clear();
	}

	bool ready = false;

private:
	// From a file of the working folder, written once.
	Q_Cloth *Load() {
		const char *path = "cloth_bench_banner.cth";
		// The flag lives in the shared Scene, so the bytes are saved once and later loads read the
		// same file.
		if ( !written ) {
			ByteSink{ bytes }.Save( path );
			written = true;
		}
		Q_String name;
		name.AssignNarrow( path );
		return Q_ClothManager::CreateClothFromFile( name );
	}

	win::HWND			 window = nullptr;
	std::vector<uint8_t> bytes;
	bool				 written = false;
};

Scene &TheScene() {
	// Constructed at the first call and destroyed at process exit, so the device outlives the
	// single benchmarks.
	static Scene scene;
	return scene;
}

void Frame( benchmark::State &state, uint32_t count, bool selfCollision ) {
	Scene &scene = TheScene();
	if ( !scene.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	// The library calls a benchmark function again for each repetition, so cloths are made anew
	// each time, outside the timed loop.
	std::vector<Q_Cloth *> cloths = scene.Make( count, selfCollision );
	if ( cloths.size() != count ) {
		state.SkipWithError( "the pool is short" );
		return;
	}
	for ( auto _ : state ) {
		for ( Q_Cloth *c : cloths ) {
			c->Simulate( true, 160 );
			Q_ClothManager::QueueDraw( c );
		}
		Q_ClothManager::DrawQueued();
		// Not paused: clearing the record counts towards the measured time here.
		Q_Rasterizer::GetDevice()->GetRecorder()->Clear();
	}
	scene.Destroy( cloths );
}

void BM_TwoHundredBannersAFrame( benchmark::State &state ) {
	Frame( state, 200, false );
}
BENCHMARK( BM_TwoHundredBannersAFrame )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_TwentyBannersWithSelfCollision( benchmark::State &state ) {
	Frame( state, 20, true );
}
BENCHMARK( BM_TwentyBannersWithSelfCollision )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_OneBannerCatchUp( benchmark::State &state ) {
	Scene &scene = TheScene();
	if ( !scene.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	std::vector<Q_Cloth *> cloths = scene.Make( 1, false );
	for ( auto _ : state ) {
		// The cloth is not reloaded between iterations; each one goes on from the state the last
		// one left.
		cloths[0]->Simulate( true, 2500 );
	}
	scene.Destroy( cloths );
}
BENCHMARK( BM_OneBannerCatchUp )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
