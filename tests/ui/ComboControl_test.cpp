/*
 * Drives a combo control through direct mouse, key and setter calls and checks its open state,
 * head text and the codes it sends its owner window. The window gathers codes until a test takes
 * them, so each test drops those of its preparation before the step it checks. The current
 * selection follows the mouse and can be cleared, while the chosen item and the head text outlast
 * that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFixtures.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

namespace {

class NoteWindow : public UiWindow {
public:
	void				 OnCommand( int32_t code, Q_Control *, uint32_t ) override { codes.push_back( code ); }
	// Swapping with an empty vector also clears the record, so the next call returns only codes
	// sent since this one.
	std::vector<int32_t> Take() {
		std::vector<int32_t> out;
		out.swap( codes );
		return out;
	}
	std::vector<int32_t> codes;
};

typedef std::vector<int32_t> Codes;

// A head at (0.1, 0.1), 0.3 x 0.05 with the button on the right; three items of 0.05 open below it.
class ComboControlTest : public TextTest {
protected:
	void SetUp() override {
		TextTest::SetUp();
		combo.SetOwnerWindow( &window );
		combo.SetFont( 0 );
		combo.SetHeadFont( 0 );
		combo.SetTextSize( SizeFor( 17 ) );
		combo.SetHeadTextSize( SizeFor( 17 ) );
		combo.SetLineHeight( 0.05f );
		combo.SetButtonWidth( 0.03f );
		combo.SetButtonHeight( 0.04f );
		combo.SetPosition( 0.1f, 0.1f );
		combo.SetSize( 0.3f, 0.05f );
		combo.SetMaxListHeight( 0.3f );
		for ( const char16_t *s : { u"low", u"medium", u"high" } ) {
			Q_String q;
			q.AssignWide( s );
			combo.AddItem( q, 0 );
		}
		// Codes sent while the control was being filled must not count in a test's exact lists.
		window.codes.clear();
	}
	void TearDown() override {
		combo.ReleaseResources();
		TextTest::TearDown();
	}
	std::string Head() {
		Q_String s;
		combo.GetHeadText( s );
		return s.GetNarrow();
	}
	// The middle of row i: the list starts at the head's bottom edge, 0.1 + 0.05 = 0.15, so row 1
	// gives 0.225. Changing the head or line height in SetUp means changing this too.
	static float ItemY( int i ) { return 0.15f + 0.05f * static_cast<float>( i ) + 0.025f; }

	NoteWindow	   window;
	Q_ComboControl combo;
};

TEST_F( ComboControlTest, APressAndReleaseOnTheHeadKeepsItOpenAndASecondPressClosesIt ) {
	EXPECT_EQ( combo.GetChosenIndex(), -1 );
	combo.OnLeftButtonDown( 0.2f, 0.12f, 0 );
	combo.OnLeftButtonUp( 0.2f, 0.12f, 0 );
	EXPECT_TRUE( combo.IsOpen() );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_COMBO_OPENED } ) );
	combo.OnMouseMove( 0.2f, ItemY( 1 ), 0 );
	combo.OnMouseMove( 0.2f, 0.12f, 0 ); // back on the head: the hovered item stays
	// Closing by this press takes the hovered item 1 as the choice, without the code that
	// SetSelection sends on a closed control.
	combo.OnLeftButtonDown( 0.2f, 0.12f, 0 );
	EXPECT_FALSE( combo.IsOpen() );
	EXPECT_EQ( Head(), "medium" );
	EXPECT_EQ( combo.GetChosenIndex(), 1 );
	const Codes codes = window.Take();
	EXPECT_EQ( codes.back(), NOTIFY_COMBO_CLOSED );
	EXPECT_EQ( std::count( codes.begin(), codes.end(), NOTIFY_COMBO_SELECTION_SET ), 0 );
}

TEST_F( ComboControlTest, ADragIntoTheListSends18Then29AndNever30 ) {
	combo.OnLeftButtonDown( 0.2f, 0.12f, 0 );
	window.Take();
	// One code for each row the mouse lands on: rows 0 and 2 give two, and row 1, jumped over,
	// gives none.
	combo.OnMouseMove( 0.2f, ItemY( 0 ), 0 );
	combo.OnMouseMove( 0.2f, ItemY( 2 ), 0 );
	combo.OnLeftButtonUp( 0.2f, ItemY( 2 ), 0 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_LIST_SELECTION_CHANGED, NOTIFY_LIST_SELECTION_CHANGED, NOTIFY_COMBO_CLOSED } ) );
	EXPECT_EQ( Head(), "high" );
	EXPECT_EQ( combo.GetShownIndex(), 2 );
}

TEST_F( ComboControlTest, LeavingClearsTheSelectionAndAReleaseThereKeepsTheChoice ) {
	combo.SetSelection( 0 );
	window.Take();
	combo.OnLeftButtonDown( 0.2f, 0.12f, 0 );
	combo.OnMouseMove( 0.2f, ItemY( 1 ), 0 );
	// A point outside both head and list.
	combo.OnMouseMove( 0.9f, 0.9f, 0 );
	EXPECT_EQ( combo.GetSelection(), -1 );
	combo.OnLeftButtonUp( 0.9f, 0.9f, 0 );
	EXPECT_FALSE( combo.IsOpen() );
	EXPECT_EQ( Head(), "low" );
	EXPECT_EQ( combo.GetShownIndex(), 0 );
}

TEST_F( ComboControlTest, SetSelectionWhileClosedClampsAndSends18And30AndMinusOneKeepsTheHead ) {
	// With three items, index 5 is clamped to 2.
	combo.SetSelection( 5 );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_LIST_SELECTION_CHANGED, NOTIFY_COMBO_SELECTION_SET } ) );
	EXPECT_EQ( combo.GetChosenIndex(), 2 );
	EXPECT_EQ( Head(), "high" );
	combo.SetSelection( -1 );
	EXPECT_EQ( combo.GetSelection(), -1 );
	EXPECT_EQ( Head(), "high" );
	EXPECT_EQ( combo.GetShownIndex(), 2 );
	EXPECT_EQ( combo.GetChosenIndex(), 2 );
}

TEST_F( ComboControlTest, AnUpwardListOpensAboveTheHeadByItsContent ) {
	EXPECT_FLOAT_EQ( combo.GetListTopOffset(), 0.05f );
	combo.SetDropUp( true );
	// Three rows of 0.05 need 0.15, less than the 0.3 allowed, so the content sets the offset;
	// below, the limit of 0.1 does.
	EXPECT_NEAR( combo.GetListTopOffset(), -0.15f, 1e-6f );
	combo.SetMaxListHeight( 0.1f );
	EXPECT_NEAR( combo.GetListTopOffset(), -0.1f, 1e-6f );
	combo.SetDropUp( false );
	EXPECT_FLOAT_EQ( combo.GetListTopOffset(), 0.05f );
}

TEST_F( ComboControlTest, ThePressedButtonShiftsAndDisablingCloses ) {
	combo.SetShiftPressedButton( true );
	// The button covers x from 0.37 to 0.4, the last 0.03 of the head.
	combo.OnLeftButtonDown( 0.385f, 0.125f, 0 ); // on the button
	EXPECT_TRUE( combo.IsButtonPressed() );
	EXPECT_NEAR( combo.GetPressedButtonPart().GetPixelX() - combo.GetButtonPart().GetPixelX(), 0.8f, 1.01f );
	EXPECT_TRUE( combo.IsOpen() );
	window.Take();
	combo.Disable();
	EXPECT_FALSE( combo.IsOpen() );
	EXPECT_EQ( window.Take(), Codes( { NOTIFY_COMBO_CLOSED } ) );
	combo.OnReturnKey( 0 );
	EXPECT_TRUE( combo.IsOpen() );
	combo.OnReturnKey( 0 );
	EXPECT_FALSE( combo.IsOpen() );
}

} // namespace
