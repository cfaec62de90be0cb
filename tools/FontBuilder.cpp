/*
 * Rasterizes a font face into texture pages with glyph tables, one table per pixel height, and
 * builds whole font files from a CSV list. BuildSampleFonts reads the rows and calls
 * BuildFontTables for each, which renders every code of FontBuilderCharacters and has PagePacker
 * find a cell for it. The packer adds pages to the table being filled, so page references last
 * only until the next Place.
 */
#include "tools/FontBuilder.h"

#include <algorithm>
#include <sstream>

#include "platform/font/Face.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"

std::vector<uint16_t> FontBuilderCharacters() {
	// code page 1252's 0x80 to 0x9F, 0 where it has no character
	static const uint16_t upper[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
										0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
										0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };
	std::vector<uint16_t> codes;
	for ( uint16_t c = 0x20; c <= 0x7E; c++ ) {
		codes.push_back( c );
	}
	for ( uint16_t c : upper ) {
		if ( c != 0 ) {
			codes.push_back( c );
		}
	}
	for ( uint16_t c = 0xA0; c <= 0xFF; c++ ) {
		codes.push_back( c );
	}
	// The code page order puts 0x20AC ahead of 0xA0; sorting gives each table its glyphs in
	// ascending code order.
	std::sort( codes.begin(), codes.end() );
	return codes;
}

namespace {

// Fills pages in rows from left to right, with one free texel between cells. It expects cells of
// one height per table, since the step to the next row uses the height of the cell that did not
// fit, and no cell larger than a page.
struct PagePacker {
	FontTableSource &table;
	uint32_t		 x = 0, y = 0;

	explicit PagePacker( FontTableSource &t ) : table( t ) {}

	// The top-left corner of a free cell of w x h texels on the last page (a new page when it is full).
	void Place( uint32_t w, uint32_t h, uint32_t &page, uint32_t &px, uint32_t &py ) {
		// Without a first page, the index below would wrap around from size 0.
		if ( table.pages.empty() ) {
			NewPage();
		}
		if ( x + w > FONT_BUILDER_PAGE_SIZE ) {
			x = 0;
			y += h + 1;
		}
		// Checked after the row break, because that break may be what pushes the cell past the
		// bottom.
		if ( y + h > FONT_BUILDER_PAGE_SIZE ) {
			NewPage();
		}
		page = static_cast<uint32_t>( table.pages.size() - 1 );
		px = x;
		py = y;
		x += w + 1;
	}
	void NewPage() {
		std::vector<uint8_t> page( FONT_BUILDER_PAGE_SIZE * FONT_BUILDER_PAGE_SIZE * 4, 0 );
		for ( size_t i = 0; i < page.size(); i += 4 ) {
			page[i] = page[i + 1] = page[i + 2] = 0xFF; // white, coverage in alpha
		}
		table.pages.push_back( std::move( page ) );
		x = y = 0;
	}
};

} // namespace

bool BuildFontTables( const std::string &facePath, const std::vector<uint32_t> &heights,
					  std::vector<FontTableSource> &tables, std::string &error ) {
	font::Face face;
	if ( !face.Open( facePath, error ) ) {
		return false;
	}
	const std::vector<uint16_t> codes = FontBuilderCharacters();
	for ( uint32_t height : heights ) {
		// On failure, tables already holds the heights finished before this one; the list is
		// appended to and not cleared here.
		if ( height == 0 || height + 1 > FONT_BUILDER_PAGE_SIZE || !face.SetPixelHeight( height ) ) {
			error = facePath + ": cannot size the face to " + std::to_string( height ) + " pixels";
			return false;
		}
		FontTableSource t;
		t.designHeight = height;
		t.pageWidth = t.pageHeight = FONT_BUILDER_PAGE_SIZE;
		t.spacing = 0;
		// The test keeps the gap at 0 when the face's line is no taller than the design height: a
		// line of 19 at height 16 gives 3, a line of 15 gives 0.
		t.lineGap = face.GetLineHeight() > height ? face.GetLineHeight() - height : 0;
		PagePacker packer( t );
		for ( uint16_t code : codes ) {
			font::GlyphBitmap bitmap;
			face.Render( code, bitmap );
			// The cell is as wide as the advance, not the ink, and at least 1 so that a glyph
			// without advance still gets a cell. Ink outside it is dropped below.
			const uint32_t width = std::min<uint32_t>( std::max<uint32_t>( bitmap.advance, 1 ), FONT_BUILDER_PAGE_SIZE );
			if ( code == u' ' ) {
				t.spaceWidth = bitmap.advance;
			}
			uint32_t page = 0, px = 0, py = 0;
			packer.Place( width, height, page, px, py );
			// Taken after Place, which may grow the page list and move its elements.
			std::vector<uint8_t> &pixels = t.pages[page];
			// The cell row of the bitmap's first line: a baseline of 12 and a top of 9 start the
			// ink at row 3. It can be negative, hence the signed tests.
			const int32_t		  top = face.GetBaseline() - bitmap.top;
			for ( uint32_t by = 0; by < bitmap.height; by++ ) {
				const int32_t row = top + static_cast<int32_t>( by );
				if ( row < 0 || row >= static_cast<int32_t>( height ) ) {
					continue;
				}
				for ( uint32_t bx = 0; bx < bitmap.width; bx++ ) {
					const int32_t column = bitmap.left + static_cast<int32_t>( bx );
					if ( column < 0 || column >= static_cast<int32_t>( width ) ) {
						continue;
					}
					const size_t at = ( static_cast<size_t>( py + row ) * FONT_BUILDER_PAGE_SIZE + px + column ) * 4;
					pixels[at + 3] = std::max( pixels[at + 3], bitmap.coverage[static_cast<size_t>( by ) * bitmap.width + bx] );
				}
			}
			FontGlyphSource g;
			g.code = code;
			g.page = static_cast<uint16_t>( page );
			g.width = width;
			const float size = static_cast<float>( FONT_BUILDER_PAGE_SIZE );
			g.u0 = static_cast<float>( px ) / size;
			g.v0 = static_cast<float>( py ) / size;
			g.u1 = static_cast<float>( px + width ) / size;
			g.v1 = static_cast<float>( py + height ) / size;
			t.glyphs.push_back( g );
		}
		tables.push_back( std::move( t ) );
	}
	return true;
}

bool BuildSampleFonts( const std::string &csvPath, const std::string &faceFolder,
					   std::vector<std::vector<uint8_t>> &fonts, std::string &error ) {
	std::string text;
	DbCsvTable	source;
	if ( !DbReadText( csvPath, text ) ) {
		error = "cannot read " + csvPath;
		return false;
	}
	if ( !DbParseCsv( text, source, error ) ) {
		return false;
	}
	// Cleared only once the CSV has parsed; a later bad row leaves the fonts built before it.
	fonts.clear();
	for ( size_t r = 0; r < source.rows.size(); r++ ) {
		const std::vector<std::string> &cells = source.rows[r];
		const std::string				where = "fonts row " + std::to_string( r + 1 ) + ": ";
		int32_t							entry = -1;
		// Each entry must equal the number of fonts built so far, so the position in the result is
		// the entry number; the third row must say 2.
		if ( cells.size() < 3 || !DbParseIntCell( cells[0], entry ) || entry != static_cast<int32_t>( fonts.size() ) ) {
			error = where + "the entries must run 0, 1, 2 ... with a face and heights";
			return false;
		}
		std::vector<uint32_t> heights;
		// Heights are separated by whitespace: "12 16" gives two tables in that order.
		std::istringstream	  list( cells[2] );
		for ( std::string h; list >> h; ) {
			int32_t value = 0;
			if ( !DbParseIntCell( h, value ) || value <= 0 ) {
				error = where + "bad height " + h;
				return false;
			}
			heights.push_back( static_cast<uint32_t>( value ) );
		}
		std::vector<FontTableSource> tables;
		if ( !BuildFontTables( faceFolder + "/" + cells[1], heights, tables, error ) ) {
			error = where + error;
			return false;
		}
		fonts.push_back( WriteFontFile( tables ) );
	}
	return true;
}
