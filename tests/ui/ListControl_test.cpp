/*
 * Drives Q_ListControl with clicks, wheel steps, selection calls and text reloads, then checks the
 * control itself and the codes its owner window receives. The window records those codes, and
 * taking them empties the record, so each check sees only what arrived since the one before. The
 * fixture fixes font, line height, bars and rectangle, which puts the rows at computable places
 * for the clicks. The last test instead builds a list from screen source text and reaches it
 * through the WindowManager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFixtures.h"
#include "base/Q_File.h"
#include "tools/TextTableWriter.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_ListControl.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

class NoteWindow : public UiWindow {
public:
	void				 OnCommand( int32_t code, Q_Control *, uint32_t ) override { codes.push_back( code ); }
	std::vector<int32_t> Take() {
		std::vector<int32_t> out;
		out.swap( codes );
		return out;
	}
	std::vector<int32_t> codes;
};

typedef std::vector<int32_t> Codes;

// A list at (0.1, 0.1), 0.4 x 0.3, lines 0.05 high (six fit), bars 0.02 thick.
class ListControlTest : public TextTest {
protected:
	void SetUp() override {
		TextTest::SetUp();
		list.SetOwnerWindow( &window );
		list.GetVerticalScrollBar().SetThickness( 0.02f );
		list.GetHorizontalScrollBar().SetThickness( 0.02f );
		list.GetVerticalScrollBar().SetArrowLength( 0.02f );
		list.GetVerticalScrollBar().SetThumbLength( 0.02f );
		list.SetFont( 0 );
		list.SetTextSize( SizeFor( 17 ) );
		list.SetLineHeight( 0.05f );
		list.SetPosition( 0.1f, 0.1f );
		list.SetSize( 0.4f, 0.3f );
	}
	void TearDown() override {
		// The list gives up its resources while the base fixture is still set up. Copies, and the
		// wide list with its own font, are released by hand inside their tests.
		list.ReleaseResources();
		TextTest::TearDown();
	}
	// Appends to the items already there and numbers from 0 again, so a second call repeats texts
	// and data. Codes noted while filling are thrown away, so tests start with an empty record.
	void Fill( int n ) {
		for ( int i = 0; i < n; i++ ) {
			Q_String s;
			s.AssignWide( ( u"item " + std::u16string( 1, static_cast<char16_t>( u'a' + i % 26 ) ) ).c_str() );
			list.AddItem( s, i );
		}
		window.codes.clear();
	}
	// The y of the middle of item i while unscrolled.
	static float RowY( int i ) { return 0.1f + 0.05f * static_cast<float>( i ) + 0.025f; }

	NoteWindow	  window;
	Q_ListControl list;
};

TEST_F( ListControlTest, SelectionByIndexClampsAndNotifiesOnlyOnChange ) {
	Fill( 3 );
	list.SetSelection( -1 );
	EXPECT_EQ( window.Take(), Codes() ) << "nothing was selected";
	// Indices past the end land on the last item, here 2, and any negative index, such as -7
	// below, clears the selection.
	list.SetSelection( 1000 );
	EXPECT_EQ( list.GetSelection(), 2 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_LIST_SELECTION_CHANGED } ) );
	list.SetSelection( 2 );
	EXPECT_EQ( window.Take(), Codes() );
	list.SetSelection( -7 );
	EXPECT_EQ( list.GetSelection(), -1 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_LIST_SELECTION_CLEARED } ) );

	Q_ListControl empty;
	empty.SetOwnerWindow( &window );
	// With no items there is no last one to land on, so the selection stays -1 and the owner hears
	// nothing.
	empty.SetSelection( 5 );
	EXPECT_EQ( empty.GetSelection(), -1 );
	EXPECT_EQ( window.Take(), Codes() );
}

TEST_F( ListControlTest, ClicksSelectAndBelowTheLastItemClearEvenWithNothingSelected ) {
	Fill( 3 );
	// Row 4 is at y 0.325, inside the list but below the three rows, which end at 0.25. Unlike
	// SetSelection( -1 ), such a click notifies even though nothing was selected.
	list.OnLeftButtonDown( 0.2f, RowY( 4 ), 0 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_LIST_SELECTION_CLEARED } ) );
	list.OnLeftButtonDown( 0.2f, RowY( 1 ), 0 );
	EXPECT_EQ( list.GetSelection(), 1 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_LIST_SELECTION_CHANGED } ) );
	list.OnLeftButtonDown( 0.2f, RowY( 1 ), 0 );
	EXPECT_EQ( window.Take(), Codes() ) << "a re-click in single selection";
	list.OnLeftButtonDown( 0.2f, RowY( 2 ), 0x1 ); // Ctrl is ignored without multiple selection
	EXPECT_EQ( list.GetSelectedCount(), 1u );
	EXPECT_EQ( list.GetSelection(), 2 );
	list.OnLeftDoubleClick( 0.2f, RowY( 2 ), 0 );
	// Only the last code is compared, as the double click may report other things before the
	// activation.
	EXPECT_EQ( window.Take().back(), NOTIFY_LIST_ITEM_ACTIVATED );
	EXPECT_TRUE( list.OnReturnKey( 0 ) );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_LIST_ITEM_ACTIVATED } ) );

	Q_ListControl empty;
	empty.SetOwnerWindow( &window );
	EXPECT_FALSE( empty.OnLeftButtonDown( 0.0f, 0.0f, 0 ) );
	EXPECT_EQ( window.Take(), Codes() );
}

TEST_F( ListControlTest, MultipleSelectionTogglesWithCtrlAndAReClickNarrows ) {
	list.SetMultipleSelection( true );
	Fill( 4 );
	list.OnLeftButtonDown( 0.2f, RowY( 0 ), 0 );
	// Flag 0x2 adds the row and keeps row 0 selected, where a plain click would replace it.
	list.OnLeftButtonDown( 0.2f, RowY( 2 ), 0x2 );
	EXPECT_EQ( list.GetSelectedCount(), 2u );
	list.OnLeftButtonDown( 0.2f, RowY( 2 ), 0x1 );
	EXPECT_FALSE( list.IsItemSelected( 2 ) );
	// The parentheses build three equal codes, one for each click: select row 0, add row 2, take
	// row 2 out again. Braces would make a list of two different values.
	EXPECT_EQ( window.Take(), Codes( 3, NOTIFY_LIST_SELECTION_CHANGED ) );
	list.OnLeftButtonDown( 0.2f, RowY( 3 ), 0x1 );
	list.OnLeftButtonDown( 0.2f, RowY( 0 ), 0 ); // two selected: narrows to the clicked one
	EXPECT_EQ( list.GetSelectedCount(), 1u );
	EXPECT_TRUE( list.IsItemSelected( 0 ) );
	EXPECT_EQ( window.Take(), Codes( 2, NOTIFY_LIST_SELECTION_CHANGED ) );
	EXPECT_FALSE( list.OnReturnKey( 0 ) ) << "no activation in multiple selection";
}

TEST_F( ListControlTest, BarsAppearWhenLinesDoNotFitAndTheWheelScrolls ) {
	// Six lines of 0.05 fill the height of 0.3 exactly, so no bar is needed; the seventh item
	// added below brings it up.
	Fill( 6 );
	EXPECT_FALSE( list.IsVerticalBarShown() );
	EXPECT_EQ( list.GetLinesPerPage(), 6u );
	Fill( 1 );
	EXPECT_TRUE( list.IsVerticalBarShown() );
	EXPECT_EQ( list.GetLinesPerPage(), 6u );
	EXPECT_EQ( list.GetFirstVisibleLine(), 0u );
	list.OnMouseWheel( -1 );
	EXPECT_GT( list.GetVerticalScrollBar().GetRawPosition(), 0.0f );
	// Five steps go far past the end, and the position stops at 1. Seven lines exceed the page by
	// a single line, so the first visible line is then 1.
	list.OnMouseWheel( -5 );
	EXPECT_EQ( list.GetVerticalScrollBar().GetRawPosition(), 1.0f );
	EXPECT_EQ( list.GetFirstVisibleLine(), 1u );
	float l, t, r, b;
	list.GetTextArea( l, t, r, b );
	EXPECT_NEAR( list.GetFirstLineY() + 7 * 0.05f, b, 1e-5f ) << "the last line's bottom meets the area's bottom";
	list.OnMouseWheel( 10 );
	EXPECT_EQ( list.GetVerticalScrollBar().GetRawPosition(), 0.0f );

	// a wide item: the horizontal bar, which in turn takes height from the lines
	Q_ListControl wide;
	wide.GetVerticalScrollBar().SetThickness( 0.02f );
	wide.GetHorizontalScrollBar().SetThickness( 0.02f );
	wide.SetFont( 0 );
	wide.SetTextSize( SizeFor( 17 ) );
	wide.SetLineHeight( 0.05f );
	wide.SetSize( 0.1f, 0.3f );
	Q_String s;
	s.AssignWide( u"a rather long item that is wider than the list" );
	for ( int i = 0; i < 6; i++ ) {
		wide.AddItem( s, i );
	}
	EXPECT_TRUE( wide.IsHorizontalBarShown() );
	// The horizontal bar takes 0.02 of the 0.3, and the remaining 0.28 has room for only five
	// whole lines.
	EXPECT_TRUE( wide.IsVerticalBarShown() ) << "six lines fit only without the horizontal bar";
	wide.ReleaseResources();
}

TEST_F( ListControlTest, APartlyVisibleSelectedRowShowsOnlyItsSliceOfTheHighlight ) {
	Fill( 8 );
	// range 0.1; at 0.25 the offset is 0.025: row 0 lies half above the text area
	list.SetSelection( 0 );
	// Snapping would move the offset to a whole line of 0.05, and no row would be cut in half.
	list.GetVerticalScrollBar().SetSnapToStep( false );
	list.GetVerticalScrollBar().SetScrollPosition( 0.25f ); // offset 0.025: row 0 half above the area
	list.OnScroll( list.GetVerticalScrollBar(), 3, 0.0f );
	const Q_ControlPart &h = list.GetItems().GetHeadNode()->data.highlight;
	const Q_UVPair		*uv = const_cast<Q_ControlPart &>( h ).GetAnimator().GetTexCoords();
	// The offset 0.025 hides half of a row 0.05 high, so the texture starts at v 0.5 too; the
	// visible half shows its own part of the picture instead of a squeezed whole one.
	EXPECT_NEAR( uv[2].v, 0.5f, 1e-4f ) << "top corners start half way down";
	EXPECT_NEAR( uv[3].v, 0.5f, 1e-4f );
	EXPECT_NEAR( uv[0].v, 1.0f, 1e-4f );
}

TEST_F( ListControlTest, WrappedModeMakesManyLinesAndSelectsNothing ) {
	list.SetWrapped( true );
	Q_String s;
	s.AssignWide( u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen" );
	list.AddItem( s, 0 );
	// One item now spans several lines, so a line no longer stands for an item; clicks,
	// SetSelection and access to item data by index are all refused in this mode.
	EXPECT_GT( list.GetLineCount(), 1u );
	EXPECT_FALSE( list.IsHorizontalBarShown() );
	list.OnLeftButtonDown( 0.2f, RowY( 0 ), 0 );
	list.SetSelection( 0 );
	EXPECT_EQ( list.GetSelection(), -1 );
	uint32_t datum = 0;
	EXPECT_FALSE( list.SetItemData( 0, 5 ) );
	EXPECT_FALSE( list.GetItemData( 0, datum ) );
}

TEST_F( ListControlTest, ReloadTextsMissingTheSecondItemChangesOnlyTheFirstAndDoesNotLayOut ) {
	TextTableWriter writer;
	writer.AddAnsiEntry( 5, "five" );
	const std::vector<uint8_t> bytes = writer.Build();
	Q_File					   file;
	ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
	Q_TextTable table;
	ASSERT_TRUE( table.ReadChunk( file ) );
	// A table handle is a list node whose data points at the table, so one without neighbours can
	// be made on the stack.
	Q_ListNode<Q_TextTable *> handle = { nullptr, nullptr, &table };
	Q_String				  s;
	s.AssignWide( u"old" );
	// The item data serves as the text id in ReloadTexts: 5 is in the table, while 6 is not and
	// keeps its old text.
	list.AddItem( s, 5 );
	list.AddItem( s, 6 );
	list.ReloadTexts( &handle );
	Q_String out;
	ASSERT_TRUE( list.GetItemText( 0, out ) );
	EXPECT_STREQ( out.GetNarrow(), "five" );
	ASSERT_TRUE( list.GetItemText( 1, out ) );
	EXPECT_STREQ( out.GetNarrow(), "old" );
	EXPECT_EQ( list.GetLines().GetHeadNode()->data.GetText(), u"old" ) << "the lines were not rebuilt";
	// A null handle has to be accepted without a crash.
	list.ReloadTexts( nullptr );
}

TEST_F( ListControlTest, TheMaximumListHeightFollowsTheContent ) {
	Fill( 2 );
	EXPECT_FLOAT_EQ( list.GetVisibleHeight(), 0.3f );
	list.SetMaxListHeight( 0.2f );
	// Two lines need 0.1, less than the limit. After five more, seven lines would need 0.35, and
	// the limit of 0.2 applies.
	EXPECT_FLOAT_EQ( list.GetVisibleHeight(), 0.1f );
	Fill( 5 );
	EXPECT_FLOAT_EQ( list.GetVisibleHeight(), 0.2f );
	// The visible list now ends at 0.1 + 0.2 = 0.3, so y 0.35 misses it although the size set in
	// SetUp reaches down to 0.4.
	EXPECT_FALSE( list.HitTest( 0.2f, 0.35f ) );
	EXPECT_TRUE( list.HitTest( 0.2f, 0.29f ) );
}

TEST_F( ListControlTest, ALineHeightOfZeroPlacesNothingAndSelectsNothing ) {
	Fill( 3 );
	// With a height of zero or less no y belongs to a row, so the click, the wheel and Draw must
	// all return with the selection still at -1.
	for ( float h : { 0.0f, -0.05f } ) {
		list.SetLineHeight( h );
		list.OnLeftButtonDown( 0.2f, RowY( 1 ), 0 );
		EXPECT_EQ( list.GetSelection(), -1 ) << h;
		list.OnMouseWheel( -1 );
		list.Draw();
	}
	// Draw may have queued parts of the list in the global draw list, which must not keep them
	// beyond this test.
	g_InterfaceDrawList.ClearNodes();
}

TEST_F( ListControlTest, ItemsByIndexRefuseOutOfRange ) {
	Fill( 2 );
	Q_String s;
	EXPECT_FALSE( list.GetItemText( 2, s ) );
	EXPECT_FALSE( list.GetItemText( -1, s ) );
	EXPECT_FALSE( list.RemoveItem( 5 ) );
	EXPECT_TRUE( list.SetItemData( 1, 77 ) );
	uint32_t d = 0;
	EXPECT_TRUE( list.GetItemData( 1, d ) );
	EXPECT_EQ( d, 77u );
	list.SetSelection( 1 );
	EXPECT_TRUE( list.RemoveItem( 1 ) );
	// Removing the selected item clears the selection; it does not pass to a neighbour.
	EXPECT_EQ( list.GetSelection(), -1 );
	EXPECT_EQ( list.GetItemCount(), 1u );
	Q_ListControl copy( list );
	EXPECT_EQ( copy.GetItemCount(), 1u );
	copy.ReleaseResources();
}

// A list built by a window on the stack: a wheel step through the window manager scrolls it, a press on its bar
// reaches the bar.
TEST_F( ListControlTest, AWindowBuildsTheListAndTheWheelAndTheBarReachIt ) {
	const std::string source = "list Id=1 FontId=0 TextSize=0.0283 LineHeight=0.05 VerticalScrollBar.Thickness=0.03 "
							   "VerticalScrollBar.ArrowLength=0.03 VerticalScrollBar.ThumbLength=0.03 "
							   "HorizontalScrollBar.Vertical=0 "
							   "key=0,0.1,0.1,0.4,0.3,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080,0xFFFFFFFF,0xFF0000FF\n";
	Q_ScreenTemplate  t;
	std::string		  error;
	ASSERT_TRUE( ParseScreenSource( source, t, error ) ) << error;
	NoteWindow w;
	ASSERT_TRUE( w.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	WindowManager::PushWindow( &w );
	ASSERT_EQ( w.GetListControls().GetCount(), 1u );
	Q_ListControl &l = w.GetListControls().GetHeadNode()->data;
	for ( int i = 0; i < 30; i++ ) {
		Q_String s;
		s.AssignWide( u"entry" );
		l.AddItem( s, i );
	}
	ASSERT_TRUE( l.IsVerticalBarShown() );
	EXPECT_FLOAT_EQ( l.GetVerticalScrollBar().GetThickness(), 0.03f );
	// The list gets the focus before the wheel step is sent, because the window manager is given
	// no position to find it by.
	w.SetFocus( &l );
	WindowManager::OnMouseWheel( -1 );
	const float after = l.GetVerticalScrollBar().GetScrollPosition();
	EXPECT_GT( after, 0.0f );
	EXPECT_EQ( l.GetFirstVisibleLine(), 1u );
	// The list ends at (0.5, 0.4), and bar and arrow both measure 0.03, so the forward arrow
	// covers x 0.47 to 0.5 and y 0.37 to 0.4. The press must scroll without selecting the row
	// beside it.
	l.OnLeftButtonDown( 0.48f, 0.39f, 0 ); // the forward arrow
	l.OnLeftButtonUp( 0.48f, 0.39f, 0 );
	EXPECT_GT( l.GetVerticalScrollBar().GetScrollPosition(), after );
	EXPECT_EQ( l.GetSelection(), -1 );

	Q_ListControl copy( l ); // a copy's bars scroll the copy
	copy.OnMouseWheel( -1 );
	EXPECT_GT( copy.GetFirstVisibleLine(), l.GetFirstVisibleLine() );
	copy.ReleaseResources();
	// The manager was given the address of a window on this stack, so the window leaves the
	// manager before it is unloaded and goes out of scope.
	WindowManager::RemoveAllWindows();
	w.Unload();
}

} // namespace
