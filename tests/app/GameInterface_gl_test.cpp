// The game interface's pictures in the running sample game on OpenGL (the offscreen driver, Mesa's software
// rasterizer where no GPU exists): the message dialog shows its text in white over its frame, and a notice fades
// out on the overlays' clock.

#include "SampleGameGlFixture.h"

#include "hud/CinematicTextOverlay.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"

namespace {

uint32_t s_OverlayNow = 0;

} // namespace

class GameInterfaceGlTest : public SampleGameGlTest {
protected:
	void TearDown() override {
		g_OverlayClock = [] { return g_GameClock.GetRenderTime(); };
		SampleGameGlTest::TearDown();
	}
};

TEST_F( GameInterfaceGlTest, TheDialogShowsItsTextAndANoticeFades ) {
	Watch( AFTER_INTERFACE );

	// the message text (layout 56: the text control at 0.27..0.73 x 0.33..0.51) white over the dark frame
	GameInterface &gi = g_GameInterface;
	ASSERT_NE( gi.messageDialog, nullptr );
	ASSERT_TRUE( Capture() );
	const uint32_t whiteBefore = shot.WhiteCount( 0.27f, 0.33f, 0.73f, 0.51f );
	Q_String	   text;
	text.AssignNarrow( "The bridge has fallen." );
	gi.ShowMessageText( text, nullptr, false, false );
	ASSERT_TRUE( Capture() );
	EXPECT_GT( shot.WhiteCount( 0.27f, 0.33f, 0.73f, 0.51f ), whiteBefore + 20 ) << "the text's glyphs";
	const uint32_t frame = shot.At( shot.width * 26 / 100, shot.height * 60 / 100 );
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
	const uint32_t held = shot.MaxChannel( 0.2f, 0.0654f, 0.8f, 0.0654f + 0.03f, 16 );
	EXPECT_GT( held, 230u ) << "held at full red";
	s_OverlayNow += 1000; // half way through the fade-out
	ASSERT_TRUE( Capture() );
	const uint32_t half = shot.MaxChannel( 0.2f, 0.0654f, 0.8f, 0.0654f + 0.03f, 16 );
	EXPECT_LT( half, held - 40 ) << "fading";
	EXPECT_GT( g_NoticeOverlay.GetLineCount(), 0u );
	s_OverlayNow += 600;
	ASSERT_TRUE( Capture() );
	EXPECT_EQ( g_NoticeOverlay.GetLineCount(), 0u ) << "gone at its end";
}
