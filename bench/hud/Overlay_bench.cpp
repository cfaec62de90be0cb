// The 2D overlays on the recording device and on OpenGL at 1024 x 768 (Mesa's software rasterizer where no
// GPU exists): a flush of 1000 quads and 200 lines, the selection markers of 256 units collected and drawn,
// and 32 timed icons advanced and drawn.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_SinTable.h"
#include "hud/IconSpritePool.h"
#include "hud/OverlayPrimitives.h"
#include "hud/SelectionMarkerBatch.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleWeather.h"

namespace {

// The rasterizer on a backend in a window of the size; ready when it runs.
class Device {
public:
	Device( gfx::Backend_t backend, int width, int height ) {
		gfx::SetDefaultBackend( backend );
		if ( backend == gfx::BACKEND_OPENGL ) {
			// Overwrites any driver set before, since the choice must follow the backend: OpenGL
			// needs a driver that can give it a context, while the recording device does with the
			// dummy one.
			setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
		} else {
			setenv( "SDL_VIDEODRIVER", "dummy", 1 );
		}
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "OverlayBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "OverlayBench", "OverlayBench", win::WS_POPUP, 0, 0, width, height, nullptr,
									  nullptr, nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		ready = window != nullptr && Q_Rasterizer::Init( settings, window );
		BuildSinCosTables();
	}
	~Device() {
		// The rasterizer goes before the window it was started on.
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "OverlayBench", nullptr );
		win::ResetMessageQueue();
	}
	bool	  ready = false;
	win::HWND window = nullptr;
};

// The recording device keeps every call: emptied each iteration, so a long run measures the draws and not
// the growth of its record.
void ClearRecord() {
	// Does nothing on a device that has no recorder.
	if ( gfx::Recorder *r = Q_Rasterizer::GetDevice()->GetRecorder() ) {
		r->Clear();
	}
}

// The shared body of the two flush benchmarks. The backend decides the device and how an iteration
// ends: OpenGL finishes and presents a frame, the recording device empties its record.
void FlushQuadsAndLines( benchmark::State &state, gfx::Backend_t backend ) {
	Device device( backend, 1024, 768 );
	if ( !device.ready || !g_OverlayPrimitives.Init() ) {
		state.SkipWithError( "no device" );
		return;
	}
	// Sized once and not resized later, because the queue is given the addresses of the elements.
	std::vector<OverlayQuad> quads( 1000 );
	std::vector<OverlayLine> lines( 200 );
	for ( uint32_t i = 0; i < quads.size(); i++ ) {
		// 40 quads to a row, 25 rows: quad 41 is at (25, 30) and the last at (975, 720). With a
		// size of 20 x 6 they do not overlap and stay within 1024 x 768.
		const float x = static_cast<float>( i % 40 ) * 25.0f, y = static_cast<float>( i / 40 ) * 30.0f;
		quads[i].SetRect( x, y, 20.0f, 6.0f, nullptr );
		quads[i].SetColor( i % 2 == 0 ? 0xFF000000u : 0xFF38A32Bu ); // bars at full opacity: back and fill
	}
	for ( uint32_t i = 0; i < lines.size(); i++ ) {
		lines[i].SetEndpoints( 0.0f, static_cast<float>( i ) * 3.0f, 1000.0f, static_cast<float>( i ) * 3.0f + 5.0f );
		lines[i].SetColor( 0xFFFFFFFFu );
	}
	const bool gl = backend == gfx::BACKEND_OPENGL;
	// On the recording device this scene stays open for the whole run. On OpenGL each iteration
	// closes it and opens the next, so in both cases one scene is left for the EndScene after the
	// loop.
	Q_Rasterizer::BeginScene();
	for ( auto _ : state ) {
		for ( OverlayQuad &q : quads ) {
			QueueOverlayPrimitive( &q );
		}
		for ( OverlayLine &l : lines ) {
			QueueOverlayPrimitive( &l );
		}
		FlushOverlayPrimitives();
		if ( gl ) {
			// the frame's end waits for the drawing: its present is not the flush's
			Q_Rasterizer::EndScene();
			state.PauseTiming();
			Q_Rasterizer::PresentScene();
			state.ResumeTiming();
			Q_Rasterizer::BeginScene();
		} else {
			ClearRecord();
		}
	}
	Q_Rasterizer::EndScene();
	g_OverlayPrimitives.Kill();
}

void BM_FlushOverlayPrimitivesRecording( benchmark::State &state ) {
	FlushQuadsAndLines( state, gfx::BACKEND_RECORDING );
}
BENCHMARK( BM_FlushOverlayPrimitivesRecording )->Unit( benchmark::kMillisecond );

void BM_FlushOverlayPrimitivesOpenGL( benchmark::State &state ) {
	FlushQuadsAndLines( state, gfx::BACKEND_OPENGL );
}
BENCHMARK( BM_FlushOverlayPrimitivesOpenGL )->Unit( benchmark::kMillisecond );

// The marker texture from an archive of one entry written for the run.
void BM_SelectionMarkersCollectAndFlush( benchmark::State &state ) {
	Device device( gfx::BACKEND_RECORDING, 1024, 768 );
	if ( !device.ready ) {
		state.SkipWithError( "no device" );
		return;
	}
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qz_marker_bench";
	std::filesystem::create_directories( dir );
	ArchiveWriter			   textures;
	const std::vector<uint8_t> tga = SampleTga( 64, 64, std::vector<uint32_t>( 64 * 64, 0xFFFFFFFFu ) );
	// The entry number must be the texture's number, as the texture table is set up over this
	// archive.
	textures.SetEntry( static_cast<int>( SelectionMarkerBatch::MARKER_TEXTURE ), "marker.tga", tga.data(), tga.size() );
	const std::filesystem::path host = dir / "Textures.ZAR";
	// A failed write skips the opening, so both failures end in the same null test.
	Q_ArchiveHandle				archive = textures.Write( host.string() ) ? OpenArchive( EnginePathOf( host ), false ) : nullptr;
	if ( archive == nullptr ) {
		state.SkipWithError( "no texture archive" );
		return;
	}
	// One more than the marker's number is the smallest table with a place for it. It must exist
	// before the batch starts and asks for its texture.
	Q_TextureManager::InitTable( SelectionMarkerBatch::MARKER_TEXTURE + 1, archive );
	SelectionMarkerBatch batch;
	if ( !batch.Init() ) {
		state.SkipWithError( "the batch did not start" );
		return;
	}
	uint32_t step = 0;
	for ( auto _ : state ) {
		// The angle changes in each iteration, so a flush cannot rest on the result of the one
		// before.
		batch.SetAngle( step += 100 );
		for ( uint32_t i = 0; i < SelectionMarkerBatch::MAX_MARKERS; i++ ) {
			// A 16 x 16 grid of markers one unit apart, filling the batch to its limit, with two
			// kinds taking turns.
			batch.AddMarker( static_cast<float>( i % 16 ), static_cast<float>( i / 16 ), 0.0f, 1.0f, static_cast<int32_t>( i % 2 ), 1.0f );
		}
		batch.Flush();
		ClearRecord();
	}
	// Undone in reverse order: the batch, the texture table, the archives, and then the directory
	// with the archive file, which should no longer be open when it is removed.
	batch.Kill();
	Q_TextureManager::FreeTable();
	CloseAllArchives();
	std::error_code ec;
	// With an error code the removal does not throw, so a leftover directory does not fail the
	// run.
	std::filesystem::remove_all( dir, ec );
}
BENCHMARK( BM_SelectionMarkersCollectAndFlush )->Unit( benchmark::kMicrosecond );

void BM_IconSpritesUpdateAndDraw( benchmark::State &state ) {
	Device		   device( gfx::BACKEND_RECORDING, 1024, 768 );
	// Declared after the device, so it is destroyed while the device still exists.
	IconSpritePool pool;
	if ( !device.ready || !pool.Init() ) {
		state.SkipWithError( "no device" );
		return;
	}
	std::vector<HICONSPRITE> icons;
	for ( uint32_t i = 0; i < IconSpritePool::MAX_ICONS; i++ ) {
		HICONSPRITE h = pool.Acquire();
		IconSprite *icon = ResolvePoolHandle( h );
		// Eight icons to a row at steps of 0.1, wider than their size of 0.05 x 0.06, so they do
		// not overlap: icon 9 is at (0.1, 0.1).
		icon->SetPosition( static_cast<float>( i % 8 ) * 0.1f, static_cast<float>( i / 8 ) * 0.1f );
		icon->SetSize( 0.05f, 0.06f );
		icon->SetDuration( 0xFFFFFFF0u ); // never done within the run
		icons.push_back( h );
	}
	uint32_t now = 1;
	for ( auto _ : state ) {
		pool.Update( now += 16 );
		for ( HICONSPRITE h : icons ) {
			// Shown again for each frame, between the update that advances the icons and the draw.
			pool.Show( h );
		}
		pool.Draw();
		ClearRecord();
	}
	pool.Kill();
}
BENCHMARK( BM_IconSpritesUpdateAndDraw )->Unit( benchmark::kMicrosecond );

} // namespace
