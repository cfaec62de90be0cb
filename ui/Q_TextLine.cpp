/*
 * Lays out one line of text into glyph quads in whole pixels and hands them to the interface draw
 * list. Font and size choose a glyph table; Layout then turns the text into one item per code unit
 * and measures it, and Place moves the finished quads to the position and alignment. Layout, Place
 * and the measuring methods follow the same pen rule, so a change to spacing has to reach them
 * together. Wrapping and fitting work on scratch lines and leave this one as it was. Without a
 * render area, a table or a usable size, Layout leaves no items and a width of 0.
 */
#include "ui/Q_TextLine.h"

#include <algorithm>
#include <cmath>

#include "render/device/Q_Rasterizer.h"
#include "ui/InterfaceRenderer.h"

namespace {

// False when either side is 0. Callers divide by w and h, so the result has to be known good
// before they do.
bool RenderArea( float &w, float &h ) {
	uint32_t pw = 0, ph = 0;
	Q_Rasterizer::GetRenderAreaSize( pw, ph );
	w = static_cast<float>( pw );
	h = static_cast<float>( ph );
	return pw != 0 && ph != 0;
}

// Rounds halves up and turns negative values and NaN into 0: 2.5 gives 3, -1 gives 0.
uint32_t Rounded( float v ) {
	const float r = std::floor( v + 0.5f );
	return r > 0.0f ? static_cast<uint32_t>( r ) : 0u;
}

bool IsTrimmed( char16_t c ) {
	return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

const char16_t	   kBreak[] = u"<br>";
constexpr uint32_t BREAK_LENGTH = 4;

} // namespace

// The three ranges adjoin without overlapping, so a code unit belongs to at most one kind of part.
bool Q_IsSyllableInitial( char16_t c ) {
	return c >= 0xAC00 && c <= 0xAC97;
}
bool Q_IsSyllableMedial( char16_t c ) {
	return c >= 0xAC98 && c <= 0xACEB;
}
bool Q_IsSyllableFinal( char16_t c ) {
	return c >= 0xACEC && c <= 0xAD57;
}

Q_TextLine::Q_TextLine()
	: font( nullptr ), color( 0xFFFFFFFFu ), secondColor( 0xFFFFFFFFu ), width( 0.0f ), size( 0.0f ), pixelWidth( 0 ),
	  x( 0.0f ), y( 0.0f ), hAlign( 1 ), vAlign( 2 ), clip( 0.0f, 0.0f, 1.0f, 1.0f ), table( nullptr ) {}

// The table travels with the font and size it was chosen for, so the target can run Layout without
// choosing again. The target's glyphs are not rebuilt here.
void Q_TextLine::CopyStyle( const Q_TextLine &o ) {
	font = o.font;
	color = o.color;
	secondColor = o.secondColor;
	size = o.size;
	hAlign = o.hAlign;
	vAlign = o.vAlign;
	table = o.table;
}

/*
================
Q_TextLine::GetMetrics

False without a usable table or render area, and for a pixel size below 2.
================
*/
bool Q_TextLine::GetMetrics( Metrics &m ) const {
	float w, h;
	if ( table == nullptr || table->designHeight == 0 || !RenderArea( w, h ) ) {
		return false;
	}
	// With a render height of 1080 and a size of 0.03, 32.4 rounds to 32 pixels. A design height
	// of 62 then gives a scale of 31 / 62 = 0.5, and a table spacing of 3 becomes 2 pixels.
	m.pixels = Rounded( h * size );
	if ( m.pixels < 2 ) {
		return false;
	}
	m.scale = static_cast<float>( m.pixels - 1 ) / static_cast<float>( table->designHeight );
	m.spacing = Rounded( static_cast<float>( table->spacing ) * m.scale );
	m.space = Rounded( static_cast<float>( table->spaceWidth ) * m.scale );
	m.gap = Rounded( static_cast<float>( table->lineGap ) * m.scale );
	return true;
}

// The choice depends on font and size, so SetFont and SetSize call this before Layout, which reads
// the table. A null table makes GetMetrics refuse.
void Q_TextLine::ChooseTable() {
	float		  w, h;
	const Q_Font *f = Q_FontManager::Get( font );
	table = ( f != nullptr && RenderArea( w, h ) ) ? f->SelectGlyphTable( size ) : nullptr;
}

void Q_TextLine::SetText( const Q_String &s ) {
	SetText( std::u16string( s.GetBuffer() != nullptr ? s.GetBuffer() : u"", s.GetLength() ) );
}

void Q_TextLine::SetText( const std::u16string &s ) {
	text.assign( s, 0, TEXT_LINE_CAPACITY );
	Layout();
}

void Q_TextLine::SetFont( Q_FontHandle handle ) {
	font = handle;
	ChooseTable();
	Layout();
}

void Q_TextLine::SetSize( float value ) {
	// The negated test sends NaN to 0 as well.
	if ( !( value >= 0.0f ) ) {
		value = 0.0f;
	} else if ( value > 1.0f ) {
		value = 1.0f;
	}
	size = value;
	ChooseTable();
	Layout();
}

void Q_TextLine::SetColor( const Q_Color &c ) {
	color = c;
	for ( Q_GlyphItem &item : items ) {
		item.quad.SetColor( c );
	}
}

void Q_TextLine::SetPosition( float px, float py ) {
	x = px;
	y = py;
	Place();
}

void Q_TextLine::SetHorizontalAlignment( int32_t a ) {
	if ( a < 0 || a > 2 || a == hAlign ) {
		return;
	}
	hAlign = a;
	Place();
}

void Q_TextLine::SetVerticalAlignment( int32_t a ) {
	if ( a < 0 || a > 2 || a == vAlign ) {
		return;
	}
	vAlign = a;
	Place();
}

float Q_TextLine::GetLetterSpacing() const {
	Metrics m;
	float	w, h;
	return GetMetrics( m ) && RenderArea( w, h ) ? static_cast<float>( m.spacing ) / w : 0.0f;
}

float Q_TextLine::GetLineGap() const {
	Metrics m;
	float	w, h;
	return GetMetrics( m ) && RenderArea( w, h ) ? static_cast<float>( m.gap ) / h : 0.0f;
}

/*
================
Q_TextLine::Layout
================
*/
void Q_TextLine::Layout() {
	// Reset ahead of the early return, so a layout that cannot be done leaves no stale width or
	// glyphs.
	width = 0.0f;
	pixelWidth = 0;
	items.clear();
	Metrics m;
	if ( text.empty() || !GetMetrics( m ) ) {
		return;
	}
	items.reserve( text.size() );
	const float glyphHeight = static_cast<float>( m.pixels - 1 );
	uint32_t	pen = 0;
	bool		previousNonSpace = false;
	for ( char16_t c : text ) {
		Q_GlyphItem item;
		if ( c == u' ' ) {
			item.isSpace = true;
			pen += m.space;
		} else {
			item.glyph = table->FindGlyph( c );
			// Spacing goes between neighbouring non-space units, and a unit without a glyph counts
			// as one. With advances of 10, spacing 2 and a space of 5, "ab c" measures 10 + 2 + 10
			// + 5 + 10 = 37.
			if ( previousNonSpace ) {
				pen += m.spacing;
			}
			if ( item.glyph != nullptr ) {
				const Q_Glyph &g = *item.glyph;
				item.advance = Rounded( static_cast<float>( g.width ) * m.scale );
				item.quad.SetRect( 0.0f, 0.0f, static_cast<float>( item.advance ), glyphHeight );
				item.quad.SetColor( color );
				item.quad.SetTexCoords( { g.u1, g.v1 }, { g.u0, g.v1 }, { g.u1, g.v0 }, { g.u0, g.v0 } );
				item.quad.SetTexture( g.texture );
				pen += item.advance;
			}
		}
		previousNonSpace = !item.isSpace;
		// Spaces and missing glyphs get an item too, which keeps items as long as the text and
		// lets one index serve both.
		items.push_back( item );
	}
	float w, h;
	// The result needs no test here, since GetMetrics has already passed the same check.
	RenderArea( w, h );
	pixelWidth = pen;
	width = static_cast<float>( pen ) / w;
	Place();
}

/*
================
Q_TextLine::GetClippedPixels
================
*/
uint32_t Q_TextLine::GetClippedPixels() const {
	float w, h;
	if ( pixelWidth == 0 || !RenderArea( w, h ) ) {
		return 0;
	}
	const float pixels = static_cast<float>( pixelWidth );
	// At a render width of 1000, a centred line of 600 pixels at x = 0.5 runs from 200 to 800. A
	// clip from 0.25 to 0.75 cuts 50 pixels on either side, 100 in total.
	float		left = w * x;
	if ( hAlign == 0 ) {
		left -= pixels / 2.0f;
	} else if ( hAlign == 2 ) {
		left -= pixels;
	}
	const float before = std::max( clip.left * w - left, 0.0f );
	const float after = std::max( left + pixels - clip.right * w, 0.0f );
	return Rounded( before + after );
}

/*
================
Q_TextLine::Place
================
*/
void Q_TextLine::Place() {
	Metrics m;
	float	w, h;
	if ( items.empty() || !GetMetrics( m ) || !RenderArea( w, h ) ) {
		return;
	}
	float X = 0.0f, Y = 0.0f;
	switch ( hAlign ) {
		case 0: X = w * x - static_cast<float>( pixelWidth ) / 2.0f; break;
		case 1: X = w * x; break;
		case 2: X = w * x - static_cast<float>( pixelWidth ); break;
		default: return;
	}
	switch ( vAlign ) {
		case 0: Y = h * ( y - size / 2.0f ); break;
		case 1: Y = h * y; break;
		case 2: Y = h * ( y - size ); break;
		default: return;
	}
	uint32_t pen = 0;
	bool	 previousNonSpace = false;
	for ( Q_GlyphItem &item : items ) {
		// The pen has to step as it does in Layout, or the glyphs would not span the pixelWidth
		// used for alignment above.
		if ( item.isSpace ) {
			pen += m.space;
		} else if ( previousNonSpace ) {
			pen += m.spacing;
		}
		float *r = item.quad.GetRect();
		// r points into the quad's own rectangle, so the vertices are out of date until
		// UpdateVertices runs.
		r[0] = X + static_cast<float>( pen );
		r[1] = Y;
		item.quad.UpdateVertices();
		pen += item.advance;
		previousNonSpace = !item.isSpace;
	}
}

/*
================
Q_TextLine::Draw

Whole quads when the clip holds the line; otherwise each glyph cut to the clip, its texture coordinates cut in
proportion.
================
*/
void Q_TextLine::Draw() {
	float w, h;
	if ( items.empty() || !RenderArea( w, h ) ) {
		return;
	}
	const float		   cl = clip.left * w, ct = clip.top * h, cr = clip.right * w, cb = clip.bottom * h;
	const Q_GlyphItem *first = nullptr, *last = nullptr;
	for ( Q_GlyphItem &item : items ) {
		// The bounds of the line run from the first to the last item that has a width; a line with
		// none draws nothing.
		if ( item.quad.GetRect()[2] != 0.0f ) {
			first = first == nullptr ? &item : first;
			last = &item;
		}
	}
	if ( first == nullptr ) {
		return;
	}
	const float *fr = const_cast<Q_GlyphQuad &>( first->quad ).GetRect();
	const float *lr = const_cast<Q_GlyphQuad &>( last->quad ).GetRect();
	const float	 bl = fr[0], bt = fr[1], br = lr[0] + lr[2], bb = lr[1] + lr[3];
	if ( cl <= bl && ct <= bt && br <= cr && bb <= cb ) {
		for ( Q_GlyphItem &item : items ) {
			if ( !item.isSpace && item.glyph != nullptr ) {
				g_InterfaceDrawList.Append( &item.quad );
			}
		}
		return;
	}
	if ( br < cl || bl > cr || bb < ct || bt > cb ) {
		return;
	}
	for ( Q_GlyphItem &item : items ) {
		if ( item.isSpace || item.glyph == nullptr ) {
			continue;
		}
		const float *r = item.quad.GetRect();
		const float	 ql = r[0], qt = r[1], qr = r[0] + r[2], qb = r[1] + r[3];
		if ( cl <= ql && ct <= qt && qr <= cr && qb <= cb ) {
			g_InterfaceDrawList.Append( &item.quad );
			continue;
		}
		// The test on advance also keeps a zero out of the division for du.
		if ( qr < cl || ql > cr || qb < ct || qt > cb || item.advance == 0 ) {
			continue;
		}
		const float	   left = std::max( ql, cl ), top = std::max( qt, ct );
		const float	   right = std::min( qr, cr ), bottom = std::min( qb, cb );
		const Q_Glyph &g = *item.glyph;
		const float	   du = ( g.u1 - g.u0 ) / static_cast<float>( item.advance );
		const float	   dv = ( g.v1 - g.v0 ) / ( h * size );
		// Texture coordinates follow the cut edges. A glyph 20 pixels wide that loses 5 on the
		// left starts a quarter of the way from u0 to u1.
		const float	   u0 = g.u0 + ( left - ql ) * du, u1 = g.u1 - ( qr - right ) * du;
		const float	   v0 = g.v0 + ( top - qt ) * dv, v1 = g.v1 - ( qb - bottom ) * dv;
		// The cut goes into a second quad, so the whole one stays intact for later draws with
		// another clip.
		item.clipped.SetRect( left, top, right - left, bottom - top );
		item.clipped.SetTexCoords( { u1, v1 }, { u0, v1 }, { u1, v0 }, { u0, v0 } );
		item.clipped.SetColor( color );
		item.clipped.SetTexture( g.texture );
		g_InterfaceDrawList.Append( &item.clipped );
	}
}

// Tests the box of the line, edges included, and not its glyphs. A point outside the clip misses
// even where the box reaches.
bool Q_TextLine::HitTest( float px, float py ) const {
	if ( px < clip.left || px > clip.right || py < clip.top || py > clip.bottom ) {
		return false;
	}
	float left = x, top = y;
	switch ( hAlign ) {
		case 0: left = x - width / 2.0f; break;
		case 2: left = x - width; break;
		default: break;
	}
	switch ( vAlign ) {
		case 0: top = y - size / 2.0f; break;
		case 2: top = y - size; break;
		default: break;
	}
	return px >= left && px <= left + width && py >= top && py <= top + size;
}

/*
===============================================================================

	Stepping

===============================================================================
*/

int32_t Q_TextLine::NextCharacter( int32_t item ) const {
	const int32_t n = static_cast<int32_t>( items.size() );
	if ( item < 0 || item >= n ) {
		return -1;
	}
	int32_t		   i = item + 1;
	const char16_t c = text[static_cast<size_t>( item )];
	// For initial, medial, final, "a", item 0 steps to 3. Item 1, inside the syllable, steps to 3
	// as well, and item 3 has no next and gives -1.
	if ( Q_IsSyllableInitial( c ) && i < n && Q_IsSyllableMedial( text[static_cast<size_t>( i )] ) ) {
		i++;
		if ( i < n && Q_IsSyllableFinal( text[static_cast<size_t>( i )] ) ) {
			i++;
		}
	} else if ( Q_IsSyllableMedial( c ) && i < n && Q_IsSyllableFinal( text[static_cast<size_t>( i )] ) ) {
		i++;
	}
	return i < n ? i : -1;
}

int32_t Q_TextLine::PreviousCharacter( int32_t item ) const {
	// An item equal to the count is accepted, so stepping back can begin just past the last
	// character.
	if ( item <= 0 || item > static_cast<int32_t>( items.size() ) ) {
		return -1;
	}
	int32_t		   i = item - 1;
	const char16_t c = text[static_cast<size_t>( i )];
	// In initial, medial, final, "a", item 3 looks at the final, then goes back over the medial to
	// the initial and returns 0.
	if ( Q_IsSyllableFinal( c ) && i > 0 && Q_IsSyllableMedial( text[static_cast<size_t>( i - 1 )] ) ) {
		i--;
		if ( i > 0 && Q_IsSyllableInitial( text[static_cast<size_t>( i - 1 )] ) ) {
			i--;
		}
	} else if ( Q_IsSyllableMedial( c ) && i > 0 && Q_IsSyllableInitial( text[static_cast<size_t>( i - 1 )] ) ) {
		i--;
	}
	return i;
}

uint32_t Q_TextLine::SpaceAtOrBefore( uint32_t index ) const {
	if ( index >= text.size() ) {
		return index;
	}
	for ( int32_t i = static_cast<int32_t>( index ); i >= 0; ) {
		if ( IsSpaceAt( static_cast<uint32_t>( i ) ) ) {
			return static_cast<uint32_t>( i );
		}
		if ( i == 0 ) {
			break;
		}
		// Whole characters are stepped while there are items. With no layout PreviousCharacter
		// gives -1, and the walk goes on by single units.
		const int32_t p = i <= static_cast<int32_t>( items.size() ) ? PreviousCharacter( i ) : i - 1;
		i = p >= 0 ? p : i - 1;
	}
	// The same value as for a space at 0, which is why WrapIntoLines accepts the result just when
	// it lies past the start of its piece.
	return 0;
}

uint32_t Q_TextLine::SpaceAtOrAfter( uint32_t index ) const {
	for ( uint32_t i = index; i < text.size(); i++ ) {
		if ( IsSpaceAt( i ) ) {
			return i;
		}
	}
	return static_cast<uint32_t>( text.size() );
}

uint32_t Q_TextLine::NonSpaceAtOrBefore( uint32_t index ) const {
	if ( text.empty() ) {
		return 0;
	}
	// The counter is signed so the loop can pass below 0 and end; an index past the text is first
	// limited to the last unit.
	for ( int64_t i = std::min<int64_t>( index, static_cast<int64_t>( text.size() ) - 1 ); i >= 0; i-- ) {
		if ( !IsSpaceAt( static_cast<uint32_t>( i ) ) ) {
			return static_cast<uint32_t>( i );
		}
	}
	return 0;
}

uint32_t Q_TextLine::NonSpaceAtOrAfter( uint32_t index ) const {
	for ( uint32_t i = index; i < text.size(); i++ ) {
		if ( !IsSpaceAt( i ) ) {
			return i;
		}
	}
	return static_cast<uint32_t>( text.size() );
}

/*
================
Q_TextLine::ItemAt

From the first item, one item per step and one more when the item stepped from holds a medial or a final.
================
*/
int32_t Q_TextLine::ItemAt( uint32_t index ) const {
	if ( index >= text.size() || items.empty() ) {
		return -1;
	}
	// In text without medial or final units each step is one item, so the result equals the index.
	uint32_t i = 0;
	for ( uint32_t step = 0; step < index; step++ ) {
		const char16_t c = text[i];
		i += ( Q_IsSyllableMedial( c ) || Q_IsSyllableFinal( c ) ) ? 2 : 1;
		if ( i >= items.size() ) {
			return -1;
		}
	}
	return static_cast<int32_t>( i );
}

/*
===============================================================================

	Measuring

===============================================================================
*/

float Q_TextLine::GetRangeWidth( uint32_t first, uint32_t last ) const {
	Metrics m;
	float	w, h;
	if ( text.empty() || last < first || first >= text.size() || !GetMetrics( m ) || !RenderArea( w, h ) ) {
		return 0.0f;
	}
	// last is inclusive, so a range with first equal to last measures one item, and an overlong
	// range stops at the end of the text.
	last = std::min<uint32_t>( last, static_cast<uint32_t>( text.size() ) - 1 );
	const int32_t start = ItemAt( first );
	if ( start < 0 ) {
		return 0.0f;
	}
	uint32_t pen = 0;
	bool	 previousNonSpace = false;
	for ( uint32_t i = static_cast<uint32_t>( start ), k = 0; i < items.size() && k <= last - first; i++, k++ ) {
		const Q_GlyphItem &item = items[i];
		if ( item.isSpace ) {
			pen += m.space;
		} else {
			pen += item.advance + ( previousNonSpace ? m.spacing : 0 );
		}
		previousNonSpace = !item.isSpace;
	}
	return static_cast<float>( pen ) / w;
}

// Gives the index of the first unit from start that no longer fits, or the text length if the rest
// fits. With a limit of 25 pixels, advances of 10 and spacing 2, the pen reaches 10, then 22, and
// 34 is too much, so the result is start + 2.
uint32_t Q_TextLine::CharsFitting( float maxWidth, uint32_t start ) const {
	if ( text.empty() || text.size() < start ) {
		return 0;
	}
	Metrics		  m;
	float		  w, h;
	const int32_t at = ItemAt( start );
	if ( maxWidth <= 0.0f || at < 0 || !GetMetrics( m ) || !RenderArea( w, h ) ) {
		return start;
	}
	const uint32_t limit = Rounded( maxWidth * w );
	if ( const_cast<Q_GlyphQuad &>( items[static_cast<size_t>( at )].quad ).GetRect()[2] >= static_cast<float>( limit ) ) {
		return start;
	}
	uint32_t pen = 0;
	bool	 previousNonSpace = false;
	uint32_t index = start;
	for ( size_t i = static_cast<size_t>( at ); i < items.size(); i++, index++ ) {
		const Q_GlyphItem &item = items[i];
		const uint32_t	   add = item.isSpace ? m.space : item.advance + ( previousNonSpace ? m.spacing : 0 );
		if ( pen + add > limit ) {
			return index;
		}
		pen += add;
		previousNonSpace = !item.isSpace;
	}
	return static_cast<uint32_t>( text.size() );
}

// Walks from start towards the beginning and gives the leftmost item still within the limit. The
// item at start is part of the measured width.
uint32_t Q_TextLine::CharsFittingBackward( float maxWidth, uint32_t start ) const {
	if ( text.empty() || text.size() < start ) {
		return 0;
	}
	Metrics		  m;
	float		  w, h;
	const int32_t at = ItemAt( start );
	if ( maxWidth <= 0.0f || at < 0 || !GetMetrics( m ) || !RenderArea( w, h ) ) {
		return start;
	}
	const uint32_t limit = Rounded( maxWidth * w );
	if ( const_cast<Q_GlyphQuad &>( items[static_cast<size_t>( at )].quad ).GetRect()[2] >= static_cast<float>( limit ) ) {
		return start;
	}
	uint32_t pen = 0;
	int32_t	 fitted = at;
	bool	 nextNonSpace = false;
	for ( int32_t i = at; i >= 0; i-- ) {
		const Q_GlyphItem &item = items[static_cast<size_t>( i )];
		// Going backwards, the spacing is owed to the neighbour on the right, hence the flag for
		// the item visited before.
		const uint32_t	   add = item.isSpace ? m.space : item.advance + ( nextNonSpace ? m.spacing : 0 );
		if ( pen + add > limit ) {
			break;
		}
		pen += add;
		fitted = i;
		nextNonSpace = !item.isSpace;
	}
	return static_cast<uint32_t>( fitted );
}

/*
================
Q_TextLine::WrapIntoLines

A piece that reaches the end of the text ends the wrap, so the last piece is never read past the text.
================
*/
void Q_TextLine::WrapIntoLines( float maxWidth, std::vector<Q_TextLine> &out ) const {
	// out is emptied while this line is still to be read, so this line must not be an element of
	// out.
	out.clear();
	Q_TextLine work;
	work.CopyStyle( *this );
	work.clip = clip;
	const uint32_t length = static_cast<uint32_t>( text.size() );
	uint32_t	   start = 0;
	while ( start < length ) {
		const size_t   found = text.find( kBreak, start );
		const uint32_t f = CharsFitting( maxWidth, start );
		uint32_t	   end = 0, next = 0;
		bool		   empty = false;
		// A marker that begins no later than the first unit that does not fit takes precedence
		// over a space. One right at the start gives an empty line, so "a", two markers and "b"
		// become three lines.
		if ( found != std::u16string::npos && static_cast<uint32_t>( found ) <= f ) {
			empty = found == start;
			end = static_cast<uint32_t>( found ) - ( empty ? 0 : 1 );
			next = static_cast<uint32_t>( found ) + BREAK_LENGTH;
		} else if ( f < length ) {
			// In "one two three" with f at 9, the space at 7 ends the piece. Trimming leaves "one
			// two", and the next piece starts at 8.
			const uint32_t e = SpaceAtOrBefore( f );
			end = e > start ? e : length - 1;
			next = end + 1;
		} else {
			end = length - 1;
			next = length;
		}
		// a and b bound a half-open range; a piece of nothing but blanks shrinks to an empty line.
		uint32_t a = start, b = empty ? start : end + 1;
		while ( a < b && IsTrimmed( text[a] ) ) {
			a++;
		}
		while ( b > a && IsTrimmed( text[b - 1] ) ) {
			b--;
		}
		work.text.assign( text, a, b - a );
		work.Layout();
		out.push_back( work );
		// next lies past start in each of the three cases, which is what makes the loop end.
		start = next;
	}
}

// Bisects for the largest size below maxHeight whose width stays within maxWidth. Limits of 0 or
// less, above 1 or NaN give 0. A maxHeight of 0.05 takes seven probes to bring the range under
// 0.000625.
float Q_TextLine::FitSize( float maxWidth, float maxHeight ) const {
	if ( !( maxWidth > 0.0f && maxWidth <= 1.0f && maxHeight > 0.0f && maxHeight <= 1.0f ) ) {
		return 0.0f;
	}
	Q_TextLine probe;
	probe.CopyStyle( *this );
	probe.text = text;
	float lo = 0.0f, hi = maxHeight;
	while ( hi - lo >= 0.000625f ) {
		const float mid = lo + ( hi - lo ) / 2.0f;
		// SetSize also selects the glyph table again, so the width is measured with the table that
		// belongs to the probed size.
		probe.SetSize( mid );
		if ( probe.width <= maxWidth ) {
			lo = mid;
		} else {
			hi = mid;
		}
	}
	// lo is the last size that fitted, while hi was too wide or was not tried, so lo is the one to
	// return.
	return lo;
}
