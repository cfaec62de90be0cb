/*
 * Drives a TurnController step by step with a fake clock, session and front end, and checks which
 * simulation slots ran, in what order and with what value. The fixture puts a client in the slots
 * that accept one; it writes its slot number to a shared log, and the event handler adds "events",
 * so a step reads back as a list of strings. A test clears that log just before the step it wants
 * to look at. The managers involved are globals, so SetUp wires them to the fixture's objects and
 * TearDown detaches them. Further tests cover the state hash: its key order, its use of float bits
 * and its independence from real time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ReplayFile.h"
#include "app/ReplayProfileList.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "tests/app/AppTestFiles.h"
#include "tests/app/TurnControllerTestSupport.h"

namespace {

std::vector<std::string> g_Log;

// Logs its slot number and keeps the second argument of the latest update; an earlier value is
// lost as soon as the slot runs again.
class LoggingClient : public SimulationStepClient {
public:
	int32_t	 slot = 0;
	uint32_t lastValue = 0;
	void	 StepUpdate( uint32_t, uint32_t value ) override {
		g_Log.push_back( std::to_string( slot ) );
		lastValue = value;
	}
};

// Writes to the log for unit animations alone, so "events" appears in a step's list only if a test
// has queued an animation that falls due.
class LoggingEvents : public GameEventHandler {
public:
	void PlaySound( int32_t, float ) override {}
	void PlayUnitResponse( int32_t, int32_t, float ) override {}
	void PlayUnitAnimation( ObjectHandle, int32_t ) override { g_Log.push_back( "events" ); }
	void ImpactBlast( const Q_Vector &, int32_t ) override {}
};

class SimulationStepTest : public ::testing::Test {
protected:
	FakeRealTime	realTime;
	FakeTurnSession session;
	FakeFrontEnd	frontEnd;
	TurnController	turns;
	LoggingClient	clients[SIM_NUM_SLOTS];
	LoggingEvents	events;

	void SetUp() override {
		g_Log.clear();
		g_GameSetup.Reset();
		g_GameClock.SetTimeSource( &realTime );
		g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
		// Register refuses a slot that is taken, so clients left from elsewhere must go before the
		// loop below.
		g_SimulationStep.Clear();
		g_GameEventQueue.Init();
		g_GameEventQueue.SetHandler( &events );
		for ( int32_t i = 0; i < SIM_NUM_SLOTS; i++ ) {
			clients[i].slot = i;
			// The timed-events slot is reserved for the event queue and Register returns false for
			// it.
			if ( i != SIM_TIMED_EVENTS ) {
				EXPECT_TRUE( g_SimulationStep.Register( static_cast<SimulationStepSlot>( i ), &clients[i] ) );
			}
		}
		turns.SetSession( &session );
		turns.SetFrontEnd( &frontEnd );
		turns.StartGame();
	}
	void TearDown() override {
		// These globals hold plain pointers to members of the fixture, which is destroyed after
		// this; each must let go of them here.
		g_SimulationStep.Clear();
		g_GameEventQueue.Kill();
		g_StateHashRegistry.RemoveContributor( &turns );
		g_GameClock.SetTimeSource( nullptr );
		g_ApplicationObject.SetState( APP_STATE_STARTUP );
		g_GameSetup.Reset();
	}
	// Builds the log that a step running just these slots would leave, in the order given.
	std::vector<std::string> Slots( std::initializer_list<int32_t> slots ) {
		std::vector<std::string> names;
		for ( int32_t s : slots ) {
			names.push_back( s == SIM_TIMED_EVENTS ? "events" : std::to_string( s ) );
		}
		return names;
	}
};

TEST_F( SimulationStepTest, StepUpdatesEveryManagerInTheFixedOrder ) {
	// Without this entry the handler would log nothing and the timed-events place in the order
	// could not be seen.
	g_GameEventQueue.AddUnitAnimation( 0, ObjectHandle(), 99, 0 );
	turns.Step( 1 );
	std::vector<std::string> expected;
	for ( int32_t i = 0; i < SIM_NUM_SLOTS; i++ ) {
		if ( i != SIM_UNIT_SYNC_PASS ) {
			expected.push_back( i == SIM_TIMED_EVENTS ? "events" : std::to_string( i ) );
		}
	}
	EXPECT_EQ( g_Log, expected ) << "a local game has no synchronisation pass; timed events run after the players";
	EXPECT_EQ( clients[SIM_UNIT_BEGIN_STEP].lastValue, 2u ) << "the units' bookkeeping gets the turn number + 1";
	EXPECT_EQ( clients[SIM_UNITS].lastValue, 100u ) << "managers get the step's game time";
	EXPECT_EQ( clients[SIM_FOG_OF_WAR].lastValue, 2u ) << "the fog of war recomputes two players' sight per step";
}

// The game-over state holds the world from the first turn taken in it: the turn before it steps whole, as it was
// recorded, and the recording ends as the world stops, so that its replay holds every step the world moved in. The
// game-over state of a replay played back holds its world alike. A local menu pauses the world after the units.
TEST_F( SimulationStepTest, GameOverHoldsTheWorldFromItsFirstTurnAndMenusPauseIt ) {
	// A held world still updates the time of day and nothing else.
	const std::vector<std::string> held = Slots( { SIM_TIME_OF_DAY } );
	AppTestFolder				   folder;
	NoReplayProfiles			   profiles;
	g_ReplayFile.SetProfileList( &profiles );
	ASSERT_TRUE( g_ReplayFile.StartRecording( folder.EnginePath( "held.svy" ) ) );
	ASSERT_TRUE( turns.Update( 1 ) ); // turn 0 pays two steps
	// Uses the first of the two steps turn 0 paid for; the second is taken after the state has
	// changed to game over, which shows that the hold begins with a turn and not with the state.
	turns.Step( 2 );
	g_ApplicationObject.SetState( APP_STATE_GAME_OVER );
	g_Log.clear();
	turns.Step( 3 );
	EXPECT_NE( g_Log, held ) << "the turn taken before the game over steps whole";
	EXPECT_EQ( turns.GetHeldFromStep(), 0u );
	EXPECT_TRUE( g_ReplayFile.IsRecording() );
	// Takes the next turn, the first in the game-over state. Steps 1 and 2 are done, so the hold
	// is recorded from step 3; a value of 0 means that nothing is held.
	ASSERT_TRUE( turns.Update( 1000 ) );
	EXPECT_FALSE( g_ReplayFile.IsRecording() ) << "the recording ends as the world stops";
	EXPECT_EQ( turns.GetHeldFromStep(), 3u );
	g_Log.clear();
	turns.Step( 1001 );
	EXPECT_EQ( g_Log, held );

	ASSERT_TRUE( g_ReplayFile.OpenForPlayback( folder.EnginePath( "held.svy" ) ) );
	// The application is still in the game-over state here, yet starting a game clears the hold;
	// it returns with the first turn taken below.
	turns.StartGame();
	EXPECT_EQ( turns.GetHeldFromStep(), 0u ) << "a new game moves";
	ASSERT_TRUE( turns.Update( 2000 ) );
	g_Log.clear();
	turns.Step( 2001 );
	EXPECT_EQ( g_Log, held ) << "a replay's own game-over state";
	g_ReplayFile.Finish();
	g_ReplayFile.SetProfileList( nullptr );
	// TearDown does not reset the game options, so this is put back by hand before a local game
	// starts.
	g_GameOptions.gameType = 0;

	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 4000 ) );
	g_Log.clear();
	frontEnd.menuShowing = true;
	turns.Step( 4001 );
	// Slots up to and including the units run and the later ones do not.
	EXPECT_EQ( g_Log, Slots( { SIM_TIME_OF_DAY, SIM_WEATHER, SIM_UNIT_PROXIMITY, SIM_UNITS } ) );
}

// A menu on one machine of a networked game must not change that machine's step: its peers show none.
TEST_F( SimulationStepTest, MenusNeverHoldANetworkedGame ) {
	// Keeps the synchronisation pass out of the networked steps, since the local step recorded for
	// comparison has none.
	session.syncChecking = false;
	g_Log.clear();
	turns.Step( 1 );
	const std::vector<std::string> fullStep = g_Log;
	// A step paused by a menu runs four slots, so a reference no longer than that could not tell a
	// paused step from a full one.
	ASSERT_GT( fullStep.size(), 4u );
	for ( int32_t sessionMode : { 1, 2 } ) {
		SCOPED_TRACE( sessionMode );
		g_GameSetup.sessionMode = sessionMode;
		frontEnd.menuShowing = true;
		frontEnd.inGameMenuOpen = true;
		g_Log.clear();
		turns.Step( 2 );
		EXPECT_EQ( g_Log, fullStep );
	}
}

TEST_F( SimulationStepTest, SyncPassRunsOnlyNetworkedOnStepsZeroAndTenModuloForty ) {
	g_GameSetup.sessionMode = 1;
	std::vector<uint32_t> passSteps;
	for ( uint32_t now = 1; now <= 130; now++ ) {
		g_Log.clear();
		turns.Step( now );
		for ( const std::string &entry : g_Log ) {
			if ( entry == std::to_string( SIM_UNIT_SYNC_PASS ) ) {
				// The value is read right after the step because the next pass overwrites it.
				passSteps.push_back( clients[SIM_UNIT_SYNC_PASS].lastValue );
			}
		}
	}
	// Step 50 counts because 50 % 40 = 10, and step 80 because 80 % 40 = 0. The first step is 1,
	// so there is no entry for 0.
	EXPECT_EQ( passSteps, ( std::vector<uint32_t>{ 10, 40, 50, 80, 90, 120, 130 } ) );
	session.syncChecking = false;
	g_Log.clear();
	// These forty steps include 160 and 170, both of which would have a pass if checking were
	// still on.
	for ( uint32_t now = 131; now <= 170; now++ ) {
		turns.Step( now );
	}
	for ( const std::string &entry : g_Log ) {
		EXPECT_NE( entry, std::to_string( SIM_UNIT_SYNC_PASS ) );
	}
}

TEST_F( SimulationStepTest, RegistrationRefusesTakenAndReservedSlots ) {
	LoggingClient other;
	EXPECT_FALSE( g_SimulationStep.Register( SIM_UNITS, &other ) );
	EXPECT_FALSE( g_SimulationStep.Register( SIM_TIMED_EVENTS, &other ) );
	// SIM_NUM_SLOTS is one past the last slot, so this covers the range check.
	EXPECT_FALSE( g_SimulationStep.Register( SIM_NUM_SLOTS, &other ) );
	g_SimulationStep.Unregister( SIM_UNITS );
	EXPECT_TRUE( g_SimulationStep.Register( SIM_UNITS, &other ) );
}

class Counter : public StateHashContributor {
public:
	uint32_t value = 0;
	float	 f = 0.0f;
	void	 AddToStateHash( StateHash &hash ) const override {
		hash.AddU32( value );
		hash.AddFloat( f );
	}
};

TEST( StateHashTest, ContributorsAreHashedInKeyOrderWhateverTheRegistrationOrder ) {
	Counter a, b;
	a.value = 1;
	b.value = 2;
	StateHashRegistry first, second;
	// The same two contributors go in under the same keys but in opposite orders; the hash has to
	// follow the keys, 30 before 60.
	ASSERT_TRUE( first.Add( 30, &a ) );
	ASSERT_TRUE( first.Add( 60, &b ) );
	ASSERT_TRUE( second.Add( 60, &b ) );
	ASSERT_TRUE( second.Add( 30, &a ) );
	EXPECT_EQ( first.Compute(), second.Compute() );
	EXPECT_FALSE( first.Add( 30, &b ) ) << "a key is one manager's";

	StateHashRegistry swapped;
	swapped.Add( 30, &b );
	swapped.Add( 60, &a );
	EXPECT_NE( first.Compute(), swapped.Compute() ) << "state moving between managers changes the hash";

	const uint64_t before = first.Compute();
	// -0.0f compares equal to 0.0f but has its sign bit set, so a hash built on bits changes where
	// one built on comparison would not.
	a.f = -0.0f;
	EXPECT_NE( first.Compute(), before ) << "floats are hashed by their bits";
	first.RemoveContributor( &a );
	// One is left of two, which also shows that the refused Add above left no entry behind.
	EXPECT_EQ( first.Count(), 1 );
	first.Clear();
	EXPECT_EQ( first.Count(), 0 );
}

TEST_F( SimulationStepTest, SessionStateJoinsTheHashButRealTimeDoesNot ) {
	turns.SetStateHashing( true );
	ASSERT_TRUE( turns.Update( 1 ) );
	turns.Step( 2 );
	const uint64_t afterOne = turns.GetLastStateHash();
	TurnController other;
	other.SetSession( &session );
	other.SetFrontEnd( &frontEnd );
	other.SetStateHashing( true );
	// Assigning over the session gives the second controller a fresh one at the same address, so
	// the pointer it was given stays valid.
	session = FakeTurnSession();
	other.StartGame();
	// The first controller ran at times 1 and 2, this one at 700 and 950; the hashes match only if
	// clock time stays out of them.
	ASSERT_TRUE( other.Update( 700 ) );
	other.Step( 950 );
	EXPECT_EQ( other.GetLastStateHash(), afterOne ) << "the same step at other real times";
	g_GameEventQueue.AddUnitAnimation( 500, ObjectHandle(), 99, 0 );
	EXPECT_NE( g_StateHashRegistry.Compute(), afterOne ) << "a pending world event is state";
	// The second controller is a local, so the registry must drop it before the test returns;
	// TearDown removes the fixture's own.
	g_StateHashRegistry.RemoveContributor( &other );
}

} // namespace
