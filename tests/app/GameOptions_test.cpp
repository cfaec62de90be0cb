/*
 * Checks how the game options load, clamp, store and apply their values, and how the automatic
 * detail follows the frame rate. Each test gets a registry file of its own in a new temporary
 * directory, and service lambdas that record the levels they receive in file-level vectors. Small
 * helpers write and read raw registry values, so a test can prepare what Load finds and see what
 * was written. The global game setup and the peer number are not reset between tests.
 */
#include "app/GameOptions.h"

#include "app/GameSetup.h"
#include "base/Q_Registry.h"
#include "base/Q_String.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

Q_String Name( const char *narrow ) {
	Q_String s;
	s.AssignNarrow( narrow );
	return s;
}

// A float is stored as its bit pattern in an integer value, so 1.0 becomes 1065353216. Copying the
// bytes also keeps a NaN and its sign as they are.
void WriteFloat( const char *name, float value ) {
	int32_t bits;
	memcpy( &bits, &value, sizeof( bits ) );
	Q_Registry::WriteInt( Name( name ), bits );
}

// A result of -99 means that the value does not exist, because the read then leaves the variable
// alone. The tests use this to show that something was not written.
float ReadFloat( const char *name ) {
	float value = -99.0f;
	Q_Registry::ReadFloat( Name( name ), value );
	return value;
}

int32_t ReadInt( const char *name ) {
	int32_t value = -99;
	Q_Registry::ReadInt( Name( name ), value );
	return value;
}

// The service lambdas capture nothing, so they record here. SetUp empties the vectors but leaves
// g_peer, which a test must set back itself.
std::vector<int32_t>  g_aiLevels;
std::vector<uint32_t> g_decalLevels;
std::vector<uint32_t> g_modelLevels;
int32_t				  g_peer = -1;

class GameOptionsTest : public ::testing::Test {
protected:
	void SetUp() override {
		// This must be a writable array, since mkdtemp replaces the six X characters in place.
		char pattern[] = "/tmp/game_options_XXXXXX";
		ASSERT_NE( mkdtemp( pattern ), nullptr );
		dir = pattern;
		// The store file is chosen before the root is opened, so the root comes from this test's
		// empty file.
		win::SetRegistryStoreFile( ( dir + "/registry.dat" ).c_str() );
		Q_Registry::Open( Name( "Stormvale" ), 1.0f );
		ASSERT_TRUE( Q_Registry::IsOpen() );
		g_aiLevels.clear();
		g_decalLevels.clear();
		g_modelLevels.clear();
		// Clears the whole table first, so services not set below stay empty.
		g_GameOptionsServices = {};
		g_GameOptionsServices.applyAIDifficulty = []( int32_t level ) { g_aiLevels.push_back( level ); };
		g_GameOptionsServices.getLocalPeerId = []() { return g_peer; };
		g_GameOptionsServices.setDecalMinimumLevel = []( uint32_t level ) { g_decalLevels.push_back( level ); };
		g_GameOptionsServices.applyModelDetail = []( uint32_t level ) { g_modelLevels.push_back( level ); };
	}
	void TearDown() override {
		// The registry is closed before its store file is detached and the directory deleted.
		Q_Registry::Close();
		win::SetRegistryStoreFile( nullptr );
		g_GameOptionsServices = {};
		ASSERT_EQ( system( ( "rm -rf '" + dir + "'" ).c_str() ), 0 );
	}
	std::string dir;
};

TEST_F( GameOptionsTest, EmptyRegistryKeepsDefaultsAndWritesTwoValues ) {
	GameOptions options;
	EXPECT_TRUE( options.Load() );
	EXPECT_FLOAT_EQ( options.scrollSpeed, 0.5f );
	EXPECT_EQ( options.gameSpeed, 4u );
	EXPECT_FLOAT_EQ( options.brightness, 1.3f );
	EXPECT_TRUE( options.maturity );
	EXPECT_EQ( options.difficulty, 1 );
	EXPECT_EQ( options.globalLod, 0u );
	for ( bool s : options.switches ) {
		EXPECT_TRUE( s );
	}
	EXPECT_EQ( ReadFloat( "Brightness" ), 1.3f );
	EXPECT_EQ( ReadInt( "Difficulty" ), 1 );
	EXPECT_EQ( ReadFloat( "ScrollSpeed" ), -99.0f );		   // not written
	EXPECT_EQ( g_aiLevels, ( std::vector<int32_t>{ 1, 1 } ) ); // defaults, then the loaded level
	EXPECT_EQ( g_GameSetup.optionByte1, 1 );
}

// Scroll speed and brightness go to the nearest limit: 1.5 becomes 1.0 and 0.1 becomes 0.5. The
// others do not: game speeds -1 and 9 both become 8, difficulties 5 and -1 both become 1, and a
// stored GlobalLOD of 3 is loaded as 0.
TEST_F( GameOptionsTest, StoredValuesAreClampedOnLoad ) {
	struct Case {
		float	 scroll, bright;
		int32_t	 speed, difficulty, lod;
		float	 expectScroll, expectBright;
		uint32_t expectSpeed;
		int32_t	 expectDifficulty;
	} cases[] = {
		{ 1.5f, 3.0f, -1, 5, 3, 1.0f, 2.0f, 8, 1 },
		{ -0.5f, 0.1f, 9, -1, 0, 0.0f, 0.5f, 8, 1 },
		{ 0.75f, 1.0f, 2, 2, 0, 0.75f, 1.0f, 2, 2 },
		// no number at all: the defaults
		{ NAN, NAN, 2, 2, 0, 0.5f, 1.3f, 2, 2 },
		{ INFINITY, -INFINITY, 2, 2, 0, 0.5f, 1.3f, 2, 2 },
		{ -NAN, INFINITY, 2, 2, 0, 0.5f, 1.3f, 2, 2 },
	};
	// All the cases share one registry, so each round writes all five values again and nothing is
	// left over from the round before.
	for ( const Case &c : cases ) {
		WriteFloat( "ScrollSpeed", c.scroll );
		WriteFloat( "Brightness", c.bright );
		Q_Registry::WriteInt( Name( "GameSpeed" ), c.speed );
		Q_Registry::WriteInt( Name( "Difficulty" ), c.difficulty );
		Q_Registry::WriteInt( Name( "GlobalLOD" ), c.lod );
		GameOptions options;
		options.Load();
		EXPECT_EQ( options.scrollSpeed, c.expectScroll );
		EXPECT_EQ( options.brightness, c.expectBright );
		EXPECT_EQ( options.gameSpeed, c.expectSpeed );
		EXPECT_EQ( options.difficulty, c.expectDifficulty );
		EXPECT_EQ( options.globalLod, 0u );
		EXPECT_EQ( ReadFloat( "Brightness" ), c.expectBright ); // written back
		EXPECT_EQ( ReadInt( "Difficulty" ), c.expectDifficulty );
		// Compares bytes because a NaN is not equal to itself. The stored 1.5 is still 1.5
		// although the option was loaded as 1.0.
		const float stored = ReadFloat( "ScrollSpeed" );
		EXPECT_EQ( std::memcmp( &stored, &c.scroll, sizeof( float ) ), 0 ); // not written back
	}
}

// A setter given no number keeps the value it had.
TEST_F( GameOptionsTest, SettersKeepTheirValueForNaNOrAnInfinity ) {
	GameOptions options;
	options.Load();
	// Both values differ from the defaults 0.5 and 1.3, so a setter that fell back to its default
	// would be noticed.
	options.SetScrollSpeed( 0.25f );
	options.SetBrightness( 1.75f );
	for ( const float bad : { NAN, INFINITY, -INFINITY } ) {
		options.SetScrollSpeed( bad );
		options.SetBrightness( bad );
		EXPECT_EQ( options.scrollSpeed, 0.25f ) << bad;
		EXPECT_EQ( options.brightness, 1.75f ) << bad;
		EXPECT_EQ( ReadFloat( "ScrollSpeed" ), 0.25f ) << bad;
		EXPECT_EQ( ReadFloat( "Brightness" ), 1.75f ) << bad;
	}
}

TEST_F( GameOptionsTest, SettersRoundTripThroughTheRegistry ) {
	GameOptions options;
	options.Load();
	options.SetScrollSpeed( 0.25f );
	options.SetMaturity( false );
	options.SetDifficulty( 2 );
	options.SetBrightness( 1.75f );

	// The switches live in this subkey, while the values set above lie in the root. It has to be
	// closed again before the reload, which starts from the root.
	Q_Registry::OpenSubKey( Name( "LOD Settings" ) );
	Q_Registry::WriteBool( Name( "Grass" ), false );
	Q_Registry::WriteBool( Name( "Object FOW Averaging" ), false );
	Q_Registry::WriteInt( Name( "Cloth" ), 0 ); // a DWORD is not a boolean: Cloth stays on
	EXPECT_TRUE( Q_Registry::CloseSubKey() );

	// A new object, so what differs from the defaults can only have come from the registry.
	GameOptions reloaded;
	reloaded.Load();
	EXPECT_EQ( reloaded.scrollSpeed, 0.25f );
	EXPECT_FALSE( reloaded.GetMaturity() );
	EXPECT_EQ( reloaded.difficulty, 2 );
	EXPECT_EQ( reloaded.brightness, 1.75f );
	EXPECT_FALSE( reloaded.switches[GameOptions::SWITCH_GRASS] );
	EXPECT_FALSE( reloaded.switches[GameOptions::SWITCH_OBJECT_FOW_AVERAGING] );
	EXPECT_TRUE( reloaded.switches[GameOptions::SWITCH_CLOTH] );
	// This switch was not written and stays on, which shows that it is kept apart from the object
	// switch with the similar name.
	EXPECT_TRUE( reloaded.switches[GameOptions::SWITCH_TERRAIN_FOW_AVERAGING] );
}

TEST_F( GameOptionsTest, WithoutRootNothingIsReadOrWritten ) {
	Q_Registry::Close();
	GameOptions options;
	// A value other than the default, so the check after Load shows that the defaults are set even
	// with no root open.
	options.brightness = 0.7f;
	EXPECT_TRUE( options.Load() );
	EXPECT_FLOAT_EQ( options.brightness, 1.3f );
	// With no root to write to, the setter still changes the option itself.
	options.SetScrollSpeed( 0.9f );
	EXPECT_EQ( options.scrollSpeed, 0.9f );
}

TEST_F( GameOptionsTest, DefaultsClearOnlyARealLocalSlotsHandicap ) {
	// Both handicaps start at 4, so clearing one is visible. Peer -1 must leave slot 9 alone, and
	// peer 3 must clear slot 3.
	g_GameSetup.slots[3].handicap = 4;
	g_GameSetup.slots[9].handicap = 4;
	GameOptions options;
	g_peer = -1;
	options.SetDefaults();
	EXPECT_EQ( g_GameSetup.slots[9].handicap, 4 );
	g_peer = 3;
	options.SetDefaults();
	EXPECT_EQ( g_GameSetup.slots[3].handicap, 0 );
	g_peer = -1;
}

// After 2 and then 5 the previous level is 2, yet RestoreModelDetail sets 0. Each of the three
// changes reaches the service, in that order.
TEST_F( GameOptionsTest, ModelDetailKeepsThePreviousLevel ) {
	GameOptions options;
	options.SetModelDetail( 2 );
	options.SetModelDetail( 5 );
	EXPECT_EQ( options.GetModelDetail(), 5u );
	EXPECT_EQ( options.previousModelDetail, 2u );
	options.RestoreModelDetail();
	EXPECT_EQ( options.GetModelDetail(), 0u );
	EXPECT_EQ( g_modelLevels, ( std::vector<uint32_t>{ 2, 5, 0 } ) );
}

TEST_F( GameOptionsTest, AutomaticDetailFollowsTheAverageFrameRate ) {
	GameOptions options;
	options.UpdateAutomaticDetail( 100.0f ); // the history starts full of 100
	EXPECT_EQ( options.automaticDetail, 0u );
	EXPECT_EQ( g_decalLevels, ( std::vector<uint32_t>{ 0 } ) );
	struct Case {
		float	 fps;
		// Detail is 0 at 20 frames per second, 50 at 12.5 and 100 at 5 or below, while the decal
		// level goes no higher than 50.
		uint32_t detail, decal;
	} cases[] = { { 20.0f, 0, 0 }, { 12.5f, 50, 50 }, { 5.0f, 100, 50 }, { 2.0f, 100, 50 } };
	for ( const Case &c : cases ) {
		// Enough updates to replace the whole history, so the average equals the rate of this case
		// and nothing of the previous one remains.
		for ( int i = 0; i < GameOptions::FRAME_HISTORY; i++ ) {
			options.UpdateAutomaticDetail( c.fps );
		}
		EXPECT_EQ( options.automaticDetail, c.detail ) << c.fps;
		EXPECT_EQ( g_decalLevels.back(), c.decal ) << c.fps;
		// The first update moved the index to 1, and each full round of the history brings it back
		// there.
		EXPECT_EQ( options.historyIndex, 1u );
	}
}

} // namespace
