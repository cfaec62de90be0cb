/*
 * Checks reading and writing of INI files through the Win32 profile calls, on real files. Each
 * test gets its own new directory, writes a file there byte for byte, makes the calls and compares
 * the returned text or the whole file afterwards. Binary mode is used throughout, because line
 * ends are part of what is tested. Counting the directory's entries shows whether a write left an
 * extra file behind.
 */
#include "platform/win/Profile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ProfileTest : public ::testing::Test {
protected:
	void SetUp() override {
		// mkdtemp fills in the X characters in place, so this has to be a writable array and not a
		// pointer to a literal.
		char pattern[] = "/tmp/profile_test_XXXXXX";
		ASSERT_NE( mkdtemp( pattern ), nullptr );
		dir = pattern;
	}
	void TearDown() override {
		std::string cmd = "rm -rf '" + dir + "'";
		ASSERT_EQ( system( cmd.c_str() ), 0 );
	}
	std::string Path( const std::string &name ) const { return dir + "/" + name; }
	void		WriteFile( const std::string &name, const std::string &text ) const {
			   std::ofstream( Path( name ), std::ios::binary ) << text;
	}
	std::string ReadFile( const std::string &name ) const {
		std::ifstream	  in( Path( name ), std::ios::binary );
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	int CountEntries() const {
		int	 n = 0;
		DIR *d = opendir( dir.c_str() );
		while ( struct dirent *e = readdir( d ) ) {
			// Skips "." and ".." but counts a hidden name such as ".tmp", so a hidden temporary
			// file would be noticed too.
			n += e->d_name[0] != '.' || ( e->d_name[1] != '\0' && e->d_name[1] != '.' );
		}
		closedir( d );
		return n;
	}
	std::string dir;
};

// One file for both reading tests. It holds a repeated key, a line without an equals sign, unequal
// quotes, numbers that are cut or too large, and a second section whose name differs only in case.
const char *kSample =
	"; settings\r\n"
	"[VideoState]\r\n"
	"  Width = 1280  \r\n"
	"Height=960\r\n"
	"Quoted=\"  two words \"\r\n"
	"Single='x'\r\n"
	"Mismatched=\"x'\r\n"
	"Empty=\r\n"
	"NoEquals\r\n"
	"Width=640\r\n"
	"Negative=-42\r\n"
	"Junk=12abc\r\n"
	"Huge=99999999999\r\n"
	"\r\n"
	"[other]\r\n"
	"Width=1\r\n"
	"[videostate]\r\n"
	"Depth=32\r\n";

TEST_F( ProfileTest, ReadsValuesAsWin32Does ) {
	WriteFile( "Korvo.ini", kSample );
	const std::string file = Path( "Korvo.ini" );
	struct Case {
		const char *section, *key, *def, *expected;
	} cases[] = {
		{ "VideoState", "Width", "d", "1280" },			 // blanks trimmed, first duplicate wins
		{ "VIDEOSTATE", "width", "d", "1280" },			 // names match case-insensitively
		{ "VideoState", "Quoted", "d", "  two words " }, // one pair of quotes removed
		{ "VideoState", "Single", "d", "x" },
		{ "VideoState", "Mismatched", "d", "\"x'" },
		{ "VideoState", "Empty", "d", "" }, // present but empty is not the default
		{ "VideoState", "NoEquals", "d", "d" },
		{ "VideoState", "Depth", "d", "d" },				   // second section of the same name is ignored
		{ "VideoState", "Missing", "fallback  ", "fallback" }, // default loses trailing blanks
		{ "VideoState", "Missing", nullptr, "" },
		{ "Nowhere", "Width", "d", "d" },
		{ "other", "Width", "d", "1" },
	};
	for ( const Case &c : cases ) {
		char buffer[64];
		// Filled with a letter so that a missing terminator or an unwritten buffer cannot pass as
		// an empty string.
		memset( buffer, 'z', sizeof( buffer ) );
		const uint32_t n = win::GetPrivateProfileString( c.section, c.key, c.def, buffer, sizeof( buffer ), file.c_str() );
		EXPECT_STREQ( buffer, c.expected ) << c.section << "/" << c.key;
		// The returned length leaves out the terminating null.
		EXPECT_EQ( n, strlen( c.expected ) ) << c.section << "/" << c.key;
	}
}

// The result is unsigned, so a negative value or default comes back as its two's complement: -42
// is 4294967254. Reading stops at the first character that is no digit, and a number too large for
// a signed 32-bit integer stops at its maximum.
TEST_F( ProfileTest, ReadsIntegers ) {
	WriteFile( "a.ini", kSample );
	const std::string file = Path( "a.ini" );
	struct Case {
		const char *key;
		int32_t		def;
		uint32_t	expected;
	} cases[] = {
		{ "Width", 7, 1280 },
		{ "Negative", 7, static_cast<uint32_t>( -42 ) },
		{ "Junk", 7, 12 },
		{ "Quoted", 7, 0 }, // no leading digits
		{ "Empty", 7, 7 },	// empty value gives the default
		{ "Missing", -3, static_cast<uint32_t>( -3 ) },
		{ "Huge", 7, 0x7FFFFFFFu },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", c.key, c.def, file.c_str() ), c.expected ) << c.key;
	}
	// A file that does not exist gives the default, like a missing key.
	EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", "Width", 5, Path( "absent.ini" ).c_str() ), 5u );
}

TEST_F( ProfileTest, TruncatesToTheBuffer ) {
	WriteFile( "a.ini", "[s]\nkey=abcdef\n[t]\n[u]\n" );
	const std::string file = Path( "a.ini" );
	char			  buffer[16];
	// Size 4 leaves room for three characters and the null; size 1 holds only the null.
	EXPECT_EQ( win::GetPrivateProfileString( "s", "key", "", buffer, 4, file.c_str() ), 3u );
	EXPECT_STREQ( buffer, "abc" );
	EXPECT_EQ( win::GetPrivateProfileString( "s", "key", "", buffer, 1, file.c_str() ), 0u );
	EXPECT_STREQ( buffer, "" );
	// With size 0 there is no room even for the null, so the marker must survive.
	buffer[0] = 'q';
	EXPECT_EQ( win::GetPrivateProfileString( "s", "key", "", buffer, 0, file.c_str() ), 0u );
	EXPECT_EQ( buffer[0], 'q' );

	// Section list "s\0t\0u\0\0": the whole list returns its length without the final null.
	EXPECT_EQ( win::GetPrivateProfileString( nullptr, nullptr, "", buffer, sizeof( buffer ), file.c_str() ), 6u );
	// The lengths are given explicitly because a string built from a plain literal would end at
	// the first null.
	EXPECT_EQ( std::string( buffer, 7 ), std::string( "s\0t\0u\0\0", 7 ) );
	// Cut: the last name is shortened and followed by two nulls, returning size - 2.
	EXPECT_EQ( win::GetPrivateProfileString( nullptr, nullptr, "", buffer, 5, file.c_str() ), 3u );
	EXPECT_EQ( std::string( buffer, 5 ), std::string( "s\0t\0\0", 5 ) );
	// Key list of a section, and an empty list.
	EXPECT_EQ( win::GetPrivateProfileString( "S", nullptr, "", buffer, sizeof( buffer ), file.c_str() ), 4u );
	EXPECT_EQ( std::string( buffer, 5 ), std::string( "key\0\0", 5 ) );
	// An empty section still gives both closing nulls, so a caller walking the list stops at once.
	EXPECT_EQ( win::GetPrivateProfileString( "t", nullptr, "", buffer, sizeof( buffer ), file.c_str() ), 0u );
	EXPECT_EQ( std::string( buffer, 2 ), std::string( "\0\0", 2 ) );
}

TEST_F( ProfileTest, ListsEachNameOnceInOrderOfFirstUse ) {
	// Thousands of sections and keys, each name also repeated later in another case: the list keeps
	// the first spelling of each, in file order.
	const int	n = 4000;
	std::string text, expectSections, expectKeys;
	for ( int i = 0; i < n; i++ ) {
		const std::string name = "Sec" + std::to_string( i );
		text += "[" + name + "]\n";
		expectSections += name + '\0';
	}
	// The first two repeat earlier sections in another case and add nothing to the expected list;
	// only "Keys" is new.
	text += "[sec0]\n[SEC17]\n[Keys]\n";
	expectSections += std::string( "Keys" ) + '\0';
	for ( int i = 0; i < n; i++ ) {
		const std::string key = "Key" + std::to_string( i );
		text += key + "=" + std::to_string( i ) + "\n";
		expectKeys += key + '\0';
	}
	text += "KEY5=again\nkey3999=again\n";
	WriteFile( "many.ini", text );
	const std::string file = Path( "many.ini" );
	// Each list needs about 31000 bytes, so 65536 hold it without a cut.
	std::vector<char> buffer( 1 << 16 );
	const uint32_t	  size = static_cast<uint32_t>( buffer.size() );
	ASSERT_EQ( win::GetPrivateProfileString( nullptr, nullptr, "", buffer.data(), size, file.c_str() ),
			   expectSections.size() );
	// One byte more than the returned length is compared, to include the null that closes the
	// list.
	EXPECT_EQ( std::string( buffer.data(), expectSections.size() + 1 ), expectSections + '\0' );
	ASSERT_EQ( win::GetPrivateProfileString( "keys", nullptr, "", buffer.data(), size, file.c_str() ), expectKeys.size() );
	EXPECT_EQ( std::string( buffer.data(), expectKeys.size() + 1 ), expectKeys + '\0' );
	char value[16];
	EXPECT_EQ( win::GetPrivateProfileString( "Keys", "key5", "", value, sizeof( value ), file.c_str() ), 1u );
	EXPECT_STREQ( value, "5" ) << "the first of a repeated key counts";
}

TEST_F( ProfileTest, WriteKeepsOtherContent ) {
	WriteFile( "a.ini", "; keep me\r\n[VideoState]\r\nWidth = 1280\r\nHeight=960\r\n\r\n[Other]\r\nx=1\r\n" );
	const std::string file = Path( "a.ini" );
	// The key is found regardless of case and its line is replaced where it stands. The file's own
	// spelling "Width" stays, while the blanks around the equals sign go.
	EXPECT_TRUE( win::WritePrivateProfileString( "videostate", "WIDTH", "800", file.c_str() ) );
	// A new key goes after the last key of its section, before the blank line, not at the end of
	// the file.
	EXPECT_TRUE( win::WritePrivateProfileString( "VideoState", "Depth", "32", file.c_str() ) );
	// A new section goes to the end, set off by a blank line.
	EXPECT_TRUE( win::WritePrivateProfileString( "New", "k", "v", file.c_str() ) );
	EXPECT_EQ( ReadFile( "a.ini" ),
			   "; keep me\r\n[VideoState]\r\nWidth=800\r\nHeight=960\r\nDepth=32\r\n\r\n[Other]\r\nx=1\r\n"
			   "\r\n[New]\r\nk=v\r\n" );

	// A null value deletes the key, and a null key deletes the section with all its lines.
	// Deleting a section that is not there counts as success.
	EXPECT_TRUE( win::WritePrivateProfileString( "VideoState", "Height", nullptr, file.c_str() ) );
	EXPECT_TRUE( win::WritePrivateProfileString( "Other", nullptr, nullptr, file.c_str() ) );
	EXPECT_TRUE( win::WritePrivateProfileString( "Absent", nullptr, nullptr, file.c_str() ) );
	EXPECT_EQ( ReadFile( "a.ini" ), "; keep me\r\n[VideoState]\r\nWidth=800\r\nDepth=32\r\n\r\n[New]\r\nk=v\r\n" );
	EXPECT_EQ( CountEntries(), 1 ); // no temporary file left behind
}

TEST_F( ProfileTest, WriteCreatesFileAndKeepsLineEnds ) {
	const std::string file = Path( "new.ini" );
	EXPECT_TRUE( win::WritePrivateProfileString( "VideoState", "Width", "1024", file.c_str() ) );
	// A new file gets Windows line ends; an existing one keeps those it has.
	EXPECT_EQ( ReadFile( "new.ini" ), "[VideoState]\r\nWidth=1024\r\n" );
	EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", "Width", 0, file.c_str() ), 1024u );

	// The last line has no line end. It must get one before the new key is added, or the result
	// would read "a=1b=2".
	WriteFile( "unix.ini", "[s]\na=1" );
	EXPECT_TRUE( win::WritePrivateProfileString( "s", "b", "2", Path( "unix.ini" ).c_str() ) );
	EXPECT_EQ( ReadFile( "unix.ini" ), "[s]\na=1\nb=2\n" );
}

TEST_F( ProfileTest, EnginePathsMatchCaseInsensitively ) {
	ASSERT_EQ( mkdir( Path( "Data" ).c_str(), 0755 ), 0 );
	WriteFile( "Data/Korvo.ini", "[VideoState]\nWidth=1600\n" );
	// Backslashes as separators, and another case in both the folder and the file name.
	const std::string enginePath = dir + "\\data\\KORVO.INI";
	EXPECT_EQ( win::GetPrivateProfileInt( "VideoState", "Width", 0, enginePath.c_str() ), 1600u );
	EXPECT_TRUE( win::WritePrivateProfileString( "VideoState", "Width", "800", enginePath.c_str() ) );
	// The write went into the existing file under its real name instead of making a second one
	// beside it.
	EXPECT_EQ( ReadFile( "Data/Korvo.ini" ), "[VideoState]\nWidth=800\n" );
}

TEST_F( ProfileTest, RefusedWritesChangeNothing ) {
	WriteFile( "a.ini", "[s]\na=1\n" );
	const std::string file = Path( "a.ini" );
	EXPECT_FALSE( win::WritePrivateProfileString( nullptr, "a", "2", file.c_str() ) );
	// The value contains a line break and would put a new section header into the file. The next
	// two names would likewise be read back differently: a bracket ends a section name early, and
	// an equals sign ends a key.
	EXPECT_FALSE( win::WritePrivateProfileString( "s", "a", "2\r\n[t]", file.c_str() ) );
	EXPECT_FALSE( win::WritePrivateProfileString( "s]x", "a", "2", file.c_str() ) );
	EXPECT_FALSE( win::WritePrivateProfileString( "s", "a=b", "2", file.c_str() ) );
	// A missing folder is not created.
	EXPECT_FALSE( win::WritePrivateProfileString( "s", "a", "2", Path( "nofolder/a.ini" ).c_str() ) );
	EXPECT_EQ( ReadFile( "a.ini" ), "[s]\na=1\n" );
	EXPECT_EQ( CountEntries(), 1 );

	ASSERT_EQ( chmod( file.c_str(), 0444 ), 0 );
	if ( access( file.c_str(), W_OK ) != 0 ) { // (a privileged user may write anyway)
		EXPECT_FALSE( win::WritePrivateProfileString( "s", "a", "2", file.c_str() ) );
		EXPECT_EQ( ReadFile( "a.ini" ), "[s]\na=1\n" );
	}
	// With write permission back, the same call succeeds, so the refusal above came from the
	// permission alone.
	ASSERT_EQ( chmod( file.c_str(), 0600 ), 0 );
	EXPECT_TRUE( win::WritePrivateProfileString( "s", "a", "2", file.c_str() ) );
	struct stat st;
	ASSERT_EQ( stat( file.c_str(), &st ), 0 );
	// Mode 0600 is narrower than the usual mode of a new file, so a write that replaced the file
	// without carrying its mode over would show here.
	EXPECT_EQ( st.st_mode & 0777, 0600u ); // the permissions stay
}

} // namespace
