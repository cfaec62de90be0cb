/*
 * Tests the turn controller's timing and its end-of-game rules against fakes, with times given by
 * hand. A turn taken by Update grants step credit, IsStepDue and Step spend it, and the next turn
 * has to wait for that, which is why the calls come in this order throughout. The pace tests leave
 * the game state so that turns can be watched without steps. The controller works on the global
 * clock, setup, event queue and application state, so the fixture sets these before each test and
 * clears them afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "tests/app/TurnControllerTestSupport.h"

namespace {

class TurnControllerTest : public ::testing::Test {
protected:
	FakeRealTime	realTime;
	FakeTurnSession session;
	FakeFrontEnd	frontEnd;
	FakeTurnPlayers players;
	TurnController	turns;

	void SetUp() override {
		g_GameSetup.Reset();
		g_GameSetup.gameSpeed = 5;
		g_GameClock.SetTimeSource( &realTime );
		g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
		g_SimulationStep.Clear();
		g_GameEventQueue.Init();
		g_FirstStepPending = 0;
		turns.SetSession( &session );
		turns.SetFrontEnd( &frontEnd );
	}
	void TearDown() override {
		// The fakes and the controller are fixture members and die after TearDown, so the globals
		// must let go of their addresses here.
		g_StateHashRegistry.RemoveContributor( &turns );
		g_GameEventQueue.Kill();
		g_GameClock.SetTimeSource( nullptr );
		g_GameClock.Clear();
		g_ApplicationObject.SetState( APP_STATE_STARTUP );
		g_GameSetup.Reset();
	}

	// Runs one game frame at real time now the way the frame dispatcher does; true when a step ran.
	bool Frame( uint32_t now ) {
		realTime.now = now;
		// Update comes first because it grants the credit that IsStepDue looks at; the other way
		// round a new turn's first step would wait for the next frame. Drawing is asked about just
		// on frames without a due step.
		turns.Update( now );
		if ( turns.IsStepDue( now ) ) {
			return turns.Step( now );
		}
		turns.ShouldRender( now );
		return false;
	}
};

// In each row length times steps per turn gives 200 ms: 40 * 5 at speed 0, 100 * 2 at speed 5 and
// 200 * 1 at speed 10. Lengths that do not divide 200, such as 49, give a fractional count, so
// credit carries over between turns.
TEST_F( TurnControllerTest, SpeedTablesGiveTwoHundredMillisecondsPerTurn ) {
	const struct {
		int32_t speed;
		int32_t length;
		float	stepsPerTurn;
	} cases[] = {
		{ 0, 40, 5.0f }, { 1, 49, 200.0f / 49.0f }, { 5, 100, 2.0f }, { 9, 177, 200.0f / 177.0f }, { 10, 200, 1.0f }
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( turns.GetStepLength( c.speed ), c.length );
		EXPECT_EQ( turns.GetStepsPerTurn( c.speed ), c.stepsPerTurn ) << "speed " << c.speed;
	}
	// A request above the table is clamped to the last speed, 10.
	turns.RequestSpeed( 25 );
	EXPECT_EQ( turns.GetRequestedSpeed(), 10 );
	EXPECT_EQ( TurnController::GetNominalStepSeconds(), 0.1f );
}

// Ten simulated minutes at every speed, frames 1 to 7 and 1 to 23 ms apart: turns keep 200 ms on average and the steps
// keep the speed's step length; a drift of one part in a thousand would already miss the bound.
TEST_F( TurnControllerTest, TenMinutesAtEverySpeedKeepTheTurnCadence ) {
	for ( int32_t run = 0; run < 2 * TurnController::NUM_SPEEDS; run++ ) {
		// The runs go through the speeds twice, first with the small frame spread and then with
		// the large one.
		const int32_t  speed = run % TurnController::NUM_SPEEDS;
		const uint32_t frameSpread = run < TurnController::NUM_SPEEDS ? 7u : 23u;
		SCOPED_TRACE( "speed " + std::to_string( speed ) + ", frames up to " + std::to_string( frameSpread ) + " ms apart" );
		TurnController controller;
		controller.SetSession( &session );
		controller.SetFrontEnd( &frontEnd );
		// Assigning a new value keeps the address given to SetSession valid while the counters
		// start over. It has to come before StartGame, which already sends a turn.
		session = FakeTurnSession();
		g_GameSetup.gameSpeed = speed;
		controller.StartGame();

		uint32_t now = 0;
		uint32_t jitter = 12345;
		int64_t	 turnCount = 0;
		int64_t	 stepCount = 0;
		uint32_t nextCheck = 60000;
		while ( now < 600000 ) {
			// A fixed seed and wrapping unsigned arithmetic give the same frame times on every
			// run. The upper bits are used, and 1 + x % 7 yields gaps of 1 to 7 ms, so time always
			// moves on.
			jitter = jitter * 1103515245u + 12345u;
			now += 1 + ( jitter >> 16 ) % frameSpread;
			realTime.now = now;
			if ( controller.Update( now ) ) {
				turnCount++;
			}
			if ( controller.IsStepDue( now ) ) {
				controller.Step( now );
				stepCount++;
			}
			if ( now >= nextCheck ) {
				// The allowance is a constant two turns and does not grow with time. By 600000 ms
				// a drift of one in a thousand would amount to 600 ms and fail.
				EXPECT_LE( std::llabs( turnCount * 200 - static_cast<int64_t>( now ) ), 400 ) << "at " << now;
				const int64_t length = controller.GetStepLength( speed );
				// One step length is added to the allowance because the step in progress may or
				// may not have been counted yet.
				EXPECT_LE( std::llabs( stepCount * length - static_cast<int64_t>( now ) ), 400 + length ) << "at " << now;
				nextCheck += 60000;
			}
		}
		// Ten checks, at 60000 to 600000 ms, move nextCheck on to 660000; another value would mean
		// that some of them never ran.
		EXPECT_EQ( nextCheck, 660000u );
		EXPECT_EQ( controller.GetTurnNumber(), static_cast<uint32_t>( stepCount ) );
		EXPECT_EQ( g_GameClock.GetGameTime(), static_cast<uint32_t>( stepCount ) * 100u ) << "every game steps 100 ms";
		EXPECT_EQ( session.processed, turnCount );
		// Each run has its own controller, which must leave the global registry before the loop
		// body ends.
		g_StateHashRegistry.RemoveContributor( &controller );
	}
}

TEST_F( TurnControllerTest, FirstTurnIsTakenAtOnceWithoutCorrection ) {
	turns.StartGame();
	EXPECT_EQ( session.sends, 1 ) << "one turn in flight in a local game";
	EXPECT_EQ( turns.GetTurnsInFlight(), 1 );
	ASSERT_TRUE( turns.Update( 5 ) );
	// The first turn takes the time it is called with as its base, so the milliseconds before it
	// are not made up for.
	EXPECT_EQ( turns.GetNextTurnBase(), 5u );
	EXPECT_EQ( turns.GetPaceMultiplier(), 0.0f ) << "a fresh controller's pace multiplier until the first correction";
	EXPECT_EQ( turns.GetCorrection(), 0.0f );
}

TEST_F( TurnControllerTest, StepCreditGatesStepsAndTurns ) {
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 1 ) );
	EXPECT_EQ( turns.GetStepCredit(), 2.0f );
	// At 500 ms the 200 ms of the turn are long over; it is the unspent credit of 2 steps that
	// holds the next turn back.
	EXPECT_FALSE( turns.Update( 500 ) ) << "the steps paid for have not run";
	ASSERT_TRUE( turns.IsStepDue( 2 ) );
	turns.Step( 2 );
	ASSERT_TRUE( turns.IsStepDue( 3 ) );
	turns.Step( 3 );
	EXPECT_EQ( turns.GetStepCredit(), 0.0f );
	EXPECT_FALSE( turns.IsStepDue( 100000 ) ) << "no credit, no step";
	// The credit is now 0, so the missing messages are the one thing left that can refuse the turn
	// at 600. Once they arrive, the turn at 601 goes through and pays for steps again.
	session.messagesMissing = true;
	EXPECT_FALSE( turns.Update( 600 ) ) << "missing messages stop the turn";
	EXPECT_FALSE( turns.IsStepDue( 100000 ) );
	session.messagesMissing = false;
	EXPECT_TRUE( turns.Update( 601 ) );
	EXPECT_TRUE( turns.IsStepDue( 100000 ) );
}

TEST_F( TurnControllerTest, NoStepOutsideTheSteppingStatesOrWhilePaused ) {
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 1 ) );
	for ( int32_t state : { APP_STATE_MENUS, APP_STATE_LOADING_NEW, APP_STATE_LEAVING_GAME } ) {
		g_ApplicationObject.SetState( state );
		EXPECT_FALSE( turns.IsStepDue( 1000 ) ) << state;
	}
	g_ApplicationObject.SetState( APP_STATE_GAME_OVER );
	// The same time is due in this state, which shows that the refusals above came from the state
	// and not from a lack of credit or time.
	EXPECT_TRUE( turns.IsStepDue( 1000 ) );
	g_GameClock.Pause();
	EXPECT_FALSE( turns.IsStepDue( 1000 ) );
	g_GameClock.Resume();
}

// Outside a game state turns come every 200 ms plus the correction, so the pace can be watched turn by turn.
class TurnPaceTest : public TurnControllerTest {
protected:
	std::vector<float> RunTurns( int32_t lag, int32_t count ) {
		session.lag = lag;
		std::vector<float> pace;
		for ( int32_t i = 0; i < count; i++ ) {
			// One second between calls outlasts 200 ms plus the correction reached in these tests,
			// so each call takes exactly one turn. The member now keeps counting across calls, so
			// runs can be chained.
			now += 1000;
			EXPECT_TRUE( turns.Update( now ) );
			pace.push_back( turns.GetPaceMultiplier() );
		}
		return pace;
	}
	void Start( int32_t sessionMode ) {
		g_GameSetup.sessionMode = sessionMode;
		g_ApplicationObject.SetState( APP_STATE_MENUS );
		turns.StartGame();
		now = 1;
		// The first turn carries no correction; it is taken here so that RunTurns begins with
		// corrected ones.
		ASSERT_TRUE( turns.Update( now ) );
	}
	uint32_t now = 0;
};

TEST_F( TurnPaceTest, RepeatedFullLagGrowsWithTheSquareRootUpToItsBound ) {
	Start( 1 );
	ASSERT_EQ( turns.GetTurnsInFlight(), 3 );
	// With 3 turns in flight a lag of 3 is a full lag, which adds 1 to the base pace of 1. Repeats
	// add the square root of their number instead: 1 + sqrt( 2 ) is about 2.41 on the third turn.
	// Nine repeats would add 3, above the bound of 2.99, so twelve turns are enough to reach it.
	const std::vector<float> pace = RunTurns( 3, 12 );
	EXPECT_EQ( pace[0], 2.0f );
	EXPECT_EQ( pace[1], 2.0f ) << "one repeat: sqrt( 1 )";
	EXPECT_EQ( pace[2], 1.0f + std::sqrt( 2.0f ) );
	for ( size_t i = 1; i < pace.size(); i++ ) {
		EXPECT_GE( pace[i], pace[i - 1] );
		EXPECT_LE( pace[i], 3.99f );
	}
	EXPECT_EQ( pace.back(), 2.99f + 1.0f );
	EXPECT_EQ( RunTurns( 9, 1 )[0], 3.99f ) << "a lag beyond the turns in flight is clamped to them";
}

TEST_F( TurnPaceTest, NegativeLagIsBoundedBelow ) {
	Start( 1 );
	// The reduction stops at 0.49, so the pace stays at 0.51 even when the session is a full three
	// turns ahead.
	for ( float pace : RunTurns( -3, 5 ) ) {
		EXPECT_EQ( pace, -0.49f + 1.0f );
	}
}

TEST_F( TurnPaceTest, ConstantLagOfOneConvergesAndZeroLagDecays ) {
	Start( 0 );
	ASSERT_EQ( turns.GetTurnsInFlight(), 1 );
	for ( float pace : RunTurns( 1, 40 ) ) {
		EXPECT_EQ( pace, 2.0f ) << "the square-root boost needs a lag above 1";
	}
	EXPECT_NEAR( turns.GetCorrection(), 1.0f, 1e-4f );
	// The correction approaches 1 from below. With the three-quarters decay tested next, about
	// 0.75 to the power of 40, or 0.00001, is still missing, so 200 times the correction is just
	// under 200 and the cast cuts it to 199.
	EXPECT_EQ( static_cast<int32_t>( 200.0f * turns.GetCorrection() ), 199 ) << "m approaches 200";

	float correction = turns.GetCorrection();
	for ( int32_t i = 0; i < 5; i++ ) {
		// One turn per call lets the correction be read after each turn; it loses a quarter each
		// time while the pace is back at 1 at once.
		EXPECT_EQ( RunTurns( 0, 1 )[0], 1.0f );
		correction = correction * 3.0f / 4.0f;
		EXPECT_FLOAT_EQ( turns.GetCorrection(), correction );
	}
}

TEST_F( TurnControllerTest, EliminationEndsTheGameAndShowsTheEndScreenFiftyStepsLater ) {
	turns.SetPlayers( &players );
	players.AddPlayer( 0, true );
	players.AddPlayer( 1, false );
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 1 ) );
	EXPECT_TRUE( players.defeated[1] );
	EXPECT_TRUE( turns.gameOver );
	EXPECT_EQ( turns.localResult, 0 );
	// The end step is the current step number, 0, plus 50.
	EXPECT_EQ( turns.GetEndStep(), 50u );
	EXPECT_FALSE( session.syncChecking );
	EXPECT_EQ( players.victoryAnimations, std::vector<int32_t>{ 0 } );

	uint32_t now = 1;
	while ( turns.GetTurnNumber() < 50 ) {
		now += 100;
		Frame( now );
		// The two conditions must change together: the screen may appear neither before step 50
		// nor after it.
		EXPECT_EQ( frontEnd.endScreens.empty(), turns.GetTurnNumber() < 50 ) << turns.GetTurnNumber();
	}
	EXPECT_EQ( frontEnd.endScreens, std::vector<bool>{ true } );
	EXPECT_EQ( turns.GetEndStep(), 0u );
}

TEST_F( TurnControllerTest, EndChecksDisabledOrMenuShowingEvaluateNothing ) {
	turns.SetPlayers( &players );
	players.AddPlayer( 0, true );
	players.AddPlayer( 1, false );
	turns.StartGame();
	turns.endChecksEnabled = false;
	ASSERT_TRUE( turns.Update( 1 ) );
	EXPECT_FALSE( players.defeated[1] );
	EXPECT_FALSE( turns.gameOver );
	turns.endChecksEnabled = true;
	frontEnd.menuShowing = true;
	// The check is called directly because the credit of the first turn is unspent and a second
	// Update would be refused.
	turns.CheckPlayersEliminated();
	EXPECT_FALSE( players.defeated[1] );
	frontEnd.menuShowing = false;
	turns.CheckPlayersEliminated();
	EXPECT_TRUE( players.defeated[1] );
}

// In a networked game a menu on this machine neither holds the elimination rules nor the end step.
TEST_F( TurnControllerTest, MenusDoNotHoldTheEndOfANetworkedGame ) {
	turns.SetPlayers( &players );
	players.AddPlayer( 0, true );
	players.AddPlayer( 1, false );
	g_GameSetup.sessionMode = 1;
	turns.StartGame();
	frontEnd.menuShowing = true;
	frontEnd.inGameMenuOpen = true;
	turns.CheckPlayersEliminated();
	EXPECT_TRUE( players.defeated[1] );
	EXPECT_TRUE( turns.gameOver );
	ASSERT_EQ( turns.GetEndStep(), 50u );

	// Step is called without asking IsStepDue, so neither credit nor time plays a part and each
	// pass runs one step.
	for ( uint32_t now = 1; turns.GetTurnNumber() < 50; now += 100 ) {
		turns.Step( now );
	}
	EXPECT_EQ( turns.GetEndStep(), 0u ) << "the end step clears on every machine at the same step";
	EXPECT_EQ( frontEnd.endScreens, std::vector<bool>{ true } );
	g_GameSetup.sessionMode = 0;
}

TEST_F( TurnControllerTest, TimerRunningOutEndsTheGameWithEnemiesStanding ) {
	turns.SetPlayers( &players );
	players.AddPlayer( 0, true );
	players.AddPlayer( 1, true );
	// The local player sits in the losing slot, so the win of slot 0 shows up as result 1; from
	// slot 0 it would be 0.
	players.localSlot = 1;
	g_GameSetup.slots[0].team = 1;
	g_GameSetup.slots[1].team = 2;
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 1 ) );
	EXPECT_FALSE( turns.gameOver );
	turns.SetTimeLeft( 0 );
	turns.CheckEndOfGame();
	EXPECT_TRUE( turns.gameOver );
	EXPECT_FALSE( turns.IsTimeLimitOn() );
	EXPECT_EQ( turns.localResult, 1 ) << "the first standing slot and its team win";
}

TEST_F( TurnControllerTest, ScoreMatchEndsWhenOneLeadsEveryOtherByTheMargin ) {
	// Match type 3: three enemies standing; the game ends once one score is at least the margin ahead
	// of every other standing player's, and the highest standing score wins.
	g_GameSetup.matchType = 3;
	turns.SetPlayers( &players );
	for ( int32_t s = 0; s < 4; s++ ) {
		players.AddPlayer( s, true );
	}
	// Slot 3 is present but not active. If its 5000 points counted, no one else could lead and the
	// last check below would fail.
	players.active[3] = false;
	players.score[3] = 5000; // not standing: neither ahead nor a winner
	players.scoreMargin = 100;
	players.localSlot = 2;
	players.score[0] = 100;
	// This is the runner-up that decides the lead: 250 is 70 ahead, 279 is 99 ahead and 280 is
	// exactly 100 ahead, which is enough.
	players.score[1] = 180;
	players.score[2] = 250;
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 1 ) );
	turns.CheckEndOfGame();
	EXPECT_FALSE( turns.gameOver ) << "250 leads 180 by less than 100";
	players.score[2] = 279;
	turns.CheckEndOfGame();
	EXPECT_FALSE( turns.gameOver ) << "one short of the margin";
	players.score[2] = 280;
	turns.CheckEndOfGame();
	EXPECT_TRUE( turns.gameOver );
	EXPECT_EQ( turns.localResult, 0 ) << "slot 2 wins";
	EXPECT_EQ( players.victoryAnimations, std::vector<int32_t>{ 2 } );
}

TEST_F( TurnControllerTest, ASecondGameAfterAnEndedOneChecksItsEndAgain ) {
	turns.SetPlayers( &players );
	players.AddPlayer( 0, true );
	players.AddPlayer( 1, false );
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 1 ) );
	ASSERT_TRUE( turns.gameOver );

	// Assigning in place keeps the pointer given to SetPlayers valid and clears the defeats and
	// recorded animations of the first game.
	players = FakeTurnPlayers();
	players.AddPlayer( 0, false );
	players.AddPlayer( 1, true );
	session.syncChecking = true;
	turns.StartGame();
	EXPECT_FALSE( turns.gameOver );
	// The steps paid for in the first game never ran, so this turn can be taken only because
	// StartGame dropped the old credit.
	ASSERT_TRUE( turns.Update( 1 ) );
	EXPECT_TRUE( players.defeated[0] ) << "the new game's eliminations run";
	EXPECT_TRUE( turns.gameOver );
	EXPECT_EQ( turns.localResult, 1 ) << "local slot 0 lost this one";
	EXPECT_EQ( turns.GetEndStep(), 50u );
	EXPECT_FALSE( session.syncChecking );
}

TEST_F( TurnControllerTest, TimeLimitCountsDownInGameTime ) {
	g_GameSetup.timeLimitOn = 1;
	g_GameSetup.timeLimit = 1;
	turns.StartGame();
	// A limit of 1 is one minute, 60000 ms.
	EXPECT_EQ( turns.GetTimeLeft(), 60000u );
	uint32_t now = 1;
	for ( int32_t i = 0; i < 30; i++ ) {
		now += 100;
		Frame( now );
	}
	// The expected value follows the steps that really ran, since a frame need not contain one: 20
	// steps would leave 58000 ms.
	EXPECT_EQ( turns.GetTimeLeft(), 60000u - turns.GetTurnNumber() * 100u );
}

TEST_F( TurnControllerTest, SpeedRequestTakesEffectAtTheNextStepAndSetsTheClockStep ) {
	turns.StartGame();
	ASSERT_TRUE( turns.Update( 1 ) );
	turns.RequestSpeed( 0 );
	EXPECT_EQ( turns.GetSpeed(), 5 );
	turns.Step( 2 );
	EXPECT_EQ( turns.GetSpeed(), 0 );
	EXPECT_EQ( g_GameClock.GetGameTime(), 100u ) << "this step still had the start length";
	turns.Step( 3 );
	// The first step added 100 ms and then took over speed 0, whose steps are 40 ms long, so the
	// second brings the clock to 140.
	EXPECT_EQ( g_GameClock.GetGameTime(), 140u );
}

TEST_F( TurnControllerTest, FirstStepPendingHoldsBackDrawingUntilTheFirstStep ) {
	turns.StartGame();
	// The flag is set by hand after StartGame. The turn that follows does not clear it; Step does.
	g_FirstStepPending = 1;
	ASSERT_TRUE( turns.Update( 1 ) );
	EXPECT_FALSE( turns.ShouldRender( 1 ) );
	turns.Step( 2 );
	EXPECT_EQ( g_FirstStepPending, 0 );
}

} // namespace
