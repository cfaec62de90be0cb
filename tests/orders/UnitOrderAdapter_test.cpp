#include <algorithm>
#include <vector>

#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "tests/units/UnitTestFixture.h"
#include "world/SpatialIndexes.h"

namespace {

// Handles of the units whose move order the step processed, in order.
std::vector<uint32_t> g_MovesProcessed;

void RecordMove( UnitOrder &order ) {
	g_MovesProcessed.push_back( g_UnitOrderAdapter.GetHandle( order.unit ) );
}

// Real units of the unit manager, with the orders installed behind them.
class UnitOrderAdapterTest : public UnitFixture {
protected:
	void SetUp() override {
		UnitFixture::SetUp();
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
		g_MovesProcessed.clear();
	}
	void TearDown() override {
		UnitFixture::TearDown(); // releases the units, which return their records
		EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) );
		EXPECT_EQ( g_SuborderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) );
		UninstallUnitOrderAdapter();
		ResetAllUnitStates();
		ResetUnitOrderHandlers();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
		ReleaseSpatialIndexes();
	}
	static std::vector<int32_t> Types( const Unit *unit ) {
		std::vector<int32_t> types;
		for ( auto *n = GetUnitState( unit )->orders.GetHeadNode(); n != nullptr; n = n->next ) {
			types.push_back( n->data->type );
		}
		return types;
	}
};

TEST_F( UnitOrderAdapterTest, CreatedUnitRestsThenRunsAnIssuedMoveEachStepAndReturnsItsRecordsWhenDeleted ) {
	Unit *unit = Create( SOLDIER, 0, 20.0f, 30.0f );
	ASSERT_NE( unit, nullptr );
	UnitState *state = GetUnitState( unit );
	ASSERT_EQ( state->unit, unit );
	EXPECT_EQ( Types( unit ), std::vector<int32_t>{ UNITORDER_IDLE } );
	EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE - 1 ) );

	g_UnitOrderHandlers.process[UNITORDER_MOVE] = RecordMove;
	g_OrderPool.IssueMoveTo( unit, 50.0f, 60.0f, 0.0f, false, true, ISSUE_QUEUE, false );
	EXPECT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_MOVE, UNITORDER_IDLE } ) );
	UnitOrder *move = state->GetCurrentOrder();
	EXPECT_EQ( move->unit, unit );
	EXPECT_FLOAT_EQ( move->GetDataX(), 50.0f );
	EXPECT_FLOAT_EQ( move->GetDataY(), 60.0f );
	EXPECT_TRUE( g_UnitServices.isOrderRunning( unit ) ) << "the unit reads its run flag through the orders";

	// The unit manager's step runs the unit's behaviour, which runs the move order.
	g_UnitManager.UpdateUnits( 100 );
	g_UnitManager.UpdateUnits( 200 );
	EXPECT_EQ( g_MovesProcessed, ( std::vector<uint32_t>{ unit->GetObjectHandle().word, unit->GetObjectHandle().word } ) );

	// Clearing an area moves the unit by replacing its queue (walking, enemies ignored).
	g_UnitServices.issueMove( unit, Q_Vector( 5.0f, 6.0f, 0.0f ) );
	ASSERT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_MOVE, UNITORDER_IDLE } ) );
	EXPECT_FLOAT_EQ( state->GetCurrentOrder()->GetDataX(), 5.0f );
	EXPECT_TRUE( state->GetCurrentOrder()->ignoreEnemies );
	EXPECT_FALSE( g_UnitServices.isOrderRunning( unit ) );

	g_UnitManager.DeleteUnit( unit );
	EXPECT_EQ( state->unit, nullptr );
	EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) );
}

TEST_F( UnitOrderAdapterTest, UnitQueriesAnswerFromTheBehaviourState ) {
	Unit *unit = Create( WORKER, 1 );
	Unit *other = Create( SOLDIER, 1 );
	ASSERT_NE( unit, nullptr );
	EXPECT_EQ( g_UnitServices.getState( unit ), 0 );
	EXPECT_EQ( g_UnitServices.getSuborderType( unit ), -1 );
	EXPECT_FALSE( unit->IsIdle() );
	g_SuborderPool.IssueIdleSuborder( unit, false, false, ISSUE_REPLACE, false, 0 );
	EXPECT_TRUE( unit->IsIdle() );

	g_UnitServices.setState( unit, 3, 3 );
	EXPECT_TRUE( unit->IsDead() );
	EXPECT_TRUE( unit->IsIncapacitated() );
	EXPECT_FALSE( other->IsDeadOrIncapacitated() );
	g_UnitOrderHandlers.process[UNITORDER_IDLE] = RecordMove;
	g_UnitManager.UpdateUnits( 100 );
	EXPECT_EQ( g_MovesProcessed, std::vector<uint32_t>{ other->GetObjectHandle().word } ) << "the dead unit takes no step";

	// A stale handle resolves to nothing; the live one to its unit.
	const uint32_t handle = g_UnitOrderAdapter.GetHandle( other );
	EXPECT_EQ( g_UnitOrderAdapter.GetUnitByHandle( handle ), other );
	g_UnitManager.DeleteUnit( other );
	EXPECT_EQ( g_UnitOrderAdapter.GetUnitByHandle( handle ), nullptr );
	EXPECT_EQ( g_UnitServices.getState( other ), -1 );
}

TEST_F( UnitOrderAdapterTest, RectQueryReportsTheIndexedLiveUnits ) {
	ASSERT_TRUE( SetUpSpatialIndexes( 256.0f, 256.0f ) );
	Unit *a = Create( SOLDIER, 0, 20.0f, 20.0f );
	Unit *b = Create( SOLDIER, 1, 24.0f, 22.0f );
	Unit *distant = Create( SOLDIER, 1, 120.0f, 120.0f );
	ASSERT_NE( distant, nullptr );
	const float			rect[4] = { 10.0f, 10.0f, 30.0f, 30.0f };
	std::vector<Unit *> found;
	g_UnitOrderAdapter.ForEachUnitInRect(
		rect, []( Unit *u, void *user ) { static_cast<std::vector<Unit *> *>( user )->push_back( u ); }, &found );
	std::sort( found.begin(), found.end() );
	std::vector<Unit *> expected{ a, b };
	std::sort( expected.begin(), expected.end() );
	EXPECT_EQ( found, expected );

	g_UnitManager.DeleteUnit( b );
	found.clear();
	g_UnitOrderAdapter.ForEachUnitInRect(
		rect, []( Unit *u, void *user ) { static_cast<std::vector<Unit *> *>( user )->push_back( u ); }, &found );
	EXPECT_EQ( found, std::vector<Unit *>{ a } );
}

} // namespace
