#include <gtest/gtest.h>

#include "tools/SampleTextures.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

class SampleTexturesTest : public testing::Test {
protected:
	void SetUp() override {
		static int serial = 0;
		dir = fs::temp_directory_path() /
			  ( "qz_sample_tex_" + std::to_string( std::random_device{}() ) + "_" + std::to_string( serial++ ) );
		fs::create_directories( dir );
	}
	void TearDown() override {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	fs::path Write( const std::string &folder, const std::string &name, const std::string &text ) {
		const fs::path path = dir / folder / name;
		fs::create_directories( path.parent_path() );
		std::ofstream( path, std::ios::binary ) << text;
		return path.parent_path();
	}
	fs::path dir;
};

const char HEADER[] = "index,path,format,size,mips,generator,colours\n";

} // namespace

// Rows land at their index with unused entries between; each format writes its file kind.
TEST_F( SampleTexturesTest, RowsLandAtTheirIndex ) {
	const fs::path			folder = Write( "ok", "Textures.csv",
											std::string( HEADER ) + "3,A\\a.dds,dxt1,8x4,0,flat,0xFF00FF00 0xFF000000\n"
																			 "1,B\\b.tga,tga32,2,1,leaves,0xFFFFFFFF 0xFF000000\n" );
	std::vector<SampleFile> entries;
	std::string				error;
	ASSERT_TRUE( BuildSampleTextures( folder.string(), entries, error ) ) << error;
	ASSERT_EQ( entries.size(), 4u );
	EXPECT_TRUE( entries[0].path.empty() );
	EXPECT_TRUE( entries[2].path.empty() );
	EXPECT_EQ( entries[1].path, "B\\b.tga" );
	EXPECT_EQ( entries[1].bytes.size(), 18u + 2 * 2 * 4 );
	EXPECT_EQ( entries[3].path, "A\\a.dds" );
	// 8 x 4, 4 x 2, 2 x 1, 1 x 1: 2 + 1 + 1 + 1 blocks of 8 bytes
	EXPECT_EQ( entries[3].bytes.size(), 128u + 5 * 8 );
	EXPECT_EQ( entries[3].bytes[28], 4 );
}

// Faulty rows and material files fail with a message naming where.
TEST_F( SampleTexturesTest, RejectsBadSources ) {
	struct Case {
		const char *row;
		const char *message;
	} const rows[] = {
		{ "x,a.dds,dxt1,8,0,flat,1 2", "row 1: bad index" },
		{ "3152,a.dds,dxt1,8,0,flat,1 2", "row 1: bad index" },
		{ "0,a.dds,dxt2,8,0,flat,1 2", "row 1: unknown format dxt2" },
		{ "0,a.tga,dxt1,8,0,flat,1 2", "row 1: the path must end in .dds" },
		{ "0,a.dds,dxt1,0,0,flat,1 2", "row 1: bad size" },
		{ "0,a.dds,dxt1,2048,0,flat,1 2", "row 1: bad size" },
		{ "0,a.dds,dxt1,8,5,flat,1 2", "row 1: bad mips" },
		{ "0,a.tga,tga24,8,2,flat,1 2", "row 1: bad mips" },
		{ "0,a.dds,dxt1,8,0,plasma,1 2", "row 1: unknown generator plasma" },
		{ "0,a.dds,dxt1,8,0,flat,1", "row 1: colours must be two words" },
		{ "0,a.dds,dxt1,8,0,flat,1 2\n0,b.dds,dxt1,8,0,flat,1 2", "row 2: index 0 is taken" },
	};
	int n = 0;
	for ( const Case &c : rows ) {
		const fs::path			folder = Write( "t" + std::to_string( n++ ), "Textures.csv", std::string( HEADER ) + c.row + "\n" );
		std::vector<SampleFile> entries;
		std::string				error;
		EXPECT_FALSE( BuildSampleTextures( folder.string(), entries, error ) ) << c.row;
		EXPECT_EQ( error, std::string( "Textures.csv: " ) + c.message ) << c.row;
	}

	const Case materials[] = {
		{ "version = 3\nindex = 0\nstage0.colorOp = spin\n", "m.txt: line 3: bad stage0.colorOp" },
		{ "version = 4\nindex = 0\n", "m.txt: line 1: bad version" },
		{ "version = 3\nindex = 22\n", "m.txt: line 2: bad index" },
		{ "version = 3\nindex = 0\nstage16.colorOp = 1\n", "m.txt: line 3: bad stage16.colorOp" },
		{ "version = 3\nindex = 0\ndiffuse = 1 1 1\n", "m.txt: line 3: bad diffuse" },
		{ "version = 3\n# no index\n", "m.txt: version and index are needed" },
		{ "version = 3\nindex\n", "m.txt: line 2: expected key = value" },
	};
	for ( const Case &c : materials ) {
		const fs::path			folder = Write( "m" + std::to_string( n++ ), "m.txt", c.row );
		std::vector<SampleFile> entries;
		std::string				error;
		EXPECT_FALSE( BuildSampleMaterials( folder.string(), entries, error ) ) << c.row;
		EXPECT_EQ( error, c.message ) << c.row;
	}
	std::vector<SampleFile> entries;
	std::string				error;
	EXPECT_FALSE( BuildSampleTextures( ( dir / "missing" ).string(), entries, error ) );
	EXPECT_FALSE( BuildSampleMaterials( ( dir / "missing" ).string(), entries, error ) );
}

// The interface sheet's value-control cells (u 0 to 0.5, v 0.625 to 0.75: four 32 x 32 squares): the check box
// a light frame round a dark inside, the tick opaque along its strokes, the slider's track a groove the same in
// every column (it is stretched across the slider) and the knob an opaque block; each with a clear rim (the
// track above and below), so that filtering at a cell's edge takes nothing from its neighbour.
TEST_F( SampleTexturesTest, TheInterfaceSheetHoldsTheValueControlsPictures ) {
	const fs::path folder =
		Write( "sheet", "Textures.csv", std::string( HEADER ) + "0,Interface\\Sheet.tga,tga32,256,1,interface,0xFF20A040 0xFFA0FF60\n" );
	std::vector<SampleFile> entries;
	std::string				error;
	ASSERT_TRUE( BuildSampleTextures( folder.string(), entries, error ) ) << error;
	ASSERT_EQ( entries.size(), 1u );
	const std::vector<uint8_t> &tga = entries[0].bytes;
	ASSERT_EQ( tga.size(), 18u + 256 * 256 * 4 );
	ASSERT_EQ( tga[17] & 0x20, 0 ) << "rows bottom up";
	// 0xAARRGGBB of the sheet pixel, y from the top
	const auto at = [&tga]( uint32_t x, uint32_t y ) {
		const size_t o = 18 + ( static_cast<size_t>( 255 - y ) * 256 + x ) * 4;
		return static_cast<uint32_t>( tga[o] | tga[o + 1] << 8 | tga[o + 2] << 16 | tga[o + 3] << 24 );
	};
	const auto alpha = [&at]( uint32_t cell, uint32_t x, uint32_t y ) { return at( cell * 32 + x, 160 + y ) >> 24; };
	for ( uint32_t cell = 0; cell < 4; cell++ ) {
		for ( uint32_t i = 0; i < 32; i++ ) {
			EXPECT_EQ( alpha( cell, i, 0 ), 0u ) << "cell " << cell << " top rim, column " << i;
			EXPECT_EQ( alpha( cell, i, 31 ), 0u ) << "cell " << cell << " bottom rim, column " << i;
			if ( cell != 2 ) { // the track's groove runs through its sides
				EXPECT_EQ( alpha( cell, 0, i ), 0u ) << "cell " << cell << " left rim, row " << i;
				EXPECT_EQ( alpha( cell, 31, i ), 0u ) << "cell " << cell << " right rim, row " << i;
			}
		}
	}
	// the box
	EXPECT_EQ( alpha( 0, 2, 16 ), 0xFFu );
	EXPECT_EQ( alpha( 0, 16, 29 ), 0xFFu );
	EXPECT_GE( at( 2, 16 ) & 0xFFu, 0xC0u ) << "a light frame";
	EXPECT_GT( alpha( 0, 16, 16 ), 0x80u );
	EXPECT_LT( at( 16, 176 ) & 0xFFu, 0x40u ) << "a dark inside";
	// the tick: its corner, both strokes, and none of its top-left and bottom-right corners
	EXPECT_EQ( alpha( 1, 13, 22 ), 0xFFu );
	EXPECT_EQ( alpha( 1, 9, 18 ), 0xFFu );
	EXPECT_EQ( alpha( 1, 21, 13 ), 0xFFu );
	EXPECT_EQ( alpha( 1, 6, 6 ), 0u );
	EXPECT_EQ( alpha( 1, 26, 26 ), 0u );
	// the track: every column alike, opaque in the middle rows only
	for ( uint32_t y = 0; y < 32; y++ ) {
		for ( uint32_t x = 1; x < 32; x++ ) {
			EXPECT_EQ( at( 64 + x, 160 + y ), at( 64, 160 + y ) ) << "track row " << y << " column " << x;
		}
	}
	EXPECT_EQ( at( 64, 160 + 16 ) >> 24, 0xFFu );
	EXPECT_EQ( at( 64, 160 + 4 ) >> 24, 0u );
	EXPECT_EQ( at( 64, 160 + 27 ) >> 24, 0u );
	// the knob
	EXPECT_EQ( alpha( 3, 16, 16 ), 0xFFu );
	EXPECT_EQ( alpha( 3, 4, 16 ), 0u );
}
