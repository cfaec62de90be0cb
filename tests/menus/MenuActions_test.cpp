#include "MenuFixture.h"

#include <atomic>
#include <thread>

namespace {

std::vector<std::string> g_Ran;
bool					 g_Guard = false;

bool Guard() { return g_Guard; }
void RunA() { g_Ran.push_back( "a" ); }
void RunB() { g_Ran.push_back( "b" ); }
void RunC() { g_Ran.push_back( "c" ); }
// An effect that queues another action of the same timing.
void QueueFromEffect() {
	g_Ran.push_back( "queuer" );
	g_MenuManager.QueueCall( RunC, nullptr, 1 );
}
// An effect that discards the timing-0 actions while a run walks them.
void DiscardFromEffect() {
	g_Ran.push_back( "discarder" );
	g_MenuManager.DiscardPendingActions();
}

class MenuActionTest : public MenuTest {
protected:
	void SetUp() override {
		MenuTest::SetUp();
		g_Ran.clear();
		g_Guard = false;
	}
};

} // namespace

TEST_F( MenuActionTest, BadKindsAndTimingsAreRefused ) {
	MenuActionData d;
	for ( const auto &[kind, timing] : std::vector<std::pair<int32_t, int32_t>>{ { -1, 0 }, { 9, 0 }, { 1, -1 }, { 1, 4 } } ) {
		EXPECT_FALSE( g_MenuManager.QueueAction( kind, d, timing ) ) << kind << " " << timing;
	}
	EXPECT_FALSE( g_MenuManager.HasPendingActions() );
	// automatic timing: 1 with a guard, 0 without, 2 for a timeline restart
	d.guard = Guard;
	for ( int32_t kind : { 1, 3, 4, 5, 6, 7, 8 } ) {
		EXPECT_TRUE( g_MenuManager.QueueAction( kind, d, 3 ) );
	}
	g_MenuManager.RunActions( 0 );
	g_MenuManager.RunActions( 2 );
	EXPECT_EQ( g_MenuManager.GetPendingCount(), 7u ) << "all wait for timing 1";
	g_MenuManager.ClearActions();
	MenuActionData none;
	EXPECT_TRUE( g_MenuManager.QueueAction( 3, none, 3 ) );
	g_MenuManager.RunActions( 1 );
	EXPECT_TRUE( g_MenuManager.HasPendingActions() ) << "without a guard: timing 0";
	g_MenuManager.RunActions( 0 );
	EXPECT_FALSE( g_MenuManager.HasPendingActions() );
}

// Newer actions run first; a false guard is tried at every run and the action runs once.
TEST_F( MenuActionTest, GuardedActionsRunOnceNewestFirst ) {
	g_MenuManager.QueueCall( RunA, Guard, 1 );
	g_MenuManager.QueueCall( RunB, Guard, 1 );
	for ( int i = 0; i < 5; i++ ) {
		g_MenuManager.Update();
	}
	EXPECT_TRUE( g_Ran.empty() );
	EXPECT_EQ( g_MenuManager.GetPendingCount(), 2u );
	g_Guard = true;
	for ( int i = 0; i < 5; i++ ) {
		g_MenuManager.Update();
	}
	EXPECT_EQ( g_Ran, ( std::vector<std::string>{ "b", "a" } ) );
	EXPECT_FALSE( g_MenuManager.HasPendingActions() );
}

// A dialog's continuation (timing 0) waits for the confirming flush; a cancel discards every timing-0 action.
TEST_F( MenuActionTest, TimingZeroRunsOnlyAtAFlushAndACancelDiscardsIt ) {
	g_MenuManager.QueueCall( RunA, nullptr, 0 );
	g_MenuManager.QueueCall( RunB, nullptr, 0 );
	g_MenuManager.QueueCall( RunC, Guard, 1 );
	g_MenuManager.Update();
	g_MenuManager.RunActions( 2 );
	EXPECT_TRUE( g_Ran.empty() );
	g_MenuManager.DiscardPendingActions();
	EXPECT_EQ( g_MenuManager.GetPendingCount(), 1u ) << "the timing-1 action stays";
	g_MenuManager.RunActions( 0 );
	EXPECT_TRUE( g_Ran.empty() );
	g_MenuManager.QueueCall( RunA, nullptr, 0 );
	g_MenuManager.RunActions( 0 );
	EXPECT_EQ( g_Ran, ( std::vector<std::string>{ "a" } ) );

	// a discard from inside a run frees nothing the run still walks
	g_Ran.clear();
	g_MenuManager.QueueCall( RunB, nullptr, 0 );
	g_MenuManager.QueueCall( DiscardFromEffect, nullptr, 0 );
	g_MenuManager.RunActions( 0 );
	EXPECT_EQ( g_Ran, ( std::vector<std::string>{ "discarder" } ) );
}

// Kinds 2 and 5 for a state without a screen are never done; an action queued by an effect waits a run.
TEST_F( MenuActionTest, ScreenlessActionsStayAndEffectsQueueForTheNextRun ) {
	// state 13 without its screen
	g_MenuManager.InitScreenTable();
	g_MenuManager.RegisterScreen( 13, nullptr );
	MenuActionData d;
	d.state = 13;
	g_MenuManager.QueueAction( 2, d, 1 );
	g_MenuManager.QueueAction( 5, d, 1 );
	d.state = 3; // no screen in the table
	g_MenuManager.QueueAction( 5, d, 1 );
	for ( int i = 0; i < 3; i++ ) {
		g_MenuManager.RunActions( 1 );
	}
	EXPECT_EQ( g_MenuManager.GetPendingCount(), 3u );
	ProbeWindow *options = Screen( 13 );
	g_MenuManager.RunActions( 1 );
	EXPECT_EQ( g_MenuManager.GetPendingCount(), 1u ) << "the restart and the push of 13 are done";
	EXPECT_EQ( WindowManager::GetTopWindow(), options );
	g_MenuManager.ClearActions();

	g_MenuManager.QueueCall( QueueFromEffect, nullptr, 1 );
	g_MenuManager.RunActions( 1 );
	EXPECT_EQ( g_Ran, ( std::vector<std::string>{ "queuer" } ) );
	g_MenuManager.RunActions( 1 );
	EXPECT_EQ( g_Ran, ( std::vector<std::string>{ "queuer", "c" } ) );
}

// The loader's requests reach the main thread's runs once, however the two threads interleave.
TEST_F( MenuActionTest, ALoaderRequestPostedDuringTenThousandFramesRunsOnce ) {
	static std::atomic<int> s_Playlists{ 0 };
	s_Playlists = 0;
	g_MenuServices.getProfilePlaylist = []( int32_t, int32_t *themes, int32_t &count, bool &, uint8_t & ) {
		s_Playlists++;
		themes[0] = 1;
		count = 1;
		return true;
	};
	ProbeWindow		 *menu = Screen( 5 );
	std::atomic<bool> posted{ false };
	std::thread		  loader( [&] {
		  std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
		  g_MenuManager.PostLoaderRequests();
		  posted = true;
	  } );
	for ( int frame = 0; frame < 10000; frame++ ) {
		g_MenuManager.RunActions( 2 );
		g_MenuManager.Update();
	}
	loader.join();
	ASSERT_TRUE( posted );
	g_MenuManager.RunActions( 2 );
	g_MenuManager.Update();
	EXPECT_EQ( s_Playlists.load(), 1 );
	EXPECT_FALSE( g_MenuManager.HasPendingActions() );
	EXPECT_TRUE( menu->IsCreated() );
}

// The animated transitions: the state changes before input comes back, both once the fade has ended.
TEST_F( MenuActionTest, FadeToStateChangesBehindTheFade ) {
	ProbeWindow *confirm = Screen( 23 );
	ProbeWindow *options = Screen( 13 );
	g_MenuManager.EnterState( 23 );
	g_MenuManager.FadeToState( 13 );
	EXPECT_FALSE( confirm->IsEnabled() );
	EXPECT_FALSE( options->IsEnabled() ) << "input is off on every screen, opened or not";
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 23 );
	g_ScreenFader.Reset();
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 13 );
	EXPECT_EQ( WindowManager::GetTopWindow(), options );
	EXPECT_TRUE( confirm->IsEnabled() );
	EXPECT_TRUE( options->IsEnabled() );
}
