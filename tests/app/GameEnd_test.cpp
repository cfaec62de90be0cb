// The end of the running sample game: a unit that walked into a tower leaves no order record behind, and a
// process stopped during the game or after its end tears its statics down without touching a freed pool.

#include "SampleGameFixture.h"

#include <cstdlib>
#include <string>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

namespace {
// Set in the exiting child of the death test: what the shutdown never freed is no fault there.
bool s_NoLeakCheck = false;
} // namespace

// The leak checker's hook (unused without the sanitizers).
extern "C" int __lsan_is_turned_off() {
	return s_NoLeakCheck ? 1 : 0;
}

namespace {

constexpr int32_t ARCHER_TYPE = 2;
constexpr int32_t TOWER_TYPE = 3;
constexpr int32_t HALL_TYPE = 0;

class GameEndTest : public SampleGameTest {
protected:
	// A finished tower of player 0 beside its hall, with nothing of the skirmish start in the way.
	Building *PlaceTower() {
		Building *hall = FirstBuildingOf( 0, HALL_TYPE );
		if ( hall == nullptr ) {
			return nullptr;
		}
		RemoveSkirmishStart();
		RemoveUnitsNear( 1, hall->position, 40.0f );
		const Q_Vector at( hall->position.x + 12.0f, hall->position.y + 10.0f, hall->position.z );
		return g_BuildingManager.CreateBuilding( TOWER_TYPE, 0, at, Q_Quaternion(), Building::STATE_COMPLETE );
	}

	// The process stopped as the fatal path stops it: none of the statics may reach a pool destroyed before it
	// (a sanitizer's report ends the child with 1). The child runs the test again from its start: a forked copy
	// would lack the sound streams' timer thread and could inherit a lock that thread held.
	static void ExpectCleanExit() {
		const std::string style = GTEST_FLAG_GET( death_test_style );
		GTEST_FLAG_SET( death_test_style, "threadsafe" );
		EXPECT_EXIT(
			{
				s_NoLeakCheck = true;
				std::exit( 3 );
			},
			testing::ExitedWithCode( 3 ), "" );
		GTEST_FLAG_SET( death_test_style, style );
	}
};

TEST_F( GameEndTest, AUnitThatWalkedIntoATowerLeavesEveryRecordInItsPool ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *tower = PlaceTower();
	Unit	 *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	ASSERT_TRUE( tower != nullptr && archer != nullptr );
	g_OrderPool.IssueGarrisonBuilding( archer, tower, false, false, ISSUE_REPLACE, false );
	for ( int i = 0; i < 600 && !tower->IsGarrisoned( archer ); i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	ASSERT_TRUE( tower->IsGarrisoned( archer ) ) << "the enter suborder walks it to the door";
	const UnitState *state = GetUnitState( archer );
	ASSERT_NE( state, nullptr );
	EXPECT_EQ( state->GetOrderCount(), 1u ) << "the idle order replaces everything once the tower takes it";
	EXPECT_EQ( state->GetSuborderCount(), 0u );
	ASSERT_TRUE( RunSteps( 5 ) );

	// the buildings go after the units: the tower must not order its released archer out
	OnClose();
	ExpectPoolsFull();
	EXPECT_EQ( GetUnitState( archer )->GetOrderCount(), 0u ) << "the archer's slot holds no order of its own";
}

// A fatal error stops the process with the game running (the images of the buildings and the map objects hold
// decals), or in the shutdown after the game's end (the level and the rasterizer are still up).
TEST_F( GameEndTest, AFatalStopDuringTheGameTearsTheStaticsDownCleanly ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( RunSteps( 3 ) );
	ExpectCleanExit();
}

TEST_F( GameEndTest, AFatalStopInTheShutdownTearsTheStaticsDownCleanly ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( RunSteps( 3 ) );
	OnClose();
	ExpectCleanExit();
}

} // namespace
