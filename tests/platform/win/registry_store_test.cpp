/*
 * Runs the registry emulation against a store file in a temporary folder and checks what reaches
 * the disk and what comes back. Each test starts with the store redirected to a file that does not
 * exist yet and opens keys mostly through one helper. Closing the last open key drops the tree
 * from memory, so the next open has to read the file. The damaged-file test writes raw bytes
 * before it opens a key; the default-path test lifts the redirection and steers the location
 * through the environment.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace win;

namespace {

class RegistryStoreTest : public ::testing::Test {
protected:
	void SetUp() override {
		dir = std::filesystem::temp_directory_path() /
			  ( "qz_regstore_" + std::to_string( ::testing::UnitTest::GetInstance()->random_seed() ) + "_" +
				::testing::UnitTest::GetInstance()->current_test_info()->name() );
		// An aborted run can leave this directory behind, and its old values would make a new key
		// look like an existing one.
		std::filesystem::remove_all( dir );
		// The sub folder is not created here, so saving has to create it.
		file = ( dir / "sub" / "registry.dat" ).string();
		SetRegistryStoreFile( file.c_str() );
	}
	void TearDown() override {
		// Undone before the files go, so the store no longer points into a deleted directory.
		SetRegistryStoreFile( nullptr );
		std::filesystem::remove_all( dir );
	}

	// A failed call is recorded without stopping the test, because ASSERT macros do not compile in
	// a function that returns a value. The caller then gets what the call left in key, which
	// starts as null.
	HKEY Open( const char *path, DWORD *disposition = nullptr ) {
		HKEY key = nullptr;
		EXPECT_EQ( RegCreateKeyEx( HKEY_CURRENT_USER, path, 0, "TesmarObj", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
								   nullptr, &key, disposition ),
				   ERROR_SUCCESS );
		return key;
	}

	std::filesystem::path dir;
	std::string			  file;
};

// Stores v lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutDword( HKEY key, const char *name, uint32_t v ) {
	uint8_t b[4] = { uint8_t( v ), uint8_t( v >> 8 ), uint8_t( v >> 16 ), uint8_t( v >> 24 ) };
	EXPECT_EQ( RegSetValueEx( key, name, 0, REG_DWORD, b, 4 ), ERROR_SUCCESS );
}

} // namespace

TEST_F( RegistryStoreTest, ValuesSurviveARestartWithTypesAndSizes ) {
	DWORD disposition = 0;
	HKEY  key = Open( "Software\\Tesmar Studios\\Stormvale\\Version 1.0", &disposition );
	ASSERT_NE( key, nullptr );
	EXPECT_EQ( disposition, REG_CREATED_NEW_KEY );
	PutDword( key, "GlobalLOD", 0x01020304 );
	const uint8_t one = 1;
	EXPECT_EQ( RegSetValueEx( key, "Maturity", 0, REG_DWORD, &one, 1 ), ERROR_SUCCESS );
	const char text[] = "Player One";
	// sizeof counts the terminating zero, so 11 bytes are stored and the query after the restart
	// must report 11 too.
	EXPECT_EQ( RegSetValueEx( key, "LastProfileName", 0, REG_SZ, reinterpret_cast<const uint8_t *>( text ), sizeof( text ) ),
			   ERROR_SUCCESS );
	PutDword( key, "globallod", 7 );				// names ignore case: this replaces the value
	EXPECT_EQ( RegCloseKey( key ), ERROR_SUCCESS ); // last key closed: the tree leaves memory
	ASSERT_TRUE( std::filesystem::exists( file ) );
	EXPECT_FALSE( std::filesystem::exists( file + ".tmp" ) );

	// The same path in other letter case: the existing-key result shows both that key names ignore
	// case and that the path came back from the file.
	key = Open( "SOFTWARE\\tesmar studios\\Stormvale\\Version 1.0", &disposition );
	EXPECT_EQ( disposition, REG_OPENED_EXISTING_KEY );
	// size goes in as the buffer's capacity and comes back as the value's length, so it is set
	// again before each query.
	DWORD	type = 0, size = 4;
	uint8_t data[64] = {};
	ASSERT_EQ( RegQueryValueEx( key, "GlobalLOD", nullptr, &type, data, &size ), ERROR_SUCCESS );
	EXPECT_EQ( type, REG_DWORD );
	EXPECT_EQ( size, 4u );
	// The lowest byte of the replacing value; the first value would have given 4 here.
	EXPECT_EQ( data[0], 7 );

	size = 4;
	std::memset( data, 0, sizeof( data ) );
	ASSERT_EQ( RegQueryValueEx( key, "Maturity", nullptr, &type, data, &size ), ERROR_SUCCESS );
	EXPECT_EQ( type, REG_DWORD );
	EXPECT_EQ( size, 1u ); // a one-byte DWORD stays one byte
	EXPECT_EQ( data[0], 1 );

	size = sizeof( data );
	ASSERT_EQ( RegQueryValueEx( key, "LastProfileName", nullptr, &type, data, &size ), ERROR_SUCCESS );
	EXPECT_EQ( type, REG_SZ );
	EXPECT_EQ( size, sizeof( text ) );
	EXPECT_STREQ( reinterpret_cast<const char *>( data ), text );
	RegCloseKey( key );
}

TEST_F( RegistryStoreTest, SmallBufferMissingValueAndBadArguments ) {
	HKEY key = Open( "Software\\Test" );
	PutDword( key, "Four", 4 );
	// One byte of room for a four-byte value: the query fails but still reports 4, so a caller can
	// allocate and ask again.
	DWORD	type = 0, size = 1;
	uint8_t byte = 0x55;
	EXPECT_EQ( RegQueryValueEx( key, "Four", nullptr, &type, &byte, &size ), ERROR_MORE_DATA );
	EXPECT_EQ( size, 4u );
	EXPECT_EQ( byte, 0x55 ); // nothing copied
	// A null buffer asks for the size alone and succeeds although size goes in as 0.
	size = 0;
	EXPECT_EQ( RegQueryValueEx( key, "Four", nullptr, &type, nullptr, &size ), ERROR_SUCCESS );
	EXPECT_EQ( size, 4u );
	EXPECT_EQ( RegQueryValueEx( key, "Absent", nullptr, &type, &byte, &size ), ERROR_FILE_NOT_FOUND );

	HKEY bad = nullptr;
	// Empty path parts are refused, whether they come from a leading backslash, a doubled one or
	// an empty path, and the output handle stays null.
	EXPECT_EQ( RegCreateKeyEx( HKEY_CURRENT_USER, "\\Lead", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr ), ERROR_BAD_PATHNAME );
	EXPECT_EQ( RegCreateKeyEx( HKEY_CURRENT_USER, "A\\\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr ), ERROR_BAD_PATHNAME );
	EXPECT_EQ( RegCreateKeyEx( HKEY_CURRENT_USER, "", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr ), ERROR_BAD_PATHNAME );
	EXPECT_EQ( bad, nullptr );
	EXPECT_EQ( RegSetValueEx( nullptr, "x", 0, REG_DWORD, &byte, 1 ), ERROR_INVALID_HANDLE );
	EXPECT_EQ( RegCloseKey( nullptr ), ERROR_INVALID_HANDLE );
	// Closing the predefined root leaves the keys opened below it usable: key serves as a parent
	// right after this.
	EXPECT_EQ( RegCloseKey( HKEY_CURRENT_USER ), ERROR_SUCCESS );

	// Sub-keys of an opened key, and intermediate keys created on the way.
	HKEY sub = nullptr;
	ASSERT_EQ( RegCreateKeyEx( key, "LOD Settings\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr ), ERROR_SUCCESS );
	PutDword( sub, "Grass", 1 );
	RegCloseKey( sub );
	DWORD disposition = 0;
	// This key was never created by its own name; it exists because Deep was created below it.
	// Grass belongs to Deep, so it is not found here.
	HKEY  mid = Open( "Software\\Test\\LOD Settings", &disposition );
	EXPECT_EQ( disposition, REG_OPENED_EXISTING_KEY );
	EXPECT_EQ( RegQueryValueEx( mid, "Grass", nullptr, &type, nullptr, &size ), ERROR_FILE_NOT_FOUND );
	RegCloseKey( mid );
	RegCloseKey( key );
}

TEST_F( RegistryStoreTest, DamagedFileIsSetAsideAndTheStoreStartsEmpty ) {
	// The lengths are spelled out because the images contain zero bytes, at which a plain literal
	// would end.
	const std::string cases[] = {
		std::string( "XXXX\x01\0\0\0\0\0\0\0", 12 ),				   // wrong magic
		std::string( "QZRS\x01\0\0\0\x05\0\0\0", 12 ),				   // five keys promised, none there
		std::string( "QZRS\x01\0\0\0\x01\0\0\0\xff\xff\xff\x7f", 16 ), // a path longer than the file
		std::string( "QZRS\x01\0\0\0\x00\0\0\0trailing", 20 ),		   // bytes after the last key
		// Two keys whose paths differ only in case: keeping one would lose the other's value.
		std::string( "QZRS\x01\0\0\0\x02\0\0\0"
					 "\x01\0\0\0A\0\0\0\0\x01\0\0\0\x01\0\0\0v\x04\0\0\0\x01\0\0\0x"
					 "\x01\0\0\0a\0\0\0\0\0\0\0\0",
					 52 ),
	};
	for ( const std::string &bytes : cases ) {
		std::filesystem::create_directories( dir / "sub" );
		// Without this, the file set aside in the previous round would satisfy the existence check
		// below.
		std::filesystem::remove( file + ".bad" );
		{
			// The enclosing block closes the stream, so the bytes are in the file before a key is
			// opened.
			std::ofstream out( file, std::ios::binary | std::ios::trunc );
			out.write( bytes.data(), static_cast<std::streamsize>( bytes.size() ) );
		}
		SetRegistryStoreFile( file.c_str() );
		HKEY key = Open( "Software\\Test" );
		ASSERT_NE( key, nullptr );
		DWORD size = 0;
		EXPECT_EQ( RegQueryValueEx( key, "x", nullptr, nullptr, nullptr, &size ), ERROR_FILE_NOT_FOUND );
		RegCloseKey( key );
		ASSERT_TRUE( std::filesystem::exists( file + ".bad" ) );
		std::ifstream	  in( file + ".bad", std::ios::binary );
		const std::string kept( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		EXPECT_EQ( kept, bytes ); // the damaged file is kept as it was
	}
}

TEST_F( RegistryStoreTest, DefaultFileLiesUnderTheUserConfigFolder ) {
	const char		 *savedConfig = std::getenv( "XDG_CONFIG_HOME" );
	// Copied because setenv may invalidate the pointer that getenv returned; afterwards the
	// pointer is just tested for null.
	const std::string saved = savedConfig != nullptr ? savedConfig : "";
	setenv( "XDG_CONFIG_HOME", dir.string().c_str(), 1 );
	SetRegistryStoreFile( nullptr );
	HKEY key = Open( "Software\\Test" );
	PutDword( key, "v", 1 );
	RegCloseKey( key );
	EXPECT_TRUE( std::filesystem::exists( dir / "Stormvale" / "registry.dat" ) );
	// A variable that was unset is removed again, since an empty value is not the same as none.
	if ( savedConfig != nullptr ) {
		setenv( "XDG_CONFIG_HOME", saved.c_str(), 1 );
	} else {
		unsetenv( "XDG_CONFIG_HOME" );
	}
}
