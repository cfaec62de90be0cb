/*
 * Turns a list control into a drop-down by adding a head, a button and a line of text, while
 * Q_ListControl keeps the items and the list itself sits at listTopOffset from the head. The open
 * flag steers drawing, hit testing and input. While it is set, pointer moves leave the head's text
 * alone; Close clears it first and then calls SetSelection, which writes the result to headText
 * and shownIndex. LayoutHead places the text, the button and its hit area from position, width and
 * height, so changes to the head's geometry end there. Image and font handles are held per object
 * and given back in ReleaseResources.
 */
#include "ui/Q_ComboControl.h"

#include <algorithm>

#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

Q_ComboControl::Q_ComboControl()
	: headHandle( nullptr ), buttonHandle( nullptr ), pressedButtonHandle( nullptr ), dropUp( false ),
	  buttonOnLeft( false ), shiftPressedButton( false ), headTextColor( 0xFF000000u ),
	  headDisabledTextColor( 0xFF000000u ), headTextSize( 0.0f ), maxListHeightCopy( 0.0f ), headMargin( 0.0f ),
	  headVerticalMargin( 0.0f ), buttonWidth( 0.0f ), buttonHeight( 0.0f ), headImage( -1 ), buttonImage( -1 ),
	  pressedButtonImage( -1 ), headFontIndex( -1 ), headFont( nullptr ), shownIndex( -1 ), open( false ),
	  buttonPressed( false ), openedByPress( false ), chosenIndex( -1 ) {
	dragSelection = true;
	headText.SetHorizontalAlignment( 1 );
	headText.SetVerticalAlignment( 0 );
	// SetHeadTextColor skips a colour equal to the stored one, so the line has to start out with
	// that stored colour.
	headText.SetColor( headTextColor );
}

// Runs the default constructor first because the assignment releases the handles and drops the
// font it finds in this object, so they must already be null.
Q_ComboControl::Q_ComboControl( const Q_ComboControl &other ) : Q_ComboControl() {
	*this = other;
}

Q_ComboControl::~Q_ComboControl() {
	ReleaseResources();
}

Q_ComboControl &Q_ComboControl::operator=( const Q_ComboControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	Q_ListControl::operator=( other );
	Q_UVAnimation::Release( headHandle );
	Q_UVAnimation::Release( buttonHandle );
	Q_UVAnimation::Release( pressedButtonHandle );
	// With null handles and indices of -1 the image setters at the end start from an empty state
	// and acquire handles for this object.
	headHandle = buttonHandle = pressedButtonHandle = nullptr;
	headImage = buttonImage = pressedButtonImage = -1;
	Q_FontManager::DropFont( headFont, headFontIndex );
	headPart = other.headPart;
	buttonPart = other.buttonPart;
	pressedButtonPart = other.pressedButtonPart;
	// The copied parts may still refer to the other object's animations, so they are detached
	// until the setters below attach this object's own.
	headPart.SetAnimation( nullptr );
	buttonPart.SetAnimation( nullptr );
	pressedButtonPart.SetAnimation( nullptr );
	dropUp = other.dropUp;
	buttonOnLeft = other.buttonOnLeft;
	shiftPressedButton = other.shiftPressedButton;
	headTextColor = other.headTextColor;
	headDisabledTextColor = other.headDisabledTextColor;
	headTextSize = other.headTextSize;
	maxListHeightCopy = other.maxListHeightCopy;
	headMargin = other.headMargin;
	headVerticalMargin = other.headVerticalMargin;
	buttonWidth = other.buttonWidth;
	buttonHeight = other.buttonHeight;
	headText = other.headText;
	// The copied line is cut loose from the other object's font in the same way; SetHeadFont
	// supplies this object's own.
	headText.SetFont( nullptr );
	shownIndex = other.shownIndex;
	open = other.open;
	buttonPressed = other.buttonPressed;
	openedByPress = other.openedByPress;
	buttonRect = other.buttonRect;
	chosenIndex = other.chosenIndex;
	SetHeadImage( other.headImage );
	SetButtonImage( other.buttonImage );
	SetPressedButtonImage( other.pressedButtonImage );
	SetHeadFont( other.headFontIndex );
	return *this;
}

void Q_ComboControl::ApplyDefinition() {
	Q_ListControl::ApplyDefinition();
	// The type has to be checked before the static_cast below, which does no checking itself. A
	// definition of another type leaves the head's settings as they are.
	if ( definition == nullptr || definition->GetType() != CONTROL_COMBO ) {
		return;
	}
	const Q_ComboDefinition &d = *static_cast<const Q_ComboDefinition *>( definition );
	// The direction is set before the maximum height, because SetMaxListHeight recomputes the
	// list's offset only if dropUp is already true.
	SetDropUp( d.OpensUpward != 0 );
	SetButtonOnLeft( d.ButtonOnLeft != 0 );
	shiftPressedButton = d.ShiftPressedButton != 0;
	SetHeadTextSize( d.HeadTextSize );
	SetMaxListHeight( d.MaxListHeight );
	SetHeadMargins( d.HeadHorizontalMargin, d.HeadVerticalMargin );
	SetButtonWidth( d.ButtonWidth );
	SetButtonHeight( d.ButtonHeight );
	SetHeadImage( d.HeadBackgroundImageId );
	SetButtonImage( d.ButtonImageId );
	SetPressedButtonImage( d.PressedButtonImageId );
	SetHeadFont( d.HeadFontId );
	LayoutHead();
}

void Q_ComboControl::ReleaseResources() {
	Q_ListControl::ReleaseResources();
	Q_UVAnimation::Release( headHandle );
	Q_UVAnimation::Release( buttonHandle );
	Q_UVAnimation::Release( pressedButtonHandle );
	// Null handles keep a later call, such as the one from the destructor, from releasing the same
	// animations twice.
	headHandle = buttonHandle = pressedButtonHandle = nullptr;
	headImage = buttonImage = pressedButtonImage = -1;
	headPart.SetAnimation( nullptr );
	buttonPart.SetAnimation( nullptr );
	pressedButtonPart.SetAnimation( nullptr );
	Q_FontManager::DropFont( headFont, headFontIndex );
	headText.SetFont( nullptr );
}

// Only the button image that Draw would queue is advanced; the other one's animator gets no update
// until buttonPressed changes.
void Q_ComboControl::SetCurrentTime( uint32_t ms ) {
	Q_ListControl::SetCurrentTime( ms );
	headPart.GetAnimator().Update( ms );
	( buttonPressed ? pressedButtonPart : buttonPart ).GetAnimator().Update( ms );
}

void Q_ComboControl::ApplyAnimation( float at ) {
	Q_ListControl::ApplyAnimation( at );
	if ( definition == nullptr ) {
		return;
	}
	// Both start from the present colours, so an evaluation that writes nothing changes nothing.
	Q_Color a = headTextColor, b = headDisabledTextColor;
	definition->EvaluateExtraColor( 4, at, a );
	definition->EvaluateExtraColor( 5, at, b );
	SetHeadTextColor( a );
	SetHeadDisabledTextColor( b );
}

void Q_ComboControl::SetPosition( float x, float y ) {
	// Calls the base of the list control directly, because the list's background must not land on
	// the head but at its offset: with y 100 and an offset of 20 it goes to 120.
	Q_Control::SetPosition( x, y );
	background.SetPosition( x, y + listTopOffset );
	Refresh();
	headPart.SetPosition( x, y );
	LayoutHead();
}

void Q_ComboControl::SetSize( float w, float h ) {
	Q_ListControl::SetSize( w, h );
	// A downward list starts at the head's lower edge, so its offset follows the head's height. An
	// upward list's offset depends on its content and is kept.
	if ( !dropUp ) {
		listTopOffset = h;
	}
	headPart.SetSize( w, h );
	LayoutHead();
	background.SetPosition( position.x, position.y + listTopOffset );
	Refresh();
}

void Q_ComboControl::TintHead( const Q_Color &c ) {
	headPart.SetColor( c );
	buttonPart.SetColor( c );
	pressedButtonPart.SetColor( c );
}

// The head shows the primary colour while enabled and the secondary one while disabled. Each
// setter therefore tints the head only in its own state, and Enable and Disable switch between the
// two.
void Q_ComboControl::SetColor( const Q_Color &c ) {
	Q_ListControl::SetColor( c );
	if ( !disabled ) {
		TintHead( c );
	}
}

void Q_ComboControl::SetSecondaryColor( const Q_Color &c ) {
	Q_ListControl::SetSecondaryColor( c );
	if ( disabled ) {
		TintHead( c );
	}
}

void Q_ComboControl::Draw() {
	headPart.Queue();
	( buttonPressed ? pressedButtonPart : buttonPart ).Queue();
	headText.Draw();
	if ( open ) {
		Q_ListControl::Draw();
	}
}

void Q_ComboControl::UpdateLayout() {
	Q_ListControl::UpdateLayout();
	headPart.UpdateLayout();
	buttonPart.UpdateLayout();
	pressedButtonPart.UpdateLayout();
	LayoutHead();
	headText.SetSize( headTextSize );
	headText.SetFont( headText.GetFont() );
}

void Q_ComboControl::Enable() {
	if ( !disabled ) {
		return;
	}
	Q_ListControl::Enable();
	TintHead( color );
	headText.SetColor( headTextColor );
}

void Q_ComboControl::Disable() {
	if ( disabled ) {
		return;
	}
	Q_ListControl::Disable();
	TintHead( secondaryColor );
	headText.SetColor( headDisabledTextColor );
	// Closing here still reports to the window, since Notify asks whether the window is enabled,
	// not the control.
	if ( open ) {
		Close();
	}
}

void Q_ComboControl::SetFocus() {
	focused = true;
	Notify( NOTIFY_COMBO_FOCUS, 0 );
}

void Q_ComboControl::KillFocus() {
	// The list closes before the focus is given up, so the window hears of the closing first and
	// of the lost focus second.
	if ( open ) {
		Close();
	}
	focused = false;
	Notify( NOTIFY_COMBO_FOCUS_LOST, 0 );
}

bool Q_ComboControl::HitTest( float x, float y ) const {
	return OnHead( x, y ) || ( open && InListArea( x, y ) );
}

void Q_ComboControl::ReloadTexts( Q_TextTableHandle table ) {
	Q_ListControl::ReloadTexts( table );
	LayoutHead();
}

float Q_ComboControl::ContentHeight() const {
	// Counts lines, not items. Ten lines of height 20 with a thickness of 4 give 204.
	return static_cast<float>( lines.GetCount() ) * lineHeight + HorizontalThickness();
}

/*
================
Q_ComboControl::LayoutHead
================
*/
void Q_ComboControl::LayoutHead() {
	Refresh();
	const float x = position.x, y = position.y;
	const float mid = y + height * 0.5f;
	float		left, right, anchor, buttonLeft;
	// The text always starts at the left margin of the space the button leaves free. With x 100,
	// width 200, button width 20 and margin 5, a button on the left puts the text between 125 and
	// 295.
	if ( buttonOnLeft ) {
		buttonLeft = x;
		anchor = x + buttonWidth + headMargin;
		left = anchor;
		right = x + width - headMargin;
	} else {
		// With the same numbers and the button on the right, the button starts at 280 and the text
		// runs from 105 to 275.
		buttonLeft = x + width - buttonWidth;
		anchor = x + headMargin;
		left = anchor;
		right = x + width - buttonWidth - headMargin;
	}
	const float buttonTop = mid - buttonHeight * 0.5f;
	buttonPart.SetPosition( buttonLeft, buttonTop );
	pressedButtonPart.SetPosition( buttonLeft, buttonTop );
	// OnButton tests against this rectangle, which stays put when PressButton shifts the pressed
	// image.
	buttonRect = Q_Rect( buttonLeft, buttonTop, buttonLeft + buttonWidth, mid + buttonHeight * 0.5f );
	headText.SetPosition( anchor, mid );
	const float top = y + headVerticalMargin, bottom = y + height - headVerticalMargin;
	// If the margins and the button take up more than the head has, the edges cross and the line
	// keeps its earlier clip rectangle.
	if ( left <= right && top <= bottom ) {
		headText.SetClipRect( Q_Rect( left, top, right, bottom ) );
	}
}

bool Q_ComboControl::OnButton( float x, float y ) const {
	return x >= buttonRect.left && x <= buttonRect.right && y >= buttonRect.top && y <= buttonRect.bottom;
}

void Q_ComboControl::PressButton() {
	buttonPressed = true;
	if ( shiftPressedButton ) {
		const float left = buttonOnLeft ? position.x : position.x + width - buttonWidth;
		// Computed from the control's position and not added to the part's present one, so
		// repeated presses do not move the image further each time. LayoutHead puts it back
		// without the shift.
		pressedButtonPart.SetPosition( left + 0.001f, position.y + height * 0.5f - buttonHeight * 0.5f + 0.001f );
	}
}

void Q_ComboControl::Open() {
	if ( !open ) {
		// Set before the notification, so that a handler asking IsOpen already gets true.
		open = true;
		Notify( NOTIFY_COMBO_OPENED, 0 );
	}
}

void Q_ComboControl::Close() {
	// Must be cleared first, because SetSelection returns before touching the head while open is
	// set. A selection of -1, left when the pointer moved off the list, keeps the old text and
	// shownIndex.
	open = false;
	// Passes the list's own selection back in, so index equals before and no selection-set code
	// goes out; the window hears only of the closing.
	SetSelection( GetSelection() );
	Notify( NOTIFY_COMBO_CLOSED, 0 );
}

/*
================
Q_ComboControl::SetSelection

Only a selection made while closed reaches the head; -1 keeps the head and the choice.
================
*/
void Q_ComboControl::SetSelection( int32_t index ) {
	const int32_t last = static_cast<int32_t>( items.GetCount() ) - 1;
	// With three items 7 becomes 2 and -5 becomes -1. In an empty list last is -1, so every index
	// ends as -1.
	index = index < -1 ? -1 : ( index > last ? last : index );
	// Read before the list takes the new index, or the comparison at the end could never see a
	// change.
	const int32_t before = GetSelection();
	// Recorded even while the list is open, unlike shownIndex, which moves only when the head
	// does.
	if ( index >= 0 ) {
		chosenIndex = index;
	}
	Q_ListControl::SetSelection( index );
	if ( open || index == -1 ) {
		return;
	}
	Q_String text;
	if ( GetSelectedText( text ) ) {
		headText.SetText( text );
	}
	shownIndex = index;
	if ( index != before ) {
		Notify( NOTIFY_COMBO_SELECTION_SET, 0 );
	}
}

bool Q_ComboControl::OnLeftButtonDown( float x, float y, uint32_t modifiers ) {
	if ( !open ) {
		if ( OnButton( x, y ) ) {
			PressButton();
		}
		Open();
		// Tells OnLeftButtonUp that the release belonging to this press must not close the list
		// again.
		openedByPress = true;
		// Marks the item the head shows, in place of whatever an earlier hover left. The list's
		// version is named so that this does not count as a choice.
		Q_ListControl::SetSelection( shownIndex );
	} else if ( OnHead( x, y ) ) {
		if ( OnButton( x, y ) ) {
			PressButton();
		}
		Close();
	} else if ( InListArea( x, y ) ) {
		Q_ListControl::OnLeftButtonDown( x, y, modifiers );
	} else {
		Close();
	}
	if ( owner != nullptr ) {
		// Taken after each press, so that moves and the release reach the combo even when the
		// pointer has left it.
		owner->SetCapture( this );
	}
	return true;
}

void Q_ComboControl::OnMouseMove( float x, float y, uint32_t modifiers ) {
	if ( buttonPressed && !OnButton( x, y ) ) {
		buttonPressed = false;
	}
	if ( !open ) {
		return;
	}
	// Tested before the areas, so a scroll bar drag goes on when the pointer strays outside the
	// list.
	if ( IsScrollBarDragging() ) {
		Q_ListControl::OnMouseMove( x, y, modifiers );
	} else if ( InListArea( x, y ) ) {
		if ( !IsOnScrollBar( x, y ) ) {
			SelectAtPoint( y, false );
		}
	} else if ( !OnHead( x, y ) ) {
		// Away from both list and head nothing is marked, so a release there closes the list
		// without changing the choice.
		Q_ListControl::SetSelection( -1 );
	}
}

void Q_ComboControl::OnLeftButtonUp( float x, float y, uint32_t modifiers ) {
	buttonPressed = false;
	if ( open ) {
		if ( IsScrollBarDragging() ) {
			Q_ListControl::OnLeftButtonUp( x, y, modifiers );
		} else if ( InListArea( x, y ) ) {
			if ( IsOnScrollBar( x, y ) ) {
				Q_ListControl::OnLeftButtonUp( x, y, modifiers );
			} else {
				Close();
			}
		} else if ( OnHead( x, y ) && openedByPress ) {
			openedByPress = false;
		} else {
			Close();
		}
	}
	// Released only if this control still holds it, since the handlers run by Close may have
	// changed the capture.
	if ( owner != nullptr && owner->GetCapture() == this ) {
		owner->ReleaseCapture();
	}
}

void Q_ComboControl::OnMouseWheel( int32_t amount ) {
	// A closed combo ignores the wheel, so scrolling over the head does not alter the choice.
	if ( open ) {
		Q_ListControl::OnMouseWheel( amount );
	}
}

bool Q_ComboControl::OnReturnKey( uint32_t ) {
	if ( open ) {
		Close();
	} else {
		Open();
		openedByPress = true;
		Q_ListControl::SetSelection( shownIndex );
	}
	return true;
}

void Q_ComboControl::OnLeftArrowKey( uint32_t ) {
	if ( open ) {
		Q_ListControl::SetSelection( GetSelection() );
	}
}

void Q_ComboControl::OnRightArrowKey( uint32_t ) {
	if ( open ) {
		Q_ListControl::SetSelection( GetSelection() );
	}
}

void Q_ComboControl::OnUpArrowKey( uint32_t ) {
	if ( open ) {
		Q_ListControl::SetSelection( GetSelection() );
	}
}

void Q_ComboControl::OnDownArrowKey( uint32_t ) {
	if ( open ) {
		Q_ListControl::SetSelection( GetSelection() );
	}
}

/*
===============================================================================

	Settings

===============================================================================
*/

void Q_ComboControl::SetDropUp( bool on ) {
	if ( on == dropUp ) {
		return;
	}
	dropUp = on;
	// An upward list is raised by its own height, so its lower edge meets the head's top: content
	// of 204 with a maximum of 150 gives -150, content of 84 gives -84.
	listTopOffset = on ? -std::min( ContentHeight(), maxListHeightCopy ) : height;
	background.SetPosition( position.x, position.y + listTopOffset );
	Refresh();
}

void Q_ComboControl::SetMaxListHeight( float h ) {
	if ( h == maxListHeightCopy ) {
		return;
	}
	Q_ListControl::SetMaxListHeight( h );
	if ( dropUp ) {
		listTopOffset = -std::min( ContentHeight(), h );
	}
	maxListHeightCopy = h;
	LayoutHead();
}

void Q_ComboControl::SetButtonOnLeft( bool on ) {
	if ( on != buttonOnLeft ) {
		buttonOnLeft = on;
		LayoutHead();
	}
}

void Q_ComboControl::SetButtonWidth( float w ) {
	if ( w != buttonWidth ) {
		buttonWidth = w;
		buttonPart.SetSize( buttonWidth, buttonHeight );
		pressedButtonPart.SetSize( buttonWidth, buttonHeight );
		LayoutHead();
	}
}

void Q_ComboControl::SetButtonHeight( float h ) {
	if ( h != buttonHeight ) {
		buttonHeight = h;
		buttonPart.SetSize( buttonWidth, buttonHeight );
		pressedButtonPart.SetSize( buttonWidth, buttonHeight );
		LayoutHead();
	}
}

void Q_ComboControl::SetHeadImage( int32_t index ) {
	Q_SetPartImage( headPart, headHandle, headImage, index );
}

void Q_ComboControl::SetButtonImage( int32_t index ) {
	Q_SetPartImage( buttonPart, buttonHandle, buttonImage, index );
}

void Q_ComboControl::SetPressedButtonImage( int32_t index ) {
	Q_SetPartImage( pressedButtonPart, pressedButtonHandle, pressedButtonImage, index );
}

void Q_ComboControl::SetHeadFont( int32_t index ) {
	// When the swap reports false, the line keeps the font it has.
	if ( !Q_FontManager::SwapFont( headFont, headFontIndex, index ) ) {
		return;
	}
	headText.SetFont( headFont );
}

void Q_ComboControl::SetHeadTextSize( float size ) {
	if ( size != headTextSize ) {
		headTextSize = size;
		headText.SetSize( size );
		LayoutHead();
	}
}

void Q_ComboControl::SetHeadMargins( float horizontal, float vertical ) {
	if ( horizontal != headMargin || vertical != headVerticalMargin ) {
		headMargin = horizontal;
		headVerticalMargin = vertical;
		LayoutHead();
	}
}

void Q_ComboControl::SetHeadTextColor( const Q_Color &c ) {
	if ( c.value != headTextColor.value ) {
		headTextColor = c;
		// While disabled the colour is only stored; Enable applies it later.
		if ( !disabled ) {
			headText.SetColor( c );
		}
	}
}

void Q_ComboControl::SetHeadDisabledTextColor( const Q_Color &c ) {
	if ( c.value != headDisabledTextColor.value ) {
		headDisabledTextColor = c;
		if ( disabled ) {
			headText.SetColor( c );
		}
	}
}

// Changes the displayed text alone. shownIndex and chosenIndex stay, and the next selection
// committed to the head replaces the text.
void Q_ComboControl::SetHeadText( const Q_String &text ) {
	headText.SetText( text );
}

void Q_ComboControl::GetHeadText( Q_String &out ) const {
	out.AssignWide( headText.GetText().c_str() );
}

uint32_t Q_ComboControl::GetClippedTextPixels() const {
	uint32_t   most = headText.GetClippedPixels();
	// Works on a copy with the head's font, size and clip rectangle, so trying each item's text
	// leaves the visible head alone. The result is the worst case, not a sum: 0, 12 and 5 give 12.
	Q_TextLine chosen = headText;
	for ( auto *n = items.GetHeadNode(); n != nullptr; n = n->next ) {
		chosen.SetText( n->data.text.GetText() );
		most = std::max( most, chosen.GetClippedPixels() );
	}
	return most;
}
