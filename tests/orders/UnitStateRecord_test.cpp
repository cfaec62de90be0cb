/*
 * Checks that a unit's orders and suborders survive being saved as bytes and loaded again, and
 * that damaged records are refused without using up pool records. Each test builds a valid form
 * with Sample, turns it into bytes with Bytes and loads them into a UnitState with Read. Damage is
 * done either to the form before writing or to single bytes afterwards. The order and suborder
 * pools are global, so the tests of refused input compare free counts before and after. Chain
 * targets are stored as handles and may be resolved in a second pass, once later units exist.
 */
#include <functional>
#include <string>
#include <vector>

#include "OrdersFixture.h"
#include "base/Q_ByteReader.h"
#include "tools/UnitStateWriter.h"

namespace {

// Data words 1, 2, 3 ... as many as the type stores.
std::vector<uint32_t> Words( int32_t count ) {
	// Consecutive non-zero values make a lost, shifted or swapped word visible: a count of 3 gives
	// 1, 2, 3. A count of zero gives an empty list.
	std::vector<uint32_t> words;
	for ( int32_t i = 0; i < count; i++ ) {
		words.push_back( static_cast<uint32_t>( i + 1 ) );
	}
	return words;
}

UnitStateRecordEntry Order( int32_t poolIndex, int32_t type, uint32_t owner ) {
	UnitStateRecordEntry e;
	e.poolIndex = poolIndex;
	e.unitHandle = owner;
	e.type = type;
	// The word count is fixed by the type passed in here. A test that changes the type afterwards
	// keeps this count, so the type is then the only thing altered.
	e.words = Words( UnitOrder::GetStoredWords( type ) );
	return e;
}

UnitStateRecordEntry Suborder( int32_t poolIndex, int32_t type, uint32_t owner, int32_t orderIndex ) {
	UnitStateRecordEntry e;
	e.poolIndex = poolIndex;
	e.unitHandle = owner;
	e.type = type;
	e.words = Words( UnitSuborder::GetStoredWords( type ) );
	e.orderIndex = orderIndex;
	return e;
}

class UnitStateRecordTest : public OrdersTest {
protected:
	// A walking unit with a queued move behind an attack, one suborder, a chain of one and a held lock.
	UnitStateRecordForm Sample( Unit *unit, Unit *target ) {
		UnitStateRecordForm form;
		form.unitHandle = F( unit )->handle;
		form.stateStartTime = 1200;
		form.lastCheckTime = 1100;
		form.state = 1;
		form.substate = 2;
		// The pool indexes are distinct and not in ascending order, so loading has to claim
		// exactly these records rather than the next free ones. The idle order must stay last,
		// because a queue that ends in another type is refused.
		form.orders = { Order( 40, UNITORDER_ATTACK_UNIT, form.unitHandle ), Order( 7, UNITORDER_MOVE, form.unitHandle ),
						Order( 9000, UNITORDER_IDLE, form.unitHandle ) };
		form.orders[0].run = true;
		form.orders[0].issueTime = 900;
		form.orders[0].hasRun = true;
		form.orders[1].phase = 3;
		// Suborders have their own pool, so index 12 cannot clash with the orders. The order index
		// 4 is larger than the queue of three and still has to come back unchanged.
		form.suborders = { Suborder( 12, UNITSUBORDER_PURSUE_UNIT, form.unitHandle, 4 ) };
		form.suborders[0].scripted = true;
		form.throwVector[0] = 1.5f;
		form.state16Duration = 250;
		form.lastHealTime = 800;
		form.chainActive = true;
		form.chainPosition[1] = 2.5f;
		form.chainTargets = { F( target )->handle };
		form.animationId = 17;
		form.animationLocked = true;
		form.lockSuborderIndex = 2;
		return form;
	}
	static std::vector<uint8_t> Bytes( const UnitStateRecordForm &form ) {
		ByteSink sink;
		// Writing from a form instead of a live UnitState lets a test produce records that break
		// the rules of a real queue.
		WriteUnitStateRecord( sink, form );
		return sink.bytes;
	}
	static bool Read( UnitState &state, const std::vector<uint8_t> &bytes, Unit *owner ) {
		Q_ByteReader reader( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		return state.Read( reader, owner );
	}
};

TEST_F( UnitStateRecordTest, WrittenRecordReadsBackAndWritesTheSameBytes ) {
	Unit					  *unit = MakeUnit( 0 );
	Unit					  *target = MakeUnit( 1, 1 );
	const std::vector<uint8_t> bytes = Bytes( Sample( unit, target ) );
	UnitState				  &state = *State( unit );
	state.Reset();
	ASSERT_TRUE( Read( state, bytes, unit ) );
	EXPECT_EQ( Types( unit ), ( std::vector<int32_t>{ UNITORDER_ATTACK_UNIT, UNITORDER_MOVE, UNITORDER_IDLE } ) );
	EXPECT_EQ( state.GetCurrentOrder()->poolIndex, 40 );
	EXPECT_EQ( state.GetCurrentOrder()->unit, unit );
	EXPECT_EQ( state.GetCurrentSuborderType(), UNITSUBORDER_PURSUE_UNIT );
	EXPECT_EQ( state.GetCurrentSuborder()->orderIndex, 4 );
	EXPECT_EQ( state.GetChainCount(), 1u );
	EXPECT_EQ( g_OrderPool.TakeOrderByIndex( 9000 ), nullptr ) << "the resting order's record is in use";

	std::vector<uint8_t> again;
	// Comparing the bytes also covers the values not checked one by one above, such as the times,
	// the throw vector and the animation lock.
	ASSERT_TRUE( state.WriteToBytes( again ) );
	EXPECT_EQ( again, bytes );
}

TEST_F( UnitStateRecordTest, BadRecordsAreRefusedAndTakeNothing ) {
	Unit *unit = MakeUnit( 0 );
	Unit *target = MakeUnit( 1, 1 );
	// clang-format off
	const std::vector<std::pair<std::string, std::function<void( UnitStateRecordForm & )>>> cases = {
		{ "order type beyond the table",    []( UnitStateRecordForm &f ) { f.orders[1].type = NUM_UNITORDER_TYPES; } },
		{ "negative suborder type",         []( UnitStateRecordForm &f ) { f.suborders[0].type = -1; } },
		{ "pool index beyond the pool",     []( UnitStateRecordForm &f ) { f.orders[0].poolIndex = ORDER_POOL_SIZE; } },
		{ "negative suborder pool index",   []( UnitStateRecordForm &f ) { f.suborders[0].poolIndex = -3; } },
		{ "one record twice",               []( UnitStateRecordForm &f ) { f.orders[1].poolIndex = f.orders[0].poolIndex; } },
		{ "no orders",                      []( UnitStateRecordForm &f ) { f.orders.clear(); } },
		{ "queue ends in a working order",  []( UnitStateRecordForm &f ) { f.orders.pop_back(); } },
		{ "more orders than a queue holds", []( UnitStateRecordForm &f ) {
			  // The idle order is set aside and put back last, so the length is the only fault.
			  // Filling starts at two orders, giving the copies pool indexes 102, 103 and so on,
			  // and the final push makes MAX_QUEUED_ORDERS + 1.
			  const UnitStateRecordEntry last = f.orders.back();
			  f.orders.pop_back();
			  while ( f.orders.size() < MAX_QUEUED_ORDERS ) {
				  UnitStateRecordEntry o = f.orders.back();
				  o.poolIndex = static_cast<int32_t>( 100 + f.orders.size() );
				  f.orders.push_back( o );
			  }
			  f.orders.push_back( last );
		  } },
	};
	// clang-format on
	const uint32_t orderRecords = g_OrderPool.GetFreeCount();
	const uint32_t suborderRecords = g_SuborderPool.GetFreeCount();
	UnitState	  &spare = g_UnitStates[7];
	for ( const auto &[name, spoil] : cases ) {
		// A fresh form for each case keeps one fault from hiding another.
		UnitStateRecordForm form = Sample( unit, target );
		spoil( form );
		EXPECT_FALSE( Read( spare, Bytes( form ), unit ) ) << name;
		EXPECT_EQ( spare.GetOrderCount(), 0u ) << name;
		EXPECT_EQ( g_OrderPool.GetFreeCount(), orderRecords ) << name;
		EXPECT_EQ( g_SuborderPool.GetFreeCount(), suborderRecords ) << name;
	}

	// A count beyond the remaining bytes is refused before anything is sized by it.
	std::vector<uint8_t> bytes = Bytes( Sample( unit, target ) );
	// The order count sits at bytes 20 to 23, just before the first order at 24. These four bytes
	// make 0x7FFFFFFF, the largest positive int32, so a test for negative counts alone would not
	// catch it.
	bytes[20] = 0xFF;
	bytes[21] = 0xFF;
	bytes[22] = 0xFF;
	bytes[23] = 0x7F;
	EXPECT_FALSE( Read( spare, bytes, unit ) );

	// A stored record whose second pool index differs is refused.
	UnitStateRecordForm	 form = Sample( unit, target );
	std::vector<uint8_t> mismatch = Bytes( form );
	// The first order starts at 24 and has 24 bytes of fixed fields before its data words, so the
	// repeated index lies at 48 + 4 * words; two words would put it at 56.
	const size_t		 second = 24 + 4 + 4 + 4 + 1 + 1 + 4 + 1 + 1 + 4 + 4 * form.orders[0].words.size();
	// Flipping the lowest bit turns 40 into 41, which is still a valid, unused index, so only the
	// comparison of the two copies can refuse the record.
	mismatch[second] ^= 1;
	EXPECT_FALSE( Read( spare, mismatch, unit ) );
	EXPECT_EQ( g_OrderPool.GetFreeCount(), orderRecords );
}

TEST_F( UnitStateRecordTest, ChainTargetsThatNoLongerResolveAreDropped ) {
	Unit			   *unit = MakeUnit( 0 );
	Unit			   *target = MakeUnit( 1, 1 );
	UnitStateRecordForm form = Sample( unit, target );
	// The dead handle comes first, to show that dropping it does not stop the ones after it from
	// being read.
	form.chainTargets = { 0xDEADu, F( target )->handle };
	State( unit )->Reset();
	ASSERT_TRUE( Read( *State( unit ), Bytes( form ), unit ) );
	Q_List<Unit>::Node *it = nullptr;
	EXPECT_EQ( State( unit )->GetFirstChainTarget( &it ), target );
	EXPECT_EQ( State( unit )->GetChainCount(), 1u );
}

// A chain target of a slot read later is kept, in its saved place, once every section is read; a handle that
// names no live unit then is dropped.
TEST_F( UnitStateRecordTest, ChainTargetsOfLaterSlotsResolveAfterTheLastSection ) {
	Unit			   *unit = MakeUnit( 0 );
	Unit			   *first = MakeUnit( 1, 1 );
	UnitStateRecordForm form = Sample( unit, first );
	// 105 is the handle of the unit created below in slot 5. It is placed before a handle that
	// resolves at once, so the saved order can be checked later.
	form.chainTargets = { 100u + 5u, F( first )->handle, 0xDEADu };
	State( unit )->Reset();
	ASSERT_TRUE( Read( *State( unit ), Bytes( form ), unit ) );
	EXPECT_EQ( State( unit )->GetChainCount(), 1u ); // slot 5 is not read yet
	Unit *later = MakeUnit( 5, 1 );
	ResolveLoadedChainTargets();
	std::vector<Unit *> targets;
	Q_List<Unit>::Node *it = nullptr;
	for ( Unit *t = State( unit )->GetFirstChainTarget( &it ); t != nullptr; t = State( unit )->GetNextChainTarget( &it ) ) {
		targets.push_back( t );
	}
	// The late unit goes in front of the one resolved earlier, as saved, and 0xDEAD is gone.
	EXPECT_EQ( targets, ( std::vector<Unit *>{ later, first } ) );
	ResolveLoadedChainTargets(); // nothing left to resolve: the list stays
	EXPECT_EQ( State( unit )->GetChainCount(), 2u );
}

} // namespace
