/*
 * Turns a text, a font and alignment, margin and fitting settings into a list of positioned text
 * lines over a background part. Setters for text and geometry store their value and run Layout,
 * which rebuilds the lines and ends in PositionLines; colour and enabled-state changes recolour
 * the existing lines instead. Text arrives directly or through an id looked up in the owner's text
 * table. Copying gives back the references held so far before it takes its own.
 */
#include "ui/Q_TextControl.h"
#include <algorithm>

#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

Q_TextControl::Q_TextControl()
	: backgroundAnimation( nullptr ), textColor( 0xFF000000u ), disabledTextColor( 0xFF000000u ), textId( -1 ),
	  horizontalAlignment( -1 ), verticalAlignment( -1 ), textSize( 0.0f ), horizontalMargin( 0.0f ),
	  verticalMargin( 0.0f ), offsetX( 0.0f ), offsetY( 0.0f ), backgroundImage( -1 ), fontIndex( -1 ),
	  fitToHeight( false ), wordWrap( false ), fontHandle( nullptr ) {}

Q_TextControl::Q_TextControl( const Q_TextControl &other ) : Q_TextControl() {
	*this = other;
}

Q_TextControl &Q_TextControl::operator=( const Q_TextControl &other ) {
	// Without this test a self-assignment would release the picture and font and reset their
	// indices to -1 before reading them as the source.
	if ( this != &other ) {
		CopyFrom( other );
		CopyText( other );
	}
	return *this;
}

/*
================
Q_TextControl::CopyText

The settings and lines of the other; then references of its own to the other's picture and font.
================
*/
void Q_TextControl::CopyText( const Q_TextControl &o ) {
	ReleaseResources();
	backgroundImage = -1;
	fontIndex = -1;
	background = o.background;
	// The copied part still points at the other's animation, to which this control holds no
	// reference. SetBackgroundImage further down takes the picture anew by its index.
	background.SetAnimation( nullptr );
	textColor = o.textColor;
	disabledTextColor = o.disabledTextColor;
	horizontalAlignment = o.horizontalAlignment;
	verticalAlignment = o.verticalAlignment;
	textSize = o.textSize;
	horizontalMargin = o.horizontalMargin;
	verticalMargin = o.verticalMargin;
	offsetX = o.offsetX;
	offsetY = o.offsetY;
	lines = o.lines;
	text = o.text;
	fitToHeight = o.fitToHeight;
	wordWrap = o.wordWrap;
	disabled = o.disabled;
	textId = o.textId;
	SetBackgroundImage( o.backgroundImage );
	if ( o.fontIndex != -1 ) {
		fontIndex = o.fontIndex;
		fontHandle = Q_FontManager::GetFont( static_cast<uint32_t>( o.fontIndex ) );
	}
	// The copied lines carry the other's font handle. SetFont hands them this control's own,
	// selects the glyph table again and rebuilds their glyphs.
	for ( Q_TextLine &line : lines ) {
		line.SetFont( fontHandle );
	}
	PositionLines();
}

void Q_TextControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	if ( definition == nullptr || ( definition->GetType() != CONTROL_TEXT && definition->GetType() != CONTROL_BUTTON ) ) {
		return;
	}
	const Q_TextDefinition *d = static_cast<const Q_TextDefinition *>( definition );
	// The id is stored before the reload because ReloadTexts looks up textId. A definition id of
	// -1 leaves the present text alone.
	if ( d->TextId != textId && d->TextId != -1 ) {
		textId = d->TextId;
		ReloadTexts( GetOwnerTextTable() );
	}
	SetAlignment( d->HorizontalAlignment, d->VerticalAlignment );
	SetTextSize( d->TextSize );
	SetMargins( d->HorizontalMargin, d->VerticalMargin );
	SetOffsetX( d->OffsetX );
	SetOffsetY( d->OffsetY );
	SetBackgroundImage( d->BackgroundImageId );
	SetFont( d->FontId );
	SetWrapping( d->WordWrap != 0, d->FitToHeight != 0 );
}

void Q_TextControl::ReleaseResources() {
	Q_UVAnimation::Release( backgroundAnimation );
	backgroundAnimation = nullptr;
	background.SetAnimation( nullptr );
	backgroundImage = -1;
	Q_FontManager::DropFont( fontHandle, fontIndex );
	// Lines keep the font handle and a pointer to a glyph table, so they are given a null font
	// along with the drop.
	for ( Q_TextLine &line : lines ) {
		line.SetFont( nullptr );
	}
}

void Q_TextControl::SetCurrentTime( uint32_t ms ) {
	currentTime = ms;
	background.GetAnimator().Update( ms );
}

void Q_TextControl::ApplyAnimation( float at ) {
	Q_Control::ApplyAnimation( at );
	Q_Color text( 0u ), disabledText( 0u );
	if ( definition != nullptr ) {
		definition->EvaluateExtraColor( 0, at, text );
		definition->EvaluateExtraColor( 1, at, disabledText );
	}
	SetTextColor( text );
	SetDisabledTextColor( disabledText );
}

void Q_TextControl::SetPosition( float x, float y ) {
	if ( x == position.x && y == position.y ) {
		return;
	}
	Q_Control::SetPosition( x, y );
	background.SetPosition( x, y );
	Layout();
}

void Q_TextControl::SetSize( float w, float h ) {
	if ( w == width && h == height ) {
		return;
	}
	Q_Control::SetSize( w, h );
	background.SetSize( w, h );
	Layout();
}

// Remembered in either state, but passed to the background just while enabled; Enable applies it
// later to a control that is disabled now.
void Q_TextControl::SetColor( const Q_Color &c ) {
	color = c;
	if ( !disabled ) {
		background.SetColor( c );
	}
}

void Q_TextControl::SetSecondaryColor( const Q_Color &c ) {
	secondaryColor = c;
	if ( disabled ) {
		background.SetColor( c );
	}
}

void Q_TextControl::DrawLines() {
	if ( text.empty() ) {
		return;
	}
	for ( Q_TextLine &line : lines ) {
		line.Draw();
	}
}

void Q_TextControl::Draw() {
	background.Queue();
	DrawLines();
}

// Glyphs are laid out in whole pixels of the render area, so a new render size needs a full Layout
// and not just new positions.
void Q_TextControl::UpdateLayout() {
	background.UpdateLayout();
	Layout();
}

void Q_TextControl::Enable() {
	if ( !disabled ) {
		return;
	}
	disabled = false;
	background.SetColor( color );
	for ( Q_TextLine &line : lines ) {
		line.SetColor( textColor );
	}
}

void Q_TextControl::Disable() {
	if ( disabled ) {
		return;
	}
	disabled = true;
	background.SetColor( secondaryColor );
	for ( Q_TextLine &line : lines ) {
		line.SetColor( disabledTextColor );
	}
}

void Q_TextControl::ReloadTexts( Q_TextTableHandle table ) {
	Q_TextTable *texts = table != nullptr ? table->data : nullptr;
	if ( texts == nullptr || textId < 0 ) {
		return;
	}
	Q_String found;
	if ( texts->GetText( static_cast<uint32_t>( textId ), found ) ) {
		// SetText resets textId to -1 when the text changes. Without putting the id back, the next
		// table reload would skip this control.
		const int32_t keep = textId;
		SetText( found );
		textId = keep;
	}
}

void Q_TextControl::SetText( const Q_String &s ) {
	SetText( std::u16string( s.GetBuffer() != nullptr ? s.GetBuffer() : u"", s.GetLength() ) );
}

void Q_TextControl::SetText( const std::u16string &s ) {
	const std::u16string cut = s.substr( 0, TEXT_LINE_CAPACITY );
	if ( cut == text ) {
		return;
	}
	text = cut;
	textId = -1;
	Layout();
}

void Q_TextControl::ClearText() {
	lines.clear();
	text.clear();
}

void Q_TextControl::SetTextId( int32_t id ) {
	if ( id == -1 || id == textId ) {
		return;
	}
	textId = id;
	ReloadTexts( GetOwnerTextTable() );
}

void Q_TextControl::SetTextColor( const Q_Color &c ) {
	if ( c == textColor ) {
		return;
	}
	textColor = c;
	if ( !disabled ) {
		for ( Q_TextLine &line : lines ) {
			line.SetColor( c );
		}
	}
}

void Q_TextControl::SetDisabledTextColor( const Q_Color &c ) {
	if ( c == disabledTextColor ) {
		return;
	}
	disabledTextColor = c;
	if ( disabled ) {
		for ( Q_TextLine &line : lines ) {
			line.SetColor( c );
		}
	}
}

void Q_TextControl::SetOffsetX( float v ) {
	if ( v != offsetX ) {
		offsetX = v;
		Layout();
	}
}

void Q_TextControl::SetOffsetY( float v ) {
	if ( v != offsetY ) {
		offsetY = v;
		Layout();
	}
}

void Q_TextControl::SetAlignment( int32_t horizontal, int32_t vertical ) {
	if ( horizontal != horizontalAlignment || vertical != verticalAlignment ) {
		horizontalAlignment = horizontal;
		verticalAlignment = vertical;
		Layout();
	}
}

void Q_TextControl::SetTextSize( float size ) {
	if ( size != textSize ) {
		textSize = size;
		Layout();
	}
}

void Q_TextControl::SetMargins( float horizontal, float vertical ) {
	if ( horizontal != horizontalMargin || vertical != verticalMargin ) {
		horizontalMargin = horizontal;
		verticalMargin = vertical;
		Layout();
	}
}

void Q_TextControl::SetWrapping( bool wrap, bool fit ) {
	if ( wrap != wordWrap || fit != fitToHeight ) {
		wordWrap = wrap;
		fitToHeight = fit;
		Layout();
	}
}

void Q_TextControl::SetBackgroundImage( int32_t index ) {
	Q_SetPartImage( background, backgroundAnimation, backgroundImage, index );
}

void Q_TextControl::SetFont( int32_t index ) {
	if ( !Q_FontManager::SwapFont( fontHandle, fontIndex, index ) ) {
		return;
	}
	Layout();
}

// Three lines of size 0.05 with a gap of 0.01 give 0.15 + 0.02 = 0.17. The first line stands for
// the rest, as Layout gives them one common size.
float Q_TextControl::GetTextHeight() const {
	if ( lines.empty() ) {
		return 0.0f;
	}
	const float n = static_cast<float>( lines.size() );
	return n * lines[0].GetSize() + ( n - 1.0f ) * lines[0].GetLineGap();
}

/*
================
Q_TextControl::Layout

Every stop empties the lines, so what shows always belongs to the present text and settings.
================
*/
void Q_TextControl::Layout() {
	lines.clear();
	if ( text.empty() || !( textSize > 0.0f ) ) {
		return;
	}
	Q_TextLine line;
	line.SetFont( fontHandle );
	line.SetColor( disabled ? disabledTextColor : textColor );
	// The fallback to 1 is needed because the line's setters ignore values outside 0 to 2, which
	// would leave its vertical default of 2 in force.
	line.SetHorizontalAlignment( horizontalAlignment >= 0 && horizontalAlignment <= 2 ? horizontalAlignment : 1 );
	line.SetVerticalAlignment( verticalAlignment >= 0 && verticalAlignment <= 2 ? verticalAlignment : 1 );
	line.SetSize( textSize );
	line.SetText( text );
	if ( !( line.GetWidth() > 0.0f ) ) {
		return;
	}
	const float availableWidth = width - 2.0f * horizontalMargin;
	const float availableHeight = height - 2.0f * verticalMargin;
	if ( wordWrap ) {
		if ( fitToHeight ) {
			// Bisects for the largest size whose wrapped line count fits the height, until the
			// range is under 0.001; a textSize of 0.05 takes six probes. lo is the last size that
			// fitted, or 0 if none did.
			float	   lo = 0.0f, hi = textSize;
			Q_TextLine probe = line;
			while ( hi - lo >= 0.001f ) {
				const float mid = lo + ( hi - lo ) / 2.0f;
				probe.SetSize( mid );
				probe.WrapIntoLines( availableWidth, lines );
				const float	 per = probe.GetLineGap() + mid;
				// Counts a gap after the last line too. With 0.22 available, a size of 0.04 and a
				// gap of 0.01, 0.22 / 0.05 leaves room for 4 lines, and a fifth lowers hi.
				const size_t n = per > 0.0f ? static_cast<size_t>( availableHeight / per ) : 0;
				if ( lines.size() > n ) {
					hi = mid;
				} else {
					lo = mid;
				}
			}
			line.SetSize( lo );
		}
		// The search leaves behind the lines of its last probe, which may have been too large, so
		// the text is wrapped again at the chosen size.
		line.WrapIntoLines( availableWidth, lines );
	} else {
		lines.push_back( line );
	}
	if ( fitToHeight && !lines.empty() ) {
		const float n = static_cast<float>( lines.size() );
		const float h = ( availableHeight - line.GetLineGap() * ( n - 1.0f ) ) / n;
		float		best = 0.0f;
		for ( const Q_TextLine &l : lines ) {
			const float s = l.FitSize( availableWidth, h );
			// The smallest result wins, so one size suits the whole block. Sizes at or above
			// textSize are passed over because fitting may shrink the text but not enlarge it past
			// the setting.
			if ( s > 0.0f && s < textSize && ( best == 0.0f || s < best ) ) {
				best = s;
			}
		}
		if ( best > 0.0f ) {
			for ( Q_TextLine &l : lines ) {
				l.SetSize( best );
			}
			if ( owner != nullptr ) {
				owner->OnGroupTextSize( this, best );
			}
		}
	}
	PositionLines();
}

void Q_TextControl::PositionLines() {
	if ( lines.empty() ) {
		return;
	}
	const float n = static_cast<float>( lines.size() );
	const float s = lines[0].GetSize();
	const float g = lines[0].GetLineGap();
	const float total = n * s + ( n - 1.0f ) * g;
	float		ax = position.x + horizontalMargin;
	if ( horizontalAlignment == 0 ) {
		ax = position.x + width / 2.0f;
	} else if ( horizontalAlignment == 2 ) {
		ax = position.x + width - horizontalMargin;
	}
	const float top = position.y + verticalMargin;
	float		ay = top;
	if ( verticalAlignment == 0 ) {
		// The anchor is the first line's centre. Three lines of 0.04 with gaps of 0.01 total 0.14,
		// so around 0.5 the centres are 0.45, 0.50 and 0.55. The limit to top keeps the start of
		// an overlong block in view.
		ay = std::max( position.y + height / 2.0f - ( total - s ) / 2.0f, top );
	} else if ( verticalAlignment == 2 ) {
		// The anchor is the first line's bottom edge. The same block ending at 0.9 starts at 0.9 -
		// 0.14 + 0.04 = 0.80, and its third line ends at 0.90.
		ay = std::max( position.y + height - verticalMargin - total + s, top );
	}
	// Offsets are added after the limit to top and do not move the clip rectangle, so offset text
	// slides under fixed edges.
	ax += offsetX;
	ay += offsetY;
	const float left = position.x + horizontalMargin, right = position.x + width - horizontalMargin;
	const float bottom = position.y + height - verticalMargin;
	for ( Q_TextLine &line : lines ) {
		line.SetPosition( ax, ay );
		// Margins larger than the control would turn the rectangle inside out; the line then keeps
		// the clip it had.
		if ( left <= right && top <= bottom ) {
			line.SetClipRect( Q_Rect( left, top, right, bottom ) );
		}
		ay += s + g;
	}
}

uint32_t Q_TextControl::GetClippedTextPixels() const {
	uint32_t most = 0;
	for ( const Q_TextLine &line : lines ) {
		most = std::max( most, line.GetClippedPixels() );
	}
	return most;
}
