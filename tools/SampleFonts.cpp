#include "tools/SampleFonts.h"

#include <cstdio>
#include <string>
#include <vector>

#include "qz/FontFolder.h"
#include "tools/FontBuilder.h"

namespace {

constexpr int32_t IMAGE_ARROW = 10;
constexpr int32_t IMAGE_HAND = 11;
constexpr int32_t IMAGE_CROSS = 12;
constexpr int32_t IMAGE_FORBIDDEN = 13;
constexpr int32_t IMAGE_BUSY = 14;
constexpr int32_t IMAGE_MENU = 15;

} // namespace

CursorSource SampleCursor( int entry ) {
	CursorSource c;
	c.width = 0.04f;
	c.height = 0.0533f;
	c.image = IMAGE_ARROW;
	switch ( entry ) {
		case 9:
		case 12:
		case 13:
		case 23:
		case 24: c.image = IMAGE_HAND, c.hotspotX = 0.3f; break;
		case 26:
		case 30:
		case 31:
		case 33: c.image = IMAGE_CROSS, c.hotspotX = 0.5f, c.hotspotY = 0.5f; break;
		case 5:
		case 6:
		case 7: c.image = IMAGE_FORBIDDEN, c.hotspotX = 0.5f, c.hotspotY = 0.5f; break;
		case 1: c.image = IMAGE_BUSY, c.hotspotX = 0.5f, c.hotspotY = 0.5f; break;
		case SAMPLE_MENU_CURSOR: c.image = IMAGE_MENU; break;
		default: break;
	}
	return c;
}

bool AddSampleFontAndCursorEntries( const char *kind, const std::string &contentFolder, ArchiveWriter &writer,
									std::string &error ) {
	const std::string name( kind );
	if ( name == "Fonts" ) {
		std::vector<std::vector<uint8_t>> fonts;
		if ( !BuildSampleFonts( contentFolder + "/fonts/Fonts.csv", QZ_FONT_FOLDER, fonts, error ) ) {
			return false;
		}
		for ( size_t i = 0; i < fonts.size(); i++ ) {
			char entry[40];
			snprintf( entry, sizeof( entry ), "Font%02u.fnt", static_cast<unsigned>( i ) );
			writer.AddEntry( entry, fonts[i].data(), fonts[i].size() );
		}
	} else if ( name == "Cursors" ) {
		for ( int i = 0; i < SAMPLE_CURSOR_COUNT; i++ ) {
			const std::vector<uint8_t> file = WriteCursorFile( SampleCursor( i ) );
			char					   entry[40];
			snprintf( entry, sizeof( entry ), "Cursor%02d.crs", i );
			writer.AddEntry( entry, file.data(), file.size() );
		}
	}
	return true;
}
