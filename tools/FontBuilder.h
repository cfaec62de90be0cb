#ifndef QZ_TOOLS_FONTBUILDER_H
#define QZ_TOOLS_FONTBUILDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/FontWriter.h"

/*
===============================================================================

	FontBuilder

	Turns a TrueType face into a FONT file: the printable characters of code
	page 1252 as UTF-16 codes, one glyph table per design height, white
	glyphs with their coverage in alpha on 256 x 256 pages with a one-texel
	gap. A glyph is its advance wide and the design height tall, the
	baseline where the face puts it; the spacing is 0 (the advances hold
	the side bearings), the space width is the space's advance and the line
	gap the face's line spacing beyond the design height.

===============================================================================
*/

constexpr uint32_t FONT_BUILDER_PAGE_SIZE = 256;

// The UTF-16 codes of the printable characters of code page 1252, ascending.
std::vector<uint16_t> FontBuilderCharacters();

// One table per height of the face's file; false with a message when the face cannot be read or sized.
bool BuildFontTables( const std::string &facePath, const std::vector<uint32_t> &heights,
					  std::vector<FontTableSource> &tables, std::string &error );

// The sample fonts of content/fonts/Fonts.csv (entry, face, design heights) from the face files of the folder,
// in entry order; false with a message naming the row.
bool BuildSampleFonts( const std::string &csvPath, const std::string &faceFolder,
					   std::vector<std::vector<uint8_t>> &fonts, std::string &error );

#endif
