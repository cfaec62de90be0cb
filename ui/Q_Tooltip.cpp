/*
 * Shows a box of wrapped text for a hovered control and takes it through waiting, fading in, shown
 * and fading out. Begin turns the control's strings into source lines, Layout cuts these into
 * lines with offsets inside the box, and Place puts box and lines on a screen measured from 0 to
 * 1. Update moves the state on by the clock; a 0 in waitStart or fadeStart asks the next update to
 * stamp it. The picture and font are counted references, so ReleaseResources has to run before a
 * tooltip is dropped.
 */
#include "ui/Q_Tooltip.h"

#include <algorithm>

#include "base/Q_Timing.h"
#include "ui/Q_Control.h"

Q_Tooltip::Q_Tooltip()
	: definition( nullptr ), backgroundImage( nullptr ), owner( nullptr ), target( nullptr ), TooltipId( -1 ),
	  Placement( -1 ), PositionX( 0.0f ), PositionY( 0.0f ), OffsetX( 0.0f ), OffsetY( 0.0f ), AutoSize( -1 ),
	  Width( 0.0f ), Height( 0.0f ), MaxWidth( 0.0f ), HorizontalAnchor( -1 ), VerticalAnchor( -1 ), MarginX( 0.0f ),
	  MarginY( 0.0f ), FadeInTime( 0 ), FadeOutTime( 0 ), ShowDelay( 0 ), BackgroundColor( 0u ), BackgroundImageId( -1 ),
	  TextColor( 0u ), FontId( -1 ), TextSize( 0.0f ), font( nullptr ), fadeStart( 0 ), waitStart( 0 ), lastUpdate( 0 ),
	  state( TOOLTIP_IDLE ), alpha( 1.0f ), mouseX( 0.0f ), mouseY( 0.0f ), boxX( 0.0f ), boxY( 0.0f ) {}

// Delegating to the default constructor gives operator= null handles and ids of -1 to release
// instead of unset memory.
Q_Tooltip::Q_Tooltip( const Q_Tooltip &other ) : Q_Tooltip() {
	*this = other;
}

/*
================
Q_Tooltip::operator=

Everything, with references of its own to the other's picture and font.
================
*/
Q_Tooltip &Q_Tooltip::operator=( const Q_Tooltip &o ) {
	if ( this == &o ) {
		return *this;
	}
	// This also sets BackgroundImageId to -1, so SetBackgroundImage below takes a reference even
	// when both tooltips used the same picture.
	ReleaseResources();
	definition = o.definition;
	background = o.background;
	sourceLines = o.sourceLines;
	lines = o.lines;
	lineX = o.lineX;
	lineY = o.lineY;
	owner = o.owner;
	target = o.target;
	text = o.text;
	TooltipId = o.TooltipId;
	Placement = o.Placement;
	PositionX = o.PositionX;
	PositionY = o.PositionY;
	OffsetX = o.OffsetX;
	OffsetY = o.OffsetY;
	AutoSize = o.AutoSize;
	Width = o.Width;
	Height = o.Height;
	MaxWidth = o.MaxWidth;
	HorizontalAnchor = o.HorizontalAnchor;
	VerticalAnchor = o.VerticalAnchor;
	MarginX = o.MarginX;
	MarginY = o.MarginY;
	FadeInTime = o.FadeInTime;
	FadeOutTime = o.FadeOutTime;
	ShowDelay = o.ShowDelay;
	BackgroundColor = o.BackgroundColor;
	TextColor = o.TextColor;
	TextSize = o.TextSize;
	fadeStart = o.fadeStart;
	waitStart = o.waitStart;
	lastUpdate = o.lastUpdate;
	state = o.state;
	alpha = o.alpha;
	mouseX = o.mouseX;
	mouseY = o.mouseY;
	boxX = o.boxX;
	boxY = o.boxY;
	SetBackgroundImage( o.BackgroundImageId );
	FontId = -1;
	SetFont( o.FontId );
	// The copied source lines still carry the other's font handle; they need this one before
	// Layout measures them.
	for ( Q_TextLine &l : sourceLines ) {
		l.SetFont( font );
	}
	Layout();
	return *this;
}

void Q_Tooltip::ReleaseResources() {
	Q_UVAnimation::Release( backgroundImage );
	backgroundImage = nullptr;
	background.SetAnimation( nullptr );
	BackgroundImageId = -1;
	Q_FontManager::DropFont( font, FontId );
	for ( Q_TextLine &l : sourceLines ) {
		l.SetFont( nullptr );
	}
	// Wrapped lines took the font over through CopyStyle, so they go; the source lines stay and
	// keep their text.
	lines.clear();
}

// A null definition clears the pointer and leaves the other settings as they were. Layout comes
// last because it reads the margins, sizes and font set before it.
void Q_Tooltip::ApplyDefinition( const Q_TooltipDefinition *d ) {
	definition = d;
	if ( d == nullptr ) {
		return;
	}
	text = d->Text;
	if ( text.GetLength() > 255 ) {
		text.Mid( 0, 255 );
	}
	TooltipId = d->TooltipId;
	Placement = d->Placement;
	SetPosition( d->PositionX, d->PositionY );
	OffsetX = d->OffsetX;
	OffsetY = d->OffsetY;
	AutoSize = d->AutoSize;
	SetSize( d->Width, d->Height );
	MaxWidth = d->MaxWidth;
	HorizontalAnchor = d->HorizontalAnchor;
	VerticalAnchor = d->VerticalAnchor;
	MarginX = d->MarginX;
	MarginY = d->MarginY;
	// Negative times count as 0; a plain cast would turn -1 into 4294967295 ticks.
	FadeInTime = d->FadeInTime > 0 ? static_cast<uint32_t>( d->FadeInTime ) : 0u;
	FadeOutTime = d->FadeOutTime > 0 ? static_cast<uint32_t>( d->FadeOutTime ) : 0u;
	ShowDelay = d->ShowDelay > 0 ? static_cast<uint32_t>( d->ShowDelay ) : 0u;
	BackgroundColor = d->BackgroundColor;
	background.SetColor( BackgroundColor );
	SetBackgroundImage( d->BackgroundImageId );
	TextColor = d->TextColor;
	SetFont( d->FontId );
	TextSize = d->TextSize;
	Layout();
}

void Q_Tooltip::SetPosition( float x, float y ) {
	if ( x != PositionX || y != PositionY ) {
		PositionX = x;
		PositionY = y;
		background.SetPosition( x, y );
	}
}

void Q_Tooltip::SetSize( float w, float h ) {
	Width = w;
	Height = h;
	background.SetSize( w, h );
}

// An unchanged index returns early, so a repeated call takes no second reference; -1 leaves the
// box without a picture.
void Q_Tooltip::SetBackgroundImage( int32_t index ) {
	if ( index == BackgroundImageId ) {
		return;
	}
	Q_UVAnimation::Release( backgroundImage );
	backgroundImage = nullptr;
	BackgroundImageId = index;
	if ( index != -1 ) {
		backgroundImage = Q_UVAnimation::Acquire( static_cast<uint32_t>( index ) );
	}
	background.SetAnimation( backgroundImage );
}

void Q_Tooltip::SetFont( int32_t index ) {
	if ( !Q_FontManager::SwapFont( font, FontId, index ) ) {
		return;
	}
}

void Q_Tooltip::ClearLines() {
	sourceLines.clear();
	lines.clear();
	lineX.clear();
	lineY.clear();
}

// Appends to the source lines, so Begin calls ClearLines first. An empty list returns without a
// layout.
void Q_Tooltip::SetLines( Q_ValueList<Q_String> &strings ) {
	if ( strings.IsEmpty() ) {
		return;
	}
	Q_TextLine style;
	style.SetColor( TextColor );
	style.SetHorizontalAlignment( 1 );
	style.SetVerticalAlignment( 1 );
	style.SetFont( font );
	style.SetSize( TextSize );
	for ( Q_ValueList<Q_String>::Node *n = strings.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_TextLine line = style;
		line.SetText( n->data );
		sourceLines.push_back( line );
	}
	Layout();
}

/*
================
Q_Tooltip::Layout

A source line wider than the box is cut at the last space that fits; a word wider than the box ends the string,
and the rest of a string that fits ends the wrap. A box without text is still placed.
================
*/
void Q_Tooltip::Layout() {
	// The negated test also catches a NaN size.
	if ( !( TextSize > 0.0f ) ) {
		Place();
		return;
	}
	lines.clear();
	lineX.clear();
	lineY.clear();
	if ( font == nullptr ) {
		Place();
		return;
	}
	float available = 0.0f;
	// A fixed box wraps to its own width. A box sized to its text wraps to MaxWidth, so a second
	// layout does not depend on the width the first one set.
	if ( AutoSize == 0 ) {
		available = Width - 2.0f * MarginX;
	} else if ( AutoSize == 1 ) {
		available = MaxWidth - 2.0f * MarginX;
	} else {
		Place();
		return;
	}
	if ( !( available > 0.0f ) ) {
		Place();
		return;
	}
	float y = MarginY, widest = 0.0f;
	auto  add = [&]( const Q_TextLine &source, const std::u16string &piece ) {
		 Q_TextLine line;
		 line.CopyStyle( source );
		 line.SetText( piece );
		 lines.push_back( line );
		 lineX.push_back( MarginX );
		 lineY.push_back( y );
		 widest = std::max( widest, line.GetWidth() );
		 y += line.GetSize();
	};
	for ( size_t s = 0; s < sourceLines.size(); s++ ) {
		const Q_TextLine	 &source = sourceLines[s];
		const std::u16string &all = source.GetText();
		const uint32_t		  length = source.GetLength();
		if ( s > 0 ) {
			y += source.GetLineGap();
		}
		if ( source.GetWidth() <= available ) {
			add( source, all );
			continue;
		}
		uint32_t start = 0;
		while ( start < length ) {
			const uint32_t fits = source.CharsFitting( available, start );
			// Positions count from the start of the whole string. With "red green blue" and fits =
			// 7, the space at 3 ends the piece "red ", and the next search starts at 4.
			if ( fits >= length ) {
				add( source, all.substr( start ) );
				break;
			}
			const uint32_t end = source.SpaceAtOrBefore( fits );
			// A space before start belongs to an earlier piece; end equal to start counts only if
			// that character is a space.
			if ( end < start || ( end == start && all[end] != u' ' ) ) {
				break; // a word wider than the box
			}
			add( source, all.substr( start, end - start + 1 ) );
			start = end + 1;
			if ( start < length ) {
				y += source.GetLineGap();
			}
		}
	}
	if ( AutoSize == 1 ) {
		// With MarginX 0.01 and a widest line of 0.2 the box becomes 0.22 wide; y already holds
		// the top margin, so one MarginY is added.
		SetSize( 2.0f * MarginX + widest, y + MarginY );
	}
	Place();
}

void Q_Tooltip::Place() {
	if ( target == nullptr ) {
		return;
	}
	float x = 0.0f, y = 0.0f;
	if ( Placement == 0 ) {
		x = PositionX;
		y = PositionY;
	} else if ( Placement == 1 || Placement == 2 ) {
		const float px = ( Placement == 1 ? target->GetX() : mouseX ) + OffsetX;
		const float py = ( Placement == 1 ? target->GetY() : mouseY ) + OffsetY;
		// Horizontally 0, 1 and 2 put the left edge, the middle or the right edge at the point;
		// vertically they put the box above it, centred on it or below it.
		switch ( HorizontalAnchor ) {
			case 0: x = px; break;
			case 1: x = px - Width * 0.5f; break;
			case 2: x = px - Width; break;
			default: break;
		}
		switch ( VerticalAnchor ) {
			case 0: y = py - Height; break;
			case 1: y = py - Height * 0.5f; break;
			case 2: y = py; break;
			default: break;
		}
	}
	if ( x < 0.0f ) {
		x = 0.0f;
	}
	// A box 0.2 wide at x = 0.9 would end at 1.1, so it moves to 0.8.
	if ( x + Width > 1.0f ) {
		x = 1.0f - Width;
	}
	if ( y < 0.0f ) {
		y = 0.0f;
	}
	if ( y + Height > 1.0f ) {
		y = 1.0f - Height;
	}
	boxX = x;
	boxY = y;
	background.SetPosition( x, y );
	for ( size_t i = 0; i < lines.size(); i++ ) {
		lines[i].SetPosition( lineX[i] + x, lineY[i] + y );
	}
}

// Scales the configured opacities: a background alpha of 0.5 at a = 0.5 is drawn with 0.25. The
// source lines keep their full colour.
void Q_Tooltip::SetAlpha( float a ) {
	if ( !( a >= 0.0f ) ) {
		a = 0.0f;
	} else if ( a > 1.0f ) {
		a = 1.0f;
	}
	alpha = a;
	Q_Color box = BackgroundColor;
	box.SetAlpha( BackgroundColor.GetAlpha() * a );
	background.SetColor( box );
	Q_Color ink = TextColor;
	ink.SetAlpha( TextColor.GetAlpha() * a );
	for ( Q_TextLine &l : lines ) {
		l.SetColor( ink );
	}
}

void Q_Tooltip::Begin( Q_Control *control ) {
	ClearLines();
	// The target has to be set before SetLines, because Place does nothing without one.
	target = control;
	if ( control != nullptr ) {
		SetLines( control->GetStrings() );
	}
	Place(); // also a box without lines goes to its control
	state = TOOLTIP_WAITING;
	waitStart = 0;
}

/*
================
Q_Tooltip::End

Leaving while fading in turns the fade round at the present opacity.
================
*/
void Q_Tooltip::End() {
	switch ( state ) {
		case TOOLTIP_WAITING: state = TOOLTIP_IDLE; break;
		case TOOLTIP_FADING_IN:
			// Backdates the fade so that its first step matches alpha. With lastUpdate 5000,
			// FadeOutTime 400 and alpha 0.25 the start is 4700, and (4700 + 400 - 5000) / 400
			// gives 0.25 again.
			fadeStart = lastUpdate - FadeOutTime + static_cast<uint32_t>( alpha * static_cast<float>( FadeOutTime ) );
			state = TOOLTIP_FADING_OUT;
			break;
		case TOOLTIP_SHOWN:
			fadeStart = 0;
			state = TOOLTIP_FADING_OUT;
			break;
		default: break;
	}
	waitStart = 0;
}

/*
================
Q_Tooltip::Update

A step that ends one state goes on into the next within the same update.
================
*/
void Q_Tooltip::Update( uint32_t time ) {
	lastUpdate = time;
	background.GetAnimator().Update( time );
	if ( state == TOOLTIP_WAITING ) {
		if ( waitStart == 0 ) {
			waitStart = time;
		}
		if ( ShowDelay >= TickDifference( waitStart, time ) ) {
			return;
		}
		if ( FadeInTime > 0 ) {
			// The fade counts from the end of the delay, not from this update. With waitStart
			// 1000, ShowDelay 500 and FadeInTime 200, an update at 1550 already shows alpha 0.25.
			fadeStart = waitStart + ShowDelay;
			state = TOOLTIP_FADING_IN;
			SetAlpha( 0.0f );
		} else {
			state = TOOLTIP_SHOWN;
			SetAlpha( 1.0f );
		}
	}
	if ( state == TOOLTIP_FADING_IN ) {
		if ( FadeInTime >= TickDifference( fadeStart, time ) ) {
			SetAlpha( 1.0f - static_cast<float>( static_cast<int64_t>( fadeStart ) + FadeInTime - time ) / static_cast<float>( FadeInTime ) );
		} else {
			state = TOOLTIP_SHOWN;
			SetAlpha( 1.0f );
		}
		return;
	}
	if ( state == TOOLTIP_FADING_OUT ) {
		if ( fadeStart == 0 ) {
			fadeStart = time;
		}
		// The test for 0 keeps the division below from dividing by zero.
		if ( FadeOutTime < TickDifference( fadeStart, time ) || FadeOutTime == 0 ) {
			state = TOOLTIP_IDLE;
		} else {
			SetAlpha( static_cast<float>( static_cast<int64_t>( fadeStart ) + FadeOutTime - time ) / static_cast<float>( FadeOutTime ) );
		}
	}
}

void Q_Tooltip::Draw() {
	if ( state != TOOLTIP_FADING_IN && state != TOOLTIP_FADING_OUT && state != TOOLTIP_SHOWN ) {
		return;
	}
	background.Queue();
	for ( Q_TextLine &l : lines ) {
		l.Draw();
	}
}

// Setting the same text again makes the source lines measure themselves anew. The tooltip goes
// idle, and the next Begin builds fresh lines.
void Q_Tooltip::UpdateLayout() {
	background.UpdateLayout();
	state = TOOLTIP_IDLE;
	for ( Q_TextLine &l : sourceLines ) {
		// A copy, so that SetText is not handed the very string it replaces.
		const std::u16string t = l.GetText();
		l.SetText( t );
	}
}
