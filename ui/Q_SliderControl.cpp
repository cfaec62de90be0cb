/*
 * Turns presses and drags along a track into one of a number of evenly spaced values, and draws
 * the track with a thumb at the matching spot. A press sets the dragging flag and takes the
 * window's mouse capture; pointer moves are then turned into a value for SetValue, and PlaceThumb
 * turns the value back into coordinates. PlaceThumb also computes thumbRect, which hit tests and
 * presses read, so a change to the geometry has to be followed by PlaceThumb.
 */
#include "ui/Q_SliderControl.h"

#include "base/Q_Math.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

Q_SliderControl::Q_SliderControl()
	: trackAnimation( nullptr ), thumbAnimation( nullptr ), draggedThumbAnimation( nullptr ), vertical( false ),
	  trackLength( 0.0f ), valueCount( 0 ), thumbWidth( 0.0f ), thumbHeight( 0.0f ), thumbOffset( 0.0f ),
	  trackImage( -1 ), thumbImage( -1 ), draggedThumbImage( -1 ), dragging( false ), value( 0 ) {}

// Runs the default constructor first so that operator= finds null handles and -1 indexes when it
// releases the old pictures, not indeterminate ones.
Q_SliderControl::Q_SliderControl( const Q_SliderControl &other ) : Q_SliderControl() {
	*this = other;
}

/*
================
Q_SliderControl::operator=

The base copy, the parts and settings, then references of its own to the other's pictures.
================
*/
Q_SliderControl &Q_SliderControl::operator=( const Q_SliderControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Has to run before the image setters: it gives up the pictures held so far and puts the
	// indexes back to -1, so the setters start from an empty state.
	ReleaseResources();
	track = other.track;
	thumb = other.thumb;
	draggedThumb = other.draggedThumb;
	vertical = other.vertical;
	trackLength = other.trackLength;
	valueCount = other.valueCount;
	thumbWidth = other.thumbWidth;
	thumbHeight = other.thumbHeight;
	thumbOffset = other.thumbOffset;
	dragging = other.dragging;
	value = other.value;
	thumbRect = other.thumbRect;
	SetTrackImage( other.trackImage );
	SetThumbImage( other.thumbImage );
	SetDraggedThumbImage( other.draggedThumbImage );
	return *this;
}

void Q_SliderControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	if ( definition == nullptr || definition->GetType() != CONTROL_SLIDER ) {
		return;
	}
	const Q_SliderDefinition *d = static_cast<const Q_SliderDefinition *>( definition );
	SetVertical( d->Vertical != 0 );
	SetTrackLength( d->TrackLength );
	// The sign is tested before the cast, which would turn a count of -3 into 4294967293.
	SetValueCount( d->PositionCount > 0 ? static_cast<uint32_t>( d->PositionCount ) : 1u );
	SetThumbWidth( d->ThumbWidth );
	SetThumbHeight( d->ThumbHeight );
	SetThumbOffset( d->ThumbOffset );
	SetTrackImage( d->TrackImageId );
	SetThumbImage( d->ThumbImageId );
	SetDraggedThumbImage( d->DraggedThumbImageId );
}

void Q_SliderControl::ReleaseResources() {
	Q_UVAnimation::Release( trackAnimation );
	Q_UVAnimation::Release( thumbAnimation );
	Q_UVAnimation::Release( draggedThumbAnimation );
	trackAnimation = thumbAnimation = draggedThumbAnimation = nullptr;
	trackImage = thumbImage = draggedThumbImage = -1;
	track.SetAnimation( nullptr );
	thumb.SetAnimation( nullptr );
	draggedThumb.SetAnimation( nullptr );
}

// Only the thumb picture in use is advanced; the other one waits until a drag starts or ends.
void Q_SliderControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	track.GetAnimator().Update( ms );
	( dragging ? draggedThumb : thumb ).GetAnimator().Update( ms );
}

void Q_SliderControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	track.SetPosition( x, y );
	PlaceThumb();
}

void Q_SliderControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	track.SetSize( w, h );
	PlaceThumb();
}

void Q_SliderControl::TintParts( const Q_Color &c ) {
	track.SetColor( c );
	thumb.SetColor( c );
	draggedThumb.SetColor( c );
}

// The colour is stored even while disabled, so that Enable can put it back; until then the parts
// keep the secondary colour.
void Q_SliderControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		TintParts( c );
	}
}

void Q_SliderControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		TintParts( c );
	}
}

void Q_SliderControl::Draw() {
	track.Queue();
	( dragging ? draggedThumb : thumb ).Queue();
}

void Q_SliderControl::UpdateLayout() {
	track.UpdateLayout();
	thumb.UpdateLayout();
	draggedThumb.UpdateLayout();
	PlaceThumb();
}

void Q_SliderControl::Enable() {
	if ( disabled ) {
		disabled = false;
		TintParts( color );
	}
}

// Also ends a running drag, so a slider disabled under the pointer does not keep the window's
// capture.
void Q_SliderControl::Disable() {
	if ( !disabled ) {
		disabled = true;
		TintParts( secondaryColor );
		StopDragging();
	}
}

void Q_SliderControl::SetFocus() {
	focused = true;
	Notify( NOTIFY_SLIDER_FOCUS, 0 );
}

void Q_SliderControl::KillFocus() {
	focused = false;
	Notify( NOTIFY_SLIDER_FOCUS_LOST, 0 );
}

bool Q_SliderControl::HitTest( float x, float y ) const {
	return Q_Control::HitTest( x, y ) ||
		   ( x >= thumbRect.left && x <= thumbRect.right && y >= thumbRect.top && y <= thumbRect.bottom );
}

bool Q_SliderControl::OnLeftButtonDown( float x, float y, uint32_t modifiers ) {
	// A press on the thumb leaves the value alone, so grabbing it off its centre causes no jump
	// until the pointer moves.
	if ( x >= thumbRect.left && x <= thumbRect.right && y >= thumbRect.top && y <= thumbRect.bottom ) {
		dragging = true;
	} else if ( HitTest( x, y ) ) {
		// Set before the call, since OnMouseMove returns at once unless a drag is running.
		dragging = true;
		OnMouseMove( x, y, modifiers );
	} else {
		return false;
	}
	if ( owner != nullptr ) {
		owner->SetCapture( this );
	}
	return true;
}

void Q_SliderControl::StopDragging() {
	const bool was = dragging;
	dragging = false;
	// Capture that now belongs to another control is left alone.
	if ( was && owner != nullptr && owner->GetCapture() == this ) {
		owner->ReleaseCapture();
	}
}

void Q_SliderControl::OnLeftButtonUp( float, float, uint32_t ) {
	dragging = false;
	if ( owner != nullptr && owner->GetCapture() == this ) {
		owner->ReleaseCapture();
	}
}

/*
================
Q_SliderControl::OnMouseMove

The value under the point while dragging; a track of no length changes nothing.
================
*/
void Q_SliderControl::OnMouseMove( float x, float y, uint32_t ) {
	if ( !dragging ) {
		return;
	}
	const float point = vertical ? y : x;
	const float length = vertical ? height : width;
	const float origin = vertical ? position.y : position.x;
	const float travel = length * trackLength;
	if ( !( travel > 0.0f ) ) {
		return;
	}
	// The track is centred, so half of the unused length lies at each end. With origin 0.1, length
	// 0.4 and a track length of 0.5 the travel is 0.2, start is 0.2 and end is 0.4; points outside
	// that span give the first or the last value.
	const float start = origin + length * ( 1.0f - trackLength ) * 0.5f;
	const float end = origin + length - length * ( 1.0f - trackLength ) * 0.5f;
	uint32_t	v = 0;
	if ( point <= start ) {
		v = 0;
	} else if ( point >= end ) {
		v = valueCount > 0 ? valueCount - 1 : 0;
	} else {
		const float	  steps = static_cast<float>( valueCount > 0 ? valueCount - 1 : 0 );
		const int32_t rounded = FloatToIntCurrentMode( ( point - start ) / travel * steps + 0.5f );
		v = rounded > 0 ? static_cast<uint32_t>( rounded ) : 0u;
	}
	SetValue( v );
}

// Keeps value within 0 to valueCount - 1 and moves the thumb only on a real change, so moves
// within one step place nothing again.
void Q_SliderControl::SetValue( uint32_t v ) {
	const uint32_t last = valueCount > 0 ? valueCount - 1 : 0;
	if ( v > last ) {
		v = last;
	}
	if ( v != value ) {
		value = v;
		PlaceThumb();
	}
}

void Q_SliderControl::SetValueCount( uint32_t count ) {
	valueCount = count > 0 ? count : 1u;
	if ( value >= valueCount ) {
		value = valueCount - 1;
		PlaceThumb();
	}
}

void Q_SliderControl::SetVertical( bool on ) {
	if ( on != vertical ) {
		vertical = on;
		PlaceThumb();
	}
}

void Q_SliderControl::SetTrackLength( float fraction ) {
	// The negated test also sends a NaN to 0, which a plain test for less than 0 would let
	// through.
	if ( !( fraction >= 0.0f ) ) {
		fraction = 0.0f;
	} else if ( fraction > 1.0f ) {
		fraction = 1.0f;
	}
	if ( fraction != trackLength ) {
		trackLength = fraction;
		PlaceThumb();
	}
}

void Q_SliderControl::SetThumbWidth( float w ) {
	if ( w != thumbWidth ) {
		thumbWidth = w;
		thumb.SetWidth( w );
		draggedThumb.SetWidth( w );
		PlaceThumb();
	}
}

void Q_SliderControl::SetThumbHeight( float h ) {
	if ( h != thumbHeight ) {
		thumbHeight = h;
		thumb.SetHeight( h );
		draggedThumb.SetHeight( h );
		PlaceThumb();
	}
}

void Q_SliderControl::SetThumbOffset( float offset ) {
	if ( !( offset >= -1.0f ) ) {
		offset = -1.0f;
	} else if ( offset > 1.0f ) {
		offset = 1.0f;
	}
	if ( offset != thumbOffset ) {
		thumbOffset = offset;
		PlaceThumb();
	}
}

void Q_SliderControl::SetTrackImage( int32_t index ) {
	Q_SetPartImage( track, trackAnimation, trackImage, index );
}

void Q_SliderControl::SetThumbImage( int32_t index ) {
	Q_SetPartImage( thumb, thumbAnimation, thumbImage, index );
}

void Q_SliderControl::SetDraggedThumbImage( int32_t index ) {
	Q_SetPartImage( draggedThumb, draggedThumbAnimation, draggedThumbImage, index );
}

/*
================
Q_SliderControl::PlaceThumb

The thumb's centre from the start of the track span to its end in N - 1 equal steps.
================
*/
void Q_SliderControl::PlaceThumb() {
	const float t = trackLength;
	const float v = static_cast<float>( value );
	const float steps = valueCount > 1 ? static_cast<float>( valueCount - 1 ) : 0.0f;
	float		left, top;
	if ( !vertical ) {
		// Example with x 0.1, width 0.4, t 0.5, five values, a thumb 0.02 wide and value 2: 0.1 +
		// 0.1 - 0.01 + 2 * 0.05 gives left 0.29, so the centre is at 0.30, the middle of the
		// control. With a single value steps is 0, the division is skipped and the thumb stays at
		// the start of the span.
		left = position.x + width * ( 1.0f - t ) * 0.5f - thumbWidth * 0.5f + ( steps > 0.0f ? t * width / steps * v : 0.0f );
		top = position.y + ( height - thumbHeight ) * 0.5f + thumbOffset;
	} else {
		left = position.x + ( width - thumbWidth ) * 0.5f + thumbOffset;
		top = position.y + height * ( 1.0f - t ) * 0.5f - thumbHeight * 0.5f + ( steps > 0.0f ? t * height / steps * v : 0.0f );
	}
	thumb.SetPosition( left, top );
	draggedThumb.SetPosition( left, top );
	thumbRect = Q_Rect( left, top, left + thumbWidth, top + thumbHeight );
}
