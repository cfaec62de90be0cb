#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_VertexBuffer.h"

// Frames on the OpenGL device in a 640 x 480 window of the offscreen driver (Mesa's software
// rasterizer where no GPU exists), without waiting for the vertical retrace.

namespace {

struct ScreenVertex {
	float	 x, y, z, rhw;
	uint32_t color;
};

const uint32_t DRAWS = 10000;

class GlFrame {
public:
	GlFrame() {
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "RasterizerBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "RasterizerBench", "RasterizerBench", win::WS_POPUP, 0, 0, 640, 480, nullptr,
									  nullptr, nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		ready = window != nullptr && Q_Rasterizer::Init( settings, window );
		if ( !ready ) {
			return;
		}
		Q_Rasterizer::SetCullMode( 1 );
		triangles = Q_VertexBufferManager::CreateStaticVertexBuffer( DRAWS * 3, 0x044, sizeof( ScreenVertex ), true );
		auto *v = static_cast<ScreenVertex *>( Q_VertexBufferManager::GetVertexBuffer( triangles )->LockAll( 0 ) );
		for ( uint32_t i = 0; i < DRAWS; i++ ) {
			const float	   x = (float)( i % 100 ) * 6.4f, y = (float)( i / 100 ) * 4.8f;
			const uint32_t c = 0xFF000000u | ( i * 2654435761u >> 8 );
			v[i * 3 + 0] = { x, y, 0.5f, 1.0f, c };
			v[i * 3 + 1] = { x + 5.0f, y, 0.5f, 1.0f, c };
			v[i * 3 + 2] = { x, y + 4.0f, 0.5f, 1.0f, c };
		}
		Q_VertexBufferManager::GetVertexBuffer( triangles )->Unlock();
	}
	~GlFrame() {
		Q_Rasterizer::Kill();
		if ( window ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "RasterizerBench", nullptr );
	}

	win::HWND	   window = nullptr;
	bool		   ready = false;
	HQVERTEXBUFFER triangles = nullptr;
};

void BM_ClearPresent( benchmark::State &state ) {
	GlFrame frame;
	if ( !frame.ready ) {
		state.SkipWithError( "no OpenGL device on the offscreen driver" );
		return;
	}
	for ( auto _ : state ) {
		Q_Rasterizer::ClearBuffers( 7 );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene();
	}
	state.counters["fps"] = benchmark::Counter( (double)state.iterations(), benchmark::Counter::kIsRate );
}
BENCHMARK( BM_ClearPresent )->Unit( benchmark::kMillisecond )->UseRealTime();

void BM_TenThousandSmallDraws( benchmark::State &state ) {
	GlFrame frame;
	if ( !frame.ready ) {
		state.SkipWithError( "no OpenGL device on the offscreen driver" );
		return;
	}
	for ( auto _ : state ) {
		Q_Rasterizer::ClearBuffers( 7 );
		Q_Rasterizer::BeginScene();
		for ( uint32_t i = 0; i < DRAWS; i++ ) {
			Q_Rasterizer::DrawTriangleList( frame.triangles, 1, i * 3 );
		}
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene();
	}
	state.counters["fps"] = benchmark::Counter( (double)state.iterations(), benchmark::Counter::kIsRate );
	state.counters["draws/s"] = benchmark::Counter( (double)state.iterations() * DRAWS, benchmark::Counter::kIsRate );
}
BENCHMARK( BM_TenThousandSmallDraws )->Unit( benchmark::kMillisecond )->UseRealTime();

// The same draws on the recording device: the cost of the layers above the backend.
void BM_TenThousandDrawsRecording( benchmark::State &state ) {
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	{
		GlFrame frame;
		if ( !frame.ready ) {
			state.SkipWithError( "no recording device" );
		} else {
			for ( auto _ : state ) {
				Q_Rasterizer::GetDevice()->GetRecorder()->Clear();
				for ( uint32_t i = 0; i < DRAWS; i++ ) {
					Q_Rasterizer::DrawTriangleList( frame.triangles, 1, i * 3 );
				}
			}
		}
	}
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
}
BENCHMARK( BM_TenThousandDrawsRecording )->Unit( benchmark::kMillisecond );

} // namespace
