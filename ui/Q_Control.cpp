/*
 * Holds the state shared by the controls and links each one to its definition and its owner
 * window. SetDefinition stores the pointer, ApplyDefinition copies the fixed settings and looks up
 * the strings, and ApplyAnimation feeds the values for a given time through the setters. Events
 * leave through Notify, which runs the definition's bindings before telling the window.
 */
#include "ui/Q_Control.h"

#include <cmath>

#include "base/Q_Frustum.h"
#include "base/Q_Math.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "ui/UiWindow.h"

Q_Control::Q_Control()
	: definition( nullptr ), owner( nullptr ), uniqueId( -1 ), id( -1 ), tag( 0 ), mouseTransparent( false ),
	  tooltipId( -1 ), position( 0.0f, 0.0f, 0.0001f, 1.0f ), width( 0.0f ), height( 0.0f ), color( 0xFF000000u ),
	  secondaryColor( 0xFF000000u ), hidden( false ), disabled( false ), focused( false ), embedded( false ),
	  currentTime( 0 ) {
	strings.Init( 8, 8 );
}

// The pointer is kept, not copied, and read again by later calls, so the definition must outlive
// its use here. Null is refused and leaves the earlier definition in place.
bool Q_Control::SetDefinition( Q_ElementDefinition *d ) {
	if ( d == nullptr ) {
		return false;
	}
	definition = d;
	uniqueId = d->UniqueId;
	id = d->Id;
	return true;
}

/*
================
Q_Control::ApplyDefinition

Text ids the table does not hold are skipped; without a table the strings stay as they are.
================
*/
void Q_Control::ApplyDefinition() {
	if ( definition == nullptr ) {
		return;
	}
	uniqueId = definition->UniqueId;
	id = definition->Id;
	tag = definition->Tag;
	mouseTransparent = definition->MouseTransparent != 0;
	tooltipId = definition->TooltipId;
	Q_TextTableHandle table = GetOwnerTextTable();
	Q_TextTable		 *texts = table != nullptr ? table->data : nullptr;
	if ( texts == nullptr ) {
		return;
	}
	strings.Clear();
	for ( Q_ValueList<uint32_t>::Node *n = definition->TextIds.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_String text;
		// A skipped id leaves no gap: if the second of three ids is missing, the third one's text
		// becomes string 1.
		if ( texts->GetText( n->data, text ) ) {
			strings.Append( text );
		}
	}
}

/*
================
Q_Control::ApplyAnimation

Before the first key the position is ( 0, 0, 0, 1 ) and both colours transparent black; the size stays.
================
*/
void Q_Control::ApplyAnimation( float at ) {
	Q_Vector v( 0.0f, 0.0f, 0.0f, 1.0f );
	float	 w = width, h = height;
	Q_Color	 c( 0u ), secondary( 0u );
	if ( definition != nullptr ) {
		definition->EvaluatePosition( at, v );
		definition->EvaluateSize( at, w, h );
		definition->EvaluateColor( at, c );
		definition->EvaluateSecondaryColor( at, secondary );
	}
	// Everything goes through the setters, so a derived control that overrides them moves, resizes
	// and tints its parts too.
	if ( Is3D() ) {
		SetPositionVector( v );
	} else {
		SetPosition( v.x, v.y );
	}
	SetSize( w, h );
	SetColor( c );
	SetSecondaryColor( secondary );
}

void Q_Control::SetPosition( float x, float y ) {
	position.x = x;
	position.y = y;
}

void Q_Control::SetSize( float w, float h ) {
	width = w;
	height = h;
}

bool Q_Control::HitTest( float x, float y ) const {
	// All four edges count as inside, so a point on the border shared by two adjoining controls
	// hits both.
	return x >= position.x && x <= position.x + width && y >= position.y && y <= position.y + height;
}

bool Q_Control::IntersectsRect( float left, float top, float right, float bottom ) const {
	return !( position.x + width < left || position.x > right || position.y + height < top || position.y > bottom );
}

void Q_Control::OnMouseEnter() {
	if ( owner != nullptr ) {
		owner->ShowTooltip( tooltipId );
	}
}

void Q_Control::OnMouseLeave() {
	if ( owner != nullptr ) {
		owner->HideTooltip();
	}
}

float Q_SnapToStep( float position, float step ) {
	// Written as a negation so that a NaN step is also turned away.
	if ( !( step > 0.0f ) ) {
		return position;
	}
	const float r = std::fmod( position, step );
	// A position a hair below a multiple counts as having reached it. With step 0.1, 0.299995 goes
	// up to 0.3, while 0.25 goes down to 0.2.
	if ( step - r <= step * 1e-4f ) {
		return position - r + step;
	}
	return position - r;
}

/*
================
Q_Control::OnScroll

A step of 0 or less does not snap (the remainder would be undefined).
================
*/
void Q_Control::OnScroll( Q_Scrollable &bar, int32_t mode, float value ) {
	float		p = bar.GetScrollPosition();
	const float s = bar.GetScrollStep();
	// The end position is exempt because it need not be a multiple of the step. With step 0.3 it
	// would otherwise snap to 0.9; instead one step back gives 0.7, and the next snaps to 0.6 and
	// gives 0.3.
	if ( bar.SnapsToSteps() && p != 1.0f ) {
		p = Q_SnapToStep( p, s );
	}
	switch ( mode ) {
		case SCROLL_BACK: p -= s; break;
		case SCROLL_FORWARD: p += s; break;
		case SCROLL_TO: p = value; break;
		default: break;
	}
	// The negated test also sends NaN to 0.
	if ( !( p >= 0.0f ) ) {
		p = 0.0f;
	} else if ( p > 1.0f ) {
		p = 1.0f;
	}
	bar.SetScrollPosition( p );
}

void Q_Control::CopyFrom( const Q_Control &other ) {
	if ( this == &other ) {
		return;
	}
	owner = other.owner;
	strings = other.strings;
	uniqueId = other.uniqueId;
	id = other.id;
	tag = other.tag;
	mouseTransparent = other.mouseTransparent;
	position = other.position;
	width = other.width;
	height = other.height;
	color = other.color;
	secondaryColor = other.secondaryColor;
}

void Q_Control::Notify( int32_t code, uint32_t value ) {
	if ( definition != nullptr && owner != nullptr ) {
		for ( Q_ValueList<EventBinding>::Node *n = definition->EventBindings.GetHeadNode(); n != nullptr; n = n->next ) {
			// The loop goes on after a match, so several bindings for the same code all run, in
			// list order.
			if ( n->data.EventCode == code ) {
				Q_RunActions( *owner, n->data.Actions );
			}
		}
	}
	// The enabled state holds back only this call; the bound actions above have already run. A
	// control without a definition still reports here.
	if ( owner != nullptr && owner->IsEnabled() ) {
		owner->OnCommand( code, this, value );
	}
}

void Q_Control::GetPickRay( Q_Ray &out, float x, float y ) const {
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	const Q_ScreenRect area = { 0, 0, static_cast<int32_t>( w ), static_cast<int32_t>( h ) };
	Q_Vector		   direction;
	// x and y are fractions of the render area: 0.5 across a width of 1920 is pixel 960.
	const int32_t	   px = FloatToIntCurrentMode( x * static_cast<float>( w ) );
	const int32_t	   py = FloatToIntCurrentMode( y * static_cast<float>( h ) );
	Q_Rasterizer::GetPixelRayDirection( area, direction, static_cast<uint32_t>( px ), static_cast<uint32_t>( py ) );
	out.origin = g_InterfaceCamera.origin;
	out.direction = direction;
}

Q_TextTableHandle Q_Control::GetOwnerTextTable() const {
	return owner != nullptr ? owner->GetTextTable() : nullptr;
}
