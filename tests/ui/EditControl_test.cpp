/*
 * Drives an edit field through its key, character, mouse and clipboard entry points and checks the
 * text, caret, selection, scrolling and notifications that result. The fixture keeps one field
 * wired to a window that only records command codes, and switches to the memory clipboard for the
 * length of a test. Modifier bits and screen coordinates are passed to the handlers directly, so
 * no real input is needed. The last test goes the longer way, from a screen template through the
 * window manager to the focused field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextFixtures.h"
#include "platform/win/Clipboard.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_EditControl.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

// Keeps the codes in order of arrival and drops the sending control and the third argument, so a
// test can check which notifications came and in what order, but not from which field.
class NoteWindow : public UiWindow {
public:
	void OnCommand( int32_t code, Q_Control *, uint32_t ) override { codes.push_back( code ); }
	int	 Count( int32_t code ) const {
		 int n = 0;
		 for ( int32_t c : codes ) {
			 n += c == code ? 1 : 0;
		 }
		 return n;
	}
	std::vector<int32_t> codes;
};

// Modifier bits passed as the flags of the key handlers; 0 stands for a plain key press.
constexpr uint32_t CTRL = 0x1, SHIFT = 0x4;

// A field at (0.1, 0.1), 0.3 x 0.05, margins 0.01: 224 pixels of text, 10 per character (8 and 2 spacing).
class EditControlTest : public TextTest {
protected:
	// The width gives the text room: 0.3 * 800 = 240 pixels, less a margin of 8 on both sides,
	// leaves 224, or 22 whole characters of 10. The owner is set before the other properties, so
	// anything they report lands in codes; the final clear lets each test start from an empty
	// record.
	void SetUp() override {
		TextTest::SetUp();
		win::UseMemoryClipboard( true );
		field.SetOwnerWindow( &window );
		field.SetPassword( false );
		field.SetMaxLength( 128 );
		field.SetFont( 0 );
		field.SetTextSize( SizeFor( 17 ) );
		field.SetMargins( 0.01f, 0.0f );
		field.SetPosition( 0.1f, 0.1f );
		field.SetSize( 0.3f, 0.05f );
		window.codes.clear();
	}
	// The field is a member and outlives this call, so its resources are given back here, before
	// the base fixture takes down what they were made from.
	void TearDown() override {
		field.ReleaseResources();
		win::UseMemoryClipboard( false );
		TextTest::TearDown();
	}
	// Sends one OnChar per character, so each accepted character is a change of its own and is
	// notified separately.
	void Type( const std::u16string &s ) {
		for ( char16_t c : s ) {
			field.OnChar( c );
		}
	}
	void PutOnClipboard( const char *s ) {
		Q_String q;
		// Widens byte by byte without decoding, so s should hold plain ASCII. Control characters
		// such as 0x01 pass through unchanged; a zero byte ends the text.
		q.AssignWide( std::u16string( s, s + std::strlen( s ) ).c_str() );
		WindowManager::CopyTextToClipboard( q );
	}
	// The pixel x of character i's glyph centre, in screen units.
	float CentreOf( uint32_t i ) {
		const Q_TextLine &l = field.GetDisplayLine();
		// The cast drops const only so that GetRect can be called; the quad is read, not changed.
		// ItemAt turns the character index into a glyph index that is used unchecked, so i must
		// name a character that has a glyph in the display line.
		Q_GlyphQuad		 &q = const_cast<Q_GlyphQuad &>( l.GetItems()[static_cast<size_t>( l.ItemAt( i ) )].quad );
		return ( q.GetRect()[0] + q.GetRect()[2] * 0.5f ) / 800.0f;
	}

	NoteWindow	  window;
	Q_EditControl field;
};

TEST_F( EditControlTest, TheMaximumLengthLimitsTypingAndPastingDiffers ) {
	// With a maximum of 0 the three ways in, SetText, typing and pasting, must each leave the
	// field empty.
	field.SetMaxLength( 0 );
	field.SetText( u"abc" );
	Type( u"x" );
	PutOnClipboard( "y" );
	field.OnPasteKey();
	EXPECT_EQ( field.GetText(), u"" );

	field.SetMaxLength( 5 );
	Type( u"abcd" );
	// The limits differ by one. Four characters plus a pasted one make 5, which equals the maximum
	// and is refused, while typing is accepted as long as the text is shorter than the maximum.
	PutOnClipboard( "z" );
	field.OnPasteKey();
	EXPECT_EQ( field.GetText(), u"abcd" ) << "a paste to exactly the maximum is refused";
	Type( u"e" );
	EXPECT_EQ( field.GetText(), u"abcde" ) << "typing reaches the maximum";
	Type( u"f" );
	EXPECT_EQ( field.GetText(), u"abcde" );

	// Home puts the anchor at 0, Shift+End takes the caret to 5, and two Shift+Left steps bring it
	// back to 3 with the anchor still at 0.
	field.OnHomeKey( 0 );
	field.OnEndKey( SHIFT );
	field.OnLeftArrowKey( SHIFT );
	field.OnLeftArrowKey( SHIFT ); // "abc" selected
	EXPECT_EQ( field.GetSelectionStart(), 0u );
	EXPECT_EQ( field.GetSelectionEnd(), 3u );
	// The field holds 5 of 5 characters, yet the key is accepted because the selection goes first:
	// 5 - 3 + 1 = 3 characters remain.
	Type( u"X" );
	EXPECT_EQ( field.GetText(), u"Xde" ) << "a selection in a full field is replaced";

	field.SetText( u"abcdefgh" );
	EXPECT_EQ( field.GetText(), u"abcde" ) << "SetText cuts";
}

TEST_F( EditControlTest, CharactersWithoutAGlyphAreRefusedAndPastesAreNotChecked ) {
	// The space after \x7f also ends the hex escape; a b directly behind it would be read as one
	// more hex digit.
	Type( u"a\x01\x7f b" );
	EXPECT_EQ( field.GetText(), u"a b" );
	PutOnClipboard( "\x01q" );
	field.OnPasteKey();
	EXPECT_EQ( field.GetText(), std::u16string( u"a b\x01q" ) );
}

TEST_F( EditControlTest, WordKeysDeleteAndMoveByWords ) {
	field.SetText( u"abc def" );
	// SetText leaves the caret behind the last character, here at 7, so Ctrl+Backspace removes
	// back to the start of "def" at 4 and keeps the space.
	field.OnBackspaceKey( CTRL );
	EXPECT_EQ( field.GetText(), u"abc " );
	EXPECT_EQ( field.GetCaret(), 4u );

	field.SetText( u"abc def" );
	field.OnHomeKey( 0 );
	field.OnRightArrowKey( CTRL );
	EXPECT_EQ( field.GetCaret(), 3u ) << "the end of the word";
	EXPECT_EQ( field.GetSelectionStart(), field.GetSelectionEnd() );
	// From 3 the move skips the space and runs to the end of "def". Going left stops at the start
	// of a word instead, which is why 7 leads to 4 and not to 3.
	field.OnRightArrowKey( CTRL );
	EXPECT_EQ( field.GetCaret(), 7u );
	field.OnLeftArrowKey( CTRL );
	EXPECT_EQ( field.GetCaret(), 4u );

	field.OnHomeKey( 0 );
	// Deletes from 0 to the end of the word, as far as Ctrl+Right would move. The space stays and
	// takes a plain Delete of its own.
	field.OnDeleteKey( CTRL );
	EXPECT_EQ( field.GetText(), u" def" );
	field.OnDeleteKey( 0 );
	EXPECT_EQ( field.GetText(), u"def" );
	EXPECT_EQ( field.GetCaret(), 0u );
	field.OnBackspaceKey( 0 ); // at 0
	EXPECT_EQ( field.GetText(), u"def" );
}

TEST_F( EditControlTest, ShiftHomeAndShiftEndSelectFromTheAnchor ) {
	field.SetText( u"abcdef" );
	field.OnLeftArrowKey( 0 );
	field.OnLeftArrowKey( 0 );
	field.OnLeftArrowKey( 0 ); // caret 3
	field.OnHomeKey( SHIFT );
	EXPECT_EQ( field.GetSelectionStart(), 0u );
	EXPECT_EQ( field.GetSelectionEnd(), 3u );
	EXPECT_EQ( field.GetCaret(), 0u );
	// The anchor stays at 3 through both moves, so Shift+End swings the selection over to 3..6
	// instead of growing it to 0..6.
	field.OnEndKey( SHIFT );
	EXPECT_EQ( field.GetSelectionStart(), 3u );
	EXPECT_EQ( field.GetSelectionEnd(), 6u );
	field.OnHomeKey( 0 );
	EXPECT_EQ( field.GetSelectionStart(), field.GetSelectionEnd() );
	field.OnSelectAllKey();
	EXPECT_EQ( field.GetSelectionStart(), 0u );
	EXPECT_EQ( field.GetSelectionEnd(), 6u );
	// The whole text is selected while the caret stands at the front, not behind the last
	// character.
	EXPECT_EQ( field.GetCaret(), 0u );
}

TEST_F( EditControlTest, ThePasswordFieldMasksAndKeepsItsTextOffTheClipboard ) {
	field.SetPassword( true );
	field.SetText( u"secret" );
	EXPECT_EQ( field.GetDisplayLine().GetText(), u"******" );
	// Known content goes on the clipboard first. If one of the copy, cut or Ctrl+Insert calls
	// below let the password out, the paste would bring back "secret" instead of "kept".
	PutOnClipboard( "kept" );
	field.OnSelectAllKey();
	field.OnCopyKey();
	field.OnCutKey();
	field.OnInsertKey( CTRL );
	EXPECT_EQ( field.GetText(), u"secret" );
	// Collapses the selection; with everything still selected, the paste would replace the
	// password instead of extending it.
	field.OnEndKey( 0 );
	field.OnPasteKey();
	EXPECT_EQ( field.GetText(), u"secretkept" );
	EXPECT_EQ( field.GetDisplayLine().GetText(), u"**********" );
}

TEST_F( EditControlTest, InsertCopiesWithCtrlPastesWithShiftAndAloneDoesNothing ) {
	field.SetText( u"one" );
	field.OnSelectAllKey();
	PutOnClipboard( "old" );
	// SetText has already sent a change, which must not be taken for one caused by the Insert key.
	window.codes.clear();
	field.OnInsertKey( 0 );
	EXPECT_EQ( field.GetText(), u"one" );
	EXPECT_TRUE( window.codes.empty() );
	field.OnInsertKey( CTRL );
	// Dropping the selection makes the paste append. The result "oneone" also shows that
	// Ctrl+Insert had replaced "old" on the clipboard.
	field.OnEndKey( 0 );
	field.OnInsertKey( SHIFT );
	EXPECT_EQ( field.GetText(), u"oneone" );
	field.OnSelectAllKey();
	field.OnCutKey();
	EXPECT_EQ( field.GetText(), u"" );
	field.OnPasteKey();
	EXPECT_EQ( field.GetText(), u"oneone" );
}

TEST_F( EditControlTest, NotificationsForFocusAndEveryChange ) {
	field.SetFocus();
	EXPECT_EQ( window.codes, std::vector<int32_t>( { NOTIFY_EDIT_FOCUS } ) );
	EXPECT_EQ( field.GetCaret(), 0u );
	window.codes.clear();
	// The eight changes are two typed characters, Backspace, Delete, SetText, paste, cut and
	// Clear. Clear counts although the cut has already emptied the field.
	Type( u"ab" );
	field.OnBackspaceKey( 0 );
	field.OnLeftArrowKey( 0 );
	field.OnDeleteKey( 0 );
	field.SetText( u"xy" );
	PutOnClipboard( "z" );
	field.OnPasteKey();
	field.OnSelectAllKey();
	field.OnCutKey();
	field.Clear();
	EXPECT_EQ( window.Count( NOTIFY_EDIT_CHANGED ), 8 );
	// The total equals the number of changes, so moving the caret and selecting everything send
	// nothing.
	EXPECT_EQ( window.codes.size(), 8u );
	field.KillFocus();
	EXPECT_EQ( window.codes.back(), NOTIFY_EDIT_FOCUS_LOST );
}

TEST_F( EditControlTest, ALongTextScrollsToKeepTheCaretInsideAndClipsWholeCharacters ) {
	// Forty characters need 400 pixels and only 224 are there, so the view has to scroll while
	// typing.
	Type( std::u16string( 40, u'x' ) );
	EXPECT_GT( field.GetFirstVisible(), 0u );
	// Pixels become a fraction of the 800 pixel width, the unit of the text bounds. The tolerance
	// of 1e-4 is well under one pixel, which is 0.00125.
	const float caretX = field.GetCaretPart().GetPixelX() / 800.0f;
	EXPECT_LE( caretX, field.GetTextRight() + 1e-4f );
	EXPECT_GE( caretX, field.GetTextLeft() - 1e-4f );
	const Q_Rect &clip = field.GetDisplayLine().GetClipRect();
	EXPECT_LE( clip.right, field.GetTextRight() + 1e-6f );
	EXPECT_GE( clip.left, field.GetTextLeft() - 1e-6f );
	field.OnHomeKey( 0 );
	EXPECT_EQ( field.GetFirstVisible(), 0u );
	field.OnEndKey( 0 );
	EXPECT_GT( field.GetFirstVisible(), 0u );
}

TEST_F( EditControlTest, ClicksPlaceTheCaretByGlyphCentresAndRightOfTheTextClampsToTheLength ) {
	field.SetText( u"abcdef" );
	const float c2 = CentreOf( 2 );
	struct Case {
		float	 x;
		uint32_t caret;
	};
	// The text area runs from 0.11 to 0.39, so 0.105 and 0.395 lie in the margins. An offset of
	// 0.002 is 1.6 pixels, which stays inside an 8 pixel glyph on either side of its centre.
	const Case cases[] = {
		{ c2 - 0.002f, 2u }, // left of the centre: before it
		{ c2 + 0.002f, 3u }, // right of it: after it
		{ 0.105f, 0u },		 // left of the margin: the first visible character
		{ 0.395f, 6u },		 // right of the text area: clamped to the length
		{ 0.35f, 6u },		 // inside, past the text
	};
	for ( const Case &c : cases ) {
		field.OnLeftButtonDown( c.x, 0.12f, 0 );
		field.OnLeftButtonUp( c.x, 0.12f, 0 );
		EXPECT_EQ( field.GetCaret(), c.caret ) << c.x;
	}
	// Editing right after a click past the text shows that the caret really is at 6: the g is
	// appended, Backspace takes it away again and Delete finds nothing behind the caret.
	field.OnLeftButtonDown( 0.395f, 0.12f, 0 );
	Type( u"g" );
	field.OnBackspaceKey( 0 );
	field.OnDeleteKey( 0 );
	EXPECT_EQ( field.GetText(), u"abcdef" );
}

TEST_F( EditControlTest, AMouseDragSelectsAndAWordClickSelectsTheWord ) {
	field.SetText( u"abc def ghi" );
	// Pressing left of the centre of character 1 sets the anchor to 1; moving right of the centre
	// of character 5 takes the caret to 6.
	field.OnLeftButtonDown( CentreOf( 1 ) - 0.002f, 0.12f, 0 );
	field.OnMouseMove( CentreOf( 5 ) + 0.002f, 0.12f, 0 );
	// The release position is far outside the field and must not alter the selection made by the
	// move.
	field.OnLeftButtonUp( 0.0f, 0.0f, 0 );
	EXPECT_EQ( field.GetSelectionStart(), 1u );
	EXPECT_EQ( field.GetSelectionEnd(), 6u );
	// Character 5 is the e of "def"; the word covers 4..7 without the spaces around it.
	field.OnLeftDoubleClick( CentreOf( 5 ), 0.12f, 0 );
	EXPECT_EQ( field.GetSelectionStart(), 4u );
	EXPECT_EQ( field.GetSelectionEnd(), 7u );
}

TEST_F( EditControlTest, MovingTheFieldResetsCaretAndSelectionAndTheCaretBlinks ) {
	field.SetText( u"abcdef" );
	field.OnSelectAllKey();
	// Takes the caret away from 0, where selecting everything leaves it, so that the reset below
	// can be seen.
	field.OnEndKey( SHIFT );
	field.SetPosition( 0.2f, 0.2f );
	EXPECT_EQ( field.GetCaret(), 0u );
	EXPECT_EQ( field.GetSelectionStart(), field.GetSelectionEnd() );
	EXPECT_EQ( field.GetFirstVisible(), 0u );

	EXPECT_EQ( field.GetBlinkInterval(), 530u );
	field.SetFocus();
	field.SetCurrentTime( 1000 );
	// The caret hides only once more than the interval has passed: 530 after the time 1000 it
	// still shows, 531 after it is hidden.
	field.SetCurrentTime( 1530 );
	EXPECT_FALSE( field.IsCaretHidden() );
	field.SetCurrentTime( 1531 );
	EXPECT_TRUE( field.IsCaretHidden() );
	field.OnRightArrowKey( 0 );
	EXPECT_FALSE( field.IsCaretHidden() ) << "shown at once after a move";
}

TEST_F( EditControlTest, TheDefinitionSetsTheFieldAndACopyHoldsItsOwnFont ) {
	Q_EditDefinition d;
	d.MaxLength = 3;
	d.Password = 0;
	d.FontId = 0;
	d.TextSize = SizeFor( 17 );
	Q_EditControl e;
	e.SetDefinition( &d );
	e.ApplyDefinition();
	e.SetText( u"abcdef" );
	EXPECT_EQ( e.GetText(), u"abc" );
	// The copy is made while e still holds its font and is checked after e has released it, so
	// text or a font merely shared with e would show up here. The copy's caret starts at 0.
	Q_EditControl copy( e );
	e.ReleaseResources();
	EXPECT_EQ( copy.GetText(), u"abc" );
	EXPECT_NE( copy.GetDisplayLine().GetFont(), nullptr );
	EXPECT_EQ( copy.GetCaret(), 0u );
	copy.ReleaseResources();

	d.MaxLength = -4; // bad input keeps the field empty
	Q_EditControl bad;
	bad.SetDefinition( &d );
	bad.ApplyDefinition();
	bad.SetText( u"abc" );
	EXPECT_EQ( bad.GetText(), u"" );
	bad.ReleaseResources();
}

TEST_F( EditControlTest, APasteNeverGoesBeyondTheCapacity ) {
	// The requested maximum is beyond the capacity, so the capacity has to be the limit that
	// counts. Only an upper bound is checked, which holds whether a paste that is too long is cut
	// or refused.
	field.SetMaxLength( 100000 );
	const std::string big( 5000, 'q' );
	PutOnClipboard( big.c_str() );
	field.OnPasteKey();
	EXPECT_LE( field.GetText().size(), Q_EditControl::TEXT_CAPACITY );
	Type( u"abc" );
	EXPECT_LE( field.GetText().size(), Q_EditControl::TEXT_CAPACITY );
}

// A name and a password field in a window on the stack, reached through the window manager's entry points.
TEST_F( EditControlTest, TypingAndTheClipboardReachTheFocusedFieldThroughTheWindowManager ) {
	const std::string source = "edit Id=1 MaxLength=12 Password=0 FontId=0 TextSize=0.0283 HorizontalMargin=0.01 "
							   "key=0,0.1,0.1,0.4,0.05,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080\n"
							   "edit Id=2 MaxLength=32 Password=1 FontId=0 TextSize=0.0283 HorizontalMargin=0.01 "
							   "key=0,0.1,0.2,0.4,0.05,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080\n";
	Q_ScreenTemplate  t;
	std::string		  error;
	ASSERT_TRUE( ParseScreenSource( source, t, error ) ) << error;
	NoteWindow w;
	ASSERT_TRUE( w.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	WindowManager::PushWindow( &w );
	ASSERT_EQ( w.GetEditControls().GetCount(), 2u );
	Q_EditControl *name = nullptr, *secret = nullptr;
	// The fields are told apart by id, so the order of the window's list does not matter. Anything
	// but id 1 counts as the password field, which is enough with exactly two fields.
	for ( Q_ValueList<Q_EditControl>::Node *n = w.GetEditControls().GetHeadNode(); n != nullptr; n = n->next ) {
		( n->data.GetId() == 1 ? name : secret ) = &n->data;
	}
	ASSERT_NE( name, nullptr );
	ASSERT_NE( secret, nullptr );
	EXPECT_TRUE( secret->IsPassword() );

	w.SetFocus( name );
	// Drops what creating and focusing sent, so that the count below covers the five typed
	// characters only.
	w.codes.clear();
	for ( char16_t c : std::u16string( u"Hello" ) ) {
		WindowManager::OnChar( c );
	}
	EXPECT_EQ( name->GetText(), u"Hello" );
	EXPECT_EQ( w.Count( NOTIFY_EDIT_CHANGED ), 5 );
	WindowManager::OnSelectAllKey();
	WindowManager::OnCopyKey();
	// The clipboard calls name no field. Moving the focus between copy and paste is what carries
	// the text from the plain field into the password field.
	w.SetFocus( secret );
	WindowManager::OnPasteKey();
	EXPECT_EQ( secret->GetText(), u"Hello" );
	EXPECT_EQ( secret->GetDisplayLine().GetText(), u"*****" );

	Q_String out;
	name->GetText( out );
	EXPECT_STREQ( out.GetNarrow(), "Hello" );
	// The window lives on this stack frame, so it has to leave the manager's list before it is
	// unloaded and goes out of scope.
	WindowManager::RemoveAllWindows();
	w.Unload();
}

} // namespace
