/*
 * Checks the conversions between code page 1252, UTF-16 and UTF-8, with explicit lengths and
 * capacities. The cases cover round trips, characters the target cannot express, malformed input
 * and buffers that are too small.
 */
#include "platform/win/WinText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST( WinText, CodePage1252MapsBothWays ) {
	struct Case {
		unsigned char ansi;
		char16_t	  wide;
	};
	// 0x80, 0x8A and 0x9F lie where the code page departs from Latin-1, while 0x81 keeps its
	// value. Zero converts like other characters because the length is given.
	const Case cases[] = { { 'A', u'A' }, { 0x80, 0x20AC }, { 0x8A, 0x0160 }, { 0x9F, 0x0178 }, { 0xE9, 0x00E9 }, { 0xFF, 0x00FF }, { 0x81, 0x0081 }, { 0x00, 0x0000 } };
	for ( const Case &c : cases ) {
		char16_t w = 0xFFFF;
		char	 a = 0;
		EXPECT_EQ( win::AnsiToWide( reinterpret_cast<const char *>( &c.ansi ), 1, &w, 1 ), 1 );
		EXPECT_EQ( w, c.wide ) << int( c.ansi );
		EXPECT_EQ( win::WideToAnsi( &c.wide, 1, &a, 1 ), 1 );
		EXPECT_EQ( static_cast<unsigned char>( a ), c.ansi ) << int( c.ansi );
	}
	const char16_t unmappable[] = { 0x4E2D, 0xD83D, 0xDE00 };
	char		   out[4] = {};
	EXPECT_EQ( win::WideToAnsi( unmappable, 3, out, 4 ), 2 ); // one character and one surrogate pair
	EXPECT_STREQ( out, "??" );
}

TEST( WinText, Utf8RoundTripsAndNeverSplitsCharacters ) {
	const char16_t text[] = { u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00 };
	char		   utf8[16] = {};
	int			   n = win::WideToUtf8( text, 5, utf8, sizeof( utf8 ) );
	// The characters take 1, 2, 3 and 4 bytes, the last from a surrogate pair. With a capacity of
	// 4, the first two fill 3 bytes and the third would need 6.
	EXPECT_EQ( std::string( utf8, n ), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" );
	char16_t back[8] = {};
	EXPECT_EQ( win::Utf8ToWide( utf8, n, back, 8 ), 5 );
	EXPECT_EQ( std::u16string( back, 5 ), std::u16string( text, 5 ) );
	// A capacity that ends inside a character stops before it.
	EXPECT_EQ( win::WideToUtf8( text, 5, utf8, 4 ), 3 );
	// Malformed bytes become U+FFFD.
	EXPECT_EQ( win::Utf8ToWide( "\xFF"
								"a",
								2, back, 8 ),
			   2 );
	EXPECT_EQ( back[0], 0xFFFD );
	EXPECT_EQ( back[1], u'a' );

	char ansi[8];
	EXPECT_TRUE( win::Utf8ToAnsi( "\xE2\x82\xAC"
								  "x",
								  ansi, sizeof( ansi ) ) );
	EXPECT_STREQ( ansi, "\x80x" );
	char small[3];
	// Two characters need four bytes and a terminator, so three bytes are too few and the call
	// reports failure.
	EXPECT_FALSE( win::AnsiToUtf8( "\xE9\xE9", small, sizeof( small ) ) );
}
