/*
 * Checks the 12-byte header that Q_ChunkHeader writes and reads: four magic bytes, a four-byte tag
 * and a float version. Read reports only whether all the bytes arrived; HasMagic and IsValid judge
 * what they say.
 */
#include "base/Q_ChunkHeader.h"
#include "base/Q_File.h"

#include "file_test_util.h"

#include <gtest/gtest.h>

class ChunkHeaderTest : public TempDirTest {};

TEST_F( ChunkHeaderTest, WritesAndReadsTheTwelveBytes ) {
	Q_ChunkHeader header;
	header.Set( Q_TAG_TEXT, 1.0f );
	Q_File file;
	ASSERT_TRUE( file.OpenWrite( Engine( "table.txt" ) ) );
	ASSERT_TRUE( header.Write( file ) );
	ASSERT_TRUE( file.Close() );
	// 1.0f is 0x3F800000, stored lowest byte first.
	EXPECT_EQ( ReadHost( "table.txt" ), std::string( "TSMRTEXT\x00\x00\x80\x3F", 12 ) );

	Q_ChunkHeader read;
	EXPECT_FALSE( read.HasMagic() );
	EXPECT_EQ( read.GetVersion(), -1.0f );
	ASSERT_TRUE( file.OpenRead( Engine( "table.txt" ) ) );
	ASSERT_TRUE( read.Read( file ) );
	EXPECT_TRUE( read.IsValid( Q_TAG_TEXT ) );
	EXPECT_FALSE( read.IsValid( Q_TAG_ARCHIVE ) );
	EXPECT_EQ( read.GetVersion(), 1.0f );
	// The first character lands in the lowest byte: '0' is 0x30.
	EXPECT_EQ( Q_MakeTag( "0QMS" ), 0x534D5130u );
}

TEST_F( ChunkHeaderTest, ShortOrForeignHeadersFail ) {
	WriteHost( "short", std::string( "TSMRTEXT\0\0\x80", 11 ) );
	WriteHost( "foreign", std::string( "RMSTTEXT\0\0\x80\x3F", 12 ) );
	Q_File		  file;
	Q_ChunkHeader header;
	ASSERT_TRUE( file.OpenRead( Engine( "short" ) ) );
	EXPECT_FALSE( header.Read( file ) );
	ASSERT_TRUE( file.OpenRead( Engine( "foreign" ) ) );
	// Twelve bytes are present, so Read succeeds despite the wrong magic.
	ASSERT_TRUE( header.Read( file ) );
	EXPECT_FALSE( header.HasMagic() );
	EXPECT_FALSE( header.IsValid( Q_TAG_TEXT ) );
}
