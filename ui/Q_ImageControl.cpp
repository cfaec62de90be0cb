/*
 * Keeps one drawn part in step with the state of its control. Position and size go to both, while
 * the colour sent to the part depends on the disabled flag. SetImage releases the held animation,
 * acquires the next and hands it to the part.
 */
#include "ui/Q_ImageControl.h"

#include "ui/Q_ControlDefinitions.h"

Q_ImageControl::Q_ImageControl( const Q_ImageControl &other ) : Q_Control(), animation( nullptr ), image( -1 ) {
	*this = other;
}

/*
================
Q_ImageControl::operator=

The base copy, the part, then a reference of its own to the other's picture.
================
*/
Q_ImageControl &Q_ImageControl::operator=( const Q_ImageControl &other ) {
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	Q_UVAnimation::Release( animation );
	animation = nullptr;
	// Without -1 here, SetImage would return early for two controls with the same picture and
	// leave this one with no handle.
	image = -1;
	part = other.part;
	SetImage( other.image );
	return *this;
}

void Q_ImageControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	// The cast is valid just for this type, so the test must come first.
	if ( definition != nullptr && definition->GetType() == CONTROL_IMAGE ) {
		SetImage( static_cast<Q_ImageDefinition *>( definition )->ImageId );
	}
}

void Q_ImageControl::ReleaseResources() {
	Q_UVAnimation::Release( animation );
	animation = nullptr;
}

void Q_ImageControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	part.GetAnimator().Update( ms );
}

void Q_ImageControl::SetPosition( float x, float y ) {
	Q_Control::SetPosition( x, y );
	part.SetPosition( x, y );
}

void Q_ImageControl::SetSize( float w, float h ) {
	Q_Control::SetSize( w, h );
	part.SetSize( w, h );
}

void Q_ImageControl::SetColor( const Q_Color &c ) {
	color = c;
	// The part gets the colour for the present state; the other one is stored until Enable or
	// Disable applies it.
	if ( !disabled ) {
		part.SetColor( c );
	}
}

void Q_ImageControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		part.SetColor( c );
	}
}

void Q_ImageControl::Enable() {
	if ( disabled ) {
		disabled = false;
		part.SetColor( color );
	}
}

void Q_ImageControl::Disable() {
	if ( !disabled ) {
		disabled = true;
		part.SetColor( secondaryColor );
	}
}

void Q_ImageControl::SetImage( int32_t index ) {
	if ( index == image ) {
		return;
	}
	Q_UVAnimation::Release( animation );
	animation = nullptr;
	image = index;
	if ( index != -1 ) {
		animation = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	part.SetAnimation( animation );
}
