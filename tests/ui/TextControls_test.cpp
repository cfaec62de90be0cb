/*
 * The tests build windows from screen source text and check the layout of text controls, the
 * notifications and pressed look of buttons, and the timing and size of tooltips. Push parses a
 * source, creates the window and puts it on the window manager, which then routes pixel mouse
 * positions to the controls. The window writes its commands to a shared log that Codes filters and
 * empties. Tooltip time moves when a test calls Update with a clock value, so the order of moves
 * and updates matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ui/TextFixtures.h"
#include "tests/ui/WindowFixtures.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_TextControl.h"

namespace {

// Windows built from screen sources over the test fonts; commands logged as "w command code value".
class TextControlTest : public TextTest {
protected:
	void TearDown() override {
		// The manager lets go of the windows before they are deleted, and they are deleted before
		// the base fixture is torn down.
		WindowManager::RemoveAllWindows();
		for ( ProbeWindow *w : windows ) {
			w->Unload();
			delete w;
		}
		windows.clear();
		TextTest::TearDown();
	}
	// The fixture owns the returned window and deletes it in TearDown. The checks are EXPECT
	// because ASSERT needs a function returning void, so a bad source is reported but the test
	// runs on.
	ProbeWindow *Push( const std::string &source ) {
		ProbeWindow		*w = new ProbeWindow( log, "w" );
		Q_ScreenTemplate t;
		std::string		 error;
		EXPECT_TRUE( ParseScreenSource( source, t, error ) ) << error;
		EXPECT_TRUE( w->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		windows.push_back( w );
		WindowManager::PushWindow( w );
		return w;
	}
	// The logged codes of the button notifications 0 to 2 and 6, in order; the log emptied.
	std::vector<int> Codes() {
		std::vector<int> out;
		for ( const std::string &line : log ) {
			int code = -1;
			// Lines that are not commands of the window fail the match and are skipped; they are
			// still lost when the log is cleared.
			if ( sscanf( line.c_str(), "w command %d", &code ) == 1 && ( code <= 2 || code == 6 ) ) {
				out.push_back( code );
			}
		}
		log.clear();
		return out;
	}

	std::vector<std::string>   log;
	std::vector<ProbeWindow *> windows;
};

// The line has no newline, so a test can append attributes before ending it. On the 800 x 600
// screen the button covers pixels 80 to 240 by 60 to 120, with its centre at (160, 90).
const char *const kButton = "button Id=1 key=0,0.1,0.1,0.2,0.1,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080";

} // namespace

TEST_F( TextControlTest, CentredLinesStackAboutTheMiddle ) {
	ProbeWindow	  *w = Push( "text Id=1 FontId=2 TextSize=0.05 WordWrap=1 HorizontalAlignment=0 VerticalAlignment=0 "
							   "key=0,0.1,0.4,0.8,0.2,0xFFFFFFFF,0xFF7F7F7F,0xFF00FF00,0xFF808080\n" );
	Q_TextControl *text = static_cast<Q_TextControl *>( w->FindControl( 1 ) );
	ASSERT_NE( text, nullptr );
	text->SetText( std::u16string( u"A<br>B<br>C" ) );
	ASSERT_EQ( text->GetLines().size(), 3u );
	// The box runs from 0.4 to 0.6, so its middle is 0.5, and lines lie 0.06 apart about it. The
	// text height is two of those distances plus one line: 2 * 0.06 + 0.05 = 0.17.
	const float expected[3] = { 0.44f, 0.50f, 0.56f };
	for ( size_t i = 0; i < 3; i++ ) {
		EXPECT_NEAR( text->GetLines()[i].GetY(), expected[i], 1e-5f ) << i;
		EXPECT_FLOAT_EQ( text->GetLines()[i].GetX(), 0.5f );
		EXPECT_EQ( text->GetLines()[i].GetColor().value, 0xFF00FF00u );
	}
	EXPECT_NEAR( text->GetTextHeight(), 0.17f, 1e-5f );
	text->Disable();
	EXPECT_EQ( text->GetLines()[0].GetColor().value, 0xFF808080u ) << "disabling recolours the lines at once";
	text->SetTextSize( 0.0f );
	EXPECT_TRUE( text->GetLines().empty() ) << "size 0 lays nothing out";
	text->SetTextSize( 0.05f );
	// Longer texts are cut to 4096 characters.
	text->SetText( std::u16string( 5000, u'A' ) );
	EXPECT_EQ( text->GetText().size(), 4096u );
}

TEST_F( TextControlTest, FitToHeightShrinksALongWord ) {
	ProbeWindow	  *w = Push( "text Id=1 FontId=0 TextSize=0.05 FitToHeight=1 "
							   "key=0,0.1,0.4,0.1,0.2,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080\n" );
	Q_TextControl *text = static_cast<Q_TextControl *>( w->FindControl( 1 ) );
	text->SetText( std::u16string( u"MM" ) );
	ASSERT_EQ( text->GetLines().size(), 1u );
	// "MM" has no place to break and is too wide for the box of 0.1 at size 0.05, so the size must
	// shrink although the height would do.
	EXPECT_LT( text->GetLines()[0].GetSize(), 0.05f );
	EXPECT_LE( text->GetLines()[0].GetWidth(), 0.1f );
}

TEST_F( TextControlTest, ButtonNotificationSequences ) {
	struct Case {
		const char		*extra;
		int32_t			 upX; // pixels of the release (or -1: a second click instead)
		std::vector<int> codes;
	} cases[] = {
		{ "", 160, { 1, 2, 0 } },	   // released over it
		{ "", 500, { 1, 2 } },		   // released elsewhere, captured
		{ " Toggle=1", -1, { 1, 2 } }, // toggled on, then off; never a click
	};
	for ( const Case &c : cases ) {
		Push( std::string( kButton ) + c.extra + "\n" );
		log.clear();
		WindowManager::OnLeftButtonDown( 160, 90, 0 );
		if ( c.upX >= 0 ) {
			WindowManager::OnLeftButtonUp( c.upX, 90, 0 );
		} else {
			WindowManager::OnLeftButtonUp( 160, 90, 0 );
			WindowManager::OnLeftButtonDown( 160, 90, 0 );
			WindowManager::OnLeftButtonUp( 160, 90, 0 );
		}
		EXPECT_EQ( Codes(), c.codes ) << c.extra << " " << c.upX;
		// A press captures the mouse, which is how a release at 500 still reaches the button. The
		// release has to give the capture back.
		EXPECT_EQ( g_CaptureWindow, nullptr );
		// Without this the next button would go on top of the last one; the windows themselves
		// live until TearDown.
		WindowManager::RemoveAllWindows();
	}
	ProbeWindow *w = Push( std::string( kButton ) + "\n" );
	WindowManager::OnLeftButtonDown( 160, 90, 0 );
	// Drops the codes of the press, so the next check sees just what losing the focus sends: up,
	// then 6, and no click.
	Codes();
	w->KillFocus();
	EXPECT_EQ( Codes(), ( std::vector<int>{ 2, 6 } ) ) << "focus lost while down";
}

TEST_F( TextControlTest, PressShiftMovesThePicturesAndTheText ) {
	ProbeWindow		*w = Push( std::string( kButton ) +
							   " Toggle=1 PressShift=1 PressScaleX=0.9 PressScaleY=0.9 PressOffsetX=0.005 PressOffsetY=0.005 "
								   "FontId=0 TextSize=0.03 HorizontalAlignment=1 VerticalAlignment=1\n" );
	Q_ButtonControl *b = static_cast<Q_ButtonControl *>( w->FindControl( 1 ) );
	b->SetText( std::u16string( u"AB" ) );
	// The resting positions are read before the press, as pressing lays the lines out anew.
	const float x0 = b->GetLines()[0].GetX(), y0 = b->GetLines()[0].GetY();
	b->Press( 0 );
	float l, t, r, bottom;
	b->GetPressedRect( l, t, r, bottom );
	// Scaling 0.2 by 0.9 about the centre leaves 0.18, an inset of 0.01 on each side, and the
	// offset adds 0.005. The text below moves by the offset alone.
	EXPECT_NEAR( l, 0.1f + 0.01f + 0.005f, 1e-6f );
	EXPECT_NEAR( r - l, 0.18f, 1e-6f );
	EXPECT_NEAR( b->GetPressedPart().GetPixelX(), l * 800.0f, 1e-3f );
	EXPECT_NEAR( b->GetLines()[0].GetX(), x0 + 0.005f, 1e-6f );
	EXPECT_NEAR( b->GetLines()[0].GetY(), y0 + 0.005f, 1e-6f );
	// The point is inside the resting rectangle but outside the pressed one, which starts at 0.115
	// across and 0.11 down.
	EXPECT_FALSE( b->HitTest( 0.105f, 0.105f ) ) << "a toggled-down button is hit in its pressed rectangle";
	EXPECT_TRUE( b->HitTest( 0.2f, 0.15f ) );
}

TEST_F( TextControlTest, TooltipWaitsFadesAndLeaves ) {
	const std::string source = std::string( kButton ) +
							   " TooltipId=1 HoverHighlight=1\n"
							   "tooltip TooltipId=1 Placement=1 HorizontalAnchor=0 VerticalAnchor=2 AutoSize=0 Width=0.2 Height=0.1 ShowDelay=500 FadeInTime=200 "
							   "FadeOutTime=200 BackgroundColor=0xFF000000\n";
	ProbeWindow		*w = Push( source );
	Q_ButtonControl *b = static_cast<Q_ButtonControl *>( w->FindControl( 1 ) );
	ASSERT_EQ( w->GetTooltipCount(), 1u );
	WindowManager::OnMouseMove( 160, 90, 0 );
	EXPECT_TRUE( b->IsHovered() );
	Q_Tooltip *tip = w->GetCurrentTooltip();
	ASSERT_NE( tip, nullptr );
	// The first update after the hover starts the delay, so 1000 + 500 = 1500 is still waiting.
	// The fade counts from 1500 and is half done at 1600; each state ends one millisecond after
	// its time is up. An alpha of -1 means it is not checked.
	struct Step {
		uint32_t time;
		int32_t	 state;
		float	 alpha;
	} steps[] = { { 1000, TOOLTIP_WAITING, -1 }, { 1500, TOOLTIP_WAITING, -1 }, { 1600, TOOLTIP_FADING_IN, 0.5f }, { 1700, TOOLTIP_FADING_IN, 1.0f }, { 1701, TOOLTIP_SHOWN, 1.0f } };
	for ( const Step &s : steps ) {
		w->Update( s.time );
		EXPECT_EQ( tip->state, s.state ) << s.time;
		if ( s.alpha >= 0.0f ) {
			EXPECT_NEAR( tip->alpha, s.alpha, 1e-4f ) << s.time;
		}
	}
	EXPECT_NEAR( tip->boxX, 0.1f, 1e-6f ) << "at the control";

	// leaving while fading in turns the fade round at the present opacity
	WindowManager::OnMouseMove( 700, 500, 0 );
	WindowManager::OnMouseMove( 160, 90, 0 );
	// A new hover waits again from its first update: the delay ends at 3500, and 3600 is half way
	// into the fade.
	w->Update( 3000 );
	w->Update( 3600 );
	ASSERT_EQ( tip->state, TOOLTIP_FADING_IN );
	WindowManager::OnMouseMove( 700, 500, 0 );
	EXPECT_EQ( tip->state, TOOLTIP_FADING_OUT );
	w->Update( 3600 );
	EXPECT_NEAR( tip->alpha, 0.5f, 1e-4f );
	w->Update( 3700 );
	// The fade out starts at 0.5, so it needs half of its 200 ms and reaches 0 at 3700.
	EXPECT_NEAR( tip->alpha, 0.0f, 1e-4f );
	w->Update( 3701 );
	EXPECT_EQ( w->GetCurrentTooltip(), nullptr );

	// leaving during the delay: never drawn
	WindowManager::OnMouseMove( 160, 90, 0 );
	w->Update( 5000 );
	WindowManager::OnMouseMove( 700, 500, 0 );
	// The draw list is shared, so it is emptied first; whatever it holds after the loop was drawn
	// by the tooltip.
	g_InterfaceDrawList.ClearNodes();
	for ( uint32_t t = 5000; t < 6000; t += 100 ) {
		w->Update( t );
		w->DrawTooltip();
	}
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 0u );
}

TEST_F( TextControlTest, TooltipSizesToItsWrappedTextOnScreen ) {
	const std::string source = std::string( kButton ) +
							   " TooltipId=1\n"
							   "tooltip TooltipId=1 Placement=1 OffsetX=0.85 AutoSize=1 MaxWidth=0.3 MarginX=0.01 MarginY=0.01 "
							   "HorizontalAnchor=0 VerticalAnchor=2 FontId=0 TextSize=0.0283333 BackgroundColor=0xFF000000\n";
	ProbeWindow *w = Push( source );
	Q_Control	*b = w->FindControl( 1 );
	// The strings are added before the mouse moves because the hover is what lays the tooltip out.
	b->GetStrings().Append( Q_String( u"AB AB AB AB AB AB AB AB AB AB AB AB" ) );
	b->GetStrings().Append( Q_String( u"MM MM" ) );	   // the rest fits the last line: the wrap ends there
	b->GetStrings().Append( Q_String( u"A MMM AB" ) ); // a word wider than the box ends its string
	WindowManager::OnMouseMove( 160, 90, 0 );
	Q_Tooltip *tip = w->GetCurrentTooltip();
	ASSERT_NE( tip, nullptr );
	float						widest = 0.0f;
	std::vector<std::u16string> texts;
	for ( const Q_TextLine &l : tip->lines ) {
		// The widest line allowed is MaxWidth less a margin on each side: 0.3 - 2 * 0.01 = 0.28.
		EXPECT_LE( l.GetWidth(), 0.28f + 1e-6f );
		widest = std::max( widest, l.GetWidth() );
		texts.push_back( l.GetText() );
	}
	ASSERT_GE( texts.size(), 4u );
	// Strings start on lines of their own, and a break keeps the space before it. "MMM" is too
	// wide, so the last string stops after "A " and its "AB" is not laid out.
	EXPECT_EQ( texts[texts.size() - 3], u"MM " );
	EXPECT_EQ( texts[texts.size() - 2], u"MM" );
	EXPECT_EQ( texts.back(), u"A " );
	EXPECT_NEAR( tip->Width, widest + 0.02f, 1e-6f );
	// The control's 0.1 plus the offset of 0.85 would start the box at 0.95. It would pass the
	// right edge, so it is moved left until it ends at 1.
	EXPECT_NEAR( tip->boxX, 1.0f - tip->Width, 1e-6f ) << "kept on the screen";
	EXPECT_NEAR( tip->lines[0].GetX(), tip->boxX + 0.01f, 1e-6f );
}
