// The entry point and the main window: the single-instance guard, the working directory, focus changes,
// system commands and the window procedure.

#include "AppShellFixture.h"

#include "audio/AudioManager.h"
#include "hud/GameInterface.h"
#include "net/NetworkSession.h"
#include "platform/win/Mutex.h"

// A taken name doesn't make creation fail: a non-null handle comes back in both cases, so the last
// error is what separates the first holder from later ones, 0 for the first and
// ERROR_ALREADY_EXISTS after it.
TEST( NamedMutexTest, SecondCreationFindsTheFirstUntilItCloses ) {
	const char *name = "Stormvale Test Mutex";
	win::HMUTEX first = win::CreateMutex( nullptr, 0, name );
	ASSERT_NE( first, nullptr );
	EXPECT_EQ( win::GetMutexLastError(), 0u );

	win::HMUTEX second = win::CreateMutex( nullptr, 0, name );
	ASSERT_NE( second, nullptr );
	EXPECT_EQ( win::GetMutexLastError(), win::ERROR_ALREADY_EXISTS );
	EXPECT_TRUE( win::CloseMutex( second ) );

	// closing the copy that found it held leaves the first one's lock in place
	win::HMUTEX third = win::CreateMutex( nullptr, 0, name );
	EXPECT_EQ( win::GetMutexLastError(), win::ERROR_ALREADY_EXISTS );
	win::CloseMutex( third );

	// Closing the first holder frees the name, so the fourth creation reports 0 again like the
	// first.
	EXPECT_TRUE( win::CloseMutex( first ) );
	win::HMUTEX fourth = win::CreateMutex( nullptr, 0, name );
	EXPECT_EQ( win::GetMutexLastError(), 0u );
	win::CloseMutex( fourth );
	EXPECT_FALSE( win::CloseMutex( nullptr ) );
}

// The test plays the running instance by holding the game's mutex itself, and WinMain must then
// return 0 before it records a step or creates a window.
TEST_F( AppShellTest, SecondInstanceEndsAtOnceWithoutAWindow ) {
	win::HMUTEX held = win::CreateMutex( nullptr, 0, "Stormvale Mutex" );
	ASSERT_NE( held, nullptr );
	// The name must have been free before this call. Otherwise some other holder could end
	// WinMain, and the test would pass without testing its own lock.
	ASSERT_EQ( win::GetMutexLastError(), 0u );
	EXPECT_EQ( WinMain( win::GetModuleHandle( nullptr ), nullptr, win::GetCommandLineA(), 1 ), 0 );
	EXPECT_TRUE( steps.empty() );
	EXPECT_EQ( win::FindWindow( "Stormvale", "Stormvale" ), nullptr );
	win::CloseMutex( held );
}

// The test takes no mutex itself. The main window that already exists must end WinMain, and that
// window has to survive the attempt.
TEST_F( AppShellTest, AnotherMainWindowEndsTheSecondInstance ) {
	EnterFolder();
	EXPECT_EQ( WinMain( win::GetModuleHandle( nullptr ), nullptr, win::GetCommandLineA(), 1 ), 0 );
	EXPECT_TRUE( steps.empty() );
	EXPECT_TRUE( win::IsWindow( window ) );
}

// The working directory is the executable's folder whatever the arguments hold.
TEST_F( AppShellTest, WorkingDirectoryComesFromTheExecutable ) {
	// Start from another directory, so that the comparison at the end can't succeed just because
	// the process already stood in the right one.
	ASSERT_TRUE( SetWorkingDirectory( folder.EnginePath( "" ) ) );
	SetArguments( { "-replay", "C:\\Elsewhere\\Replays\\game.rpl" } );
	ASSERT_TRUE( SetWorkingDirectoryFromModule() );

	Q_PathString module;
	GetModulePath( module );
	Q_PathString expected;
	GetDirectoryFromPath( module, expected, false );
	Q_PathString now;
	now.AssignCurrentDirectory( false );
	EXPECT_STREQ( now.GetNarrow(), expected.GetNarrow() );
}

// A local game stops its clock and streams when the focus goes, while a network game runs on and
// merely stops rendering. A clock that was paused beforehand must stay paused when the focus
// returns.
TEST_F( AppShellTest, FocusLossPausesALocalGameOnly ) {
	struct Case {
		const char *name;
		int32_t		networkMode;
		bool		clockPausedBefore;
		bool		pausedWithoutFocus; // the clock while the focus is away
		bool		activeWithoutFocus;
		bool		pausedAfterReturn;
	};
	const Case cases[] = {
		{ "local game", 0, false, true, false, false },
		{ "network game", 1, false, false, true, false },
		{ "local game already paused", 0, true, true, false, true },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		g_GameClock.Clear();
		g_AudioManager.ResumeStreams( 0.0f );
		g_NetworkSession.SetMode( c.networkMode, true );
		OnActivateApp( true );
		// Zero the flag so that a 1 after the return shows that regaining the focus set it. In the
		// already paused case it must still be 0 then.
		g_GameInterface.inputEnabled = 0;
		ASSERT_TRUE( g_ApplicationObject.IsActive() );
		ASSERT_TRUE( g_MainFrame.CanRender() );
		// This pause has to follow OnActivateApp( true ), so that it is in force before the focus
		// loss and isn't one the loss made.
		if ( c.clockPausedBefore ) {
			g_GameClock.Pause();
		}
		g_ActivationChanged = 0;

		OnActivateApp( false );
		EXPECT_EQ( g_ActivationChanged, 1 );
		EXPECT_EQ( g_GameClock.IsPaused(), c.pausedWithoutFocus );
		EXPECT_EQ( g_AudioManager.AreStreamsPaused(), c.networkMode == 0 );
		EXPECT_EQ( g_ApplicationObject.IsActive(), c.activeWithoutFocus );
		EXPECT_FALSE( g_MainFrame.CanRender() );

		// a second loss changes nothing
		OnActivateApp( false );
		EXPECT_EQ( g_ApplicationObject.IsActive(), c.activeWithoutFocus );

		OnActivateApp( true );
		EXPECT_EQ( g_GameClock.IsPaused(), c.pausedAfterReturn );
		EXPECT_EQ( g_AudioManager.AreStreamsPaused(), c.clockPausedBefore && c.networkMode == 0 );
		EXPECT_EQ( g_GameInterface.inputEnabled, c.clockPausedBefore ? 0 : 1 );
		EXPECT_TRUE( g_ApplicationObject.IsActive() );
		EXPECT_TRUE( g_MainFrame.CanRender() );
		// The focus leaves again so that the next case starts with a gain of focus.
		OnActivateApp( false );
	}
	g_NetworkSession.SetMode( 0, true );
}

// Size, move and maximize are swallowed in full screen but not in a window; the screen saver and
// monitor power commands are swallowed in a window too. The command is compared whole: SC_SIZE
// with 2 in its low bits passes through even in full screen.
TEST_F( AppShellTest, SystemCommandsSwallowedAsInFullScreen ) {
	struct Case {
		win::WPARAM command;
		bool		fullScreen;
		bool		swallowed;
	};
	// clang-format off
	const Case cases[] = {
		{ win::SC_SIZE, true, true },		{ win::SC_SIZE, false, false },
		{ win::SC_MOVE, true, true },		{ win::SC_MOVE, false, false },
		{ win::SC_MAXIMIZE, true, true },	{ win::SC_MAXIMIZE, false, false },
		{ win::SC_SCREENSAVE, false, true }, { win::SC_MONITORPOWER, false, true },
		{ win::SC_SIZE | 2, true, false },	{ win::SC_CLOSE, true, false },
	};
	// clang-format on
	static bool fullScreen;
	// A static local needs no capture, so the lambda can serve as a plain function and still see
	// the value each case sets.
	g_AppServices.isFullScreen = [] { return fullScreen; };
	for ( const Case &c : cases ) {
		fullScreen = c.fullScreen;
		EXPECT_EQ( OnSysCommand( c.command ), c.swallowed ) << std::hex << c.command << " full " << c.fullScreen;
	}
}

TEST_F( AppShellTest, WindowProcedureAnswersAutoPlayAndClose ) {
	EnterFolder();
	// The message number is assigned at run time, so it has to be registered and stored before the
	// window procedure can recognise it. The answer 1 cancels AutoPlay.
	g_QueryCancelAutoPlayMessage = win::RegisterWindowMessage( "QueryCancelAutoPlay" );
	EXPECT_EQ( WindowProc( window, g_QueryCancelAutoPlayMessage, 0, 0 ), 1 );
	EXPECT_EQ( WindowProc( window, win::WM_SYSCOMMAND, win::SC_SCREENSAVE, 0 ), 1 );

	g_ApplicationObject.SetState( APP_STATE_MENUS );
	WindowProc( window, win::WM_CLOSE, 0, 0 );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_EXIT );
	EXPECT_FALSE( win::IsWindow( window ) );
	// WM_CLOSE destroyed the window, so the fixture must not keep the dead handle.
	window = nullptr;
}
