/*
 * Fills an archive with either font files built from a CSV or generated cursor files, chosen by
 * the kind's name. The font branch builds its whole list before adding anything, while the cursor
 * branch asks SampleCursor for one description per entry number, turns it into bytes and adds it.
 * Both add in rising index order under numbered names, so the loop index, the name and the order
 * of adding agree.
 */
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
constexpr int32_t IMAGE_MENU = 15;
// the pointer pictures of the icon sheet (textures/Icons.csv)
constexpr int32_t IMAGE_ATTACK = 40;
constexpr int32_t IMAGE_AIM = 41;
constexpr int32_t IMAGE_MOVE = 42;
constexpr int32_t IMAGE_GATHER = 43;
constexpr int32_t IMAGE_REPAIR = 44;
constexpr int32_t IMAGE_GUARD = 45;
constexpr int32_t IMAGE_PATROL = 46;
constexpr int32_t IMAGE_MARKER = 47;
constexpr int32_t IMAGE_GARRISON = 48;
constexpr int32_t IMAGE_ACTION = 49;
constexpr int32_t IMAGE_DROP_OFF = 50;

} // namespace

// Sets up the arrow first and then overrides it, so a number with no picture of its own, such as
// 2, still yields a complete cursor of 0.04 by 0.0533.
CursorSource SampleCursor( int entry ) {
	CursorSource c;
	c.width = 0.04f;
	c.height = 0.0533f;
	c.image = IMAGE_ARROW;
	// the game mouse's pictures (both sides' columns): a glyph centred on the hotspot
	struct Picture {
		int entry, image;
	};
	static const Picture pictures[] = {
		{ 70, IMAGE_ATTACK },
		{ 72, IMAGE_ATTACK },
		{ 69, IMAGE_AIM },
		{ 73, IMAGE_AIM },
		{ 10, IMAGE_AIM },
		{ 42, IMAGE_AIM },
		{ 14, IMAGE_AIM },
		{ 46, IMAGE_AIM },
		{ 78, IMAGE_MOVE },
		{ 4, IMAGE_MOVE },
		{ 21, IMAGE_MOVE },
		{ 53, IMAGE_MOVE },
		{ 15, IMAGE_GATHER },
		{ 47, IMAGE_GATHER },
		{ 71, IMAGE_GATHER },
		{ 74, IMAGE_GATHER },
		{ 24, IMAGE_REPAIR },
		{ 57, IMAGE_REPAIR },
		{ 13, IMAGE_REPAIR },
		{ 45, IMAGE_REPAIR },
		{ 25, IMAGE_DROP_OFF },
		{ 58, IMAGE_DROP_OFF },
		{ 18, IMAGE_GUARD },
		{ 50, IMAGE_GUARD },
		{ 79, IMAGE_PATROL },
		{ 81, IMAGE_PATROL },
		{ 19, IMAGE_MARKER },
		{ 51, IMAGE_MARKER },
		{ 3, IMAGE_MARKER },
		{ 35, IMAGE_MARKER },
		{ 12, IMAGE_GARRISON },
		{ 44, IMAGE_GARRISON },
		{ 23, IMAGE_ACTION },
		{ 55, IMAGE_ACTION },
		{ 16, IMAGE_ACTION },
		{ 48, IMAGE_ACTION },
	};
	// The table is searched before the switch and a match returns at once, so its rows take
	// precedence. Entry 70 leaves here with image 40, a size of 0.045 by 0.06 and the hotspot at
	// the centre.
	for ( const Picture &p : pictures ) {
		if ( p.entry == entry ) {
			c.image = p.image;
			c.width = 0.045f;
			c.height = 0.06f;
			c.hotspotX = 0.5f;
			c.hotspotY = 0.5f;
			return c;
		}
	}
	// These keep the arrow's size; a case that sets no hotspot keeps CursorSource's own.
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
		case 1: // kind 32's (no way there) for sides other than 2; entry 0 stays the arrow the test card draws
			c.image = IMAGE_FORBIDDEN, c.hotspotX = 0.5f, c.hotspotY = 0.5f;
			break;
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
		// A failure here leaves the writer as it was, since no font has been added yet.
		if ( !BuildSampleFonts( contentFolder + "/fonts/Fonts.csv", QZ_FONT_FOLDER, fonts, error ) ) {
			return false;
		}
		for ( size_t i = 0; i < fonts.size(); i++ ) {
			char entry[40];
			snprintf( entry, sizeof( entry ), "Font%02u.fnt", static_cast<unsigned>( i ) );
			writer.AddEntry( entry, fonts[i].data(), fonts[i].size() );
		}
	} else if ( name == "Cursors" ) {
		// Numbers that show the plain arrow get an entry too, so the later ones keep their places.
		for ( int i = 0; i < SAMPLE_CURSOR_COUNT; i++ ) {
			const std::vector<uint8_t> file = WriteCursorFile( SampleCursor( i ) );
			char					   entry[40];
			snprintf( entry, sizeof( entry ), "Cursor%02d.crs", i );
			writer.AddEntry( entry, file.data(), file.size() );
		}
	}
	return true;
}
