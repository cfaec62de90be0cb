/*
 * Serialises glyph tables into the bytes of one FONT chunk, gathered in a ByteSink: two counts,
 * then for each table its metrics, pages and glyph records.
 */
#include "tools/FontWriter.h"

#include "tools/ByteSink.h"

std::vector<uint8_t> WriteFontFile( const std::vector<FontTableSource> &tables ) {
	ByteSink out;
	out.ChunkHeader( "FONT", 1.0f );
	out.U32( tables.empty() ? 0u : static_cast<uint32_t>( tables[0].glyphs.size() ) );
	out.U32( static_cast<uint32_t>( tables.size() ) );
	for ( const FontTableSource &t : tables ) {
		out.U32( t.designHeight );
		out.U32( t.spacing );
		out.U32( t.spaceWidth );
		out.U32( t.lineGap );
		out.U32( t.pageWidth );
		out.U32( t.pageHeight );
		out.U32( static_cast<uint32_t>( t.pages.size() ) );
		for ( const std::vector<uint8_t> &page : t.pages ) {
			// No page length is stored, so a page of any size but pageWidth x pageHeight x 4
			// shifts all that follows.
			out.Bytes( page.data(), page.size() );
		}
		for ( const FontGlyphSource &g : t.glyphs ) {
			out.U8( g.code & 0xFF );
			out.U8( g.code >> 8 );
			out.U8( g.page & 0xFF );
			out.U8( g.page >> 8 );
			out.U32( g.width );
			out.F32( g.u0 );
			out.F32( g.v0 );
			out.F32( g.u1 );
			out.F32( g.v1 );
		}
	}
	return out.bytes;
}
