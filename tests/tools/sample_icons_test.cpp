#include <gtest/gtest.h>

#include "qz/SourceDir.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"
#include "tools/SampleIcons.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path	   CONTENT = fs::path( QZ_SOURCE_DIR ) / "content";
const std::string  ICONS = ( CONTENT / "textures" / "Icons.csv" ).string();
constexpr uint32_t SHEET_W = SAMPLE_ICON_CELL * SAMPLE_ICON_COLUMNS, SHEET_H = SAMPLE_ICON_CELL * SAMPLE_ICON_ROWS;
// The UV archive's cache slots: an image at or past it never loads.
constexpr int32_t  UV_CACHE_SLOTS = 1282;

// The spread (standard deviation) of a cell's grey levels and the share of its texels that are not clear.
void CellStats( const std::vector<uint32_t> &sheet, uint32_t cell, double &spread, double &covered ) {
	const uint32_t x0 = ( cell % SAMPLE_ICON_COLUMNS ) * SAMPLE_ICON_CELL, y0 = ( cell / SAMPLE_ICON_COLUMNS ) * SAMPLE_ICON_CELL;
	double		   sum = 0, square = 0, n = 0, inked = 0;
	for ( uint32_t y = y0; y < y0 + SAMPLE_ICON_CELL; y++ ) {
		for ( uint32_t x = x0; x < x0 + SAMPLE_ICON_CELL; x++ ) {
			const uint32_t c = sheet[static_cast<size_t>( y ) * SHEET_W + x];
			const double   a = ( c >> 24 ) / 255.0;
			const double   grey = a * ( 0.3 * ( ( c >> 16 ) & 0xFF ) + 0.59 * ( ( c >> 8 ) & 0xFF ) + 0.11 * ( c & 0xFF ) );
			sum += grey;
			square += grey * grey;
			n++;
			inked += a > 0.5 ? 1 : 0;
		}
	}
	spread = std::sqrt( std::max( 0.0, square / n - ( sum / n ) * ( sum / n ) ) );
	covered = inked / n;
}

// The present rows' values of the columns in a database table, -1 and blanks left out.
std::set<int32_t> ColumnValues( const std::string &table, const std::vector<std::string> &columns ) {
	std::string text, error;
	DbCsvTable	t;
	EXPECT_TRUE( DbReadText( ( CONTENT / "database" / ( table + ".csv" ) ).string(), text ) ) << table;
	EXPECT_TRUE( DbParseCsv( text, t, error ) ) << table << ": " << error;
	std::set<int32_t> values;
	for ( const std::vector<std::string> &row : t.rows ) {
		for ( size_t c = 0; c < t.header.size() && c < row.size(); c++ ) {
			int32_t	   v = -1;
			const bool present = row.size() > 1 && row[1] == "1";
			for ( const std::string &name : columns ) {
				if ( present && t.header[c] == name && DbParseIntCell( row[c], v ) && v >= 0 ) {
					values.insert( v );
				}
			}
		}
	}
	return values;
}

} // namespace

// The sample sheet: every card and frame is a picture (no flat square), every glyph cell has ink, and every image
// lies within the UV cache, once.
TEST( SampleIcons, TheSampleSheetDrawsEveryIcon ) {
	std::vector<SampleIcon> icons;
	std::string				error;
	ASSERT_TRUE( ReadSampleIcons( ICONS, icons, error ) ) << error;
	std::vector<uint32_t> sheet;
	ASSERT_TRUE( DrawSampleIconSheet( ICONS, SampleFaceFolder(), SHEET_W, SHEET_H, sheet, error ) ) << error;
	std::set<int32_t> images;
	for ( const SampleIcon &icon : icons ) {
		double spread = 0, covered = 0;
		CellStats( sheet, icon.cell, spread, covered );
		if ( icon.style == "card" || icon.style == "frame" ) {
			EXPECT_GT( spread, 12.0 ) << "cell " << icon.cell << " is flat";
			EXPECT_EQ( covered, 1.0 ) << "cell " << icon.cell << " is opaque";
		} else {
			EXPECT_GT( covered, 0.08 ) << "cell " << icon.cell << " shows its glyph";
			EXPECT_LT( covered, 0.9 ) << "cell " << icon.cell << " is clear round its glyph";
		}
		for ( int32_t image : icon.images ) {
			EXPECT_LT( image, UV_CACHE_SLOTS ) << "cell " << icon.cell;
			EXPECT_TRUE( images.insert( image ).second ) << "image " << image << " twice";
		}
	}
	EXPECT_GT( icons.size(), 80u );
}

// Every icon the sample database names is an image of the sheet: the unit portraits, the buildings, the
// techniques, the battle gear and the map objects' buttons.
TEST( SampleIcons, TheDatabaseIconsAreOnTheSheet ) {
	std::vector<SampleIcon> icons;
	std::string				error;
	ASSERT_TRUE( ReadSampleIcons( ICONS, icons, error ) ) << error;
	std::set<int32_t> images;
	for ( const SampleIcon &icon : icons ) {
		images.insert( icon.images.begin(), icon.images.end() );
	}
	const std::map<std::string, std::vector<std::string>> columns = {
		{ "UnitTypes", { "field90" } },
		{ "BuildingTypes", { "field91" } },
		{ "TechniqueTypes", { "field45", "field17" } },
		{ "BattleGearTypes", { "field8", "field9" } },
		{ "ObjectTypes", { "field31" } },
	};
	size_t named = 0;
	for ( const auto &[table, names] : columns ) {
		for ( int32_t v : ColumnValues( table, names ) ) {
			named++;
			EXPECT_TRUE( images.count( v ) != 0 ) << table << " names image " << v << ", which the sheet does not draw";
		}
	}
	EXPECT_GT( named, 30u );
}

// Faulty rows and a sheet of the wrong size fail with a message naming where.
TEST( SampleIcons, RejectsBadSources ) {
	const fs::path dir = fs::temp_directory_path() / ( "qz_sample_icons_" + std::to_string( std::random_device{}() ) );
	fs::create_directories( dir );
	const std::string header = "cell,images,style,glyph,label,colour\n";
	struct Case {
		const char *rows, *message;
	} cases[] = {
		{ "128,1,card,2694,A,0xFF000000\n", "bad or repeated cell" },
		{ "1,1,card,2694,A,0xFF000000\n1,2,card,2694,B,0xFF000000\n", "bad or repeated cell" },
		{ "1,x,card,2694,A,0xFF000000\n", "bad image" },
		{ "1,1282,card,2694,A,0xFF000000\n", "bad image" }, // past the game's picture table: it would never show
		{ "1,1,round,2694,A,0xFF000000\n", "unknown style" },
		{ "1,1,card,zz,A,0xFF000000\n", "bad glyph" },
		{ "1,1,card,110000,A,0xFF000000\n", "bad glyph" },
		{ "1,1,card,2694,\xC3\xA9,0xFF000000\n", "plain ASCII" },
		{ "1,1,card,2694,A,red\n", "bad colour" },
	};
	for ( const Case &c : cases ) {
		const std::string path = ( dir / "Icons.csv" ).string();
		std::ofstream( path, std::ios::binary ) << header << c.rows;
		std::vector<SampleIcon> icons;
		std::string				error;
		EXPECT_FALSE( ReadSampleIcons( path, icons, error ) ) << c.rows;
		EXPECT_NE( error.find( c.message ), std::string::npos ) << c.rows << " gave: " << error;
		EXPECT_NE( error.find( "Icons.csv row " ), std::string::npos ) << error;
	}
	std::ofstream( dir / "Bad.csv", std::ios::binary ) << "cell,images\n";
	std::vector<SampleIcon> icons;
	std::string				error;
	EXPECT_FALSE( ReadSampleIcons( ( dir / "Bad.csv" ).string(), icons, error ) );
	EXPECT_NE( error.find( "header" ), std::string::npos ) << error;
	std::vector<uint32_t> sheet;
	EXPECT_FALSE( DrawSampleIconSheet( ICONS, SampleFaceFolder(), 512, 512, sheet, error ) );
	EXPECT_NE( error.find( "1024x512" ), std::string::npos ) << error;
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}
