// Sections 4 and 22: the game clock and the turn controller, written, read and resumed by the next game start.

#include <gtest/gtest.h>

#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/MainFrame.h"
#include "app/RealTimeSource.h"
#include "app/TurnController.h"
#include "tests/persist/RecordFiles.h"

namespace {

// Real time moves only when a test changes now, and Restart leaves it alone, so each expected game
// time can be worked out exactly.
class ManualTime : public RealTimeSource {
public:
	uint32_t now = 50000;
	uint32_t GetMilliseconds() override { return now; }
	void	 Restart() override {}
};

// Both tests work on the global clock and turn controller. The fixture lends them its version
// table and its manual timer, and TearDown takes these back before the members are destroyed.
class SmallSectionsTest : public ::testing::Test {
protected:
	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );
	ManualTime							time;

	void SetUp() override {
		g_SavedClassVersions = table.get();
		g_GameClock.SetTimeSource( &time );
	}
	void TearDown() override {
		g_GameClock.SetTimeSource( nullptr );
		g_GameClock.Clear();
		g_TurnController.Reset();
		g_SavedClassVersions = nullptr;
	}

	// The vector is taken by value, so the caller's bytes stay whole. at + count must not pass the
	// end.
	static std::vector<uint8_t> Cut( std::vector<uint8_t> bytes, size_t at, size_t count ) {
		bytes.erase( bytes.begin() + static_cast<std::ptrdiff_t>( at ), bytes.begin() + static_cast<std::ptrdiff_t>( at + count ) );
		return bytes;
	}
};

TEST_F( SmallSectionsTest, TheClockContinuesItsGameTimeWhateverTheRealTime ) {
	g_GameClock.Start( time.now, 100, false );
	// Seven steps of 100 ms bring the game time to 700.
	for ( int32_t i = 0; i < 7; i++ ) {
		time.now += 100;
		g_GameClock.Step( time.now );
	}
	// Changed after the steps, so the file holds a step length of 50 next to a time of 700 and a
	// load must restore both.
	g_GameClock.SetStepLength( 50 );
	const std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_GameClock.SaveState( f ); } );
	ASSERT_EQ( bytes.size(), 17u );

	struct Case {
		int32_t				 version;
		std::vector<uint8_t> bytes;
	};
	// The version 1 form has 25 bytes: 16 shared ones, 8 filler bytes, then the pause flag moved
	// from offset 16 to 24.
	std::vector<uint8_t> v1 = bytes;
	v1.insert( v1.begin() + 16, 8, 0xAB ); // the two words only version 1 has
	for ( const Case &c : { Case{ 2, bytes }, Case{ 1, v1 } } ) {
		auto versions = TableWith( { { SAVED_GAME_CLOCK, c.version } } );
		g_SavedClassVersions = versions.get();
		g_GameClock.Clear();
		time.now = 7; // another run's timer
		ASSERT_TRUE( files.Load( c.bytes, []( Q_File &f ) { return g_GameClock.LoadState( f ); } ) ) << c.version;
		EXPECT_EQ( g_GameClock.GetGameTime(), 700u );
		EXPECT_EQ( g_GameClock.GetStepLength(), 50 );
		EXPECT_FALSE( g_GameClock.IsPaused() );
		time.now += 100;
		g_GameClock.Step( time.now );
		// One Step call adds one step length, 700 + 50, although 100 ms of real time went by.
		EXPECT_EQ( g_GameClock.GetGameTime(), 750u ) << "the next step goes on from the saved time";
		// Saving gives the 17-byte layout even while the table in force says version 1.
		EXPECT_EQ( files.Save( []( Q_File &f ) { return g_GameClock.SaveState( f ); } ).size(), 17u );
	}
	// The global still points at the last pass's table, which died with the loop body, so it must
	// be replaced before the next load.
	g_SavedClassVersions = table.get();
	std::vector<uint8_t> bad = bytes;
	// The step length fills the first four bytes.
	bad[0] = bad[1] = bad[2] = bad[3] = 0;
	EXPECT_FALSE( files.Load( bad, []( Q_File &f ) { return g_GameClock.LoadState( f ); } ) ) << "a step length of 0";
	bad = bytes;
	bad[16] = 0xAF;
	EXPECT_FALSE( files.Load( bad, []( Q_File &f ) { return g_GameClock.LoadState( f ); } ) ) << "a pause flag neither 0 nor 1";
	EXPECT_FALSE( files.Load( Cut( bytes, 16, 1 ), []( Q_File &f ) { return g_GameClock.LoadState( f ); } ) ) << "cut short";
}

TEST_F( SmallSectionsTest, TheTurnControllerResumesItsLoadedState ) {
	g_TurnController.StartGame();
	g_TurnController.SetSpeed( 7 );
	g_TurnController.SetTimeLeft( 90000 );
	for ( int32_t i = 0; i < 12; i++ ) {
		time.now += 100;
		g_TurnController.Step( time.now );
	}
	// The expected values are captured from the running game, so the test does not depend on how
	// many turns the 12 steps produce.
	const uint32_t			   steps = g_TurnController.GetTurnNumber();
	const int32_t			   speed = g_TurnController.GetSpeed();
	const uint32_t			   gameTime = g_GameClock.GetGameTime();
	const std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_TurnController.SaveState( f ); } );
	const std::vector<uint8_t> clock = files.Save( []( Q_File &f ) { return g_GameClock.SaveState( f ); } );
	ASSERT_EQ( bytes.size(), 80u );

	g_TurnController.Reset();
	g_GameClock.Clear();
	// The timer drops from 51200 to 3, so a resumed game cannot lean on the old real time.
	time.now = 3;
	ASSERT_TRUE( files.Load( clock, []( Q_File &f ) { return g_GameClock.LoadState( f ); } ) );
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_TurnController.LoadState( f ); } ) );
	g_TurnController.StartGame(); // the game's start after loading
	EXPECT_EQ( g_TurnController.GetTurnNumber(), steps );
	EXPECT_EQ( g_TurnController.GetSpeed(), speed );
	EXPECT_TRUE( g_TurnController.IsTimeLimitOn() );
	EXPECT_EQ( g_GameClock.GetGameTime(), gameTime ) << "the start keeps the loaded clock";
	const std::vector<uint8_t> again = files.Save( []( Q_File &f ) { return g_TurnController.SaveState( f ); } );
	// Two four-byte fields hold real times and differ after the resume. The one at 50 is cut
	// first, because cutting at 26 first would shift it to 46. The other 72 bytes must match.
	EXPECT_EQ( Cut( Cut( again, 50, 4 ), 26, 4 ), Cut( Cut( bytes, 50, 4 ), 26, 4 ) ) << "the same bytes but the real times";

	// The start above used up the loaded state, so this one finds nothing to resume.
	g_TurnController.StartGame(); // a later new game starts afresh
	EXPECT_EQ( g_TurnController.GetTurnNumber(), 0u );

	// the start after a load in the restart's loading state resumes it
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_TurnController.LoadState( f ); } ) );
	// The application state is global too, so it is kept here and put back once both starts below
	// are done.
	const int32_t state = g_ApplicationObject.GetState();
	g_ApplicationObject.SetState( APP_STATE_LOADING_NEW );
	g_TurnController.StartGame();
	EXPECT_EQ( g_TurnController.GetTurnNumber(), steps );
	// a load that was abandoned ended the game: a new game's start does not resume it
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_TurnController.LoadState( f ); } ) );
	// GameEnd drops the state just loaded. The application is still in the loading state here, so
	// that state alone must not make a start resume.
	GameEnd();
	g_TurnController.StartGame();
	g_ApplicationObject.SetState( state );
	EXPECT_EQ( g_TurnController.GetTurnNumber(), 0u );
	EXPECT_EQ( g_GameClock.GetGameTime(), 0u );

	// version 1 ends after the byte: no time limit
	auto v1 = TableWith( { { SAVED_TURN_CONTROLLER, 1 } } );
	// Under version 1 the load has to succeed on 71 of the 80 bytes.
	g_SavedClassVersions = v1.get();
	ASSERT_TRUE( files.Load( std::vector<uint8_t>( bytes.begin(), bytes.end() - 9 ), []( Q_File &f ) { return g_TurnController.LoadState( f ); } ) );
	EXPECT_FALSE( g_TurnController.IsTimeLimitOn() );
	// The bad bytes below have the full 80-byte layout, so the table without overrides must be
	// back in force.
	g_SavedClassVersions = table.get();
	std::vector<uint8_t> bad = bytes;
	// 11 is the first value above the allowed range.
	bad[0] = 11;
	EXPECT_FALSE( files.Load( bad, []( Q_File &f ) { return g_TurnController.LoadState( f ); } ) ) << "a speed outside 0 to 10";
	g_TurnController.Reset();
	g_TurnController.StartGame();
}

} // namespace
