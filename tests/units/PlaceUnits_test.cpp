// The level's placed unit records become units of their players; bad records are skipped with a log line.

#include <cmath>
#include <string>

#include "tests/units/UnitTestFixture.h"
#include "world/Level.h"

namespace {

LevelPlacedRecord Record( int32_t kind, int32_t type, int32_t player, float x, float y, float zDegrees = 0.0f ) {
	LevelPlacedRecord r;
	r.kind = kind;
	r.type = type;
	r.player = player;
	r.position.Set( x, y, 0.0f );
	r.rotation[2] = zDegrees;
	return r;
}

size_t CountOf( const std::string &text, const std::string &word ) {
	size_t n = 0;
	for ( size_t at = text.find( word ); at != std::string::npos; at = text.find( word, at + 1 ) ) {
		n++;
	}
	return n;
}

} // namespace

using PlaceUnitsTest = UnitFixture;

TEST_F( PlaceUnitsTest, UnitRecordsBecomeUnitsInFileOrderAndBadOnesAreSkippedWithALogLine ) {
	const LevelPlacedRecord records[] = {
		Record( 0, SOLDIER, 0, 10.0f, 20.0f, 90.0f ),
		Record( 2, SOLDIER, 0, 30.0f, 30.0f ), // a map object: not a unit
		Record( 1, WORKER, 1, 31.0f, 30.0f ),  // a building: not a unit
		Record( 0, 5, 0, 40.0f, 40.0f ),	   // a type without a present row
		Record( 0, 80, 0, 40.0f, 40.0f ),	   // a type past the table
		Record( 0, -1, 0, 40.0f, 40.0f ),
		Record( 0, WORKER, -1, 40.0f, 40.0f ), // no player
		Record( 0, WORKER, 10, 40.0f, 40.0f ),
		Record( 0, WORKER, 9, 50.0f, 60.0f ),
	};
	testing::internal::CaptureStderr();
	const uint32_t	  created = g_UnitManager.PlaceUnits( records, sizeof( records ) / sizeof( records[0] ) );
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_EQ( created, 2u );
	EXPECT_EQ( CountOf( log, "skipped" ), 5u ) << log;
	EXPECT_NE( log.find( "placed record 3 (type 5, player 0)" ), std::string::npos ) << log;

	ASSERT_EQ( g_UnitManager.GetActiveUnits().count, 2u );
	const Unit *soldier = g_UnitManager.GetFirstActiveUnit();
	ASSERT_NE( soldier, nullptr );
	EXPECT_EQ( soldier->unitType, SOLDIER );
	EXPECT_EQ( soldier->player, 0 );
	EXPECT_FLOAT_EQ( soldier->position.x, 10.0f );
	EXPECT_FLOAT_EQ( soldier->position.y, 20.0f );
	// a quarter turn about z
	const float half = std::sqrt( 0.5f );
	EXPECT_NEAR( std::fabs( soldier->orientation.w ), half, 1e-4f );
	EXPECT_NEAR( std::fabs( soldier->orientation.z ), half, 1e-4f );
	EXPECT_NEAR( soldier->orientation.x, 0.0f, 1e-4f );
	const Unit *worker = UnitManagerClass::GetNextInList( soldier );
	ASSERT_NE( worker, nullptr );
	EXPECT_EQ( worker->unitType, WORKER );
	EXPECT_EQ( worker->player, 9 );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, SOLDIER ), 1u );
	EXPECT_EQ( g_UnitManager.GetPlayerUnitCount( 9 ), 1u );
}
