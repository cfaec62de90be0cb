/*
 * Drives the file layer against a real temporary directory. The usual pattern is to lay out files
 * with the host's own library, run the layer on backslash paths from Engine, then read the result
 * back through the host, so that an error made alike in writing and reading cannot hide itself.
 * The tests go from plain reads through memory blocks, replacing writes and the stored string form
 * to scanning and removing directories. One Q_File is often opened again after Close, and one test
 * moves the process-wide working directory and has to put it back.
 */
#include "base/Q_File.h"
#include "base/Q_String.h"

#include "file_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Narrow( const Q_String &s ) {
	return s.GetNarrow();
}

struct Found {
	std::vector<std::string> paths;
	// Static, so it can be passed as the scan callback, with the collecting Found coming back
	// through the user pointer. The "/" marks a directory clearly because engine paths separate
	// with backslashes.
	static void				 Add( const Q_String &path, void *user, bool isDirectory ) {
					 static_cast<Found *>( user )->paths.push_back( Narrow( path ) + ( isDirectory ? "/" : "" ) );
	}
};

} // namespace

class FileTest : public TempDirTest {};

TEST_F( FileTest, ReadsSeeksAndSizes ) {
	WriteHost( "data.bin", "abcdefgh" );
	Q_File file;
	ASSERT_TRUE( file.OpenRead( Engine( "data.bin" ) ) );
	EXPECT_TRUE( file.IsOpen() );
	EXPECT_TRUE( file.IsOnDisk() );
	EXPECT_NE( file.GetHandle(), nullptr );
	uint32_t size = 0;
	EXPECT_TRUE( file.GetSize( &size ) );
	EXPECT_EQ( size, 8u );
	char buffer[10] = {};
	// Size times count gives the bytes: 2 * 2 moves the position from 0 to 4. A request for more
	// than the 4 left fails as a whole and reports no short count.
	EXPECT_TRUE( file.Read( buffer, 2, 2 ) );
	EXPECT_EQ( std::string( buffer, 4 ), "abcd" );
	EXPECT_FALSE( file.Read( buffer, 1, 10 ) ); // 4 remain
	EXPECT_TRUE( file.Read( buffer, 1, 0 ) );
	EXPECT_FALSE( file.Read( nullptr, 1, 1 ) );
	// The end itself, 8, is a legal position when reading, and 9 is not. Seek( 2 ) and Skip( 3 )
	// then lead to 5, from where Skip( -6 ) would land on -1.
	EXPECT_TRUE( file.Seek( 8 ) );
	EXPECT_FALSE( file.Seek( 9 ) );
	EXPECT_TRUE( file.Seek( 2 ) );
	EXPECT_TRUE( file.Skip( 3 ) );
	uint64_t at = 0;
	EXPECT_TRUE( file.Tell( &at ) );
	EXPECT_EQ( at, 5u );
	EXPECT_FALSE( file.Skip( -6 ) );
	EXPECT_FALSE( file.Write( "x", 1, 1, false ) ); // opened for reading
	Q_String name;
	EXPECT_TRUE( file.GetName( name ) );
	EXPECT_TRUE( file.Close() );
	EXPECT_FALSE( file.Close() );
	EXPECT_FALSE( file.GetName( name ) );
	EXPECT_TRUE( name.Equals( Engine( "data.bin" ) ) );
}

TEST_F( FileTest, OpeningDirectoriesAndMissingFilesFails ) {
	Q_File file;
	EXPECT_FALSE( file.OpenRead( Engine() ) );
	EXPECT_FALSE( file.IsOpen() );
	EXPECT_FALSE( file.OpenRead( Engine( "missing" ) ) );
	EXPECT_FALSE( file.OpenRead( Q_String() ) );
	EXPECT_FALSE( file.OpenReadFrom( Engine( "missing" ), nullptr ) );
	EXPECT_FALSE( file.OpenArchiveEntry( 0, nullptr ) );
	uint64_t size;
	EXPECT_FALSE( GetFileSize64( Engine( "missing" ), &size ) );
	EXPECT_FALSE( FileExists( Engine( "missing" ) ) );
}

TEST_F( FileTest, PathComponentsMatchExactlyOrElseIgnoringCase ) {
	// Needs a host file system that tells case apart, since Maps and maps must be two directories.
	// MAPS equals neither exactly and fits both when case is ignored; the file under Maps has to
	// be found.
	WriteHost( "Data/Maps/Level.TXT", "mixed" );
	WriteHost( "Data/maps/other.txt", "lower" );
	Q_File file;
	ASSERT_TRUE( file.OpenRead( Engine( "DATA\\MAPS\\level.txt" ) ) );
	char buffer[5];
	EXPECT_TRUE( file.Read( buffer, 1, 5 ) );
	EXPECT_EQ( std::string( buffer, 5 ), "mixed" );
	// An exact component wins over the case-insensitive one.
	EXPECT_TRUE( FileExists( Engine( "Data\\maps\\other.txt" ) ) );
	// Maps matches a directory exactly, so the search stays there and does not fall back to maps,
	// where other.txt lives.
	EXPECT_FALSE( FileExists( Engine( "Data\\Maps\\other.txt" ) ) );
}

TEST_F( FileTest, MemoryBlocksReadOnlyWhatTheyHold ) {
	uint8_t *block = new uint8_t[4]{ 1, 2, 3, 4 };
	Q_File	 file;
	ASSERT_TRUE( file.OpenMemory( block, 4, true ) );
	EXPECT_FALSE( file.IsOnDisk() );
	EXPECT_EQ( file.GetHandle(), nullptr );
	uint8_t out[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
	EXPECT_TRUE( file.Read( out, 1, 1 ) );
	EXPECT_FALSE( file.Read( out, 1, 4 ) ); // 3 remain: nothing copied
	EXPECT_EQ( out[1], 9 );
	EXPECT_TRUE( file.Seek( 4 ) );
	EXPECT_FALSE( file.Seek( 5 ) );
	EXPECT_FALSE( file.Write( out, 1, 1, false ) );
	EXPECT_TRUE( file.Close() ); // frees the owned block
}

TEST_F( FileTest, OpenWriteReplacesTheOldFileOnlyWhenComplete ) {
	WriteHost( "save.dat", "old contents" );
	Q_File file;
	ASSERT_TRUE( file.OpenWrite( Engine( "save.dat" ) ) );
	ASSERT_TRUE( file.Write( "new", 1, 3, false ) );
	EXPECT_EQ( ReadHost( "save.dat" ), "old contents" ); // still there while the new one is written
	EXPECT_TRUE( file.Seek( 10 ) );						 // a writing file may seek beyond its end
	EXPECT_TRUE( file.Seek( 3 ) );
	ASSERT_TRUE( file.Close() );
	EXPECT_EQ( ReadHost( "save.dat" ), "new" );

	// A write that fails keeps the old file and leaves nothing beside it.
	ASSERT_TRUE( file.OpenWrite( Engine( "save.dat" ) ) );
	EXPECT_TRUE( file.Write( "partial", 1, 7, false ) );
	// One failed write spoils the whole file: the 7 good bytes before it are thrown away and Close
	// reports the failure. A caller that checks only Close still learns of the earlier error.
	EXPECT_FALSE( file.Write( nullptr, 1, 4, false ) );
	EXPECT_FALSE( file.Close() );
	EXPECT_EQ( ReadHost( "save.dat" ), "new" );
	EXPECT_EQ( std::distance( std::filesystem::directory_iterator( root ), std::filesystem::directory_iterator() ), 1 );

	// A failed create keeps it too.
	WriteHost( "blocker", "a file where a directory should be" );
	EXPECT_FALSE( file.OpenWrite( Engine( "blocker\\save.dat" ) ) );
	EXPECT_EQ( ReadHost( "blocker" ), "a file where a directory should be" );
}

TEST_F( FileTest, PathsNearTheLimitAreStillWrittenAside ) {
	// No room for ".name.tmp" at full length: the aside name is cut, the old file still survives a
	// failed write, and a good one replaces it.
	std::string deep = "near";
	while ( Engine( deep ).GetLength() < 230 ) {
		deep += "/abcdefghij";
	}
	// Brings the full path to 258 characters whatever the length of the temporary root: with deep
	// at 235 the name gets 22, and 235 + 1 + 22 = 258. The aside name would add 5 and make 263,
	// above the 260 that a Q_PathString holds.
	std::string name( 257 - Engine( deep ).GetLength(), 'n' );
	std::string target = deep + "/" + name;
	WriteHost( target, "old" );
	Q_String path;
	path.Format( "%s\\%s", Engine( deep ).GetNarrow(), name.c_str() );
	ASSERT_EQ( path.GetLength(), 258u );
	Q_File file;
	ASSERT_TRUE( file.OpenWrite( path ) );
	EXPECT_FALSE( file.Write( nullptr, 1, 1, false ) );
	EXPECT_FALSE( file.Close() );
	EXPECT_EQ( ReadHost( target ), "old" );
	ASSERT_TRUE( file.OpenWrite( path ) );
	EXPECT_EQ( ReadHost( target ), "old" );
	EXPECT_TRUE( file.Write( "new", 1, 3, false ) );
	EXPECT_TRUE( file.Close() );
	EXPECT_EQ( ReadHost( target ), "new" );
	WriteHost( "source", "copied" );
	EXPECT_TRUE( CopyFileTo( Engine( "source" ), path ) );
	EXPECT_EQ( ReadHost( target ), "copied" );
	EXPECT_EQ( std::distance( std::filesystem::directory_iterator( root / deep ), std::filesystem::directory_iterator() ), 1 );
}

TEST_F( FileTest, OpenWriteCreatesDirectoriesAndReplacesReadOnlyFiles ) {
	WriteHost( "ro.txt", "locked" );
	std::filesystem::permissions( root / "ro.txt", std::filesystem::perms::owner_read );
	Q_File file;
	ASSERT_TRUE( file.OpenWrite( Engine( "ro.txt" ), true, true ) );
	ASSERT_TRUE( file.Write( "free", 1, 4, true ) );
	ASSERT_TRUE( file.Close() );
	EXPECT_EQ( ReadHost( "ro.txt" ), "free" );

	ASSERT_TRUE( file.OpenWrite( Engine( "a\\b\\c\\new.txt" ) ) );
	EXPECT_TRUE( file.WriteNoFlush( "x", 1, 1 ) );
	EXPECT_TRUE( file.Close() );
	EXPECT_EQ( ReadHost( "a/b/c/new.txt" ), "x" );

	// Opening for update keeps the old contents, unlike OpenWrite: 2 bytes written at position 1
	// turn "x" into "xyz".
	ASSERT_TRUE( file.OpenForUpdate( Engine( "a\\b\\c\\new.txt" ) ) );
	EXPECT_TRUE( file.Seek( 1 ) );
	EXPECT_TRUE( file.Write( "yz", 1, 2, false ) );
	EXPECT_TRUE( file.Close() );
	EXPECT_EQ( ReadHost( "a/b/c/new.txt" ), "xyz" );
}

TEST_F( FileTest, WholeFileHelpers ) {
	WriteHost( "empty", "" );
	WriteHost( "four", "1234" );
	char buffer[8];
	EXPECT_EQ( ReadWholeFile( Engine( "empty" ), buffer, sizeof( buffer ) ), 0u );
	// Four bytes do not fit a buffer of 3, and the result is 0 just as for the empty file, so the
	// return value alone cannot tell the two apart.
	EXPECT_EQ( ReadWholeFile( Engine( "four" ), buffer, 3 ), 0u );
	EXPECT_EQ( ReadWholeFile( Engine( "four" ), buffer, sizeof( buffer ) ), 4u );
	uint32_t size = 0;
	EXPECT_TRUE( GetFileSize32( Engine( "four" ), &size ) );
	EXPECT_EQ( size, 4u );
	EXPECT_EQ( ReadWholeFileFrom( Engine( "four" ), buffer, sizeof( buffer ), nullptr ), 4u );

	EXPECT_TRUE( CopyFileTo( Engine( "four" ), Engine( "copies\\deep\\four" ) ) );
	EXPECT_EQ( ReadHost( "copies/deep/four" ), "1234" );
	// A failed copy keeps the old destination.
	EXPECT_FALSE( CopyFileTo( Engine( "missing" ), Engine( "copies\\deep\\four" ) ) );
	EXPECT_EQ( ReadHost( "copies/deep/four" ), "1234" );

	EXPECT_TRUE( RemoveFile( Engine( "four" ) ) );
	EXPECT_FALSE( RemoveFile( Engine( "four" ) ) );
	EXPECT_FALSE( RemoveFile( Q_String() ) );

	// The probe leaves no file behind but does make the missing directories. It also accepts a
	// file that already exists, and refuses a path that runs through a plain file as if it were a
	// directory.
	EXPECT_TRUE( CanCreateFile( Engine( "probe\\name.rpl" ) ) );
	EXPECT_FALSE( HostExists( "probe/name.rpl" ) );
	EXPECT_TRUE( HostExists( "probe" ) ); // directories made on the way stay
	EXPECT_TRUE( CanCreateFile( Engine( "empty" ) ) );
	EXPECT_FALSE( CanCreateFile( Engine( "empty\\inside" ) ) );
}

TEST_F( FileTest, StringFileFormOnDisk ) {
	Q_File file;
	ASSERT_TRUE( file.OpenWrite( Engine( "strings" ) ) );
	Q_String empty, ab( u"ab" ), long40;
	long40.AssignWide( std::u16string( 40, u'q' ).c_str() );
	EXPECT_TRUE( empty.WriteToFile( file ) );
	EXPECT_TRUE( ab.WriteToFile( file ) );
	EXPECT_TRUE( long40.WriteToFile( file ) );
	ASSERT_TRUE( file.Close() );
	std::string bytes = ReadHost( "strings" );
	// Each string is a kind byte (0 here, 1 for the ANSI texts below), a four-byte count with the
	// low byte first, and the characters. The empty string is count 0 and nothing more, 5 bytes;
	// "ab" has count 3 with its terminator, 5 + 3 * 2 = 11 bytes. The length 16 is passed because
	// the literal contains zero bytes.
	EXPECT_EQ( bytes.substr( 0, 16 ), std::string( "\0\0\0\0\0"
												   "\0\3\0\0\0a\0b\0\0\0",
												   16 ) );

	ASSERT_TRUE( file.OpenRead( Engine( "strings" ) ) );
	Q_String	  a( u"junk" ), b;
	Q_ShortString tooSmall;
	EXPECT_TRUE( a.ReadFromFile( file ) );
	EXPECT_TRUE( a.IsEmpty() );
	EXPECT_TRUE( b.ReadFromFile( file ) );
	EXPECT_TRUE( b.Equals( ab ) );
	EXPECT_FALSE( tooSmall.ReadFromFile( file ) );
	file.Close();

	// Kind 1 with count 4: three one-byte characters and the terminator. Byte 0x80 must come out
	// as U+20AC, the euro sign, as in Windows-1252.
	WriteHost( "ansi", std::string( "\1\4\0\0\0x\x80z\0", 9 ) );
	ASSERT_TRUE( file.OpenRead( Engine( "ansi" ) ) );
	EXPECT_TRUE( b.ReadFromFile( file ) );
	EXPECT_EQ( std::u16string( b.GetBuffer(), b.GetLength() ), u"x\u20ACz" );
	file.Close();

	// The longest ANSI text: 4096 characters and the stored terminator.
	WriteHost( "longest", std::string( "\1\x01\x10\0\0", 5 ) + std::string( 4096, 'n' ) + std::string( 1, '\0' ) );
	// The count bytes 01 10 00 00 give 0x1001 = 4097, the terminator included; the resulting
	// length leaves it out.
	ASSERT_TRUE( file.OpenRead( Engine( "longest" ) ) );
	EXPECT_TRUE( b.ReadFromFile( file ) );
	EXPECT_EQ( b.GetLength(), 4096u );
	file.Close();

	// The count promises 16 two-byte units, 32 bytes, but only 2 bytes follow.
	WriteHost( "short", std::string( "\0\x10\0\0\0a\0", 7 ) );
	ASSERT_TRUE( file.OpenRead( Engine( "short" ) ) );
	EXPECT_FALSE( b.ReadFromFile( file ) );
}

TEST_F( FileTest, CreateAndScanDirectories ) {
	ASSERT_TRUE( CreateDirectories( Engine( "one\\two\\three\\" ) ) );
	EXPECT_TRUE( IsDirectory( Engine( "one\\two\\three" ) ) );
	EXPECT_TRUE( Engine( "one\\two" ).IsDirectory() );
	WriteHost( "one/a.tga", "" );
	WriteHost( "one/b.TGA", "" );
	WriteHost( "one/c.bmp", "" );
	WriteHost( "one/.hidden.tga", "" );
	WriteHost( "one/two/d.tga", "" );
	std::filesystem::create_directories( root / "one/dir.tga" );

	Found		 files;
	// The extension matches whatever its case, so b.TGA counts, while the dot-file is passed over.
	// The folder dir.tga fits too, which shows that SCAN_FILES alone leaves directories out.
	Q_PathString pattern = Engine( "one\\*.tga" );
	ScanDirectory( pattern, Found::Add, &files, SCAN_FILES );
	std::string dir = Narrow( Engine( "one\\" ) );
	EXPECT_EQ( files.paths, ( std::vector<std::string>{ dir + "a.tga", dir + "b.TGA" } ) );

	Found all;
	// Recursion enters subdirectories whose own names do not fit the pattern: two is not reported,
	// but two\d.tga is.
	ScanDirectory( pattern, Found::Add, &all, SCAN_FILES | SCAN_DIRECTORIES | SCAN_RECURSE );
	EXPECT_EQ( all.paths, ( std::vector<std::string>{ dir + "a.tga", dir + "b.TGA", dir + "dir.tga/",
													  dir + "two\\d.tga" } ) );

	Found none;
	ScanDirectory( pattern, Found::Add, &none, SCAN_RECURSE );
	ScanDirectory( pattern, nullptr, &none, SCAN_FILES );
	EXPECT_TRUE( none.paths.empty() );
}

TEST_F( FileTest, RemoveDirectoryTreeEmptiesDepthFirst ) {
	WriteHost( "tree/a/b/file1", "1" );
	WriteHost( "tree/a/file2", "2" );
	WriteHost( "tree/file3", "3" );
	std::filesystem::path before = std::filesystem::current_path();
	EXPECT_TRUE( RemoveDirectoryTree( Engine( "tree\\" ) ) );
	EXPECT_FALSE( HostExists( "tree" ) );
	EXPECT_EQ( std::filesystem::current_path(), before );

	// A dot-file is never scanned, so its directory stays.
	WriteHost( "kept/sub/.dot", "x" );
	WriteHost( "kept/plain", "x" );
	// A failure does not keep the rest from being removed: plain goes although sub stays, and
	// false tells that something is left.
	EXPECT_FALSE( RemoveDirectoryTree( Engine( "kept" ) ) );
	EXPECT_TRUE( HostExists( "kept/sub/.dot" ) );
	EXPECT_FALSE( HostExists( "kept/plain" ) );
	EXPECT_FALSE( RemoveDirectoryTree( Q_String() ) );
}

TEST_F( FileTest, WorkingDirectoryMakesRelativePathsWork ) {
	std::filesystem::path before = std::filesystem::current_path();
	WriteHost( "rel/file", "r" );
	ASSERT_TRUE( SetWorkingDirectory( Engine( "rel" ) ) );
	EXPECT_TRUE( FileExists( Q_PathString( u"file" ) ) );
	Found found;
	ScanCurrentDirectory( Found::Add, &found, false );
	EXPECT_EQ( found.paths, std::vector<std::string>{ "file" } );
	// The working directory belongs to the whole process, and TearDown removes the tree it now
	// points into, so it is put back first.
	std::filesystem::current_path( before );
	EXPECT_FALSE( SetWorkingDirectory( Engine( "missing" ) ) );
}

TEST_F( FileTest, PathsTooLongForTheLayerAreRefusedNotCut ) {
	// A deep tree whose deepest names do not fit 260 characters: nothing is ever opened, created or
	// removed under a cut name.
	std::string deep = "tree";
	while ( Engine( deep ).GetLength() < 250 ) {
		deep += "/abcdefghij";
	}
	std::filesystem::create_directories( root / deep );
	WriteHost( deep + "/longer-than-the-rest.txt", "x" );
	WriteHost( "tree/keep", "k" );
	// A plain Q_String, since a Q_PathString would stop at 260: deep has at least 250 characters,
	// and the separator and name add 25.
	Q_String longPath;
	longPath.Format( "%s\\longer-than-the-rest.txt", Engine( deep ).GetNarrow() );
	ASSERT_GT( longPath.GetLength(), 260u );
	Q_File file;
	EXPECT_FALSE( file.OpenRead( longPath ) );
	EXPECT_FALSE( file.OpenWrite( longPath ) );
	EXPECT_FALSE( IsDirectory( longPath ) );
	EXPECT_FALSE( RemoveDirectoryTree( Engine( "tree" ) ) );
	EXPECT_TRUE( HostExists( deep + "/longer-than-the-rest.txt" ) );
	EXPECT_FALSE( HostExists( "tree/keep" ) );
}
