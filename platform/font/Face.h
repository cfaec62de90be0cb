#ifndef QZ_PLATFORM_FONT_FACE_H
#define QZ_PLATFORM_FONT_FACE_H

#include <cstdint>
#include <string>
#include <vector>

namespace font {

// One rendered character: 8-bit coverage rows, top row first, placed from the pen position.
struct GlyphBitmap {
	uint32_t			 width = 0;
	uint32_t			 height = 0;
	int32_t				 left = 0; // pixels from the pen to the bitmap's left edge
	int32_t				 top = 0;  // pixels from the baseline up to the bitmap's top row
	uint32_t			 advance = 0;
	std::vector<uint8_t> coverage;
};

/*
===============================================================================

	Face

	A TrueType face of a file, sized so that its ascender-to-descender box
	is a given number of pixels, rendering code points to coverage bitmaps.

===============================================================================
*/

class Face {
public:
	Face();
	~Face();
	Face( const Face & ) = delete;
	Face &operator=( const Face & ) = delete;

	bool	 Open( const std::string &path, std::string &error );
	// The size whose ascender-to-descender box is height pixels; false for 0 or a face that cannot take it.
	bool	 SetPixelHeight( uint32_t height );
	// Pixels from the top of the box down to the baseline at the present size.
	int32_t	 GetBaseline() const { return baseline; }
	// The face's line spacing at the present size, pixels.
	uint32_t GetLineHeight() const { return lineHeight; }
	bool	 Render( uint32_t codePoint, GlyphBitmap &out );

private:
	void	*library;
	void	*face;
	int32_t	 baseline;
	uint32_t lineHeight;
};

} // namespace font

#endif
