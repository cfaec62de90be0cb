/*
 * Steps script unit generators on the combat world and checks their unit counts, the orders they
 * give, their share of the state hash and their saved bytes. A test creates a generator, starts it
 * and calls Run, which moves the clock and then updates the generators, so a unit appears on the
 * step its time comes due. Orders leave through g_UnitLinkServices, whose functions write them to
 * a shared log that tests clear before the steps they examine. SetUp and TearDown reset the
 * generators around each test, so ids count from 0 again.
 */
#include <vector>

#include "CombatFixture.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "units/ScriptUnitGenerators.h"
#include "units/UnitLinkServices.h"

namespace {

// One logged order. Units are held as handle words, so an entry can still be compared after its
// unit is gone. Fields that a kind does not use are 0: a move has no target and an attack has no
// position.
struct IssuedOrder {
	uint32_t unit;
	int32_t	 kind; // 0 move, 1 attack unit, 2 attack building
	float	 x, y;
	uint8_t	 first, second;
	// 1 replaces the unit's orders and 0 queues behind them.
	int32_t	 mode;
	uint32_t target;

	// Compares the floats exactly, which works because waypoint coordinates are expected to arrive
	// unchanged.
	bool operator==( const IssuedOrder &o ) const {
		return unit == o.unit && kind == o.kind && x == o.x && y == o.y && first == o.first && second == o.second && mode == o.mode &&
			   target == o.target;
	}
};

std::vector<IssuedOrder> s_Orders;

} // namespace

// Generators on the combat world: units of the soldier type for player 0, the orders they get logged.
class GeneratorFixture : public CombatFixture {
protected:
	const Q_Vector point = Q_Vector( 30.0f, 30.0f, 0.0f, 1.0f );

	// The link services are emptied before the two logging functions go in, so a test that needs
	// another one, such as hasOrderOfType, sets it itself.
	void SetUp() override {
		CombatFixture::SetUp();
		s_Orders.clear();
		g_UnitLinkServices = {};
		// The unnamed float and the last byte are not logged, so no test here depends on them.
		g_UnitLinkServices.issueMoveTo = []( Unit *u, float x, float y, float, uint8_t a, uint8_t b, int32_t mode, uint8_t ) {
			s_Orders.push_back( { u->GetObjectHandle().word, 0, x, y, a, b, mode, 0 } );
		};
		g_UnitLinkServices.issueAttackUnit = []( Unit *u, Unit *t, uint8_t a, uint8_t b, int32_t mode, uint8_t ) {
			s_Orders.push_back( { u->GetObjectHandle().word, 1, 0.0f, 0.0f, a, b, mode, t->GetObjectHandle().word } );
		};
		SetUpUnitGenerators();
	}

	// The generators hold handles of units in the combat world, so they are reset before that
	// world is taken down.
	void TearDown() override {
		ResetUnitGenerators();
		g_UnitLinkServices = {};
		CombatFixture::TearDown();
	}

	// Steps (clock, then the generators) until t has passed ms; the counts of the generator's units after each.
	std::vector<uint32_t> Run( int32_t id, uint32_t ms ) {
		// Entry k is the count after step k + 1, so 4100 ms gives 41 entries, the last at index
		// 40. The update runs all generators, while the counts are those of id alone.
		std::vector<uint32_t> counts;
		for ( uint32_t i = 0; i < ms / 100; i++ ) {
			Step();
			UpdateUnitGenerators( g_GameClock.GetGameTime() );
			counts.push_back( GetUnitGenerator( id )->GetUnitCount() );
		}
		return counts;
	}

	// Deletes generator units (head first) until n are left.
	void KeepUnits( int32_t id, uint32_t n ) {
		// The unit is deleted before its node because the handle is read from that node. Removing
		// the node by hand lowers the count at once, without waiting for a generator update.
		UnitGenerator *g = GetUnitGenerator( id );
		while ( g->GetUnitCount() > n ) {
			g_UnitManager.DeleteUnit( g_UnitManager.GetUnitByHandleWord( g->units.GetHeadNode()->data ) );
			g->units.RemoveFirst();
		}
	}
};

TEST_F( GeneratorFixture, LowTwoHighFiveMakesOnePerIntervalUntilFiveAndRestartsBelowTwo ) {
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 7, 1.0f, 2, 5 );
	ASSERT_EQ( id, 0 );
	EXPECT_EQ( GetUnitGenerator( id )->interval, 1000u );
	EXPECT_EQ( GetUnitGenerator( id )->creationWord, 7u );
	EXPECT_EQ( Run( id, 2000 ), std::vector<uint32_t>( 20, 0 ) ); // stopped until started
	UnitGeneratorStart( id );
	// Starting at step 1 with an interval of 1000 ms puts the units at steps 11, 21, 31, 41 and
	// 51, which are indexes 10 to 50.
	const std::vector<uint32_t> counts = Run( id, 6000 );
	// generation starts at the first step; the first unit one interval later, then one per interval
	const std::vector<uint32_t> expected = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
											 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 };
	EXPECT_EQ( counts, expected );
	// Reaching the high count switches generation off; it stays off until the count falls below
	// the low one.
	EXPECT_FALSE( GetUnitGenerator( id )->generating );
	KeepUnits( id, 2 );
	EXPECT_EQ( Run( id, 3000 ), std::vector<uint32_t>( 30, 2 ) ); // two still live: nothing happens
	KeepUnits( id, 1 );
	// Generation restarts on the first step with one unit left, so four more arrive at indexes 10,
	// 20, 30 and 40. That is why the run takes 4100 ms and not 4000.
	const std::vector<uint32_t> again = Run( id, 4100 );
	EXPECT_EQ( again[8], 1u );
	EXPECT_EQ( again[10], 2u );
	EXPECT_EQ( again.back(), 5u );
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		EXPECT_EQ( u->GetPlayer(), 0 );
		// 400 is a distance of 20 from the point, squared.
		EXPECT_LE( ( u->position.x - 30.0f ) * ( u->position.x - 30.0f ) + ( u->position.y - 30.0f ) * ( u->position.y - 30.0f ), 400.0f );
	}
}

TEST_F( GeneratorFixture, LowZeroNeverStartsAndStopForgetsTheUnits ) {
	// Generation starts when the count is below the low one, and no count is below 0. The 3
	// seconds would have been time enough for all five units at one per half second.
	const int32_t idle = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.5f, 0, 5 );
	UnitGeneratorStart( idle );
	EXPECT_EQ( Run( idle, 3000 ).back(), 0u );

	// With both counts at 3, the units come 0.5, 1.0 and 1.5 seconds after the first step, within
	// the 2 seconds run.
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.5f, 3, 3 );
	UnitGeneratorStart( id );
	EXPECT_EQ( Run( id, 2000 ).back(), 3u );
	// Stopping empties the generator's list and clears its next creation time, but deletes no
	// unit.
	UnitGeneratorStop( id );
	EXPECT_EQ( GetUnitGenerator( id )->GetUnitCount(), 0u );
	EXPECT_EQ( GetUnitGenerator( id )->nextCreationTime, UnitGenerator::NONE );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 3u ); // the units stay in the world
	UnitGeneratorStart( id );
	EXPECT_EQ( Run( id, 2000 ).back(), 3u ); // counted from 0 again: three new ones
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 6u );
}

TEST_F( GeneratorFixture, AStepFarBehindCatchesUpOnePerIntervalUpToTheHighCount ) {
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 2, 4 );
	UnitGeneratorStart( id );
	Run( id, 100 ); // generation begins at this step's time
	// Steps the clock alone. Run would update the generators on every step, and no backlog could
	// build up.
	for ( int i = 0; i < 25; i++ ) {
		Step();
	}
	// Units fall due 1.0 and 2.0 seconds after the start and the third at 3.0, so 2.3 seconds
	// yields two, both made in this single call.
	UpdateUnitGenerators( g_GameClock.GetGameTime() - 200 ); // 2.3 s behind the time base: two units
	EXPECT_EQ( GetUnitGenerator( id )->GetUnitCount(), 2u );
	for ( int i = 0; i < 100; i++ ) {
		Step();
	}
	UpdateUnitGenerators( g_GameClock.GetGameTime() ); // ten intervals more, but only up to four
	EXPECT_EQ( GetUnitGenerator( id )->GetUnitCount(), 4u );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 4u );
}

TEST_F( GeneratorFixture, WalkModeSendsNewUnitsAlongTheWaypointsAppendedOrReplaced ) {
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 1, 2 );
	// The last argument chooses between replacing the waypoint list (false) and appending to it
	// (true), so the generator now holds two waypoints.
	UnitGeneratorSetModeMoveWaypoint( id, Q_Vector( 40.0f, 30.0f, 0.0f ), 1, 2, false );
	UnitGeneratorSetModeMoveWaypointOnBuilding( id, Q_Vector( 40.0f, 40.0f, 0.0f ), 3, 4, true );
	UnitGeneratorStart( id );
	// Eleven steps: one to begin generation and ten for the interval, just enough for the first
	// unit.
	Run( id, 1100 );
	ASSERT_EQ( GetUnitGenerator( id )->GetUnitCount(), 1u );
	const uint32_t first = GetUnitGenerator( id )->units.GetHeadNode()->data;
	// option bytes B then A; the first waypoint replaces the orders, the next queues
	EXPECT_EQ( s_Orders, ( std::vector<IssuedOrder>{ { first, 0, 40.0f, 30.0f, 2, 1, 1, 0 }, { first, 0, 40.0f, 40.0f, 4, 3, 0, 0 } } ) );
	s_Orders.clear();
	// Replaces both earlier waypoints. The mode is applied to units as they are created, so the
	// second unit gets this one waypoint and the first gets no new order.
	UnitGeneratorSetModeMoveWaypoint( id, Q_Vector( 10.0f, 10.0f, 0.0f ), 5, 6, false );
	Run( id, 1000 );
	ASSERT_EQ( GetUnitGenerator( id )->GetUnitCount(), 2u );
	const uint32_t second = GetUnitGenerator( id )->units.GetHeadNode()->next->data;
	EXPECT_EQ( s_Orders, ( std::vector<IssuedOrder>{ { second, 0, 10.0f, 10.0f, 6, 5, 1, 0 } } ) ); // the first keeps its orders
}

TEST_F( GeneratorFixture, DefendCallsBackOnlyIdleUnitsOutsideTheRadiusWhileNoneIsAttacked ) {
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.1f, 3, 3 );
	UnitGeneratorStart( id );
	// Generation begins at step 1 and the units come at steps 2, 3 and 4.
	Run( id, 500 );
	UnitGenerator *g = GetUnitGenerator( id );
	ASSERT_EQ( g->GetUnitCount(), 3u );
	UnitGeneratorSetModeDefendWaypoint( id, point, 5.0f, 1, 2 );
	std::vector<Unit *> units;
	for ( auto *n = g->units.GetHeadNode(); n != nullptr; n = n->next ) {
		units.push_back( g_UnitManager.GetUnitByHandleWord( n->data ) );
	}
	// With a radius of 5 around (30, 30), the first unit is 20 away and the third 2 away. Suborder
	// type 0 counts as idle and 4 as busy, so the first alone is both idle and outside.
	units[0]->SetPosition( Q_Vector( 50.0f, 30.0f, 0.0f ) ); // idle, outside
	units[1]->SetPosition( Q_Vector( 50.0f, 50.0f, 0.0f ) ); // busy, outside
	units[2]->SetPosition( Q_Vector( 32.0f, 30.0f, 0.0f ) ); // idle, inside
	Behaviour( units[0] ).suborderType = 0;
	Behaviour( units[1] ).suborderType = 4;
	Behaviour( units[2] ).suborderType = 0;
	s_Orders.clear();
	// An entry in the attacker list is enough. It sits on the unit inside the radius, which shows
	// that an attack on one holds back the call for the whole group.
	units[2]->AddMeleeAttacker( 0x1234u );
	Run( id, 100 );
	EXPECT_TRUE( s_Orders.empty() ); // one of them is attacked
	units[2]->ClearMeleeAttackers();
	Run( id, 100 );
	EXPECT_EQ( s_Orders, ( std::vector<IssuedOrder>{ { units[0]->GetObjectHandle().word, 0, 30.0f, 30.0f, 2, 1, 1, 0 } } ) );
}

TEST_F( GeneratorFixture, AttackModeSendsUnitsNotAlreadyAttackingAtTheNearestVisibleEnemy ) {
	Unit		 *near = Spawn( SOLDIER, 1, 36.0f, 30.0f );
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.1f, 2, 2 );
	UnitGeneratorStart( id );
	Run( id, 300 );
	UnitGenerator *g = GetUnitGenerator( id );
	ASSERT_EQ( g->GetUnitCount(), 2u );
	const uint32_t a = g->units.GetHeadNode()->data;
	const uint32_t b = g->units.GetHeadNode()->next->data;
	// Answers yes for order type 9 alone, and for a unit whose behaviour has that type. Marking b
	// this way makes it count as already attacking, so the order goes to a.
	g_UnitLinkServices.hasOrderOfType = []( const Unit *u, int32_t type ) { return type == 9 && CombatWorld::Of( u ).orderType == 9; };
	Behaviour( g_UnitManager.GetUnitByHandleWord( b ) ).orderType = 9;
	UnitGeneratorSetModeAttackPlayerUnit( id, 1, 1, 2 );
	s_Orders.clear();
	Run( id, 100 );
	EXPECT_EQ( s_Orders, ( std::vector<IssuedOrder>{ { a, 1, 0.0f, 0.0f, 2, 1, 1, near->GetObjectHandle().word } } ) );
	// The logging service leaves the unit's behaviour as it was, so a still does not count as
	// attacking. The empty log therefore comes from the cleared mode.
	UnitGeneratorClearMode( id );
	s_Orders.clear();
	Run( id, 100 );
	EXPECT_TRUE( s_Orders.empty() );
}

TEST_F( GeneratorFixture, GenerationEndsAtOrAboveTheHighCountAndAFailingZeroIntervalEndsTheStep ) {
	// a low count above the high one: never more than the high count
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.1f, 6, 3 );
	UnitGeneratorStart( id );
	EXPECT_EQ( Run( id, 3000 ).back(), 3u );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 3u );
	// interval 0 whose every creation fails (a player outside the slots): the step ends
	const int32_t failing = UnitGeneratorCreate( point, 12, SOLDIER, 0, 0.0f, 2, 4 );
	UnitGeneratorStart( failing );
	EXPECT_EQ( Run( failing, 300 ).back(), 0u );
	// interval 0 that succeeds: up to the high count within one step
	const int32_t fast = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.0f, 2, 4 );
	UnitGeneratorStart( fast );
	// A single step both begins generation and makes all four units.
	EXPECT_EQ( Run( fast, 100 ).back(), 4u );
}

TEST_F( GeneratorFixture, IdsOutsideTheRangeAreIgnoredAndTheThirtyThirdIsRefused ) {
	for ( int32_t i = 0; i < NUM_UNIT_GENERATORS; i++ ) {
		ASSERT_EQ( UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 1, 1 ), i );
	}
	EXPECT_EQ( UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 1, 1 ), -1 );
	// Just below the range, just above it and far outside.
	for ( int32_t bad : { -1, 32, 1000 } ) {
		UnitGeneratorStart( bad );
		UnitGeneratorStop( bad );
		UnitGeneratorSetModeAttackPlayer( bad, 1, 0, 0 );
		UnitGeneratorSetModeDefendWaypoint( bad, point, 1.0f, 0, 0 );
		UnitGeneratorClearMode( bad );
		UnitGeneratorDelete( bad );
	}
	int32_t active[NUM_UNIT_GENERATORS];
	EXPECT_EQ( GetActiveUnitGenerators( active ), 32u );
	UnitGeneratorDelete( 5 );
	UnitGeneratorDelete( 5 ); // not active: nothing
	EXPECT_EQ( GetActiveUnitGenerators( active ), 31u );
	// Id 5 is the one free id at this point, so it has to come back.
	EXPECT_EQ( UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 1, 1 ), 5 );
	EXPECT_EQ( GetActiveUnitGenerators( active ), 32u );
	EXPECT_EQ( active[31], 5 ); // appended to the active list
	// Frees from the head of the active list. Freed ids join the end of the free list and new ones
	// are taken from its front, so 0, freed first, is handed out first.
	UnitGeneratorDeleteAll();
	EXPECT_EQ( GetActiveUnitGenerators( active ), 0u );
	EXPECT_EQ( UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 1, 1 ), 0 ); // freed head first
}

TEST_F( GeneratorFixture, TheUnitsHashTakesTheGeneratorsAndTheLinks ) {
	// Starts from a fresh hash on each call, so equal results mean equal state.
	const auto hashOf = [] {
		StateHash h;
		g_UnitManager.AddToStateHash( h );
		return h.Get();
	};
	const int32_t id = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.1f, 2, 2 );
	UnitGeneratorStart( id );
	Run( id, 300 );
	const uint64_t before = hashOf();
	// Hashing twice without a step between must agree; otherwise the differences below would prove
	// nothing.
	EXPECT_EQ( hashOf(), before );
	UnitGeneratorSetModeDefendWaypoint( id, point, 4.0f, 0, 0 );
	const uint64_t defending = hashOf();
	EXPECT_NE( defending, before );
	Unit *a = g_UnitManager.GetUnitByHandleWord( GetUnitGenerator( id )->units.GetHeadNode()->data );
	Unit *b = g_UnitManager.GetUnitByHandleWord( GetUnitGenerator( id )->units.GetHeadNode()->next->data );
	ASSERT_TRUE( a->ReservePartner( b ) );
	EXPECT_NE( hashOf(), defending );
	// Releasing the partner brings back the earlier hash, so the link leaves no trace in the
	// hashed state.
	a->ReleasePartner();
	EXPECT_EQ( hashOf(), defending );
}

TEST_F( GeneratorFixture, SavedGeneratorsReadBackToTheSameStateAndBadSectionsAreRefused ) {
	// Ids run a = 0, b = 1, c = 2. Deleting a puts 0 behind 31 in the free list, so d gets 3 and
	// the next id due is 4.
	const int32_t a = UnitGeneratorCreate( point, 0, SOLDIER, 9, 0.5f, 2, 3 );
	const int32_t b = UnitGeneratorCreate( Q_Vector( 20.0f, 20.0f, 0.0f ), 2, BIG, 0, 2.0f, 1, 1 );
	const int32_t c = UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 1, 1 );
	UnitGeneratorDelete( a ); // the free list is no longer in id order
	const int32_t d = UnitGeneratorCreate( point, 0, SOLDIER, 0, 0.1f, 2, 3 );
	UnitGeneratorSetModeMoveWaypoint( d, Q_Vector( 40.0f, 30.0f, 0.0f ), 1, 0, false );
	UnitGeneratorSetModeMoveWaypoint( d, Q_Vector( 41.0f, 31.0f, 0.0f ), 0, 1, true );
	UnitGeneratorSetModeDefendWaypoint( b, point, 6.0f, 1, 1 );
	UnitGeneratorStart( d );
	UnitGeneratorStart( c );
	Run( d, 500 );
	ASSERT_EQ( GetUnitGenerator( d )->GetUnitCount(), 3u );
	const auto hashOf = [] {
		StateHash h;
		AddUnitGeneratorsToStateHash( h );
		return h.Get();
	};
	const uint64_t		 before = hashOf();
	std::vector<uint8_t> first;
	WriteUnitGenerators( first );
	// Empties the generators first, so what is found after reading can only have come from the
	// saved bytes.
	ResetUnitGenerators();
	Q_ByteReader reader( first.data(), static_cast<uint32_t>( first.size() ) );
	ASSERT_TRUE( ReadUnitGenerators( reader ) );
	EXPECT_EQ( reader.GetRemaining(), 0u );
	EXPECT_EQ( hashOf(), before );
	std::vector<uint8_t> second;
	WriteUnitGenerators( second );
	// Writing again and comparing bytes also covers anything saved that the hash might not take
	// in.
	EXPECT_EQ( second, first );
	EXPECT_EQ( UnitGeneratorCreate( point, 0, SOLDIER, 0, 1.0f, 1, 1 ), 4 ); // the free list's head as before
	int32_t active[NUM_UNIT_GENERATORS];
	// Restored b, c and d plus the one just created. The active order must survive as well, with b
	// still at the head.
	ASSERT_EQ( GetActiveUnitGenerators( active ), 4u );
	EXPECT_EQ( active[0], b );
	EXPECT_EQ( GetFreeUnitGeneratorIds().back(), a ); // freed last, still last

	// offsets of the first generator's fields: count 4, id 4, transform 64, six words 24, two flags
	const uint32_t enabledAt = 4 + 4 + 64 + 24;
	// Each entry damages one value in a copy of the good section. The last word of the section is
	// the final free id, here a; overwriting it with b makes b both active and free.
	const struct {
		const char *what;
		uint32_t	at;
		uint32_t	value; // written as a byte when below 256 at a flag, else a word
		bool		word;
	} bad[] = {
		{ "id 32", 4, 32, true },
		{ "an id both active and free", static_cast<uint32_t>( first.size() ) - 4, static_cast<uint32_t>( b ), true },
		{ "a flag of 2", enabledAt, 2, false },
		{ "too many units", enabledAt + 2 + 4, 1001, true },
		{ "more active than 32", 0, 33, true },
	};
	for ( const auto &t : bad ) {
		SCOPED_TRACE( t.what );
		std::vector<uint8_t> damaged = first;
		if ( t.word ) {
			for ( int i = 0; i < 4; i++ ) {
				// Writes the word low byte first: 1001 becomes 233, 3, 0, 0.
				damaged[t.at + i] = static_cast<uint8_t>( t.value >> ( 8 * i ) );
			}
		} else {
			damaged[t.at] = static_cast<uint8_t>( t.value );
		}
		Q_ByteReader r( damaged.data(), static_cast<uint32_t>( damaged.size() ) );
		EXPECT_FALSE( ReadUnitGenerators( r ) );
		// A refused section must leave nothing half read: no active generator and all 32 ids free,
		// even though four were active before the first attempt.
		EXPECT_EQ( GetActiveUnitGenerators( active ), 0u );
		EXPECT_EQ( GetFreeUnitGeneratorIds().size(), 32u );
	}
	// Cuts at nothing at all, inside the leading count, in the middle and one byte short of the
	// end.
	for ( size_t cut : { size_t( 0 ), size_t( 3 ), first.size() / 2, first.size() - 1 } ) {
		Q_ByteReader r( first.data(), static_cast<uint32_t>( cut ) );
		EXPECT_FALSE( ReadUnitGenerators( r ) ) << cut;
	}
}
