/*
 * Checks the file functions against a real directory tree that is made afresh for each fixture
 * test and removed afterwards. Paths are written relative to that root and converted to
 * backslashes, so the functions have to map them back to host names and fold letter case where no
 * exact name exists. Test files and expected paths are made with the standard library,
 * independently of the mapping under test. The last test needs no files and converts calendar
 * dates to file times and back.
 */
#include "platform/win/WinFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

class WinFilesTest : public testing::Test {
protected:
	void SetUp() override {
		// A random name keeps leftovers of an aborted run out of the way.
		std::random_device seed;
		root = std::filesystem::temp_directory_path() / ( "qz_win_" + std::to_string( seed() ) );
		std::filesystem::create_directories( root );
	}
	void TearDown() override { std::filesystem::remove_all( root ); }

	// Joins root and relative and turns each forward slash into a backslash, the form in which the
	// tests pass paths.
	std::string Engine( const std::string &relative ) const {
		std::string host = ( root / relative ).string();
		for ( char &c : host ) {
			if ( c == '/' ) c = '\\';
		}
		return host;
	}
	// Creates missing parent folders and writes the relative path as the content, so the file is
	// not empty.
	void Touch( const std::string &relative ) const {
		std::filesystem::create_directories( ( root / relative ).parent_path() );
		std::ofstream( root / relative ) << relative;
	}

	std::filesystem::path root;
};

// Collects the names a pattern yields. A pattern without matches and a missing folder both make
// the first call fail and give an empty set. Since a set sorts and merges, callers learn which
// names appear but not their order or repeats.
std::set<std::string> FindAll( const std::string &pattern ) {
	std::set<std::string> names;
	win::WIN32_FIND_DATAA data;
	win::HANDLE			  h = win::FindFirstFileA( pattern.c_str(), &data );
	if ( h == win::INVALID_HANDLE_VALUE ) {
		return names;
	}
	// The first call has already filled data, so its name is stored before the next one is
	// requested.
	do {
		names.insert( data.cFileName );
	} while ( win::FindNextFileA( h, &data ) );
	EXPECT_TRUE( win::FindClose( h ) );
	return names;
}

} // namespace

TEST_F( WinFilesTest, HostPathsKeepExactMatchesAndFoldTheRest ) {
	// The two folders differ only in case, so this test needs a case-sensitive file system.
	Touch( "Alpha/beta.txt" );
	Touch( "alpha/Beta.txt" );
	char host[4096];
	ASSERT_TRUE( win::MapToHostPath( Engine( "Alpha\\beta.txt" ).c_str(), host, sizeof( host ) ) );
	EXPECT_EQ( std::string( host ), ( root / "Alpha/beta.txt" ).string() );
	// Neither part matches exactly. Both folders fit, and Alpha comes first because capitals sort
	// before small letters; inside it, beta.txt is the file that fits.
	ASSERT_TRUE( win::MapToHostPath( Engine( "ALPHA\\BETA.TXT" ).c_str(), host, sizeof( host ) ) );
	EXPECT_EQ( std::string( host ), ( root / "Alpha/beta.txt" ).string() ) << "first match in name order";
	// alpha exists as written and is kept, so folding applies to the file name alone.
	ASSERT_TRUE( win::MapToHostPath( Engine( "alpha\\BETA.TXT" ).c_str(), host, sizeof( host ) ) );
	EXPECT_EQ( std::string( host ), ( root / "alpha/Beta.txt" ).string() );
	// The drive prefix is dropped, leaving a path from the host's root; a relative path stays
	// relative.
	ASSERT_TRUE( win::MapToHostPath( "c:\\x\\y", host, sizeof( host ) ) );
	EXPECT_EQ( std::string( host ), "/x/y" );
	ASSERT_TRUE( win::MapToHostPath( "rel\\file", host, sizeof( host ) ) );
	EXPECT_EQ( std::string( host ), "rel/file" );
	// Four bytes cannot hold the path, and the call fails instead of cutting it short.
	EXPECT_FALSE( win::MapToHostPath( Engine( "x" ).c_str(), host, 4 ) );
	// Code page 1252 names become UTF-8 on the host.
	Touch( "caf\xC3\xA9" );
	// The single byte E9 has to find the file whose name was created with the two bytes C3 A9.
	EXPECT_NE( win::GetFileAttributesA( Engine( "caf\xE9" ).c_str() ), win::INVALID_FILE_ATTRIBUTES );
}

// The terminator must fit too: a capacity of exactly the path's length is refused and nothing is
// written (the buffers are exactly that large, so a write past the end would be caught).
TEST_F( WinFilesTest, HostPathNeedsRoomForItsTerminator ) {
	// Sixteen characters: a capacity of 16 is refused and 17 is enough.
	const std::string		expected = "rel/sub/file.txt";
	const int				length = static_cast<int>( expected.size() );
	std::unique_ptr<char[]> tight( new char[length] );
	// The filler makes even a partial write show up in the comparison.
	std::fill( tight.get(), tight.get() + length, '#' );
	EXPECT_FALSE( win::MapToHostPath( "rel\\sub\\file.txt", tight.get(), length ) );
	EXPECT_EQ( std::string( tight.get(), length ), std::string( length, '#' ) );
	std::unique_ptr<char[]> exact( new char[length + 1] );
	ASSERT_TRUE( win::MapToHostPath( "rel\\sub\\file.txt", exact.get(), length + 1 ) );
	EXPECT_EQ( std::string( exact.get() ), expected );
}

TEST_F( WinFilesTest, FindMatchesWildcardsWithoutCaseAndPlainNamesExactlyFirst ) {
	Touch( "d/one.TGA" );
	Touch( "d/two.tga" );
	Touch( "d/three.bmp" );
	Touch( "d/Same" );
	Touch( "d/same" );
	EXPECT_EQ( FindAll( Engine( "d\\*.tga" ) ), ( std::set<std::string>{ "one.TGA", "two.tga" } ) );
	// Five files and the two dot entries. Same and same count as well, so this pattern does not
	// require a dot in the name.
	EXPECT_EQ( FindAll( Engine( "d\\*.*" ) ).size(), 7u ); // "." and ".." included
	EXPECT_EQ( FindAll( Engine( "d\\same" ) ), ( std::set<std::string>{ "same" } ) );
	// With no exact match, the first fitting name in order is taken: one result, although Same and
	// same both fit.
	EXPECT_EQ( FindAll( Engine( "d\\SAME" ) ), ( std::set<std::string>{ "Same" } ) );
	EXPECT_TRUE( FindAll( Engine( "d\\*.wav" ) ).empty() );
	EXPECT_TRUE( FindAll( Engine( "missing\\*" ) ).empty() );
}

TEST_F( WinFilesTest, FilesReadWriteAndRefuseDirectories ) {
	std::filesystem::create_directories( root / "dir" );
	EXPECT_EQ( win::CreateFileA( Engine( "dir" ).c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING,
								 win::FILE_ATTRIBUTE_NORMAL ),
			   win::INVALID_HANDLE_VALUE );
	EXPECT_EQ( win::GetFileAttributesA( Engine( "dir" ).c_str() ), win::FILE_ATTRIBUTE_DIRECTORY );

	win::HANDLE h = win::CreateFileA( Engine( "f" ).c_str(), win::GENERIC_WRITE, 0, win::CREATE_ALWAYS,
									  win::FILE_ATTRIBUTE_NORMAL );
	ASSERT_NE( h, win::INVALID_HANDLE_VALUE );
	win::DWORD n = 0;
	EXPECT_TRUE( win::WriteFile( h, "hello", 5, &n ) );
	EXPECT_EQ( n, 5u );
	int64_t size = 0;
	EXPECT_TRUE( win::GetFileSizeEx( h, &size ) );
	EXPECT_EQ( size, 5 );
	EXPECT_TRUE( win::CloseHandle( h ) );

	// The file was created as f; opening F finds it by folding case.
	h = win::CreateFileA( Engine( "F" ).c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING, 0 );
	ASSERT_NE( h, win::INVALID_HANDLE_VALUE );
	char buffer[8];
	// Asking for 8 bytes of a 5-byte file succeeds, and the short count in n is what shows the
	// end.
	EXPECT_TRUE( win::ReadFile( h, buffer, 8, &n ) );
	EXPECT_EQ( n, 5u );
	int64_t at = -1;
	EXPECT_TRUE( win::SetFilePointerEx( h, 1, &at, win::FILE_BEGIN ) );
	EXPECT_EQ( at, 1 );
	win::FILETIME written;
	EXPECT_TRUE( win::GetFileTime( h, nullptr, nullptr, &written ) );
	EXPECT_TRUE( win::CloseHandle( h ) );

	EXPECT_TRUE( win::SetFileAttributesA( Engine( "f" ).c_str(), win::FILE_ATTRIBUTE_READONLY ) );
	// The read-only flag is reported beside the normal one, not in its place.
	EXPECT_EQ( win::GetFileAttributesA( Engine( "f" ).c_str() ), win::FILE_ATTRIBUTE_NORMAL | win::FILE_ATTRIBUTE_READONLY );
	EXPECT_TRUE( win::CopyFileA( Engine( "f" ).c_str(), Engine( "g" ).c_str(), false ) );
	// The last argument forbids overwriting, and g exists since the copy above.
	EXPECT_FALSE( win::CopyFileA( Engine( "f" ).c_str(), Engine( "g" ).c_str(), true ) );
	EXPECT_FALSE( win::MoveFileExA( Engine( "g" ).c_str(), Engine( "f" ).c_str(), 0 ) );
	// f is still marked read-only here, and replacing it succeeds all the same.
	EXPECT_TRUE( win::MoveFileExA( Engine( "g" ).c_str(), Engine( "f" ).c_str(), win::MOVEFILE_REPLACE_EXISTING ) );
	EXPECT_TRUE( win::DeleteFileA( Engine( "f" ).c_str() ) );
	EXPECT_FALSE( win::DeleteFileA( Engine( "dir" ).c_str() ) );
	EXPECT_TRUE( win::RemoveDirectoryA( Engine( "dir" ).c_str() ) );
}

TEST( WinTime, CalendarConversions ) {
	win::SYSTEMTIME t{};
	t.wYear = 2003;
	t.wMonth = 1;
	t.wDay = 5;
	t.wHour = 13;
	t.wMinute = 7;
	t.wSecond = 9;
	t.wMilliseconds = 42;
	win::FILETIME f;
	ASSERT_TRUE( win::SystemTimeToFileTime( &t, &f ) );
	win::SYSTEMTIME back{};
	ASSERT_TRUE( win::FileTimeToSystemTime( &f, &back ) );
	EXPECT_EQ( back.wYear, 2003 );
	EXPECT_EQ( back.wDay, 5 );
	EXPECT_EQ( back.wDayOfWeek, 0 ); // a Sunday
	EXPECT_EQ( back.wMilliseconds, 42 );
	win::FILETIME epoch = win::FileTimeFromUnix( 0, 0 );
	// Joins the halves into one count of 100-nanosecond units since 1601. Unix time zero lies
	// 11644473600 seconds later, and each second holds ten million units.
	EXPECT_EQ( ( static_cast<uint64_t>( epoch.dwHighDateTime ) << 32 ) | epoch.dwLowDateTime, 116444736000000000ull );
	t.wMonth = 2;
	t.wDay = 30;
	// February 2003 has no day 30; the date is refused, not carried over into March.
	EXPECT_FALSE( win::SystemTimeToFileTime( &t, &f ) );
	// 2004 is a leap year, so day 29 is accepted.
	t.wYear = 2004;
	t.wDay = 29;
	EXPECT_TRUE( win::SystemTimeToFileTime( &t, &f ) );
}
