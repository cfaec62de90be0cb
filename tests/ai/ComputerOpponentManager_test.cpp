// The manager's pool, slot rotation and switches over a player manager whose slots are computer players.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "world/PlayerManager.h"

namespace {

// Every test starts with nine active computer players in slots 0 to 8 and an initialised manager
// that holds no AI players yet, so each test adds the ones it needs.
class ManagerFixture : public ::testing::Test {
protected:
	void SetUp() override {
		g_GameOptions.gameType = 3;
		for ( int32_t s = 0; s < 9; s++ ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s;
		}
		// The player manager is global and outlives a single test, so it is torn down before it is
		// initialised again.
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( int32_t s = 0; s < 9; s++ ) {
			ASSERT_NE( g_PlayerManager.GetPlayer( s ), nullptr );
			g_PlayerManager.GetPlayer( s )->computer = true;
			g_PlayerManager.SetPlayerActive( s, true );
		}
		// A fatal assertion here skips the test body, but TearDown still runs and puts the globals
		// back.
		ASSERT_TRUE( manager.Init() );
	}
	void TearDown() override {
		manager.Kill();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
	}

	// The slots that thought during one update, in slot order.
	std::string Run( uint32_t now ) {
		// Think counts are saved by index in the active list, so before[i] matches GetActive( i )
		// only while the update leaves that list unchanged.
		std::vector<uint32_t> before;
		for ( uint32_t i = 0; i < manager.GetActiveCount(); i++ ) {
			before.push_back( manager.GetActive( i )->GetRecord().thinks );
		}
		manager.Update( now );
		std::string ran;
		// The outer loop goes by slot number because the active list is in order of adding, which
		// may differ.
		for ( int32_t slot = 0; slot < 9; slot++ ) {
			for ( uint32_t i = 0; i < manager.GetActiveCount(); i++ ) {
				const ComputerPlayer *p = manager.GetActive( i );
				if ( p->GetPlayerId() == slot && p->GetRecord().thinks != before[i] ) {
					ran += std::to_string( slot ) + std::string( p->GetRecord().thinks - before[i] > 1 ? "x" : "" );
				}
			}
		}
		return ran;
	}

	ComputerOpponentManager manager;
};

TEST_F( ManagerFixture, TheRotationGivesOneSlotEachFiftyMillisecondsAndSlotEightThinksAfterSlotZero ) {
	for ( int32_t s = 0; s < 9; s++ ) {
		ASSERT_TRUE( manager.AddAIPlayer( s ) );
	}
	// The steps share one manager, so their order matters. A 50 ms step is taken only once more
	// than 50 ms are pending: at 100 the slot time moves to 50 and slot 1 runs, and the remaining
	// 50 wait. At 500 the steps to 400 and 450 run slots 0 and 8 together, then 1. At 1400 nine
	// steps from 950 to 1350 begin and end on slot 3, hence its "x".
	const struct {
		uint32_t	now;
		const char *slots;
	} steps[] = { { 100, "1" }, { 200, "23" }, { 300, "45" }, { 400, "67" }, { 500, "018" }, { 600, "23" }, { 850, "045678" }, { 950, "12" }, { 950, "" }, { 1400, "0123x45678" } };
	// "x": the slot thought twice in the update (a long gap runs one slot per 50 ms of backlog)
	for ( const auto &s : steps ) {
		EXPECT_EQ( Run( s.now ), s.slots ) << "at " << s.now;
	}
	// the 250 ms step left 50 ms of credit as a run of 100 ms steps does
	EXPECT_EQ( manager.GetLastSlotTime(), 1350u );
}

TEST_F( ManagerFixture, TwoPlayersThinkEvery400MillisecondsApart ) {
	ASSERT_TRUE( manager.AddAIPlayer( 2 ) );
	ASSERT_TRUE( manager.AddAIPlayer( 5 ) );
	std::vector<uint32_t> two, five;
	for ( uint32_t now = 10; now <= 2000; now += 10 ) {
		const std::string ran = Run( now );
		if ( ran.find( '2' ) != std::string::npos ) {
			two.push_back( now );
		}
		if ( ran.find( '5' ) != std::string::npos ) {
			five.push_back( now );
		}
	}
	ASSERT_GE( two.size(), 4u );
	ASSERT_GE( five.size(), 4u );
	// A full rotation is eight steps of 50 ms, with slot 8 sharing slot 0's step, so a player's
	// turn returns after 400 ms.
	for ( size_t i = 1; i < two.size(); i++ ) {
		EXPECT_EQ( two[i] - two[i - 1], 400u );
		EXPECT_EQ( five[i] - five[i - 1], 400u );
	}
	// Slot 5 comes three steps after slot 2: first thoughts fall at 260 and 110.
	EXPECT_EQ( five[0] - two[0], 150u );
	// lastThink holds the time passed to Update, here 1710, and not the slot time of 1700.
	EXPECT_EQ( manager.GetActive( 0 )->GetRecord().lastThink, two.back() );
}

TEST_F( ManagerFixture, ThePoolHoldsNineAndRefusesRepeatsAndSlotNine ) {
	EXPECT_FALSE( manager.AddAIPlayer( 9 ) ) << "slot 9 has no computer player";
	EXPECT_FALSE( manager.AddAIPlayer( -1 ) );
	EXPECT_EQ( manager.GetFreeCount(), 9u ) << "a refused player stays free";
	ASSERT_TRUE( manager.AddAIPlayer( 4 ) );
	EXPECT_FALSE( manager.AddAIPlayer( 4 ) );
	EXPECT_EQ( manager.GetActiveCount(), 1u );
	for ( int32_t s = 0; s < 9; s++ ) {
		if ( s != 4 ) {
			ASSERT_TRUE( manager.AddAIPlayer( s ) );
		}
	}
	EXPECT_EQ( manager.GetFreeCount(), 0u );
	// The pool is now empty and slot 4 is also a repeat, so either reason is enough to refuse.
	EXPECT_FALSE( manager.AddAIPlayer( 4 ) );
	EXPECT_EQ( manager.GetActive( 0 )->GetPlayerId(), 4 ) << "the active list keeps the order of adding";
	manager.Reset();
	EXPECT_EQ( manager.GetActiveCount(), 0u );
	EXPECT_EQ( manager.GetFreeCount(), 9u );
	EXPECT_EQ( manager.FindAIPlayer( 4 ), nullptr );
}

TEST_F( ManagerFixture, SwitchesAndTrainingBitsBelongToThePlayersThatExist ) {
	manager.EnableAIUnitTraining( -1, 5, false ); // nobody yet: nothing
	ASSERT_TRUE( manager.AddAIPlayer( 1 ) );
	ASSERT_TRUE( manager.AddAIPlayer( 3 ) );
	const ComputerPlayer *one = manager.FindAIPlayer( 1 );
	// A newly added player has every switch on except free training.
	for ( int32_t s = 0; s < NUM_COMPUTER_SWITCHES; s++ ) {
		EXPECT_EQ( one->GetSwitch( static_cast<ComputerSwitch>( s ) ), s != SWITCH_FREE_TRAINING ) << "switch " << s;
	}
	// Player -1 addresses all the AI players present, while 3 below changes that one alone.
	manager.EnableAIUnitTraining( -1, 5, false );
	EXPECT_FALSE( manager.FindAIPlayer( 1 )->CanTrainUnitType( 5 ) );
	EXPECT_FALSE( manager.FindAIPlayer( 3 )->CanTrainUnitType( 5 ) );
	// 79 is the highest unit type with a training bit.
	EXPECT_TRUE( manager.FindAIPlayer( 3 )->CanTrainUnitType( 79 ) );
	manager.EnableAIUnitTraining( 3, 5, true );
	EXPECT_TRUE( manager.FindAIPlayer( 3 )->CanTrainUnitType( 5 ) );
	EXPECT_FALSE( manager.FindAIPlayer( 1 )->CanTrainUnitType( 5 ) );
	manager.EnableAIUnitTraining( 3, 80, false ); // outside the bits: nothing
	// Slot 6 has no AI player, so the set is dropped and the read gives false.
	manager.SetSwitch( 6, SWITCH_FIGHTING, true );
	EXPECT_FALSE( manager.GetSwitch( 6, SWITCH_FIGHTING ) );
	manager.DisableComputerOpponents();
	for ( int32_t s = 0; s < NUM_COMPUTER_SWITCHES; s++ ) {
		EXPECT_EQ( manager.GetSwitch( 1, static_cast<ComputerSwitch>( s ) ), s == SWITCH_WORKER_FIGHTING ) << "switch " << s;
	}
}

TEST_F( ManagerFixture, ForceUpdateThinksAtOnceOnlyForAComputerPlayer ) {
	ASSERT_TRUE( manager.AddAIPlayer( 8 ) );
	// At 40 ms not even one rotation step is due, so this thought can only come from the forced
	// call.
	manager.ForceUpdate( 8, 40 );
	EXPECT_EQ( manager.FindAIPlayer( 8 )->GetRecord().thinks, 1u );
	g_PlayerManager.GetPlayer( 8 )->computer = false;
	manager.ForceUpdate( 8, 80 );
	// By 600 the rotation has passed slot 8's turn at 400, so the unchanged count shows that
	// Update checks the computer flag too.
	manager.Update( 600 );
	EXPECT_EQ( manager.FindAIPlayer( 8 )->GetRecord().thinks, 1u ) << "a slot that is no computer player is passed by";
	// Slot 7 is a computer player but was never added to the manager, and the call must cope with
	// finding none.
	manager.ForceUpdate( 7, 80 );
}

} // namespace
