/*
 * Builds a ribbon effect in memory, turns it into definition bytes, reads them back with the
 * engine's own loader and starts a grid of copies. TrailField does this in its constructor, undoes
 * it in its destructor and sets ready only after the warm-up, so a benchmark checks that flag
 * before it measures. The effect system, the rasterizer and the default backend are static state,
 * so two fields must not live at once. Both benchmarks go on from the time the warm-up left in now
 * and update the group before rendering it.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/Q_File.h"
#include "base/Q_SinTable.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectElement.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "tools/EffectWriter.h"

// 128 ribbon trails on a 16 x 8 grid flying along x at 2 a second, each laying a segment every 20 ms that
// lives 1 s (50 live segments a trail), played for two seconds of 16 ms frames before measuring one frame:
// the group update alone (no device) and the group render on the recording device.

namespace {

constexpr uint32_t TRAILS = 128;
constexpr uint32_t TRAIL_FRAME = 16;

EffectForm RibbonEffect() {
	EffectForm e;
	// The effect and its trail last 1000000 ms, or 62500 frames of 16 ms. The warm-up takes 125 of
	// them, and the measured frames must fit in the rest for the trails to keep laying segments.
	e.duration = 1000000;
	TrailSegmentForm segment;
	segment.element.lifetime = 1000;
	segment.element.motion.inheritVelocity = 0;
	TrailSegmentKeyForm wide, thin;
	wide.width = 0.2f;
	thin.time = 1.0f;
	thin.width = 0.0f;
	thin.color = 0x00FFFFFFu;
	segment.keys = { wide, thin };
	e.trailSegments.push_back( segment );
	TrailForm trail;
	trail.element.lifetime = 1000000;
	trail.mode = 1;
	trail.sideCount = 2;
	TrailKeyForm key;
	key.segmentInterval = 20;
	key.definitionCount = 1;
	key.definitions[0] = 0;
	trail.keys.push_back( key );
	e.trails.push_back( trail );
	PathEmitterForm emitter;
	emitter.emitter.spawnedKind = 4;
	emitter.emitter.emissionMode = 2;
	emitter.emitter.count = 1;
	EmitterKeyForm k;
	k.speed = 2.0f;
	k.definitionCount = 1;
	k.definitions[0] = 0;
	emitter.emitter.keys.push_back( k );
	PathKeyForm along;
	// A quaternion holds half the angle: cos 45 and -sin 45 degrees make a turn of -90 degrees
	// about z.
	along.rotation[0] = 0.70710678f; // y turned to x
	along.rotation[3] = -0.70710678f;
	emitter.path.push_back( along );
	e.pathEmitters.push_back( emitter );
	return e;
}

class TrailField {
public:
	// backend -1: no device at all.
	explicit TrailField( int backend ) {
		BuildSinCosTables();
		if ( backend >= 0 ) {
			// The last argument 0 keeps a video driver that the environment already names.
			setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
			gfx::SetDefaultBackend( static_cast<gfx::Backend_t>( backend ) );
			win::WNDCLASS wc = {};
			wc.lpfnWndProc = win::DefWindowProc;
			wc.lpszClassName = "TrailBench";
			win::RegisterClass( &wc );
			window = win::CreateWindowEx( 0, "TrailBench", "TrailBench", win::WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr );
			Q_RasterizerSettings settings;
			settings.modeIndex = 0;
			settings.displayFormat = 22;
			settings.depthFormat = 75;
			settings.windowed = true;
			settings.waitForVSync = false;
			// On failure device stays false, so the destructor does not kill the rasterizer, and
			// ready stays false, so the benchmark skips.
			if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
				return;
			}
			device = true;
		}
		EffectPoolSizes sizes;
		sizes.definitions = 4;
		sizes.effects = 256;
		sizes.pathEmitters = 256;
		sizes.movingEmitters = 16;
		sizes.particles = 16;
		// Must hold the live segments of the whole grid: 128 trails x 50 segments = 6400, which
		// leaves 1792 free. Segments() repeats this size as a literal, so change both together.
		sizes.trailSegments = 8192;
		sizes.trails = TRAILS;
		sizes.batches = 512;
		EffectSystem::Init( sizes );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams() );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 20.0f, -20.0f, 30.0f ), Q_Vector( 20.0f, 10.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
		definition = Q_EffectDefinition::AcquireBlank();
		// Declared before file, so the buffer is destroyed after the file object opened on it.
		const std::vector<uint8_t> bytes = EffectDefinitionBytes( RibbonEffect() );
		Q_File					   file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		if ( definition == nullptr || !Q_EffectDefinition::Read( *Q_EffectDefinition::Get( definition ), file ) ) {
			return;
		}
		for ( uint32_t i = 0; i < TRAILS; i++ ) {
			Q_Effect *e = Q_EffectGroup::Get( group.CreateEffect( definition, false ) );
			if ( e == nullptr ) {
				return;
			}
			// 16 effects to a row: effect 17 lands at (2.5, 2.5). A ribbon is about 2 units long
			// (2 a second for the 1 s life), so it ends before the next one in its row, 2.5 away.
			e->SetPosition( Q_Vector( 2.5f * static_cast<float>( i % 16 ), 2.5f * static_cast<float>( i / 16 ), 0.0f ) );
			e->Start( 1000 );
		}
		// Runs 125 frames and leaves now at 3000, the first time not yet played. That is twice the
		// segment life, so old segments already expire as new ones are laid and the count is
		// steady.
		for ( now = 1000; now < 3000; now += TRAIL_FRAME ) {
			group.Update( now );
			group.Render( now );
		}
		ready = true;
	}
	~TrailField() {
		// The group is a member and is destroyed after this body, so its effects are released by
		// hand while the definition and the pools still exist.
		group.ReleaseAll();
		Q_EffectDefinition::Release( definition );
		EffectSystem::Kill();
		if ( device ) {
			Q_Rasterizer::Kill();
		}
		if ( window != nullptr ) {
			win::DestroyWindow( window );
			win::UnregisterClass( "TrailBench", nullptr );
			win::ResetMessageQueue();
		}
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	double Segments() const {
		// Slots in use are the pool size less the free ones: 1792 free gives 6400 / 128 = 50 a
		// trail.
		return static_cast<double>( 8192 - Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_TRAIL_SEGMENT ) ) / TRAILS;
	}

	bool			   ready = false;
	bool			   device = false;
	win::HWND		   window = nullptr;
	HQEFFECTDEFINITION definition = nullptr;
	Q_EffectGroup	   group;
	uint32_t		   now = 0;
};

void BM_TrailsUpdate( benchmark::State &state ) {
	TrailField field( -1 );
	if ( !field.ready ) {
		state.SkipWithError( "the trails did not start" );
		return;
	}
	for ( auto _ : state ) {
		field.group.Update( field.now );
		state.PauseTiming();
		field.group.Render( field.now ); // no device: empties the render list
		field.now += TRAIL_FRAME;
		state.ResumeTiming();
	}
	state.counters["segments per trail"] = field.Segments();
}
BENCHMARK( BM_TrailsUpdate )->Unit( benchmark::kMillisecond );

void BM_TrailsRenderRecording( benchmark::State &state ) {
	TrailField field( gfx::BACKEND_RECORDING );
	// Tested before ready, because a missing device also leaves ready false and would be reported
	// as the wrong cause.
	if ( !field.device ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	if ( !field.ready ) {
		state.SkipWithError( "the trails did not start" );
		return;
	}
	for ( auto _ : state ) {
		state.PauseTiming();
		field.group.Update( field.now );
		field.now += TRAIL_FRAME;
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::ClearBuffers( 3 );
		// The record is emptied outside the timed part, so it holds one frame at a time and its
		// growth does not weigh on later iterations.
		Q_Rasterizer::GetDevice()->GetRecorder()->Clear();
		state.ResumeTiming();
		field.group.Render( field.now );
		// The end of the scene and the present are timed together with the group's render.
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene();
	}
	state.counters["segments per trail"] = field.Segments();
}
BENCHMARK( BM_TrailsRenderRecording )->Unit( benchmark::kMillisecond );

} // namespace
