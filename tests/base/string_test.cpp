/*
 * Exercises the UTF-16 string and its fixed-capacity forms: editing, searching, formatting, code
 * page 1252 conversion and the byte form in memory. An own string starts with room for 64
 * characters and grows on demand up to 4096, while a fixed string cuts what does not fit. Text and
 * Wide convert to and from std::u16string, so that results are compared by length and content.
 * Formatting is also run on two threads at once, because its scratch space must not be shared.
 */
#include "base/Q_FixedString.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Takes the stated length and does not look for the terminator, so a length that disagrees with
// the text shows up in the comparison.
std::u16string Text( const Q_String &s ) {
	return std::u16string( s.GetBuffer(), s.GetLength() );
}

Q_String Wide( const std::u16string &text ) {
	Q_String s;
	s.AssignWide( text.c_str() );
	return s;
}

} // namespace

TEST( String, OwnBuffersGrowToTheExactLengthUpTo4096 ) {
	Q_String s;
	EXPECT_EQ( s.GetCapacity(), 64u );
	s.AssignWide( std::u16string( 100, u'a' ).c_str() );
	EXPECT_EQ( s.GetCapacity(), 100u );
	EXPECT_EQ( s.GetLength(), 100u );

	Q_String max;
	max.AssignWide( std::u16string( 4096, u'b' ).c_str() );
	EXPECT_EQ( max.GetLength(), 4096u );

	// Growth beyond 4096 is refused and the string keeps its capacity of 64.
	Q_String big;
	big.AssignWide( std::u16string( 5000, u'c' ).c_str() );
	// The first 64 characters are kept and the terminator sits at index 64, so the buffer holds
	// one unit more than the capacity.
	EXPECT_EQ( big.GetCapacity(), 64u );
	EXPECT_EQ( big.GetLength(), 64u );
	EXPECT_EQ( big.GetBuffer()[64], 0 );
	EXPECT_FALSE( big.Reserve( 4097 ) );
}

TEST( String, AppendInsertDeleteAndCuts ) {
	Q_String s( u"hello" );
	s.Append( Wide( u" world" ) );
	EXPECT_EQ( Text( s ), u"hello world" );
	s.Insert( 5, Wide( u"," ) );
	EXPECT_EQ( Text( s ), u"hello, world" );
	s.Insert( 100, Wide( u"x" ) ); // beyond the length: nothing
	s.Insert( s.GetLength(), Wide( u"!" ) );
	EXPECT_EQ( Text( s ), u"hello, world!" );
	s.Delete( 5, 1 );
	EXPECT_EQ( Text( s ), u"hello world!" );
	// A count past the end removes just what is there: the seven characters after "hello".
	s.Delete( 5, 100 );
	EXPECT_EQ( Text( s ), u"hello" );
	// The source is the string being changed, so its length has to be fixed before the copy and
	// its text must survive the buffer growing.
	s.Append( s );
	EXPECT_EQ( Text( s ), u"hellohello" );

	Q_FixedString7 f( u"abcdef" );
	// The full result would be "abXYZcdef", nine characters; the inserted text goes in whole and
	// the old tail loses "ef". In the next insert the new text itself is cut to "12".
	f.Insert( 2, Wide( u"XYZ" ) ); // the tail is cut at the capacity
	EXPECT_EQ( Text( f ), u"abXYZcd" );
	f.Insert( 5, Wide( u"12345" ) );
	EXPECT_EQ( Text( f ), u"abXYZ12" );
	f.AppendWide( u"more" );
	EXPECT_EQ( Text( f ), u"abXYZ12" );
}

TEST( String, MidSubStringAndTrim ) {
	Q_String s( u"abcde" );
	// Mid takes a start and a count, and a start past the end changes nothing. SubString takes
	// first and last index, both included; a reversed range or a last index past the end empties
	// the string.
	s.Mid( 10, 3 );
	EXPECT_EQ( Text( s ), u"abcde" );
	s.Mid( 1, 3 );
	EXPECT_EQ( Text( s ), u"bcd" );
	s.SubString( 2, 1 );
	EXPECT_TRUE( s.IsEmpty() );
	Q_String t( u"abcde" );
	t.SubString( 1, 3 );
	EXPECT_EQ( Text( t ), u"bcd" );
	t.SubString( 0, 3 );
	EXPECT_TRUE( t.IsEmpty() );
	// KeepFirst takes the index of the last character to keep, not a count: 0 keeps one character.
	// Index 5 is past the end of "abcde" and empties it.
	const struct {
		unsigned int	last;
		const char16_t *kept;
	} prefixes[] = { { 0, u"a" }, { 3, u"abcd" }, { 4, u"abcde" }, { 5, u"" } };
	for ( const auto &c : prefixes ) {
		Q_String p( u"abcde" );
		p.KeepFirst( c.last );
		EXPECT_EQ( Text( p ), c.kept ) << c.last;
	}

	Q_String w( u" \t padded \r\n" );
	w.TrimWhitespace();
	EXPECT_EQ( Text( w ), u"padded" );
	Q_String x( u"xxyxx" );
	x.Trim( Wide( u"x" ) );
	EXPECT_EQ( Text( x ), u"y" );
	// An empty set of characters to trim matches nothing, so the text stays.
	x.Trim( Q_String() );
	EXPECT_EQ( Text( x ), u"y" );
	Q_String only( u"xxx" );
	only.TrimLeft( Wide( u"x" ) );
	EXPECT_TRUE( only.IsEmpty() );
}

TEST( String, ReplaceResumesAfterTheInsertedText ) {
	struct Case {
		std::u16string text, pattern, replacement, expected;
		unsigned int   count;
	};
	// In "aaa" the match at 0 becomes "ba" and the search goes on at the last "a", giving "baa"
	// and a count of 1; looking again inside the new text would find a second "aa". Replacing a
	// text by itself counts as 0.
	const Case cases[] = {
		{ u"aa", u"a", u"ab", u"abab", 2 },
		{ u"aaa", u"aa", u"ba", u"baa", 1 },
		{ u"abc", u"a", u"a", u"abc", 0 },
		{ u"a.b.c", u".", u"\\", u"a\\b\\c", 2 },
		{ u"AbAB", u"ab", u"x", u"xx", 2 },
		{ u"x", u"xx", u"y", u"x", 0 },
		{ u"", u"a", u"b", u"", 0 },
	};
	for ( const Case &c : cases ) {
		Q_String s = Wide( c.text );
		// The last argument asks for exact case, and is false just for the "AbAB" row.
		EXPECT_EQ( s.Replace( Wide( c.pattern ), Wide( c.replacement ), c.text != u"AbAB" ), c.count );
		EXPECT_EQ( Text( s ), c.expected );
	}
	// A replacement containing its pattern does not grow the text to the capacity.
	Q_String grow( u"a-a" );
	EXPECT_EQ( grow.Replace( Wide( u"a" ), Wide( u"aa" ), true ), 2u );
	EXPECT_EQ( Text( grow ), u"aa-aa" );
}

TEST( String, SearchForwardAndBackward ) {
	Q_String s( u"hello" );
	EXPECT_EQ( s.Find( Wide( u"lo" ) ), 3 );
	EXPECT_EQ( s.Find( Q_String() ), -1 );
	EXPECT_EQ( s.Find( Wide( u"hello!" ) ), -1 );
	EXPECT_EQ( s.Find( Wide( u"LL" ), -1, false ), 2 );
	EXPECT_EQ( s.Find( Wide( u"LL" ), -1, true ), -1 );
	// The start index is itself searched, so "l" is found at 3 when starting from 3. Starting at
	// the length, 5, finds nothing.
	EXPECT_EQ( s.Find( Wide( u"l" ), 3 ), 3 );
	EXPECT_EQ( s.Find( Wide( u"l" ), 5 ), -1 );
	EXPECT_EQ( s.FindChar( u'l' ), 2 );
	EXPECT_EQ( s.FindCharReverse( u'l' ), 3 );
	EXPECT_EQ( s.FindCharReverse( u'l', 2 ), 2 );
	EXPECT_EQ( s.FindCharReverse( u'H', -1, false ), 0 );
	EXPECT_EQ( s.FindReverse( Wide( u"l" ) ), 3 );
	EXPECT_EQ( s.FindReverse( Wide( u"he" ) ), 0 );
	// A backward search from 2 looks at matches that begin at 2 or earlier; "lo" begins at 3 and
	// is missed.
	EXPECT_EQ( s.FindReverse( Wide( u"lo" ), 2 ), -1 );
	EXPECT_EQ( Q_String().FindCharReverse( u'a' ), -1 );
}

TEST( String, CompareAndPrefix ) {
	EXPECT_TRUE( Q_String::IsPrefixOf( u"abc", u"ab", true ) );
	EXPECT_FALSE( Wide( u"abc" ).Equals( Wide( u"ab" ) ) );
	EXPECT_TRUE( Q_String::IsPrefixOf( u"ABc", u"ab", false ) );
	EXPECT_FALSE( Q_String::IsPrefixOf( u"ABc", u"ab", true ) );
	EXPECT_EQ( Wide( u"Abc" ).Compare( Wide( u"aBC" ), false ), 0 );
	// Exact comparison goes by character value, and 'A' (65) comes before 'a' (97).
	EXPECT_LT( Wide( u"Abc" ).Compare( Wide( u"abc" ), true ), 0 );
	EXPECT_GT( Wide( u"abd" ).Compare( Wide( u"abc" ), true ), 0 );
	EXPECT_TRUE( Wide( u"x" ).NotEquals( Wide( u"y" ) ) );
	Q_String lower( u"MiXeD \u00C9" );
	lower.MakeLower();
	EXPECT_EQ( Text( lower ), u"mixed \u00C9" ); // ASCII letters only
}

TEST( String, IntegersAndToInt ) {
	EXPECT_EQ( Text( Q_String( -42 ) ), u"-42" );
	EXPECT_EQ( Text( Q_String( 4294967295u ) ), u"4294967295" );
	Q_ShortString small;
	small.AssignInt( 5 );
	EXPECT_TRUE( small.IsEmpty() ); // 31 characters cannot reach 33
	struct Case {
		std::u16string text;
		int			   value;
	};
	// Leading spaces and a sign are accepted, reading stops at the first character that is no
	// digit, and a number too large is held at 2147483647.
	const Case cases[] = { { u"", 0 }, { u"  -17x", -17 }, { u"+8", 8 }, { u"abc", 0 }, { u"99999999999", 2147483647 } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( Wide( c.text ).ToInt(), c.value ) << std::string( c.text.begin(), c.text.end() );
	}
}

TEST( String, FormattingFollowsTheWindowsConventions ) {
	struct Case {
		Q_String	   result;
		std::u16string expected;
	};
	const char16_t *wide = u"w\u20AC";
	// %s means text of the format's own width and %S the other one, so the same specifier takes a
	// char16_t pointer in one row and a char pointer in another. A mismatch would read the
	// argument with the wrong unit size. A null pointer prints "(null)", and a lone % at the end
	// is kept.
	const Case		cases[] = {
			 { Q_String( "%d|%5.2f|%-4s|%x", 12, 3.14159, "ab", 255 ), u"12| 3.14|ab  |ff" },
			 { Q_String( "%S and %s", wide, "n\x80" ), u"w\u20AC and n\u20AC" },
			 { Q_String( u"%s and %S", wide, "n" ), u"w\u20AC and n" },
			 { Q_String( u"%c%C%lc%hc", u'x', 'y', u'z', 'q' ), u"xyzq" },
			 { Q_String( "%ld %I64d %lld %u", -1, -5000000000LL, 7LL, 3000000000u ), u"-1 -5000000000 7 3000000000" },
			 { Q_String( "%03d%% %.3s %*d", 7, "abcdef", 4, 9 ), u"007% abc    9" },
			 { Q_String( "%ls|%hs|%ws", u"a", "b", u"c" ), u"a|b|c" },
			 { Q_String( "%s", static_cast<const char *>( nullptr ) ), u"(null)" },
			 { Q_String( "100%" ), u"100%" },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( Text( c.result ), c.expected );
	}
	// A result longer than the capacity of a fixed string is cut; an own string grows.
	Q_ShortString cut( "%s", std::string( 40, 'k' ).c_str() );
	EXPECT_EQ( cut.GetLength(), 31u );
	Q_String grown( "%s", std::string( 300, 'k' ).c_str() );
	EXPECT_EQ( grown.GetLength(), 300u );
	// A formatted result that does not fit counts as 4096 characters, which an own string can hold.
	Q_String huge( "%s", std::string( 5000, 'k' ).c_str() );
	EXPECT_EQ( huge.GetLength(), 4096u );
	// An argument may be the string's own text.
	Q_String self( u"abc" );
	// Both arguments point into the buffer being assigned, so the result must be complete
	// elsewhere before the old text is overwritten.
	self.FormatWide( u"%s-%s", self.GetBuffer(), self.GetBuffer() );
	EXPECT_EQ( Text( self ), u"abc-abc" );
}

TEST( String, NarrowCopyIsCodePage1252AndFollowsChanges ) {
	Q_String s( u"caf\u00E9 \u20AC" );
	EXPECT_STREQ( s.GetNarrow(), "caf\xE9 \x80" );
	s.AppendWide( u"!" );
	// The narrow text is a copy, and it has to be made again after a change, or the "!" would be
	// missing.
	EXPECT_STREQ( s.GetNarrow(), "caf\xE9 \x80!" );
	s.AssignNarrow( "\x80uro" );
	EXPECT_EQ( Text( s ), u"\u20ACuro" );
	Q_FixedString3 f( u"abc" );
	EXPECT_STREQ( f.GetNarrow(), "abc" );
	f.AssignWide( u"xy" );
	EXPECT_STREQ( f.GetNarrow(), "xy" );
}

TEST( String, MemoryFormRoundTripsAndChecksSizes ) {
	Q_String	  s( u"ab" );
	unsigned char out[16];
	unsigned int  written = 99;
	// The form takes 11 bytes: a zero for wide text, a four-byte length, two units of two bytes
	// and a two-byte terminator. Ten are too few, and the count written is then set to 0.
	EXPECT_FALSE( s.WriteToBuffer( out, 10, &written ) );
	EXPECT_EQ( written, 0u );
	ASSERT_TRUE( s.WriteToBuffer( out, sizeof( out ), &written ) );
	const unsigned char expected[] = { 0, 2, 0, 0, 0, 'a', 0, 'b', 0, 0, 0 };
	ASSERT_EQ( written, sizeof( expected ) );
	EXPECT_EQ( 0, memcmp( out, expected, sizeof( expected ) ) );

	Q_String	 back;
	unsigned int consumed = 0;
	EXPECT_TRUE( back.ReadFromBuffer( out, written, &consumed ) );
	EXPECT_EQ( consumed, written );
	EXPECT_EQ( Text( back ), u"ab" );
	// Four bytes do not hold the five-byte header, so nothing is consumed. Eight hold the header
	// but not the text, so the read fails with 5 consumed.
	EXPECT_FALSE( back.ReadFromBuffer( out, 4, &consumed ) );
	EXPECT_EQ( consumed, 0u );
	EXPECT_FALSE( back.ReadFromBuffer( out, 8, &consumed ) );
	EXPECT_EQ( consumed, 5u );

	// A first byte of 1 marks one byte per character in code page 1252, with no terminator: 5 + 3
	// = 8 bytes.
	const unsigned char ansi[] = { 1, 3, 0, 0, 0, 'x', 0x80, 'z' };
	EXPECT_TRUE( back.ReadFromBuffer( ansi, sizeof( ansi ), &consumed ) );
	EXPECT_EQ( consumed, 8u );
	EXPECT_EQ( Text( back ), u"x\u20ACz" );

	// A stated length of 4 billion is refused without reading beyond the block.
	const unsigned char lying[] = { 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0 };
	EXPECT_FALSE( back.ReadFromBuffer( lying, sizeof( lying ), &consumed ) );
	Q_FixedString3		small;
	const unsigned char longer[] = { 1, 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e' };
	// Five characters do not fit a capacity of 3, and here the read fails, unlike the assignments
	// above, which cut.
	EXPECT_FALSE( small.ReadFromBuffer( longer, sizeof( longer ), &consumed ) );
}

TEST( String, RawTextHelpers ) {
	char16_t text[] = u"ABc";
	EXPECT_EQ( LowerCaseString( text ), text );
	EXPECT_EQ( std::u16string( text ), u"abc" );
	EXPECT_EQ( LowerCaseString( nullptr ), nullptr );
	char16_t dest[4];
	EXPECT_TRUE( CopyStringBounded( dest, 4, u"abc" ) );
	// The size counts the terminator, so "abc" needs 4. With 3 the text is cut to "ab", still
	// terminated, and the result is false.
	EXPECT_FALSE( CopyStringBounded( dest, 3, u"abc" ) );
	EXPECT_EQ( std::u16string( dest ), u"ab" );
	EXPECT_FALSE( CopyStringBounded( nullptr, 3, u"a" ) );
	EXPECT_FALSE( CopyStringBounded( dest, 0, u"a" ) );
}

TEST( String, FormattingOnTwoThreadsAtOnceKeepsEachResult ) {
	// The loader thread and the main thread format at the same time: each has its own scratch.
	auto work = []( int id, bool *ok ) {
		for ( int i = 0; i < 2000 && *ok; i++ ) {
			Q_String	 narrow( "%d:%d:%s", id, i, "text" );
			Q_PathString wide( u"%d\\%d", id, i );
			// The expected texts are built without the formatter, so that a fault in its scratch
			// could not appear on both sides and cancel out.
			Q_String	 expectedNarrow, expectedWide;
			std::string	 n = std::to_string( id ) + ":" + std::to_string( i ) + ":text";
			std::string	 w = std::to_string( id ) + "\\" + std::to_string( i );
			expectedNarrow.AssignNarrow( n.c_str() );
			expectedWide.AssignNarrow( w.c_str() );
			*ok = narrow.Equals( expectedNarrow ) && wide.Equals( expectedWide );
		}
	};
	bool		ok1 = true, ok2 = true;
	std::thread a( work, 1, &ok1 );
	std::thread b( work, 2, &ok2 );
	// The flags live on this stack and are written by the threads, so both joins must come before
	// they are read or go out of scope.
	a.join();
	b.join();
	EXPECT_TRUE( ok1 );
	EXPECT_TRUE( ok2 );
}
