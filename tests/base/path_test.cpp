/*
 * Exercises path handling on UTF-16 text with backslash separators: absolute checks, splitting
 * into directory, name and extension, default extensions, and lookups of the current, base and
 * module paths. P builds a path from a literal and Text turns a result back into a standard
 * string, so whole strings are compared. Splitting and extension rules run from case tables, while
 * the directory test derives its expected text from the host's current path.
 */
#include "base/Q_File.h"
#include "base/Q_PathString.h"

#include "file_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::u16string Text( const Q_String &s ) {
	return std::u16string( s.GetBuffer(), s.GetLength() );
}

Q_PathString P( const char16_t *text ) {
	Q_PathString p;
	p.AssignWide( text );
	return p;
}

} // namespace

TEST( Path, AbsoluteAndTrailingBackslash ) {
	// A leading backslash, or one right after the drive colon, makes a path absolute. A forward
	// slash does not count.
	EXPECT_TRUE( P( u"\\data" ).IsAbsolutePath() );
	EXPECT_TRUE( P( u"c:\\data" ).IsAbsolutePath() );
	EXPECT_FALSE( P( u"c:" ).IsAbsolutePath() );
	EXPECT_FALSE( P( u"c:data" ).IsAbsolutePath() );
	EXPECT_FALSE( P( u"/data/x" ).IsAbsolutePath() );
	EXPECT_FALSE( P( u"data" ).IsAbsolutePath() );

	Q_PathString p;
	p.EnsureTrailingBackslash();
	EXPECT_EQ( Text( p ), u"\\" );
	p.RemoveTrailingBackslash();
	EXPECT_TRUE( p.IsEmpty() );
	Q_PathString d = P( u"a\\b\\" );
	d.EnsureTrailingBackslash();
	EXPECT_EQ( Text( d ), u"a\\b\\" );
	d.RemoveTrailingBackslash();
	EXPECT_EQ( Text( d ), u"a\\b" );
}

TEST( Path, PartsOfAPath ) {
	struct Case {
		const char16_t *path;
		const char16_t *directory;	   // without the backslash
		const char16_t *directoryKept; // with it
		const char16_t *name;		   // without extension
		const char16_t *nameKept;
		const char16_t *extension;
	};
	// Only a dot after the last backslash starts an extension, so a.b\c has none. The root
	// directory keeps its backslash even when the caller asks for it to be dropped.
	const Case cases[] = {
		{ u"a\\b.c.d", u"a", u"a\\", u"b.c", u"b.c.d", u"d" },
		{ u"a.b\\c", u"a.b", u"a.b\\", u"c", u"c", u"" },
		{ u"\\root.txt", u"\\", u"\\", u"root", u"root.txt", u"txt" },
		{ u"dir\\", u"dir", u"dir\\", u"", u"", u"" },
		{ u"name.", u"", u"", u"name", u"name.", u"" },
		{ u".hidden", u"", u"", u"", u".hidden", u"hidden" },
	};
	for ( const Case &c : cases ) {
		Q_PathString out;
		int			 index = GetDirectoryFromPath( P( c.path ), out, false );
		EXPECT_EQ( Text( out ), c.directory );
		GetDirectoryFromPath( P( c.path ), out, true );
		EXPECT_EQ( Text( out ), c.directoryKept );
		// The returned index is negative exactly when there is no directory part; \root.txt still
		// has one.
		EXPECT_EQ( index < 0, c.directory[0] == 0 );
		GetFileNameFromPath( P( c.path ), out, false );
		EXPECT_EQ( Text( out ), c.name );
		GetFileNameFromPath( P( c.path ), out, true );
		EXPECT_EQ( Text( out ), c.nameKept );
		GetFileExtension( P( c.path ), out );
		EXPECT_EQ( Text( out ), c.extension );
	}
}

TEST( Path, DefaultExtension ) {
	struct Case {
		const char16_t *path;
		const char16_t *expected;
	};
	// A bare trailing dot counts as no extension and is not doubled: a\shot. becomes a\shot.tga.
	const Case cases[] = { { u"a\\shot", u"a\\shot.tga" }, { u"a.b\\shot", u"a.b\\shot.tga" }, { u"a\\shot.", u"a\\shot.tga" }, { u"a\\shot.bmp", u"a\\shot.bmp" }, { u"shot.bmp", u"shot.bmp" } };
	for ( const Case &c : cases ) {
		Q_PathString p = P( c.path );
		p.SetDefaultExtension( P( u"tga" ) );
		EXPECT_EQ( Text( p ), c.expected );
		Q_PathString q = P( c.path );
		q.SetDefaultExtension( P( u".tga" ) );
		EXPECT_EQ( Text( q ), c.expected );
	}
	Q_PathString r = P( u"a.b\\c.d" );
	r.RemoveExtension();
	EXPECT_EQ( Text( r ), u"a.b\\c" );
	// The dot that remains belongs to the directory, so a second removal changes nothing.
	r.RemoveExtension();
	EXPECT_EQ( Text( r ), u"a.b\\c" );
}

TEST( Path, CurrentAndBaseDirectory ) {
	std::string	   host = std::filesystem::current_path().string();
	std::u16string expected;
	// Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
	for ( char c : host ) expected += c == '/' ? u'\\' : static_cast<char16_t>( static_cast<unsigned char>( c ) );
	char16_t buffer[260];
	ASSERT_TRUE( GetCurrentDirectoryPath( buffer, 260 ) );
	EXPECT_EQ( std::u16string( buffer ), expected );
	EXPECT_FALSE( GetCurrentDirectoryPath( buffer, 3 ) );
	EXPECT_FALSE( GetCurrentDirectoryPath( nullptr, 260 ) );

	Q_String own;
	own.AssignCurrentDirectory( true );
	EXPECT_EQ( Text( own ), expected + u"\\" );
	Q_PathString relative = P( u"x\\y" );
	relative.MakeAbsolutePath();
	EXPECT_EQ( Text( relative ), expected + u"\\x\\y" );

	Q_String base, module;
	GetBaseDirectory( base );
	EXPECT_EQ( Text( base ), expected );
	GetModulePath( module );
	EXPECT_TRUE( module.IsAbsolutePath() );
	EXPECT_NE( module.Find( P( u"tests" ) ), -1 );
}
