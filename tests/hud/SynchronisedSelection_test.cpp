// The synchronised selection of the player slots: handles in order, the selected flag of the local player only,
// control groups that number only the slot's own units and buildings, recalling a group, players who leave, and
// what the state hash sees.

#include <vector>

#include "../units/UnitTestFixture.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "hud/SelectionManager.h"
#include "units/Unit.h"

namespace {

// Drives the per-slot lists of the global SelectionManager and checks units, buildings, groups and
// the state hash after each step. The manager asks two callbacks who the local player is and who
// owns a building; here both read file-level variables, so a test can change the answer midway.
// Each slot has its own ordered unit list, building and object, whereas a unit's group number is
// kept on the unit itself. A group therefore outlasts the selection it was assigned from and is
// found again by looking at the units.
int32_t				 s_LocalSlot = 0;
// Building handles of the test and their owners: word b owned by slot s_BuildingOwners[b].
std::vector<int32_t> s_BuildingOwners;

class SynchronisedSelectionTest : public UnitFixture {
protected:
	SelectionManager &sm = g_SelectionManager;

	void SetUp() override {
		UnitFixture::SetUp();
		ASSERT_TRUE( sm.Init() );
		s_LocalSlot = 0;
		// Building 0 belongs to slot 1, building 1 to slot 2 and building 2 to slot 1. Set again
		// for every test, because one of them changes an owner.
		s_BuildingOwners = { 1, 2, 1 };
		sm.SetLocalSlotSource( [] { return s_LocalSlot; } );
		sm.SetBuildingOwnerSource( []( ObjectHandle b ) {
			// A word past the table has no owner, and -1 matches no slot.
			return b.word < s_BuildingOwners.size() ? s_BuildingOwners[b.word] : -1;
		} );
	}
	void TearDown() override {
		// The manager outlives the fixture, so both callbacks are removed before the next test.
		sm.SetLocalSlotSource( nullptr );
		sm.SetBuildingOwnerSource( nullptr );
		sm.Kill();
		UnitFixture::TearDown();
	}
	// Each step finds the next unit from the current one, not from an index, so a unit must stand
	// in the list only once; AddPlayerUnit keeps to that by refusing repeats.
	std::vector<Unit *> Walk( int32_t slot ) const {
		std::vector<Unit *> out;
		for ( Unit *u = sm.GetFirstPlayerUnit( slot ); u != nullptr; u = sm.GetPlayerUnitAfter( slot, u ) ) {
			out.push_back( u );
		}
		return out;
	}
	// Starts a new hash on each call and adds the manager alone, so two results differ only
	// through the manager's own state.
	uint64_t Hash() const {
		StateHash h;
		sm.AddToStateHash( h );
		return h.Get();
	}
};

TEST_F( SynchronisedSelectionTest, HandlesKeepTheirOrderAndTheFlagFollowsTheLocalPlayer ) {
	Unit *a = Create( SOLDIER, 1 ), *b = Create( SOLDIER, 1, 20.0f ), *foreign = Create( SOLDIER, 2, 30.0f );
	// b is added before a, so the walk shows the order of adding and not that of creation.
	EXPECT_TRUE( sm.AddPlayerUnit( 1, b ) );
	EXPECT_TRUE( sm.AddPlayerUnit( 1, a ) );
	EXPECT_TRUE( sm.AddPlayerUnit( 1, foreign ) ) << "another player's unit may be selected";
	EXPECT_FALSE( sm.AddPlayerUnit( 1, a ) ) << "already there";
	EXPECT_EQ( Walk( 1 ), ( std::vector<Unit *>{ b, a, foreign } ) );
	EXPECT_EQ( a->isSelected, 0 ) << "slot 1 is not the local player";

	// The unit is now in the lists of slots 0 and 1 at once; only its place in slot 0, the local
	// one, sets the flag.
	EXPECT_TRUE( sm.AddPlayerUnit( 0, a ) );
	EXPECT_EQ( a->isSelected, 1 );
	sm.ClearPlayerUnits( 1 );
	EXPECT_EQ( a->isSelected, 1 ) << "another slot's clear leaves the local flag";
	sm.RemovePlayerUnit( 0, a );
	EXPECT_EQ( a->isSelected, 0 );

	EXPECT_FALSE( sm.AddPlayerUnit( 10, a ) ) << "slots 0-9 only";
	EXPECT_FALSE( sm.AddPlayerUnit( -1, a ) );
	EXPECT_EQ( sm.GetPlayerUnitCount( 10 ), 0u );
	// Slot 1 was cleared above, so index 0 is already past its end and reads as no handle.
	EXPECT_EQ( sm.GetPlayerUnitHandle( 1, 0 ), ObjectHandle::NONE );
}

TEST_F( SynchronisedSelectionTest, AFullSelectionRefusesAndAGoneUnitLeavesEveryList ) {
	std::vector<Unit *> units;
	// The <= makes one unit more than a selection holds; the last is kept back to be refused.
	for ( uint32_t i = 0; i <= SelectionManager::MAX_UNITS; i++ ) {
		// Rows of 40, one apart from (5, 5), so no two units share a place: number 41 stands at
		// (6, 6).
		units.push_back( Create( SOLDIER, 3, 5.0f + static_cast<float>( i % 40 ), 5.0f + static_cast<float>( i / 40 ) ) );
		ASSERT_NE( units.back(), nullptr );
	}
	for ( uint32_t i = 0; i < SelectionManager::MAX_UNITS; i++ ) {
		ASSERT_TRUE( sm.AddPlayerUnit( 3, units[i] ) );
	}
	// This unit is in no list yet, so the refusal comes from the full list and not from a repeat.
	EXPECT_FALSE( sm.AddPlayerUnit( 3, units.back() ) );
	ASSERT_TRUE( sm.AddPlayerUnit( 4, units[5] ) );
	sm.RemoveFromAllSelections( units[5] );
	EXPECT_FALSE( sm.IsInPlayerSelection( 3, units[5] ) );
	EXPECT_FALSE( sm.IsInPlayerSelection( 4, units[5] ) );
	EXPECT_EQ( sm.GetPlayerUnitCount( 3 ), SelectionManager::MAX_UNITS - 1 );
	// Index 5 now names the former number 6, so indices after a removed unit shift down by one.
	EXPECT_EQ( sm.GetPlayerUnitHandle( 3, 5 ), units[6]->GetObjectHandle().word ) << "the list closes up";
}

TEST_F( SynchronisedSelectionTest, GroupsNumberOnlyTheSlotsOwnUnitsOrItsOwnBuilding ) {
	Unit *own = Create( SOLDIER, 1 ), *other = Create( SOLDIER, 1, 20.0f ), *foreign = Create( SOLDIER, 2, 30.0f );
	sm.AddPlayerUnit( 1, own );
	sm.AddPlayerUnit( 1, foreign );
	// Both units are in slot 1's selection, but only the one slot 1 owns is numbered.
	sm.AssignControlGroup( 1, 4, true );
	EXPECT_EQ( own->selectionGroup, 4 );
	EXPECT_EQ( foreign->selectionGroup, -1 ) << "a peer never renumbers another player's units";

	// Set directly, so the next step shows 5 replacing 4: a unit carries one group at a time.
	other->selectionGroup = 4;
	sm.ClearPlayerUnits( 1 );
	sm.AddPlayerUnit( 1, other );
	sm.AddToControlGroup( 1, 5, true );
	EXPECT_EQ( other->selectionGroup, 5 );
	EXPECT_EQ( own->selectionGroup, 4 ) << "adding clears nothing";

	// a selected building of the slot takes the group alone
	sm.SetPlayerBuilding( 1, ObjectHandle( 2 ) );
	// Building 2 belongs to slot 1, so it takes group 4. The unit that carried 4 loses it, and the
	// unit still selected keeps its 5.
	sm.AssignControlGroup( 1, 4, true );
	EXPECT_EQ( sm.GetBuildingGroup( 1, ObjectHandle( 2 ) ), 4 );
	EXPECT_EQ( own->selectionGroup, -1 ) << "assigning cleared the group from the units";
	EXPECT_EQ( other->selectionGroup, 5 );

	// a selected building of another player is not numbered; the units are
	sm.SetPlayerBuilding( 1, ObjectHandle( 1 ) );
	// Building 1 belongs to slot 2, so the assignment falls to the selected units.
	sm.AssignControlGroup( 1, 6, true );
	EXPECT_EQ( sm.GetBuildingGroup( 1, ObjectHandle( 1 ) ), -1 );
	EXPECT_EQ( other->selectionGroup, 6 );

	const uint64_t before = Hash();
	sm.AssignControlGroup( 1, 10, true );
	sm.AssignControlGroup( 1, -1, true );
	// An invalid number returns before the selection is cleared; otherwise the hash would change.
	sm.SelectControlGroup( 1, 99 );
	EXPECT_EQ( Hash(), before ) << "group numbers outside 0-9 change nothing";
	EXPECT_EQ( other->selectionGroup, 6 );

	Unit *lone = Create( SOLDIER, 5, 40.0f );
	sm.AddPlayerUnit( 5, lone );
	// The unit is selected and owned by slot 5, so the false alone keeps it from being numbered.
	sm.AssignControlGroup( 5, 1, false );
	EXPECT_EQ( lone->selectionGroup, -1 ) << "a slot without units or a selected building numbers nothing";
}

TEST_F( SynchronisedSelectionTest, RecallingAGroupSelectsItsBuildingElseEveryUnitCarryingIt ) {
	Unit *a = Create( SOLDIER, 1 ), *dead = Create( SOLDIER, 1, 20.0f ), *c = Create( SOLDIER, 1, 30.0f );
	a->selectionGroup = 2;
	dead->selectionGroup = 2;
	dead->Kill( true );
	sm.AddPlayerUnit( 1, c );
	// The recall empties the selection first and then takes the units carrying group 2, so c drops
	// out and the dead unit comes in.
	sm.SelectControlGroup( 1, 2 );
	const std::vector<Unit *> walked = Walk( 1 );
	EXPECT_EQ( walked.size(), 2u ) << "alive or not; the order executors skip the dead";
	EXPECT_FALSE( sm.IsInPlayerSelection( 1, c ) ) << "the selection was cleared first";
	EXPECT_TRUE( sm.IsInPlayerSelection( 1, a ) );

	// Word 0 is a real handle here, distinct from none, and its owner is slot 1.
	sm.SetPlayerBuilding( 1, ObjectHandle( 0 ) );
	sm.AssignControlGroup( 1, 3, true );
	// Clears only what is selected; the building keeps group 3, which is how the next recall finds
	// it.
	sm.ClearPlayerBuilding( 1 );
	sm.SelectControlGroup( 1, 3 );
	EXPECT_EQ( sm.GetPlayerBuilding( 1 ).word, 0u );
	EXPECT_EQ( sm.GetPlayerUnitCount( 1 ), 0u ) << "a building of the group selects nothing else";

	s_BuildingOwners[0] = -1; // the building is gone
	// The owner is now -1, so the building no longer counts for slot 1. The recall still clears
	// the old selection, and with no unit in group 3 it ends empty.
	sm.SelectControlGroup( 1, 3 );
	EXPECT_TRUE( sm.GetPlayerBuilding( 1 ).IsNone() );
}

TEST_F( SynchronisedSelectionTest, ABuildingThatGoesAwayLeavesEverySlot ) {
	Building gone, other;
	// The buildings are plain locals given a handle by hand, which is enough for the manager to
	// compare them.
	gone.InitHandle( 2, OBJECT_KIND_BUILDING );
	other.InitHandle( 1, OBJECT_KIND_BUILDING );
	sm.SetPlayerBuilding( 1, gone.GetHandle() );
	sm.SetPlayerBuilding( 3, gone.GetHandle() );
	sm.SetPlayerBuilding( 4, other.GetHandle() );
	sm.SetSelectedBuilding( &gone );
	// One call clears the slots that hold this handle as well as the separate local selection.
	sm.ForgetBuilding( &gone );
	EXPECT_TRUE( sm.GetPlayerBuilding( 1 ).IsNone() );
	EXPECT_TRUE( sm.GetPlayerBuilding( 3 ).IsNone() );
	EXPECT_EQ( sm.GetPlayerBuilding( 4 ), other.GetHandle() ) << "another building stays";
	EXPECT_EQ( sm.GetSelectedBuilding(), nullptr );
}

TEST_F( SynchronisedSelectionTest, ARecalledGroupIsTakenWholeAndTheLocalGroupIsNeverRead ) {
	std::vector<Unit *> units;
	for ( uint32_t i = 0; i < 110; i++ ) {
		units.push_back( Create( SOLDIER, 1, 5.0f + static_cast<float>( i % 40 ), 5.0f + static_cast<float>( i / 40 ) ) );
		ASSERT_NE( units.back(), nullptr );
		units.back()->selectionGroup = 4;
	}
	// This unit now carries 4 in selectionGroup and 6 in controlGroup, so recalling 6 would find
	// it if the wrong field were read.
	units[0]->controlGroup = 6; // the local number of another machine's player
	sm.SelectControlGroup( 1, 4 );
	EXPECT_EQ( sm.GetPlayerUnitCount( 1 ), 110u ) << "a group added to from several selections is selected whole";
	sm.SelectControlGroup( 1, 6 );
	EXPECT_EQ( sm.GetPlayerUnitCount( 1 ), 0u ) << "the synchronised side reads only its own group";
}

TEST_F( SynchronisedSelectionTest, ALeaverIsDroppedAndTheHashSeesOnlyTheSynchronisedPart ) {
	Unit		  *a = Create( SOLDIER, 0 );
	// Taken after the unit is created, so only changes to the manager can make the later hashes
	// differ.
	const uint64_t empty = Hash();
	sm.AddUnit( a, false );
	sm.AddHighlight( a );
	sm.SetSelectedObject( ObjectHandle( 7 ) );
	EXPECT_EQ( Hash(), empty ) << "the local selection, highlights and flags are presentation";

	sm.AddPlayerUnit( 2, a );
	sm.SetPlayerBuilding( 2, ObjectHandle( 1 ) );
	sm.SetPlayerObject( 2, ObjectHandle( 9 ) );
	EXPECT_NE( Hash(), empty );
	// The slot's units, building and object must all go: the hash has to return to exactly the
	// empty value, which a single leftover would prevent.
	sm.DropPlayer( 2 );
	EXPECT_EQ( sm.GetPlayerUnitCount( 2 ), 0u );
	EXPECT_TRUE( sm.GetPlayerBuilding( 2 ).IsNone() );
	EXPECT_TRUE( sm.GetPlayerObject( 2 ).IsNone() );
	EXPECT_EQ( Hash(), empty );
}

} // namespace
