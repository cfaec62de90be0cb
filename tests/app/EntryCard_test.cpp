// The entry card over the running sample game (recording device), driven through the window manager's entry
// points as the game's input drives them: characters typed into the name field, the clipboard keys between the
// two fields, a wheel step over the long list, and the table sorted and picked by pointer.

#include "SampleGameFixture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "render/device/Q_Rasterizer.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TableControl.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

// Stands in for the game's own window and keeps the code of each command its controls send. Tests
// clear the list just before the step they measure, so that Count sees nothing from the setup.
class EntryCard : public UiWindow {
public:
	void OnCommand( int32_t code, Q_Control *, uint32_t ) override { codes.push_back( code ); }
	long Count( int32_t code ) const { return std::count( codes.begin(), codes.end(), code ); }

	std::vector<int32_t> codes;
};

class EntryCardTest : public SampleGameTest {
protected:
	// The window manager was given a pointer to the card, a member of this fixture, so the windows
	// are removed before the card is emptied. The card then gives up its controls and template
	// before the base fixture's own teardown.
	void TearDown() override {
		WindowManager::RemoveAllWindows();
		card.Unload();
		card.CreateFromTemplate( nullptr );
		SampleGameTest::TearDown();
	}
	// The card is built from its template first and pushed only if that worked, so a false result
	// can mean that either step failed.
	bool MakeCard() {
		Q_String name;
		name.AssignNarrow( "Entry" );
		return card.CreateFromTemplate( Q_ScreenTemplateManager::GetCardTemplate( name ) ) && WindowManager::PushWindow( &card ) != nullptr;
	}
	// A press and release at a point of the screen, in screen units.
	void Click( float x, float y ) {
		// Positions are fractions of the render area, which keeps the tests independent of its
		// size. At a width of 1024, x = 0.2 is 204.8 and is cut to pixel 204.
		uint32_t width = 0, height = 0;
		Q_Rasterizer::GetRenderAreaSize( width, height );
		const int32_t px = static_cast<int32_t>( x * static_cast<float>( width ) );
		const int32_t py = static_cast<int32_t>( y * static_cast<float>( height ) );
		// The move comes first, as with a real mouse, so the manager knows the pointer's place
		// before the button goes down.
		WindowManager::OnMouseMove( px, py, 0 );
		WindowManager::OnLeftButtonDown( px, py, 0 );
		WindowManager::OnLeftButtonUp( px, py, 0 );
	}
	static std::u16string Text( const Q_EditControl *edit ) { return edit->GetText(); }

	EntryCard card;
};

TEST_F( EntryCardTest, TypingTheClipboardAndTheWheelReachTheCardsControls ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( MakeCard() );
	// The cast gives null both for a missing control and for one of another type, so the checks
	// below cover both before any use.
	Q_EditControl *name = dynamic_cast<Q_EditControl *>( card.FindControl( 2 ) );
	Q_EditControl *password = dynamic_cast<Q_EditControl *>( card.FindControl( 3 ) );
	Q_ListControl *list = dynamic_cast<Q_ListControl *>( card.FindControl( 4 ) );
	ASSERT_NE( name, nullptr );
	ASSERT_NE( password, nullptr );
	ASSERT_NE( list, nullptr );
	ASSERT_EQ( list->GetItemCount(), 30u ) << "the entries' texts from the interface table";

	Click( 0.2f, 0.075f );
	ASSERT_TRUE( name->HasFocus() );
	// Drops whatever the click sent, so the count of 5 below is one change for each letter of
	// "Hello".
	card.codes.clear();
	for ( char16_t c : std::u16string( u"Hello" ) ) {
		WindowManager::OnChar( c );
	}
	EXPECT_EQ( Text( name ), u"Hello" );
	EXPECT_EQ( card.Count( NOTIFY_EDIT_CHANGED ), 5 );

	// The clipboard keys act on the control with the focus: the text is selected and copied in the
	// first field, then a click moves the focus before the paste.
	WindowManager::OnSelectAllKey();
	WindowManager::OnCopyKey();
	Click( 0.2f, 0.145f );
	ASSERT_TRUE( password->HasFocus() );
	WindowManager::OnPasteKey();
	EXPECT_EQ( Text( password ), u"Hello" ) << "through the clipboard";
	WindowManager::OnSelectAllKey();
	WindowManager::OnCutKey();
	EXPECT_EQ( Text( password ), u"Hello" ) << "a password field cuts nothing";
	// The refused cut leaves the text selected. End clears the selection and puts the caret after
	// the text, so typing adds to it instead of replacing it.
	WindowManager::OnEndKey( 0 );
	// "Hello" leaves room for 7 of the 12 characters, which " there," fills exactly; the remaining
	// letters are dropped.
	for ( char16_t c : std::u16string( u" there, friend" ) ) {
		WindowManager::OnChar( c );
	}
	EXPECT_EQ( Text( password ), u"Hello there," ) << "at most 12 characters";

	Click( 0.15f, 0.22f );
	ASSERT_TRUE( list->HasFocus() );
	ASSERT_TRUE( list->IsVerticalBarShown() );
	EXPECT_EQ( list->GetFirstVisibleLine(), 0u );
	WindowManager::OnMouseWheel( -1 );
	EXPECT_EQ( list->GetFirstVisibleLine(), 1u );
}

TEST_F( EntryCardTest, TheTableSortsByItsCaptionsAndReportsRowClicks ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( MakeCard() );
	Q_TableControl *table = dynamic_cast<Q_TableControl *>( card.FindControl( 9 ) );
	ASSERT_NE( table, nullptr );
	ASSERT_EQ( table->GetColumnCount(), 4u );
	EXPECT_FALSE( table->GetColumn( 3 )->sortable );
	EXPECT_EQ( table->GetColumn( 0 )->caption.GetText(), u"Name" ) << "captions from the window's text table";
	for ( int32_t row = 0; row < 40; row++ ) {
		table->AddRow();
		// Since 7 and 26 share no factor, the first 26 rows use every letter once, in mixed order:
		// A, H, O and so on. Row 39 starts with N, because 39 * 7 % 26 is 13, so finding Z there
		// later proves that the rows were sorted.
		const std::u16string cells[4] = { std::u16string( 1, static_cast<char16_t>( u'A' + ( row * 7 ) % 26 ) ) + u" room",
										  u"Highlands", std::u16string( 1, static_cast<char16_t>( u'1' + row % 8 ) ), u"20" };
		for ( uint32_t c = 0; c < 4; c++ ) {
			Q_String s;
			s.AssignWide( cells[c].c_str() );
			table->SetCellText( c, row, s );
		}
	}
	ASSERT_TRUE( table->IsVerticalBarShown() ) << "40 rows do not fit";

	// The column's x is already a screen fraction; the small offset puts the click inside the
	// caption.
	Click( table->GetColumn( 0 )->x + 0.02f, 0.22f );
	EXPECT_EQ( table->GetSortedColumn(), 0 );
	Q_String first, last;
	ASSERT_TRUE( table->GetCellText( 0, 0, first ) );
	ASSERT_TRUE( table->GetCellText( 0, 39, last ) );
	EXPECT_STREQ( first.GetNarrow(), "A room" );
	EXPECT_STREQ( last.GetNarrow(), "Z room" );

	card.codes.clear();
	// The sum starts at the table's top, skips the caption line of 0.05 and goes down two and a
	// half rows of 0.04. That is y = 0.35, the middle of the third row, which has index 2.
	Click( 0.6f, 0.2f + 0.05f + 0.04f * 2.5f );
	EXPECT_EQ( table->GetSelectedRow(), 2 );
	EXPECT_EQ( card.Count( NOTIFY_TABLE_ROW_CLICKED ), 1 );
	// The arrow moves the selection from the clicked row to the next, and Return then reports an
	// activation, a different code from the click's.
	WindowManager::OnDownArrowKey( 0 );
	EXPECT_EQ( table->GetSelectedRow(), 3 );
	WindowManager::OnReturnKey( 0 );
	EXPECT_EQ( card.Count( NOTIFY_TABLE_ROW_ACTIVATED ), 1 );
}

} // namespace
