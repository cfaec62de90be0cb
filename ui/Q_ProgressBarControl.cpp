/*
 * Shows a bar filled to a fraction by drawing two full-size pictures, an empty and a filled one,
 * and hiding the rest of the filled one behind an invisible mask. Neither picture is cut:
 * PlaceMask moves and sizes the mask over the unfilled portion, so the setters for position, size,
 * fraction and direction call it. Draw queues the mask between the two pictures, and depth testing
 * does the hiding. The bar colour tints the empty picture, the control's own colour the filled
 * one.
 */
#include "ui/Q_ProgressBarControl.h"

#include "ui/InterfaceRenderer.h"
#include "ui/Q_ControlDefinitions.h"

Q_ProgressBarControl::Q_ProgressBarControl()
	: filledAnimation( nullptr ), emptyAnimation( nullptr ), barColor( 0.75f, 0.75f, 0.75f, 1.0f ), vertical( false ),
	  reversed( false ), filledImage( -1 ), emptyImage( -1 ), fraction( 0.75f ), maskRect() {
	filled.SetDepthTest( 1 );
	// ApplyAnimation passes the bar colour on when it differs from the stored one, so the starting
	// colour has to be put on the part here.
	empty.SetColor( barColor );
	mask.SetColor( Q_Color( 0u ) );
	mask.SetDepth( PROGRESS_MASK_DEPTH );
	// The mask's colour has zero alpha; an alpha test could discard its pixels, and with them the
	// depth that hides the filled picture.
	mask.SetAlphaTest( 0 );
	mask.SetDepthTest( 1 );
}

Q_ProgressBarControl::Q_ProgressBarControl( const Q_ProgressBarControl &other ) : Q_ProgressBarControl() {
	*this = other;
}

Q_ProgressBarControl &Q_ProgressBarControl::operator=( const Q_ProgressBarControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Sets both stored indices to -1, so that SetImageOf below sees a used index as new and takes
	// a handle for this object instead of leaving the other's in the copied part.
	ReleaseResources();
	filled = other.filled;
	empty = other.empty;
	mask = other.mask;
	barColor = other.barColor;
	vertical = other.vertical;
	reversed = other.reversed;
	fraction = other.fraction;
	for ( int i = 0; i < 4; i++ ) {
		maskRect[i] = other.maskRect[i];
	}
	SetFilledImage( other.filledImage );
	SetEmptyImage( other.emptyImage );
	return *this;
}

void Q_ProgressBarControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	if ( definition == nullptr || definition->GetType() != CONTROL_PROGRESS_BAR ) {
		return;
	}
	const Q_ProgressBarDefinition *d = static_cast<const Q_ProgressBarDefinition *>( definition );
	SetVertical( d->Vertical != 0 );
	SetReversed( d->Reversed != 0 );
	SetFilledImage( d->FilledImageId );
	SetEmptyImage( d->EmptyImageId );
}

void Q_ProgressBarControl::ReleaseResources() {
	Q_UVAnimation::Release( filledAnimation );
	Q_UVAnimation::Release( emptyAnimation );
	filledAnimation = emptyAnimation = nullptr;
	filledImage = emptyImage = -1;
	filled.SetAnimation( nullptr );
	empty.SetAnimation( nullptr );
}

void Q_ProgressBarControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	empty.GetAnimator().Update( ms );
	filled.GetAnimator().Update( ms );
}

void Q_ProgressBarControl::ApplyAnimation( float at ) {
	Q_Control::ApplyAnimation( at );
	Q_Color bar( 0u );
	if ( definition != nullptr ) {
		definition->EvaluateExtraColor( 0, at, bar );
	}
	if ( !( bar == barColor ) ) {
		barColor = bar;
		empty.SetColor( bar );
	}
}

void Q_ProgressBarControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	filled.SetPosition( x, y );
	empty.SetPosition( x, y );
	PlaceMask();
}

void Q_ProgressBarControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	filled.SetSize( w, h );
	empty.SetSize( w, h );
	PlaceMask();
}

void Q_ProgressBarControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		filled.SetColor( c );
	}
}

void Q_ProgressBarControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		filled.SetColor( c );
	}
}

// The mask has no colour of its own: it is queued whenever a part of the bar is unfilled.
void Q_ProgressBarControl::Draw() {
	empty.Queue();
	// At 1 the mask would have no extent, so it is left out.
	if ( fraction < 1.0f ) {
		g_InterfaceDrawList.Append( &mask );
	}
	filled.Queue();
}

void Q_ProgressBarControl::UpdateLayout() {
	filled.UpdateLayout();
	empty.UpdateLayout();
	mask.UpdateLayout();
	PlaceMask();
}

void Q_ProgressBarControl::Enable() {
	if ( disabled ) {
		disabled = false;
		filled.SetColor( color );
	}
}

void Q_ProgressBarControl::Disable() {
	if ( !disabled ) {
		disabled = true;
		filled.SetColor( secondaryColor );
	}
}

void Q_ProgressBarControl::SetFraction( float value ) {
	// The negated test also sends a value that is not a number to 0; above the range, 1.7 becomes
	// 1.
	if ( !( value >= 0.0f ) ) {
		value = 0.0f;
	} else if ( value > 1.0f ) {
		value = 1.0f;
	}
	if ( value != fraction ) {
		fraction = value;
		PlaceMask();
	}
}

void Q_ProgressBarControl::SetVertical( bool on ) {
	if ( on != vertical ) {
		vertical = on;
		PlaceMask();
	}
}

void Q_ProgressBarControl::SetReversed( bool on ) {
	if ( on != reversed ) {
		reversed = on;
		PlaceMask();
	}
}

static void SetImageOf( int32_t index, int32_t &stored, HQUVANIMATION &handle, Q_ControlPart &part ) {
	if ( index == stored ) {
		return;
	}
	Q_UVAnimation::Release( handle );
	handle = nullptr;
	stored = index;
	// Any negative index means no picture: the handle stays null and the part is cleared with it.
	if ( index >= 0 ) {
		handle = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	part.SetAnimation( handle );
}

void Q_ProgressBarControl::SetFilledImage( int32_t index ) {
	SetImageOf( index, filledImage, filledAnimation, filled );
}

void Q_ProgressBarControl::SetEmptyImage( int32_t index ) {
	SetImageOf( index, emptyImage, emptyAnimation, empty );
}

void Q_ProgressBarControl::GetMaskRect( float &x, float &y, float &w, float &h ) const {
	x = maskRect[0];
	y = maskRect[1];
	w = maskRect[2];
	h = maskRect[3];
}

/*
================
Q_ProgressBarControl::PlaceMask

The unfilled portion: after the filled one, or at the start when reversed. Nothing for a bar of no extent.
================
*/
void Q_ProgressBarControl::PlaceMask() {
	// The old mask stays in place here. Fraction and direction are stored before this call, and
	// SetSize comes back here once there is an extent.
	if ( !( width > 0.0f ) || !( height > 0.0f ) ) {
		return;
	}
	float x = position.x, y = position.y, w = width, h = height;
	if ( !vertical ) {
		// With x at 0.2, a width of 0.4 and a fraction of 0.75 this is 0.3: the mask starts at 0.5
		// and is 0.1 wide. Reversed, it starts at 0.2 and the filled picture shows from 0.3 to
		// 0.6.
		const float c = width * fraction;
		w = width - c;
		x = reversed ? position.x : position.x + c;
	} else {
		const float c = height * fraction;
		h = height - c;
		y = reversed ? position.y : position.y + c;
	}
	maskRect[0] = x;
	maskRect[1] = y;
	maskRect[2] = w;
	maskRect[3] = h;
	mask.SetPosition( x, y );
	mask.SetSize( w, h );
}
