#ifndef QZ_TOOLS_FONTWRITER_H
#define QZ_TOOLS_FONTWRITER_H

#include <cstdint>
#include <vector>

/*
===============================================================================

	FONT files from glyph tables built in code

	A font source is its glyph tables, each with its metrics, its pages of
	B, G, R, A bytes (top row first) and its glyph records; every table of a
	file has as many glyphs as the first (WriteFontFile pads or cuts none:
	the caller keeps them equal).

===============================================================================
*/

struct FontGlyphSource {
	uint16_t code = 0;
	uint16_t page = 0;
	uint32_t width = 0;
	float	 u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
};

struct FontTableSource {
	uint32_t						  designHeight = 0;
	uint32_t						  spacing = 0;
	uint32_t						  spaceWidth = 0;
	uint32_t						  lineGap = 0;
	uint32_t						  pageWidth = 0;
	uint32_t						  pageHeight = 0;
	std::vector<std::vector<uint8_t>> pages; // pageWidth x pageHeight x 4 bytes each
	std::vector<FontGlyphSource>	  glyphs;
};

// The file: header version 1.0, glyphs per table from the first table, then every table.
std::vector<uint8_t> WriteFontFile( const std::vector<FontTableSource> &tables );

#endif
