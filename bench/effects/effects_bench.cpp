/*
 * Plays a field of torch effects until it is well under way, then times one part of the frame: the
 * group update without a device, or the group render with the end and presentation of the scene.
 * TorchField does the whole set-up in its constructor and undoes it in its destructor, and two
 * flags tell the benchmarks how far it got. Its clock carries on from the warm-up, and the
 * benchmarks move it by one frame per round. The rest of the frame still runs, with the timer
 * paused.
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
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "tools/EffectWriter.h"
#include "tools/SampleEffects.h"

// 500 live "torch fire" effects on a 25 x 20 grid, 2 m apart (about 4000 particles, the pool's 4096 at most),
// played for two seconds of 16 ms frames before measuring one frame: the group update alone (no device), and
// the group render on the recording device and on OpenGL (the offscreen driver) at 1024 x 768.

namespace {

constexpr uint32_t TORCHES = 500;
constexpr uint32_t FRAME = 16;

class TorchField {
public:
	// backend -1: no device at all.
	TorchField( int backend, int width, int height ) {
		BuildSinCosTables();
		if ( backend >= 0 ) {
			setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
			gfx::SetDefaultBackend( static_cast<gfx::Backend_t>( backend ) );
			win::WNDCLASS wc = {};
			wc.lpfnWndProc = win::DefWindowProc;
			wc.lpszClassName = "EffectsBench";
			win::RegisterClass( &wc );
			window = win::CreateWindowEx( 0, "EffectsBench", "EffectsBench", win::WS_POPUP, 0, 0, width, height, nullptr, nullptr,
										  nullptr, nullptr );
			Q_RasterizerSettings settings;
			settings.modeIndex = 0;
			settings.displayFormat = 22;
			settings.depthFormat = 75;
			settings.windowed = true;
			settings.waitForVSync = false;
			if ( window == nullptr || !Q_Rasterizer::Init( settings, window ) ) {
				return;
			}
			device = true;
		}
		EffectPoolSizes sizes;
		sizes.definitions = 4;
		sizes.effects = 2048;
		sizes.pathEmitters = 4096;
		sizes.movingEmitters = 512;
		sizes.particles = 4096;
		sizes.batches = 512;
		// The pools have to exist before the definition is acquired and the effects are created
		// from it.
		EffectSystem::Init( sizes );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams() );
		// The grid covers x from 0 to 48 and y from 0 to 38, so the view target (25, 20) lies
		// close to its middle.
		Q_Rasterizer::SetViewMatrix( Q_Vector( 25.0f, -20.0f, 30.0f ), Q_Vector( 25.0f, 20.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
		definition = Q_EffectDefinition::AcquireBlank();
		const std::vector<uint8_t> bytes = EffectDefinitionBytes( SampleEffectForm( 1 ) );
		Q_File					   file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		// The null test comes first, so Get is not dereferenced for a handle that was never given.
		if ( definition == nullptr || !Q_EffectDefinition::Read( *Q_EffectDefinition::Get( definition ), file ) ) {
			return;
		}
		for ( uint32_t i = 0; i < TORCHES; i++ ) {
			Q_Effect *e = Q_EffectGroup::Get( group.CreateEffect( definition, false ) );
			if ( e == nullptr ) {
				// Leaves ready false; the effects created so far are still released by the
				// destructor.
				return;
			}
			// Torch 30 stands at x = 2 * 5 = 10 and y = 2 * 1 = 2.
			e->SetPosition( Q_Vector( 2.0f * static_cast<float>( i % 25 ), 2.0f * static_cast<float>( i / 25 ), 0.0f ) );
			e->Start( 1000 );
		}
		// 2000 ms in steps of 16 make 125 frames, the last at 2984. The loop leaves now at 3000,
		// so the measured frames follow on without a gap or a repeated time.
		for ( now = 1000; now < 3000; now += FRAME ) {
			group.Update( now );
			// Rendering after each update keeps the render list from building up during the
			// warm-up.
			group.Render( now );
		}
		ready = true;
	}
	~TorchField() {
		// The effects go before the definition they were made from, and both go before the pools
		// are killed.
		group.ReleaseAll();
		Q_EffectDefinition::Release( definition );
		EffectSystem::Kill();
		if ( device ) {
			// The rasterizer was started on the window, so it is killed before the window is
			// destroyed.
			Q_Rasterizer::Kill();
		}
		if ( window != nullptr ) {
			win::DestroyWindow( window );
			win::UnregisterClass( "EffectsBench", nullptr );
			win::ResetMessageQueue();
		}
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	bool			   ready = false;
	// True with ready false means that the device came up but the torches did not.
	bool			   device = false;
	win::HWND		   window = nullptr;
	HQEFFECTDEFINITION definition = nullptr;
	Q_EffectGroup	   group;
	uint32_t		   now = 0;
};

void BM_TorchesUpdate( benchmark::State &state ) {
	TorchField field( -1, 0, 0 );
	if ( !field.ready ) {
		state.SkipWithError( "the torches did not start" );
		return;
	}
	for ( auto _ : state ) {
		field.group.Update( field.now );
		state.PauseTiming();
		field.group.Render( field.now ); // no device: empties the render list
		field.now += FRAME;
		state.ResumeTiming();
	}
	// 4096 is the particle pool size set in TorchField, and the two must change together. With 96
	// elements free the counter shows 4000.
	state.counters["particles"] = static_cast<double>( 4096 - Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_PARTICLE ) );
}
BENCHMARK( BM_TorchesUpdate )->Unit( benchmark::kMillisecond );

void RenderTorches( benchmark::State &state, int backend ) {
	TorchField field( backend, 1024, 768 );
	// Tested before ready, because a missing device leaves both flags false and would otherwise be
	// reported as torches that did not start.
	if ( !field.device ) {
		state.SkipWithError( "no device on the offscreen driver" );
		return;
	}
	if ( !field.ready ) {
		state.SkipWithError( "the torches did not start" );
		return;
	}
	for ( auto _ : state ) {
		// The update, the scene begin and the clearing run untimed; the measured part is Render,
		// EndScene and PresentScene.
		state.PauseTiming();
		field.group.Update( field.now );
		field.now += FRAME;
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::ClearBuffers( 3 );
		state.ResumeTiming();
		field.group.Render( field.now );
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene(); // the frame is finished on the device before the next one starts
	}
	state.counters["particles"] = static_cast<double>( 4096 - Q_ElementPools::GetFreeCount( Q_EffectElement::TYPE_PARTICLE ) );
}

void BM_TorchesRenderRecording( benchmark::State &state ) {
	RenderTorches( state, gfx::BACKEND_RECORDING );
}
BENCHMARK( BM_TorchesRenderRecording )->Unit( benchmark::kMillisecond );

void BM_TorchesRenderOpenGL( benchmark::State &state ) {
	RenderTorches( state, gfx::BACKEND_OPENGL );
}
BENCHMARK( BM_TorchesRenderOpenGL )->Unit( benchmark::kMillisecond );

} // namespace
