// The end of the running sample game after a unit walked into a tower: no order record stays behind.

#include "SampleGameFixture.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

namespace {

constexpr int32_t ARCHER_TYPE = 2;
constexpr int32_t TOWER_TYPE = 3;
constexpr int32_t HALL_TYPE = 0;

class GameEndTest : public SampleGameTest {
protected:
	// A finished tower of player 0 beside its hall.
	Building *PlaceTower() {
		Building *hall = FirstBuildingOf( 0, HALL_TYPE );
		if ( hall == nullptr ) {
			return nullptr;
		}
		const Q_Vector at( hall->position.x + 12.0f, hall->position.y + 10.0f, hall->position.z );
		return g_BuildingManager.CreateBuilding( TOWER_TYPE, 0, at, Q_Quaternion(), Building::STATE_COMPLETE );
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

} // namespace
