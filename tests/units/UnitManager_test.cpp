/*
 * Checks the unit manager's bookkeeping: the slot pool, handles, type chains, the active and
 * stored lists, the update walk, the sync blocks and the state hash. Orders, behaviour, the census
 * and models are replaced by small hooks. The hooks that are plain functions share file-level
 * variables with the tests, so a test prepares those variables before it runs the manager. Where a
 * test swaps the sync sink or the model services, it keeps the old value and puts it back at the
 * end.
 */
#include <cstring>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "app/StateHash.h"
#include "terrain/Q_Terrain.h"
#include "tests/units/UnitTestFixture.h"
#include "world/BaseObject.h"
#include "world/Level.h"
#include "world/WorldModel.h"

namespace {

// Suborder types the fake order layer answers, by unit slot (-1: none).
int32_t g_Suborders[UnitManagerClass::NUM_UNITS];

// Answers by slot and not by unit, so an entry is written after the unit has been created, and a
// unit that reuses a slot takes over its entry.
int32_t FakeSuborder( const Unit *unit ) {
	return g_Suborders[unit->GetSlot()];
}

// Records the step times its model was animated at.
class StepClockModel : public WorldModel {
public:
	std::vector<uint32_t> animated;
	void				  Animate( uint32_t t ) override { animated.push_back( t ); }
};

class UnitManagerTest : public UnitFixture {
protected:
	void SetUp() override {
		UnitFixture::SetUp();
		// Suborder 0 counts as idle, so a table left at zero would make every unit idle.
		for ( int32_t &s : g_Suborders ) {
			s = -1;
		}
		g_UnitServices.getSuborderType = FakeSuborder;
	}
};

// The free list works as a queue: creation takes the head and deletion appends at the tail. In a
// full pool the freed slot 417 is the only choice. After the reset slots 0 and 1 are taken and 0
// is freed, yet the next unit gets 2.
TEST_F( UnitManagerTest, PoolFillsInSlotOrderRefusesTheExtraUnitAndReusesFreedSlotsLast ) {
	std::vector<Unit *> created;
	for ( uint32_t i = 0; i < UnitManagerClass::NUM_UNITS; i++ ) {
		Unit *u = Create( SOLDIER, 0 );
		ASSERT_NE( u, nullptr );
		EXPECT_EQ( u->GetSlot(), i );
		created.push_back( u );
	}
	EXPECT_EQ( Create( SOLDIER, 0 ), nullptr );
	g_UnitManager.DeleteUnit( created[417] );
	Unit *again = Create( SOLDIER, 1 );
	ASSERT_NE( again, nullptr );
	EXPECT_EQ( again->GetSlot(), 417u );

	// While never-used slots remain, a freed slot waits behind them.
	g_UnitManager.ResetForLevel();
	Unit *a = Create( SOLDIER, 0 );
	Create( SOLDIER, 0 );
	g_UnitManager.DeleteUnit( a );
	EXPECT_EQ( Create( SOLDIER, 0 )->GetSlot(), 2u );
}

TEST_F( UnitManagerTest, RequestedSlotInUseAndBadTypeOrPlayerAreRefused ) {
	Unit *u = Create( SOLDIER, 0, 10.0f, 10.0f, 5 );
	ASSERT_NE( u, nullptr );
	EXPECT_EQ( u->GetSlot(), 5u );
	// Counted after the one creation that succeeds, so the four refusals below must not use up a
	// slot.
	const uint32_t freeBefore = g_UnitManager.GetFreeUnits().count;
	EXPECT_EQ( Create( SOLDIER, 0, 10.0f, 10.0f, 5 ), nullptr );
	EXPECT_EQ( Create( -1, 0 ), nullptr );
	EXPECT_EQ( Create( 80, 0 ), nullptr );
	EXPECT_EQ( Create( SOLDIER, 10 ), nullptr );
	EXPECT_EQ( g_UnitManager.GetFreeUnits().count, freeBefore );
}

TEST_F( UnitManagerTest, HandlesResolveOnlyTheLiveUnit ) {
	Unit			  *u = Create( SOLDIER, 3 );
	const ObjectHandle h = u->GetObjectHandle();
	EXPECT_EQ( g_UnitManager.GetUnitByHandle( h ), u );
	EXPECT_EQ( GetUnitByHandle( h ), u );
	g_UnitManager.DeleteUnit( u );
	EXPECT_EQ( g_UnitManager.GetUnitByHandle( h ), nullptr );
	EXPECT_EQ( GetUnitByHandle( h ), nullptr );
	// Asks for the slot by number, since the pool would otherwise offer a different one first.
	// Units live in fixed slots, so the new unit has the same address as the deleted one and only
	// the handle tells them apart.
	Unit *reused = Create( SOLDIER, 3, 10.0f, 10.0f, static_cast<int32_t>( h.GetSlot() ) );
	ASSERT_EQ( reused, u );
	EXPECT_EQ( g_UnitManager.GetUnitByHandle( h ), nullptr ); // the old generation stays stale
	EXPECT_EQ( g_UnitManager.GetUnitByHandle( reused->GetObjectHandle() ), reused );
}

TEST_F( UnitManagerTest, TypeAndWorkerChainsCountAndUnlink ) {
	Unit *s1 = Create( SOLDIER, 2 );
	Unit *s2 = Create( SOLDIER, 2 );
	Unit *s3 = Create( SOLDIER, 2 );
	Create( SOLDIER, 4 );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 2, SOLDIER ), 3u );
	EXPECT_FALSE( g_UnitManager.HasUnitsOfType( 2, -1 ) );
	g_UnitManager.DeleteUnit( s2 );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 2, SOLDIER ), 2u );
	// Deleting the middle unit must join its neighbours, or the walk from s1 would run into a
	// freed unit.
	EXPECT_EQ( s1->GetNextOfType(), s3 );

	// A worker of task 2 is the first of its type when task 0 is empty.
	Unit *w = Create( WORKER, 2 );
	// taskSlot decides which worker chain a unit belongs to, so the unit leaves its chain while
	// the old value still stands and joins again after the change.
	g_UnitManager.RemoveFromTypeList( w );
	w->taskSlot = 2;
	g_UnitManager.AddToTypeList( w );
	EXPECT_EQ( g_UnitManager.GetFirstUnitOfType( 2, WORKER ), w );
	EXPECT_EQ( g_UnitManager.GetWorkerCountInTask( 2, 2 ), 1u );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 2, WORKER ), 1u );

	// The middle unit of a chain of two is not in it: nothing is unlinked.
	Unit::Chain chain;
	Unit	   *x = Create( BIG, 5 );
	Unit	   *y = Create( BIG, 5 );
	Unit	   *z = Create( BIG, 6 );
	// The links are stored in the units themselves, so a unit can be in one chain at a time and
	// must leave the manager's chain before it joins the local one.
	g_UnitManager.RemoveFromTypeList( x );
	g_UnitManager.RemoveFromTypeList( y );
	g_UnitManager.RemoveFromTypeList( z );
	x->AppendToTypeChain( &chain );
	y->AppendToTypeChain( &chain );
	// z has no neighbours and is not the first of this chain; unlinking it anyway would damage the
	// ends and the count.
	EXPECT_FALSE( z->RemoveFromTypeChain( &chain ) );
	EXPECT_EQ( chain.count, 2u );
	EXPECT_TRUE( x->RemoveFromTypeChain( &chain ) );
	// Removing the first unit makes y the head and must also clear its back link to x.
	EXPECT_EQ( chain.first, y );
	EXPECT_EQ( y->previousOfType, nullptr );
}

// Of five units only u[1] and u[3] are idle. The chain remembers where the last cycle call
// stopped, so the calls give u[1], u[3] and u[1] again, passing over the busy ones.
TEST_F( UnitManagerTest, CycleIdleUnitWrapsAndResets ) {
	Unit *u[5];
	for ( Unit *&p : u ) {
		p = Create( SOLDIER, 1 );
	}
	g_Suborders[u[1]->GetSlot()] = 0;
	g_Suborders[u[3]->GetSlot()] = 0;
	// Finding does not move the cycle position: the cycle call after it still starts with u[1].
	EXPECT_EQ( g_UnitManager.FindIdleUnit( 1, SOLDIER, false ), u[1] );
	EXPECT_EQ( g_UnitManager.CycleIdleUnit( 1, SOLDIER, false ), u[1] );
	EXPECT_EQ( g_UnitManager.CycleIdleUnit( 1, SOLDIER, false ), u[3] );
	EXPECT_EQ( g_UnitManager.CycleIdleUnit( 1, SOLDIER, false ), u[1] );
	g_Suborders[u[1]->GetSlot()] = 5;
	g_Suborders[u[3]->GetSlot()] = 5;
	EXPECT_EQ( g_UnitManager.CycleIdleUnit( 1, SOLDIER, false ), nullptr );
	// A round without an idle unit puts the position back to the start.
	EXPECT_EQ( g_UnitManager.GetTypeChain( 1, SOLDIER )->cyclePosition, 0u );
}

// Storing moves a unit between the active and stored lists only. It stays in its type chain and in
// its player's count, which is why both still read 2 with one unit active.
TEST_F( UnitManagerTest, StoredUnitsCountButLeaveTheWorldAndResetRestoresBeforeDeleting ) {
	Unit *a = Create( SOLDIER, 0 );
	Unit *b = Create( SOLDIER, 0 );
	g_UnitManager.StoreUnit( a, 3 );
	EXPECT_EQ( a->storedMode, 3 );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 1u );
	EXPECT_EQ( g_UnitManager.GetFirstActiveUnit(), b );
	EXPECT_EQ( g_UnitManager.GetStoredUnits().count, 1u );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, SOLDIER ), 2u );
	EXPECT_EQ( g_UnitManager.GetPlayerUnitCount( 0 ), 2u );
	g_UnitManager.RestoreUnit( b ); // not stored: nothing
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 1u );
	g_UnitManager.RestoreUnit( a );
	EXPECT_EQ( a->storedMode, 0 );
	// A restored unit goes to the end of the active list, so it is now visited after b although it
	// was created first.
	EXPECT_EQ( g_UnitManager.GetActiveUnits().tail, a );

	g_UnitManager.StoreUnit( b, 1 );
	// One unit is still stored here, so the reset has to empty that list too. Afterwards the free
	// list starts at slot 0 again and a freed unit has type -1.
	g_UnitManager.ResetForLevel();
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 0u );
	EXPECT_EQ( g_UnitManager.GetStoredUnits().count, 0u );
	EXPECT_EQ( g_UnitManager.GetFreeUnits().count, UnitManagerClass::NUM_UNITS );
	EXPECT_EQ( g_UnitManager.GetFreeUnits().head, g_UnitManager.GetUnit( 0 ) );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, SOLDIER ), 0u );
	EXPECT_EQ( b->GetUnitType(), -1 );
}

// A behaviour step that deletes the next unit of the walk, as a gibbing blow does.
Unit				 *g_Victim = nullptr;
std::vector<uint32_t> g_Processed;

// Acts only in the step of slot 0 and clears the pointer afterwards, so the victim is deleted
// once.
void DeleteVictimState( Unit *unit, uint32_t ) {
	g_Processed.push_back( unit->GetSlot() );
	if ( g_Victim != nullptr && unit->GetSlot() == 0 ) {
		g_UnitManager.DeleteUnit( g_Victim );
		g_Victim = nullptr;
	}
}

// The units take slots 0, 1 and 2, and slot 1 is deleted while slot 0 is being processed. A walk
// that had kept its next pointer would go on into the freed unit; the expected visits are 0 and 2.
TEST_F( UnitManagerTest, DeletingTheNextUnitDuringTheBehaviourWalkSkipsIt ) {
	Create( SOLDIER, 0 );
	g_Victim = Create( SOLDIER, 0 );
	Create( SOLDIER, 0 );
	g_Processed.clear();
	g_UnitServices.processState = DeleteVictimState;
	g_UnitManager.UpdateUnits( 100 );
	EXPECT_EQ( g_Processed, ( std::vector<uint32_t>{ 0, 2 } ) );
}

int	 g_Censuses = 0;
void CountCensus() {
	g_Censuses++;
}

TEST_F( UnitManagerTest, CensusRunsAfterMoreThan900MsAndStepGroupRotates ) {
	g_UnitServices.startCensus = CountCensus;
	g_Censuses = 0;
	// Times are counted from the last pass, whatever the clock read before. At 900 ms the gap is
	// not yet more than 900, so the first census comes at 1000; the next gap passes 900 at 2000.
	const uint32_t		  start = g_UnitManager.GetLastAIPassTime();
	std::vector<uint32_t> groups;
	for ( uint32_t step = 1; step <= 20; step++ ) {
		g_UnitManager.UpdateUnits( start + step * 100 );
		groups.push_back( g_UnitManager.GetStepGroup() );
	}
	EXPECT_EQ( g_Censuses, 2 ); // at 1000 and 2000 ms, never on consecutive steps
	EXPECT_EQ( groups[0], 1u );
	EXPECT_EQ( groups[3], 4u );
	// The group goes up by one each step and returns to 0 on the fifth, so there are five groups.
	EXPECT_EQ( groups[4], 0u );
}

std::vector<uint8_t> g_SyncBytes;
// Appends, so several blocks in one turn would add up; the test empties the buffer before each
// case.
void				 CollectSync( const void *bytes, uint32_t length ) {
					const uint8_t *b = static_cast<const uint8_t *>( bytes );
					g_SyncBytes.insert( g_SyncBytes.end(), b, b + length );
}

TEST_F( UnitManagerTest, SyncBlocksFollowTheTurnRules ) {
	Unit *a = Create( SOLDIER, 4, 12.5f, 20.0f );
	Unit *s = Create( BIG, 5 );
	g_UnitManager.StoreUnit( s, 1 );
	SyncDataSink saved = g_SyncDataSink;
	g_SyncDataSink = CollectSync;
	// Turns 0 and 40 send the active soldier, turns 10 and 50 the stored unit, and 20 and 41 send
	// nothing. Mode 0 or a game not in progress silences turn 0 as well. One unit makes one block
	// of 76 bytes.
	struct Case {
		uint32_t turn;
		bool	 inProgress;
		int32_t	 mode;
		uint32_t bytes;
		int32_t	 type;
	} cases[] = {
		{ 0, true, 1, 76, SOLDIER },
		{ 40, true, 2, 76, SOLDIER },
		{ 10, true, 1, 76, BIG },
		{ 50, true, 1, 76, BIG },
		{ 20, true, 1, 0, -1 },
		{ 0, true, 0, 0, -1 },
		{ 0, false, 1, 0, -1 },
		{ 41, true, 1, 0, -1 },
	};
	for ( const Case &c : cases ) {
		g_SyncBytes.clear();
		g_UnitManager.AppendSyncData( c.turn, c.inProgress, c.mode );
		ASSERT_EQ( g_SyncBytes.size(), c.bytes ) << "turn " << c.turn;
		if ( c.bytes != 0 ) {
			int32_t type;
			// The unit type sits at byte 16. The size check above has to hold first, or this would
			// read past the buffer.
			std::memcpy( &type, &g_SyncBytes[16], 4 );
			EXPECT_EQ( type, c.type );
		}
	}
	g_SyncDataSink = saved;

	uint8_t block[Unit::SYNC_BLOCK_SIZE];
	// Different values keep the fields apart: x 12.5 is at byte 0, player 4 at 20, health 33 at 24
	// and y 20 at 32, so y does not directly follow x.
	a->health = 33.0f;
	a->GetSyncBlock( block );
	float	f;
	int32_t i;
	std::memcpy( &f, block + 0, 4 );
	EXPECT_EQ( f, 12.5f );
	std::memcpy( &f, block + 12, 4 );
	EXPECT_EQ( f, 1.0f );
	std::memcpy( &i, block + 20, 4 );
	EXPECT_EQ( i, 4 );
	std::memcpy( &f, block + 24, 4 );
	EXPECT_EQ( f, 33.0f );
	std::memcpy( &f, block + 32, 4 );
	EXPECT_EQ( f, 20.0f );
	std::memcpy( &f, block + 60, 4 );
	EXPECT_NEAR( f, 1.0f, 1e-4f ); // orientation w of the identity
}

TEST_F( UnitManagerTest, ViewAndSelectionStateNeverEnterTheHash ) {
	for ( int32_t i = 0; i < 20; i++ ) {
		// Types alternate and owners run through players 0 to 2, so the hash covers a mixed set of
		// units.
		Create( i % 2 == 0 ? SOLDIER : BIG, i % 3, 5.0f + i, 7.0f );
	}
	StateHash plain;
	g_UnitManager.AddToStateHash( plain );
	// These fields depend on what the local player sees or selects, which differs between machines
	// in the same game; hashing them would report a difference where the simulation agrees.
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		u->inViewThisStep = 1;
		u->inViewLastStep = 1;
		u->isSelected = 1;
		u->isHighlighted = 1;
		u->modelAlpha = 0.5f;
		u->selectionAlpha = 0.25f;
		u->renderPosition = Q_Vector( 1.0f, 2.0f, 3.0f );
		u->hiddenSince = 1234;
		u->shadowAnchor = Q_Vector( 9.0f, 9.0f, 9.0f );
	}
	StateHash viewed;
	g_UnitManager.AddToStateHash( viewed );
	EXPECT_EQ( plain.Get(), viewed.Get() );

	Unit *first = g_UnitManager.GetFirstActiveUnit();
	// The counter-check: one point of health on one unit must change the hash, or the equality
	// above would prove nothing.
	first->health -= 1.0f;
	StateHash changed;
	g_UnitManager.AddToStateHash( changed );
	EXPECT_NE( plain.Get(), changed.Get() );
}

// Units out of view animate on the step clock, so what the simulation reads of their models (time,
// finished answers, events, bones) does not follow the local player's view.
TEST_F( UnitManagerTest, UnitsOutOfViewAnimateEveryStep ) {
	const WorldModelServices saved = g_WorldModelServices;
	// Set before the unit is created, because that is when it gets its model.
	g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new StepClockModel; };
	g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
	Unit *unit = Create( SOLDIER, 0 );
	ASSERT_NE( unit, nullptr );
	auto *model = static_cast<StepClockModel *>( unit->GetModel() );
	ASSERT_NE( model, nullptr );
	// Drops any animation made during creation, so that only the three updates are compared.
	model->animated.clear();
	for ( uint32_t t = 100; t <= 300; t += 100 ) {
		g_UnitManager.UpdateUnits( t );
		EXPECT_EQ( unit->inViewThisStep, 0 );
	}
	EXPECT_EQ( model->animated, ( std::vector<uint32_t>{ 100, 200, 300 } ) );
	// Deleted while the test's hooks are still in place, so a model made with new is released by
	// the matching delete.
	g_UnitManager.DeleteUnit( unit );
	g_WorldModelServices = saved;
}

} // namespace
