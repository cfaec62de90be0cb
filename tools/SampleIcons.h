#ifndef QZ_TOOLS_SAMPLEICONS_H
#define QZ_TOOLS_SAMPLEICONS_H

#include <cstdint>
#include <string>
#include <vector>

class ArchiveWriter;

/*
===============================================================================

	SampleIcons: the icon sheet of the console, the cursors and the minimap,
	drawn from "<content>/textures/Icons.csv" with a glyph of the sample
	fonts' face.

	Columns: cell (0 to 127: 16 across, 8 down, 64 texels square, from the
	top left), images (the UV animation entries that show the cell, apart
	by spaces), style, glyph (a hexadecimal code point), label (may be
	empty) and colour (0xAARRGGBB). Styles:
	  card    an opaque tile in the colour, lit from the top, framed; the
	          glyph in white over the short label (a label-less card has a
	          larger glyph)
	  frame   an empty socket in the colour: a rim round a recessed face (the
	          glyph is not drawn)
	  glyph   the glyph alone in the colour, outlined in black, on clear
	  cursor  as glyph, larger, with a white outline: a pointer picture
	  mark    a round badge in the colour with the glyph in white, on
	          clear: a minimap mark

	The sheet is texture SAMPLE_ICON_TEXTURE (Textures.csv's row with the
	"icons" generator); each image becomes a one-frame UV animation of its
	cell (cards and frames opaque, the rest alpha blended).

===============================================================================
*/

constexpr uint32_t SAMPLE_ICON_TEXTURE = 62;
constexpr uint32_t SAMPLE_ICON_CELL = 64;
constexpr uint32_t SAMPLE_ICON_COLUMNS = 16;
constexpr uint32_t SAMPLE_ICON_ROWS = 8;
// The game's UV animation table holds entries below this (the archive's cache slots): a picture past it never shows.
constexpr int32_t  SAMPLE_UV_ENTRY_LIMIT = 1282;

struct SampleIcon {
	uint32_t			 cell = 0;
	std::vector<int32_t> images;
	std::string			 style;
	uint32_t			 glyph = 0;
	std::string			 label;
	uint32_t			 colour = 0;
};

// The folder of the TrueType faces the sample data are drawn with.
const char *SampleFaceFolder();

// The rows of Icons.csv; false with a message naming the row.
bool ReadSampleIcons( const std::string &csvPath, std::vector<SampleIcon> &icons, std::string &error );

// The sheet of w x h texels (SAMPLE_ICON_COLUMNS x SAMPLE_ICON_ROWS cells), 0xAARRGGBB from the top row;
// false with a message when the size is not the sheet's, the table is bad or the face cannot be read.
bool DrawSampleIconSheet( const std::string &csvPath, const std::string &faceFolder, uint32_t w, uint32_t h,
						  std::vector<uint32_t> &image, std::string &error );

// A UV animation entry for every image of the table; false with a message when an entry is taken.
bool AddSampleIconAnimations( const std::string &csvPath, ArchiveWriter &writer, std::string &error );

#endif
