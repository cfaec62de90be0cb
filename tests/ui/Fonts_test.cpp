/*
 * Builds font files as byte vectors, reads them into Q_Font through an in-memory Q_File and checks
 * which tables, glyphs and texture pages result. The used count of Q_TextureManager is the shared
 * measure: a refused file, or the last release of a cached font, has to bring it back to the value
 * taken beforehand. Table selection is tested on tables added by hand, and the cache through the
 * handles of Q_FontManager.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/device/Q_TextureManager.h"
#include "tests/ui/TextFixtures.h"
#include "ui/Q_Font.h"

namespace {

bool ReadFont( Q_Font &font, const std::vector<uint8_t> &bytes ) {
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	const bool ok = font.ReadChunk( file );
	file.Close();
	return ok;
}

// Overwrites four bytes in place, lowest byte first, so 65535 becomes FF FF 00 00. The vector must
// already reach at + 4, since nothing grows here.
void PutU32( std::vector<uint8_t> &b, size_t at, uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		b[at + i] = static_cast<uint8_t>( v >> ( 8 * i ) );
	}
}

} // namespace

TEST_F( TextTest, FontReadsSortedTablesWithTheirPages ) {
	Q_Font font;
	ASSERT_TRUE( ReadFont( font, TestFontFile() ) );
	ASSERT_EQ( font.tables.size(), 2u );
	const Q_GlyphTable &t = font.tables[0];
	EXPECT_EQ( t.designHeight, 16u );
	EXPECT_EQ( t.spacing, 2u );
	EXPECT_EQ( t.pages.size(), 1u );
	for ( size_t i = 1; i < t.glyphs.size(); i++ ) {
		EXPECT_LT( t.glyphs[i - 1].code, t.glyphs[i].code );
	}
	// A glyph can be found and still have no texture, as 'Z' shows with its width of 8; a code
	// missing from the table gives null instead.
	struct Case {
		uint16_t code;
		bool	 found;
		uint32_t width;
		bool	 texture;
	} cases[] = { { 'A', true, 10, true }, { 'B', true, 12, true }, { '!', true, 8, true }, { '~', true, 8, true }, { 0xACEC, true, 5, true }, { 'Z', true, 8, false }, { ' ', false, 0, false }, { 0x7F, false, 0, false } };
	for ( const Case &c : cases ) {
		const Q_Glyph *g = t.FindGlyph( c.code );
		ASSERT_EQ( g != nullptr, c.found ) << c.code;
		if ( g != nullptr ) {
			EXPECT_EQ( g->width, c.width ) << c.code;
			EXPECT_EQ( g->texture != nullptr, c.texture ) << c.code;
		}
	}
	font.Free();
	EXPECT_TRUE( font.tables.empty() );
}

TEST_F( TextTest, FontRefusesBadFilesAndLeavesNoTexture ) {
	const std::vector<uint8_t>		  good = TestFontFile();
	const uint32_t					  before = Q_TextureManager::GetUsedCount();
	std::vector<std::vector<uint8_t>> bad;
	bad.push_back( good );
	bad.back()[0] = 'X'; // magic
	bad.push_back( good );
	bad.back()[4] = 'X'; // tag
	for ( float version : { 1.01f, 0.9f } ) {
		bad.push_back( good );
		std::memcpy( bad.back().data() + 8, &version, 4 );
	}
	for ( size_t cut : { size_t( 12 ), size_t( 19 ), size_t( 30 ), size_t( 60 ), good.size() / 2, good.size() - 1 } ) {
		bad.emplace_back( good.begin(), good.begin() + static_cast<std::ptrdiff_t>( cut ) );
	}
	// 20 bytes announcing one table of 65535 pages of 65535 x 65535 pixels
	std::vector<uint8_t> huge( good.begin(), good.begin() + 20 );
	PutU32( huge, 12, 0 );
	PutU32( huge, 16, 65535 );
	bad.push_back( huge );
	// Zero-filled up to the 20 header bytes plus 28 of one table, so the offsets below read as 20
	// plus a position within that table.
	huge.resize( 48, 0 );
	PutU32( huge, 16, 1 );
	PutU32( huge, 20 + 16, 65535 );
	PutU32( huge, 20 + 20, 65535 );
	PutU32( huge, 20 + 24, 65535 );
	bad.push_back( huge );
	// the second table cut short: the first table's textures go too
	bad.push_back( std::vector<uint8_t>( good.begin(), good.end() - 2000 ) );
	// The count is compared with one value taken before the loop, so a texture left by one file
	// fails the later ones too; the lowest index reported is the one to look at.
	for ( size_t i = 0; i < bad.size(); i++ ) {
		Q_Font font;
		EXPECT_FALSE( ReadFont( font, bad[i] ) ) << i;
		EXPECT_TRUE( font.tables.empty() ) << i;
		EXPECT_EQ( Q_TextureManager::GetUsedCount(), before ) << i;
	}
	Q_Font empty;
	EXPECT_TRUE( ReadFont( empty, WriteFontFile( {} ) ) );
	EXPECT_EQ( empty.SelectGlyphTable( 0.05f ), nullptr );
}

TEST_F( TextTest, GlyphTableSelectionPrefersExactThenSmallestAbove ) {
	Q_Font font;
	for ( uint32_t h : { 12u, 16u, 24u, 16u } ) {
		Q_GlyphTable t;
		t.designHeight = h;
		t.glyphCount = h; // tells the two 16s apart
		font.AddGlyphTable( std::move( t ) );
	}
	// With heights 12, 16 and 24, a request for 14 goes up to 16 and 20 up to 24, while 30 has
	// nothing above it and falls back to the tallest.
	struct Case {
		uint32_t p, chosen;
	} cases[] = { { 16, 16 }, { 14, 16 }, { 30, 24 }, { 8, 12 }, { 12, 12 }, { 20, 24 } };
	for ( const Case &c : cases ) {
		const Q_GlyphTable *t = font.SelectGlyphTable( TextTest::SizeFor( c.p ) );
		ASSERT_NE( t, nullptr );
		EXPECT_EQ( t->designHeight, c.chosen ) << c.p;
		// Tables stay in the order they were added: 12 at 0, 16 at 1 and 3, 24 at 2. Comparing
		// addresses makes the later 16 fail although its height matches.
		EXPECT_EQ( t, &font.tables[c.chosen == 16 ? 1 : c.chosen == 12 ? 0 :
																		 2] )
			<< "the earlier of equal heights";
	}
}

TEST_F( TextTest, FontCacheLoadsSharesAndFrees ) {
	const uint32_t before = Q_TextureManager::GetUsedCount();
	Q_FontHandle   a = Q_FontManager::GetFont( 0 );
	ASSERT_NE( a, nullptr );
	EXPECT_EQ( Q_FontManager::Get( a )->tables.size(), 1u );
	EXPECT_EQ( Q_TextureManager::GetUsedCount(), before + 1 );
	EXPECT_EQ( Q_FontManager::GetFont( 0 ), a );
	// GetFont succeeded twice for entry 0, so the single page must outlive the first of these two
	// releases.
	Q_FontManager::ReleaseFont( a );
	Q_FontManager::ReleaseFont( a );
	EXPECT_EQ( Q_TextureManager::GetUsedCount(), before ) << "the last release frees the pages";
	EXPECT_NE( Q_FontManager::GetFont( 1 ), nullptr ) << "a font without tables loads";
}
