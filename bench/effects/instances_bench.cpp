/*
 * Times two things: the effect instance manager's frame with instances attached to moving units,
 * and the activation of the visible lights. InstanceFrame performs a small application start:
 * device, sample data in a temporary folder, working directory, application services, a replaced
 * database table, terrain, archives and its own unit pool. Much of this is global, so its
 * destructor has to put it back, and it does so by checking how far the constructor came. The
 * light benchmark skips that scene and sets up its own device, culler, frustum and light pool.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/MainFrame.h"
#include "app/ObjectHandlePools.h"
#include "app/PoolLimits.h"
#include "app/ResourceArchives.h"
#include "base/Q_Frustum.h"
#include "base/Q_PathString.h"
#include "database/DatLoader.h"
#include "database/NamedRecords.h"
#include "effects/DynamicLight.h"
#include "effects/EffectInstanceManager.h"
#include "main/AppBindings.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_Rasterizer.h"
#include "terrain/Q_Terrain.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "units/Unit.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"

// The effect instances' frame: 1000 main-pool instances of the sample effects, two on each of 500 units
// that move every frame, updated by the manager (follow, fog, self-release, the groups); and the frame's
// light activation over the pool's 32 visible lights. Both on the recording device over the sample data.

namespace {

constexpr uint32_t EFFECT_TYPES = 6;
constexpr uint32_t UNITS = 500;
constexpr float	   WIDTH = 256.0f;

// The units as handle resolution sees them.
class UnitSlots : public ObjectHandlePool {
public:
	// Borrows the array without owning it, so the units have to stay alive for as long as the pool
	// is registered.
	UnitSlots( Unit *units, uint32_t count ) : units( units ), count( count ) {}
	uint32_t	 GetSlotCount() const override { return count; }
	// Returns the unit's own handle, which agrees with the slot because InitHandle is given the
	// same index.
	ObjectHandle GetSlotHandle( uint32_t slot ) const override { return units[slot].GetObjectHandle(); }
	void		*GetSlotObject( uint32_t slot ) const override { return &units[slot]; }
	// Converted to the base class, unlike the void pointer above, which stays the address of the
	// Unit itself. The two addresses need not be equal, so one cannot stand for the other.
	BaseObject	*GetSlotBaseObject( uint32_t slot ) const override { return &units[slot]; }

private:
	Unit	*units;
	uint32_t count;
};

class InstanceFrame {
public:
	// Each early return stores its reason in message and leaves ready false. The object still
	// counts as constructed, so the destructor runs in that case too.
	InstanceFrame() {
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "InstancesBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "InstancesBench", "InstancesBench", win::WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr,
									  nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
			message = "no recording device";
			return;
		}
		dir = std::filesystem::temp_directory_path() / ( "qz_instances_bench_" + std::to_string( std::random_device{}() ) );
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", dir.string(), error ) ) {
			message = error;
			return;
		}
		// Saved before the directory changes. While it is empty, the destructor knows that there
		// is nothing to go back to.
		previous.AssignCurrentDirectory( false );
		SetWorkingDirectory( EnginePathOf( dir ) );
		// Follows each change of the working directory, here and in the destructor, so the base
		// directory stays in step with it.
		RefreshBaseDirectory();
		// The set-up functions called through g_AppServices further down need this binding first.
		BindAppServices();
		// Rows 0 to 8 are marked present, and the instances below use types 6, 7 and 8. The global
		// table points into this vector's storage, so the vector must not be resized once the
		// pointer is handed over.
		types.resize( 10 );
		for ( uint32_t i = 0; i < 9; i++ ) {
			types[i].present = 1;
		}
		savedTypes = g_DatabaseTables[EFFECT_TYPES];
		savedLength = g_DatabaseTableLengths[EFFECT_TYPES];
		g_DatabaseTables[EFFECT_TYPES] = types.data();
		g_DatabaseTableLengths[EFFECT_TYPES] = static_cast<uint32_t>( types.size() );
		terrain.CreateVertices( 2.0f, WIDTH, WIDTH );
		g_LevelTerrain = &terrain;
		SetPoolLimits();
		if ( !OpenResourceArchives() ) {
			message = "the archives did not open";
			return;
		}
		g_AppServices.setUpModelManagers();
		if ( !g_AppServices.initEffectInstances() ) {
			message = "the effect instances did not start";
			return;
		}
		// One Unit per pool slot, although just the first 500 are activated. The pool must
		// therefore have at least UNITS slots.
		const uint32_t slots = ObjectHandlePools::GetPoolSize( OBJECT_KIND_UNIT );
		units.reset( new Unit[slots] );
		unitPool = std::make_unique<UnitSlots>( units.get(), slots );
		// Registered before any instance is attached, so that unit handles can be resolved from
		// the start.
		g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, unitPool.get() );
		for ( uint32_t i = 0; i < slots; i++ ) {
			units[i].InitHandle( i, OBJECT_KIND_UNIT );
		}
		for ( uint32_t i = 0; i < UNITS; i++ ) {
			units[i].ActivateHandle();
			// A grid of 24 per row, 10 apart: unit 30 stands at x = 8 + 60 = 68, y = 8 + 10 = 18.
			// The farthest values are x = 238 and y = 208, both within the terrain's 256.
			units[i].renderPosition = Q_Vector( 8.0f + 10.0f * ( i % 24 ), 8.0f + 10.0f * ( i / 24 ), 0.0f );
		}
		EffectInstanceManager &m = g_EffectInstanceManager;
		for ( uint32_t i = 0; i < EffectInstanceManager::MAIN_INSTANCES; i++ ) {
			const int32_t	type = static_cast<int32_t>( 6 + i % 3 );
			EffectInstance *instance = m.GetEffect( m.CreateEffect( type ) );
			if ( instance == nullptr ) {
				// Running short is not an error: ready still becomes true, and the "started"
				// counter shows how many were made.
				break;
			}
			// The index wraps after 500, so unit 0 carries instance 0 of type 6 and instance 500
			// of type 8.
			instance->AttachToObject( &units[i % UNITS] );
			started++;
		}
		ready = true;
	}
	~InstanceFrame() {
		// All early returns lie before the unit pool is registered, so this is skipped when there
		// is no pool to take out. The instances are reset while their units still exist.
		if ( ready || started > 0 ) {
			g_EffectInstanceManager.Reset();
			g_ObjectHandlePools.UnregisterPool( OBJECT_KIND_UNIT );
		}
		g_AppServices.killModelManagers();
		if ( g_AppServices.killEffectInstances ) {
			g_AppServices.killEffectInstances();
		}
		CloseResourceArchives();
		g_LevelTerrain = nullptr;
		// The vector is filled and the table swapped with no return in between, so a vector with
		// rows proves that the swap took place. That covers a table whose saved pointer was null
		// and whose length was 0.
		if ( savedLength != 0 || savedTypes != nullptr || !types.empty() ) {
			g_DatabaseTables[EFFECT_TYPES] = savedTypes;
			g_DatabaseTableLengths[EFFECT_TYPES] = savedLength;
		}
		UnbindAppServices();
		if ( !previous.IsEmpty() ) {
			SetWorkingDirectory( previous );
			RefreshBaseDirectory();
		}
		// Freed only after the manager has been reset and the pool that points at these units is
		// unregistered.
		units.reset();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "InstancesBench", nullptr );
		win::ResetMessageQueue();
		std::error_code ignored;
		// Comes after the archives are closed and the working directory has moved out of this
		// folder. The error code makes a failed removal pass silently instead of throwing.
		std::filesystem::remove_all( dir, ignored );
	}

	// The units walk a little, then the manager's frame.
	void Frame( uint32_t now ) {
		// The time grows by 16 per frame, so the quotient changes parity each time: 160 gives 10
		// and +0.05, 176 gives 11 and -0.05. The units move in every frame but do not drift off
		// the terrain.
		const float step = ( now / 16 ) % 2 == 0 ? 0.05f : -0.05f;
		for ( uint32_t i = 0; i < UNITS; i++ ) {
			units[i].renderPosition.x += step;
		}
		g_EffectInstanceManager.Update( now );
	}

	bool						  ready = false;
	std::string					  message;
	uint32_t					  started = 0;
	win::HWND					  window = nullptr;
	std::filesystem::path		  dir;
	Q_PathString				  previous;
	std::vector<EffectTypeRecord> types;
	DatabaseRecord				 *savedTypes = nullptr;
	uint32_t					  savedLength = 0;
	Q_Terrain					  terrain;
	std::unique_ptr<Unit[]>		  units;
	std::unique_ptr<UnitSlots>	  unitPool;
};

void BM_InstancesFollowingFiveHundredUnits( benchmark::State &state ) {
	InstanceFrame frame;
	if ( !frame.ready ) {
		state.SkipWithError( frame.message.c_str() );
		return;
	}
	// Starts from the game clock's render time and counts on locally; the clock itself is not
	// moved here.
	uint32_t now = g_GameClock.GetRenderTime();
	// Twenty untimed frames, 320 ms, keep the first updates after creation out of the result.
	for ( int i = 0; i < 20; i++ ) {
		frame.Frame( now += 16 );
	}
	for ( auto _ : state ) {
		frame.Frame( now += 16 );
	}
	// Compared with "started", this shows whether instances have ended along the way.
	state.counters["instances"] = static_cast<double>( g_EffectInstanceManager.GetLiveCount() );
	state.counters["started"] = static_cast<double>( frame.started );
}
BENCHMARK( BM_InstancesFollowingFiveHundredUnits )->Unit( benchmark::kMillisecond );

// A frustum that is the box [x0, x1] x [y0, y1] x [-1000, 1000].
void BoxFrustum( Q_Frustum &f, float x0, float y0, float x1, float y1 ) {
	// The normals point out of the box, and a point is inside where normal * point + distance is
	// not above 0 for all six planes. With x1 = 320 the second plane gives 300 - 320 = -20 for a
	// point inside and 330 - 320 = 10 for one outside.
	const float n[6][3] = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 0, 1, 0 }, { 0, -1, 0 } };
	const float d[6] = { x0, -x1, -1000.0f, -1000.0f, -y1, y0 };
	for ( int i = 0; i < 6; i++ ) {
		f.planes[i].normal.Set( n[i][0], n[i][1], n[i][2] );
		f.planes[i].distance = d[i];
	}
}

void BM_ActivateThirtyTwoVisibleLights( benchmark::State &state ) {
	setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "LightsBench";
	win::RegisterClass( &wc );
	win::HWND			 window = win::CreateWindowEx( 0, "LightsBench", "LightsBench", win::WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr, nullptr );
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	settings.waitForVSync = false;
	if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	g_ObjectVisibilityCuller.Init( 320.0f, 320.0f, 5 );
	Q_Frustum view;
	// The box covers the same 320 x 320 area that the culler was given.
	BoxFrustum( view, 0.0f, 0.0f, 320.0f, 320.0f );
	g_ViewFrustum = &view;
	g_DynamicLightPool.Init();
	for ( uint32_t i = 0; i < DynamicLightPool::LIGHTS; i++ ) {
		DynamicLight *light = DynamicLight::FromHandle( Q_LightManager::CreateLight( i == 0 ? Q_Light::DIRECTIONAL : Q_Light::POINT ) );
		if ( light == nullptr ) {
			state.SkipWithError( "the pool gave no light" );
			return;
		}
		// Light 31 stands at x = 5 + 9 * 31 = 284, and y stays between 5 and 33, so the whole row
		// lies within the frustum.
		light->SetPosition( Q_Vector( 5.0f + 9.0f * i, 5.0f + 7.0f * ( i % 5 ), 2.0f ) );
		light->SetRange( 6.0f );
		// 37 and 101 share no divisor, so the priorities all differ and are not in creation order:
		// lights 1, 2 and 3 get 37, 74 and 10.
		light->priority = ( i * 37u ) % 101u;
		// Lights 3, 10, 17, 24 and 31 are switched off, so the activation also meets disabled
		// ones.
		light->SetEnabled( i % 7 != 3 );
	}
	// The lights have just been placed, so their bounds are refreshed before the visible set is
	// built from them.
	g_ObjectVisibilityCuller.UpdateBounds();
	g_ObjectVisibilityCuller.BuildVisibleSet();
	g_VisibilityRebuilt = 1;
	for ( auto _ : state ) {
		g_DynamicLightPool.ActivateVisibleLights();
	}
	// Both counts come from global objects that are shut down just below, so they are read first.
	state.counters["visible"] = static_cast<double>( g_ObjectVisibilityCuller.GetVisibleList( 9 ).GetCount() );
	state.counters["on"] = static_cast<double>( Q_LightManager::GetActiveCount() );
	g_VisibilityRebuilt = 0;
	g_DynamicLightPool.Shutdown();
	g_ObjectVisibilityCuller.Release();
	g_ViewFrustum = nullptr;
	Q_Rasterizer::Kill();
	win::DestroyWindow( window );
	win::UnregisterClass( "LightsBench", nullptr );
	win::ResetMessageQueue();
}
BENCHMARK( BM_ActivateThirtyTwoVisibleLights )->Unit( benchmark::kMicrosecond );

} // namespace
