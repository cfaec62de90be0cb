/*
 * Runs the UV animation builder on small CSV tables written to a temporary folder and checks the
 * records or the error text it gives back. The fixture owns that folder, and its Write helper
 * returns the folder rather than the file, because the builder is given a folder. One test
 * compares a good row's bytes with those of the record writer; the other feeds in faulty tables.
 */
#include <gtest/gtest.h>

#include "tools/SampleUVAnimations.h"
#include "tools/UVAnimationWriter.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

const char HEADER[] = "index,path,texture,originU,originV,cellWidth,cellHeight\n";

class SampleUVAnimationsTest : public testing::Test {
protected:
	void SetUp() override {
		dir = fs::temp_directory_path() / ( "qz_sample_uva_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
	}
	void TearDown() override {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	// The temporary stream closes at the end of its statement, so the text is on disk before the
	// folder is returned. Each call replaces the previous table.
	std::string Write( const std::string &text ) {
		std::ofstream( dir / "UvAnimations.csv", std::ios::binary ) << text;
		return dir.string();
	}
	fs::path dir;
};

} // namespace

// A row becomes a one-frame record of its texture's rectangle, read back by the engine's reader.
TEST_F( SampleUVAnimationsTest, ARowIsOneFrameOfItsTexturesRectangle ) {
	std::vector<SampleUVAnimation> entries;
	std::string					   error;
	ASSERT_TRUE( BuildSampleUVAnimations( Write( std::string( HEADER ) + "849,UVAs\\Two.uva,52,0.2,0,0.1,1\n" ), entries, error ) ) << error;
	ASSERT_EQ( entries.size(), 1u );
	EXPECT_EQ( entries[0].index, 849u );
	EXPECT_EQ( entries[0].path, "UVAs\\Two.uva" );
	UVAnimationRecord expected;
	// originV is left at its default, matching the row's 0. The comparison is byte for byte, so
	// 0.2 and 0.1 must parse to the same floats as these literals.
	expected.texture = 52;
	expected.originU = 0.2f;
	expected.cellWidth = 0.1f;
	expected.cellHeight = 1.0f;
	EXPECT_EQ( entries[0].bytes, UVAnimationBytes( 3.0f, expected ) ) << "version 3.0, one frame, alpha blended";
}

// Faulty rows fail with a message naming the row.
TEST_F( SampleUVAnimationsTest, RejectsBadRows ) {
	struct Case {
		const char *row;
		const char *message;
	};
	const Case cases[] = {
		{ "x,UVAs\\a.uva,1,0,0,1,1", "row 1: bad index" },
		{ "-3,UVAs\\a.uva,1,0,0,1,1", "row 1: bad index" },
		{ "5,UVAs\\a.tga,1,0,0,1,1", "row 1: the path must end in .uva" },
		{ "5,UVAs\\a.uva,-1,0,0,1,1", "row 1: bad texture" },
		{ "5,UVAs\\a.uva,1,0,zero,1,1", "row 1: the rectangle must be four numbers" },
		{ "5,UVAs\\a.uva,1,0,0,1", "row 1: the rectangle must be four numbers" },
	};
	for ( const Case &c : cases ) {
		std::vector<SampleUVAnimation> entries;
		std::string					   error;
		EXPECT_FALSE( BuildSampleUVAnimations( Write( std::string( HEADER ) + c.row + "\n" ), entries, error ) ) << c.row;
		EXPECT_EQ( error, std::string( "UvAnimations.csv: " ) + c.message ) << c.row;
	}
	std::vector<SampleUVAnimation> entries;
	std::string					   error;
	EXPECT_FALSE( BuildSampleUVAnimations( Write( "index,path\n" ), entries, error ) );
	EXPECT_FALSE( BuildSampleUVAnimations( ( dir / "missing" ).string(), entries, error ) );
	// rfind from position 0 matches only a prefix, leaving the rest of the message unchecked.
	EXPECT_EQ( error.rfind( "cannot read ", 0 ), 0u );
}
