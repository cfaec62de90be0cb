#ifndef TESTS_UI_TEXTFIXTURES_H
#define TESTS_UI_TEXTFIXTURES_H

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "RasterizerFixture.h"
#include "base/Q_ArchiveList.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/CursorWriter.h"
#include "tools/FontWriter.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/WindowManager.h"

// A table of one 16 x 16 page: every printable ASCII character 8 pixels wide, A 10, B 12, M 100, W 79, the
// three syllable parts at 0xAC00, 0xAC98 and 0xACEC 5 each, and Z on page 1, which does not exist.
inline FontTableSource TestFontTable( uint32_t designHeight, uint32_t spacing, uint32_t space, uint32_t gap ) {
	FontTableSource t;
	t.designHeight = designHeight;
	t.spacing = spacing;
	t.spaceWidth = space;
	t.lineGap = gap;
	t.pageWidth = t.pageHeight = 16;
	t.pages.assign( 1, std::vector<uint8_t>( 16 * 16 * 4, 0xFF ) );
	std::vector<uint16_t> codes = { 0xAC00, 0xAC98, 0xACEC };
	for ( uint16_t c = 0x21; c <= 0x7E; c++ ) {
		codes.push_back( c );
	}
	for ( auto it = codes.rbegin(); it != codes.rend(); ++it ) { // written out of order: the reader sorts
		FontGlyphSource g;
		g.code = *it;
		g.width = *it >= 0xAC00 ? 5 : 8;
		g.width = *it == 'A' ? 10 : *it == 'B' ? 12 :
								*it == 'M'	   ? 100 :
								*it == 'W'	   ? 79 :
												 g.width;
		g.page = *it == 'Z' ? 1 : 0;
		g.u0 = 0.25f;
		g.v0 = 0.0f;
		g.u1 = 0.75f;
		g.v1 = 1.0f;
		t.glyphs.push_back( g );
	}
	return t;
}

// Tables of design height 16 (spacing 2, space 4, gap 3) and 29 (gap 6).
inline std::vector<uint8_t> TestFontFile() {
	return WriteFontFile( { TestFontTable( 16, 2, 4, 3 ), TestFontTable( 29, 2, 4, 6 ) } );
}

// The interface on the recording device at 800 x 600 with a fonts archive (font 0 the table of height 16, so
// pixel size 17 draws at scale 1; font 1 without tables; font 2 the table of height 29) and a cursors
// archive (entry 0 hotspot ( 1, 1 ), entry 1 a wrong version).
class TextTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		window = std::make_unique<RasterizerTestWindow>( nullptr, 800, 600 );
		ASSERT_TRUE( Start() );
		ASSERT_TRUE( WindowManager::InitInterface( InterfaceArchiveSet() ) );
		dir = std::filesystem::temp_directory_path() / ( "qz_fonts_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		ArchiveWriter			   fonts;
		const std::vector<uint8_t> small = WriteFontFile( { TestFontTable( 16, 2, 4, 3 ) } ), empty = WriteFontFile( {} );
		const std::vector<uint8_t> large = WriteFontFile( { TestFontTable( 29, 2, 4, 6 ) } );
		fonts.AddEntry( "Font0.fnt", small.data(), small.size() );
		fonts.AddEntry( "Font1.fnt", empty.data(), empty.size() );
		fonts.AddEntry( "Font2.fnt", large.data(), large.size() );
		ASSERT_TRUE( fonts.Write( ( dir / "Fonts.ZAR" ).string() ) );
		ArchiveWriter cursors;
		CursorSource  c;
		c.hotspotX = c.hotspotY = 1.0f;
		c.width = 0.05f;
		c.height = 0.1f;
		const std::vector<uint8_t> good = WriteCursorFile( c ), bad = WriteCursorFile( c, 1.01f );
		cursors.AddEntry( "C0.crs", good.data(), good.size() );
		cursors.AddEntry( "C1.crs", bad.data(), bad.size() );
		ASSERT_TRUE( cursors.Write( ( dir / "Cursors.ZAR" ).string() ) );
		Q_FontManager::SetArchive( 3, OpenArchive( EnginePathOf( dir / "Fonts.ZAR" ), false ) );
		Q_CursorManager::SetArchive( 2, OpenArchive( EnginePathOf( dir / "Cursors.ZAR" ), false ) );
		g_InterfaceDrawList.ClearNodes();
	}
	void TearDown() override {
		g_InterfaceDrawList.ClearNodes();
		WindowManager::KillInterface();
		Q_ScreenTemplateManager::Kill();
		Q_FontManager::FreeTable();
		Q_CursorManager::FreeTable();
		CloseAllArchives();
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
		RecordingRasterizerTest::TearDown();
	}

	// Size of a line whose pixel size is p on the 600-pixel area.
	static float SizeFor( uint32_t p ) { return static_cast<float>( p ) / 600.0f; }

	std::filesystem::path dir;
};

#endif
