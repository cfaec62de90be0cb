#ifndef QZ_TOOLS_SAMPLEFONTS_H
#define QZ_TOOLS_SAMPLEFONTS_H

#include <string>

#include "tools/ArchiveWriter.h"
#include "tools/CursorWriter.h"

/*
===============================================================================

	The sample fonts and cursors

	"Fonts": the four fonts of content/fonts/Fonts.csv built from the
	system's faces. "Cursors": entries 0 to 84, pointers of the interface
	sheet (UV animations 10 to 15): the arrow for most kinds, the hand, the
	cross for targeting, the forbidden sign, the busy pointer, and entry 54,
	the menus' pointer with two frames.

===============================================================================
*/

constexpr int SAMPLE_CURSOR_COUNT = 85;
constexpr int SAMPLE_MENU_CURSOR = 54;

CursorSource SampleCursor( int entry );

// Adds the kind's entries ("Fonts" or "Cursors"; nothing for any other); false with a message.
bool AddSampleFontAndCursorEntries( const char *kind, const std::string &contentFolder, ArchiveWriter &writer,
									std::string &error );

#endif
