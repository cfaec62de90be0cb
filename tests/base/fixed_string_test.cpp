/*
 * Checks how strings of fixed capacity treat text that does not fit and how they are copied.
 * Construction and assignment cut the text at the capacity, while reading a stored form with four
 * letters into a three-character string must fail. Copies must not share a buffer with their
 * source.
 */
#include "base/Q_FixedString.h"
#include "base/Q_PathString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text( const Q_String &s ) {
	return std::u16string( s.GetBuffer(), s.GetLength() );
}

} // namespace

TEST( FixedString, ConstructorsCutAtTheCapacity ) {
	EXPECT_EQ( Text( Q_FixedString3( "%d", 12345 ) ), u"123" );
	EXPECT_TRUE( Q_FixedString1( '\0' ).IsEmpty() );
	EXPECT_EQ( Text( Q_FixedString1( ' ' ) ), u" " );
	EXPECT_EQ( Text( Q_FixedString1( u'"' ) ), u"\"" );
	Q_String twenty( u"abcdefghijklmnopqrst" );
	EXPECT_EQ( Text( Q_FixedString15( twenty ) ), u"abcdefghijklmno" );
	EXPECT_EQ( Text( Q_FixedString7( "Section" ) ), u"Section" );
	EXPECT_EQ( Text( Q_FixedString47( "%s", std::string( 60, 'z' ).c_str() ) ), std::u16string( 47, u'z' ) );
	EXPECT_EQ( Text( Q_FixedString255( twenty ) ), u"abcdefghijklmnopqrst" );
	EXPECT_EQ( Text( Q_ShortString( u"%d-%s", 4, u"x" ) ), u"4-x" );

	Q_PathString path;
	path.AssignWide( std::u16string( 300, u'p' ).c_str() );
	EXPECT_EQ( path.GetLength(), 260u );
	// Growth past the inline capacity is refused rather than met with a buffer the string would
	// own.
	EXPECT_FALSE( path.Reserve( 300 ) );
	EXPECT_FALSE( path.OwnsBuffer() );
}

TEST( FixedString, CopiesUseTheirOwnInlineBuffer ) {
	Q_ShortString a( u"first" );
	Q_ShortString b( a );
	Q_ShortString c;
	c = a;
	// Changing the source after both copies are made exposes a copy that still points into its
	// buffer.
	a.AssignWide( u"changed" );
	EXPECT_EQ( Text( b ), u"first" );
	EXPECT_EQ( Text( c ), u"first" );
	EXPECT_NE( b.GetBuffer(), a.GetBuffer() );
	Q_PathString p( u"x\\y" );
	Q_PathString q( p );
	EXPECT_EQ( Text( q ), u"x\\y" );
	EXPECT_NE( q.GetBuffer(), p.GetBuffer() );
}

TEST( FixedString, FileFormOfFixedStringTooLongFailsToRead ) {
	// Checked here through the memory form; Q_File's tests cover the file form.
	Q_FixedString3		s;
	const unsigned char form[] = { 0, 4, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 0, 0 };
	unsigned int		used;
	EXPECT_FALSE( s.ReadFromBuffer( form, sizeof( form ), &used ) );
}
