// The five text overlays full (47 lines of 40 characters in a font built in code) on the recording device at
// 1024 x 768, drawn once a frame: expiry, fades, layout and the glyphs queued.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/Q_File.h"
#include "hud/CinematicTextOverlay.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "render/device/Q_Rasterizer.h"
#include "tools/FontWriter.h"
#include "ui/InterfaceRenderer.h"
#include "ui/WindowManager.h"

namespace {

// Measures one frame of drawing five text overlays that start out filled to capacity. OverlayBench
// brings up the window, the rasterizer and the interface in that order, then builds a font and
// adds the lines; its destructor takes it all down again. The overlays read their time through
// g_OverlayClock, which returns this variable, so the loop sets the pace and not the wall clock.
uint32_t s_OverlayNow = 0;

class OverlayBench {
public:
	OverlayBench() : holder( 1, 1 ) {
		// Set before Q_Rasterizer::Init, which starts the device on the default backend.
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "TextOverlayBench";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "TextOverlayBench", "TextOverlayBench", win::WS_POPUP, 0, 0, 1024, 768, nullptr,
									  nullptr, nullptr, nullptr );
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		// The chain stops at the first failure, so the interface is not started without a device,
		// and ready stays false for the caller to test.
		ready = window != nullptr && Q_Rasterizer::Init( settings, window ) && WindowManager::InitInterface( InterfaceArchiveSet() );
		FontTableSource t;
		t.designHeight = 16;
		t.spacing = 1;
		t.spaceWidth = 4;
		t.lineGap = 2;
		t.pageWidth = t.pageHeight = 64;
		t.pages.assign( 1, std::vector<uint8_t>( 64 * 64 * 4, 0xFF ) );
		// Printable ASCII without the space, which takes spaceWidth instead. Widths run from 6 to
		// 10 so that lines are not laid out on one fixed advance: 'T' is 84, 84 % 5 is 4, so it is
		// 10 wide.
		for ( uint16_t c = 0x21; c <= 0x7E; c++ ) {
			FontGlyphSource g;
			g.code = c;
			g.width = 6 + c % 5;
			g.u1 = g.v1 = 0.1f;
			t.glyphs.push_back( g );
		}
		const std::vector<uint8_t> bytes = WriteFontFile( { t } );
		Q_File					   file;
		ready = ready && file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) && font.ReadChunk( file );
		file.Close();
		handle = holder.Append( &font );
		g_OverlayClock = [] { return s_OverlayNow; };
		SetUpTextOverlays( handle );
		CinematicTextOverlay *all[] = { &g_TitleOverlay, &g_CinematicTextOverlay, &g_SubtitleOverlay, &g_MessageOverlay,
										&g_NoticeOverlay };
		for ( CinematicTextOverlay *o : all ) {
			// The count comes from each overlay's own capacity, so the fill follows if a capacity
			// changes.
			for ( uint32_t i = 0; i < o->GetCapacity(); i++ ) {
				Q_String line;
				line.AssignNarrow( "The northern gate has fallen to the raiders" );
				o->AddText( line, Q_Color( 0xFFFFFFFFu ), 1000000, 200, 200 );
			}
		}
	}
	// Overlays and font are let go while the interface and the device still exist, and the window
	// goes only after the rasterizer that was started on it.
	~OverlayBench() {
		ResetTextOverlays();
		g_OverlayClock = nullptr;
		font.Free();
		WindowManager::KillInterface();
		Q_Rasterizer::Kill();
		if ( window != nullptr ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "TextOverlayBench", nullptr );
		win::ResetMessageQueue();
	}

	win::HWND	   window = nullptr;
	bool		   ready = false;
	// Declared before holder, so it is destroyed after the list it was appended to.
	Q_Font		   font;
	Q_List<Q_Font> holder;
	Q_FontHandle   handle = nullptr;
};

// Both branches of the frame: the game's overlays and the cinematic text, each with the titles.
void BM_DrawFiveFullOverlays( benchmark::State &state ) {
	OverlayBench bench;
	if ( !bench.ready ) {
		state.SkipWithError( "no recording device" );
		return;
	}
	s_OverlayNow = 1000;
	for ( auto _ : state ) {
		// The first frame is drawn at 1016 and each later one 16 further on.
		s_OverlayNow += 16;
		g_MessageOverlay.Draw();
		g_SubtitleOverlay.Draw();
		g_NoticeOverlay.Draw();
		g_CinematicTextOverlay.Draw();
		g_TitleOverlay.Draw();
		// the frame's renderer empties the queues; counted here, it is small beside the draws
		g_InterfaceDrawList.ClearNodes();
		FlushOverlayPrimitives();
	}
	// Read while bench is alive, because its destructor resets the overlays.
	state.counters["lines"] = g_MessageOverlay.GetLineCount() + g_SubtitleOverlay.GetLineCount() +
							  g_NoticeOverlay.GetLineCount() + g_CinematicTextOverlay.GetLineCount() +
							  g_TitleOverlay.GetLineCount();
}
BENCHMARK( BM_DrawFiveFullOverlays )->Unit( benchmark::kMicrosecond );

} // namespace
