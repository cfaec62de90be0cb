/*
 * Measures what frames and draw calls cost: an empty frame, 10000 one-triangle draws, the same
 * draws with lighting, and the same draws with the backend replaced by a recorder. GlFrame opens
 * the window and device and fills two static vertex buffers, one in screen space and one in clip
 * space, and the benchmarks draw from these without changing them. Each benchmark builds its own
 * GlFrame and skips when ready is false. The empty frame is the baseline to compare the OpenGL
 * draw benchmarks against.
 */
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

// Positions are in pixels and already transformed. The field order and the size of 20 bytes have
// to agree with the format code and stride given to CreateStaticVertexBuffer.
struct ScreenVertex {
	float	 x, y, z, rhw;
	uint32_t color;
};

// Positions still pass through the world, view and projection transforms, and the normal feeds the
// lighting. The 28 bytes must agree with the format code and stride of litTriangles.
struct LitVertex {
	float	 x, y, z;
	float	 nx, ny, nz;
	uint32_t color;
};

const uint32_t DRAWS = 10000;

// Uses whichever backend is the default at construction, so a caller that wants the recording
// device must select it first.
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
		// Init is reached only with a window. When either step fails the buffers below are not
		// created and their handles stay null.
		ready = window != nullptr && Q_Rasterizer::Init( settings, window );
		if ( !ready ) {
			return;
		}
		Q_Rasterizer::SetCullMode( 1 );
		// Three vertices of its own for every triangle, 30000 in all, so each draw can start at a
		// different place in one buffer.
		triangles = Q_VertexBufferManager::CreateStaticVertexBuffer( DRAWS * 3, 0x044, sizeof( ScreenVertex ), true );
		auto *v = static_cast<ScreenVertex *>( Q_VertexBufferManager::GetVertexBuffer( triangles )->LockAll( 0 ) );
		for ( uint32_t i = 0; i < DRAWS; i++ ) {
			// A grid of 100 by 100 cells of 6.4 x 4.8 pixels fills the 640 x 480 window. Triangle
			// 205 is column 5, row 2, at x = 32, y = 9.6. The triangles measure 5 x 4 pixels, so
			// neighbours do not overlap.
			const float	   x = (float)( i % 100 ) * 6.4f, y = (float)( i / 100 ) * 4.8f;
			// The product wraps at 32 bits and the shift empties the top byte, leaving alpha at
			// 0xFF. Triangle 1 gets 0x9E3779B1 >> 8, so its colour is 0xFF9E3779.
			const uint32_t c = 0xFF000000u | ( i * 2654435761u >> 8 );
			v[i * 3 + 0] = { x, y, 0.5f, 1.0f, c };
			v[i * 3 + 1] = { x + 5.0f, y, 0.5f, 1.0f, c };
			v[i * 3 + 2] = { x, y + 4.0f, 0.5f, 1.0f, c };
		}
		Q_VertexBufferManager::GetVertexBuffer( triangles )->Unlock();
		// the same triangles in clip space with normals, for the identity transforms
		litTriangles = Q_VertexBufferManager::CreateStaticVertexBuffer( DRAWS * 3, 0x052, sizeof( LitVertex ), true );
		auto *l = static_cast<LitVertex *>( Q_VertexBufferManager::GetVertexBuffer( litTriangles )->LockAll( 0 ) );
		for ( uint32_t i = 0; i < DRAWS * 3; i++ ) {
			// Pixels become clip coordinates with y turned upward: x = 0 gives -1 and x = 640
			// gives 1, while y = 0 gives 1 and y = 480 gives -1. The normal points towards -z,
			// against the lights, which shine towards +z.
			l[i] = { v[i].x / 320.0f - 1.0f, 1.0f - v[i].y / 240.0f, 0.5f, 0.0f, 0.0f, -1.0f, v[i].color };
		}
		Q_VertexBufferManager::GetVertexBuffer( litTriangles )->Unlock();
	}
	// The device goes before the window it draws to, and the class last, since a class cannot be
	// unregistered while a window of it exists.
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
	HQVERTEXBUFFER litTriangles = nullptr;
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
	// Divided by wall time, because of UseRealTime below, so time spent waiting or in driver
	// threads counts too.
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
			// One triangle per call, starting at its own first vertex: draw 2 begins at vertex 6.
			Q_Rasterizer::DrawTriangleList( frame.triangles, 1, i * 3 );
		}
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene();
	}
	state.counters["fps"] = benchmark::Counter( (double)state.iterations(), benchmark::Counter::kIsRate );
	state.counters["draws/s"] = benchmark::Counter( (double)state.iterations() * DRAWS, benchmark::Counter::kIsRate );
}
BENCHMARK( BM_TenThousandSmallDraws )->Unit( benchmark::kMillisecond )->UseRealTime();

// The same draws transformed and lit by directional lights (per-vertex lighting in the generated program).
void BM_TenThousandLitDraws( benchmark::State &state ) {
	GlFrame frame;
	if ( !frame.ready ) {
		state.SkipWithError( "no OpenGL device on the offscreen driver" );
		return;
	}
	gfx::IDirect3DDevice9 *device = Q_Rasterizer::GetDevice();
	gfx::D3DMATRIX		   identity = {};
	// The positions in litTriangles are clip coordinates already, so the three transforms must
	// leave them as they are.
	identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
	device->SetTransform( gfx::D3DTS_WORLD, &identity );
	device->SetTransform( gfx::D3DTS_VIEW, &identity );
	device->SetTransform( gfx::D3DTS_PROJECTION, &identity );
	gfx::D3DMATERIAL9 material = {};
	material.Ambient = { 1.0f, 1.0f, 1.0f, 1.0f };
	material.Specular = { 0.5f, 0.5f, 0.5f, 1.0f };
	material.Power = 8.0f;
	device->SetMaterial( &material );
	device->SetRenderState( gfx::D3DRS_LIGHTING, 1 );
	device->SetRenderState( gfx::D3DRS_AMBIENT, 0xFF202020 );
	// The argument of the registration, 1 or 8, is the number of lights. Each gets its own
	// direction, from (0, 0, 1) for light 0 to (0.7, -0.35, 1) for light 7. Eight diffuse values
	// of 0.125 add up to 1.
	for ( int i = 0; i < (int)state.range( 0 ); i++ ) {
		gfx::D3DLIGHT9 light = {};
		light.Type = gfx::D3DLIGHT_DIRECTIONAL;
		light.Diffuse = { 0.125f, 0.125f, 0.125f, 0.0f };
		light.Specular = { 0.1f, 0.1f, 0.1f, 0.0f };
		light.Direction = { 0.1f * (float)i, -0.05f * (float)i, 1.0f };
		device->SetLight( (uint32_t)i, &light );
		device->LightEnable( (uint32_t)i, 1 );
	}
	for ( auto _ : state ) {
		Q_Rasterizer::ClearBuffers( 7 );
		Q_Rasterizer::BeginScene();
		for ( uint32_t i = 0; i < DRAWS; i++ ) {
			Q_Rasterizer::DrawTriangleList( frame.litTriangles, 1, i * 3 );
		}
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene();
	}
	state.counters["fps"] = benchmark::Counter( (double)state.iterations(), benchmark::Counter::kIsRate );
	state.counters["draws/s"] = benchmark::Counter( (double)state.iterations() * DRAWS, benchmark::Counter::kIsRate );
}
BENCHMARK( BM_TenThousandLitDraws )->Arg( 1 )->Arg( 8 )->Unit( benchmark::kMillisecond )->UseRealTime();

// The same draws on the recording device: the cost of the layers above the backend.
void BM_TenThousandDrawsRecording( benchmark::State &state ) {
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	{
		// The enclosing block ends the frame, and with it the device, before the default backend
		// is switched back.
		GlFrame frame;
		if ( !frame.ready ) {
			// No return here, so the backend is restored on this path as well.
			state.SkipWithError( "no recording device" );
		} else {
			for ( auto _ : state ) {
				// Empties the record inside the timed loop, so its cost is part of the result and
				// the record holds one iteration's draws at most.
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
