/*
 * Builds a DialoguePortraitPanel from a small template source and checks which controls it shows,
 * which images it picks and how its alphas move. The fixture parses the text, creates the panel
 * from a copy of the template and then binds its controls. Fades are started with an explicit
 * start time and move only when Update is called with a later one, so the tests choose exact
 * points on the ramp.
 */
#include <gtest/gtest.h>

#include <string>

#include "WindowFixtures.h"
#include "hud/DialoguePortraitPanel.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_TextControl.h"

namespace {

// Ids 1804 and 1805 are the frame images. 1896, 1938 and 1898 belong to the right portrait, 1895,
// 1937 and 1897 to the left.
const char *PORTRAIT_SOURCE = "image Id=1804 key=0,0,0,1,0.1,0xFF000000,0xFF7F7F7F\n"
							  "image Id=1805 key=0,0,0.9,1,0.1,0xFF000000,0xFF7F7F7F\n"
							  "image Id=1896 key=0,0.8,0.01,0.12,0.08,0xFF304050,0xFF7F7F7F\n"
							  "image Id=1895 key=0,0.08,0.01,0.12,0.08,0xFF304050,0xFF7F7F7F\n"
							  "image Id=1938 key=0,0.79,0.0,0.14,0.1,0xFFFFFFFF,0xFF7F7F7F\n"
							  "image Id=1937 key=0,0.07,0.0,0.14,0.1,0xFFFFFFFF,0xFF7F7F7F\n"
							  "text Id=1898 key=0,0.8,0.91,0.12,0.05,0x00000000,0x00000000,0xFFFFFFFF,0xFF808080\n"
							  "text Id=1897 key=0,0.08,0.91,0.12,0.05,0x00000000,0x00000000,0xFFFFFFFF,0xFF808080\n";

class DialoguePortraitPanelTest : public WindowStackTest {
protected:
	void SetUp() override {
		WindowStackTest::SetUp();
		Q_ScreenTemplate t;
		std::string		 error;
		ASSERT_TRUE( ParseScreenSource( PORTRAIT_SOURCE, t, error ) ) << error;
		ASSERT_TRUE( panel.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		// Binding comes after creation, because the controls exist only once the template has been
		// turned into a window.
		panel.BindControls();
	}
	void TearDown() override {
		// Unloads the panel while the base fixture is still up, in the reverse order of SetUp.
		panel.Unload();
		WindowStackTest::TearDown();
	}
	bool	Hidden( int32_t id ) const { return panel.FindControl( id )->IsHidden(); }
	// The cast is unchecked, so the id must name an image control of the source above.
	int32_t Image( int32_t id ) const { return static_cast<Q_ImageControl *>( panel.FindControl( id ) )->GetImage(); }

	DialoguePortraitPanel panel;
};

} // namespace

TEST_F( DialoguePortraitPanelTest, EnablingTheRightShowsOnlyItsThreeControls ) {
	for ( int32_t id : { 1896, 1938, 1898, 1895, 1937, 1897 } ) {
		EXPECT_TRUE( Hidden( id ) ) << id;
	}
	panel.EnableRightPortrait( true );
	EXPECT_TRUE( panel.IsRightPortraitEnabled() );
	EXPECT_FALSE( panel.IsLeftPortraitEnabled() );
	for ( int32_t id : { 1896, 1938, 1898 } ) {
		EXPECT_FALSE( Hidden( id ) ) << id;
	}
	for ( int32_t id : { 1895, 1937, 1897 } ) {
		EXPECT_TRUE( Hidden( id ) ) << id;
	}
}

TEST_F( DialoguePortraitPanelTest, AFadeReadsHalfWayAtItsMiddleAndTheTargetAfterItsEnd ) {
	panel.SetRightUnitAlpha( 1.0f );
	panel.StartFade( DialoguePortraitPanel::FADE_RIGHT_UNIT, 2000, 0.0f, 5000 );
	// Started at 5000 for 2000 ms from 1 to 0, so 6000 is the middle and gives 0.5.
	panel.Update( 6000 );
	EXPECT_FLOAT_EQ( panel.GetRightUnitAlpha(), 0.5f );
	// the label's text fades with the unit
	Q_Color text = static_cast<Q_TextControl *>( panel.FindControl( 1898 ) )->GetTextColor();
	EXPECT_NEAR( text.GetAlpha(), 0.5f, 0.01f );
	panel.Update( 7000 );
	// The fade still counts as running exactly at its end time; the first update past it ends it.
	EXPECT_TRUE( panel.IsFadeRunning( DialoguePortraitPanel::FADE_RIGHT_UNIT ) );
	panel.Update( 7001 );
	EXPECT_EQ( panel.GetRightUnitAlpha(), 0.0f );
	EXPECT_FALSE( panel.IsFadeRunning( DialoguePortraitPanel::FADE_RIGHT_UNIT ) );
}

TEST_F( DialoguePortraitPanelTest, ZeroDurationRunsNothingAndTwoFadesRunTogether ) {
	panel.SetLeftUnitAlpha( 0.75f );
	panel.StartFade( DialoguePortraitPanel::FADE_LEFT_UNIT, 0, 0.0f, 100 );
	panel.Update( 5000 );
	// Stays at 0.75 and does not jump to the target of 0.
	EXPECT_FLOAT_EQ( panel.GetLeftUnitAlpha(), 0.75f );

	panel.SetRightBackgroundAlpha( 1.0f );
	panel.SetRightUnitAlpha( 0.0f );
	panel.StartFade( DialoguePortraitPanel::FADE_RIGHT_BACKGROUND, 1000, 0.0f, 0 );
	panel.StartFade( DialoguePortraitPanel::FADE_RIGHT_UNIT, 1000, 1.0f, 0 );
	panel.Update( 500 );
	EXPECT_NEAR( panel.GetRightBackgroundAlpha(), 0.5f, 0.01f );
	EXPECT_FLOAT_EQ( panel.GetRightUnitAlpha(), 0.5f );
}

TEST_F( DialoguePortraitPanelTest, SidesChooseTheFrameImagesAndOtherSidesNothing ) {
	panel.SetSide( 2 );
	EXPECT_EQ( Image( 1804 ), 891 );
	EXPECT_EQ( Image( 1805 ), 890 );
	EXPECT_EQ( Image( 1938 ), 964 );
	EXPECT_EQ( Image( 1937 ), 964 );
	// Side 3 has no images here, so those of side 2 must remain.
	panel.SetSide( 3 );
	EXPECT_EQ( Image( 1804 ), 891 );
	panel.SetSide( 1 );
	EXPECT_EQ( Image( 1804 ), 893 );
	EXPECT_EQ( Image( 1937 ), 962 );
}

TEST_F( DialoguePortraitPanelTest, ColoursAndBackgroundAlphaKeepTheirHue ) {
	panel.SetRightPortraitColor( Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ) );
	// Setting the alpha may replace only that channel of the colour; red must still read 255.
	panel.SetRightBackgroundAlpha( 0.2f );
	const Q_Color c = panel.GetRightPortraitColor();
	EXPECT_EQ( c.GetRed(), 255u );
	EXPECT_NEAR( panel.GetRightBackgroundAlpha(), 0.2f, 0.005f );
}
