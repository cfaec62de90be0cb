/*
 * These tests drive check boxes, option lists, sliders and progress bars through real windows
 * built from screen sources, and compare layout, state and notifications with values worked out by
 * hand. Make parses a source into a template and creates a window from it, Find fetches a control
 * by id and type, and the tests then call the window's input handlers with positions given as
 * fractions of the screen. Notifications arrive as text lines in a log shared by the fixture's
 * windows; Commands returns the command lines and empties the log, so each call covers only what
 * happened since the last one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFixtures.h"
#include "WindowFixtures.h"
#include "tools/TextTableWriter.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_OptionListControl.h"
#include "ui/Q_ProgressBarControl.h"
#include "ui/Q_SliderControl.h"

namespace {

// A probe window that also logs the group text sizes it hears.
class SizeProbeWindow : public ProbeWindow {
public:
	using ProbeWindow::ProbeWindow;
	// The size is recorded before the base class handles it, so sizes.back() is the latest size a
	// control reported.
	void OnGroupTextSize( Q_Control *control, float size ) override {
		sizes.push_back( size );
		ProbeWindow::OnGroupTextSize( control, size );
	}
	std::vector<float> sizes;
};

// A text table of fixed strings for ReloadTexts.
struct Texts {
	// The constructor uses EXPECT because a fatal ASSERT returns from its function, which a
	// constructor does not allow.
	explicit Texts( const std::vector<std::pair<uint32_t, const char *>> &entries ) {
		TextTableWriter writer;
		for ( const auto &e : entries ) {
			writer.AddAnsiEntry( e.first, e.second );
		}
		bytes = writer.Build();
		Q_File file;
		EXPECT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
		EXPECT_TRUE( table.ReadChunk( file ) );
		// The handle points at this object's own table, so the object has to stay in place and
		// outlive the controls' use of the handle. A copy would still point into the original.
		handle = { nullptr, nullptr, &table };
	}
	std::vector<uint8_t>	  bytes;
	Q_TextTable				  table;
	Q_ListNode<Q_TextTable *> handle;
};

// Windows built from screen sources on the 800 x 600 recording device with the test fonts.
class ValueControlTest : public TextTest {
protected:
	// The windows leave the manager's stack before they are unloaded and deleted, and all of this
	// happens before the base tear-down shuts the interface down.
	void TearDown() override {
		WindowManager::RemoveAllWindows();
		for ( SizeProbeWindow *w : windows ) {
			w->Unload();
			delete w;
		}
		windows.clear();
		TextTest::TearDown();
	}
	// The window is not pushed onto the stack; tests call its handlers directly. It is owned by
	// the windows list and recorded even when creation fails, so TearDown deletes it in either
	// case.
	SizeProbeWindow *Make( const std::string &source ) {
		SizeProbeWindow *w = new SizeProbeWindow( log, "w" );
		Q_ScreenTemplate t;
		std::string		 error;
		EXPECT_TRUE( ParseScreenSource( source, t, error ) ) << error;
		EXPECT_TRUE( w->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		windows.push_back( w );
		return w;
	}
	// The cast gives null for a missing id as well as for a control of another type. Both are
	// reported here, but the test goes on with the null pointer.
	template <class C>
	C *Find( UiWindow *w, int32_t id ) {
		C *c = dynamic_cast<C *>( w->FindControl( id ) );
		EXPECT_NE( c, nullptr ) << id;
		return c;
	}
	// Keeps the lines that begin with "w command" and cuts off the window name, so "w command 7 0"
	// becomes "command 7 0". The other lines are dropped too, since the whole log is cleared.
	std::vector<std::string> Commands() {
		std::vector<std::string> out;
		for ( const std::string &line : log ) {
			if ( line.rfind( "w command", 0 ) == 0 ) {
				out.push_back( line.substr( 2 ) );
			}
		}
		log.clear();
		return out;
	}

	std::vector<std::string>	   log;
	std::vector<SizeProbeWindow *> windows;
};

typedef std::vector<std::string> Lines;

/*
===============================================================================

	Check box

===============================================================================
*/

// A box of 0.05 at ( 0.1, 0.1 ) in a control 0.5 by 0.1, spacing 0.01, the label "AB" of 24 pixels (0.03).
std::string CheckBoxSource( int boxOnLeft, const char *extra = "" ) {
	// std::to_string writes six decimals, so the text size arrives as 0.028333, which is 16.9998
	// pixels rather than exactly 17.
	return "checkbox Id=1 FocusOrder=0 TextId=3 FontId=0 TextSize=" + std::to_string( 17.0 / 600.0 ) +
		   " BoxWidth=0.05 BoxHeight=0.05 CheckWidth=0.03 CheckHeight=0.03 Spacing=0.01 BoxOnLeft=" +
		   std::to_string( boxOnLeft ) + " " + extra + " key=0,0.1,0.1,0.5,0.1,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080\n";
}

TEST_F( ValueControlTest, ACheckBoxTogglesOnTheBoxAndTheLabelOnlyAndSendsSevenOrEight ) {
	SizeProbeWindow	  *w = Make( CheckBoxSource( 1 ) );
	Q_CheckBoxControl *box = Find<Q_CheckBoxControl>( w, 1 );
	Texts			   texts( { { 3, "AB" } } );
	box->ReloadTexts( &texts.handle );
	EXPECT_NEAR( box->GetLabel().GetX(), 0.16f, 1e-6f );
	EXPECT_NEAR( box->GetLabel().GetWidth(), 24.0f / 800.0f, 1e-6f );
	// Discards what was logged while the window was built.
	Commands();
	struct Click {
		float		x, y;
		bool		checked;
		const char *command;
	};
	const Click clicks[] = {
		{ 0.12f, 0.15f, true, "command 7 0" },	// the box
		{ 0.17f, 0.15f, false, "command 8 0" }, // the label
		{ 0.40f, 0.15f, false, nullptr },		// elsewhere in the control
		{ 0.10f, 0.125f, true, "command 7 0" }, // the box's corner, edges included
	};
	for ( const Click &c : clicks ) {
		w->OnLeftButtonDown( c.x, c.y, 0 );
		EXPECT_EQ( box->IsChecked(), c.checked ) << c.x;
		Lines got = Commands();
		// A click can also bring the focus notification 9; it is taken out so that only 7 for
		// checked and 8 for unchecked are compared.
		got.erase( std::remove( got.begin(), got.end(), "command 9 0" ), got.end() );
		EXPECT_EQ( got, c.command != nullptr ? Lines{ c.command } : Lines{} ) << c.x;
	}
	// The last click left the box checked, so the first Return clears it and the second sets it
	// again.
	w->OnReturnKey( 0 );
	EXPECT_FALSE( box->IsChecked() );
	w->OnReturnKey( 0 );
	EXPECT_TRUE( box->IsChecked() );
	EXPECT_EQ( Commands(), ( Lines{ "command 8 0", "command 7 0" } ) ) << "Return on the focused box";
	box->SetChecked( false );
	box->SetChecked( true );
	EXPECT_TRUE( Commands().empty() ) << "SetChecked sends nothing";
	w->KillFocus();
	EXPECT_EQ( Commands(), Lines{ "command 10 0" } );
	texts.handle.data = nullptr;
}

// The control ends at 0.6, so the box starts at 0.55 and the label's right edge is anchored at
// 0.54. The label is 0.03 wide and reaches back to 0.51, which puts the click at 0.53 on it. The
// check of 0.03 sits 0.01 inside the box of 0.05.
TEST_F( ValueControlTest, ABoxOnTheRightRightAlignsTheLabelTheSpacingBeforeIt ) {
	SizeProbeWindow	  *w = Make( CheckBoxSource( 0 ) );
	Q_CheckBoxControl *box = Find<Q_CheckBoxControl>( w, 1 );
	Texts			   texts( { { 3, "AB" } } );
	box->ReloadTexts( &texts.handle );
	EXPECT_NEAR( box->GetBoxRect().left, 0.55f, 1e-6f );
	EXPECT_NEAR( box->GetBoxRect().top, 0.125f, 1e-6f );
	EXPECT_EQ( box->GetLabel().GetHorizontalAlignment(), 2 );
	EXPECT_NEAR( box->GetLabel().GetX(), 0.54f, 1e-6f );
	EXPECT_NEAR( box->GetLabel().GetY(), 0.15f, 1e-6f );
	// the check is centred on the box
	EXPECT_NEAR( box->GetCheckPart().GetPixelX(), ( 0.55f + 0.01f ) * 800.0f, 1e-3f );
	w->OnLeftButtonDown( 0.53f, 0.15f, 0 ); // on the label, before the box
	EXPECT_TRUE( box->IsChecked() );
}

TEST_F( ValueControlTest, FitToWidthShrinksALongLabelAndTellsTheWindow ) {
	// 0.1 wide: 0.04 (32 pixels) beside the box for "ABABAB" of 76 pixels
	std::string source = CheckBoxSource( 1, "FitToWidth=1" );
	// Replaces x, y and width at the start of the key, 11 characters, to narrow the control from
	// 0.5 to 0.1. What remains for the label is 0.1 - 0.05 - 0.01 = 0.04.
	source.replace( source.find( "0.1,0.1,0.5" ), 11, "0.1,0.1,0.1" );
	SizeProbeWindow	  *w = Make( source );
	Q_CheckBoxControl *box = Find<Q_CheckBoxControl>( w, 1 );
	// Forgets the sizes reported during creation, so those checked below come from ReloadTexts.
	w->sizes.clear();
	Texts texts( { { 3, "ABABAB" } } );
	box->ReloadTexts( &texts.handle );
	ASSERT_FALSE( w->sizes.empty() );
	EXPECT_LT( w->sizes.back(), 17.0f / 600.0f );
	EXPECT_GT( w->sizes.back(), 0.0f );
	// The size sent to the window and the size the label uses must agree.
	EXPECT_FLOAT_EQ( box->GetLabel().GetSize(), w->sizes.back() );
	EXPECT_LE( box->GetLabel().GetWidth(), 0.04f + 1e-6f );
}

/*
===============================================================================

	Option list

===============================================================================
*/

// Cells 0.2 by 0.05 from ( 0.11, 0.12 ), rows 0.06 apart, columns 0.22 apart; bullets 0.02, highlight 0.04.
std::string OptionListSource( int perColumn, int bulletsOnLeft ) {
	return "optionlist Id=2 ItemsPerColumn=" + std::to_string( perColumn ) + " BulletsOnLeft=" +
		   std::to_string( bulletsOnLeft ) +
		   " ItemWidth=0.2 ItemHeight=0.05 BulletWidth=0.02 BulletHeight=0.02 HighlightWidth=0.04 HighlightHeight=0.04 "
		   "MarginX=0.01 MarginY=0.02 ColumnSpacing=0.02 RowSpacing=0.01 BulletSpacing=0.005 FontId=0 TextSize=0.03 "
		   "key=0,0.1,0.1,0.6,0.3,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080\n";
}

// The items carry the values 40 to 44, which differ from their indices, so a notification that
// mixed the two up would be noticed.
void AddFive( Q_OptionListControl &list ) {
	for ( uint32_t i = 0; i < 5; i++ ) {
		Q_String s;
		s.AssignNarrow( "AB" );
		list.AddItem( s, 40 + i );
	}
}

TEST_F( ValueControlTest, OptionCellsFillColumnsOfItemsPerColumn ) {
	struct Case {
		int		 perColumn;
		uint32_t item;
		float	 left, top;
	};
	const Case cases[] = {
		{ 3, 0, 0.11f, 0.12f }, { 3, 2, 0.11f, 0.24f }, { 3, 3, 0.33f, 0.12f }, { 3, 4, 0.33f, 0.18f }, { 0, 4, 0.11f, 0.36f }, // 0 per column: one column
	};
	for ( const Case &c : cases ) {
		SizeProbeWindow		*w = Make( OptionListSource( c.perColumn, 1 ) );
		Q_OptionListControl *list = Find<Q_OptionListControl>( w, 2 );
		AddFive( *list );
		Q_Rect cell;
		ASSERT_TRUE( list->GetCell( c.item, cell ) );
		EXPECT_NEAR( cell.left, c.left, 1e-6f ) << c.perColumn << " " << c.item;
		EXPECT_NEAR( cell.top, c.top, 1e-6f ) << c.perColumn << " " << c.item;
		EXPECT_NEAR( list->GetItem( c.item )->text.GetX(), c.left + 0.025f, 1e-6f ) << "after the bullet and its spacing";
	}
}

TEST_F( ValueControlTest, AClickSelectsItsCellOnceAndNotBetweenCells ) {
	SizeProbeWindow		*w = Make( OptionListSource( 3, 1 ) );
	Q_OptionListControl *list = Find<Q_OptionListControl>( w, 2 );
	AddFive( *list );
	Commands();
	struct Click {
		float		x, y;
		int32_t		selected;
		const char *command;
	};
	const Click clicks[] = {
		{ 0.40f, 0.20f, 4, "command 11 4" },
		{ 0.40f, 0.20f, 4, nullptr },  // again: no notification
		{ 0.15f, 0.175f, 4, nullptr }, // in the row spacing
		{ 0.32f, 0.13f, 4, nullptr },  // in the column spacing
		{ 0.12f, 0.13f, 0, "command 11 0" },
	};
	for ( const Click &c : clicks ) {
		w->OnLeftButtonDown( c.x, c.y, 0 );
		EXPECT_EQ( list->GetSelectedIndex(), c.selected ) << c.x << " " << c.y;
		Lines got = Commands();
		// Notification 12 is removed, so the comparison covers the selection alone.
		got.erase( std::remove( got.begin(), got.end(), "command 12 0" ), got.end() );
		EXPECT_EQ( got, c.command != nullptr ? Lines{ c.command } : Lines{} ) << c.x << " " << c.y;
	}
	w->OnDownArrowKey( 0 );
	EXPECT_EQ( list->GetSelectedIndex(), 0 ) << "keys do not select";
}

TEST_F( ValueControlTest, BulletsOnTheRightRightAlignTheTextsAndTheHighlightCentresOnTheBullet ) {
	SizeProbeWindow		*w = Make( OptionListSource( 3, 0 ) );
	Q_OptionListControl *list = Find<Q_OptionListControl>( w, 2 );
	AddFive( *list );
	const Q_OptionItem *item = list->GetItem( 1 );
	EXPECT_EQ( item->text.GetHorizontalAlignment(), 2 );
	// Item 1's cell ends at 0.31. The bullet takes the last 0.02, and the text's right edge lies
	// 0.005 before it, at 0.285.
	EXPECT_NEAR( item->text.GetX(), 0.11f + 0.2f - 0.02f - 0.005f, 1e-6f );
	EXPECT_NEAR( item->bullet.GetPixelX(), ( 0.11f + 0.18f ) * 800.0f, 1e-3f );
	EXPECT_TRUE( list->SelectItem( 1 ) );
	// bullet 0.29..0.31 by 0.195..0.215: the 0.04 highlight from 0.28, 0.185
	EXPECT_NEAR( list->GetHighlightPart().GetPixelX(), 0.28f * 800.0f, 0.01f );
	EXPECT_NEAR( list->GetHighlightPart().GetPixelY(), 0.185f * 600.0f, 0.01f );
	// SelectItem returns whether the selection changed. An index past the end is cut first, so the
	// first 9 moves from 1 to 4 and returns true, while the second finds 4 already selected and
	// returns false.
	EXPECT_FALSE( list->SelectItem( 1 ) );
	EXPECT_TRUE( list->SelectItem( 9 ) );
	EXPECT_EQ( list->GetSelectedIndex(), 4 ) << "cut to the last item";
	EXPECT_FALSE( list->SelectItem( 9 ) );
}

/*
===============================================================================

	Slider

===============================================================================
*/

// 100 values over the whole of a track from x 0.2, 0.4 wide; a thumb of 0.02 by 0.04.
std::string SliderSource( int count ) {
	return "slider Id=3 FocusOrder=0 PositionCount=" + std::to_string( count ) +
		   " TrackLength=1.0 ThumbWidth=0.02 ThumbHeight=0.04 key=0,0.2,0.5,0.4,0.02,0xFFFFFFFF,0xFF7F7F7F\n";
}

// The value is the position along the track times N - 1, rounded: at 0.4 that is 0.5 x 99 = 49.5,
// giving 50, and 10.4 gives 10. Points beyond the track are cut to the first or last value.
TEST_F( ValueControlTest, ASliderDragPicksTheRoundedValueUnderThePoint ) {
	SizeProbeWindow *w = Make( SliderSource( 100 ) );
	Q_SliderControl *slider = Find<Q_SliderControl>( w, 3 );
	EXPECT_EQ( slider->GetValue(), 0u );
	EXPECT_NEAR( slider->GetThumbRect().left, 0.19f, 1e-6f ) << "the thumb's centre at the start of the span";
	Commands();
	w->OnLeftButtonDown( 0.2f, 0.51f, 0 ); // on the thumb: no move
	EXPECT_TRUE( slider->IsDragging() );
	EXPECT_EQ( slider->GetValue(), 0u );
	// The capture is what lets the drag go on with y at 0.9, far outside the control.
	EXPECT_EQ( w->GetCapture(), slider );
	struct Move {
		float	 x;
		uint32_t value;
	};
	const Move moves[] = { { 0.4f, 50 }, { 0.1f, 0 }, { 0.7f, 99 }, { 0.2f + 0.4f * 10.4f / 99.0f, 10 } };
	for ( const Move &m : moves ) {
		w->OnMouseMove( m.x, 0.9f, 0 ); // off the control: the drag follows the mouse
		EXPECT_EQ( slider->GetValue(), m.value ) << m.x;
	}
	// Releasing sets no value of its own: x 0.5 would mean 74, yet the slider still holds 10 from
	// the last move.
	w->OnLeftButtonUp( 0.5f, 0.9f, 0 );
	EXPECT_FALSE( slider->IsDragging() );
	EXPECT_EQ( w->GetCapture(), nullptr );
	w->OnMouseMove( 0.4f, 0.51f, 0 );
	EXPECT_EQ( slider->GetValue(), 10u ) << "no drag, no change";
	// The thumb is elsewhere, so this press lands on the track and moves the value at once: 0.3999
	// / 0.4 x 99 is 98.98, rounded to 99.
	w->OnLeftButtonDown( 0.5999f, 0.51f, 0 ); // the end of the track: the last value at once
	EXPECT_EQ( slider->GetValue(), 99u );
	w->OnLeftButtonUp( 0.5999f, 0.51f, 0 );
	Lines got = Commands();
	EXPECT_EQ( got, Lines{ "command 33 0" } ) << "focus only, nothing for the values";
	w->KillFocus();
	EXPECT_EQ( Commands(), Lines{ "command 34 0" } );
}

TEST_F( ValueControlTest, FewerValuesMoveTheValueAndDisablingEndsTheDrag ) {
	SizeProbeWindow *w = Make( SliderSource( 100 ) );
	Q_SliderControl *slider = Find<Q_SliderControl>( w, 3 );
	slider->SetValue( 150 );
	EXPECT_EQ( slider->GetValue(), 99u ) << "cut to N - 1";
	// The value is cut to the new N - 1 and the thumb follows to the end of the track, its centre
	// at 0.6 and its left edge at 0.59.
	slider->SetValueCount( 10 );
	EXPECT_EQ( slider->GetValue(), 9u );
	EXPECT_NEAR( slider->GetThumbRect().left, 0.59f, 1e-6f );
	w->OnLeftButtonDown( 0.3f, 0.51f, 0 );
	EXPECT_EQ( slider->GetValue(), 2u ); // 0.25 x 9 rounded
	// Disabling in the middle of a drag must also give up the capture. The move below would
	// otherwise select 7, from 0.75 x 9 = 6.75.
	slider->Disable();
	EXPECT_FALSE( slider->IsDragging() );
	EXPECT_EQ( w->GetCapture(), nullptr );
	w->OnMouseMove( 0.5f, 0.51f, 0 );
	EXPECT_EQ( slider->GetValue(), 2u );
	// a count one above the value keeps it; a count of exactly the value moves it to the last one
	slider->SetValueCount( 3 );
	EXPECT_EQ( slider->GetValue(), 2u );
	slider->SetValueCount( 2 );
	EXPECT_EQ( slider->GetValue(), 1u );
	EXPECT_NEAR( slider->GetThumbRect().left, 0.59f, 1e-6f );

	// With a single value N - 1 is 0, so even a press at the end of the track gives value 0 and
	// the thumb stays at the start.
	SizeProbeWindow *one = Make( SliderSource( 0 ) );
	Q_SliderControl *single = Find<Q_SliderControl>( one, 3 );
	EXPECT_EQ( single->GetValueCount(), 1u ) << "PositionCount 0 has one value";
	one->OnLeftButtonDown( 0.5999f, 0.51f, 0 );
	EXPECT_EQ( single->GetValue(), 0u );
	EXPECT_NEAR( single->GetThumbRect().left, 0.19f, 1e-6f );
}

/*
===============================================================================

	Progress bar

===============================================================================
*/

std::string BarSource( const char *flags ) {
	return std::string( "progressbar Id=4 " ) + flags + " key=0,0.1,0.2,0.5,0.1,0xFF00FF00,0xFF7F7F7F,0xFFC0C0C0\n";
}

// The mask takes the share 1 - fraction of the bar: at 0.3 it starts at 0.1 + 0.3 x 0.5 = 0.25 and
// is 0.35 wide. Reversed bars fill from the far side, so their mask starts at the near edge.
// Fractions outside 0 to 1 are cut first, so 1.7 gives a mask of width 0 at 0.6.
TEST_F( ValueControlTest, TheMaskCoversTheUnfilledPortion ) {
	struct Case {
		const char *flags;
		float		fraction;
		float		x, y, w, h;
	};
	const Case cases[] = {
		{ "", 0.3f, 0.25f, 0.2f, 0.35f, 0.1f },
		{ "Reversed=1", 0.3f, 0.1f, 0.2f, 0.35f, 0.1f },
		{ "Vertical=1", 0.3f, 0.1f, 0.23f, 0.5f, 0.07f }, // fills from the top
		{ "Vertical=1 Reversed=1", 0.3f, 0.1f, 0.2f, 0.5f, 0.07f },
		{ "", 0.0f, 0.1f, 0.2f, 0.5f, 0.1f },
		{ "", 1.7f, 0.6f, 0.2f, 0.0f, 0.1f },
		{ "", -0.2f, 0.1f, 0.2f, 0.5f, 0.1f },
	};
	for ( const Case &c : cases ) {
		SizeProbeWindow		 *w = Make( BarSource( c.flags ) );
		Q_ProgressBarControl *bar = Find<Q_ProgressBarControl>( w, 4 );
		bar->SetFraction( c.fraction );
		float x, y, mw, mh;
		bar->GetMaskRect( x, y, mw, mh );
		EXPECT_NEAR( x, c.x, 1e-6f ) << c.flags << " " << c.fraction;
		EXPECT_NEAR( y, c.y, 1e-6f ) << c.flags << " " << c.fraction;
		EXPECT_NEAR( mw, c.w, 1e-6f ) << c.flags << " " << c.fraction;
		EXPECT_NEAR( mh, c.h, 1e-6f ) << c.flags << " " << c.fraction;
		EXPECT_GE( bar->GetFraction(), 0.0f );
		EXPECT_LE( bar->GetFraction(), 1.0f );
	}
}

// The order of the three parts matters. The empty picture goes down first without a depth test,
// then the mask, and last the filled picture, whose depth test lets the mask hold it back over the
// unfilled portion.
TEST_F( ValueControlTest, TheBarQueuesEmptyMaskFilledAndNoMaskWhenFull ) {
	SizeProbeWindow		 *w = Make( BarSource( "" ) );
	Q_ProgressBarControl *bar = Find<Q_ProgressBarControl>( w, 4 );
	bar->SetFraction( 0.3f );
	g_InterfaceDrawList.ClearNodes();
	bar->Draw();
	std::vector<const Q_DrawItem *> queued;
	for ( Q_List<Q_DrawItem>::Node *n = g_InterfaceDrawList.GetHeadNode(); n != nullptr; n = n->next ) {
		queued.push_back( n->data );
	}
	EXPECT_EQ( queued, ( std::vector<const Q_DrawItem *>{ &bar->GetEmptyPart(), &bar->GetMaskPart(), &bar->GetFilledPart() } ) );
	InterfaceBatchKey mask, filled, empty;
	bar->GetMaskPart().GetBatchKey( mask );
	bar->GetFilledPart().GetBatchKey( filled );
	bar->GetEmptyPart().GetBatchKey( empty );
	EXPECT_EQ( mask.depthTest, 1 );
	EXPECT_EQ( mask.alphaTest, 0 );
	EXPECT_EQ( filled.depthTest, 1 );
	EXPECT_EQ( empty.depthTest, 0 );
	EXPECT_FLOAT_EQ( bar->GetMaskPart().GetVertices()[0].z, 0.00009f );
	// The mask's colour is fully transparent, so it leaves the empty picture visible. The alpha
	// test has to be off for it, or its pixels could be discarded before they count for depth.
	EXPECT_EQ( bar->GetMaskPart().GetColor().value, 0u );
	g_InterfaceDrawList.ClearNodes();
	bar->SetFraction( 1.0f );
	bar->Draw();
	EXPECT_EQ( g_InterfaceDrawList.GetCount(), 2u ) << "no mask at 1";
	g_InterfaceDrawList.ClearNodes();
}

// The key's colours are, in order, the filled picture's enabled and disabled colours and the bar
// colour. The last one tints the empty picture in both states.
TEST_F( ValueControlTest, ADisabledBarTintsOnlyItsFilledPicture ) {
	SizeProbeWindow		 *w = Make( BarSource( "" ) );
	Q_ProgressBarControl *bar = Find<Q_ProgressBarControl>( w, 4 );
	EXPECT_EQ( bar->GetBarColor().value, 0xFFC0C0C0u ) << "the key's bar colour";
	EXPECT_EQ( bar->GetEmptyPart().GetColor().value, 0xFFC0C0C0u );
	EXPECT_EQ( bar->GetFilledPart().GetColor().value, 0xFF00FF00u );
	bar->Disable();
	EXPECT_EQ( bar->GetFilledPart().GetColor().value, 0xFF7F7F7Fu );
	EXPECT_EQ( bar->GetEmptyPart().GetColor().value, 0xFFC0C0C0u );
	bar->Enable();
	EXPECT_EQ( bar->GetFilledPart().GetColor().value, 0xFF00FF00u );
}

} // namespace
