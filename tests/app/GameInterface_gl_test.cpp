// The game interface's pictures in the running sample game on OpenGL (the offscreen driver, Mesa's software
// rasterizer where no GPU exists): the message dialog shows its text in white over its frame, and a notice fades
// out on the overlays' clock.

#include "SampleGameFixture.h"
#include "ScreenshotFrame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "hud/CinematicTextOverlay.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"
#include "platform/gfx/Device.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"

namespace {

// A frame read back: 24-bit rows, top row first.
struct Frame {
	uint32_t			 width = 0, height = 0;
	std::vector<uint8_t> rgb;

	uint32_t At( uint32_t x, uint32_t y ) const {
		const uint8_t *p = &rgb[( static_cast<size_t>( y ) * width + x ) * 3];
		return static_cast<uint32_t>( p[0] ) << 16 | static_cast<uint32_t>( p[1] ) << 8 | p[2];
	}
	// The largest of a channel (shift 16 red, 8 green, 0 blue) over a rectangle of fractions of the frame.
	uint32_t MaxChannel( float l, float t, float r, float b, uint32_t shift ) const {
		uint32_t best = 0;
		for ( uint32_t y = static_cast<uint32_t>( t * height ); y < static_cast<uint32_t>( b * height ); y++ ) {
			for ( uint32_t x = static_cast<uint32_t>( l * width ); x < static_cast<uint32_t>( r * width ); x++ ) {
				best = std::max( best, At( x, y ) >> shift & 0xFFu );
			}
		}
		return best;
	}
	// Pixels whose three channels are all above 200 over the rectangle.
	uint32_t WhiteCount( float l, float t, float r, float b ) const {
		uint32_t n = 0;
		for ( uint32_t y = static_cast<uint32_t>( t * height ); y < static_cast<uint32_t>( b * height ); y++ ) {
			for ( uint32_t x = static_cast<uint32_t>( l * width ); x < static_cast<uint32_t>( r * width ); x++ ) {
				const uint32_t c = At( x, y );
				n += ( c >> 16 & 0xFFu ) > 200u && ( c >> 8 & 0xFFu ) > 200u && ( c & 0xFFu ) > 200u ? 1u : 0u;
			}
		}
		return n;
	}
};

AppShellServices s_Bound;
bool			 s_Capture = false;
Frame			 s_Frame;
uint32_t		 s_Captured = 0;
uint32_t		 s_OverlayNow = 0;

void ReadScreenshot() {
	ScreenshotFrame shot;
	if ( !ReadScreenshotFrame( "InterfacePixels.tga", shot ) ) {
		return;
	}
	Frame f;
	f.width = shot.width;
	f.height = shot.height;
	f.rgb = std::move( shot.rgb );
	s_Frame = std::move( f );
	s_Captured++;
}

// The frame read back once the window stack is drawn, when asked for.
void Watch() {
	s_Bound = g_AppServices;
	g_AppServices.drawInterfaceLastLayer = [] {
		s_Bound.drawInterfaceLastLayer();
		if ( s_Capture ) {
			ReadScreenshot();
			s_Capture = false;
		}
	};
}

} // namespace

class GameInterfaceGlTest : public SampleGameTest {
protected:
	void TearDown() override {
		g_OverlayClock = [] { return g_GameClock.GetRenderTime(); };
		SampleGameTest::TearDown();
		setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	}
	static bool Capture() {
		const uint32_t before = s_Captured;
		s_Capture = true;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Captured == before && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Captured != before && s_Frame.width != 0;
	}
};

TEST_F( GameInterfaceGlTest, TheDialogShowsItsTextAndANoticeFades ) {
	setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	std::string error;
	ASSERT_TRUE( BuildSampleData( QZ_SOURCE_DIR "/content", folder.host.string(), error ) ) << error;
	EnterFolder();
	if ( !win::IsOpenGLWindow( window ) ) {
		GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
	}
	SetArguments( { "-map", SAMPLE_LEVEL_NAME } );
	if ( !Startup() ) {
		GTEST_SKIP() << "no OpenGL 3.3 device on the offscreen driver";
	}
	g_GameInitServices.countStartPositions = [] { return 8; };
	OnActivateApp( true );
	for ( int i = 0; i < 200000 && g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::yield();
	}
	ASSERT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );
	Watch();

	// the message text (layout 56: the text control at 0.27..0.73 x 0.33..0.51) white over the dark frame
	GameInterface &gi = g_GameInterface;
	ASSERT_NE( gi.messageDialog, nullptr );
	ASSERT_TRUE( Capture() );
	const uint32_t whiteBefore = s_Frame.WhiteCount( 0.27f, 0.33f, 0.73f, 0.51f );
	Q_String	   text;
	text.AssignNarrow( "The bridge has fallen." );
	gi.ShowMessageText( text, nullptr, false, false );
	ASSERT_TRUE( Capture() );
	EXPECT_GT( s_Frame.WhiteCount( 0.27f, 0.33f, 0.73f, 0.51f ), whiteBefore + 20 ) << "the text's glyphs";
	const uint32_t frame = s_Frame.At( s_Frame.width * 26 / 100, s_Frame.height * 60 / 100 );
	EXPECT_LT( frame >> 16 & 0xFFu, 0x40u ) << "the dialog's dark frame";
	gi.PopScreen();

	// a red notice (0 .. 1 x 0.0654 .. ): held, half faded, gone
	g_OverlayClock = [] { return s_OverlayNow; };
	s_OverlayNow = 100000;
	g_NoticeOverlay.Clear();
	g_SubtitleOverlay.Clear();
	Q_String notice;
	notice.AssignNarrow( "WWWWWWWWWWWW" );
	g_NoticeOverlay.AddText( notice, Q_Color( 0xFFFF0000u ), 1000, 0, 1000 );
	s_OverlayNow += 500;
	ASSERT_TRUE( Capture() );
	const uint32_t held = s_Frame.MaxChannel( 0.2f, 0.0654f, 0.8f, 0.0654f + 0.03f, 16 );
	EXPECT_GT( held, 230u ) << "held at full red";
	s_OverlayNow += 1000; // half way through the fade-out
	ASSERT_TRUE( Capture() );
	const uint32_t half = s_Frame.MaxChannel( 0.2f, 0.0654f, 0.8f, 0.0654f + 0.03f, 16 );
	EXPECT_LT( half, held - 40 ) << "fading";
	EXPECT_GT( g_NoticeOverlay.GetLineCount(), 0u );
	s_OverlayNow += 600;
	ASSERT_TRUE( Capture() );
	EXPECT_EQ( g_NoticeOverlay.GetLineCount(), 0u ) << "gone at its end";
}
