/*
 * Feeds hand-built marker records to g_LevelScriptData and checks how they are sorted into typed
 * tables, then has g_ScriptManager load its waypoints from those tables and looks them up by name.
 * Both globals are shared by the tests, so the fixture initialises them before each test and kills
 * them after it. The waypoint and object lookups leave the caller's output untouched on a miss,
 * which is why the tests preset values such as -1 or 99 first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "base/Q_String.h"
#include "script/LevelScriptData.h"
#include "script/ScriptManager.h"
#include "world/Level.h"

namespace {

Q_String Text( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

const char *const NAMES[] = { "", "Gate", "gate", "Spawn", "Start" };

const Q_String &NameOf( int32_t index ) {
	static Q_String names[5];
	static Q_String empty;
	// An index outside 0 to 4 yields an empty string, so a marker with name 99 counts as unnamed.
	// The returned references point at statics and outlive the call.
	if ( index < 0 || index >= 5 ) {
		return empty;
	}
	names[index].AssignNarrow( NAMES[index] );
	return names[index];
}

LevelMarker Marker( int32_t kind, int32_t name, float x, std::initializer_list<std::array<int32_t, 3>> items ) {
	LevelMarker m{};
	m.kind = kind;
	m.nameIndex = name;
	m.position = Q_Vector( x, x + 1.0f, 0.0f, 1.0f );
	int32_t n = 0;
	for ( const auto &item : items ) {
		m.parameters[n].key = item[0];
		m.parameters[n].value1 = item[1];
		m.parameters[n].value2 = item[2];
		n++;
	}
	m.parameterCount = n;
	return m;
}

int32_t Bits( float f ) {
	int32_t b;
	std::memcpy( &b, &f, sizeof( b ) );
	return b;
}

class ScriptNamesTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE( g_ScriptManager.Init() );
		ASSERT_TRUE( g_LevelScriptData.Init() );
	}
	void TearDown() override {
		g_ScriptManager.Kill();
		g_LevelScriptData.Kill();
	}
};

TEST_F( ScriptNamesTest, RecordsSortByKindAndItems ) {
	std::vector<LevelMarker> records;
	for ( int i = 0; i < 9; i++ ) {
		records.push_back( Marker( 1, 4, static_cast<float>( i ), {} ) );
	}
	records.push_back( Marker( 2, 3, 50.0f, { { 0, 6, 0 }, { 1, 2, 0 }, { 2, 0, Bits( 8.0f ) }, { 1, 3, 0 } } ) );
	records.push_back( Marker( 4, 1, 10.0f, { { 0, 0, Bits( 5.0f ) } } ) );
	records.push_back( Marker( 4, 1, 20.0f, { { 0, 0, Bits( 6.0f ) } } ) );
	// Still counted as waypoint record 2 in the level data, but LoadWaypoints skips it for having
	// no name, so four records give three map waypoints.
	records.push_back( Marker( 4, 99, 30.0f, {} ) );
	// A kind that must add to none of the tables counted below, although its name is valid.
	records.push_back( Marker( 6, 1, 40.0f, {} ) );
	LevelMarker many = Marker( 4, 2, 60.0f, { { 0, 0, Bits( 1.0f ) }, { 9, 0, 0 }, { 9, 0, 0 }, { 9, 0, 0 }, { 9, 0, 0 } } );
	many.parameterCount = 1000; // read as 5
	records.push_back( many );
	records.push_back( Marker( 5, 0, 70.0f, { { 0, 0, Bits( 2.0f ) }, { 1, 0, Bits( 0.5f ) } } ) );
	g_LevelScriptData.FillFrom( records.data(), static_cast<uint32_t>( records.size() ), NameOf );

	EXPECT_EQ( g_LevelScriptData.GetStartPositionCount(), 8u ) << "a ninth start position is dropped";
	ASSERT_EQ( g_LevelScriptData.GetSpawnerCount(), 1u );
	const LevelSpawnerPoint *spawner = g_LevelScriptData.GetSpawnerRecord( 0 );
	EXPECT_EQ( spawner->valueA, 6 );
	EXPECT_EQ( spawner->spawnerKind, 3 ) << "the last item of a kind wins";
	EXPECT_EQ( spawner->radius, 8.0f );
	EXPECT_STREQ( spawner->name.GetNarrow(), "Spawn" );
	ASSERT_EQ( g_LevelScriptData.GetWaypointCount(), 4u );
	EXPECT_TRUE( g_LevelScriptData.GetWaypointRecord( 2 )->name.IsEmpty() ) << "a bad name index names nothing";
	EXPECT_EQ( g_LevelScriptData.GetWaypointRecord( 3 )->radius, 1.0f );
	EXPECT_EQ( g_LevelScriptData.GetWaypointRecord( 4 ), nullptr );
	ASSERT_EQ( g_LevelScriptData.GetSplashCount(), 1u );
	EXPECT_EQ( g_LevelScriptData.GetSplashPoint( 0 )->strength, 0.5f );

	g_ScriptManager.LoadWaypoints();
	ASSERT_EQ( g_ScriptManager.GetMapWaypoints().size(), 3u ) << "unnamed waypoints are left out";
	float x = -1.0f, y = -1.0f, z = -1.0f;
	g_ScriptManager.GetMapWaypoint( Text( "Gate" ), x, y, z );
	EXPECT_EQ( x, 10.0f ) << "the first of two equal names wins";
	x = -1.0f;
	g_ScriptManager.GetMapWaypoint( Text( "GATE" ), x, y, z );
	EXPECT_EQ( x, -1.0f ) << "names compare exactly";
	g_ScriptManager.GetMapWaypoint( Text( "gate" ), x, y, z );
	EXPECT_EQ( x, 60.0f );
}

TEST_F( ScriptNamesTest, ObjectNamesAndBoundaries ) {
	g_ScriptManager.RegisterScriptName( Text( "HALL_1" ), 7 );
	// Registering a name again does not replace its handle: the exact lookup below yields 7, not
	// 8.
	g_ScriptManager.RegisterScriptName( Text( "HALL_1" ), 8 );
	uint32_t handle = 99;
	// The case differs, so this is a miss and the preset 99 must survive.
	g_ScriptManager.GetScriptObjectID( Text( "hall_1" ), handle );
	EXPECT_EQ( handle, 99u );
	g_ScriptManager.GetScriptObjectID( Text( "HALL_1" ), handle );
	EXPECT_EQ( handle, 7u );
	EXPECT_EQ( g_ScriptManager.GetCameraBoundaryID( Text( "None" ) ), -1 );
	g_ScriptManager.SetActiveCameraBoundary( 0 ); // an empty table: nothing happens
	EXPECT_EQ( g_ScriptManager.GetActiveCameraBoundary(), 0u );
	EXPECT_EQ( g_ScriptManager.FindCameraPath( Text( "Flyover" ) ), nullptr );
	g_ScriptManager.Reset();
	EXPECT_TRUE( g_ScriptManager.GetObjectNames().empty() );
}

} // namespace
