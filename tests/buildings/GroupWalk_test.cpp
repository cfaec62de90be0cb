// The formation move order end to end: a group move of three soldiers becomes a formation whose leader plans
// the group path on its first step; every member walks its share and the orders end near the target.

#include "buildings/PathingAdapter.h"
#include "database/ValueRecords.h"
#include "pathing/GroupMove.h"
#include "tests/orders/WalkingFixture.h"

namespace {

class GroupWalkTest : public WalkingFixture {
protected:
	TwoValueRecord	movement{};
	DatabaseRecord *savedMovement = nullptr;
	uint32_t		savedMovementLength = 0;

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( WalkingFixture::SetUp() );
		// one movement class (row 0, the walkers' pass value 9)
		movement.present = 1;
		movement.value1 = 9;
		movement.value2 = -1;
		savedMovement = g_DatabaseTables[93];
		savedMovementLength = g_DatabaseTableLengths[93];
		g_DatabaseTables[93] = &movement;
		g_DatabaseTableLengths[93] = 1;
		ASSERT_TRUE( g_GroupMove.Init() );
		InstallPathingAdapter();
	}
	void TearDown() override {
		UninstallPathingAdapter();
		WalkingFixture::TearDown();
		g_GroupMove.Kill();
		g_DatabaseTables[93] = savedMovement;
		g_DatabaseTableLengths[93] = savedMovementLength;
	}
	void GroupStep() {
		Step();
		g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
		g_GroupMove.Update();
	}
};

TEST_F( GroupWalkTest, AFormationWalksBehindItsLeadersGroupPath ) {
	std::vector<Unit *> units = { At( 10.0f, 10.0f ), At( 11.5f, 10.0f ), At( 10.0f, 11.5f ) };
	g_GroupMove.ClearUnits();
	for ( Unit *u : units ) {
		ASSERT_NE( nullptr, u );
		g_GroupMove.AddUnit( Handle( u ) );
	}
	const Q_Vector target( 20.0f, 40.0f, 0.0f );
	g_GroupMove.IssueMove( target, false, false, false, false );
	int32_t leaders = 0;
	for ( Unit *u : units ) {
		ASSERT_EQ( UNITORDER_GROUP_MOVE, OrderType( u ) );
		EXPECT_NE( 0u, u->formationHandle );
		leaders += u->groupMoveFlags[0] != 0 ? 1 : 0;
	}
	ASSERT_EQ( 1, leaders );
	GroupStep();
	GroupStep();
	for ( Unit *u : units ) {
		EXPECT_EQ( UNITORDER_GROUP_MOVE, OrderType( u ) );
		EXPECT_EQ( UNITSUBORDER_GROUP_MOVE, SuborderType( u ) ) << "the leader's plan hands every member its share";
	}
	bool done = false;
	for ( int32_t s = 0; s < 600 && !done; s++ ) {
		GroupStep();
		done = true;
		for ( Unit *u : units ) {
			done = done && OrderType( u ) == UNITORDER_IDLE;
		}
	}
	EXPECT_TRUE( done );
	for ( Unit *u : units ) {
		EXPECT_LT( u->position.Distance2D( target ), 4.0f );
	}
}

} // namespace
