/*
 * Tests the settings store behind Q_Registry, through its own calls and through the registry
 * functions in win that it sits on. Q_Registry keeps the open root and sub-key as state shared by
 * the whole program, so the fixture gives each test its own store file and closes the keys
 * afterwards. A typical test opens the root, writes, closes and opens again, which makes the
 * values come back from the file. Failed reads must return false and leave the caller's variable
 * untouched, since callers pass their defaults in it.
 */
#include "base/Q_Registry.h"
#include "base/Q_String.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

class RegistryTest : public ::testing::Test {
protected:
	// The directory is named after the running test, so tests do not share a file. Deleting it
	// first clears what an interrupted run may have left behind.
	void SetUp() override {
		dir = std::filesystem::temp_directory_path() /
			  ( std::string( "qz_registry_" ) + ::testing::UnitTest::GetInstance()->current_test_info()->name() );
		std::filesystem::remove_all( dir );
		win::SetRegistryStoreFile( ( dir / "registry.dat" ).string().c_str() );
	}
	// Keys are closed first because some tests end with the root or a sub-key open, and that
	// shared state would otherwise carry over into the next test and outlive its file.
	void TearDown() override {
		Q_Registry::Close();
		win::SetRegistryStoreFile( nullptr );
		std::filesystem::remove_all( dir );
	}
	// The name and version pick the root key; 1.0f becomes the Version 1.0 part of its path.
	static void OpenGame() { Q_Registry::Open( Q_String( "Stormvale" ), 1.0f ); }

	std::filesystem::path dir;
};

} // namespace

TEST_F( RegistryTest, NothingWorksWithoutARoot ) {
	int32_t i = 5;
	float	f = 2.5f;
	bool	b = true;
	EXPECT_FALSE( Q_Registry::IsOpen() );
	EXPECT_FALSE( Q_Registry::WriteInt( Q_String( "GlobalLOD" ), 1 ) );
	EXPECT_FALSE( Q_Registry::WriteBool( Q_String( "Maturity" ), true ) );
	EXPECT_FALSE( Q_Registry::WriteString( Q_String( "LastProfileName" ), Q_String( "x" ) ) );
	EXPECT_FALSE( Q_Registry::ReadInt( Q_String( "GlobalLOD" ), i ) );
	EXPECT_FALSE( Q_Registry::ReadFloat( Q_String( "Brightness" ), f ) );
	EXPECT_FALSE( Q_Registry::ReadBool( Q_String( "Maturity" ), b ) );
	// Without a root, asking for a sub-key opens nothing, so the write after it fails too.
	Q_Registry::OpenSubKey( Q_String( "LOD Settings" ) );
	EXPECT_FALSE( Q_Registry::WriteInt( Q_String( "Grass" ), 1 ) );
	EXPECT_EQ( i, 5 );
	EXPECT_EQ( f, 2.5f );
	EXPECT_TRUE( b );
}

TEST_F( RegistryTest, ValuesSurviveARestartAndKeepTheirKinds ) {
	OpenGame();
	ASSERT_TRUE( Q_Registry::IsOpen() );
	const float brightness = 0.7312f;
	int32_t		bits;
	std::memcpy( &bits, &brightness, 4 );
	// The float is stored as its 32-bit pattern through WriteInt, and ReadFloat later takes the
	// same bits back without any rounding.
	EXPECT_TRUE( Q_Registry::WriteInt( Q_String( "Brightness" ), bits ) );
	EXPECT_TRUE( Q_Registry::WriteInt( Q_String( "GlobalLOD" ), -3 ) );
	EXPECT_TRUE( Q_Registry::WriteBool( Q_String( "Maturity" ), true ) );
	EXPECT_TRUE( Q_Registry::WriteString( Q_String( "LastProfileName" ), Q_String( "Aldric" ) ) );
	EXPECT_TRUE( Q_Registry::WriteString( Q_String( "EmptyName" ), Q_String() ) ); // writes nothing
	Q_Registry::OpenSubKey( Q_String( "LOD Settings" ) );
	EXPECT_TRUE( Q_Registry::WriteBool( Q_String( "Grass" ), false ) );
	EXPECT_TRUE( Q_Registry::CloseSubKey() );
	Q_Registry::Close();
	EXPECT_FALSE( Q_Registry::IsOpen() );

	OpenGame(); // the store reads its file again
	float f = 0.0f;
	EXPECT_TRUE( Q_Registry::ReadFloat( Q_String( "Brightness" ), f ) );
	EXPECT_EQ( std::memcmp( &f, &brightness, 4 ), 0 ); // bit-identical
	int32_t i = 0;
	EXPECT_TRUE( Q_Registry::ReadInt( Q_String( "GlobalLOD" ), i ) );
	EXPECT_EQ( i, -3 );
	// A boolean read as an integer gives 0 or 1.
	EXPECT_TRUE( Q_Registry::ReadInt( Q_String( "Maturity" ), i ) );
	EXPECT_EQ( i, 1 );
	bool b = false;
	EXPECT_TRUE( Q_Registry::ReadBool( Q_String( "Maturity" ), b ) );
	EXPECT_TRUE( b );
	// An integer read as a boolean fails: its data is larger than one byte.
	b = false;
	EXPECT_FALSE( Q_Registry::ReadBool( Q_String( "GlobalLOD" ), b ) );
	EXPECT_FALSE( b );
	// A string is not a DWORD; a missing value leaves the default.
	i = 42;
	EXPECT_FALSE( Q_Registry::ReadInt( Q_String( "LastProfileName" ), i ) );
	EXPECT_FALSE( Q_Registry::ReadInt( Q_String( "EmptyName" ), i ) );
	EXPECT_FALSE( Q_Registry::ReadInt( Q_String( "GameSpeed" ), i ) );
	EXPECT_EQ( i, 42 );
	// Strings: one within the limit reads back; a longer one, a DWORD or a missing value leaves the text.
	Q_String text( "%s", "kept" );
	// Aldric has six characters, so a limit of 6 accepts it and 5 refuses it: the limit does not
	// count the terminator.
	EXPECT_TRUE( Q_Registry::ReadString( Q_String( "LastProfileName" ), text, 6 ) );
	EXPECT_STREQ( text.GetNarrow(), "Aldric" );
	text = Q_String( "%s", "kept" );
	EXPECT_FALSE( Q_Registry::ReadString( Q_String( "LastProfileName" ), text, 5 ) );
	EXPECT_FALSE( Q_Registry::ReadString( Q_String( "GlobalLOD" ), text, 6 ) );
	EXPECT_FALSE( Q_Registry::ReadString( Q_String( "EmptyName" ), text, 6 ) );
	EXPECT_STREQ( text.GetNarrow(), "kept" );

	Q_Registry::OpenSubKey( Q_String( "LOD Settings" ) );
	b = true;
	EXPECT_TRUE( Q_Registry::ReadBool( Q_String( "Grass" ), b ) );
	EXPECT_FALSE( b );
	EXPECT_FALSE( Q_Registry::ReadInt( Q_String( "GlobalLOD" ), i ) ); // root values are not in the sub-key
	EXPECT_TRUE( Q_Registry::CloseSubKey() );
	EXPECT_FALSE( Q_Registry::CloseSubKey() ); // the root is current: it stays open
	EXPECT_TRUE( Q_Registry::ReadInt( Q_String( "GlobalLOD" ), i ) );
}

TEST_F( RegistryTest, TheRootKeyPathAndClassAreTheGames ) {
	OpenGame();
	EXPECT_TRUE( Q_Registry::WriteInt( Q_String( "Difficulty" ), 2 ) );
	Q_Registry::Close();
	win::HKEY  key = nullptr;
	win::DWORD disposition = 0;
	ASSERT_EQ( win::RegCreateKeyEx( win::HKEY_CURRENT_USER, "Software\\Tesmar Studios\\Stormvale\\Version 1.0", 0, nullptr, 0,
									win::KEY_ALL_ACCESS, nullptr, &key, &disposition ),
			   win::ERROR_SUCCESS );
	// RegCreateKeyEx also succeeds when it has to create the key, so the success code alone proves
	// little. The disposition shows that Q_Registry had already made a key at exactly this path.
	EXPECT_EQ( disposition, win::REG_OPENED_EXISTING_KEY );
	// The size goes in as the room in data and comes back as the stored length, so it must be set
	// before the query.
	win::DWORD type = 0, size = 4;
	uint8_t	   data[4] = {};
	EXPECT_EQ( win::RegQueryValueEx( key, "Difficulty", nullptr, &type, data, &size ), win::ERROR_SUCCESS );
	EXPECT_EQ( type, win::REG_DWORD );
	// The low byte of the DWORD comes first, so the value 2 shows up in data[0].
	EXPECT_EQ( data[0], 2 );
	win::RegCloseKey( key );
}

TEST_F( RegistryTest, OpeningASecondSubKeyClosesTheFirst ) {
	OpenGame();
	Q_Registry::OpenSubKey( Q_String( "LOD Settings" ) );
	Q_Registry::OpenSubKey( Q_String( "Other" ) ); // without closing the first
	EXPECT_TRUE( Q_Registry::WriteBool( Q_String( "Clouds" ), true ) );
	// One call is enough here, because opening Other already closed LOD Settings.
	EXPECT_TRUE( Q_Registry::CloseSubKey() );
	Q_Registry::Close();

	// With no key left open the store reads its file anew: a file removed meanwhile shows.
	std::filesystem::remove( dir / "registry.dat" );
	OpenGame();
	Q_Registry::OpenSubKey( Q_String( "Other" ) );
	bool clouds = false;
	// If the first sub-key had stayed open, the store would have kept its values in memory and
	// Clouds would still be found.
	EXPECT_FALSE( Q_Registry::ReadBool( Q_String( "Clouds" ), clouds ) );
}
