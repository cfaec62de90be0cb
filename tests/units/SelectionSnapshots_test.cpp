/*
 * Checks how a selection command finds its units again some steps after it was given.
 * TakeSelectionSnapshots stores each player's unit list under a turn key, BuildSelectionBits marks
 * selected units by their position in that list, and DecodeSelection turns key and bits back into
 * units. A bit is therefore a list position, which has meaning only together with the snapshot of
 * its key. The tests work on the global g_UnitManager, so a fresh start within a test takes Kill
 * and then Init, or ResetForLevel. Snapshots have to enter the state hash, while rendering must
 * leave it unchanged.
 */
#include <vector>

#include "PresentationFixture.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "base/Q_BitArray.h"
#include "base/Q_List.h"

namespace {

class SelectionSnapshotTest : public PresentationFixture {
protected:
	// Indices in set must lie below size, as they do for each caller here.
	static Q_BitArray Bits( uint32_t size, std::initializer_list<uint32_t> set ) {
		Q_BitArray b;
		b.Create( size );
		b.ClearAll();
		for ( uint32_t i : set ) {
			b.SetBit( i, true );
		}
		return b;
	}
	// Starts from an empty list and keeps the decoded order, so one comparison covers both units
	// and order. A key without a snapshot leaves the list as given and so reads as empty here; a
	// test that must tell this from a cleared list calls DecodeSelection itself.
	static std::vector<Unit *> Decode( int32_t player, uint32_t key, const Q_BitArray &bits ) {
		Q_List<Unit> out;
		g_UnitManager.DecodeSelection( player, key, bits, out );
		std::vector<Unit *> v;
		for ( Q_List<Unit>::Node *n = out.GetHeadNode(); n != nullptr; n = n->next ) {
			v.push_back( n->data );
		}
		return v;
	}
	static uint64_t UnitsHash() {
		StateHash h;
		g_UnitManager.AddToStateHash( h );
		return h.Get();
	}
};

TEST_F( SelectionSnapshotTest, EveryMachineKeepsTheWorstCaseNumberOfSnapshots ) {
	// 3 turns in flight x 5 steps per turn at the fastest speed (40 ms steps in a 200 ms turn), + 1; four times.
	EXPECT_EQ( UnitManagerClass::GetSnapshotDepth(), 64u );
	const int32_t speed = g_TurnController.GetSpeed();
	for ( int32_t s : { 0, 5, 10 } ) {
		g_TurnController.SetSpeed( s );
		// Init runs again after the speed has changed, so the depth would show any dependence on
		// the speed in force at that moment.
		g_UnitManager.Kill();
		ASSERT_TRUE( g_UnitManager.Init() );
		Unit *u = Create( SOLDIER, 0 );
		for ( uint32_t key = 1; key <= 200; key++ ) {
			g_UnitManager.TakeSelectionSnapshots( key );
		}
		EXPECT_EQ( g_UnitManager.GetSnapshotCount( 0 ), 64u ) << "speed " << s;
		// Of the keys 1 to 200 the last 64 remain, 137 to 200: 137 still decodes and 136 does not.
		EXPECT_EQ( Decode( 0, 200 - 63, Bits( 1, { 0 } ) ), std::vector<Unit *>{ u } ) << "the oldest kept key";
		EXPECT_TRUE( Decode( 0, 200 - 64, Bits( 1, { 0 } ) ).empty() ) << "a key older than every snapshot";
	}
	g_TurnController.SetSpeed( speed );
}

TEST_F( SelectionSnapshotTest, CommandsAddressTheUnitsOfTheirSnapshot ) {
	Unit *a = Create( SOLDIER, 0 );
	Unit *b = Create( WORKER, 0 );
	g_UnitManager.TakeSelectionSnapshots( 7 );
	Unit *c = Create( SOLDIER, 0 );
	g_UnitManager.TakeSelectionSnapshots( 7 ); // a second step in the same turn
	g_UnitManager.TakeSelectionSnapshots( 8 );
	// The first snapshot under key 7 lists a and b, the second also c. The first one answers, so
	// bit 2 lies past its list and adds nothing.
	EXPECT_EQ( Decode( 0, 7, Bits( 3, { 0, 1, 2 } ) ), ( std::vector<Unit *>{ a, b } ) ) << "the older snapshot of a key";
	EXPECT_EQ( Decode( 0, 8, Bits( 3, { 0, 2 } ) ), ( std::vector<Unit *>{ a, c } ) );
	EXPECT_TRUE( Decode( 1, 8, Bits( 3, { 0 } ) ).empty() ) << "another player's list";

	// Snapshot 8 was taken while a was alive and still lists it, so the dead unit has to be
	// dropped during decoding.
	dead.push_back( a->GetSlot() );
	EXPECT_EQ( Decode( 0, 8, Bits( 3, { 0, 1 } ) ), std::vector<Unit *>{ b } ) << "dead by execution: dropped";
	g_UnitManager.DeleteUnit( b );
	// The new unit gets b's slot and with it b's address, so neither is enough to recognise the
	// unit that snapshot 7 meant.
	Unit *reuse = Create( BIG, 0, 10.0f, 10.0f, static_cast<int32_t>( b->GetSlot() ) );
	ASSERT_EQ( reuse, b );
	EXPECT_TRUE( Decode( 0, 7, Bits( 3, { 1 } ) ).empty() ) << "a new unit in a deleted unit's slot is not addressed";
}

TEST_F( SelectionSnapshotTest, BadCommandInputDecodesSafely ) {
	Unit *a = Create( SOLDIER, 0 );
	Unit *b = Create( SOLDIER, 0 );
	g_UnitManager.TakeSelectionSnapshots( 3 );
	Unit		*given = Create( SOLDIER, 2 );
	Q_List<Unit> out;
	// A unit already in the list separates two outcomes: an unknown key leaves the list untouched,
	// a known key or a bad player slot clears it.
	out.Append( given );
	g_UnitManager.DecodeSelection( 0, 99, Bits( 2, { 0, 1 } ), out );
	ASSERT_EQ( out.GetCount(), 1u ) << "no snapshot has the key: the output is left as given";
	EXPECT_EQ( out.GetFirst(), given );
	for ( int32_t slot : { -1, 10, 0x7FFFFFFF } ) {
		g_UnitManager.DecodeSelection( slot, 3, Bits( 2, { 0 } ), out );
		EXPECT_EQ( out.GetCount(), 0u ) << "slot " << slot << ": an empty selection";
		// Refilled so that the next call on this list, the one without words included, again has
		// something to clear.
		out.Append( given );
	}
	EXPECT_EQ( Decode( 0, 3, Bits( 1, { 0 } ) ), std::vector<Unit *>{ a } ) << "bits past the array are clear";
	EXPECT_EQ( Decode( 0, 3, Bits( 200, { 1, 150, 199 } ) ), std::vector<Unit *>{ b } ) << "bits past the list are ignored";
	EXPECT_TRUE( Decode( 0, 3, Bits( 0, {} ) ).empty() );
	g_UnitManager.DecodeSelection( 0, 3, nullptr, 64, out );
	EXPECT_EQ( out.GetCount(), 0u ) << "no words: nothing set";
}

TEST_F( SelectionSnapshotTest, SelectionBitsFollowTheListAndTheTypeFilter ) {
	Unit *a = Create( SOLDIER, 0 );
	Unit *b = Create( WORKER, 0 );
	Unit *c = Create( SOLDIER, 0 );
	Create( SOLDIER, 1 )->isSelected = 1;
	a->isSelected = 1;
	b->isSelected = 1;
	Q_BitArray bits;
	// Player 0's list is a, b, c, so the bits read 1, 1, 0; the selected soldier of player 1 has
	// no place in it. A type of -1 filters nothing.
	g_UnitManager.BuildSelectionBits( 0, -1, bits );
	EXPECT_EQ( bits.GetSize(), 3u );
	EXPECT_EQ( bits.GetSetCount(), 2u );
	EXPECT_TRUE( bits.GetBit( 0 ) && bits.GetBit( 1 ) && !bits.GetBit( 2 ) );
	// The filter clears b's bit but does not close the gap, since a position must still match the
	// snapshot's list.
	g_UnitManager.BuildSelectionBits( 0, SOLDIER, bits );
	EXPECT_TRUE( bits.GetBit( 0 ) && !bits.GetBit( 1 ) && !bits.GetBit( 2 ) );
	g_UnitManager.BuildSelectionBits( 12, -1, bits );
	EXPECT_EQ( bits.GetSize(), 0u );
	(void)c;
}

TEST_F( SelectionSnapshotTest, SnapshotsJoinTheUnitsStateHash ) {
	Create( SOLDIER, 0 );
	const uint64_t before = UnitsHash();
	g_UnitManager.TakeSelectionSnapshots( 5 );
	const uint64_t one = UnitsHash();
	EXPECT_NE( one, before );
	// Rebuilds the same single unit from a fresh start, leaving the key, 6 instead of 5, as the
	// intended difference between the hashes.
	g_UnitManager.Kill();
	ASSERT_TRUE( g_UnitManager.Init() );
	Create( SOLDIER, 0 );
	g_UnitManager.TakeSelectionSnapshots( 6 );
	EXPECT_NE( UnitsHash(), one ) << "the key is hashed";
}

TEST_F( SelectionSnapshotTest, ANewLevelKeepsNoneOfTheLastLevelsSnapshots ) {
	// two programs reach a level after menus' scenes of different lengths: neither keeps the scene's snapshots
	for ( uint32_t earlier : { 3u, 70u } ) {
		g_UnitManager.ResetForLevel();
		Create( SOLDIER, 0 );
		// 3 keys leave the store partly filled; 70 exceed its depth of 64, so the oldest have
		// already been dropped. The reset must empty it in both cases.
		for ( uint32_t key = 1; key <= earlier; key++ ) {
			g_UnitManager.TakeSelectionSnapshots( key );
		}
		g_UnitManager.ResetForLevel();
		EXPECT_EQ( g_UnitManager.GetSnapshotCount( 0 ), 0u ) << earlier;
		Unit *u = Create( SOLDIER, 0 );
		// Key 1 was also used before the reset, so decoding it must give the new unit and not an
		// old entry.
		g_UnitManager.TakeSelectionSnapshots( 1 );
		EXPECT_EQ( g_UnitManager.GetSnapshotCount( 0 ), 1u ) << earlier;
		EXPECT_EQ( Decode( 0, 1, Bits( 1, { 0 } ) ), std::vector<Unit *>{ u } ) << earlier;
		EXPECT_TRUE( Decode( 0, earlier, Bits( 1, { 0 } ) ).empty() ) << "a key of the last level, " << earlier;
	}
}

// The same commands played with one frame per step and with three frames per step at uneven render times:
// the presentation never reaches the simulation state.
TEST_F( SelectionSnapshotTest, FramesBetweenStepsNeverChangeTheStateHash ) {
	// Both runs need the same start: units, clock and random seed are all reset before the first
	// step. framesPerStep may be at most 3, the number of render offsets below.
	auto play = [this]( uint32_t framesPerStep ) {
		g_UnitManager.Kill();
		g_GameClock.Clear();
		g_GameClock.Start( 0, 100, false );
		ReseedGameRandom( 77 );
		EXPECT_TRUE( g_UnitManager.Init() );
		g_UnitManager.RenderUpdate( 0 );
		std::vector<Unit *> units;
		for ( int32_t i = 0; i < 8; i++ ) {
			units.push_back( Create( i % 2 == 0 ? SOLDIER : BIG, i % 3, 10.0f + 3.0f * static_cast<float>( i ), 10.0f ) );
		}
		std::vector<uint64_t> hashes;
		for ( uint32_t step = 1; step <= 12; step++ ) {
			g_GameClock.Step( 0 );
			const uint32_t t = g_GameClock.GetGameTime();
			g_UnitManager.UpdateUnits( t );
			// Keys run one ahead of the step, so step 4 stores key 5, which step 6 decodes two
			// steps later.
			g_UnitManager.TakeSelectionSnapshots( step + 1 );
			if ( step == 4 ) {
				units[3]->isSelected = 1; // a drag's command, executed alike on both runs
				units[0]->StartFlash( 300, Q_Color( 1.0f, 1.0f, 0.0f, 1.0f ), 3, 0.5f );
			}
			if ( step == 6 ) {
				Q_List<Unit> decoded;
				// Player 0 owns units 0, 3 and 6, as i % 3 is 0 for them. Bits 0 and 1 give two
				// units, and bit 3 lies past the list of three.
				g_UnitManager.DecodeSelection( 0, 5, Bits( 4, { 0, 1, 3 } ), decoded );
				EXPECT_EQ( decoded.GetCount(), 2u );
			}
			const uint32_t offsets[3] = { 7, 41, 93 };
			for ( uint32_t f = 0; f < framesPerStep; f++ ) {
				const uint32_t r = t + offsets[f];
				g_UnitManager.RenderUpdate( r );
				for ( int32_t pass = 1; pass <= 7; pass++ ) {
					g_UnitManager.DrawPass( pass );
				}
			}
			// Hashed after the frames of the step, so anything that rendering changed in the
			// hashed state would show up at this step.
			hashes.push_back( UnitsHash() );
		}
		return hashes;
	};
	const std::vector<uint64_t> one = play( 1 );
	const std::vector<uint64_t> three = play( 3 );
	EXPECT_EQ( one, three );
}

} // namespace
