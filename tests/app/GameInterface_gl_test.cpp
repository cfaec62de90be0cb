// The game interface's pictures in the running sample game on OpenGL (the offscreen driver, Mesa's software
// rasterizer where no GPU exists): the message dialog shows its text in white over its frame, a notice fades
// out on the overlays' clock, and a dialogue portrait shows its unit in its view area.

#include "SampleGameGlFixture.h"

#include "hud/CinematicTextOverlay.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

uint32_t s_OverlayNow = 0;

// The pixels of a rectangle (fractions of the frames) that differ between two frames by more than 24 in a channel.
uint32_t ChangedPixelsIn( const ScreenshotFrame &a, const ScreenshotFrame &b, float l, float t, float r, float bottom ) {
	uint32_t n = 0;
	for ( uint32_t y = static_cast<uint32_t>( t * a.height ); y < static_cast<uint32_t>( bottom * a.height ); y++ ) {
		for ( uint32_t x = static_cast<uint32_t>( l * a.width ); x < static_cast<uint32_t>( r * a.width ); x++ ) {
			n += !Near( a.At( static_cast<int32_t>( x ), static_cast<int32_t>( y ) ), b.At( static_cast<int32_t>( x ), static_cast<int32_t>( y ) ), 24 ) ? 1u : 0u;
		}
	}
	return n;
}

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

// The right portrait's view area (layout 57: 0.82 .. 0.94 x 0.005 .. 0.095) shows the framed unit's model: the
// frame with an actor differs there from the frame without one, and a unit alpha of 0 takes the model away again.
TEST_F( GameInterfaceGlTest, ThePortraitDrawsItsUnitIntoItsViewArea ) {
	Watch( AFTER_FADER );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *it = nullptr;
	Unit		 *actor = g_UnitManager.GetFirstPlayerUnit( local, &it );
	ASSERT_NE( actor, nullptr );
	g_GameInterface.ShowCinematicBars();
	DialoguePortraitPanel *panel = GetDialoguePortraitPanel();
	ASSERT_NE( panel, nullptr );
	panel->EnableRightPortrait( true );
	const float l = 0.825f, t = 0.01f, r = 0.935f, b = 0.09f;
	ASSERT_TRUE( Capture() );
	const ScreenshotFrame empty = shot;

	panel->SetRightActor( actor->GetObjectHandle().word );
	ASSERT_EQ( panel->GetRightView().GetActor(), actor );
	ASSERT_TRUE( Capture() );
	EXPECT_GT( ChangedPixelsIn( empty, shot, l, t, r, b ), 150u ) << "the unit's model in the view area";

	panel->SetRightUnitAlpha( 0.0f );
	ASSERT_TRUE( Capture() );
	EXPECT_LT( ChangedPixelsIn( empty, shot, l, t, r, b ), 20u ) << "a unit alpha of 0 draws nothing";
	g_GameInterface.HideCinematicBars();
}
