/*
 * Checks how orders and suborders move between the two fixed pools and a unit's queues, and what a
 * ProcessState step makes of the queue heads. Units come from the fixture, and orders are issued
 * through g_OrderPool and g_SuborderPool. The results are read as lists of types, as free counts,
 * or from the fake core's counters. Both pools are shared by all units, so comparing free counts
 * before and after shows whether a record was lost. Further tests cover the member table, the
 * state hash, the save record and the refusal of bad points and targets.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/GameRandom.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Quaternion.h"
#include "OrdersFixture.h"
#include "orders/PatrolRoutes.h"

namespace {

// The bit pattern of a float, as order data words hold it; copying the bytes avoids reading a
// float through an integer pointer.
uint32_t Word( float f ) {
	uint32_t w;
	std::memcpy( &w, &f, 4 );
	return w;
}

// A suborder handler that finishes its suborder at once.
void FinishAtOnce( UnitSuborder &s ) {
	// Finishing from inside the handler takes the running suborder out of the queue, so the caller
	// must expect a new head when the handler returns.
	s.unitState->FinishSuborder( &s );
}

} // namespace

TEST_F( OrdersTest, PoolHandsOutInIndexOrderAndReusesFreedRecordsLast ) {
	// Start from a fresh pool: no unit holds a record.
	std::vector<UnitOrder *> taken;
	for ( int i = 0; i < 10; i++ ) {
		taken.push_back( g_OrderPool.AllocOrder() );
		EXPECT_EQ( taken.back()->poolIndex, i );
		EXPECT_EQ( taken.back()->type, -1 );
	}
	// Freed records join the end of the free list in the order they were freed. The indices from
	// 10 upward therefore come first, and 3 and 1 follow at the very end.
	g_OrderPool.FreeOrder( taken[3] );
	g_OrderPool.FreeOrder( taken[1] );
	for ( int i = 10; i < ORDER_POOL_SIZE; i++ ) {
		ASSERT_EQ( g_OrderPool.AllocOrder()->poolIndex, i );
	}
	EXPECT_EQ( g_OrderPool.AllocOrder()->poolIndex, 3 );
	EXPECT_EQ( g_OrderPool.AllocOrder()->poolIndex, 1 );
	EXPECT_EQ( g_OrderPool.AllocOrder(), nullptr ) << "an empty pool answers null";
}

// The last level (the menus' scene, as long as each program ran it) leaves states, a patrol route and a free list
// out of index order; a new level's first orders must be those of a fresh pool.
TEST_F( OrdersTest, ANewLevelHandsOutOrdersAsAFreshPoolWhateverRanBefore ) {
	Unit	  *unit = MakeUnit( 3 );
	// Plays the first moments of a level and folds into one hash what an earlier level could have
	// changed: the unit's state, its patrol route and both pools. Equal hashes mean that nothing
	// carried over.
	const auto levelStart = [this, unit] {
		EXPECT_TRUE( State( unit )->Init( unit ) );
		g_OrderPool.IssueBombard( unit, 1.0f, 1.0f, 2.0f, false, false, ISSUE_QUEUE, false );
		StateHash hash;
		State( unit )->AddToStateHash( hash );
		AddPatrolRouteToStateHash( 3, hash );
		g_OrderPool.AddToStateHash( hash );
		g_SuborderPool.AddToStateHash( hash );
		return hash.Get();
	};
	// The unit's first Init already took a record, so the reference run needs a reset before it as
	// well.
	ResetOrdersForLevel();
	const uint64_t fresh = levelStart();

	// From here to the reset the pools and the route are put in disorder: records alternate
	// between two units, some are freed in reverse order, some stay in use, and slot 3 gets a
	// route point.
	Unit *a = MakeUnit( 1 ), *b = MakeUnit( 2 );
	for ( int i = 0; i < 3; i++ ) {
		g_OrderPool.IssueBombard( b, 1.0f, 1.0f, 1.0f, false, false, ISSUE_QUEUE, false );
		g_OrderPool.IssueBombard( a, 1.0f, 1.0f, 1.0f, false, false, ISSUE_QUEUE, false );
	}
	UnitOrder *x = g_OrderPool.AllocOrder(), *y = g_OrderPool.AllocOrder();
	g_OrderPool.FreeOrder( y );
	g_OrderPool.FreeOrder( x );
	UnitSuborder *s = g_SuborderPool.AllocSuborder(), *t = g_SuborderPool.AllocSuborder();
	g_SuborderPool.FreeOrder( t );
	g_SuborderPool.FreeOrder( s );
	GetPatrolRoute( unit )->Append( Q_Vector( 5.0f, 6.0f, 0.0f, 0.0f ) );

	ResetOrdersForLevel();
	EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) ) << "no record held by the last level";
	EXPECT_EQ( levelStart(), fresh );
	std::vector<int32_t> indices;
	for ( auto *n = State( unit )->orders.GetHeadNode(); n != nullptr; n = n->next ) {
		indices.push_back( n->data->poolIndex );
	}
	// Init takes record 0 for the resting order and the bombard takes record 1, but a queued order
	// goes in ahead of the resting one, so the list reads 1, 0.
	EXPECT_EQ( indices, ( std::vector<int32_t>{ 1, 0 } ) ) << "the bombard before the resting order";
}

TEST_F( OrdersTest, TakeByIndexUnlinksOnlyFreeRecords ) {
	// Takes a record out of the middle of the free list. The rest keeps its order, so the next
	// allocation is still 0.
	UnitOrder *five = g_OrderPool.TakeOrderByIndex( 5 );
	ASSERT_NE( five, nullptr );
	EXPECT_EQ( five->poolIndex, 5 );
	EXPECT_EQ( g_OrderPool.AllocOrder()->poolIndex, 0 );
	// Record 5 is in use now, so a second take answers null, as do the indices just outside the
	// pool on either side.
	EXPECT_EQ( g_OrderPool.TakeOrderByIndex( 5 ), nullptr );
	EXPECT_EQ( g_OrderPool.TakeOrderByIndex( -1 ), nullptr );
	EXPECT_EQ( g_OrderPool.TakeOrderByIndex( ORDER_POOL_SIZE ), nullptr );
	UnitSuborder *sub = g_SuborderPool.TakeSuborderByIndex( 7 );
	ASSERT_NE( sub, nullptr );
	EXPECT_EQ( g_SuborderPool.TakeSuborderByIndex( 7 ), nullptr );
}

TEST_F( OrdersTest, EmptyPoolIssuesNothingAndUnitCreationFails ) {
	Unit *unit = MakeUnit( 0 );
	// Empties the pool; the records are dropped on purpose, as the test needs none of them back.
	while ( g_OrderPool.AllocOrder() != nullptr ) {
	}
	g_OrderPool.IssueMoveTo( unit, 1.0f, 1.0f, 0.0f, false, false, ISSUE_QUEUE, false );
	EXPECT_EQ( Types( unit ), std::vector<int32_t>{ UNITORDER_IDLE } );

	// Filled in by hand, because MakeUnit expects Init to succeed and here it must fail: no record
	// is left for the resting order.
	FakeUnit &second = storage[1];
	second.slot = 1;
	second.handle = 101;
	fake.units.push_back( &second );
	EXPECT_FALSE( State( FakeUnits::AsUnit( &second ) )->Init( FakeUnits::AsUnit( &second ) ) );
	// A failed Init leaves the state blank, with no unit and state -1, not half set up.
	EXPECT_EQ( State( FakeUnits::AsUnit( &second ) )->unit, nullptr );
	EXPECT_EQ( State( FakeUnits::AsUnit( &second ) )->state, -1 );

	while ( g_SuborderPool.AllocSuborder() != nullptr ) {
	}
	EXPECT_EQ( g_SuborderPool.IssueIdleSuborder( unit, false, false, ISSUE_REPLACE, false, 0 ), nullptr );
}

TEST_F( OrdersTest, AccessorsFollowTheMemberTable ) {
	UnitOrder order{};
	order.type = UNITORDER_MOVE_TO_UNIT;
	// The same member lies at a different word for each type: Y is word 2 for a move to a unit and
	// word 1 for a plain move.
	order.SetDataY( 2.5f );
	EXPECT_EQ( order.data[2], Word( 2.5f ) );
	order.type = UNITORDER_MOVE;
	order.SetDataY( 4.0f );
	EXPECT_EQ( order.data[1], Word( 4.0f ) );
	order.type = UNITORDER_CONSTRUCT_BUILDING;
	order.data[3] = Word( 7.0f );
	order.data[4] = Word( 8.0f );
	// For this type X and Y are read from words 3 and 4.
	EXPECT_EQ( order.GetDataX(), 7.0f );
	EXPECT_EQ( order.GetDataY(), 8.0f );

	// Every table entry reaches a word inside the data area; types without members have none.
	for ( int32_t t = 0; t < NUM_UNITORDER_TYPES; t++ ) {
		for ( int32_t m = 0; m < NUM_ORDER_MEMBERS; m++ ) {
			// Getters and setters are looked up separately, since a type may allow reading a
			// member but not setting it, as with X of a construct order.
			for ( bool setter : { false, true } ) {
				int32_t w = UnitOrder::GetMemberWord( m, t, setter );
				// A matrix takes seven words and any other member one. A missing member answers
				// -1, which passes the bound check below without effect.
				int32_t span = m == ORDER_MEMBER_MATRIX ? 7 : 1;
				EXPECT_LE( w + span, UnitOrder::DATA_WORDS ) << t << " " << m;
				if ( t == 0 || t == 1 || t == 18 || t == 30 ) {
					EXPECT_EQ( w, -1 );
				}
			}
		}
	}
	for ( int32_t t = 0; t < NUM_UNITSUBORDER_TYPES; t++ ) {
		for ( int32_t m = 0; m < NUM_SUBORDER_MEMBERS; m++ ) {
			int32_t w = UnitSuborder::GetMemberWord( m, t );
			// Suborders are held to the number of words stored for their own type, a tighter limit
			// than one size for all.
			if ( w >= 0 ) {
				EXPECT_LE( w + ( m == SUBORDER_MEMBER_MATRIX ? 7 : 1 ), UnitSuborder::GetStoredWords( t ) ) << t << " " << m;
			}
		}
	}
}

TEST_F( OrdersTest, MatrixRoundTripKeepsRotationAndTranslation ) {
	// A unit quaternion, 0.36 + 0.64 = 1, so the rotation read back can be compared directly.
	const Q_Quaternion q( 0.6f, 0.0f, 0.0f, 0.8f );
	Q_Matrix		   m;
	m.SetRotationTranslation( q, Q_Vector( 3.0f, -4.0f, 5.0f ) );
	UnitOrder order{};
	order.type = UNITORDER_PLACE_WARPOST;
	order.SetDataMatrix( m );
	Q_Matrix	 back = order.GetDataMatrix();
	Q_Vector	 t;
	Q_Quaternion r;
	back.GetTranslation( t );
	back.GetQuaternion( r );
	EXPECT_FLOAT_EQ( t.x, 3.0f );
	EXPECT_FLOAT_EQ( t.y, -4.0f );
	EXPECT_FLOAT_EQ( t.z, 5.0f );
	// The rotation goes through a matrix and back to a quaternion, which rounds, so it gets a
	// tolerance.
	EXPECT_NEAR( r.w, q.w, 1e-4f );
	EXPECT_NEAR( r.z, q.z, 1e-4f );
}

TEST_F( OrdersTest, AccessorMismatchesAreFatal ) {
	UnitOrder order{};
	order.type = UNITORDER_CONSTRUCT_BUILDING;
	// EXPECT_DEATH runs its statement in a child process, so the fatal error does not end this
	// test and order can be used again below.
	EXPECT_DEATH( order.SetDataX( 1.0f ), "Trying to access invalid member X for order 12!" );
	order.type = UNITORDER_GUARD_LOCATION;
	EXPECT_DEATH( order.SetDataBaseObjectID( 1 ), "invalid member networkID for order 3!" );
	order.type = UNITORDER_IDLE;
	EXPECT_DEATH( order.GetDataBattleGear(), "invalid member Battle Gear for order 0!" );
	UnitSuborder sub{};
	sub.type = UNITSUBORDER_MOVE;
	EXPECT_DEATH( sub.GetDataMatrix(), "invalid member Matrix for suborder 4!" );
	EXPECT_DEATH( sub.GetDataCollisionFlags(), "invalid collision flags for suborder 4!" );
	sub.type = 30;
	EXPECT_DEATH( sub.ProcessSuborder(), "Unknown Suborder type!" );
}

TEST_F( OrdersTest, IssueModesShapeTheQueue ) {
	// queue before the issue (move orders O, idle I), new order, mode -> queue after
	struct Case {
		std::vector<int32_t> before; // 4 move, 0 idle at the tail
		int32_t				 fresh;
		int32_t				 mode;
		std::vector<int32_t> after;
	};
	// REPLACE empties the queue down to the resting order, or leaves just the new one when that is
	// idle itself. QUEUE puts the new order last but ahead of the resting order: 4, 0 becomes 4,
	// 17, 0. FRONT makes it the head. An unknown mode such as 3 changes nothing.
	const Case cases[] = {
		{ { 4, 10, 0 }, 17, ISSUE_REPLACE, { 17, 0 } },
		{ { 4, 10, 0 }, 0, ISSUE_REPLACE, { 0 } },
		{ { 0 }, 17, ISSUE_REPLACE, { 17, 0 } },
		{ { 0 }, 0, ISSUE_REPLACE, { 0 } },
		{ { 4, 0 }, 17, ISSUE_QUEUE, { 4, 17, 0 } },
		{ { 4, 0 }, 17, ISSUE_FRONT, { 17, 4, 0 } },
		{ { 4, 0 }, 17, 3, { 4, 0 } },
	};
	for ( const Case &c : cases ) {
		ResetAllUnitStates();
		Unit *unit = MakeUnit( 0 );
		// Issues one order fewer than the list has, since MakeUnit already supplied the resting
		// order at the tail.
		for ( size_t i = 0; i + 1 < c.before.size(); i++ ) {
			g_OrderPool.IssueMoveTo( unit, static_cast<float>( i ) * 10.0f, 0.0f, 0.0f, false, false, ISSUE_QUEUE, false );
			State( unit )->orders.GetHeadNode();
		}
		// Relabel the queued moves to the case's types (they carry no data that matters here).
		auto *n = State( unit )->orders.GetHeadNode();
		for ( size_t i = 0; i + 1 < c.before.size(); i++, n = n->next ) {
			n->data->type = c.before[i];
		}
		const uint32_t free = g_OrderPool.GetFreeCount();
		if ( c.fresh == 0 ) {
			// IssueIdle takes no mode, so the mode in these rows has no effect.
			g_OrderPool.IssueIdle( unit );
		} else {
			g_OrderPool.IssueBombard( unit, 1.0f, 1.0f, 2.0f, false, false, c.mode, false );
		}
		EXPECT_EQ( Types( unit ), c.after ) << "mode " << c.mode;
		// Free records plus queued ones must add up to the same total. With 4, 10, 0 replaced by
		// 17, 0 the queue shrinks from 3 to 2 and one more record is free.
		EXPECT_EQ( g_OrderPool.GetFreeCount() + Types( unit ).size(), free + c.before.size() ) << "no record lost";
	}
}

TEST_F( OrdersTest, TenOrdersRefuseModesZeroAndTwoButNotOne ) {
	Unit *unit = MakeUnit( 0 );
	// Nine bombards and the resting order make ten, the most a queue takes by adding.
	for ( int i = 0; i < 9; i++ ) {
		g_OrderPool.IssueBombard( unit, 1.0f, 1.0f, 1.0f, false, false, ISSUE_QUEUE, false );
	}
	ASSERT_EQ( State( unit )->GetOrderCount(), 10u );
	const uint32_t free = g_OrderPool.GetFreeCount();
	g_OrderPool.IssueBombard( unit, 1.0f, 1.0f, 1.0f, false, false, ISSUE_QUEUE, false );
	g_OrderPool.IssueBombard( unit, 1.0f, 1.0f, 1.0f, false, false, ISSUE_FRONT, false );
	EXPECT_EQ( State( unit )->GetOrderCount(), 10u );
	// A refused issue must not keep the record it may have taken.
	EXPECT_EQ( g_OrderPool.GetFreeCount(), free );
	// Replacing still works on a full queue, because it clears the old orders instead of adding to
	// them.
	g_OrderPool.IssueMoveTo( unit, 5.0f, 5.0f, 0.0f, false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_MOVE, UNITORDER_IDLE } ) );
}

TEST_F( OrdersTest, FinishingFilesWorkerUnderNewHeadsActivity ) {
	Unit *unit = MakeUnit( 0 );
	F( unit )->worker = true;
	g_OrderPool.IssueMineSupplies( unit, 5u, false, false, ISSUE_QUEUE, false );
	g_OrderPool.IssueBombard( unit, 1.0f, 1.0f, 1.0f, false, false, ISSUE_FRONT, false );
	// The queue was bombard, mine, idle. Finishing the bombard makes the mine order the head, and
	// the worker is filed under activity 2.
	State( unit )->FinishCurrentOrder( false );
	EXPECT_EQ( F( unit )->activity, 2 );
	// Pairs of order type and activity. Several types share an activity, for example 5 and 20 both
	// give 5.
	const std::pair<int32_t, int32_t> table[] = { { 5, 5 }, { 20, 5 }, { 12, 1 }, { 15, 1 }, { 13, 3 }, { 16, 2 }, { 4, 0 }, { 0, 0 } };
	for ( auto [type, activity] : table ) {
		EXPECT_EQ( UnitState::GetActivityForOrder( type ), activity ) << type;
	}
}

TEST_F( OrdersTest, StateQueries ) {
	UnitState s;
	struct Case {
		int32_t state, substate;
		bool	dead, incapacitated;
	};
	// In state 3 a corpse being struck, substate 4, is not dead but still incapacitated. In state
	// 4 it is the substate that decides: 2 is incapacitated, 3 is not.
	const Case cases[] = { { 3, 3, true, true }, { 3, 5, true, true }, { 3, 4, false, true }, { 4, 3, false, false }, { 4, 2, false, true }, { 12, 4, false, true }, { 0, 0, false, false } };
	for ( const Case &c : cases ) {
		s.state = c.state;
		s.substate = c.substate;
		EXPECT_EQ( s.IsDead(), c.dead ) << c.state << "/" << c.substate;
		EXPECT_EQ( s.IsIncapacitated(), c.incapacitated ) << c.state << "/" << c.substate;
	}
	Unit *unit = MakeUnit( 0 );
	State( unit )->state = 16;
	// A unit stunned by a hit, state 16, cannot be made passive until the stun is over.
	State( unit )->SetPassive();
	EXPECT_EQ( State( unit )->state, 16 );
	State( unit )->state = 8;
	EXPECT_DEATH( State( unit )->ProcessState(), "UNKNOWN STATE!" );
	State( unit )->state = 0;
	// Reset leaves the state without orders, so a query that needs a current order is fatal
	// afterwards.
	State( unit )->Reset();
	EXPECT_DEATH( State( unit )->IsRunning(), "Unit has no order!" );
}

TEST_F( OrdersTest, SuborderQueueModesAndFinish ) {
	Unit *unit = MakeUnit( 0 );
	// Mode 0 on an empty queue makes the suborder the head.
	ASSERT_NE( g_SuborderPool.IssueIdleSuborder( unit, false, false, ISSUE_QUEUE, false, 0 ), nullptr );
	EXPECT_EQ( SuborderTypes( unit ), std::vector<int32_t>{ 0 } );
	g_SuborderPool.IssueMoveSuborder( unit, Q_Vector( 1, 1, 0 ), false, false, ISSUE_QUEUE, false, 0 );
	EXPECT_EQ( SuborderTypes( unit ), ( std::vector<int32_t>{ 4, 0 } ) );
	UnitSuborder stray{};
	// It has the same type as the queue's head but is not in the queue, and finishing it must
	// remove nothing: the record counts, not the type.
	stray.type = 4;
	State( unit )->FinishSuborder( &stray );
	EXPECT_EQ( SuborderTypes( unit ), ( std::vector<int32_t>{ 4, 0 } ) );
	// A drop-load head is taken with the rest, without finish; the others are freed as well.
	UnitSuborder *drop = g_SuborderPool.IssueSuborder( UNITSUBORDER_DROP_LOAD, unit, false, false, ISSUE_FRONT, false, 0 );
	ASSERT_NE( drop, nullptr );
	const uint32_t free = g_SuborderPool.GetFreeCount();
	g_SuborderPool.IssueIdleSuborder( unit, false, false, ISSUE_REPLACE, false, 0 );
	EXPECT_EQ( SuborderTypes( unit ), std::vector<int32_t>{ 0 } );
	// The queue held drop, move and idle. All three go back to the pool and the new idle takes
	// one, so two more are free than before.
	EXPECT_EQ( g_SuborderPool.GetFreeCount(), free + 3 - 1 );
}

TEST_F( OrdersTest, RunOrdersHandsOverUntilATypeRepeats ) {
	Unit *unit = MakeUnit( 0 );
	// This handler finishes the move in the same step, so the step can go on to the next suborder.
	// TearDown resets the handlers.
	g_UnitSuborderHandlers.process[UNITSUBORDER_MOVE] = FinishAtOnce;
	g_SuborderPool.IssueIdleSuborder( unit, false, false, ISSUE_REPLACE, false, 0 );
	g_SuborderPool.IssueMoveSuborder( unit, Q_Vector( 1, 1, 0 ), false, false, ISSUE_FRONT, false, 0 );
	g_SuborderPool.IssueMoveSuborder( unit, Q_Vector( 2, 1, 0 ), false, false, ISSUE_FRONT, false, 0 );
	// The first move finishes and the next head is a move as well. A type that already ran in this
	// step ends the step, so one move and the idle remain. The following step finishes that move
	// and goes on to run the idle.
	State( unit )->ProcessState();
	EXPECT_EQ( SuborderTypes( unit ), ( std::vector<int32_t>{ 4, 0 } ) ) << "the second move waits for the next step";
	State( unit )->ProcessState();
	EXPECT_EQ( SuborderTypes( unit ), std::vector<int32_t>{ 0 } );
	EXPECT_TRUE( State( unit )->GetCurrentSuborder()->hasRun );
}

TEST_F( OrdersTest, AnimationLockRules ) {
	Unit		 *unit = MakeUnit( 0 );
	UnitState	 *state = State( unit );
	UnitSuborder *a = g_SuborderPool.IssueSuborder( UNITSUBORDER_ATTACK_UNIT, unit, false, false, ISSUE_REPLACE, false, 0 );
	F( unit )->animation = 12;
	// Playing 24 for the attack locks the animation, and the lock remembers the attack's pool
	// index as its owner.
	state->RequestAnimation( 24, false );
	EXPECT_TRUE( state->animationLocked );
	EXPECT_EQ( state->lockSuborderIndex, a->poolIndex );
	state->RequestAnimation( 23, false );
	EXPECT_EQ( F( unit )->animation, 23 ) << "the owner of the lock plays what it likes";
	// The new move is in front, so requests now come from it and not from the owner of the lock.
	UnitSuborder *b = g_SuborderPool.IssueSuborder( UNITSUBORDER_MOVE, unit, false, false, ISSUE_FRONT, false, 0 );
	ASSERT_NE( b, nullptr );
	state->RequestAnimation( 35, false );
	EXPECT_EQ( F( unit )->animation, 23 ) << "another suborder cannot cut the attack";
	// Once the locked animation is over the lock no longer holds, so the same request succeeds and
	// clears it.
	F( unit )->animationFinished = true;
	state->RequestAnimation( 35, false );
	EXPECT_EQ( F( unit )->animation, 35 );
	EXPECT_FALSE( state->animationLocked );

	// Without a suborder: held (index -1) while locked and running.
	state->FreeAllSuborders();
	state->SetAnimationLock( true, -1 );
	F( unit )->animation = 24;
	EXPECT_TRUE( state->IsAnimationLockHeld( -1 ) );
	EXPECT_TRUE( state->IsAnimationLockHeld( 9 ) == false ) << "rule 2: no owner index, nothing held for a suborder";
	// With suborder 4 as owner the lock does not hold against 4 itself, but it does against any
	// other index, here 5.
	state->SetAnimationLock( true, 4 );
	EXPECT_FALSE( state->IsAnimationLockHeld( 4 ) );
	EXPECT_TRUE( state->IsAnimationLockHeld( 5 ) );
	F( unit )->animationFinished = true;
	EXPECT_FALSE( state->IsAnimationLockHeld( 5 ) );
	// Asking about the lock also releases it when the animation is over, so IsAnimationLockHeld is
	// not a pure query.
	EXPECT_EQ( state->lockSuborderIndex, -1 );
}

TEST_F( OrdersTest, ChainCollectsNearestEnemiesOnce ) {
	Unit *shooter = MakeUnit( 0, 0 );
	Unit *first = MakeUnit( 1, 1 );
	Unit *near = MakeUnit( 2, 1 );
	Unit *ally = MakeUnit( 3, 0 );
	// From the first target at 10, the ally at 11 is nearer than the enemy at 12 but is passed
	// over; 12 is 2 away and within the hop of 3. A count of 3 would allow one more, but no new
	// enemy is left.
	F( first )->position = Q_Vector( 10, 0, 0 );
	F( near )->position = Q_Vector( 12, 0, 0 );
	F( ally )->position = Q_Vector( 11, 0, 0 );
	fake.chainCount = 3;
	fake.chainReach = 20.0f;
	fake.chainHop = 3.0f;
	State( shooter )->BuildChain( first, 0 );
	EXPECT_EQ( State( shooter )->GetChainCount(), 2u ) << "the second hop finds no one new within reach";
	Q_List<Unit>::Node *it = nullptr;
	EXPECT_EQ( State( shooter )->GetFirstChainTarget( &it ), first );
	EXPECT_EQ( State( shooter )->GetNextChainTarget( &it ), near );
	State( shooter )->ClearChain();
	// Even with a count of 0 the first target itself goes into the chain.
	fake.chainCount = 0;
	State( shooter )->BuildChain( first, 0 );
	EXPECT_EQ( State( shooter )->GetChainCount(), 1u );
}

TEST_F( OrdersTest, AutoEngageRunsOnItsCheckSlotAfterTheFirstSecond ) {
	Unit *unit = MakeUnit( 0, 0 );
	Unit *enemy = MakeUnit( 1, 1 );
	F( unit )->checkSlot = 3;
	F( unit )->target = F( enemy )->handle;
	int engaged = 0;
	// The counter equals the check slot on steps 3, 8, 13 and 18. Steps 3 and 8 fall at 300 and
	// 800 ms, before the first second is over, so 13 and 18 remain.
	for ( uint32_t step = 0; step < 20; step++ ) {
		SetTime( step * 100u );
		fake.stepCounter = static_cast<int32_t>( step % 5 );
		// Clears the pursuit from an earlier step, which would otherwise be counted again.
		State( unit )->FreeAllSuborders();
		State( unit )->ProcessState();
		if ( State( unit )->HasSuborderOfType( UNITSUBORDER_PURSUE_UNIT ) ) {
			EXPECT_EQ( fake.stepCounter, 3 );
			EXPECT_GE( step * 100u, 1000u );
			engaged++;
		}
	}
	EXPECT_EQ( engaged, 2 ) << "steps 13 and 18";
}

TEST_F( OrdersTest, IdleUnitEngagesThenWalksBack ) {
	Unit *unit = MakeUnit( 0, 0 );
	Unit *enemy = MakeUnit( 1, 1 );
	F( unit )->position = Q_Vector( 4, 5, 0 );
	F( unit )->target = F( enemy )->handle;
	SetTime( 2000 );
	State( unit )->ProcessState();
	// The pursuit comes first and behind it a move back to where the unit stood, 4, 5. The move
	// carries AUTO_SUBORDER_INDEX because no order asked for it.
	ASSERT_EQ( SuborderTypes( unit ), ( std::vector<int32_t>{ UNITSUBORDER_PURSUE_UNIT, UNITSUBORDER_MOVE } ) );
	UnitSuborder *back = State( unit )->GetSuborderAfter( State( unit )->GetCurrentSuborder() );
	EXPECT_EQ( back->GetDataX(), 4.0f );
	EXPECT_EQ( back->GetDataY(), 5.0f );
	EXPECT_EQ( back->orderIndex, AUTO_SUBORDER_INDEX );
	// Already after that enemy: nothing more is issued.
	State( unit )->ProcessState();
	EXPECT_EQ( State( unit )->GetSuborderCount(), 2u );
	// An order that ignores enemies engages nobody.
	State( unit )->FreeAllSuborders();
	State( unit )->GetCurrentOrder()->ignoreEnemies = true;
	State( unit )->ProcessState();
	EXPECT_EQ( State( unit )->GetSuborderCount(), 0u );
}

TEST_F( OrdersTest, FleeDestinationComesFromStreamSeven ) {
	Unit *creature = MakeUnit( 0, 9 );
	Unit *threat = MakeUnit( 1, 0 );
	F( creature )->spawner = true;
	F( creature )->position = Q_Vector( 10, 10, 0 );
	F( threat )->position = Q_Vector( 7, 6, 0 );
	F( creature )->threat = F( threat )->handle;
	State( creature )->ReplaceOrders( g_OrderPool.AllocOrder() ); // nothing special: replaced below
	ResetAllUnitStates();
	// spawner was set after MakeUnit had chosen a resting order, so the states are reset and the
	// unit is initialised again to get the spawned one.
	ASSERT_TRUE( State( creature )->Init( creature ) );
	ASSERT_EQ( State( creature )->GetCurrentOrderType(), UNITORDER_SPAWNED_IDLE );
	ReseedGameRandom( 4242 );
	// A second generator with the same seed predicts the draws. The order matters: the first goes
	// to z, the second to y and the third to x, so an extra draw before them would shift the
	// destination.
	Q_Random expected;
	expected.Seed( 4242 );
	const float r1 = expected.GetFloatInRange( -0.2f, 0.2f );
	const float r2 = expected.GetFloatInRange( -0.2f, 0.2f );
	const float r3 = expected.GetFloatInRange( -0.2f, 0.2f );
	// Points from the threat to the creature: 10 - 7 = 3 and 10 - 6 = 4, about 0.6, 0.8 after
	// normalising. With offsets up to 0.2 and a distance of 10, x ends between 14 and 18 and y
	// between 16 and 20. FastNormalize may round, so the expected value uses the same call.
	Q_Vector	dir( 3.0f, 4.0f, 0.0f );
	dir.FastNormalize();
	SetTime( 1500 );
	State( creature )->ProcessState();
	UnitSuborder *move = State( creature )->GetCurrentSuborder();
	ASSERT_NE( move, nullptr );
	EXPECT_EQ( move->type, UNITSUBORDER_MOVE );
	EXPECT_FLOAT_EQ( move->GetDataX(), 10.0f + ( dir.x + r3 ) * 10.0f );
	EXPECT_FLOAT_EQ( move->GetDataY(), 10.0f + ( dir.y + r2 ) * 10.0f );
	EXPECT_FLOAT_EQ( move->GetDataZ(), 2.0f ) << "ground height, r1 only moves the discarded z";
	(void)r1;
	EXPECT_TRUE( move->run );
	EXPECT_TRUE( move->ignoreEnemies );
}

TEST_F( OrdersTest, CarriedLoadRule ) {
	struct Case {
		int32_t order;
		float	food, ore;
		bool	drops;
	};
	// Harvesting keeps food and drops ore, mining keeps ore and drops food, a move keeps its load,
	// and a bombard drops it.
	const Case cases[] = {
		{ UNITORDER_HARVEST, 0.0f, 3.0f, true },
		{ UNITORDER_HARVEST, 3.0f, 0.0f, false },
		{ UNITORDER_MINE_SUPPLIES, 3.0f, 0.0f, true },
		{ UNITORDER_MINE_SUPPLIES, 0.0f, 3.0f, false },
		{ UNITORDER_MOVE, 3.0f, 0.0f, false },
		{ UNITORDER_BOMBARD, 0.0f, 1.0f, true },
	};
	for ( const Case &c : cases ) {
		ResetAllUnitStates();
		fake.units.clear();
		// A new FakeUnit sets the drop counter back to 0, as the same slot is used for each case.
		storage[0] = FakeUnit();
		Unit *unit = MakeUnit( 0 );
		F( unit )->food = c.food;
		F( unit )->ore = c.ore;
		if ( c.order == UNITORDER_HARVEST ) {
			g_OrderPool.IssueHarvestBuilding( unit, 5u, true, false, ISSUE_REPLACE, false );
		} else if ( c.order == UNITORDER_MINE_SUPPLIES ) {
			g_OrderPool.IssueMineSupplies( unit, 5u, true, false, ISSUE_REPLACE, false );
		} else if ( c.order == UNITORDER_MOVE ) {
			g_OrderPool.IssueMoveTo( unit, 1, 1, 0, true, false, ISSUE_REPLACE, false );
		} else {
			g_OrderPool.IssueBombard( unit, 1, 1, 1, true, false, ISSUE_REPLACE, false );
		}
		State( unit )->ProcessState();
		EXPECT_EQ( F( unit )->drops, c.drops ? 1 : 0 ) << c.order << " food " << c.food;
	}
}

TEST_F( OrdersTest, RunningReplacementOfAnotherTypeDropsTheLoad ) {
	Unit *unit = MakeUnit( 0 );
	F( unit )->food = 2.0f;
	g_OrderPool.IssueHarvestBuilding( unit, 5u, false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueMoveTo( unit, 1, 1, 0, false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( F( unit )->drops, 0 ) << "a walking replacement keeps the load";
	// No ProcessState runs in this test, so the load is dropped while the order is being issued.
	g_OrderPool.IssueBombard( unit, 1, 1, 1, false, true, ISSUE_REPLACE, false );
	EXPECT_EQ( F( unit )->drops, 1 );
}

TEST_F( OrdersTest, RepeatedMoveReplacesThroughAnAbort ) {
	struct Case {
		uint32_t later;
		float	 dx, dy;
		bool	 repeat;
	};
	// A move counts as a repeat up to 2000 ms after the last one and up to 1 unit away, both
	// limits included: 2000 ms with an offset of 1.0 repeats, while 2001 ms or an offset of 1.1
	// does not.
	const Case cases[] = { { 1500, 0.9f, 0.1f, true }, { 2000, 0.0f, 1.0f, true }, { 2001, 0.9f, 0.1f, false }, { 1500, 1.1f, 0.0f, false } };
	for ( const Case &c : cases ) {
		ResetAllUnitStates();
		fake.units.clear();
		Unit *unit = MakeUnit( 0 );
		int	  finishes = 0;
		g_UnitOrderHandlers.finish[UNITORDER_MOVE] = []( UnitOrder & ) {};
		SetTime( 1000 );
		g_OrderPool.IssueMoveTo( unit, 5.0f, 5.0f, 0.0f, false, false, ISSUE_REPLACE, false );
		const int32_t first = State( unit )->GetCurrentOrder()->poolIndex;
		// The first issue may have released marks of its own, so the count starts again here.
		F( unit )->markReleases = 0;
		SetTime( 1000 + c.later );
		g_OrderPool.IssueMoveTo( unit, 5.0f + c.dx, 5.0f + c.dy, 0.0f, false, false, ISSUE_REPLACE, false );
		EXPECT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_MOVE, UNITORDER_IDLE } ) );
		// The queue looks the same either way; the different pool index proves that a new record
		// took the place of the old one.
		EXPECT_NE( State( unit )->GetCurrentOrder()->poolIndex, first );
		EXPECT_EQ( F( unit )->markReleases, c.repeat ? 0 : 3 ) << "a repeat stops before the marks are released";
		(void)finishes;
	}
}

TEST_F( OrdersTest, PatrolRoute ) {
	Unit *unit = MakeUnit( 0 );
	F( unit )->position = Q_Vector( 1, 1, 0 );
	g_OrderPool.IssuePatrol( unit, 10.0f, 0.0f, 0.0f, false, ISSUE_QUEUE, false );
	EXPECT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_PATROL, UNITORDER_IDLE } ) ) << "an empty route starts a patrol";
	// The second patrol extends the route of the order already running, so no further order is
	// queued.
	g_OrderPool.IssuePatrol( unit, 20.0f, 0.0f, 0.0f, false, ISSUE_QUEUE, false );
	EXPECT_EQ( State( unit )->GetOrderCount(), 2u );
	std::vector<float> xs;
	for ( auto *n = F( unit )->route.GetHeadNode(); n != nullptr; n = n->next ) {
		xs.push_back( n->data.x );
	}
	// The unit's own place, x = 1, closes the route, and the later point 20 stands ahead of it.
	EXPECT_EQ( xs, ( std::vector<float>{ 10.0f, 20.0f, 1.0f } ) );
	EXPECT_FALSE( State( unit )->GetCurrentOrder()->ignoreEnemies );
}

// Points from commands: one that is not a finite number issues nothing; a point far off the ground is brought
// within one ground's size of it, and one nearer is kept (the ground here 64 by 32).
TEST_F( OrdersTest, PointOrdersRefuseNonFinitePointsAndKeepTheRestOnTheGround ) {
	fake.groundWidth = 64.0f;
	fake.groundHeight = 32.0f;
	using Issue = void ( * )( Unit *, float, float );
	struct Kind {
		const char *name;
		int32_t		type;
		Issue		issue;
	};
	const Kind kinds[] = {
		{ "move", UNITORDER_MOVE, []( Unit *u, float x, float y ) { g_OrderPool.IssueMoveTo( u, x, y, 0.0f, false, false, ISSUE_REPLACE, false ); } },
		{ "guard", UNITORDER_GUARD_LOCATION,
		  []( Unit *u, float x, float y ) { g_OrderPool.IssueGuardLocation( u, x, y, 0.0f, false, false, ISSUE_REPLACE, false ); } },
		{ "attack ground", UNITORDER_ATTACK_GROUND,
		  []( Unit *u, float x, float y ) { g_OrderPool.IssueAttackGround( u, Q_Vector( x, y, 0.0f ), false, false, ISSUE_REPLACE, false ); } },
		{ "patrol", UNITORDER_PATROL, []( Unit *u, float x, float y ) { g_OrderPool.IssuePatrol( u, x, y, 0.0f, false, ISSUE_REPLACE, false ); } },
		{ "group move", UNITORDER_GROUP_MOVE,
		  []( Unit *u, float x, float y ) { g_OrderPool.IssueGroupMove( u, 1u, x, y, 0.0f, false, false, ISSUE_REPLACE, false ); } },
		{ "bombard", UNITORDER_BOMBARD, []( Unit *u, float x, float y ) { g_OrderPool.IssueBombard( u, x, y, 3.0f, false, false, ISSUE_REPLACE, false ); } },
	};
	struct Point {
		float x, y;
		bool  issued;
		float atX, atY;
	};
	// With a ground of 64 by 32, x may lie from -64 to 128 and y from -32 to 64, so 1e30 becomes
	// 128 or 64 and -1e30 becomes -64. Each axis is handled by itself: y = 5 survives next to a
	// clamped x. 70, -3 is off the ground but in range and stays. One bad coordinate is enough to
	// refuse the point.
	const Point points[] = {
		{ 10.0f, 20.0f, true, 10.0f, 20.0f },
		{ 1e30f, 1e30f, true, 128.0f, 64.0f },
		{ -1e30f, 5.0f, true, -64.0f, 5.0f },
		{ 70.0f, -3.0f, true, 70.0f, -3.0f },
		{ NAN, 5.0f, false, 0.0f, 0.0f },
		{ 5.0f, INFINITY, false, 0.0f, 0.0f },
		{ -INFINITY, -INFINITY, false, 0.0f, 0.0f },
	};
	for ( const Kind &k : kinds ) {
		for ( const Point &p : points ) {
			SCOPED_TRACE( std::string( k.name ) + " at " + std::to_string( p.x ) + ", " + std::to_string( p.y ) );
			ResetAllUnitStates();
			fake.units.clear();
			// The route belongs to the fake unit and outlives a state reset, so the next patrol
			// would add to the previous point's route.
			storage[0].route.Clear();
			Unit *unit = MakeUnit( 0 );
			k.issue( unit, p.x, p.y );
			if ( !p.issued ) {
				EXPECT_EQ( Types( unit ), std::vector<int32_t>{ UNITORDER_IDLE } );
				continue;
			}
			ASSERT_EQ( Types( unit ).front(), k.type );
			const UnitOrder *o = State( unit )->GetCurrentOrder();
			EXPECT_EQ( o->GetDataX(), p.atX );
			EXPECT_EQ( o->GetDataY(), p.atY );
		}
	}
	ResetAllUnitStates();
	fake.units.clear();
	Unit *unit = MakeUnit( 0 );
	// Facing a position is checked for its refusal alone: a NaN leaves the unit with its resting
	// order.
	g_OrderPool.IssueFacePositionTo( unit, NAN, 1.0f, ISSUE_REPLACE, false );
	EXPECT_EQ( Types( unit ), std::vector<int32_t>{ UNITORDER_IDLE } );
}

TEST_F( OrdersTest, StaleTargetsIssueNothing ) {
	Unit *unit = MakeUnit( 0 );
	// No unit has handle 9999 and object 5 is not alive, so these three issues leave the queue
	// alone; object 777 is alive, and its ram attack goes through.
	g_OrderPool.IssueAttackUnit( unit, 9999u, false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueHatchEggSac( unit, 9999u, false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueRamAttack( unit, 5u, false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( Types( unit ), std::vector<int32_t>{ UNITORDER_IDLE } );
	g_OrderPool.IssueRamAttack( unit, 777u, false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_RAM_ATTACK, UNITORDER_IDLE } ) );
	// A battle-gear issue with an unknown mode returns its record but has released the marks.
	F( unit )->markReleases = 0;
	const uint32_t free = g_OrderPool.GetFreeCount();
	g_OrderPool.IssueBattleGearActivate( unit, 1, 3, false );
	EXPECT_EQ( g_OrderPool.GetFreeCount(), free );
	// The marks are released before the mode is looked at, so an issue that comes to nothing still
	// has this effect on the unit.
	EXPECT_EQ( F( unit )->markReleases, 2 );
}

TEST_F( OrdersTest, SaveRecordRoundTripAndRefusals ) {
	Unit *unit = MakeUnit( 0 );
	Unit *other = MakeUnit( 1, 1 );
	// Fills each part the record has to carry: an order with a target, a suborder, a chain target
	// and an animation lock.
	g_OrderPool.IssueAttackUnit( unit, F( other )->handle, false, true, ISSUE_QUEUE, true );
	g_SuborderPool.IssueMoveSuborder( unit, Q_Vector( 3, 4, 5 ), false, true, ISSUE_REPLACE, false, 7 );
	State( unit )->AddChainTarget( other );
	State( unit )->SetAnimationLock( true, 2 );

	StateHash before;
	State( unit )->AddToStateHash( before );

	std::vector<uint8_t> record;
	ASSERT_TRUE( State( unit )->WriteToBytes( record ) );
	// Read takes its records from the pool by their saved index, so those the unit still holds
	// must be freed first.
	State( unit )->Reset();
	{
		Q_ByteReader reader( record.data(), static_cast<uint32_t>( record.size() ) );
		ASSERT_TRUE( State( unit )->Read( reader, unit ) );
	}
	StateHash after;
	State( unit )->AddToStateHash( after );
	EXPECT_EQ( before.Get(), after.Get() );
	EXPECT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_ATTACK_UNIT, UNITORDER_IDLE } ) );
	EXPECT_EQ( State( unit )->GetChainCount(), 1u );

	// Reading it again fails: its records are in use; nothing is linked and no record is lost.
	UnitState	  &spare = g_UnitStates[5];
	const uint32_t free = g_OrderPool.GetFreeCount();
	{
		Q_ByteReader reader( record.data(), static_cast<uint32_t>( record.size() ) );
		// A failed read has to give back whatever it took before it met the record in use, which
		// the free count below confirms.
		EXPECT_FALSE( spare.Read( reader, unit ) );
	}
	EXPECT_EQ( spare.GetOrderCount(), 0u );
	EXPECT_EQ( g_OrderPool.GetFreeCount(), free );
	// Every truncation is refused.
	State( unit )->Reset();
	// Tries each prefix of the record, from empty to one byte short. The unit was reset above, so
	// its records are free and the cut alone is the reason for the refusal.
	for ( size_t cut = 0; cut < record.size(); cut++ ) {
		Q_ByteReader reader( record.data(), static_cast<uint32_t>( cut ) );
		ASSERT_FALSE( spare.Read( reader, unit ) ) << cut;
	}
	// The other unit still holds its orders, so the pool is full except for those: the many failed
	// reads kept nothing.
	EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) - State( other )->GetOrderCount() );
	// A pool index out of range or a bad type is refused.
	std::vector<uint8_t> bad = record;
	const uint32_t		 huge = 20000;
	// Offset 24 depends on the layout of the record, so a change to the fields before it means
	// adjusting this number.
	std::memcpy( &bad[24], &huge, 4 );
	Q_ByteReader reader( bad.data(), static_cast<uint32_t>( bad.size() ) );
	EXPECT_FALSE( spare.Read( reader, unit ) );
}

// The suborder types whose unit keeps its sight still: exactly the listed ones, none outside the type range.
TEST( UnitSuborderTypes, SightStationaryTypesAreTheListedOnes ) {
	const std::vector<int32_t> stationary = { 0, 1, 10, 11, 12, 13, 14, 15, 17, 19 };
	// The range goes past 32 on both sides, so a lookup that wrapped modulo 32 would take 32 or
	// -32 for type 0 and fail here.
	for ( int32_t t = -40; t < 80; t++ ) {
		const bool listed = std::find( stationary.begin(), stationary.end(), t ) != stationary.end();
		EXPECT_EQ( UnitSuborder::IsSightStationary( t ), listed ) << t;
	}
	// The extreme values must be refused by the range check as well, without overflow in the
	// arithmetic.
	EXPECT_FALSE( UnitSuborder::IsSightStationary( INT32_MIN ) );
	EXPECT_FALSE( UnitSuborder::IsSightStationary( INT32_MAX ) );
}
