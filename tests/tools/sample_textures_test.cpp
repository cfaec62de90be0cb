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
