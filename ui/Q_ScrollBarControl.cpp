/*
 * Runs a scroll bar made of a track, two arrows and a thumb, with separate parts for the pressed
 * arrows and the dragged thumb. Input never moves the thumb directly: presses, repeats and drags
 * become Scroll calls to the owner, and the thumb moves when SetScrollPosition is called. That
 * method stores a fraction from 0 to 1 and derives the thumb rectangle, which later hit tests and
 * drags use. Geometry setters end in PlaceParts, which also places the thumb again. SetCurrentTime
 * must be called regularly, since it drives both the animations and the repeat of a held arrow.
 */
#include "ui/Q_ScrollBarControl.h"

#include <cmath>
#include <initializer_list>

#include "ui/Q_ControlDefinitions.h"

namespace {
const Q_Color PRESSED_COLOR( 0xFFFFFFFFu );
}

Q_ScrollBarControl::Q_ScrollBarControl()
	: ownerControl( nullptr ), vertical( 0 ), snapToStep( 1 ), arrowLength( 0.0f ), thumbLength( 0.0f ),
	  thickness( 0.0f ), lastX( 0.0f ), lastY( 0.0f ), step( 0.0f ), scrollPosition( 0.0f ), backPressed( 0 ),
	  forwardPressed( 0 ), thumbDragged( 0 ), thumbRect{ 0.0f, 0.0f, 0.0f, 0.0f }, grabOffset( 0.0f ),
	  repeatStart( 0 ), repeatDelay( 0 ) {
	for ( int32_t i = 0; i < PART_COUNT; i++ ) {
		handles[i] = nullptr;
		images[i] = -1;
	}
	// Relies on the pressed and dragged parts being the last in the enumeration. They get their
	// colour here, and TintNormalParts leaves them out, so colour changes and disabling do not
	// tint them.
	for ( int32_t i = PART_BACK_PRESSED; i < PART_COUNT; i++ ) {
		parts[i].SetColor( PRESSED_COLOR );
	}
}

// The default constructor runs first so that handles are null and images -1 when the assignment
// releases what this object holds.
Q_ScrollBarControl::Q_ScrollBarControl( const Q_ScrollBarControl &other ) : Q_ScrollBarControl() {
	*this = other;
}

Q_ScrollBarControl::~Q_ScrollBarControl() {
	ReleaseResources();
}

/*
================
Q_ScrollBarControl::operator=

The base, the parts, settings and state; then references of its own to the other's images.
================
*/
Q_ScrollBarControl &Q_ScrollBarControl::operator=( const Q_ScrollBarControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Own references are given up before the parts are overwritten. With every index at -1, the
	// SetPartImage loop at the end sees each real image as a change and acquires a separate
	// reference, so either bar can be destroyed without releasing the other's images.
	ReleaseResources();
	for ( int32_t i = 0; i < PART_COUNT; i++ ) {
		parts[i] = other.parts[i];
		images[i] = -1;
	}
	ownerControl = other.ownerControl;
	vertical = other.vertical;
	snapToStep = other.snapToStep;
	arrowLength = other.arrowLength;
	thumbLength = other.thumbLength;
	thickness = other.thickness;
	lastX = other.lastX;
	lastY = other.lastY;
	step = other.step;
	scrollPosition = other.scrollPosition;
	backPressed = other.backPressed;
	forwardPressed = other.forwardPressed;
	thumbDragged = other.thumbDragged;
	for ( int32_t i = 0; i < 4; i++ ) {
		thumbRect[i] = other.thumbRect[i];
	}
	grabOffset = other.grabOffset;
	repeatStart = other.repeatStart;
	repeatDelay = other.repeatDelay;
	for ( int32_t i = 0; i < PART_COUNT; i++ ) {
		SetPartImage( i, other.images[i] );
	}
	return *this;
}

void Q_ScrollBarControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	// The type is checked before the cast, as the definition pointer is of the base type.
	if ( definition == nullptr || definition->GetType() != CONTROL_SCROLL_BAR ) {
		return;
	}
	const Q_ScrollBarDefinition &d = *static_cast<Q_ScrollBarDefinition *>( definition );
	// Orientation comes before thickness: SetThickness calls SetSize, which uses it to choose the
	// side to replace. A 200 by 300 bar with thickness 16 becomes 16 by 300 when vertical, 200 by
	// 16 when horizontal.
	SetVertical( d.Vertical != 0 );
	snapToStep = d.SnapToStep;
	SetArrowLength( d.ArrowLength );
	SetThumbLength( d.ThumbLength );
	SetThickness( d.Thickness );
	SetTrackImage( d.TrackImageId );
	SetBackArrowImage( d.BackArrowImageId );
	SetForwardArrowImage( d.ForwardArrowImageId );
	SetThumbImage( d.ThumbImageId );
	SetBackArrowPressedImage( d.BackArrowPressedImageId );
	SetForwardArrowPressedImage( d.ForwardArrowPressedImageId );
	SetThumbPressedImage( d.ThumbPressedImageId );
	// The setters place the parts only when a value changes, so this covers a definition whose
	// values all equal the current ones.
	PlaceParts();
}

void Q_ScrollBarControl::ReleaseResources() {
	for ( int32_t i = 0; i < PART_COUNT; i++ ) {
		Q_UVAnimation::Release( handles[i] );
		handles[i] = nullptr;
		images[i] = -1;
		parts[i].SetAnimation( nullptr );
	}
}

void Q_ScrollBarControl::SetPartImage( int32_t which, int32_t index ) {
	// An unchanged index keeps its reference. A negative index means no image: the old one is
	// released and the part is left with a null animation.
	if ( images[which] == index ) {
		return;
	}
	Q_UVAnimation::Release( handles[which] );
	handles[which] = nullptr;
	images[which] = index;
	if ( index >= 0 ) {
		handles[which] = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	parts[which].SetAnimation( handles[which] );
}

/*
================
Q_ScrollBarControl::SetCurrentTime

A held arrow repeats while the pointer stays on it: the delay is 400 ms after the press, then 100 ms.
================
*/
void Q_ScrollBarControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	parts[PART_TRACK].GetAnimator().Update( ms );
	if ( backPressed ) {
		parts[PART_BACK_PRESSED].GetAnimator().Update( ms );
		// The unsigned difference stays right when the clock wraps. After a press at 1000 the
		// first repeat needs a time above 1400, say 1401, and the next one above 1501. A late call
		// scrolls once, with no catching up. While the pointer is off the arrow the timer is not
		// restarted, so coming back after the delay scrolls at the next update.
		if ( IsOnBackArrow( lastX, lastY ) && ms - repeatStart > repeatDelay ) {
			Scroll( SCROLL_BACK, 0.0f );
			repeatStart = ms;
			repeatDelay = 100;
		}
	} else {
		parts[PART_BACK].GetAnimator().Update( ms );
	}
	if ( forwardPressed ) {
		parts[PART_FORWARD_PRESSED].GetAnimator().Update( ms );
		if ( IsOnForwardArrow( lastX, lastY ) && ms - repeatStart > repeatDelay ) {
			Scroll( SCROLL_FORWARD, 0.0f );
			repeatStart = ms;
			repeatDelay = 100;
		}
	} else {
		parts[PART_FORWARD].GetAnimator().Update( ms );
	}
	parts[thumbDragged ? PART_THUMB_DRAGGED : PART_THUMB].GetAnimator().Update( ms );
}

void Q_ScrollBarControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	PlaceParts();
}

void Q_ScrollBarControl::SetSize( float w, float h ) {
	// The size across the bar is always the thickness; the caller's value for that side is
	// ignored.
	if ( vertical ) {
		Q_Control::SetSize( thickness, h );
	} else {
		Q_Control::SetSize( w, thickness );
	}
	PlaceParts();
}

void Q_ScrollBarControl::TintNormalParts( const Q_Color &c ) {
	parts[PART_TRACK].SetColor( c );
	parts[PART_BACK].SetColor( c );
	parts[PART_FORWARD].SetColor( c );
	parts[PART_THUMB].SetColor( c );
}

void Q_ScrollBarControl::SetColor( const Q_Color &c ) {
	// Stored even while disabled, so that Enable can apply it later.
	color = c;
	if ( !disabled ) {
		TintNormalParts( c );
	}
}

void Q_ScrollBarControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		TintNormalParts( c );
	}
}

void Q_ScrollBarControl::Enable() {
	if ( disabled ) {
		disabled = false;
		TintNormalParts( color );
	}
}

void Q_ScrollBarControl::Disable() {
	if ( !disabled ) {
		disabled = true;
		TintNormalParts( secondaryColor );
		// Dropping the held states stops an arrow from repeating and a drag from continuing after
		// the bar is disabled.
		backPressed = forwardPressed = thumbDragged = 0;
	}
}

void Q_ScrollBarControl::Draw() {
	parts[PART_TRACK].Queue();
	// Each pressed part replaces its normal one, so four parts are queued whatever the state.
	parts[backPressed ? PART_BACK_PRESSED : PART_BACK].Queue();
	parts[forwardPressed ? PART_FORWARD_PRESSED : PART_FORWARD].Queue();
	parts[thumbDragged ? PART_THUMB_DRAGGED : PART_THUMB].Queue();
}

void Q_ScrollBarControl::UpdateLayout() {
	for ( Q_ControlPart &p : parts ) {
		p.UpdateLayout();
	}
}

void Q_ScrollBarControl::SetVertical( bool on ) {
	const uint8_t v = on ? 1 : 0;
	if ( v != vertical ) {
		vertical = v;
		PlaceParts();
	}
}

void Q_ScrollBarControl::SetArrowLength( float length ) {
	if ( length != arrowLength ) {
		arrowLength = length;
		PlaceParts();
	}
}

void Q_ScrollBarControl::SetThumbLength( float length ) {
	if ( length != thumbLength ) {
		thumbLength = length;
		PlaceParts();
	}
}

void Q_ScrollBarControl::SetThickness( float value ) {
	if ( value == thickness ) {
		return;
	}
	thickness = value;
	SetSize( width, height );
}

// Lays the parts out along the bar from its position, size and arrow length. A vertical bar 200
// high with arrows of 16 has its track from y + 16, 168 long, and its forward arrow at y + 184.
// Normal and pressed parts share a rectangle, so a press changes the picture without moving it.
void Q_ScrollBarControl::PlaceParts() {
	const float x = position.x, y = position.y;
	if ( vertical ) {
		parts[PART_TRACK].SetPosition( x, y + arrowLength );
		parts[PART_TRACK].SetSize( width, height - 2.0f * arrowLength );
		for ( int32_t i : { PART_BACK, PART_BACK_PRESSED } ) {
			parts[i].SetPosition( x, y );
			parts[i].SetSize( width, arrowLength );
		}
		for ( int32_t i : { PART_FORWARD, PART_FORWARD_PRESSED } ) {
			parts[i].SetPosition( x, y + height - arrowLength );
			parts[i].SetSize( width, arrowLength );
		}
	} else {
		parts[PART_TRACK].SetPosition( x + arrowLength, y );
		parts[PART_TRACK].SetSize( width - 2.0f * arrowLength, height );
		for ( int32_t i : { PART_BACK, PART_BACK_PRESSED } ) {
			parts[i].SetPosition( x, y );
			parts[i].SetSize( arrowLength, height );
		}
		for ( int32_t i : { PART_FORWARD, PART_FORWARD_PRESSED } ) {
			parts[i].SetPosition( x + width - arrowLength, y );
			parts[i].SetSize( arrowLength, height );
		}
	}
	// Passing the current fraction again recomputes the thumb rectangle for the new geometry; the
	// fraction itself does not change.
	SetScrollPosition( scrollPosition );
	for ( int32_t i : { PART_THUMB, PART_THUMB_DRAGGED } ) {
		if ( vertical ) {
			parts[i].SetSize( width, thumbLength );
		} else {
			parts[i].SetSize( thumbLength, height );
		}
	}
}

void Q_ScrollBarControl::SetScrollPosition( float value ) {
	// Written as a negated test so that NaN also becomes 0.
	if ( !( value >= 0.0f ) ) {
		value = 0.0f;
	} else if ( value > 1.0f ) {
		value = 1.0f;
	}
	scrollPosition = value;
	// Maps the fraction to a place along the bar, past the first arrow. The rectangle is left,
	// top, right, bottom. The owner is not told, so it can call this from OnScroll without
	// starting another round.
	const float start = StartAlong() + arrowLength + value * Travel();
	if ( vertical ) {
		thumbRect[0] = position.x;
		thumbRect[1] = start;
		thumbRect[2] = position.x + width;
		thumbRect[3] = start + thumbLength;
	} else {
		thumbRect[0] = start;
		thumbRect[1] = position.y;
		thumbRect[2] = start + thumbLength;
		thumbRect[3] = position.y + height;
	}
	parts[PART_THUMB].SetPosition( thumbRect[0], thumbRect[1] );
	parts[PART_THUMB_DRAGGED].SetPosition( thumbRect[0], thumbRect[1] );
}

float Q_ScrollBarControl::GetScrollPosition() const {
	// Only the returned value is snapped; the stored one keeps the thumb where it was put. Exactly
	// 1 skips the snap, so the end is reported as 1 whatever the step.
	if ( snapToStep && scrollPosition != 1.0f ) {
		return Q_SnapToStep( scrollPosition, step );
	}
	return scrollPosition;
}

// The value carries a fraction for SCROLL_TO; the arrow modes pass 0. Without an owner, input has
// no effect on the position.
void Q_ScrollBarControl::Scroll( int32_t mode, float value ) {
	if ( ownerControl != nullptr ) {
		ownerControl->OnScroll( *this, mode, value );
	}
}

void Q_ScrollBarControl::StepForward() {
	// Exact comparison works because SetScrollPosition clamps to exactly 0 or 1. At the end the
	// owner is not called.
	if ( scrollPosition != 1.0f ) {
		Scroll( SCROLL_FORWARD, 0.0f );
	}
}

void Q_ScrollBarControl::StepBack() {
	if ( scrollPosition != 0.0f ) {
		Scroll( SCROLL_BACK, 0.0f );
	}
}

bool Q_ScrollBarControl::IsOnBackArrow( float x, float y ) const {
	const float l = position.x, t = position.y;
	const float r = vertical ? l + width : l + arrowLength;
	const float b = vertical ? t + arrowLength : t + height;
	// Edges are inclusive. Where the two arrows meet or overlap, a press counts as the back arrow
	// because it is tested first.
	return x >= l && x <= r && y >= t && y <= b;
}

bool Q_ScrollBarControl::IsOnForwardArrow( float x, float y ) const {
	const float r = position.x + width, b = position.y + height;
	const float l = vertical ? position.x : r - arrowLength;
	const float t = vertical ? b - arrowLength : position.y;
	return x >= l && x <= r && y >= t && y <= b;
}

bool Q_ScrollBarControl::OnLeftButtonDown( float x, float y, uint32_t modifiers ) {
	lastX = x;
	lastY = y;
	if ( IsOnBackArrow( x, y ) ) {
		backPressed = 1;
		Scroll( SCROLL_BACK, 0.0f );
		// Uses the time of the last SetCurrentTime, the same clock the repeat test measures
		// against.
		repeatStart = currentTime;
		repeatDelay = 400;
	} else if ( IsOnForwardArrow( x, y ) ) {
		forwardPressed = 1;
		Scroll( SCROLL_FORWARD, 0.0f );
		repeatStart = currentTime;
		repeatDelay = 400;
	} else {
		// Any press off the arrows starts a drag, on the bare track too. It must be set before the
		// OnMouseMove call below, which scrolls only while dragging.
		thumbDragged = 1;
		if ( x >= thumbRect[0] && x <= thumbRect[2] && y >= thumbRect[1] && y <= thumbRect[3] ) {
			// Remembers where on the thumb it was grabbed, so the thumb does not jump under the
			// pointer when the drag starts.
			grabOffset = vertical ? y - thumbRect[1] : x - thumbRect[0];
		} else {
			// Off the thumb, half its length is taken as the grab point, which asks the owner to
			// centre the thumb on the pointer.
			grabOffset = 0.5f * ( vertical ? thumbRect[3] - thumbRect[1] : thumbRect[2] - thumbRect[0] );
			OnMouseMove( x, y, modifiers );
		}
	}
	return true;
}

void Q_ScrollBarControl::OnLeftButtonUp( float, float, uint32_t ) {
	backPressed = forwardPressed = thumbDragged = 0;
}

void Q_ScrollBarControl::OnMouseMove( float x, float y, uint32_t ) {
	// Kept even when nothing is dragged, because the arrow repeat checks this position.
	lastX = x;
	lastY = y;
	const float travel = Travel();
	if ( thumbDragged && travel > 0.0f ) {
		// The inverse of the mapping in SetScrollPosition. With StartAlong() 0, arrows 16, grab
		// offset 20 and travel 128, a pointer at 100 gives (100 - 36) / 128 = 0.5. The result can
		// fall outside 0 to 1 and is clamped only in SetScrollPosition. A travel of 0 or less is
		// skipped, which also avoids dividing by zero.
		Scroll( SCROLL_TO, ( Along( x, y ) - ( StartAlong() + grabOffset + arrowLength ) ) / travel );
	}
}
