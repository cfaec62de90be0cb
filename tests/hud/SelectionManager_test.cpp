// The local selection: units sorted by type rank, level and health, the current type and its cycling, the size limit, the announcements as game commands,
// the highlight list, clearing with the selected building and object, and the refresh that drops units which
// can no longer be selected.

#include <vector>

#include "../units/UnitTestFixture.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "units/Unit.h"
#include "world/PlayerManager.h"

namespace {

// Exercises the local selection through the global g_SelectionManager, with real units from the
// unit fixture and the command queue as witness of what was announced. The selection is set up
// after the base fixture and killed before it, so its units exist for as long as it does. Many
// tests check two sides of one call: the list and the flags on the units, and the command ids that
// Commands reads back from the queue's bytes. The later tests turn to numbered groups and, on a
// fixture with four players, to how a slot's selection changes its alliances.
class SelectionManagerTest : public UnitFixture {
protected:
	void SetUp() override {
		UnitFixture::SetUp();
		ASSERT_TRUE( g_SelectionManager.Init() );
		g_GameCommandQueue.Reset();
	}
	void TearDown() override {
		g_SelectionManager.Kill();
		g_GameCommandQueue.Reset();
		UnitFixture::TearDown();
	}

	std::vector<Unit *> Units( uint32_t count, int32_t type = SOLDIER ) {
		std::vector<Unit *> out;
		for ( uint32_t i = 0; i < count; i++ ) {
			// Forty units to a line, one apart, so each gets its own spot: unit 0 stands at 10, 10
			// and unit 40 at 10, 11.
			Unit *u = Create( type, 0, 10.0f + static_cast<float>( i % 40 ), 10.0f + static_cast<float>( i / 40 ) );
			EXPECT_NE( u, nullptr );
			out.push_back( u );
		}
		return out;
	}

	// The ids of the queued commands in order.
	static std::vector<uint32_t> Commands() {
		std::vector<uint32_t> out;
		const uint8_t		 *b = g_GameCommandQueue.GetBuffer();
		// Two bytes must be left, since an id is read as a pair. The step forward is the size of
		// the whole command, its id included.
		for ( uint32_t at = 0; at + 2 <= g_GameCommandQueue.GetUsed(); ) {
			// The low byte comes first: the bytes 0x34 0x12 read as 0x1234 before the mask is
			// applied.
			const uint32_t id = ( b[at] | ( b[at + 1] << 8 ) ) & GAME_COMMAND_ID_MASK;
			const uint32_t size = GetGameCommandSize( id );
			// A size of 0 would leave the position where it is and the loop would never end.
			if ( size == 0 ) {
				break;
			}
			out.push_back( id );
			at += size;
		}
		return out;
	}
};

TEST_F( SelectionManagerTest, AddingStopsAtTheLimitAndAnnouncesOnlyWhenAsked ) {
	const std::vector<Unit *> units = Units( SelectionManager::MAX_UNITS + 1 );
	EXPECT_TRUE( g_SelectionManager.AddUnit( units[0], true ) );
	for ( uint32_t i = 1; i < SelectionManager::MAX_UNITS; i++ ) {
		EXPECT_TRUE( g_SelectionManager.AddUnit( units[i], false ) );
	}
	EXPECT_EQ( Commands(), std::vector<uint32_t>{ CMD_SELECT_UNIT } ) << "only the announced add became a command";
	EXPECT_TRUE( g_SelectionManager.IsFull() );
	EXPECT_FALSE( g_SelectionManager.AddUnit( units.back(), true ) );
	EXPECT_EQ( units.back()->isSelected, 0 );
	EXPECT_EQ( Commands().size(), 1u ) << "a refused add announces nothing";
	// The selection is full here, so being in it already has to count before the limit does;
	// otherwise this add would be refused.
	EXPECT_TRUE( g_SelectionManager.AddUnit( units[5], true ) ) << "a unit already selected stays selected";
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), SelectionManager::MAX_UNITS );
	EXPECT_EQ( g_SelectionManager.GetFirstSelected(), units[0] );
	EXPECT_EQ( g_SelectionManager.GetUnit( 5 ), units[5] ) << "and keeps its place";
	EXPECT_FALSE( g_SelectionManager.AddUnit( nullptr, true ) );
}

TEST_F( SelectionManagerTest, RemovingKeepsTheOrderAndIsAnnouncedUnlessQuiet ) {
	const std::vector<Unit *> units = Units( 4 );
	for ( Unit *u : units ) {
		g_SelectionManager.AddUnit( u, false );
	}
	// The flag means quiet here, the reverse of AddUnit, where true asks for the announcement.
	g_SelectionManager.RemoveUnit( units[1], true );
	EXPECT_TRUE( Commands().empty() );
	EXPECT_EQ( units[1]->isSelected, 0 );
	g_SelectionManager.RemoveUnit( units[0], false );
	EXPECT_EQ( Commands(), std::vector<uint32_t>{ CMD_DESELECT_UNIT } );
	// Units 0 and 1 are gone and the list has closed up without reordering: units 2 and 3 now
	// stand at places 0 and 1.
	EXPECT_EQ( g_SelectionManager.GetFirstSelected(), units[2] );
	EXPECT_EQ( g_SelectionManager.GetUnit( 1 ), units[3] );
	g_SelectionManager.RemoveUnit( units[0], false );
	EXPECT_EQ( Commands().size(), 1u ) << "a unit not in the selection is not announced again";
}

TEST_F( SelectionManagerTest, ClearingDropsUnitsBuildingAndObjectAndAnnouncesOnlyAHeldSelection ) {
	g_SelectionManager.ClearSelection();
	EXPECT_TRUE( Commands().empty() ) << "nothing to clear, nothing sent";

	const std::vector<Unit *> units = Units( 3 );
	for ( Unit *u : units ) {
		g_SelectionManager.AddUnit( u, false );
	}
	Building *building = reinterpret_cast<Building *>( &g_SelectionManager ); // never dereferenced
	g_SelectionManager.SetSelectedBuilding( building );
	g_SelectionManager.SetSelectedObject( units[0]->GetObjectHandle() );
	g_SelectionManager.ClearSelection();
	// One command covers the whole selection, not one for each of the three units, and dropping
	// the building and the object adds none.
	EXPECT_EQ( Commands(), std::vector<uint32_t>{ CMD_CLEAR_UNIT_SELECTION } );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 0u );
	for ( const Unit *u : units ) {
		EXPECT_EQ( u->isSelected, 0 );
	}
	EXPECT_EQ( g_SelectionManager.GetSelectedBuilding(), nullptr );
	EXPECT_TRUE( g_SelectionManager.GetSelectedObject().IsNone() );
}

TEST_F( SelectionManagerTest, HighlightsHaveTheirOwnLimitAndFlags ) {
	const std::vector<Unit *> units = Units( SelectionManager::MAX_HIGHLIGHTS + 1 );
	for ( uint32_t i = 0; i < SelectionManager::MAX_HIGHLIGHTS; i++ ) {
		EXPECT_TRUE( g_SelectionManager.AddHighlight( units[i] ) );
	}
	EXPECT_FALSE( g_SelectionManager.AddHighlight( units.back() ) );
	EXPECT_EQ( units.back()->isHighlighted, 0 );
	// The list is at its limit, so true here means the unit was found in it, not that it was
	// added.
	EXPECT_TRUE( g_SelectionManager.AddHighlight( units[3] ) ) << "again: no second entry";
	EXPECT_EQ( g_SelectionManager.GetHighlightCount(), SelectionManager::MAX_HIGHLIGHTS );
	g_SelectionManager.RemoveHighlight( units[3] );
	EXPECT_EQ( units[3]->isHighlighted, 0 );
	EXPECT_FALSE( g_SelectionManager.IsHighlighted( units[3] ) );
	g_SelectionManager.ClearHighlights();
	EXPECT_EQ( g_SelectionManager.GetHighlightCount(), 0u );
	EXPECT_EQ( units[0]->isHighlighted, 0 );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 0u ) << "highlighting selects nothing";
}

// Released, dead and stored units leave at the refresh, quietly; the current type follows the first unit
// unless one is set, and a set type no unit has any more falls back to it.
TEST_F( SelectionManagerTest, RefreshDropsUnitsThatCanNoLongerBeSelected ) {
	const std::vector<Unit *> soldiers = Units( 4 );
	Unit					 *worker = Units( 1, WORKER )[0];
	for ( Unit *u : soldiers ) {
		g_SelectionManager.AddUnit( u, false );
	}
	g_SelectionManager.AddUnit( worker, false );
	EXPECT_EQ( g_SelectionManager.GetFirstSelected(), worker ) << "the worker's type ranks higher";
	EXPECT_TRUE( g_SelectionManager.IsCurrentType( worker ) );
	// A type that was set holds even though the worker is still first in the list.
	g_SelectionManager.SetCurrentType( SOLDIER );
	EXPECT_TRUE( g_SelectionManager.IsCurrentType( soldiers[3] ) );
	EXPECT_FALSE( g_SelectionManager.IsCurrentType( worker ) );
	g_SelectionManager.SetCurrentType( WORKER );
	EXPECT_TRUE( g_SelectionManager.IsCurrentType( worker ) );

	g_UnitServices.isDead = []( const Unit *u ) { return u->health <= 0.0f; };
	// Three ways of leaving are mixed: soldier 1 and the worker are stored, soldier 2 is dead and
	// soldier 3 is deleted. Only soldier 0 stays, and the deleted unit's pointer is not read
	// again.
	g_UnitManager.StoreUnit( soldiers[1], 1 );
	g_UnitManager.StoreUnit( worker, 1 );
	soldiers[2]->health = 0.0f;
	g_UnitManager.DeleteUnit( soldiers[3] );
	g_SelectionManager.Refresh();
	ASSERT_EQ( g_SelectionManager.GetUnitCount(), 1u );
	EXPECT_EQ( g_SelectionManager.GetFirstSelected(), soldiers[0] );
	EXPECT_EQ( soldiers[1]->isSelected, 0 );
	EXPECT_TRUE( Commands().empty() );
	// WORKER was the type set before the refresh, so this holds only if Refresh notices that no
	// unit of that type remains.
	EXPECT_TRUE( g_SelectionManager.IsCurrentType( soldiers[0] ) ) << "no worker left: the first unit's type again";
}

// Higher ranks first; of one rank a unit goes ahead only with both a higher level and more health, so a unit of a
// higher level but less health keeps its place. Each add makes the first unit's type current, unless Shift is held.
TEST_F( SelectionManagerTest, UnitsAreSortedAsTheyComeAndTheCurrentTypeCyclesOverTheSortedRuns ) {
	Unit *a = Units( 1 )[0], *b = Units( 1 )[0], *c = Units( 1 )[0];
	b->level = 1;
	b->health = 60.0f;
	c->level = 2;
	c->health = 80.0f;
	// b goes behind a for want of health. c then passes b, with level 2 over 1 and health 80 over
	// 60, but stops behind a, which gives a, c, b.
	for ( Unit *u : { a, b, c } ) {
		g_SelectionManager.AddUnit( u, false );
	}
	EXPECT_EQ( g_SelectionManager.GetUnit( 0 ), a ) << "c has a higher level than a but less health";
	EXPECT_EQ( g_SelectionManager.GetUnit( 1 ), c ) << "c outranks b in level and health";
	EXPECT_EQ( g_SelectionManager.GetUnit( 2 ), b );
	EXPECT_EQ( g_SelectionManager.GetCurrentType(), SOLDIER );

	Unit *worker = Units( 1, WORKER )[0], *big = Units( 1, BIG )[0];
	g_SelectionManager.AddUnit( worker, false );
	EXPECT_EQ( g_SelectionManager.GetCurrentType(), WORKER ) << "the first unit's type";
	g_SelectionManager.AddUnit( big, false );
	const Unit *order[] = { big, worker, a, c, b };
	for ( uint32_t i = 0; i < 5; i++ ) {
		EXPECT_EQ( g_SelectionManager.GetUnit( i ), order[i] ) << i;
	}
	EXPECT_EQ( g_SelectionManager.CountWorkers(), 1u );

	// The sorted runs are BIG, WORKER, SOLDIER. Going forward from SOLDIER leads back to the first
	// unit's type, but going backward from BIG stays there and does not wrap round to SOLDIER.
	const struct {
		bool	forward;
		int32_t from, to;
	} steps[] = {
		{ true, BIG, WORKER }, { true, WORKER, SOLDIER }, { true, SOLDIER, BIG }, // past the end: the first unit's type
		{ false, SOLDIER, WORKER },
		{ false, WORKER, BIG },
		{ false, BIG, BIG }, // before the first run: the first type
		{ true, 77, BIG },	 // a type no unit has: the first unit's
	};
	for ( const auto &s : steps ) {
		// The type is set anew for each row, so no step depends on the result of the one before.
		g_SelectionManager.SetCurrentType( s.from );
		s.forward ? g_SelectionManager.SelectNextUnitType() : g_SelectionManager.SelectPreviousUnitType();
		EXPECT_EQ( g_SelectionManager.GetCurrentType(), s.to ) << ( s.forward ? "next" : "previous" ) << " from " << s.from;
	}
	g_UnitServices.isDead = []( const Unit *u ) { return u->health <= 0.0f; };
	big->health = 0.0f;
	// No Refresh has run, so the dead unit is still first in the list. Stepping past SOLDIER falls
	// back on it and gives -1, not the type of the living worker behind it.
	g_SelectionManager.SetCurrentType( SOLDIER );
	g_SelectionManager.SelectNextUnitType();
	EXPECT_EQ( g_SelectionManager.GetCurrentType(), -1 ) << "past the end with a dead first unit";
}

TEST_F( SelectionManagerTest, UnitsOutOfSightLeaveTheSelectionWithACommandEach ) {
	// Static, so that the lambda below can read it without a capture.
	static std::vector<Unit *> s_Hidden;
	const std::vector<Unit *>  units = Units( 4 );
	for ( Unit *u : units ) {
		g_SelectionManager.AddUnit( u, false );
	}
	s_Hidden = { units[1], units[3] };
	g_SelectionManager.DropUnseenUnits( nullptr );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 4u ) << "no test: nothing changes";
	// True means the unit is seen and stays; units 1 and 3 answer false and leave.
	g_SelectionManager.DropUnseenUnits( []( const Unit *u ) {
		for ( const Unit *h : s_Hidden ) {
			if ( h == u ) {
				return false;
			}
		}
		return true;
	} );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 2u );
	EXPECT_EQ( g_SelectionManager.GetUnit( 0 ), units[0] );
	EXPECT_EQ( g_SelectionManager.GetUnit( 1 ), units[2] );
	EXPECT_EQ( units[1]->isSelected, 0 );
	EXPECT_EQ( Commands(), ( std::vector<uint32_t>{ CMD_DESELECT_UNIT, CMD_DESELECT_UNIT } ) ) << "the others learn it from command 2";
	// The static list outlives the test, so it is emptied before its pointers go stale.
	s_Hidden.clear();
}

TEST_F( SelectionManagerTest, LocalGroupsMoveUnitsBetweenGroupsAndARecallTakesTheWholeGroup ) {
	const std::vector<Unit *> units = Units( 120 );
	Unit					 *foreign = Create( SOLDIER, 1, 60.0f, 60.0f );
	SelectionManager		 &sm = g_SelectionManager;
	sm.AssignGroup( 3, 0 );
	EXPECT_TRUE( Commands().empty() ) << "nothing selected: no command";

	for ( uint32_t i = 0; i < 4; i++ ) {
		sm.AddUnit( units[i], false );
	}
	sm.AssignGroup( 5, 0 );
	EXPECT_EQ( sm.GetSelectedGroup( 0 ), 5 );
	// All four units were put in group 5. With unit 3 taken out first, group 3 claims only the
	// other three, which leaves one unit in 5.
	sm.RemoveUnit( units[3], true );
	sm.AssignGroup( 3, 0 );
	EXPECT_EQ( units[0]->controlGroup, 3 ) << "group 3 over 5";
	EXPECT_EQ( units[3]->controlGroup, 5 ) << "a unit outside the selection keeps its group";
	EXPECT_EQ( sm.CountGroupUnits( 5, 0 ), 1u );
	// AssignGroup writes controlGroup at once, while selectionGroup is still -1 because the queued
	// command has not been carried out.
	EXPECT_EQ( units[0]->selectionGroup, -1 ) << "the synchronised group waits for the command";

	sm.AddUnit( foreign, false );
	// The selection is units 0 to 2 and the foreign one. The three get 7 and the foreign one stays
	// at -1, so the four share no group.
	sm.AddToGroup( 7, 0 );
	EXPECT_EQ( foreign->controlGroup, -1 ) << "another player's unit is never numbered";
	EXPECT_EQ( sm.GetSelectedGroup( 0 ), -1 ) << "the selection is no group";
	g_GameCommandQueue.Reset();

	const struct {
		int32_t group;
		bool	command;
	} bad[] = { { -2, false }, { 10, false }, { 99, false } };
	// The values lie outside the groups on both sides; -2 is just below the -1 that AssignGroup
	// accepts for clearing. Each goes through all three calls, and none may queue a command.
	for ( const auto &c : bad ) {
		sm.AssignGroup( c.group, 0 );
		sm.AddToGroup( c.group, 0 );
		sm.RecallGroup( c.group, 0 );
		EXPECT_EQ( Commands().empty(), !c.command ) << c.group;
	}
	EXPECT_EQ( sm.GetUnitCount(), 4u ) << "a bad group changes nothing";
	sm.AddToGroup( -1, 0 );
	EXPECT_TRUE( Commands().empty() ) << "-1 is no group to add to";

	// The number is written straight into the units, because AssignGroup reaches only selected
	// units and adding stops at the limit before all 120 are in.
	for ( Unit *u : units ) {
		u->controlGroup = 2;
	}
	sm.RecallGroup( 2, 0 );
	EXPECT_EQ( sm.GetUnitCount(), 120u ) << "a recalled group is taken whole";
	// The foreign unit was selected until the recall, so this shows that a recall replaces the
	// selection and does not add to it.
	EXPECT_EQ( foreign->isSelected, 0 );
	EXPECT_EQ( sm.GetSelectedGroup( 0 ), 2 );
	EXPECT_EQ( Commands(), std::vector<uint32_t>{ CMD_SELECT_CONTROL_GROUP } );
	EXPECT_FALSE( sm.AddUnit( foreign, false ) ) << "the limit still holds for adding";
	sm.AssignGroup( -1, 0 );
	// The last of the 120 is checked, since clearing has to reach the units beyond the normal
	// limit too.
	EXPECT_EQ( units[119]->controlGroup, -1 ) << "-1 clears the selection's groups";
}

TEST_F( SelectionManagerTest, TheActiveTypeFollowsRemovals ) {
	Unit			 *big = Create( BIG, 0 ), *soldier = Create( SOLDIER, 0, 20.0f ), *other = Create( SOLDIER, 0, 30.0f );
	SelectionManager &sm = g_SelectionManager;
	// The soldier is added first but BIG ranks higher, so the list becomes big, soldier, other.
	for ( Unit *u : { soldier, big, other } ) {
		sm.AddUnit( u, false );
	}
	EXPECT_EQ( sm.GetCurrentType(), BIG ) << "the first of the sorted selection";
	sm.RemoveUnit( big, true );
	EXPECT_EQ( sm.GetCurrentType(), SOLDIER ) << "the last of the active type gone: the first unit's type";
	sm.RemoveUnit( soldier, true );
	EXPECT_EQ( sm.GetCurrentType(), SOLDIER ) << "a unit of the type remains";
	sm.RemoveUnit( other, true );
	EXPECT_EQ( sm.GetCurrentType(), -1 ) << "none left";
}

// Slot 2 is out of the game (team 10); slots 0, 1 and 3 play.
class ObserverAllianceTest : public SelectionManagerTest {
protected:
	void SetUp() override {
		SelectionManagerTest::SetUp();
		g_GameOptions.gameType = 3; // players from the set-up
		g_PlayerManager.Kill();
		for ( int32_t s = 0; s < 4; s++ ) {
			// The slots are filled before Init, which takes the players from them.
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s == 2 ? 10 : s;
		}
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( int32_t s = 0; s < 4; s++ ) {
			ASSERT_NE( g_PlayerManager.GetPlayer( s ), nullptr );
			g_PlayerManager.SetPlayerActive( s, true );
		}
	}
	void TearDown() override {
		// The players go before the base fixture is torn down, and the slots and game type are put
		// back because these globals outlast the test.
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		SelectionManagerTest::TearDown();
	}
	static std::vector<int32_t> AlliedWithObserver() {
		std::vector<int32_t> out;
		for ( int32_t s : { 0, 1, 3 } ) {
			// Each player keeps its own side of an alliance, so a slot counts only when both sides
			// agree; a change made on one side alone would show up as a missing slot.
			const bool both = g_PlayerManager.GetPlayer( s )->IsAlliedTo( 2 ) && g_PlayerManager.GetPlayer( 2 )->IsAlliedTo( s );
			if ( both ) {
				out.push_back( s );
			}
		}
		return out;
	}
};

TEST_F( ObserverAllianceTest, TheObserverSeesThroughWhatItSelectsOrThroughEveryone ) {
	SelectionManager &sm = g_SelectionManager;
	Unit			 *enemy = Create( SOLDIER, 1 ), *another = Create( SOLDIER, 3, 20.0f );
	// Nothing was selected before, yet the call still sets the alliances, which gives the test its
	// starting state.
	sm.ClearPlayerUnits( 2 );
	EXPECT_EQ( AlliedWithObserver(), ( std::vector<int32_t>{ 0, 1, 3 } ) ) << "nothing selected: allied to all";
	sm.AddPlayerUnit( 2, enemy );
	EXPECT_EQ( AlliedWithObserver(), std::vector<int32_t>{ 1 } ) << "one unit: only its owner";
	sm.AddPlayerUnit( 2, another );
	EXPECT_EQ( AlliedWithObserver(), ( std::vector<int32_t>{ 1, 3 } ) );
	sm.RemovePlayerUnit( 2, enemy );
	EXPECT_EQ( AlliedWithObserver(), std::vector<int32_t>{ 3 } );
	// With its last unit gone the observer is allied to all again, just as after a clear, so
	// removing one by one and clearing end alike.
	sm.RemovePlayerUnit( 2, another );
	EXPECT_EQ( AlliedWithObserver(), ( std::vector<int32_t>{ 0, 1, 3 } ) );

	// The alliance is read first and compared later, so the test does not depend on how the
	// players start out. Slot 0 has a team of its own, and neither the add nor the clear may touch
	// it.
	const bool before = g_PlayerManager.GetPlayer( 0 )->IsAlliedTo( 1 );
	sm.AddPlayerUnit( 0, enemy );
	sm.ClearPlayerUnits( 0 );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->IsAlliedTo( 1 ), before ) << "a playing slot's selection changes no alliance";
}

} // namespace
