/*
 * Runs a button as two flags, down and hovered, from which the picture, the hit area and the text
 * position follow. Mouse, return key and direct calls all change down through GoDown and GoUp,
 * which lay the button out again if needed and then notify the owner. A push button is down only
 * while held and reports a click after it comes up; a toggle flips on the press itself. The base
 * class supplies the background and the text lines, and its version of an overridden method mostly
 * runs first.
 */
#include "ui/Q_ButtonControl.h"

#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

Q_ButtonControl::Q_ButtonControl()
	: pressedAnimation( nullptr ), hoverAnimation( nullptr ), pressedHoverAnimation( nullptr ), hoverHighlight( false ),
	  pressShift( false ), toggle( false ), keepImageOnHover( false ), pressOffsetX( 0.0f ), pressOffsetY( 0.0f ),
	  pressScaleX( 0.0f ), pressScaleY( 0.0f ), highlightColor( 0u ), pressedImage( -1 ), hoverImage( -1 ),
	  pressedHoverImage( -1 ), down( false ), hovered( false ) {}

// Default construction comes first because the assignment works on existing handles and image
// numbers, which have to be null and -1 by then.
Q_ButtonControl::Q_ButtonControl( const Q_ButtonControl &other ) : Q_ButtonControl() {
	*this = other;
}

Q_ButtonControl &Q_ButtonControl::operator=( const Q_ButtonControl &other ) {
	if ( this != &other ) {
		CopyFrom( other );
		CopyText( other );
		CopyButton( other );
	}
	return *this;
}

void Q_ButtonControl::CopyButton( const Q_ButtonControl &o ) {
	pressed = o.pressed;
	hover = o.hover;
	pressedHover = o.pressedHover;
	pressed.SetAnimation( nullptr );
	hover.SetAnimation( nullptr );
	pressedHover.SetAnimation( nullptr );
	hoverHighlight = o.hoverHighlight;
	pressShift = o.pressShift;
	toggle = o.toggle;
	keepImageOnHover = o.keepImageOnHover;
	pressOffsetX = o.pressOffsetX;
	pressOffsetY = o.pressOffsetY;
	pressScaleX = o.pressScaleX;
	pressScaleY = o.pressScaleY;
	highlightColor = o.highlightColor;
	down = o.down;
	hovered = o.hovered;
	SetPressedImage( o.pressedImage );
	SetHoverImage( o.hoverImage );
	SetPressedHoverImage( o.pressedHoverImage );
}

void Q_ButtonControl::ApplyDefinition() {
	Q_TextControl::ApplyDefinition();
	// The type check is what makes the cast below valid; a definition of another type leaves the
	// button part as it was.
	if ( definition == nullptr || definition->GetType() != CONTROL_BUTTON ) {
		return;
	}
	const Q_ButtonDefinition *d = static_cast<const Q_ButtonDefinition *>( definition );
	SetHoverHighlight( d->HoverHighlight != 0 );
	toggle = d->Toggle != 0;
	keepImageOnHover = d->KeepImageOnHover != 0;
	SetPressShift( d->PressShift != 0, d->PressOffsetX, d->PressOffsetY, d->PressScaleX, d->PressScaleY );
	SetHighlightColor( d->HighlightColor );
	SetPressedImage( d->PressedImageId );
	SetHoverImage( d->HoverImageId );
	SetPressedHoverImage( d->PressedHoverImageId );
}

void Q_ButtonControl::ReleaseResources() {
	Q_TextControl::ReleaseResources();
	for ( HQUVANIMATION *h : { &pressedAnimation, &hoverAnimation, &pressedHoverAnimation } ) {
		Q_UVAnimation::Release( *h );
		*h = nullptr;
	}
	// The parts must not keep pointing at the animations released above.
	pressed.SetAnimation( nullptr );
	hover.SetAnimation( nullptr );
	pressedHover.SetAnimation( nullptr );
	pressedImage = hoverImage = pressedHoverImage = -1;
}

void Q_ButtonControl::SetCurrentTime( uint32_t ms ) {
	Q_TextControl::SetCurrentTime( ms );
	// A hover picture replaces the pressed one unless keepImageOnHover is set, and while replaced
	// the pressed animation gets no time.
	if ( down && ( !hovered || keepImageOnHover ) ) {
		pressed.GetAnimator().Update( ms );
	}
	if ( hovered ) {
		( down ? pressedHover : hover ).GetAnimator().Update( ms );
	}
}

void Q_ButtonControl::SetColor( const Q_Color &c ) {
	Q_TextControl::SetColor( c );
	// The pressed picture shows the main colour while enabled and the secondary one while
	// disabled. The hover pictures are left out, as they take the highlight colour.
	if ( !disabled ) {
		pressed.SetColor( c );
	}
}

void Q_ButtonControl::SetSecondaryColor( const Q_Color &c ) {
	Q_TextControl::SetSecondaryColor( c );
	if ( disabled ) {
		pressed.SetColor( c );
	}
}

void Q_ButtonControl::Draw() {
	// The down state picks the pair, the hover state picks from it. Down and hovered queues
	// pressedHover alone, or pressed with pressedHover over it when keepImageOnHover is set. A
	// disabled button shows its plain picture even under the mouse. The text is queued last and so
	// lies on top.
	Q_ControlPart &picture = down ? pressed : background;
	Q_ControlPart &overlay = down ? pressedHover : hover;
	if ( !hovered || keepImageOnHover || disabled ) {
		picture.Queue();
	}
	if ( hovered && !disabled ) {
		overlay.Queue();
	}
	DrawLines();
}

void Q_ButtonControl::UpdateLayout() {
	background.UpdateLayout();
	pressed.UpdateLayout();
	hover.UpdateLayout();
	pressedHover.UpdateLayout();
	Layout();
}

void Q_ButtonControl::Enable() {
	if ( disabled ) {
		Q_TextControl::Enable();
		pressed.SetColor( color );
	}
}

void Q_ButtonControl::Disable() {
	if ( disabled ) {
		return;
	}
	Q_TextControl::Disable();
	pressed.SetColor( secondaryColor );
	// A held push button comes up without a click, while a toggle keeps its state.
	if ( down && !toggle ) {
		GoUp( 0 );
	}
}

void Q_ButtonControl::SetFocus() {
	focused = true;
	Notify( NOTIFY_BUTTON_FOCUS, 0 );
}

void Q_ButtonControl::KillFocus() {
	focused = false;
	// A push button held by the return key is let go here. The key's release then finds it up and
	// reports no click.
	if ( down && !toggle ) {
		GoUp( 0 );
	}
	Notify( NOTIFY_BUTTON_FOCUS_LOST, 0 );
}

void Q_ButtonControl::GetPressedRect( float &left, float &top, float &right, float &bottom ) const {
	// Scales about the centre, then moves by the offset. A 100 by 40 button at (10, 20) with scale
	// 0.9 and offset (1, 2) becomes 90 by 36, with its left at 10 + 5 + 1 = 16, top at 20 + 2 + 2
	// = 24, right at 106 and bottom at 60.
	const float w = width * pressScaleX, h = height * pressScaleY;
	left = position.x + ( width - w ) / 2.0f + pressOffsetX;
	top = position.y + ( height - h ) / 2.0f + pressOffsetY;
	right = left + w;
	bottom = top + h;
}

bool Q_ButtonControl::HitTest( float x, float y ) const {
	// Only a toggle that stays down is tested against its shrunken picture. A held push button
	// keeps its full rectangle, so a click near the edge is not lost because the picture moved
	// away.
	if ( toggle && down && pressShift ) {
		float l, t, r, b;
		GetPressedRect( l, t, r, b );
		return x >= l && x <= r && y >= t && y <= b;
	}
	return Q_Control::HitTest( x, y );
}

bool Q_ButtonControl::IntersectsRect( float left, float top, float right, float bottom ) const {
	if ( toggle && down && pressShift ) {
		float l, t, r, b;
		GetPressedRect( l, t, r, b );
		// Rectangles that merely touch count as intersecting.
		return !( r < left || l > right || b < top || t > bottom );
	}
	return Q_Control::IntersectsRect( left, top, right, bottom );
}

void Q_ButtonControl::OnMouseEnter() {
	// The hovered state needs the highlight setting, but the notification is sent either way.
	if ( hoverHighlight ) {
		hovered = true;
	}
	Notify( NOTIFY_BUTTON_MOUSE_ENTER, 0 );
	// the window's tooltip of the button's id
	Q_Control::OnMouseEnter();
}

void Q_ButtonControl::OnMouseLeave() {
	if ( hoverHighlight ) {
		hovered = false;
	}
	Notify( NOTIFY_BUTTON_MOUSE_LEAVE, 0 );
	Q_Control::OnMouseLeave();
}

void Q_ButtonControl::GoDown( uint32_t value ) {
	// The flag is set before Layout, which reads it, and the notification goes last so that its
	// receiver finds the button in its new state. Without press shift the rectangles do not depend
	// on down and stay as they are.
	down = true;
	if ( pressShift ) {
		Layout();
	}
	Notify( NOTIFY_BUTTON_DOWN, value );
}

void Q_ButtonControl::GoUp( uint32_t value ) {
	down = false;
	if ( pressShift ) {
		Layout();
	}
	Notify( NOTIFY_BUTTON_UP, value );
}

bool Q_ButtonControl::OnLeftButtonDown( float, float, uint32_t modifiers ) {
	// The capture is meant to bring the button release here even when the mouse has left the
	// button by then.
	if ( owner != nullptr ) {
		owner->SetCapture( this );
	}
	if ( !down ) {
		GoDown( modifiers );
	} else if ( toggle ) {
		// A toggle changes on the press and ignores the release, so mouse and return key give it
		// down and up notifications but no click.
		GoUp( modifiers );
	}
	return true;
}

void Q_ButtonControl::OnLeftButtonUp( float x, float y, uint32_t modifiers ) {
	if ( down && !toggle ) {
		GoUp( modifiers );
		// Letting go outside the button cancels the click; the up notification has been sent by
		// then.
		if ( HitTest( x, y ) ) {
			Notify( NOTIFY_BUTTON_CLICKED, modifiers );
		}
	}
	if ( owner != nullptr ) {
		owner->ReleaseCapture();
	}
}

bool Q_ButtonControl::OnReturnKey( uint32_t modifiers ) {
	if ( !down ) {
		GoDown( modifiers );
	} else if ( toggle ) {
		GoUp( modifiers );
	}
	return true;
}

void Q_ButtonControl::OnReturnKeyUp() {
	if ( down && !toggle ) {
		GoUp( 0 );
		Notify( NOTIFY_BUTTON_CLICKED, 0 );
	}
}

// Pressing a button that is already down does nothing, a toggle included, so repeated calls send
// one notification.
void Q_ButtonControl::Press( uint32_t value ) {
	if ( !down ) {
		GoDown( value );
	}
}

void Q_ButtonControl::Release( uint32_t value, bool click ) {
	if ( down ) {
		GoUp( value );
		if ( click ) {
			Notify( NOTIFY_BUTTON_CLICKED, value );
		}
	}
}

void Q_ButtonControl::SetHoverHighlight( bool on ) {
	hoverHighlight = on;
	// Cleared here because OnMouseLeave no longer does so once the highlight is off, and the
	// button would stay hovered.
	if ( !on ) {
		hovered = false;
	}
}

void Q_ButtonControl::SetPressShift( bool on, float ox, float oy, float sx, float sy ) {
	pressShift = on;
	pressOffsetX = ox;
	pressOffsetY = oy;
	pressScaleX = sx;
	pressScaleY = sy;
	// Laid out at once, since the button may be down at this moment.
	Layout();
}

void Q_ButtonControl::SetHighlightColor( const Q_Color &c ) {
	highlightColor = c;
	hover.SetColor( c );
	pressedHover.SetColor( c );
}

void Q_ButtonControl::SetPressedImage( int32_t index ) {
	Q_SetPartImage( pressed, pressedAnimation, pressedImage, index );
}
void Q_ButtonControl::SetHoverImage( int32_t index ) {
	Q_SetPartImage( hover, hoverAnimation, hoverImage, index );
}
void Q_ButtonControl::SetPressedHoverImage( int32_t index ) {
	Q_SetPartImage( pressedHover, pressedHoverAnimation, pressedHoverImage, index );
}

/*
================
Q_ButtonControl::Layout

The four pictures take the pressed rectangle while down with press shift, else the control's rectangle.
================
*/
void Q_ButtonControl::Layout() {
	Q_TextControl::Layout();
	float l = position.x, t = position.y, r = position.x + width, b = position.y + height;
	if ( down && pressShift ) {
		GetPressedRect( l, t, r, b );
	}
	// Hidden pictures are placed as well, so a change of hover state needs no new layout.
	for ( Q_ControlPart *part : { &background, &pressed, &hover, &pressedHover } ) {
		part->SetPosition( l, t );
		part->SetSize( r - l, b - t );
	}
}

void Q_ButtonControl::PositionLines() {
	Q_TextControl::PositionLines();
	if ( !down || !pressShift ) {
		return;
	}
	float l, t, r, b;
	GetPressedRect( l, t, r, b );
	// The text is moved by the offset but not scaled, and clipped to the pressed rectangle less
	// its margins. When the margins leave no room the clip rectangle is not touched.
	l += horizontalMargin;
	r -= horizontalMargin;
	t += verticalMargin;
	b -= verticalMargin;
	for ( Q_TextLine &line : lines ) {
		line.SetPosition( line.GetX() + pressOffsetX, line.GetY() + pressOffsetY );
		if ( l < r && t < b ) {
			line.SetClipRect( Q_Rect( l, t, r, b ) );
		}
	}
}
