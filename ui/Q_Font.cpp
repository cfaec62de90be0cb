/*
 * Loads bitmap fonts from an archive and finds glyphs in them. Load opens the entry, ReadChunk
 * checks the chunk header, and ReadBody reads the tables one after another, passing along a count
 * of unread bytes that shrinks as they are read. A lookup takes two steps: SelectGlyphTable turns
 * a relative height into pixels and chooses a table, then FindGlyph searches it by character code.
 * Stored pages are released by ReleasePages, not by a destructor.
 */
#include "ui/Q_Font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Q_ChunkHeader.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"

namespace {

// The bytes are widened before the shift, since 0x80 or more moved up by 24 would not fit a signed
// int. Bytes 1C 00 00 00 give 28.
uint32_t Le32( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | static_cast<uint32_t>( p[1] ) << 8 | static_cast<uint32_t>( p[2] ) << 16 |
		   static_cast<uint32_t>( p[3] ) << 24;
}

float LeFloat( const uint8_t *p ) {
	const uint32_t bits = Le32( p );
	float		   f;
	std::memcpy( &f, &bits, sizeof( f ) );
	return f;
}

bool BytesLeft( Q_File &file, uint64_t &left ) {
	uint64_t size = 0, at = 0;
	// A position past the end is refused, because the subtraction would wrap to a huge count.
	if ( !file.GetSize64( &size ) || !file.Tell( &at ) || at > size ) {
		return false;
	}
	left = size - at;
	return true;
}

// Reads one page into a new texture; null on any failure (nothing left behind).
HQTEXTURE ReadPage( Q_File &file, uint32_t width, uint32_t height ) {
	HQTEXTURE handle = Q_TextureManager::CreateTexture( width, height, FONT_PAGE_FORMAT, 1, false );
	if ( handle == nullptr ) {
		return nullptr;
	}
	Q_Texture *texture = Q_TextureManager::GetTextureObject( handle );
	int32_t	   pitch = 0;
	void	  *bits = nullptr;
	if ( texture == nullptr || !texture->Lock( 0, false, pitch, bits ) || bits == nullptr ) {
		Q_TextureManager::ReleaseTexture( handle );
		return nullptr;
	}
	const uint32_t row = width * 4;
	bool		   ok = true;
	// Texture rows can be longer than picture rows. At width 100 a row holds 400 bytes; with a
	// pitch of 512, row y starts at 512 * y. A smaller pitch fails, since rows would overlap.
	if ( pitch == static_cast<int32_t>( row ) ) {
		ok = file.Read( bits, row, height );
	} else if ( pitch > static_cast<int32_t>( row ) ) {
		uint8_t *p = static_cast<uint8_t *>( bits );
		for ( uint32_t y = 0; y < height && ok; y++ ) {
			ok = file.Read( p + static_cast<size_t>( y ) * static_cast<size_t>( pitch ), row, 1 );
		}
	} else {
		ok = false;
	}
	// Unlocking comes before the test so that a failed read does not release a locked texture.
	texture->Unlock();
	if ( !ok ) {
		Q_TextureManager::ReleaseTexture( handle );
		return nullptr;
	}
	return handle;
}

} // namespace

/*
===============================================================================

	Q_GlyphTable

===============================================================================
*/

bool Q_GlyphTable::Read( Q_File &file, uint64_t &bytesLeft ) {
	uint8_t header[FONT_TABLE_HEADER_SIZE];
	// glyphCount is not in this header; the caller sets it before the call.
	if ( bytesLeft < FONT_TABLE_HEADER_SIZE || !file.Read( header, FONT_TABLE_HEADER_SIZE, 1 ) ) {
		return false;
	}
	bytesLeft -= FONT_TABLE_HEADER_SIZE;
	designHeight = Le32( header );
	spacing = Le32( header + 4 );
	spaceWidth = Le32( header + 8 );
	lineGap = Le32( header + 12 );
	pageWidth = Le32( header + 16 );
	pageHeight = Le32( header + 20 );
	pageCount = Le32( header + 24 );

	// Everything the table announces must lie in the file before a texture is made.
	const uint64_t glyphBytes = static_cast<uint64_t>( glyphCount ) * FONT_GLYPH_RECORD_SIZE;
	const uint64_t pageBytes = static_cast<uint64_t>( pageWidth ) * pageHeight * 4;
	// This test comes first so that bytesLeft - glyphBytes below cannot wrap.
	if ( glyphBytes > bytesLeft ) {
		return false;
	}
	if ( pageCount > 0 ) {
		if ( pageWidth == 0 || pageHeight == 0 || pageWidth > 4096 || pageHeight > 4096 ) {
			return false;
		}
		// With sides of at most 4096 a page is at most 67,108,864 bytes, so its product with a
		// 32-bit page count fits 64 bits.
		if ( pageBytes * pageCount > bytesLeft - glyphBytes ) {
			return false;
		}
	}
	pages.reserve( pageCount );
	for ( uint32_t p = 0; p < pageCount; p++ ) {
		HQTEXTURE page = ReadPage( file, pageWidth, pageHeight );
		if ( page == nullptr ) {
			ReleasePages();
			return false;
		}
		pages.push_back( page );
	}
	bytesLeft -= pageBytes * pageCount;

	glyphs.resize( glyphCount );
	std::vector<uint8_t> records( static_cast<size_t>( glyphBytes ) );
	if ( glyphCount > 0 && !file.Read( records.data(), FONT_GLYPH_RECORD_SIZE, glyphCount ) ) {
		ReleasePages();
		return false;
	}
	bytesLeft -= glyphBytes;
	for ( uint32_t i = 0; i < glyphCount; i++ ) {
		const uint8_t *r = records.data() + static_cast<size_t>( i ) * FONT_GLYPH_RECORD_SIZE;
		Q_Glyph		  &g = glyphs[i];
		g.code = static_cast<uint16_t>( r[0] | r[1] << 8 );
		g.page = static_cast<uint16_t>( r[2] | r[3] << 8 );
		g.width = Le32( r + 4 );
		g.u0 = LeFloat( r + 8 );
		g.v0 = LeFloat( r + 12 );
		g.u1 = LeFloat( r + 16 );
		g.v1 = LeFloat( r + 20 );
	}
	if ( glyphs.size() >= 2 ) {
		SortGlyphs();
	}
	ResolvePages();
	return true;
}

void Q_GlyphTable::SortGlyphs() {
	// FindGlyph needs ascending codes. The stable sort keeps glyphs of equal code in file order.
	std::stable_sort( glyphs.begin(), glyphs.end(), []( const Q_Glyph &a, const Q_Glyph &b ) { return a.code < b.code; } );
}

void Q_GlyphTable::ResolvePages() {
	for ( Q_Glyph &g : glyphs ) {
		g.texture = g.page < pages.size() ? pages[g.page] : nullptr;
	}
}

/*
================
Q_GlyphTable::FindGlyph

Halving while two or more lie between the ends, then the two ends.
================
*/
const Q_Glyph *Q_GlyphTable::FindGlyph( uint16_t code ) const {
	if ( glyphs.empty() ) {
		return nullptr;
	}
	size_t lo = 0, hi = glyphs.size() - 1;
	// The middle lies strictly between the ends, so the range shrinks each turn. Codes 32, 65, 66,
	// 97 searched for 97: the low end moves to 65, then to 66, and the test of the high end finds
	// it.
	while ( hi - lo >= 2 ) {
		const size_t mid = ( lo + hi ) / 2;
		if ( glyphs[mid].code == code ) {
			return &glyphs[mid];
		}
		if ( code < glyphs[mid].code ) {
			hi = mid;
		} else {
			lo = mid;
		}
	}
	if ( glyphs[lo].code == code ) {
		return &glyphs[lo];
	}
	if ( glyphs[hi].code == code ) {
		return &glyphs[hi];
	}
	return nullptr;
}

void Q_GlyphTable::ReleasePages() {
	for ( HQTEXTURE page : pages ) {
		Q_TextureManager::ReleaseTexture( page );
	}
	pages.clear();
	// The glyphs stay in the table, so their handles are cleared to keep none pointing at a
	// released texture.
	for ( Q_Glyph &g : glyphs ) {
		g.texture = nullptr;
	}
}

/*
===============================================================================

	Q_Font

===============================================================================
*/

bool Q_Font::Load( uint32_t entry, Q_ArchiveHandle archive ) {
	Q_File file;
	if ( !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	const bool ok = ReadChunk( file );
	file.Close();
	if ( ok ) {
		EntryIndex = static_cast<int32_t>( entry );
	}
	return ok;
}

bool Q_Font::ReadChunk( Q_File &file ) {
	Free();
	Q_ChunkHeader chunk;
	if ( !chunk.Read( file ) || !chunk.IsValid( Q_TAG_FONT ) || chunk.GetVersion() != 1.0f ) {
		return false;
	}
	uint64_t left = 0;
	if ( !BytesLeft( file, left ) || !ReadBody( file, left ) ) {
		// Tables added before the failure still hold textures; the failing table has already
		// released its own.
		Free();
		glyphsPerTable = 0;
		return false;
	}
	return true;
}

bool Q_Font::ReadBody( Q_File &file, uint64_t left ) {
	uint8_t counts[8];
	if ( left < 8 || !file.Read( counts, 8, 1 ) ) {
		return false;
	}
	left -= 8;
	glyphsPerTable = Le32( counts );
	const uint32_t tableCount = Le32( counts + 4 );
	const uint64_t leastTable = FONT_TABLE_HEADER_SIZE + static_cast<uint64_t>( glyphsPerTable ) * FONT_GLYPH_RECORD_SIZE;
	// Dividing avoids a product that could overflow. For 96 glyphs a table needs at least 28 + 96
	// * 24 = 2332 bytes; ten tables with 20000 bytes left fail, as 2332 > 2000.
	if ( tableCount > 0 && leastTable > left / tableCount ) {
		return false;
	}
	tables.reserve( tableCount );
	for ( uint32_t i = 0; i < tableCount; i++ ) {
		Q_GlyphTable table;
		table.glyphCount = glyphsPerTable;
		if ( !table.Read( file, left ) ) {
			return false;
		}
		AddGlyphTable( std::move( table ) );
	}
	return true;
}

void Q_Font::Free() {
	for ( Q_GlyphTable &t : tables ) {
		t.ReleasePages();
	}
	tables.clear();
}

void Q_Font::AddGlyphTable( Q_GlyphTable &&table ) {
	tables.push_back( std::move( table ) );
	tables.back().ResolvePages();
}

const Q_GlyphTable *Q_Font::SelectGlyphTable( float relativeHeight ) const {
	if ( tables.empty() ) {
		return nullptr;
	}
	float h = relativeHeight;
	// The negated test also sends NaN to 0.
	if ( !( h >= 0.0f ) ) {
		h = 0.0f;
	} else if ( h > 1.0f ) {
		h = 1.0f;
	}
	uint32_t w = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( w, height );
	// Adding 0.5 before floor rounds to nearest: 1080 * 0.02 = 21.6 becomes 22.
	return SelectGlyphTableForPixels( static_cast<uint32_t>( std::floor( static_cast<float>( height ) * h + 0.5f ) ) );
}

const Q_GlyphTable *Q_Font::SelectGlyphTableForPixels( uint32_t p ) const {
	const Q_GlyphTable *best = nullptr;
	// From heights 12, 32, 24 and p = 20: 12 is taken, 32 replaces it as larger, then 24 as a
	// closer fit above. With p = 40, 32 stays, the largest below.
	for ( const Q_GlyphTable &t : tables ) {
		if ( t.designHeight == p ) {
			return &t;
		}
		if ( best == nullptr ) {
			best = &t;
		} else if ( best->designHeight < p ) {
			if ( t.designHeight > best->designHeight ) {
				best = &t;
			}
		} else if ( t.designHeight > p && t.designHeight < best->designHeight ) {
			best = &t;
		}
	}
	return best;
}
