#include <algorithm>
#include <vector>

#include "orders/OrderPool.h"
#include "orders/PatrolRoutes.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "tests/units/MovementFixture.h"
#include "tests/persist/RecordFiles.h"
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

// The units section carries each unit's behaviour state: queued orders come back in order in the slots of their
// pool ids, the same bytes are written again and the orders hash as before.
TEST_F( UnitOrderAdapterTest, TheUnitsSectionCarriesTheBehaviourState ) {
	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );
	g_SavedClassVersions = table.get();
	Unit *unit = Create( SOLDIER, 0, 20.0f, 30.0f );
	Create( WORKER, 1, 25.0f, 30.0f );
	for ( int i = 0; i < 9; i++ ) {
		g_OrderPool.IssueMoveTo( unit, 50.0f + static_cast<float>( i ), 60.0f, 0.0f, false, true, ISSUE_QUEUE, false );
	}
	auto ids = []( const Unit *u ) {
		std::vector<int32_t> out;
		for ( auto *n = GetUnitState( u )->orders.GetHeadNode(); n != nullptr; n = n->next ) {
			out.push_back( n->data->poolIndex );
		}
		return out;
	};
	const std::vector<int32_t> types = Types( unit );
	const std::vector<int32_t> pool = ids( unit );
	ASSERT_EQ( types.size(), 10u );
	auto hash = []() {
		StateHash h;
		for ( int32_t s = 0; s < 2; s++ ) {
			GetUnitStateOfSlot( s )->AddToStateHash( h );
		}
		return h.Get();
	};
	const uint64_t			   saved = hash();
	const std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_UnitManager.SaveState( f ); } );
	ASSERT_FALSE( bytes.empty() );
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_UnitManager.LoadState( f ); } ) );
	EXPECT_EQ( Types( unit ), types );
	EXPECT_EQ( ids( unit ), pool );
	EXPECT_EQ( GetUnitState( unit )->unit, unit );
	EXPECT_EQ( hash(), saved );
	EXPECT_EQ( files.Save( []( Q_File &f ) { return g_UnitManager.SaveState( f ); } ), bytes );
	g_SavedClassVersions = nullptr;
}

// With the order pool empty a unit cannot be given its resting order: creation is refused and the slot
// goes back to the free list, in no list of the manager; once a record is free again the same slot is taken.
TEST_F( UnitOrderAdapterTest, CreationIsRefusedWhileTheOrderPoolIsEmpty ) {
	std::vector<UnitOrder *> taken;
	while ( UnitOrder *order = g_OrderPool.AllocOrder() ) {
		taken.push_back( order );
	}
	const uint32_t freeUnits = g_UnitManager.GetFreeUnits().count;
	const Unit	  *first = g_UnitManager.GetFreeUnits().head;
	EXPECT_EQ( Create( SOLDIER, 0, 20.0f, 30.0f ), nullptr );
	EXPECT_EQ( g_UnitManager.GetFreeUnits().count, freeUnits );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 0u );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, SOLDIER ), 0u );

	g_OrderPool.FreeOrder( taken.back() );
	taken.pop_back();
	Unit *unit = Create( SOLDIER, 0, 20.0f, 30.0f );
	ASSERT_NE( unit, nullptr );
	EXPECT_EQ( Types( unit ), std::vector<int32_t>{ UNITORDER_IDLE } );
	EXPECT_NE( unit, first ) << "the refused slot went to the back of the free list";
	g_UnitManager.DeleteUnit( unit );
	for ( UnitOrder *order : taken ) {
		g_OrderPool.FreeOrder( order );
	}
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

// ---- units and orders joined: a move order walks a real unit along its path ----

// Stands in for the move order's own handler: keeps a path to the order's point and follows it each step,
// finishing the order once the unit stands at the point or no path reaches it.
void WalkToOrderPoint( UnitOrder &order ) {
	Unit		  *u = order.unit;
	const Q_Vector goal( order.GetDataX(), order.GetDataY(), order.GetDataZ() );
	if ( u->path == nullptr ) {
		if ( u->position.Distance2D( goal ) < 2.0f || !u->EnsurePathTo( goal ) ) {
			order.unitState->FinishCurrentOrder( false );
			return;
		}
	}
	u->MoveAlongPath( false, order.run, false );
}

class JoinedMoveTest : public MovementFixture {
protected:
	void SetUp() override {
		MovementFixture::SetUp();
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
		g_UnitOrderHandlers.process[UNITORDER_MOVE] = WalkToOrderPoint;
	}
	void TearDown() override {
		MovementFixture::TearDown();
		EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) );
		UninstallUnitOrderAdapter();
		ResetAllUnitStates();
		ResetUnitOrderHandlers();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
	}
	void StepUnits() {
		Step();
		g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
	}
};

TEST_F( JoinedMoveTest, QueuedMovesAnswerThePathFollowingAndWalkTheUnitToTheirPoint ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	EXPECT_EQ( g_UnitServices.getOrderType( u ), UNITORDER_IDLE );
	const Q_Vector first( 30.0f, 40.0f, 0.0f );
	const Q_Vector second( 40.0f, 12.0f, 0.0f );
	g_OrderPool.IssueMove( u, first, false, false, ISSUE_QUEUE, false );
	g_OrderPool.IssueMove( u, second, false, true, ISSUE_QUEUE, false );

	// The queue front first: both points, the resting order without one, nothing past the end.
	struct Expected {
		int32_t			type;
		const Q_Vector *point;
	};
	const Expected	expected[] = { { UNITORDER_MOVE, &first }, { UNITORDER_MOVE, &second }, { UNITORDER_IDLE, nullptr } };
	int32_t			type = -1;
	const Q_Vector *points = nullptr;
	uint32_t		count = 0;
	for ( uint32_t i = 0; i < 3; i++ ) {
		ASSERT_TRUE( g_UnitServices.getQueuedOrder( u, i, type, points, count ) ) << i;
		EXPECT_EQ( type, expected[i].type ) << i;
		if ( expected[i].point == nullptr ) {
			EXPECT_EQ( points, nullptr ) << i;
			EXPECT_EQ( count, 0u ) << i;
		} else {
			ASSERT_NE( points, nullptr ) << i;
			EXPECT_EQ( count, 1u ) << i;
			EXPECT_FLOAT_EQ( points[0].x, expected[i].point->x ) << i;
			EXPECT_FLOAT_EQ( points[0].y, expected[i].point->y ) << i;
		}
	}
	EXPECT_FALSE( g_UnitServices.getQueuedOrder( u, 3, type, points, count ) );
	u->UpdateQueueMarkers();
	ASSERT_EQ( u->queueMarkerCount, 2u ) << "the unit draws a marker for each queued move";
	EXPECT_FLOAT_EQ( u->queueMarkers[1].x, second.x );
	EXPECT_TRUE( g_UnitServices.isNextOrderChained( u ) ) << "the move after the current one was issued running";

	// Aborting the current order hands over to the next move.
	g_UnitServices.abortOrder( u, 2 );
	EXPECT_EQ( g_UnitServices.getOrderType( u ), UNITORDER_MOVE );
	EXPECT_FLOAT_EQ( GetUnitState( u )->GetCurrentOrder()->GetDataX(), second.x );
	EXPECT_FALSE( g_UnitServices.isNextOrderChained( u ) ) << "the resting order carries no run flag";

	// The manager's steps walk the unit along its path toward the point, then the order ends.
	const float start = u->position.Distance2D( second );
	float		distance = start;
	int32_t		steps = 0;
	for ( ; steps < 400 && g_UnitServices.getOrderType( u ) == UNITORDER_MOVE; steps++ ) {
		StepUnits();
		const float now = u->position.Distance2D( second );
		if ( steps == 3 ) {
			EXPECT_NE( u->path, nullptr ) << "the move keeps a path while under way";
			EXPECT_LT( now, start - 0.3f ) << "four steps bring the unit closer";
		}
		EXPECT_LE( now, distance + 0.05f ) << "step " << steps;
		distance = std::min( distance, now );
	}
	EXPECT_EQ( g_UnitServices.getOrderType( u ), UNITORDER_IDLE );
	EXPECT_LT( u->position.Distance2D( second ), 2.0f );
	EXPECT_EQ( u->path, nullptr );
	// Idle orders are not aborted.
	g_UnitServices.abortOrder( u, 2 );
	EXPECT_EQ( g_UnitServices.getOrderType( u ), UNITORDER_IDLE );
}

// A patrol's markers are its route, every position in route order; reading them leaves the route's cursor,
// which the patrol walks by, where it was.
TEST_F( JoinedMoveTest, APatrolAnswersItsWholeRouteAndKeepsItsCursor ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	g_OrderPool.IssuePatrol( u, 30.0f, 10.0f, 0.0f, false, ISSUE_REPLACE, false );
	g_OrderPool.IssuePatrol( u, 30.0f, 30.0f, 0.0f, false, ISSUE_QUEUE, false );
	Q_ValueList<Q_Vector> *route = GetPatrolRoute( u );
	ASSERT_NE( route, nullptr );
	ASSERT_EQ( route->GetCount(), 3u );
	route->SetCursor( route->GetHeadNode()->next );
	const int32_t cursor = GetPatrolCursorIndex( *route );

	int32_t			type = -1;
	const Q_Vector *points = nullptr;
	uint32_t		count = 0;
	ASSERT_TRUE( g_UnitServices.getQueuedOrder( u, 0, type, points, count ) );
	EXPECT_EQ( type, UNITORDER_PATROL );
	ASSERT_EQ( count, 3u );
	uint32_t i = 0;
	for ( const Q_ValueList<Q_Vector>::Node *n = route->GetHeadNode(); n != nullptr; n = n->next, i++ ) {
		EXPECT_FLOAT_EQ( points[i].x, n->data.x ) << i;
		EXPECT_FLOAT_EQ( points[i].y, n->data.y ) << i;
	}
	u->UpdateQueueMarkers();
	EXPECT_EQ( u->queueMarkerCount, 3u ) << "one marker per route position";
	EXPECT_EQ( GetPatrolCursorIndex( *route ), cursor );
	g_UnitServices.abortOrder( u, 2 );
	ClearPatrolRoute( u );
}

TEST_F( JoinedMoveTest, MovedGoalAndAnimationWaitReachTheState ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	g_OrderPool.IssueMove( u, Q_Vector( 20.0f, 20.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
	g_UnitServices.setMoveOrderPoint( u, Q_Vector( 22.0f, 23.0f, 0.5f ) );
	const UnitOrder *move = GetUnitState( u )->GetCurrentOrder();
	EXPECT_FLOAT_EQ( move->GetDataX(), 22.0f );
	EXPECT_FLOAT_EQ( move->GetDataY(), 23.0f );
	EXPECT_FLOAT_EQ( move->GetDataZ(), 0.5f );
	// The idle order carries no point: setting one changes nothing and is not fatal.
	g_OrderPool.IssueIdle( u );
	g_UnitServices.setMoveOrderPoint( u, Q_Vector( 1.0f, 2.0f, 3.0f ) );
	EXPECT_EQ( g_UnitServices.getOrderType( u ), UNITORDER_IDLE );

	// A unit without a model has no animation to wait for: the lock clears on the first question.
	GetUnitState( u )->SetAnimationLock( true, 3 );
	EXPECT_FALSE( g_UnitServices.isWaitingForAnimation( u ) );
	EXPECT_FALSE( GetUnitState( u )->animationLocked );
	g_UnitServices.finishSuborder( u ); // none: nothing happens
	EXPECT_EQ( g_UnitServices.getSuborderType( u ), -1 );
	EXPECT_EQ( g_UnitServices.getFormationSpeed( 5u ), -1.0f );
}

} // namespace
