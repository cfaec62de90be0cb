/*
 * Implements a single-line edit field: UTF-16 text, a display line showing it plain or masked, and
 * character indices for caret, selection and scrolling. An edit changes the text, rebuilds the
 * display line and only then moves the caret, because caret clamping and width measuring go
 * through the display line. Keys, mouse and the time step share the caret, the anchor (the fixed
 * end of a selection) and firstVisible (the scroll position), from which the horizontal positions
 * are derived. Moving the caret does not scroll, so callers follow it with one of the scroll
 * helpers.
 */
#include "ui/Q_EditControl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/Clipboard.h"
#include "platform/win/WinSystem.h"
#include "platform/win/WinText.h"
#include "render/device/Q_Rasterizer.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/Q_Font.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

bool Ctrl( uint32_t modifiers ) {
	// Either of the two low bits counts: 1, 2 and 3 are Ctrl, while 4 and 8 are Shift.
	return ( modifiers & 0x3u ) != 0;
}

bool Shift( uint32_t modifiers ) {
	return ( modifiers & 0xCu ) != 0;
}

// The clipboard's plain text as UTF-16; empty when it holds none.
std::u16string ReadClipboardText() {
	std::u16string out;
	// The clipboard is opened last, so this early return owes no CloseClipboard.
	if ( !win::IsClipboardFormatAvailable( win::CF_TEXT ) || !win::OpenClipboard( nullptr ) ) {
		return out;
	}
	if ( win::HGLOBAL block = win::GetClipboardData( win::CF_TEXT ) ) {
		const size_t size = win::GlobalSize( block );
		if ( const char *p = static_cast<const char *>( win::GlobalLock( block ) ) ) {
			// The scan is bounded by the block size, so a block without a terminator is not read
			// past its end. The cut to capacity happens before conversion.
			const size_t n = std::min<size_t>( strnlen( p, size ), Q_EditControl::TEXT_CAPACITY );
			if ( n > 0 ) {
				std::vector<char16_t> wide( n + 1 );
				const int			  got = win::AnsiToWide( p, static_cast<int>( n ), wide.data(), static_cast<int>( n + 1 ) );
				if ( got > 0 ) {
					out.assign( wide.data(), std::min<size_t>( static_cast<size_t>( got ), n ) );
				}
			}
			// The block belongs to the clipboard: it is unlocked before closing but not freed.
			win::GlobalUnlock( block );
		}
	}
	win::CloseClipboard();
	return out;
}

} // namespace

// maxLength starts at 0 and both SetText and OnChar obey it, so the field takes no text until a
// definition or SetMaxLength raises it.
Q_EditControl::Q_EditControl()
	: backgroundHandle( nullptr ), selectionHandle( nullptr ), caretHandle( nullptr ), selectionColor( 0xFF000000u ),
	  caretColor( 0xFF000000u ), selectionHeight( 0.0f ), caretHeight( 0.0f ), textColor( 0xFF000000u ),
	  disabledTextColor( 0xFF000000u ), horizontalMargin( 0.0f ), verticalMargin( 0.0f ), password( 1 ),
	  maxLength( 0 ), textSize( 0.0f ), backgroundImage( -1 ), selectionImage( -1 ), caretImage( -1 ),
	  fontIndex( -1 ), font( nullptr ), maskCharacter( 42 ), caret( 0 ), blinkInterval( win::GetCaretBlinkTime() ),
	  lastBlink( 0 ), caretHidden( 0 ), firstVisible( 0 ), anchor( 0 ), selectionStart( 0 ), selectionEnd( 0 ),
	  wordStart( 0 ), wordEnd( 0 ), mouseSelecting( 0 ), wordSelecting( 0 ), scrollLeft( 0 ), scrollRight( 0 ) {
	color = Q_Color( 0xFF000000u );
	secondaryColor = Q_Color( 0xFF000000u );
	background.SetColor( color );
	selectionPart.SetColor( selectionColor );
	caretPart.SetColor( caretColor );
	line.SetHorizontalAlignment( 1 );
	line.SetVerticalAlignment( 0 );
	line.SetColor( disabled ? disabledTextColor : textColor );
}

// Delegating to the default constructor nulls the handles first; the assignment releases whatever
// they hold.
Q_EditControl::Q_EditControl( const Q_EditControl &other ) : Q_EditControl() {
	*this = other;
}

Q_EditControl::~Q_EditControl() {
	ReleaseResources();
}

/*
================
Q_EditControl::operator=

The settings, text and display line, then references of its own to the other's images and font. The caret
and selection start over, so they always lie inside the copied text.
================
*/
Q_EditControl &Q_EditControl::operator=( const Q_EditControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Leaves null handles and indices of -1, so the setters further down start from an empty
	// state.
	ReleaseResources();
	background = other.background;
	selectionPart = other.selectionPart;
	caretPart = other.caretPart;
	selectionColor = other.selectionColor;
	caretColor = other.caretColor;
	selectionHeight = other.selectionHeight;
	caretHeight = other.caretHeight;
	textColor = other.textColor;
	disabledTextColor = other.disabledTextColor;
	horizontalMargin = other.horizontalMargin;
	verticalMargin = other.verticalMargin;
	password = other.password;
	maxLength = other.maxLength;
	textSize = other.textSize;
	text = other.text;
	line = other.line;
	// The copied line and parts still carry the other control's font and animation handles, for
	// which this control holds no reference. They are cleared here and below before the setters
	// obtain its own.
	line.SetFont( nullptr );
	maskCharacter = other.maskCharacter;
	blinkInterval = other.blinkInterval;
	background.SetAnimation( nullptr );
	selectionPart.SetAnimation( nullptr );
	caretPart.SetAnimation( nullptr );
	SetBackgroundImage( other.backgroundImage );
	SetSelectionImage( other.selectionImage );
	SetCaretImage( other.caretImage );
	SetFont( other.fontIndex );
	ResetCaret();
	return *this;
}

void Q_EditControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	// A definition of another type gets the base handling only; the cast below relies on this
	// check.
	if ( definition == nullptr || definition->GetType() != CONTROL_EDIT ) {
		return;
	}
	const Q_EditDefinition &d = *static_cast<const Q_EditDefinition *>( definition );
	selectionColor = d.SelectionColor;
	selectionPart.SetColor( selectionColor );
	caretColor = d.CaretColor;
	caretPart.SetColor( caretColor );
	if ( d.SelectionHeight != selectionHeight ) {
		selectionHeight = d.SelectionHeight;
		UpdateSelection();
	}
	if ( d.CaretHeight != caretHeight ) {
		caretHeight = d.CaretHeight;
		SetCaretPosition( caret );
		UpdateCaretSize();
	}
	if ( d.HorizontalMargin != horizontalMargin || d.VerticalMargin != verticalMargin ) {
		SetMargins( d.HorizontalMargin, d.VerticalMargin );
	}
	SetPassword( d.Password != 0 );
	// A negative length becomes 0, which lets no text in, rather than a huge unsigned limit.
	SetMaxLength( d.MaxLength > 0 ? static_cast<uint32_t>( d.MaxLength ) : 0u );
	SetTextSize( d.TextSize );
	SetBackgroundImage( d.BackgroundImageId );
	SetSelectionImage( d.SelectionImageId );
	SetCaretImage( d.CaretImageId );
	SetFont( d.FontId );
}

void Q_EditControl::ReleaseResources() {
	for ( HQUVANIMATION *h : { &backgroundHandle, &selectionHandle, &caretHandle } ) {
		// Each handle is nulled once released, so a later call, such as the destructor's, does not
		// release it twice.
		Q_UVAnimation::Release( *h );
		*h = nullptr;
	}
	background.SetAnimation( nullptr );
	selectionPart.SetAnimation( nullptr );
	caretPart.SetAnimation( nullptr );
	backgroundImage = selectionImage = caretImage = -1;
	Q_FontManager::DropFont( font, fontIndex );
	line.SetFont( nullptr );
}

void Q_EditControl::SetBackgroundImage( int32_t index ) {
	Q_SetPartImage( background, backgroundHandle, backgroundImage, index );
}

void Q_EditControl::SetSelectionImage( int32_t index ) {
	Q_SetPartImage( selectionPart, selectionHandle, selectionImage, index );
}

void Q_EditControl::SetCaretImage( int32_t index ) {
	Q_SetPartImage( caretPart, caretHandle, caretImage, index );
}

void Q_EditControl::SetFont( int32_t index ) {
	// No swap means no new glyph widths, so the origin and clip remain valid.
	if ( !Q_FontManager::SwapFont( font, fontIndex, index ) ) {
		return;
	}
	line.SetFont( font );
	UpdateTextOrigin();
	UpdateTextClip();
}

void Q_EditControl::SetPassword( bool on ) {
	const uint8_t v = on ? 1 : 0;
	if ( v != password ) {
		password = v;
		// Setting the text again rebuilds the display line, masked or plain. It also moves the
		// caret to the end, drops the selection and calls Changed().
		SetText( std::u16string( text ) );
	}
}

void Q_EditControl::SetMaxLength( uint32_t length ) {
	if ( length != maxLength ) {
		maxLength = length;
		// Cuts text that is now too long: "abcdef" with a limit of 4 becomes "abcd". Raising the
		// limit later does not bring the rest back.
		SetText( std::u16string( text ) );
	}
}

void Q_EditControl::SetMargins( float horizontal, float vertical ) {
	horizontalMargin = horizontal;
	verticalMargin = vertical;
	UpdateTextOrigin();
	UpdateTextClip();
}

void Q_EditControl::SetTextSize( float size ) {
	if ( size != textSize ) {
		textSize = size;
		line.SetSize( size );
		UpdateTextOrigin();
		UpdateTextClip();
	}
}

void Q_EditControl::SetTextColor( const Q_Color &c ) {
	if ( c.value != textColor.value ) {
		textColor = c;
		// The line gets the colour that fits the current state; the other one is stored until
		// Enable or Disable applies it.
		if ( !disabled ) {
			line.SetColor( c );
		}
	}
}

void Q_EditControl::SetDisabledTextColor( const Q_Color &c ) {
	if ( c.value != disabledTextColor.value ) {
		disabledTextColor = c;
		if ( disabled ) {
			line.SetColor( c );
		}
	}
}

/*
================
Q_EditControl::SetCurrentTime

While focused: one auto-scroll step of a mouse selection, the animations and the caret's blink.
================
*/
void Q_EditControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	// The background animates without focus too, unlike everything after the check below.
	background.GetAnimator().Update( ms );
	if ( !focused ) {
		return;
	}
	// OnMouseMove sets the scroll flags while the pointer is outside the text area. Stepping here
	// lets the selection go on growing when the mouse is held still.
	if ( scrollLeft && caret != 0 ) {
		if ( wordSelecting ) {
			MoveCaretWordLeft();
		} else {
			SetCaretPosition( caret - 1 );
			ScrollLeftToCaret();
			UpdateSelection();
		}
	}
	if ( scrollRight ) {
		if ( wordSelecting ) {
			MoveCaretWordRight();
		} else {
			// No end check is needed, since SetCaretPosition clamps to the line's length.
			SetCaretPosition( caret + 1 );
			ScrollRightToCaret();
			UpdateSelection();
		}
	}
	if ( HasSelection() ) {
		selectionPart.GetAnimator().Update( ms );
	}
	caretPart.GetAnimator().Update( ms );
	// Zero means the blink timer was reset by a caret move, and this call stamps the new start.
	// With an interval of 500 and a stamp of 1000, the caret stays on at 1500 and flips at 1501.
	if ( lastBlink == 0 ) {
		lastBlink = ms;
	}
	if ( ms - lastBlink > blinkInterval ) {
		caretHidden = caretHidden ? 0 : 1;
		lastBlink = ms;
	}
}

void Q_EditControl::ApplyAnimation( float at ) {
	Q_Control::ApplyAnimation( at );
	if ( definition == nullptr ) {
		return;
	}
	Q_Color t( 0u ), dt( 0u );
	// Extra colour 0 is the text, 1 the disabled text. The setters ignore an unchanged value.
	definition->EvaluateExtraColor( 0, at, t );
	definition->EvaluateExtraColor( 1, at, dt );
	SetTextColor( t );
	SetDisabledTextColor( dt );
}

void Q_EditControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	background.SetPosition( x, y );
	// Moving the field also scrolls it back to the start and drops the selection. The origin and
	// clip follow, as both depend on the position.
	ResetCaret();
	UpdateTextOrigin();
	UpdateTextClip();
}

void Q_EditControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	background.SetSize( w, h );
	ResetCaret();
	UpdateTextOrigin();
	UpdateTextClip();
}

void Q_EditControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		background.SetColor( c );
	}
}

void Q_EditControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		background.SetColor( c );
	}
}

void Q_EditControl::Draw() {
	// Queued back to front: the selection lies under the text and the caret over it.
	background.Queue();
	if ( focused && HasSelection() ) {
		selectionPart.Queue();
	}
	line.Draw();
	if ( focused && !caretHidden ) {
		caretPart.Queue();
	}
}

void Q_EditControl::UpdateLayout() {
	background.UpdateLayout();
	selectionPart.UpdateLayout();
	caretPart.UpdateLayout();
	UpdateSelection();
	UpdateCaretSize();
	SetCaretPosition( caret );
	line.SetSize( textSize );
	line.SetFont( line.GetFont() ); // the glyph table of the new line height
	// The same text is set again after the size and font, so that the line is laid out with the
	// new measures.
	line.SetText( std::u16string( line.GetText() ) );
	UpdateTextOrigin();
	UpdateTextClip();
}

void Q_EditControl::Enable() {
	if ( disabled ) {
		disabled = false;
		background.SetColor( color );
		line.SetColor( textColor );
	}
}

void Q_EditControl::Disable() {
	if ( !disabled ) {
		disabled = true;
		background.SetColor( secondaryColor );
		line.SetColor( disabledTextColor );
		// A mouse selection in progress ends here, so later moves no longer extend it.
		mouseSelecting = wordSelecting = 0;
		selectionStart = selectionEnd = 0;
	}
}

void Q_EditControl::SetFocus() {
	focused = true;
	UpdateSelection();
	UpdateCaretSize();
	SetCaretPosition( 0 );
	Notify( NOTIFY_EDIT_FOCUS, 0 );
}

// The selection indices survive the loss of focus; Draw just stops showing them.
void Q_EditControl::KillFocus() {
	focused = false;
	Notify( NOTIFY_EDIT_FOCUS_LOST, 0 );
}

/*
===============================================================================

	Text, display and measuring

===============================================================================
*/

void Q_EditControl::SetText( const Q_String &s ) {
	// Keeps a null buffer out of the std::u16string constructor.
	SetText( std::u16string( s.GetBuffer() != nullptr ? s.GetBuffer() : u"", s.GetLength() ) );
}

void Q_EditControl::SetText( const std::u16string &s ) {
	text.assign( s, 0, std::min<size_t>( maxLength, TEXT_CAPACITY ) );
	UpdateDisplayText();
	// Resets firstVisible to 0, so the scroll to the end below is measured from the first
	// character.
	ResetCaret();
	UpdateTextClip();
	UpdateTextOrigin();
	SetCaretPosition( Length() );
	ScrollRightToCaret();
	Changed();
}

void Q_EditControl::GetText( Q_String &out ) const {
	out.AssignWide( text.c_str() );
}

void Q_EditControl::Clear() {
	text.clear();
	line.SetText( std::u16string() );
	ResetCaret();
	UpdateTextOrigin();
	Changed();
}

void Q_EditControl::UpdateDisplayText() {
	if ( password ) {
		// The mask has one character per text character, so caret and selection indices mean the
		// same place in both strings.
		line.SetText( std::u16string( text.size(), maskCharacter ) );
	} else {
		line.SetText( text );
	}
}

float Q_EditControl::Range( uint32_t first, uint32_t end ) const {
	// Turns the half-open range into the inclusive last index GetRangeWidth takes: Range( 2, 5 )
	// measures characters 2 to 4. The test also stops end - 1 from wrapping when end is 0.
	return end > first ? line.GetRangeWidth( first, end - 1 ) : 0.0f;
}

float Q_EditControl::CaretWidth() const {
	const float spacing = line.GetLetterSpacing();
	// Without positive letter spacing a fixed width keeps the caret from vanishing.
	return spacing > 0.0f ? spacing : 0.002f;
}

bool Q_EditControl::IsSpace( uint32_t index ) const {
	// Any index is allowed; one at or past the end is no space, so callers may pass a caret at the
	// end.
	return index < text.size() && text[index] == u' ';
}

void Q_EditControl::Insert( uint32_t at, const std::u16string &s ) {
	// The inner min keeps the unsigned subtraction from wrapping. Text that does not fit in the
	// remaining room is cut.
	const size_t room = TEXT_CAPACITY - std::min<size_t>( text.size(), TEXT_CAPACITY );
	text.insert( std::min<size_t>( at, text.size() ), s, 0, room );
}

void Q_EditControl::UpdateTextOrigin() {
	// Shifts the line left by the width of the scrolled-off characters, so that firstVisible
	// begins at the left edge of the text area. Three hidden characters of 0.01 each put the
	// origin 0.03 further left.
	line.SetPosition( GetTextLeft() - Range( 0, firstVisible ), position.y + height * 0.5f );
}

void Q_EditControl::UpdateTextClip() {
	const uint32_t last = line.CharsFitting( InnerWidth(), firstVisible );
	const float	   left = GetTextLeft();
	// The right edge falls on the character boundary CharsFitting stops at, not on the edge of the
	// text area.
	const float	   right = left + Range( firstVisible, last );
	const float	   top = position.y + verticalMargin;
	const float	   bottom = position.y + height - verticalMargin;
	// An inverted rectangle leaves the old clip in place. A height of 0.04 with a vertical margin
	// of 0.03 puts top at 0.03 and bottom at 0.01 below the field's origin.
	if ( right >= left && top <= bottom ) {
		line.SetClipRect( Q_Rect( left, top, right, bottom ) );
	}
}

void Q_EditControl::UpdateCaretSize() {
	caretPart.SetSize( CaretWidth(), caretHeight );
}

/*
================
Q_EditControl::SetCaretPosition

Every caret move shows the caret for a full blink interval.
================
*/
void Q_EditControl::SetCaretPosition( uint32_t index ) {
	// The limit is the display line's length, so after an insertion the line must be rebuilt
	// first. Typing a third character after "ab" asks for index 3, which a stale line of length 2
	// would pull back to 2.
	index = std::min( index, line.GetLength() );
	UpdateTextOrigin();
	caret = index;
	const float offset = caret == firstVisible ? 0.0f : Range( firstVisible, caret );
	caretPart.SetPosition( GetTextLeft() + offset, position.y + ( height - caretHeight ) * 0.5f );
	caretHidden = 0;
	// Makes the next SetCurrentTime restart the blink interval.
	lastBlink = 0;
}

void Q_EditControl::SetFirstVisible( uint32_t index ) {
	if ( index == firstVisible ) {
		return;
	}
	// Must be set before the calls below, which measure from it. SetCaretPosition does not scroll,
	// so it cannot lead back here.
	firstVisible = index;
	UpdateTextOrigin();
	SetCaretPosition( caret );
	UpdateTextClip();
}

void Q_EditControl::ScrollLeftToCaret() {
	if ( firstVisible != 0 && caret < firstVisible ) {
		SetFirstVisible( caret );
	}
}

void Q_EditControl::KeepCaretVisibleLeft() {
	if ( firstVisible != 0 && caret <= firstVisible ) {
		// A caret at the very end steps the view one character back, so that the last character
		// shows instead of an empty field: in "abc" with caret 3 the view starts at 2.
		SetFirstVisible( caret == Length() && caret > 0 ? caret - 1 : caret );
	}
}

void Q_EditControl::ScrollRightToCaret() {
	if ( caret > 0 && Range( firstVisible, caret ) > InnerWidth() ) {
		// Picks the first character from which the text up to the caret still fits, which brings
		// the caret near the right edge.
		SetFirstVisible( line.CharsFittingBackward( InnerWidth(), caret - 1 ) );
	}
}

void Q_EditControl::KeepCaretVisibleRight() {
	if ( Length() == 0 ) {
		return;
	}
	// Unlike ScrollRightToCaret, this also keeps the character after the caret in view. In "abcde"
	// caret 2 needs character 2 shown, while caret 5 falls back to character 4.
	const uint32_t upTo = caret >= Length() ? Length() - 1 : caret;
	if ( Range( firstVisible, upTo + 1 ) > InnerWidth() ) {
		SetFirstVisible( line.CharsFittingBackward( InnerWidth(), upTo ) );
	}
}

/*
================
Q_EditControl::UpdateSelection

A word selection keeps the word where it began selected.
================
*/
void Q_EditControl::UpdateSelection() {
	// The range is rebuilt from caret and anchor on each call, so a caller that sets
	// selectionStart and selectionEnd by hand must leave these two in agreement. Anchor 5 and
	// caret 2 give 2 to 5.
	if ( caret == anchor ) {
		selectionStart = selectionEnd = anchor;
	} else if ( caret < anchor ) {
		selectionStart = caret;
		selectionEnd = anchor;
	} else {
		selectionStart = anchor;
		selectionEnd = caret;
	}
	if ( wordSelecting ) {
		// The anchor jumps to the far side of the kept word. With the word at 4 to 8, anchor 4 and
		// the caret dragged to 2, the range 2 to 4 grows to 2 to 8 and the anchor becomes 8.
		if ( selectionStart > wordStart ) {
			anchor = selectionStart = wordStart;
		}
		if ( selectionEnd < wordEnd ) {
			anchor = selectionEnd = wordEnd;
		}
	}
	if ( selectionStart >= selectionEnd ) {
		return;
	}
	const float	   textRight = GetTextRight();
	// A selection that begins left of the view is drawn from the left edge of the text area.
	const float	   left = GetTextLeft() + ( selectionStart > firstVisible ? Range( firstVisible, selectionStart ) : 0.0f );
	const uint32_t last = line.CharsFitting( width, firstVisible );
	float		   right = ( selectionEnd != Length() && selectionEnd > last ) ? textRight : GetTextLeft() + Range( firstVisible, selectionEnd );
	right = std::min( right, textRight );
	selectionPart.SetPosition( left, position.y + ( height - selectionHeight ) * 0.5f );
	// A selection scrolled wholly out of view would get no width or a negative one; the max makes
	// it 0.
	selectionPart.SetSize( std::max( 0.0f, right - left ), selectionHeight );
}

void Q_EditControl::ResetCaret() {
	// firstVisible has to be 0 before SetCaretPosition measures from it, and the equal caret and
	// anchor then give an empty selection.
	firstVisible = anchor = selectionStart = selectionEnd = wordStart = wordEnd = 0;
	mouseSelecting = wordSelecting = scrollLeft = scrollRight = 0;
	SetCaretPosition( 0 );
	UpdateSelection();
}

/*
================
Q_EditControl::SetCaretFromPoint

Right of the text area the caret goes past the last whole character shown, clamped to the length.
================
*/
void Q_EditControl::SetCaretFromPoint( float x ) {
	if ( text.empty() ) {
		SetCaretPosition( 0 );
		return;
	}
	if ( x < GetTextLeft() ) {
		// Stops at the first visible character; scrolling further left is up to OnMouseMove and
		// SetCurrentTime.
		SetCaretPosition( firstVisible );
		return;
	}
	if ( x > GetTextRight() ) {
		SetCaretPosition( line.CharsFitting( InnerWidth(), firstVisible ) + 1 );
		return;
	}
	const uint32_t i = line.CharsFitting( x - GetTextLeft(), firstVisible );
	if ( i >= Length() ) {
		SetCaretPosition( Length() );
		return;
	}
	const int32_t item = line.ItemAt( i );
	if ( item < 0 ) {
		SetCaretPosition( 0 );
		return;
	}
	uint32_t pw = 0, ph = 0;
	Q_Rasterizer::GetRenderAreaSize( pw, ph );
	// Without a render area the pixel rectangle cannot be converted, so the caret stays where it
	// is.
	if ( pw == 0 || ph == 0 ) {
		return;
	}
	Q_GlyphQuad &quad = const_cast<Q_GlyphQuad &>( line.GetItems()[static_cast<size_t>( item )].quad );
	const float *r = quad.GetRect();
	// The glyph's middle decides the side. With left 100, width 10 and a render area 1000 wide the
	// middle is 0.105: a click at 0.107 puts the caret after the glyph, one at 0.102 before it.
	SetCaretPosition( ( r[0] + r[2] * 0.5f ) / static_cast<float>( pw ) < x ? i + 1 : i );
}

/*
===============================================================================

	Words

===============================================================================
*/

void Q_EditControl::MoveCaretWordLeft() {
	if ( caret == 0 ) {
		return;
	}
	// Goes to the start of a word: in "one two" from 7 the space found is 3, so the caret lands on
	// 4. From 4 the space is skipped first and the caret lands on 0. If only spaces precede the
	// caret, it also goes to 0.
	uint32_t p = caret - 1;
	uint32_t to = 0;
	bool	 allSpaces = false;
	if ( IsSpace( p ) ) {
		p = line.NonSpaceAtOrBefore( p );
		allSpaces = IsSpace( p );
	}
	if ( !allSpaces ) {
		p = line.SpaceAtOrBefore( p );
		if ( p == selectionEnd && IsSpace( p ) ) {
			to = p;
		} else if ( p == 0 && !IsSpace( 0 ) ) {
			to = 0;
		} else {
			to = p + 1;
		}
	}
	SetCaretPosition( to );
	KeepCaretVisibleLeft();
	UpdateSelection();
}

void Q_EditControl::MoveCaretWordRight() {
	if ( caret > Length() ) {
		return;
	}
	// Goes to the end of a word, not to the start of the next: in "one two" from 0 the caret stops
	// at 3, before the space.
	uint32_t p = caret;
	if ( IsSpace( p ) ) {
		p = line.NonSpaceAtOrAfter( p );
	}
	p = line.SpaceAtOrAfter( p );
	// When the search ends on a final space where the selection starts, the caret steps past it to
	// the end of the text.
	if ( p == selectionStart && p + 1 == Length() && IsSpace( p ) ) {
		p++;
	}
	SetCaretPosition( p );
	KeepCaretVisibleRight();
	UpdateSelection();
}

void Q_EditControl::SelectWordAtCaret() {
	if ( text.empty() ) {
		return;
	}
	const uint32_t lastIndex = Length() - 1;
	uint32_t	   s = std::min( caret == 0 ? 0u : caret - 1, lastIndex );
	uint32_t	   e = std::min( caret, lastIndex );
	s = line.SpaceAtOrBefore( s );
	e = line.SpaceAtOrAfter( e );
	// s now lies on the space before the word and moves onto its first letter. In "one two three"
	// with caret 5, s is 3 and e is 7, giving 4 to 7. A word beginning at index 0 has no space
	// before it and stays.
	if ( !( s == e && IsSpace( s ) ) && ( s != 0 || IsSpace( 0 ) ) ) {
		s++;
	}
	if ( s == lastIndex && e == lastIndex && IsSpace( s ) ) {
		s++;
		e++;
	}
	SetCaretPosition( e );
	// The anchor goes to the start and the caret is already at the end, so the UpdateSelection
	// below arrives at the same range.
	anchor = selectionStart = s;
	selectionEnd = e;
	ScrollRightToCaret();
	UpdateSelection();
}

// Does not call Changed(); callers do so once their whole edit is finished.
void Q_EditControl::DeleteSelection() {
	if ( !HasSelection() ) {
		return;
	}
	text.erase( selectionStart, selectionEnd - selectionStart );
	UpdateDisplayText();
	// The lower of the two is where the gap closes, whichever way the selection was made: anchor 2
	// and caret 5 give 2.
	SetCaretPosition( std::min( caret, anchor ) );
	anchor = selectionStart = selectionEnd = caret;
	KeepCaretVisibleLeft();
	UpdateTextClip();
}

/*
===============================================================================

	Editing and keys

===============================================================================
*/

bool Q_EditControl::OnChar( uint16_t character ) {
	// A character the font has no glyph for is refused; a space is let through without the lookup.
	if ( character != 32 ) {
		const Q_Font	   *f = Q_FontManager::Get( line.GetFont() );
		const Q_GlyphTable *table = line.GetGlyphTable();
		if ( f == nullptr || f->tables.empty() ) {
			return false;
		}
		if ( table == nullptr ) {
			table = &f->tables.front();
		}
		if ( table->FindGlyph( character ) == nullptr ) {
			return false;
		}
	}
	// Replacing a selection skips the length check, since at least one character leaves before the
	// new one enters.
	if ( HasSelection() ) {
		DeleteSelection();
	} else if ( line.GetLength() >= std::min<uint32_t>( maxLength, TEXT_CAPACITY ) ) {
		return false;
	}
	Insert( caret, std::u16string( 1, static_cast<char16_t>( character ) ) );
	UpdateDisplayText();
	SetCaretPosition( caret + 1 );
	// Otherwise the next UpdateSelection would select the character just typed.
	anchor = caret;
	ScrollRightToCaret();
	UpdateTextClip();
	Changed();
	return true;
}

void Q_EditControl::OnBackspaceKey( uint32_t modifiers ) {
	if ( text.empty() ) {
		return;
	}
	if ( HasSelection() ) {
		DeleteSelection();
		Changed();
		return;
	}
	if ( caret == 0 ) {
		return;
	}
	if ( Ctrl( modifiers ) ) {
		// The word jump is turned into a selection and deleted as one: in "one two" from 7 the
		// caret goes to 4, and erasing 4 to 7 leaves "one ".
		anchor = caret;
		MoveCaretWordLeft();
		selectionStart = std::min( caret, anchor );
		selectionEnd = std::max( caret, anchor );
		DeleteSelection();
	} else {
		text.erase( caret - 1, 1 );
		UpdateDisplayText();
		SetCaretPosition( caret - 1 );
		anchor = caret;
		KeepCaretVisibleLeft();
		UpdateTextClip();
	}
	Changed();
}

void Q_EditControl::OnDeleteKey( uint32_t modifiers ) {
	if ( text.empty() ) {
		return;
	}
	if ( HasSelection() ) {
		DeleteSelection();
		Changed();
		return;
	}
	if ( caret >= Length() ) {
		return;
	}
	if ( Ctrl( modifiers ) ) {
		anchor = caret;
		MoveCaretWordRight();
		selectionStart = std::min( caret, anchor );
		selectionEnd = std::max( caret, anchor );
		DeleteSelection();
	} else {
		// The caret keeps its index, as the removed character lies after it; only the display and
		// the clip change.
		text.erase( caret, 1 );
		UpdateDisplayText();
		UpdateTextClip();
	}
	Changed();
}

void Q_EditControl::OnCutKey() {
	// A password field ignores the cut altogether, so text that could not be copied is not
	// deleted.
	if ( !HasSelection() || password ) {
		return;
	}
	OnCopyKey();
	DeleteSelection();
	Changed();
}

void Q_EditControl::OnCopyKey() {
	if ( !HasSelection() || password ) {
		return;
	}
	const std::u16string part = text.substr( selectionStart, selectionEnd - selectionStart );
	Q_String			 s;
	s.AssignWide( part.c_str() );
	WindowManager::CopyTextToClipboard( s );
}

/*
================
Q_EditControl::OnPasteKey

Taken whole when it leaves the text shorter than the maximum, else refused; never beyond the capacity.
================
*/
void Q_EditControl::OnPasteKey() {
	const std::u16string pasted = ReadClipboardText();
	const size_t		 after = text.size() - ( selectionEnd - selectionStart ) + pasted.size();
	// Tested before anything is deleted, so a refused paste keeps the selection. With 10
	// characters, 3 of them selected and 4 pasted, after is 11: accepted with a maximum of 12,
	// refused with 11.
	if ( after >= maxLength || after > TEXT_CAPACITY ) {
		return;
	}
	DeleteSelection();
	Insert( caret, pasted );
	UpdateDisplayText();
	SetCaretPosition( caret + static_cast<uint32_t>( pasted.size() ) );
	anchor = caret;
	KeepCaretVisibleLeft();
	KeepCaretVisibleRight();
	UpdateTextClip();
	Changed();
}

void Q_EditControl::OnHomeKey( uint32_t modifiers ) {
	const bool shift = Shift( modifiers );
	if ( !shift ) {
		// Without Shift the old selection is dropped; with Shift the anchor stays and the
		// selection runs from it to the new caret.
		anchor = selectionStart = selectionEnd = caret;
	}
	SetCaretPosition( 0 );
	KeepCaretVisibleLeft();
	if ( shift ) {
		selectionStart = 0;
		selectionEnd = anchor;
		UpdateSelection();
	} else {
		anchor = caret;
		selectionStart = selectionEnd = caret;
	}
}

void Q_EditControl::OnEndKey( uint32_t modifiers ) {
	const bool shift = Shift( modifiers );
	if ( !shift ) {
		anchor = selectionStart = selectionEnd = caret;
	}
	SetCaretPosition( Length() );
	KeepCaretVisibleRight();
	if ( shift ) {
		selectionStart = anchor;
		// The caret is already at the end, so UpdateSelection reaches the same range from caret
		// and anchor.
		selectionEnd = Length();
		UpdateSelection();
	} else {
		anchor = caret;
		selectionStart = selectionEnd = caret;
	}
}

void Q_EditControl::OnLeftArrowKey( uint32_t modifiers ) {
	if ( text.empty() ) {
		return;
	}
	const bool shift = Shift( modifiers );
	if ( !shift ) {
		// Done before the test for the text's start, so the key drops a selection even when the
		// caret cannot move.
		anchor = selectionStart = selectionEnd = caret;
	}
	if ( caret == 0 ) {
		return;
	}
	if ( Ctrl( modifiers ) ) {
		MoveCaretWordLeft();
		if ( !shift ) {
			// MoveCaretWordLeft has just selected the stretch it crossed; without Shift that must
			// go again.
			anchor = selectionStart = selectionEnd = caret;
		}
	} else {
		SetCaretPosition( caret - 1 );
	}
	KeepCaretVisibleLeft();
	if ( shift ) {
		UpdateSelection();
	} else {
		anchor = selectionStart = selectionEnd = caret;
	}
}

void Q_EditControl::OnRightArrowKey( uint32_t modifiers ) {
	if ( text.empty() ) {
		return;
	}
	const bool shift = Shift( modifiers );
	if ( !shift ) {
		anchor = selectionStart = selectionEnd = caret;
	}
	if ( caret >= Length() ) {
		return;
	}
	if ( Ctrl( modifiers ) ) {
		MoveCaretWordRight();
		if ( !shift ) {
			// As in the left arrow, the selection made by the word jump is dropped.
			anchor = selectionStart = selectionEnd = caret;
		}
	} else {
		SetCaretPosition( caret + 1 );
	}
	KeepCaretVisibleRight();
	if ( shift ) {
		UpdateSelection();
	} else {
		anchor = selectionStart = selectionEnd = caret;
	}
}

void Q_EditControl::OnInsertKey( uint32_t modifiers ) {
	// Ctrl is tested first, so with both keys held this copies.
	if ( Ctrl( modifiers ) ) {
		OnCopyKey();
	} else if ( Shift( modifiers ) ) {
		OnPasteKey();
	}
}

void Q_EditControl::OnSelectAllKey() {
	// The caret goes to the start and the anchor to the end, so a long text shows its beginning
	// rather than scrolling to its end.
	SetCaretPosition( 0 );
	KeepCaretVisibleLeft();
	anchor = Length();
	selectionStart = 0;
	selectionEnd = Length();
	UpdateSelection();
}

/*
===============================================================================

	Mouse selection

===============================================================================
*/

bool Q_EditControl::OnLeftButtonDown( float x, float, uint32_t modifiers ) {
	const bool ctrl = Ctrl( modifiers ), shift = Shift( modifiers );
	if ( ctrl && shift ) {
		SelectWordAtCaret();
		// The word at the old caret is the one that stays selected; the selection then grows to
		// take in the word clicked.
		wordStart = selectionStart;
		wordEnd = selectionEnd;
		SetCaretFromPoint( x );
		SelectWordAtCaret();
		if ( caret < wordStart ) {
			anchor = selectionEnd = wordEnd;
			MoveCaretWordLeft();
		} else {
			anchor = selectionStart = wordStart;
		}
		UpdateSelection();
		wordSelecting = 1;
	} else if ( shift ) {
		SetCaretFromPoint( x );
		// The anchor is left alone, so the selection runs from where it was to the click.
		UpdateSelection();
		mouseSelecting = 1;
	} else if ( ctrl ) {
		SetCaretFromPoint( x );
		SelectWordAtCaret();
		wordStart = selectionStart;
		wordEnd = selectionEnd;
		wordSelecting = 1;
	} else {
		SetCaretFromPoint( x );
		anchor = selectionStart = selectionEnd = caret;
		mouseSelecting = 1;
	}
	if ( owner != nullptr ) {
		// The capture is for a drag that leaves the field; OnLeftButtonUp gives it back if this
		// control still holds it.
		owner->SetCapture( this );
	}
	return true;
}

void Q_EditControl::OnLeftButtonUp( float, float, uint32_t ) {
	mouseSelecting = wordSelecting = 0;
	if ( owner != nullptr && owner->GetCapture() == this ) {
		owner->ReleaseCapture();
	}
}

bool Q_EditControl::OnLeftDoubleClick( float x, float, uint32_t ) {
	if ( !text.empty() ) {
		SetCaretFromPoint( x );
		SelectWordAtCaret();
	}
	return true;
}

void Q_EditControl::OnMouseMove( float x, float, uint32_t ) {
	// Cleared on each move and set again only outside the text area, so automatic scrolling stops
	// once the pointer is back inside.
	scrollLeft = scrollRight = 0;
	if ( mouseSelecting ) {
		SetCaretFromPoint( x );
		if ( x < GetTextLeft() && caret != 0 ) {
			// SetCaretFromPoint stopped at the first visible character; one step further moves the
			// caret out of view, which makes ScrollLeftToCaret scroll.
			SetCaretPosition( caret - 1 );
			ScrollLeftToCaret();
			scrollLeft = 1;
		} else if ( x > GetTextRight() ) {
			SetCaretPosition( caret + 1 );
			ScrollRightToCaret();
			scrollRight = 1;
		}
		UpdateSelection();
	} else if ( wordSelecting ) {
		SetCaretFromPoint( x );
		if ( x < GetTextLeft() && caret != 0 ) {
			MoveCaretWordLeft();
			scrollLeft = 1;
		} else if ( x > GetTextRight() ) {
			MoveCaretWordRight();
			scrollRight = 1;
		} else if ( caret < anchor ) {
			MoveCaretWordLeft();
		} else if ( caret > anchor ) {
			MoveCaretWordRight();
		}
	}
}
