/*
 * Writes fields through Q_ByteWriter and reads them back through Q_ByteReader, then feeds the
 * reader byte arrays whose counts or lengths do not fit. Fields carry no type marks, so reads have
 * to follow the order of the writes. Once a read fails the reader stays failed, which is why the
 * later checks start with a new reader on the same bytes.
 */
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "base/Q_String.h"

#include "file_test_util.h"

#include <gtest/gtest.h>

#include <string>

class ByteReaderTest : public TempDirTest {};

TEST_F( ByteReaderTest, RoundTripsEveryFieldLittleEndian ) {
	Q_File file;
	ASSERT_TRUE( file.OpenWrite( Engine( "fields" ) ) );
	{
		Q_ByteWriter writer( file );
		writer.WriteU8( 0x12 );
		writer.WriteU16( 0x3456 );
		writer.WriteU32( 0x789ABCDE );
		writer.WriteU64( 0x0102030405060708ull );
		writer.WriteS32( -2 );
		writer.WriteFloat( 1.0f );
		writer.WriteBool( true );
		writer.WriteString( Q_String( u"ab" ) );
		writer.WriteString( Q_String() );
		uint16_t shorts[3] = { 1, 2, 0xFFFF };
		writer.WriteU16Array( shorts, 3 );
		std::string big( 5000, 'b' );
		writer.WriteBytes( big.data(), static_cast<uint32_t>( big.size() ) );
		EXPECT_TRUE( writer.Flush() );
		// A string takes 1 byte of encoding, a 4-byte count and its characters with the
		// terminator: "ab" gives 1 + 4 + 3 x 2 = 11, the empty string just 5.
		EXPECT_EQ( writer.GetWritten(), 1u + 2 + 4 + 8 + 4 + 4 + 1 + 11 + 5 + 6 + 5000 );
	}
	ASSERT_TRUE( file.Close() );
	std::string bytes = ReadHost( "fields" );
	// The first 15 bytes are the 1, 2, 4 and 8 byte integers, each with its lowest byte first.
	EXPECT_EQ( bytes.substr( 0, 15 ), std::string( "\x12\x56\x34\xDE\xBC\x9A\x78\x08\x07\x06\x05\x04\x03\x02\x01", 15 ) );

	ASSERT_TRUE( file.OpenRead( Engine( "fields" ) ) );
	Q_ByteReader reader( file );
	uint8_t		 u8;
	uint16_t	 u16;
	uint32_t	 u32;
	uint64_t	 u64;
	int32_t		 s32;
	float		 f;
	bool		 b;
	// s2 starts non-empty so that the later check proves the read replaced its contents.
	Q_String	 s1, s2( u"x" );
	uint16_t	 shorts[3];
	EXPECT_TRUE( reader.ReadU8( u8 ) && reader.ReadU16( u16 ) && reader.ReadU32( u32 ) && reader.ReadU64( u64 ) &&
				 reader.ReadS32( s32 ) && reader.ReadFloat( f ) && reader.ReadBool( b ) && reader.ReadString( s1 ) &&
				 reader.ReadString( s2 ) && reader.ReadU16Array( shorts, 3 ) );
	EXPECT_EQ( u8, 0x12 );
	EXPECT_EQ( u16, 0x3456 );
	EXPECT_EQ( u32, 0x789ABCDEu );
	EXPECT_EQ( u64, 0x0102030405060708ull );
	EXPECT_EQ( s32, -2 );
	EXPECT_EQ( f, 1.0f );
	EXPECT_TRUE( b );
	EXPECT_TRUE( s1.Equals( Q_String( u"ab" ) ) );
	EXPECT_TRUE( s2.IsEmpty() );
	EXPECT_EQ( shorts[2], 0xFFFF );
	EXPECT_EQ( reader.GetRemaining(), 5000u );
	// Leaves 10 of the 5000 bytes unread, so the file position after Release can be told apart
	// from the end of the file.
	std::string big( 4990, 0 );
	EXPECT_TRUE( reader.ReadBytes( big.data(), 4990 ) );
	EXPECT_EQ( big, std::string( 4990, 'b' ) );
	reader.Release();
	// The file stands at the first byte the reader did not hand out.
	uint64_t at;
	ASSERT_TRUE( file.Tell( &at ) );
	EXPECT_EQ( at, bytes.size() - 10 );
}

TEST( ByteReader, CountsAndSizesAreCheckedAgainstWhatRemains ) {
	const uint8_t data[] = { 3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF, 0x7F };
	Q_ByteReader  reader( data, sizeof( data ) );
	uint32_t	  count;
	// CanRead only asks: its false answer does not put the reader into the failed state, and the
	// next read succeeds.
	EXPECT_FALSE( reader.CanRead( sizeof( data ) + 1 ) );
	EXPECT_TRUE( reader.ReadCount( count, 2 ) ); // 3 elements of 2 bytes fit the 10 left
	EXPECT_EQ( count, 3u );
	// Passes the bytes 1 to 6 and stops at the last four, which form the count 0x7FFFFFFF.
	EXPECT_TRUE( reader.Skip( 6 ) );
	uint32_t lying;
	EXPECT_FALSE( reader.ReadCount( lying, 1 ) ); // 0x7FFFFFFF elements cannot remain

	// Failure is sticky.
	uint8_t u8;
	EXPECT_FALSE( reader.ReadU8( u8 ) );
	EXPECT_FALSE( reader.IsOk() );

	Q_ByteReader second( data, sizeof( data ) );
	// Three elements would fit in the bytes left; here the caller's limit refuses the count.
	EXPECT_FALSE( second.ReadCountMax( count, 2, 1 ) );
	Q_ByteReader third( data, 3 );
	EXPECT_FALSE( third.ReadU32( count ) );
	Q_ByteReader strings( data, sizeof( data ) );
	Q_String	 s;
	EXPECT_FALSE( strings.ReadString( s ) ); // encoding 3 (ANSI), count 0x06050400 bytes
}

TEST( ByteReader, StringThatDoesNotFitFails ) {
	const uint8_t  form[] = { 1, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 0 };
	Q_ByteReader   reader( form, sizeof( form ) );
	Q_FixedString3 small;
	EXPECT_FALSE( reader.ReadString( small ) );
	// The same ten bytes read well into a Q_String, so the failure above came from the size of the
	// target.
	Q_ByteReader again( form, sizeof( form ) );
	Q_String	 own;
	EXPECT_TRUE( again.ReadString( own ) );
	EXPECT_TRUE( own.Equals( Q_String( u"abcd" ) ) );
}
