#ifndef UI_Q_TEXTLINE_H
#define UI_Q_TEXTLINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_Rect.h"
#include "base/Q_String.h"
#include "ui/Q_ControlPart.h"
#include "ui/Q_InterfaceResources.h"

/*
===============================================================================

	Q_TextLine

	One line of interface text laid out with a bitmap font into glyph quads
	and drawn through the interface draw list, cut to a clip rectangle.
	Positions and sizes are screen units unless named pixels; the size is
	the line height as a fraction of the render height.

	At the present size P = round( render height x size ) pixels: glyphs
	are P - 1 high, scaled by ( P - 1 ) / design height, with the table's
	spacing between two adjacent non-space characters. A size whose P is
	below 2 lays out no glyphs (the scale would be 0 or negative).

	Character indices count code units, except that the stepping
	operations treat a composed syllable (initial, medial, optional final)
	as one character.

===============================================================================
*/

constexpr uint32_t TEXT_LINE_CAPACITY = 4096;

struct Q_GlyphItem {
	bool		   isSpace = false;
	uint32_t	   advance = 0; // pixels at the present size; 0 for a space or a missing glyph
	Q_GlyphQuad	   quad;
	Q_GlyphQuad	   clipped;
	const Q_Glyph *glyph = nullptr;
};

class Q_TextLine {
public:
	Q_TextLine();
	Q_TextLine( const Q_TextLine &other ) = default;
	Q_TextLine &operator=( const Q_TextLine &other ) = default;

	// Font, both colours, size, alignments and glyph table; text, glyphs and place stay.
	void CopyStyle( const Q_TextLine &other );
	void SetText( const Q_String &text );
	void SetText( const std::u16string &text );
	void SetFont( Q_FontHandle handle );
	void SetSize( float value );
	void SetColor( const Q_Color &c );
	void SetSecondColor( const Q_Color &c ) { secondColor = c; }
	void SetPosition( float px, float py );
	void SetHorizontalAlignment( int32_t a );
	void SetVerticalAlignment( int32_t a );
	void SetClipRect( const Q_Rect &r ) { clip = r; }

	float							GetWidth() const { return width; }
	uint32_t						GetPixelWidth() const { return pixelWidth; }
	float							GetSize() const { return size; }
	float							GetX() const { return x; }
	float							GetY() const { return y; }
	int32_t							GetHorizontalAlignment() const { return hAlign; }
	int32_t							GetVerticalAlignment() const { return vAlign; }
	const Q_Rect				   &GetClipRect() const { return clip; }
	const Q_Color				   &GetColor() const { return color; }
	const Q_Color				   &GetSecondColor() const { return secondColor; }
	Q_FontHandle					GetFont() const { return font; }
	const Q_GlyphTable			   *GetGlyphTable() const { return table; }
	const std::u16string		   &GetText() const { return text; }
	uint32_t						GetLength() const { return static_cast<uint32_t>( text.size() ); }
	const std::vector<Q_GlyphItem> &GetItems() const { return items; }
	float							GetLetterSpacing() const;
	float							GetLineGap() const;

	float	 GetRangeWidth( uint32_t first, uint32_t last ) const;
	// Pixels of the placed text past its clip rectangle's left and right edges at the present render size (0
	// when the line fits): the labels' extent check.
	uint32_t GetClippedPixels() const;
	uint32_t CharsFitting( float maxWidth, uint32_t start ) const;
	uint32_t CharsFittingBackward( float maxWidth, uint32_t start ) const;
	// The text cut into lines of at most maxWidth at spaces and "<br>" markers; out is emptied first.
	void	 WrapIntoLines( float maxWidth, std::vector<Q_TextLine> &out ) const;
	float	 FitSize( float maxWidth, float maxHeight ) const;
	bool	 HitTest( float px, float py ) const;
	void	 Draw();

	// Item indices of the stepping operations; -1 for none.
	int32_t	 NextCharacter( int32_t item ) const;
	int32_t	 PreviousCharacter( int32_t item ) const;
	uint32_t SpaceAtOrBefore( uint32_t index ) const;
	uint32_t SpaceAtOrAfter( uint32_t index ) const;
	uint32_t NonSpaceAtOrBefore( uint32_t index ) const;
	uint32_t NonSpaceAtOrAfter( uint32_t index ) const;
	// The item of a character index; -1 at or past the length.
	int32_t	 ItemAt( uint32_t index ) const;

private:
	struct Metrics {
		uint32_t pixels = 0; // P
		float	 scale = 0.0f;
		uint32_t spacing = 0;
		uint32_t space = 0;
		uint32_t gap = 0;
	};
	bool GetMetrics( Metrics &m ) const;
	void ChooseTable();
	void Layout();
	void Place();
	bool IsSpaceAt( uint32_t index ) const { return index < text.size() && text[index] == u' '; }

	std::u16string			 text;
	Q_FontHandle			 font;
	Q_Color					 color;
	Q_Color					 secondColor;
	float					 width;
	float					 size;
	uint32_t				 pixelWidth;
	float					 x, y;
	int32_t					 hAlign;
	int32_t					 vAlign;
	Q_Rect					 clip;
	const Q_GlyphTable		*table;
	std::vector<Q_GlyphItem> items;
};

// Composed-syllable parts.
bool Q_IsSyllableInitial( char16_t c );
bool Q_IsSyllableMedial( char16_t c );
bool Q_IsSyllableFinal( char16_t c );

#endif
