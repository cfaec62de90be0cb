#include <gtest/gtest.h>

#include "platform/dcl/Crc32.h"
#include "tools/ArchiveWriter.h"
#include "tools/TextTableWriter.h"

#include <string>

namespace {

uint32_t Get32( const std::vector<uint8_t> &b, size_t at ) {
	return b[at] | ( b[at + 1] << 8 ) | ( b[at + 2] << 16 ) | ( uint32_t( b[at + 3] ) << 24 );
}

// The UTF-16 strings of a raw string-table block.
std::vector<std::string> TableStrings( const std::vector<uint8_t> &b, size_t block ) {
	std::vector<std::string> out;
	const uint32_t			 count = Get32( b, block + 12 );
	size_t					 at = block + 12 + 8;
	for ( uint32_t i = 0; i < count; i++ ) {
		std::string s;
		for ( ; b[at] != 0 || b[at + 1] != 0; at += 2 ) {
			s.push_back( static_cast<char>( b[at] ) );
		}
		at += 2;
		out.push_back( s );
	}
	return out;
}

} // namespace

// A text table is written field by field: header, count, identifier, encoding, count + 1, text.
TEST( TextTableWriter, WritesFileForm ) {
	TextTableWriter t;
	t.AddEntry( 5, u"Hi" );
	t.AddAnsiEntry( 6, "A" );
	t.AddEntry( 7, u"" );
	const std::vector<uint8_t> expected = {
		'T',
		'S',
		'M',
		'R',
		'T',
		'E',
		'X',
		'T',
		0x00,
		0x00,
		0x80,
		0x3F,
		3,
		0,
		0,
		0,
		5,
		0,
		0,
		0,
		0,
		3,
		0,
		0,
		0,
		'H',
		0,
		'i',
		0,
		0,
		0,
		6,
		0,
		0,
		0,
		1,
		2,
		0,
		0,
		0,
		'A',
		0,
		7,
		0,
		0,
		0,
		0,
		0,
		0,
		0,
		0,
	};
	EXPECT_EQ( t.Build(), expected );
}

// The archive layout: header words, 40-byte entries with offsets that point at the data, tables
// sorted with A-Z folded to lower case (so '_' sorts before letters), and a compressed entry that
// would not shrink kept raw inside its block.
TEST( ArchiveWriter, WritesLayout ) {
	ArchiveWriter			   w;
	const std::vector<uint8_t> text( 300, 'z' );
	std::vector<uint8_t>	   noise( 64 );
	for ( size_t i = 0; i < noise.size(); i++ ) {
		noise[i] = static_cast<uint8_t>( i * 151 + 7 );
	}
	w.AddEntry( "Dir\\B.txt", text.data(), text.size(), ARCHIVE_STORED );
	w.AddEntry( "_a.txt", text.data(), text.size(), ARCHIVE_COMPRESSED );
	w.AddEntry( "dir\\a.txt", noise.data(), noise.size(), ARCHIVE_COMPRESSED );
	w.AddUnusedEntry();
	w.SetPackTables( false );
	std::vector<uint8_t> b;
	archiveLayout_t		 layout;
	ASSERT_TRUE( w.Build( b, &layout ) );

	EXPECT_EQ( std::string( b.begin(), b.begin() + 8 ), "TSMRQZAR" );
	EXPECT_EQ( b[layout.header - 1], 0x1A );
	EXPECT_EQ( Get32( b, layout.header ), 6u );
	EXPECT_EQ( Get32( b, layout.header + 4 ), 4u );
	EXPECT_EQ( layout.directoryBlock, layout.entryTable + 4 * 40 );
	EXPECT_EQ( TableStrings( b, layout.directoryBlock ), ( std::vector<std::string>{ "Dir" } ) );
	EXPECT_EQ( TableStrings( b, layout.fileNameBlock ), ( std::vector<std::string>{ "_a.txt", "a.txt", "B.txt" } ) );

	struct Expect {
		uint32_t compressed, directory, name, size;
	};
	const Expect entries[] = { { 0, 0, 2, 300 }, { 1, 0xFFFFFFFF, 0, 300 }, { 1, 0, 1, 64 }, { 0, 0xFFFFFFFF, 0xFFFFFFFF, 0 } };
	for ( size_t i = 0; i < 4; i++ ) {
		const size_t e = layout.entryTable + 40 * i;
		EXPECT_EQ( Get32( b, e ), entries[i].compressed ) << i;
		EXPECT_EQ( Get32( b, e + 4 ), entries[i].directory ) << i;
		EXPECT_EQ( Get32( b, e + 8 ), entries[i].name ) << i;
		EXPECT_EQ( Get32( b, e + 16 ), entries[i].size ) << i;
		EXPECT_EQ( Get32( b, e + 24 ), layout.entryData[i] ) << i;
		EXPECT_EQ( Get32( b, e + 28 ), 0u ) << i;
	}
	const size_t packed = layout.entryData[1];
	EXPECT_LT( Get32( b, packed ), 300u ); // imploded
	EXPECT_EQ( Get32( b, packed + 4 ), 300u );
	EXPECT_EQ( Get32( b, packed + 8 ), dcl::crc32( text.data(), 300, 0 ) );
	const size_t raw = layout.entryData[2];
	EXPECT_EQ( Get32( b, raw ), 64u ); // kept raw: sizes equal
	EXPECT_EQ( Get32( b, layout.entryTable + 80 + 20 ), 64u );
	EXPECT_EQ( std::vector<uint8_t>( b.begin() + raw + 12, b.begin() + raw + 76 ), noise );
}
