/*
 * Measures how fast Q_RenderBatch takes in and draws many small meshes whose material, colour and
 * fade keep changing. BatchFrame brings up the window and the rasterizer, fills the cube buffers
 * that all the meshes share, and holds the materials and world matrices that the items use; its
 * Frame queues the meshes and flushes the batch inside one scene. BM_BatchedMeshes owns the batch
 * and releases it while the rasterizer is still up, since the BatchFrame destructor shuts the
 * rasterizer down. Frame may be called only when ready is true.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_RenderBatch.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"

// 10,000 batched meshes of 12 triangles per frame, with 8 materials, 4 colours and 3 fades, on the OpenGL
// device of a 640 x 480 offscreen window and on the recording device; batch capacity 256 and 1.

namespace {

const uint32_t MESHES = 10000;
const uint32_t FVF = 0x002 | 0x010; // position and normal: two streams

class BatchFrame {
public:
	explicit BatchFrame( gfx::Backend_t backend ) {
		// The last argument 0 keeps a driver that the environment already names.
		setenv( "SDL_VIDEODRIVER", "offscreen", 0 );
		gfx::SetDefaultBackend( backend );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "BatchBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "BatchBench", "BatchBench", win::WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
									  nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		// Init is tried only with a window. After a failure the constructor returns normally, so
		// the destructor still runs and the buffer handles stay null.
		ready = window != nullptr && Q_Rasterizer::Init( settings, window );
		if ( !ready ) {
			return;
		}
		// a unit cube: 8 corners, 36 indices
		positions = Q_VertexBufferManager::CreateStaticVertexBuffer( 8, 0x002, 12, true );
		normals = Q_VertexBufferManager::CreateStaticVertexBuffer( 8, 0x010, 12, true );
		indices = Q_IndexBufferManager::CreateStaticIndexBuffer( 36, true );
		float *p = static_cast<float *>( Q_VertexBufferManager::GetVertexBuffer( positions )->LockAll( 0 ) );
		float *n = static_cast<float *>( Q_VertexBufferManager::GetVertexBuffer( normals )->LockAll( 0 ) );
		for ( int i = 0; i < 8; i++ ) {
			// The three low bits of i pick the signs: corner 5 (binary 101) is ( 0.4, -0.4, 0.4 ).
			const float c[3] = { ( i & 1 ) ? 0.4f : -0.4f, ( i & 2 ) ? 0.4f : -0.4f, ( i & 4 ) ? 0.4f : -0.4f };
			for ( int k = 0; k < 3; k++ ) {
				p[i * 3 + k] = c[k];
				// 0.4 * 1.4434 = 0.5774, and three squares of that add up to 1.
				n[i * 3 + k] = c[k] * 1.4434f; // unit length
			}
		}
		Q_VertexBufferManager::GetVertexBuffer( positions )->Unlock();
		Q_VertexBufferManager::GetVertexBuffer( normals )->Unlock();
		// Two triangles a face; the first six indices use corners 0 to 3, the face at z = -0.4.
		static const uint16_t CUBE[36] = { 0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
										   1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7 };
		uint16_t			 *ix = Q_IndexBufferManager::GetIndexBuffer( indices )->LockAll( 0 );
		for ( int i = 0; i < 36; i++ ) {
			ix[i] = CUBE[i];
		}
		Q_IndexBufferManager::GetIndexBuffer( indices )->Unlock();
		for ( uint32_t m = 0; m < 8; m++ ) {
			materials[m].diffuse = { 0.125f * (float)( m + 1 ), 0.5f, 1.0f - 0.1f * (float)m, 1.0f };
		}
		// a wall of 100 x 100 cubes facing the default camera, filling the view without overlapping
		for ( uint32_t i = 0; i < MESHES; i++ ) {
			Q_Matrix &w = worlds[i];
			// Column i % 100 and row i / 100, centred on zero: mesh 0 lies at x = -59.4, z = -49.5
			// and mesh 9999 at 59.4, 49.5. Only the translation is written here.
			w.m[12] = ( (float)( i % 100 ) - 49.5f ) * 1.2f;
			w.m[13] = 150.0f;
			w.m[14] = ( (float)( i / 100 ) - 49.5f ) * 1.0f;
		}
		Q_Rasterizer::EnableFog( true );
	}
	~BatchFrame() {
		Q_Rasterizer::Kill();
		if ( window ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "BatchBench", nullptr );
		// Undoes the constructor's choice, so a recording run does not set the default for what
		// follows in the process.
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	void Frame( Q_RenderBatch &batch ) {
		static const uint32_t COLORS[4] = { 0xFFFFFFFFu, 0xFFFF8080u, 0xFF80FF80u, 0xFF8080FFu };
		static const float	  FADES[3] = { 1.0f, 0.5f, 0.25f };
		Q_Rasterizer::ClearBuffers( 7 );
		Q_Rasterizer::BeginScene();
		for ( uint32_t i = 0; i < MESHES; i++ ) {
			Q_StreamList *streams = nullptr;
			// Fade changes with each mesh, colour every 3 and material every 12, so the pattern
			// repeats after 96 meshes. Mesh 17 gets fade 0.25, colour 1 and material 1.
			batch.AddItem( 12, FADES[i % 3], Q_Color( COLORS[i / 3 % 4] ), &materials[i / 12 % 8], worlds[i], indices,
						   streams, 4 );
			// AddItem hands the item's stream list back through streams; it is filled in before
			// the next item is added, in the order position, normal.
			streams->streams[0] = positions;
			streams->streams[1] = normals;
		}
		// What is still queued has to be drawn before the scene ends.
		batch.Flush();
		Q_Rasterizer::EndScene();
		Q_Rasterizer::PresentScene();
	}

	win::HWND	   window = nullptr;
	bool		   ready = false;
	HQVERTEXBUFFER positions = nullptr;
	HQVERTEXBUFFER normals = nullptr;
	HQINDEXBUFFER  indices = nullptr;
	Q_Material	   materials[8];
	// Stored inside the object; BM_BatchedMeshes creates it on the heap, which keeps 10,000
	// matrices off the stack.
	Q_Matrix	   worlds[MESHES];
};

void BM_BatchedMeshes( benchmark::State &state ) {
	const gfx::Backend_t		backend = state.range( 0 ) ? gfx::BACKEND_OPENGL : gfx::BACKEND_RECORDING;
	std::unique_ptr<BatchFrame> frame = std::make_unique<BatchFrame>( backend );
	if ( !frame->ready ) {
		state.SkipWithError( "no device on the offscreen driver" );
		return;
	}
	Q_RenderBatch batch;
	batch.Init( FVF, (uint32_t)state.range( 1 ), false );
	for ( auto _ : state ) {
		frame->Frame( batch );
		if ( backend == gfx::BACKEND_RECORDING ) {
			state.PauseTiming();
			Q_Rasterizer::GetDevice()->GetRecorder()->Clear(); // the record is the test's, not the frame's
			state.ResumeTiming();
		}
	}
	batch.Release();
	// A rate over wall time, because of UseRealTime: 50 iterations in 2 s give 250,000 meshes/s.
	state.counters["meshes/s"] = benchmark::Counter( (double)state.iterations() * MESHES, benchmark::Counter::kIsRate );
}
// ( OpenGL 1 / recording 0, capacity )
BENCHMARK( BM_BatchedMeshes )
	->Args( { 1, 256 } )
	->Args( { 1, 1 } )
	->Args( { 0, 256 } )
	->Args( { 0, 1 } )
	->Unit( benchmark::kMillisecond )
	->UseRealTime()
	->Repetitions( 3 )
	->ReportAggregatesOnly( true );

} // namespace
