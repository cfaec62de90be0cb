#include "MenuFixture.h"

#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "platform/win/Clock.h"

namespace {

bool OnTop( const UiWindow *w ) { return WindowManager::GetTopWindow() == w; }

} // namespace

// Every state's class against the lists of the three classes; no in-game state (44 to 55) has one.
TEST_F( MenuTest, StateClassesFollowTheTable ) {
	const std::vector<int32_t> scene = { 5, 6, 8, 10, 11, 12, 13, 14, 15, 16, 22, 24, 25, 26, 27, 29 };
	const std::vector<int32_t> plain = { 0, 1, 2, 3, 4, 7, 23, 28, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 56, 57, 58 };
	for ( int32_t state = -1; state <= MenuManager::STATE_COUNT; state++ ) {
		const bool					  isScene = std::find( scene.begin(), scene.end(), state ) != scene.end();
		const bool					  isPlain = std::find( plain.begin(), plain.end(), state ) != plain.end();
		const MenuManager::StateClass want = isScene ? MenuManager::CLASS_SCENE : ( isPlain ? MenuManager::CLASS_PLAIN : MenuManager::CLASS_NONE );
		EXPECT_EQ( MenuManager::GetStateClass( state ), want ) << "state " << state;
	}
	for ( int32_t state = 44; state <= 55; state++ ) {
		g_MenuManager.EnterState( state );
		g_MenuManager.Update();
		EXPECT_FALSE( g_MenuManager.IsSceneMenuState() || g_MenuManager.IsPlainMenuState() ) << "state " << state;
	}
}

// Numbers outside 0..58 change nothing; no state without a screen gives one, and asking builds nothing.
TEST_F( MenuTest, UnknownStatesAndScreenlessStatesAreIgnored ) {
	ProbeWindow *menu = Screen( 5 );
	g_MenuManager.EnterState( 5 );
	ASSERT_TRUE( OnTop( menu ) );
	for ( int32_t bad : { -2, -1, 59, 1000 } ) {
		g_MenuManager.EnterState( bad );
		g_MenuManager.ChangeState( bad );
		EXPECT_EQ( g_MenuManager.GetScreen( bad ), nullptr );
		g_MenuManager.CreateScreen( bad );
	}
	EXPECT_EQ( g_MenuManager.GetState(), 5 );
	EXPECT_TRUE( OnTop( menu ) );
	for ( int32_t none : { 0, 1, 2, 3, 4, 9, 17, 21, 24 } ) {
		Screen( none );
		EXPECT_EQ( g_MenuManager.GetScreen( none ), nullptr ) << "state " << none;
	}
	// a state without a screen pushes nothing
	g_MenuManager.RegisterScreen( 13, nullptr );
	g_MenuManager.EnterState( 13 );
	EXPECT_EQ( g_MenuManager.GetState(), 13 );
	EXPECT_TRUE( OnTop( menu ) );
}

// A dialog over a screen: leaving it makes the screen beneath current without entering it again; leaving a
// state whose screen is not on top pops the top and finds the new state from the stack.
TEST_F( MenuTest, LeavingFindsTheStateOfTheTopWindow ) {
	ProbeWindow *menu = Screen( 5 );
	ProbeWindow *dialog = Screen( 27 );
	g_MenuManager.EnterState( 5 );
	g_MenuManager.EnterState( 27 );
	EXPECT_EQ( g_MenuManager.GetPreviousState(), 5 );
	TakeLog();
	g_MenuManager.LeaveState();
	EXPECT_EQ( g_MenuManager.GetState(), 5 );
	EXPECT_EQ( g_MenuManager.GetPreviousState(), 27 );
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "27 exit" } ) ) << "the main menu is not entered again";

	// 13's screen goes under the dialog's: leaving 13 pops the dialog, and 13 is current again
	ProbeWindow *options = Screen( 13 );
	g_MenuManager.EnterState( 27 );
	g_MenuManager.EnterState( 13 );
	WindowManager::RemoveWindow( options );
	WindowManager::RemoveWindow( dialog );
	WindowManager::PushWindow( options );
	WindowManager::PushWindow( dialog );
	g_MenuManager.LeaveState();
	EXPECT_FALSE( WindowManager::IsWindowOpen( dialog ) );
	EXPECT_EQ( g_MenuManager.GetState(), 13 );
	// a top window that is no menu screen leaves no state current
	ProbeWindow *other = Make( "other", FullScreenImage() );
	WindowManager::PushWindow( other );
	WindowManager::PushWindow( Make( "other2", FullScreenImage() ) );
	g_MenuManager.LeaveState();
	EXPECT_EQ( g_MenuManager.GetState(), -1 );
	EXPECT_TRUE( OnTop( other ) );
	EXPECT_TRUE( WindowManager::IsWindowOpen( menu ) );
}

// The backdrop and the menu theme last while the states stay in the scene class.
TEST_F( MenuTest, ChangeStateSwitchesTheBackdropWithTheSceneClass ) {
	ProbeWindow *backdrop = Screen( 22 );
	ProbeWindow *menu = Screen( 5 );
	ProbeWindow *confirm = Screen( 23 );
	ProbeWindow *options = Screen( 13 );
	g_MenuManager.EnterState( 4 );
	g_MenuManager.ChangeState( 5 );
	EXPECT_TRUE( OnTop( menu ) );
	EXPECT_TRUE( WindowManager::IsWindowOpen( backdrop ) );
	EXPECT_EQ( g_MenuManager.GetMenuMusicStarts(), 1u );
	EXPECT_TRUE( g_MenuManager.IsSceneMenuState() );

	g_MenuManager.ChangeState( 23 );
	EXPECT_TRUE( OnTop( confirm ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( menu ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( backdrop ) );
	EXPECT_TRUE( g_MenuManager.IsPlainMenuState() );

	g_MenuManager.ChangeState( 5 );
	EXPECT_TRUE( OnTop( menu ) );
	EXPECT_TRUE( WindowManager::IsWindowOpen( backdrop ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( confirm ) );
	EXPECT_EQ( g_MenuManager.GetMenuMusicStarts(), 2u ) << "theme 11 starts again";

	g_MenuManager.ChangeState( 13 );
	EXPECT_TRUE( OnTop( options ) );
	EXPECT_TRUE( WindowManager::IsWindowOpen( backdrop ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( menu ) );
	EXPECT_EQ( g_MenuManager.GetMenuMusicStarts(), 2u ) << "between scene states the music goes on";
	EXPECT_EQ( g_MenuManager.GetPreviousState(), 5 );
}

// NextState moves only the fixed sequence; 4 chooses the main menu, the mission list or the tutorials.
TEST_F( MenuTest, NextStateMovesOnlyTheFixedSequence ) {
	// the connecting dialog (43), entered after the game room's join, waits on the game timer for an admission no
	// peer sends here: on a standing clock that wait ends after its bounded rounds, not after a minute
	win::UseVirtualClock( 1000000000ll );
	for ( int32_t state = 5; state < MenuManager::STATE_COUNT; state++ ) {
		if ( state == 56 ) {
			continue;
		}
		g_MenuManager.Reset();
		g_MenuServices.getTickCount = [] { return ticks; };
		g_MenuManager.EnterState( state );
		g_MenuManager.NextState();
		EXPECT_EQ( g_MenuManager.GetState(), state ) << "state " << state;
		WindowManager::RemoveAllWindows();
	}
	win::UseRealClock();
	const std::pair<int32_t, int32_t> road[] = { { 0, 1 }, { 1, 2 }, { 2, 56 }, { 56, 3 }, { 3, 4 }, { 4, 5 } };
	for ( const auto &[from, to] : road ) {
		g_MenuManager.EnterState( from );
		g_MenuManager.NextState();
		EXPECT_EQ( g_MenuManager.GetState(), to ) << "from " << from;
		WindowManager::RemoveAllWindows();
	}
	g_MenuManager.returnToMissionList = true;
	g_MenuManager.EnterState( 4 );
	g_MenuManager.NextState();
	EXPECT_EQ( g_MenuManager.GetState(), 7 );
	EXPECT_FALSE( g_MenuManager.returnToMissionList );
	g_MenuManager.returnToMissionList = g_MenuManager.tutorialList = true;
	g_MenuManager.EnterState( 4 );
	g_MenuManager.NextState();
	EXPECT_EQ( g_MenuManager.GetState(), 40 );
	int			calls = 0;
	static int *counter = nullptr;
	counter = &calls;
	g_MenuServices.startCommandLineMultiplayer = [] { ( *counter )++; };
	g_MenuManager.commandLineMultiplayer = true;
	g_MenuManager.EnterState( 4 );
	g_MenuManager.NextState();
	EXPECT_EQ( calls, 1 );
	EXPECT_EQ( g_MenuManager.GetState(), 4 );
}

// The first entry opens with the logo, every later one at state 3 behind a fade from black; both ask speed 4.
TEST_F( MenuTest, OnlyTheFirstEntryShowsTheLogo ) {
	g_GameSetup.SetGameSpeed( 7 );
	g_MenuManager.EnterMenus();
	EXPECT_EQ( g_MenuManager.GetState(), 0 );
	EXPECT_EQ( g_ShowIntro, 0 );
	EXPECT_EQ( g_GameSetup.gameSpeed, 4 );
	EXPECT_EQ( g_TurnController.GetRequestedSpeed(), 4 );
	EXPECT_EQ( g_GameInterface.inputEnabled, 1 );
	g_MenuManager.LeaveAllStates();
	g_MenuManager.EnterMenus();
	EXPECT_EQ( g_MenuManager.GetState(), 3 );
	EXPECT_TRUE( g_ScreenFader.IsActive() );
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 4 );
	g_MenuManager.Update();
	EXPECT_EQ( g_MenuManager.GetState(), 5 );
}
