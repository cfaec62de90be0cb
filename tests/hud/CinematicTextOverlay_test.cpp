/*
 * Checks the on-screen text overlays: how many lines they hold, how lines fade, expire, glide,
 * wrap and merge, and how interface strings are filled in. Time comes from a hand-set clock, and
 * lines leave by expiry only when an overlay is drawn, so a test adds text, advances the clock and
 * then draws. Most tests use a local overlay with no font bound, while those on drawing order and
 * set-up use the global overlays. Wrapping needs measured glyphs and has its own fixture with a
 * real font.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextFixtures.h"
#include "hud/CinematicTextOverlay.h"

namespace {

// Current time in ms for the overlays. Both fixtures point g_OverlayClock at it, and each sets it
// anew because it keeps its value between tests.
uint32_t g_Now = 0;

// A text as it stands (the string's own constructor takes a format).
Q_String S( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

class OverlayTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_Now = 1000;
		g_OverlayClock = [] { return g_Now; };
		o.Bind( nullptr, 0.00166f );
		// These sizes give room for three lines, which the tests on dropping and merging rely on.
		o.Create( 0.0f, 0.01666f, 1.0f, 0.1083f, 0.027f );
	}
	// Some tests fill the global overlays, which outlive the fixture; resetting them keeps their
	// lines out of the next test.
	void TearDown() override {
		ResetTextOverlays();
		g_OverlayClock = nullptr;
	}
	std::string Text( uint32_t i ) const {
		const OverlayTextLine *l = o.GetLine( i );
		if ( l == nullptr ) {
			return "<none>";
		}
		return std::string( l->line.GetText().begin(), l->line.GetText().end() );
	}

	CinematicTextOverlay o;
};

TEST_F( OverlayTest, CapacitiesFollowFromTheHeights ) {
	SetUpTextOverlays( nullptr );
	EXPECT_EQ( g_TitleOverlay.GetCapacity(), 3u );
	EXPECT_EQ( g_CinematicTextOverlay.GetCapacity(), 3u );
	EXPECT_EQ( g_SubtitleOverlay.GetCapacity(), 3u );
	EXPECT_EQ( g_MessageOverlay.GetCapacity(), 22u );
	EXPECT_EQ( g_NoticeOverlay.GetCapacity(), 16u );
	CinematicTextOverlay unmade;
	unmade.AddLine( S( "nothing" ) );
	EXPECT_EQ( unmade.GetLineCount(), 0u ) << "nothing before Create";
	EXPECT_EQ( unmade.GetAlignment(), 3 );
}

TEST_F( OverlayTest, AFourthTitleDropsTheOldestAtOnce ) {
	for ( const char *t : { "one", "two", "three", "four" } ) {
		o.AddLine( S( t ) );
	}
	ASSERT_EQ( o.GetLineCount(), 3u );
	EXPECT_EQ( Text( 0 ), "two" );
	EXPECT_EQ( Text( 2 ), "four" );
	o.Clear();
	EXPECT_EQ( o.GetLineCount(), 0u );
}

TEST_F( OverlayTest, AutoClearShortensTheHold ) {
	struct Case {
		// A duration of 300 ms or more loses 300: 10000 becomes 9700 and 300 becomes 0. The 250
		// stays whole, as the unsigned subtraction would wrap to a huge hold.
		uint32_t duration, hold;
	} cases[] = { { 10000, 9700 }, { 250, 250 }, { 300, 0 } };
	o.SetAutoClear( true );
	for ( const Case &c : cases ) {
		o.AddText( S( "old" ), Q_Color( 0xFFFFFFFFu ), 5000, 200, 200 );
		o.AddText( S( "held" ), Q_Color( 0xFFFFFFFFu ), c.duration, 200, 200 );
		ASSERT_EQ( o.GetLineCount(), 1u ) << "auto-clear empties the overlay first";
		const OverlayTextLine *l = o.GetLine( 0 );
		EXPECT_EQ( l->fadeOutStart - l->fadeInEnd, c.hold ) << c.duration;
		EXPECT_EQ( l->fadeInEnd, g_Now + 200 );
		EXPECT_EQ( l->end, l->fadeOutStart + 200 );
	}
}

TEST_F( OverlayTest, AfterAnExpiryTheOthersGlideUpByFifths ) {
	o.AddText( S( "a" ), Q_Color( 0xFFFFFFFFu ), 100, 0, 0 );
	o.AddText( S( "b" ), Q_Color( 0xFFFFFFFFu ), 5000, 0, 0 );
	o.AddText( S( "c" ), Q_Color( 0xFFFFFFFFu ), 5000, 0, 0 );
	o.Draw();
	EXPECT_FLOAT_EQ( o.GetLastTop(), 0.01666f );
	// Line "a" is now due, but it stays until the next Draw. That draw removes it and already
	// shows the first glide step, 0.8 of a line pitch. The clock stands still in the loop, so the
	// glide advances by draws and not by time; the sixth draw shows that it rests at 0.
	g_Now += 100;
	const float offsets[] = { 0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f };
	for ( float expected : offsets ) {
		o.Draw();
		EXPECT_NEAR( o.GetLastTop(), 0.01666f + o.GetPitch() * expected, 1e-5f ) << expected;
	}
	EXPECT_EQ( o.GetLineCount(), 2u );
	EXPECT_EQ( Text( 0 ), "b" );
	EXPECT_FALSE( o.IsScrolling() );
}

TEST_F( OverlayTest, FadesFollowTheLinesTimes ) {
	OverlayTextLine l;
	l.start = 1000;
	l.fadeInEnd = 1000; // fade-in 0
	l.fadeOutStart = 2000;
	l.end = 2200;
	EXPECT_FLOAT_EQ( CinematicTextOverlay::FadeFactor( l, 1000 ), 1.0f ) << "fade-in 0 starts opaque";
	// Halfway through the fade-out: (2200 - 2100) / 200 = 0.5. The fade-in below counts up the
	// same way, (1050 - 1000) / 200 = 0.25.
	EXPECT_FLOAT_EQ( CinematicTextOverlay::FadeFactor( l, 2100 ), 0.5f );
	l.fadeInEnd = 1200;
	EXPECT_FLOAT_EQ( CinematicTextOverlay::FadeFactor( l, 1050 ), 0.25f );
	EXPECT_FLOAT_EQ( CinematicTextOverlay::FadeFactor( l, 1500 ), 1.0f );
}

TEST_F( OverlayTest, TheSubtitleBoxHidesTheNotices ) {
	SetUpTextOverlays( nullptr );
	// Held for 10 ms only, so it is overdue at each draw below. Its line count therefore tells
	// whether the notices were drawn.
	g_NoticeOverlay.AddText( S( "gone" ), Q_Color( 0xFFFF0000u ), 10, 0, 0 );
	g_SubtitleOverlay.AddLine( S( "spoken" ) );
	g_Now += 50;
	DrawTextOverlays( false, false );
	EXPECT_EQ( g_NoticeOverlay.GetLineCount(), 1u ) << "not drawn, so not expired";
	EXPECT_GT( g_SubtitleOverlay.GetLastBackgroundAlpha(), 0.0f );
	g_SubtitleOverlay.Clear();
	DrawTextOverlays( true, false );
	EXPECT_EQ( g_NoticeOverlay.GetLineCount(), 1u ) << "nothing while the game menu covers the game";
	DrawTextOverlays( false, false );
	EXPECT_EQ( g_NoticeOverlay.GetLineCount(), 0u );
	g_MessageOverlay.AddText( S( "m" ), Q_Color( 0xFFFFFFFFu ), 10, 0, 0 );
	g_Now += 50;
	DrawTextOverlays( false, true );
	EXPECT_EQ( g_MessageOverlay.GetLineCount(), 1u ) << "cinematic mode draws only the cinematic text and titles";
}

TEST( InterfaceFormat, OnlyTheExpectedConversionIsFilled ) {
	struct Case {
		const char *format;
		const char *expected;
	} strings[] = { { "%s%n%x", "Bob%n%x" }, { "%s and %s", "Bob and %s" }, { "100%", "100%" }, { "", "" } };
	// The first "%s" takes the text and everything else is copied as it stands, including a second
	// "%s" and the percent signs inside other conversions.
	for ( const Case &c : strings ) {
		EXPECT_STREQ( FormatInterfaceText( S( c.format ), S( "Bob" ) ).GetNarrow(), c.expected ) << c.format;
	}
	struct Number {
		const char *format;
		// The number goes into the first "%u", passing over "%d" and "%s". "%%" is no escape here:
		// in "%%u" the second percent sign and the u form the match, which leaves "%15".
		const char *expected;
	} numbers[] = { { "%u seconds left.", "15 seconds left." }, { "%d%s%u%u", "%d%s15%u" }, { "%%u", "%15" } };
	for ( const Number &c : numbers ) {
		EXPECT_STREQ( FormatInterfaceText( S( c.format ), 15u ).GetNarrow(), c.expected ) << c.format;
	}
}

// Wrapping with a real font: 800 x 600, font 2's glyphs 8 pixels at design height 29.
class OverlayWrapTest : public TextTest {
protected:
	void SetUp() override {
		TextTest::SetUp();
		g_Now = 0;
		g_OverlayClock = [] { return g_Now; };
	}
	void TearDown() override {
		o.Reset();
		g_OverlayClock = nullptr;
		TextTest::TearDown();
	}
	std::string Text( uint32_t i ) const {
		const OverlayTextLine *l = o.GetLine( i );
		return l == nullptr ? "<none>" : std::string( l->line.GetText().begin(), l->line.GetText().end() );
	}
	CinematicTextOverlay o;
};

TEST_F( OverlayWrapTest, LongTextsWrapAtSpaces ) {
	Q_FontHandle font = Q_FontManager::GetFont( 0 );
	ASSERT_NE( font, nullptr );
	o.Bind( font, 0.0f );
	o.Create( 0.0f, 0.0f, 0.1f, 0.5f, 0.03f ); // 80 pixels wide
	o.AddLine( S( "aaaa bbbb cccc dddd" ) );
	ASSERT_GE( o.GetLineCount(), 2u );
	for ( uint32_t i = 0; i < o.GetLineCount(); i++ ) {
		EXPECT_LE( o.GetLine( i )->line.GetWidth(), 0.1f ) << Text( i );
		// The space at a break belongs to neither line, so a continued line starts with its word.
		EXPECT_NE( Text( i ).front(), ' ' );
	}
	o.Clear();
	o.AddLine( S( "aaaaaaaaaaaaaaaaaaaaaaaa" ) );
	EXPECT_EQ( o.GetLineCount(), 1u ) << "a word with no space stays one overflowing line";
	o.Clear();
	// The break still comes at the space although the first word is already too wide, and no empty
	// line appears around it.
	o.AddLine( S( "aaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbb" ) );
	ASSERT_EQ( o.GetLineCount(), 2u ) << "two over-wide words: one line each";
	EXPECT_EQ( Text( 0 ), "aaaaaaaaaaaaaaaa" );
	EXPECT_EQ( Text( 1 ), "bbbbbbbbbbbbbbbb" );
	Q_FontManager::ReleaseFont( font );
}

// The message overlay merges an alert that comes again while its line is on show: one line with its count, held
// from the last; another colour or a repeat after the merge time is a line of its own; the other overlays keep
// every line.
TEST_F( OverlayTest, RepeatedMessagesShareOneLineWithTheirCount ) {
	const Q_Color red( 0xFFFF0000u ), white( 0xFFFFFFFFu );
	o.SetMergeRepeats( true );
	for ( int i = 0; i < 6; i++ ) {
		o.AddText( S( "They are at the gate!" ), red, 10000, 200, 200 );
		g_Now += 700;
	}
	ASSERT_EQ( o.GetLineCount(), 1u );
	EXPECT_EQ( Text( 0 ), "They are at the gate! (6)" );
	// The sixth call came at 4500, so the fade-out starts at 14500. The 200 ms fade-in is not
	// added again for a line already on show.
	EXPECT_EQ( o.GetLine( 0 )->fadeOutStart, g_Now - 700 + 10000 ) << "held for its time from the last";
	o.AddText( S( "They are at the gate!" ), white, 10000, 200, 200 );
	o.AddText( S( "The enemy is at the gate!" ), red, 10000, 200, 200 );
	ASSERT_EQ( o.GetLineCount(), 3u );
	EXPECT_EQ( Text( 1 ), "They are at the gate!" );
	// The overlay is full at three lines. Taken as a new line, this text would push out the
	// oldest; instead the count at index 0 rises.
	o.AddText( S( "They are at the gate!" ), red, 10000, 200, 200 );
	EXPECT_EQ( o.GetLineCount(), 3u );
	EXPECT_EQ( Text( 0 ), "They are at the gate! (7)" ) << "an older line on show still takes its repeat";
	g_Now += CinematicTextOverlay::MERGE_MS + 1;
	o.AddText( S( "They are at the gate!" ), red, 10000, 200, 200 );
	EXPECT_EQ( Text( 2 ), "They are at the gate!" ) << "after the merge time a new line";

	// Merging is off unless asked for: without SetMergeRepeats, equal texts added at the same
	// moment stay three lines.
	CinematicTextOverlay plain;
	plain.Bind( nullptr, 0.00166f );
	plain.Create( 0.0f, 0.01666f, 1.0f, 0.1083f, 0.027f );
	for ( int i = 0; i < 3; i++ ) {
		plain.AddText( S( "again" ), red, 10000, 200, 200 );
	}
	EXPECT_EQ( plain.GetLineCount(), 3u );
	SetUpTextOverlays( nullptr );
	// Twenty lines would fit in this overlay's 22, so a count of one comes from merging, which
	// SetUpTextOverlays turns on for messages, and not from dropped lines.
	for ( int i = 0; i < 20; i++ ) {
		g_MessageOverlay.AddLine( S( "They are at the gate!" ) );
	}
	EXPECT_EQ( g_MessageOverlay.GetLineCount(), 1u );
}

} // namespace
