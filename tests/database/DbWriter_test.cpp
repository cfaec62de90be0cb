/*
 * Checks the way from CSV text to the binary table form. Text is parsed into a header and rows of
 * string cells, the cells become 32-bit integers, floats or UTF-16, and a parsed table is encoded
 * against the fields of a table number. The steps report failure by returning false, and the
 * parser and the encoder also take an error string. Parsing knows nothing of the fields, so a
 * well-formed text can still be refused when it is encoded.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "tools/DbWriter.h"

TEST( DbCsv, ParsesQuotesAndLineEnds ) {
	DbCsvTable	table;
	std::string error;
	// The text starts with a UTF-8 byte order mark that must not end up in the first column's
	// name. It also mixes CRLF and LF, has a blank line that makes no row, and ends after a comma,
	// which gives the last row an empty third cell.
	ASSERT_TRUE( DbParseCsv( "\xEF\xBB\xBFid,present,string1\r\n0,1,\"a, \"\"b\"\"\nc\"\r\n\r\n1,0\n2,1,", table, error ) ) << error;
	ASSERT_EQ( 3u, table.header.size() );
	EXPECT_EQ( "id", table.header[0] );
	ASSERT_EQ( 3u, table.rows.size() );
	EXPECT_EQ( "a, \"b\"\nc", table.rows[0][2] );
	// A short row keeps its two cells; the parser does not pad it to the header.
	EXPECT_EQ( 2u, table.rows[1].size() );
	EXPECT_EQ( ( std::vector<std::string>{ "2", "1", "" } ), table.rows[2] );
	// formatting and parsing again gives the same cells
	DbCsvTable again;
	ASSERT_TRUE( DbParseCsv( DbFormatCsv( table ), again, error ) );
	EXPECT_EQ( table.header, again.header );
	EXPECT_EQ( table.rows, again.rows );
	EXPECT_FALSE( DbParseCsv( "id,present\n0,\"open", table, error ) );
	EXPECT_FALSE( DbParseCsv( "\n\n", table, error ) );
}

TEST( DbCsv, Cells ) {
	const struct {
		const char *cell;
		bool		ok;
		// Compared as raw bits, since one cell form serves signed and unsigned values: "-1" and
		// "4294967295" both give 0xFFFFFFFF. With an f suffix the bits of the float are stored, so
		// "1.0f" gives 0x3F800000, while "1.5" without the suffix is refused.
		uint32_t	bits;
	} ints[] = {
		{ "", true, 0 },
		{ "12", true, 12 },
		{ "-1", true, 0xFFFFFFFF },
		{ "+7", true, 7 },
		{ "0xFFFFFFFF", true, 0xFFFFFFFF },
		{ "4294967295", true, 0xFFFFFFFF },
		{ "-2147483648", true, 0x80000000 },
		{ "1.0f", true, 0x3F800000 },
		{ "-0.5f", true, 0xBF000000 },
		{ "4294967296", false, 0 },
		{ "-2147483649", false, 0 },
		{ "1.5", false, 0 },
		{ "abc", false, 0 },
		{ "0x", false, 0 },
		{ "12 ", false, 0 },
		{ "-", false, 0 },
	};
	for ( const auto &c : ints ) {
		int32_t value = 0;
		EXPECT_EQ( c.ok, DbParseIntCell( c.cell, value ) ) << c.cell;
		if ( c.ok ) {
			EXPECT_EQ( c.bits, (uint32_t)value ) << c.cell;
		}
	}
	const struct {
		const char *cell;
		bool		ok;
		float		value;
	} floats[] = {
		{ "", true, 0.0f },
		{ "1.5", true, 1.5f },
		{ "-2", true, -2.0f },
		{ "0.1f", true, 0.1f },
		{ "1e3", true, 1000.0f },
		{ "x", false, 0.0f },
		{ "1e99", false, 0.0f },
		{ "nan", false, 0.0f },
		{ "1.5.2", false, 0.0f },
	};
	// The f suffix is optional here. Text that gives no finite float, such as "1e99" or "nan", is
	// refused.
	for ( const auto &c : floats ) {
		float value = 0.0f;
		EXPECT_EQ( c.ok, DbParseFloatCell( c.cell, value ) ) << c.cell;
		if ( c.ok ) {
			EXPECT_EQ( c.value, value ) << c.cell;
		}
	}
}

TEST( DbCsv, Utf8 ) {
	std::u16string wide;
	ASSERT_TRUE( DbUtf8ToUtf16( "K\xC3\xB6nig \xE2\x82\xAC \xF0\x9F\x98\x80", wide ) );
	EXPECT_EQ( u"K\u00F6nig \u20AC \U0001F600", wide );
	// The length counts UTF-16 units, not characters: the last character is a surrogate pair, so
	// these 9 characters are 10 units.
	EXPECT_EQ( "K\xC3\xB6nig \xE2\x82\xAC \xF0\x9F\x98\x80", DbUtf16ToUtf8( wide.data(), wide.size() ) );
	// In order: a lead byte with nothing after it, an overlong zero, an encoded surrogate, a byte
	// that UTF-8 does not use, and a three-byte sequence cut short.
	for ( const char *bad : { "\xC3", "\xC0\x80", "\xED\xA0\x80", "\xFF", "a\xE2\x82" } ) {
		EXPECT_FALSE( DbUtf8ToUtf16( bad, wide ) ) << bad;
	}
}

// The string file form: encoding 0, count = length + 1 (0 when empty), UTF-16 with its terminator.
TEST( DbWriter, StringFileForm ) {
	std::vector<uint8_t> out;
	ASSERT_TRUE( DbAppendString( "", out ) );
	ASSERT_TRUE( DbAppendString( "ab", out ) );
	// The encoding takes one byte and the count four, so the empty string is five zero bytes
	// without a terminator.
	EXPECT_EQ( ( std::vector<uint8_t>{ 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0, 0, 0 } ), out );
}

TEST( DbWriter, TableFileLayout ) {
	DbCsvTable	source;
	std::string error;
	// The columns are out of field order and value2 has none: cells are placed by name, and the
	// missing field is written as 0. The absent second row ends after its id and present byte.
	ASSERT_TRUE( DbParseCsv( "id,present,value3,value1\n9,1,-1,0x01020304\n,0\n", source, error ) );
	std::vector<uint8_t> bytes;
	ASSERT_TRUE( DbEncodeTable( 20, source, 104, bytes, error ) ) << error; // ThreeValueRecord
	std::vector<uint8_t> expected( 40, 0 );
	expected[0] = 104;
	const uint8_t tail[] = { 48, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,
							 9, 0, 0, 0, 1, 4, 3, 2, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
							 1, 0, 0, 0, 0 }; // the empty id is the row's index
	expected.insert( expected.end(), std::begin( tail ), std::end( tail ) );
	EXPECT_EQ( expected, bytes );
}

TEST( DbWriter, BadSourcesAreRefused ) {
	const char *cases[] = {
		"present,id\n0,1\n",				   // header must begin with id,present
		"id,present,value9\n0,1,1\n",		   // no such field
		"id,present,value1,value1\n0,1,1,2\n", // column twice
		"id,present,value1\n0,0,5\n",		   // absent rows hold no values
		"id,present,value1\n0,1,x\n",		   // bad integer
		"id,present,value1\n0,,1\n",		   // present must be given
		"id,present,value1\n0,1,1,2\n",		   // more cells than the header
		"id,present,value1\n0,256,1\n",		   // present is a byte
	};
	for ( const char *csv : cases ) {
		DbCsvTable	source;
		std::string error;
		// Parsing has to succeed, so that the refusal below comes from the encoder.
		ASSERT_TRUE( DbParseCsv( csv, source, error ) ) << csv;
		std::vector<uint8_t> bytes;
		EXPECT_FALSE( DbEncodeTable( 20, source, 106, bytes, error ) ) << csv;
		EXPECT_FALSE( error.empty() );
	}
	DbCsvTable	source;
	std::string error;
	ASSERT_TRUE( DbParseCsv( "id,present,field13\n0,1,fast\n", source, error ) );
	std::vector<uint8_t> bytes;
	EXPECT_FALSE( DbEncodeTable( 24, source, 106, bytes, error ) );
	// The message has to name the column that holds the bad cell.
	EXPECT_NE( std::string::npos, error.find( "field13" ) ) << error;
}
