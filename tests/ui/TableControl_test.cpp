/*
 * The tests call a table's mouse, key and scroll handlers directly and check rows, selection,
 * column layout, scroll bar positions and the notifications sent to its window. The window is a
 * stub that logs command codes, and Take empties the log, so each check sees what happened since
 * the last one. Screen coordinates are fractions of 800 x 600, and the expected values follow from
 * the fixture's sizes. The last test builds a table from a template instead and reaches it through
 * the window manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFixtures.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_TableControl.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

// Stands in for the table's owner window: it keeps the code of each command and ignores the sender
// and the value.
class NoteWindow : public UiWindow {
public:
	void				 OnCommand( int32_t code, Q_Control *, uint32_t ) override { codes.push_back( code ); }
	std::vector<int32_t> Take() {
		std::vector<int32_t> out;
		// Swapping with an empty vector hands the codes over and clears the log in one go.
		out.swap( codes );
		return out;
	}
	std::vector<int32_t> codes;
};

typedef std::vector<int32_t> Codes;

const Q_Color CELL( 0xFFFF0000u );
const Q_Color SELECTED( 0xFF00FF00u );

// A table at (0.125, 0.125), 0.625 x 0.5 on 800 x 600: header and rows 0.0625 high (seven rows fit), bars 0.03125
// thick, a gap of 8 pixels (0.01) and three columns of 0.15, the first two sortable, the third not. Sizes are
// powers of two so the row arithmetic is exact.
class TableControlTest : public TextTest {
protected:
	// The base fixture is set up first and torn down last, so it is still in place when the table
	// releases its resources.
	void SetUp() override {
		TextTest::SetUp();
		defs[0] = { -1, Q_Color( 0xFF000000u ), 1, 1 };
		defs[1] = { -1, Q_Color( 0xFF000000u ), 1, 2 };
		defs[2] = { -1, Q_Color( 0xFF000000u ), 0, 0 };
		// Notifications go to the owner window; without this line the log would stay empty.
		table.SetOwnerWindow( &window );
		for ( Q_ScrollBarControl *bar : { &table.GetVerticalScrollBar(), &table.GetHorizontalScrollBar() } ) {
			bar->SetThickness( 0.03125f );
			bar->SetArrowLength( 0.03125f );
			bar->SetThumbLength( 0.03125f );
		}
		table.SetFont( 0 );
		table.SetCellTextSize( SizeFor( 17 ) );
		table.SetCellTextColor( CELL );
		table.SetSelectedCellTextColor( SELECTED );
		table.SetTextMargins( 0.005f, 0.0f );
		// The gap is given in pixels and kept as a fraction of the screen width: 8 / 800 = 0.01.
		table.SetColumnGap( 8 );
		table.SetHeaderHeight( 0.0625f );
		table.SetRowHeight( 0.0625f );
		table.SetPosition( 0.125f, 0.125f );
		table.SetSize( 0.625f, 0.5f );
		// The columns must exist before the loop can set their widths. They then start at 0.125,
		// 0.285 and 0.445, each 0.15 wide with a gap of 0.01 after it.
		table.SetColumns( defs, 3 );
		for ( uint32_t i = 0; i < 3; i++ ) {
			table.SetColumnWidth( i, 0.15f );
		}
	}
	void TearDown() override {
		table.ReleaseResources();
		TextTest::TearDown();
	}
	void AddRow( const char16_t *first, const char16_t *second = u"" ) {
		// The count before the call is the index the new row will get, since AddRow appends.
		const int32_t index = static_cast<int32_t>( table.GetRowCount() );
		table.AddRow();
		Q_String s;
		s.AssignWide( first );
		table.SetCellText( 0, index, s );
		s.AssignWide( second );
		table.SetCellText( 1, index, s );
	}
	// Row i holds the single letter 'a' + i in column 0, so FirstColumn spells the row order:
	// Fill( 4 ) gives "abcd".
	void Fill( int n ) {
		for ( int i = 0; i < n; i++ ) {
			const std::u16string text( 1, static_cast<char16_t>( u'a' + i ) );
			AddRow( text.c_str() );
		}
	}
	std::u16string Cell( uint32_t column, int32_t row ) const {
		Q_String out;
		// A failed lookup becomes a marker text, so a missing cell can't be mistaken for an empty
		// one.
		if ( !table.GetCellText( column, row, out ) ) {
			return u"(none)";
		}
		return std::u16string( out.GetBuffer(), out.GetLength() );
	}
	std::u16string FirstColumn() const {
		std::u16string all;
		for ( int32_t i = 0; i < static_cast<int32_t>( table.GetRowCount() ); i++ ) {
			all += Cell( 0, i );
		}
		return all;
	}
	// The row must exist: GetRow returns null for a missing one and the result is used unchecked.
	// Cell 0 stands for the whole row.
	uint32_t			   RowColor( int32_t row ) const { return table.GetRow( row )->cells[0].GetColor().value; }
	// The middle of row i while unscrolled.
	static float		   RowY( int i ) { return 0.1875f + 0.0625f * static_cast<float>( i ) + 0.03125f; }
	static constexpr float HEADER_Y = 0.15f;

	TableColumn	   defs[3];
	NoteWindow	   window;
	Q_TableControl table;
};

TEST_F( TableControlTest, CaptionClicksSortUpThenDownAndClearTheSelection ) {
	AddRow( u"b", u"2" );
	AddRow( u"c", u"1" );
	AddRow( u"a", u"3" );
	AddRow( u"B", u"4" );
	table.SelectRow( 1 );
	ASSERT_EQ( RowColor( 1 ), SELECTED.value );

	// The click lands in column 0 (0.125 to 0.275) at header height. Codes of capitals come before
	// those of small letters, so 'B' sorts ahead of 'a'.
	table.OnLeftButtonDown( 0.2f, HEADER_Y, 0 );
	EXPECT_EQ( FirstColumn(), u"Babc" ) << "exact character order: capitals first";
	EXPECT_EQ( table.GetSortedColumn(), 0 );
	EXPECT_TRUE( table.GetColumn( 0 )->ascending );
	// The selection is dropped by the sort, not carried along with its row, and the row colours
	// have to return to normal too.
	EXPECT_EQ( table.GetSelectedRow(), -1 );
	for ( int32_t i = 0; i < 4; i++ ) {
		EXPECT_EQ( RowColor( i ), CELL.value ) << "row " << i;
	}
	EXPECT_EQ( Cell( 1, 0 ), u"4" ) << "whole rows move";
	table.OnLeftButtonDown( 0.2f, HEADER_Y, 0 );
	EXPECT_EQ( FirstColumn(), u"cbaB" );
	EXPECT_FALSE( table.GetColumn( 0 )->ascending );

	// The second column by its caption: the first column's direction is cleared.
	table.OnLeftButtonDown( 0.35f, HEADER_Y, 0 );
	EXPECT_EQ( table.GetSortedColumn(), 1 );
	EXPECT_FALSE( table.GetColumn( 0 )->ascending );
	EXPECT_EQ( FirstColumn(), u"cbaB" );

	// The third column is not sortable: nothing changes.
	table.OnLeftButtonDown( 0.5f, HEADER_Y, 0 );
	EXPECT_EQ( table.GetSortedColumn(), 1 );
	EXPECT_EQ( FirstColumn(), u"cbaB" );
	// Neither SelectRow nor caption clicks notify the window.
	EXPECT_EQ( window.Take(), Codes() );
}

TEST_F( TableControlTest, RowClicksDoubleClicksAndReturnNotify ) {
	Fill( 3 );
	table.OnLeftButtonDown( 0.2f, RowY( 1 ), 0 );
	EXPECT_EQ( table.GetSelectedRow(), 1 );
	EXPECT_EQ( RowColor( 1 ), SELECTED.value );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_TABLE_ROW_CLICKED } ) );
	table.OnLeftButtonDown( 0.2f, RowY( 1 ), 0 );
	EXPECT_EQ( window.Take(), Codes() ) << "the selected row again";

	// With three rows, row 5's place is empty but inside the table. The click is still reported,
	// so a window that handles it must read the selection rather than assume a new one.
	table.OnLeftButtonDown( 0.2f, RowY( 5 ), 0 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_TABLE_ROW_CLICKED } ) ) << "below the last row";
	EXPECT_EQ( table.GetSelectedRow(), 1 ) << "selects nothing there";

	// No press is sent first: the double click handler selects the row itself and sends the
	// clicked code before the activated one.
	table.OnLeftDoubleClick( 0.2f, RowY( 2 ), 0 );
	EXPECT_EQ( table.GetSelectedRow(), 2 );
	EXPECT_EQ( RowColor( 1 ), CELL.value );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_TABLE_ROW_CLICKED, NOTIFY_TABLE_ROW_ACTIVATED } ) );
	EXPECT_TRUE( table.OnReturnKey( 0 ) );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_TABLE_ROW_ACTIVATED } ) );

	// A double click on a caption sorted with its first click and activates nothing.
	table.OnLeftDoubleClick( 0.2f, HEADER_Y, 0 );
	EXPECT_EQ( window.Take(), Codes() );

	// Turning selection off drops the present one and blocks both ways of making another, the
	// mouse and SelectRow. Return then has no row to activate and reports the key as not handled.
	table.SetNoRowSelection( true );
	EXPECT_EQ( table.GetSelectedRow(), -1 );
	table.OnLeftButtonDown( 0.2f, RowY( 0 ), 0 );
	table.SelectRow( 0 );
	EXPECT_EQ( table.GetSelectedRow(), -1 );
	EXPECT_FALSE( table.OnReturnKey( 0 ) );
	EXPECT_EQ( window.Take(), Codes() );
}

TEST_F( TableControlTest, ArrowKeysScrollOnlyWhenTheNewRowLeavesTheView ) {
	Fill( 10 );
	// Ten rows against seven that fit leave three to scroll, so one row is a third of the bar's
	// range.
	ASSERT_TRUE( table.IsVerticalBarShown() );
	Q_ScrollBarControl &bar = table.GetVerticalScrollBar();
	table.SelectRow( 0 );
	for ( int i = 0; i < 6; i++ ) {
		table.OnDownArrowKey( 0 );
	}
	EXPECT_EQ( table.GetSelectedRow(), 6 );
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), 0.0f ) << "rows 0 to 6 fit";
	table.OnDownArrowKey( 0 );
	EXPECT_EQ( table.GetSelectedRow(), 7 );
	EXPECT_FLOAT_EQ( bar.GetRawPosition(), 1.0f / 3.0f ) << "one row's share: 10 rows, 7 fit";
	EXPECT_EQ( RowColor( 7 ), SELECTED.value );
	EXPECT_EQ( RowColor( 6 ), CELL.value );
	// Six steps up lead from row 7 to row 1, the top row in view, so the bar must not move until
	// the next step.
	for ( int i = 0; i < 6; i++ ) {
		table.OnUpArrowKey( 0 );
	}
	EXPECT_EQ( table.GetSelectedRow(), 1 );
	EXPECT_FLOAT_EQ( bar.GetRawPosition(), 1.0f / 3.0f ) << "rows 1 to 7 are in view";
	table.OnUpArrowKey( 0 );
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), 0.0f );
	table.OnUpArrowKey( 0 );
	EXPECT_EQ( table.GetSelectedRow(), 0 ) << "above row 0 nothing happens";

	table.OnEndKey( 0 );
	EXPECT_EQ( table.GetSelectedRow(), 9 );
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), 1.0f );
	ASSERT_TRUE( table.IsHighlightShown() );
	// The table ends at 0.125 + 0.5 = 0.625, which is pixel 375. Half a pixel of rounding is
	// allowed.
	EXPECT_NEAR( table.GetHighlight().GetPixelY() + table.GetHighlight().GetPixelHeight(), 0.625f * 600.0f, 0.5f )
		<< "the last row's highlight ends at the bottom";
	table.OnDownArrowKey( 0 );
	EXPECT_EQ( table.GetSelectedRow(), 9 );
	table.OnHomeKey( 0 );
	EXPECT_EQ( table.GetSelectedRow(), 0 );
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), 0.0f );
	// Selecting by key sends no notification, unlike selecting by click.
	EXPECT_EQ( window.Take(), Codes() );
}

TEST_F( TableControlTest, ColumnEdgesNotifyResizeAndFitTheirTexts ) {
	AddRow( u"MM" );
	AddRow( u"a" );
	const float edge = 0.125f + 0.15f; // column 0's right edge
	table.OnMouseMove( edge + 0.002f, RowY( 0 ), 0 );
	EXPECT_EQ( table.GetHoveredEdge(), 0 );
	// The zone ends at 0.275 + 0.01 + 0.005 = 0.29 and this point is at 0.281. Moving within the
	// zone must not send a second enter code.
	table.OnMouseMove( edge + 0.006f, RowY( 0 ), 0 ); // still in the zone: it runs to the edge + gap + margin
	table.OnMouseMove( 0.2f, RowY( 0 ), 0 );
	EXPECT_EQ( table.GetHoveredEdge(), -1 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_TABLE_EDGE_ENTER, NOTIFY_TABLE_EDGE_LEAVE } ) );

	// The move comes before the press so that the edge is already hovered when the button goes
	// down.
	table.OnMouseMove( edge, RowY( 0 ), 0 );
	table.OnLeftButtonDown( edge, RowY( 0 ), 0 );
	EXPECT_EQ( table.GetResizedColumn(), 0 );
	EXPECT_EQ( table.GetSelectedRow(), -1 ) << "a press on an edge selects nothing";
	// The edge goes from 0.275 to 0.325, which widens the column from 0.15 to 0.2. The next column
	// starts one gap later, at 0.125 + 0.2 + 0.01 = 0.335.
	table.OnMouseMove( 0.325f, RowY( 0 ), 0 );
	EXPECT_FLOAT_EQ( table.GetColumn( 0 )->width, 0.2f );
	EXPECT_FLOAT_EQ( table.GetColumn( 1 )->x, 0.335f );
	// The mouse is left of the column's start at 0.125, which would make the width -0.075.
	table.OnMouseMove( 0.05f, RowY( 0 ), 0 );
	EXPECT_FLOAT_EQ( table.GetColumn( 0 )->width, 0.0f ) << "never below 0";
	table.OnLeftButtonUp( 0.05f, RowY( 0 ), 0 );
	EXPECT_EQ( table.GetResizedColumn(), -1 );

	// Restoring the width puts the edge back where the constant expects it.
	table.SetColumnWidth( 0, 0.15f );
	table.OnMouseMove( edge, RowY( 0 ), 0 );
	table.OnLeftDoubleClick( edge, RowY( 0 ), 0 );
	const float widest = table.GetRow( 0 )->cells[0].GetWidth();
	EXPECT_GT( widest, table.GetRow( 1 )->cells[0].GetWidth() );
	// A double click on the edge fits the column to its widest cell, "MM" here, plus the text
	// margin on both sides.
	EXPECT_FLOAT_EQ( table.GetColumn( 0 )->width, widest + 2.0f * 0.005f );

	table.SetColumnResizing( false );
	table.OnMouseMove( 0.2f, RowY( 0 ), 0 );
	// The fit moved the edge, so it is worked out again from the column. With resizing off, a
	// press there must start no drag.
	const float now = table.GetColumn( 0 )->x + table.GetColumn( 0 )->width;
	table.OnMouseMove( now, RowY( 0 ), 0 );
	table.OnLeftButtonDown( now, RowY( 0 ), 0 );
	EXPECT_EQ( table.GetResizedColumn(), -1 );
}

TEST_F( TableControlTest, RemovingRowsKeepsTheSelectionOnARow ) {
	Fill( 4 );
	table.SelectRow( 3 );
	// The selection keeps to a row: row 3 was last, so row 2 takes over, along with the selected
	// colour.
	table.RemoveRow( 3 );
	EXPECT_EQ( table.GetSelectedRow(), 2 ) << "the last row selected: the one before takes it";
	EXPECT_EQ( RowColor( 2 ), SELECTED.value );
	// Indices past the end or below 0 are ignored.
	table.RemoveRow( 7 );
	table.RemoveRow( -1 );
	EXPECT_EQ( table.GetRowCount(), 3u );

	// Removing a row above the selected one shifts the selection down by one, from 2 to 1, so it
	// stays on "c".
	table.RemoveRow( 0 );
	EXPECT_EQ( FirstColumn(), u"bc" );
	EXPECT_EQ( table.GetSelectedRow(), 1 ) << "the selected row, now at 1";
	EXPECT_EQ( Cell( 0, table.GetSelectedRow() ), u"c" );
	table.RemoveRow( 0 );
	table.RemoveRow( 0 );
	EXPECT_EQ( table.GetRowCount(), 0u );
	EXPECT_EQ( table.GetSelectedRow(), -1 ) << "no row is left to be selected";
	EXPECT_FALSE( table.OnReturnKey( 0 ) );
	EXPECT_EQ( table.GetRow( 0 ), nullptr );
	EXPECT_EQ( Cell( 0, 0 ), u"(none)" );
	// Clearing a table that is already empty must be harmless.
	table.ClearRows();
}

TEST_F( TableControlTest, WideColumnsShowTheHorizontalBarAndScrollToTheRightEdge ) {
	Fill( 2 );
	EXPECT_FALSE( table.IsHorizontalBarShown() );
	// The columns and their gaps now need 0.15 + 0.15 + 0.4 + 3 * 0.01 = 0.73 against a table
	// width of 0.625, which leaves a range of 0.105.
	table.SetColumnWidth( 2, 0.4f );
	ASSERT_TRUE( table.IsHorizontalBarShown() );
	EXPECT_FALSE( table.IsVerticalBarShown() );
	// The horizontal bar takes its thickness from the rows' height. Two rows still fit, so the
	// vertical bar stays hidden.
	EXPECT_FLOAT_EQ( table.GetVisibleRowsHeight(), 0.5f - 0.0625f - 0.03125f );
	Q_ScrollBarControl &bar = table.GetHorizontalScrollBar();
	table.OnScroll( bar, SCROLL_TO, 1.0f );
	const Q_TableColumn *last = table.GetColumn( 2 );
	// The gap after the last column counts towards the range, so at the end that gap, not the
	// column, touches the table's right edge.
	EXPECT_NEAR( last->x + last->width + table.GetColumnGap(), 0.125f + 0.625f, 1e-5f );
	EXPECT_NEAR( table.GetColumn( 0 )->x, 0.125f - table.GetHorizontalRange(), 1e-5f );
	table.OnLeftArrowKey( 0 );
	EXPECT_LT( bar.GetScrollPosition(), 1.0f );
	table.SetColumnWidth( 2, 0.15f );
	EXPECT_FALSE( table.IsHorizontalBarShown() );
	// If the position stayed, the columns would remain shifted with no bar left to bring them
	// back.
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), 0.0f ) << "a hidden bar goes back to 0";
	EXPECT_FLOAT_EQ( table.GetColumn( 0 )->x, 0.125f );
}

TEST_F( TableControlTest, ColumnStepScrollingMovesByWholeColumnsAndIgnoresTheThumb ) {
	Fill( 2 );
	table.SetColumnWidth( 2, 0.6f );
	table.SetColumnStepScrolling( true );
	Q_ScrollBarControl &bar = table.GetHorizontalScrollBar();
	ASSERT_TRUE( table.IsHorizontalBarShown() );
	// In this mode the offset comes from the first visible column, so a thumb position between
	// columns is ignored.
	table.OnScroll( bar, SCROLL_TO, 0.7f );
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), 0.0f );
	const float range = table.GetHorizontalRange();
	table.OnRightArrowKey( 0 );
	EXPECT_EQ( table.GetFirstVisibleColumn(), 1 );
	// The content is 0.93 wide, so the range is 0.305. One column gives 0.16 / 0.305, about 0.52;
	// two give 0.32, past the range, and the bar is held at 1.
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), std::min( 1.0f, ( 0.15f + table.GetColumnGap() ) / range ) );
	table.OnRightArrowKey( 0 );
	EXPECT_EQ( table.GetFirstVisibleColumn(), 2 );
	EXPECT_FLOAT_EQ( bar.GetScrollPosition(), 1.0f ) << "the offset passes the range";
	table.OnRightArrowKey( 0 );
	EXPECT_EQ( table.GetFirstVisibleColumn(), 2 ) << "the bar is at its end";
	table.OnLeftArrowKey( 0 );
	EXPECT_EQ( table.GetFirstVisibleColumn(), 1 );
}

// A table built by a window from its template: columns from the definition, the wheel through the window
// manager, the window's removal of it.
TEST_F( TableControlTest, AWindowBuildsTheTableFromItsTemplate ) {
	const std::string source = "table Id=1 FontId=0 HeaderHeight=0.05 RowHeight=0.05 CellTextSize=0.0283 ColumnGap=4 "
							   "column=7,0xFF000000,1,1 column=8,0xFF000000,0,2 "
							   "VerticalScrollBar.Thickness=0.03 VerticalScrollBar.ArrowLength=0.03 "
							   "VerticalScrollBar.ThumbLength=0.03 HorizontalScrollBar.Vertical=0 "
							   "key=0,0.1,0.1,0.4,0.3,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFFFFFFFF,0xFF0000FF,0xFFC0C0C0,"
							   "0xFF000000,0xFFFFFFFF\n";
	Q_ScreenTemplate  t;
	std::string		  error;
	ASSERT_TRUE( ParseScreenSource( source, t, error ) ) << error;
	NoteWindow w;
	ASSERT_TRUE( w.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	WindowManager::PushWindow( &w );
	ASSERT_EQ( w.GetTableControls().GetCount(), 1u );
	Q_TableControl &tc = w.GetTableControls().GetHeadNode()->data;
	EXPECT_EQ( tc.GetControlType(), 5 );
	ASSERT_EQ( tc.GetColumnCount(), 2u );
	EXPECT_TRUE( tc.GetColumn( 0 )->sortable );
	EXPECT_FALSE( tc.GetColumn( 1 )->sortable );
	EXPECT_EQ( tc.GetColumn( 1 )->alignment, 2 );
	EXPECT_FLOAT_EQ( tc.GetColumnGap(), 4.0f / 800.0f );
	// Of the height of 0.3 the header takes 0.05, so five rows fit and twelve bring up the
	// vertical bar.
	for ( int i = 0; i < 12; i++ ) {
		tc.AddRow();
	}
	ASSERT_TRUE( tc.IsVerticalBarShown() );
	// The wheel reaches the table through the window manager and the focused control, so the focus
	// is set first.
	w.SetFocus( &tc );
	window.codes.clear();
	WindowManager::OnMouseWheel( -1 );
	EXPECT_GT( tc.GetVerticalScrollBar().GetScrollPosition(), 0.0f );

	Q_TableControl copy( tc ); // a copy owns its rows
	EXPECT_EQ( copy.GetRowCount(), 12u );
	copy.ClearRows();
	EXPECT_EQ( tc.GetRowCount(), 12u );
	// The copy has to be released by hand, as TearDown covers just the fixture's own table.
	copy.ReleaseResources();

	// tc refers to an element of the window's list, so it must not be used after this call.
	w.RemoveControl( &tc );
	EXPECT_EQ( w.GetTableControls().GetCount(), 0u );
	// The manager holds a pointer to a local window and must drop it before the window is unloaded
	// and goes out of scope.
	WindowManager::RemoveAllWindows();
	w.Unload();
}

} // namespace
