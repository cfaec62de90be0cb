/*
 * Drives the window and message emulation by pushing SDL events and comparing the messages that
 * reach a window procedure. Each fixture test gets an enabled window whose procedure logs a
 * message and then hands it to default processing. The usual round is to push events, pump the
 * queue, which clears the log first, and compare the logged identifiers in order. Classes and the
 * message queue outlast a test, so teardown destroys all windows, unregisters the classes and
 * resets the queue. The last test works without the fixture and changes the environment that
 * decides whether a window can be made.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Cursor.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"

using namespace win;

namespace {

// Kept outside the fixture because RecordingProc is a plain function with no way to reach it.
// Messages for several windows can be mixed here, told apart by hwnd.
std::vector<MSG> s_received;

// Logs before it calls default processing, so messages that this causes come later in the log:
// WM_CLOSE stands ahead of the WM_DESTROY it leads to.
LRESULT RecordingProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam ) {
	MSG msg = {};
	msg.hwnd = window;
	msg.message = message;
	msg.wParam = wParam;
	msg.lParam = lParam;
	s_received.push_back( msg );
	return DefWindowProc( window, message, wParam, lParam );
}

// Two classes (one with double-clicks) and a window of the first, on the environment's video driver.
class WindowTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_received.clear();
		WNDCLASS wc = {};
		wc.lpfnWndProc = RecordingProc;
		wc.hCursor = LoadCursor( nullptr, IDC_ARROW );
		wc.hbrBackground = static_cast<HBRUSH>( GetStockObject( BLACK_BRUSH ) );
		wc.lpszClassName = "WindowTest";
		ASSERT_NE( RegisterClass( &wc ), 0 );
		// The same structure is registered again with another style and name, so both classes
		// share RecordingProc.
		wc.style = CS_DBLCLKS;
		wc.lpszClassName = "WindowTestDbl";
		ASSERT_NE( RegisterClass( &wc ), 0 );
		window = CreateWindowEx( 0, "WindowTest", "Title", WS_DISABLED | WS_CAPTION | WS_SYSMENU, 10, 20, 200, 100,
								 nullptr, nullptr, nullptr, nullptr );
		ASSERT_NE( window, nullptr );
		// The window was created with WS_DISABLED, and without this step the input tests would
		// receive nothing.
		EnableWindow( window, 1 );
	}
	void TearDown() override {
		// Null for class and title matches any window, so windows made by the test itself go too.
		// The search starts over each time because the handle just destroyed is no longer valid.
		for ( HWND w = FindWindow( nullptr, nullptr ); w != nullptr; w = FindWindow( nullptr, nullptr ) ) {
			DestroyWindow( w );
		}
		// A class cannot be unregistered while one of its windows exists, so this has to follow
		// the loop.
		UnregisterClass( "WindowTest", nullptr );
		UnregisterClass( "WindowTestDbl", nullptr );
		ResetMessageQueue();
	}

	// Pumps the queue and dispatches everything; returns the messages the procedures saw.
	std::vector<MSG> Pump() {
		// Drops what was logged earlier, such as messages sent while a window was created, so the
		// result covers this pump alone.
		s_received.clear();
		MSG msg;
		while ( PeekMessage( &msg, nullptr, 0, 0, PM_REMOVE ) ) {
			// Can queue a WM_CHAR for a key press. The loop runs until the queue is empty, so that
			// character is dispatched by the same call.
			TranslateMessage( &msg );
			DispatchMessage( &msg );
		}
		return s_received;
	}

	static std::vector<UINT> Ids( const std::vector<MSG> &msgs ) {
		std::vector<UINT> ids;
		for ( const MSG &m : msgs ) {
			ids.push_back( m.message );
		}
		return ids;
	}

	void PushHost( SDL_Event e ) {
		// SDL returns 0 when a filter drops the event and a negative number on error, so 1 alone
		// means that it was queued.
		ASSERT_EQ( SDL_PushEvent( &e ), 1 );
	}

	// SDL events name their window by SDL's own number, not by an HWND.
	uint32_t HostId( HWND w ) {
		return SDL_GetWindowID( GetSdlWindow( w ) );
	}

	HWND window = nullptr;
};

TEST_F( WindowTest, ClassesAndWindows ) {
	WNDCLASS again = {};
	again.lpfnWndProc = RecordingProc;
	again.lpszClassName = "WindowTest";
	// A name that is already registered is refused with 0, even for the same procedure.
	EXPECT_EQ( RegisterClass( &again ), 0 );
	EXPECT_EQ( CreateWindowEx( 0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr ), nullptr );
	EXPECT_FALSE( UnregisterClass( "WindowTest", nullptr ) ); // a window of it exists

	RECT client;
	ASSERT_TRUE( GetClientRect( window, &client ) );
	EXPECT_EQ( client.left, 0 );
	EXPECT_EQ( client.right, 200 );
	EXPECT_EQ( client.bottom, 100 );
	RECT adjusted = { 0, 0, 199, 99 };
	// The caption adds nothing to the width: with both edges counted, 199 - 0 + 1 is still 200.
	AdjustWindowRect( &adjusted, WS_CAPTION | WS_SYSMENU, 0 );
	EXPECT_EQ( adjusted.right - adjusted.left + 1, 200 );

	HWND second = CreateWindowEx( 0, "WindowTestDbl", "Other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
								  nullptr, nullptr );
	ASSERT_NE( second, nullptr );
	EXPECT_EQ( FindWindow( "WindowTest", "Title" ), window );
	// Class and title must both match: the window titled Other belongs to the second class.
	EXPECT_EQ( FindWindow( "WindowTest", "Other" ), nullptr );
	EXPECT_EQ( GetWindow( window, GW_HWNDNEXT ), second );
	EXPECT_EQ( GetWindow( second, GW_HWNDNEXT ), nullptr );
	s_received.clear();
	EXPECT_TRUE( DestroyWindow( second ) );
	// WM_DESTROY goes straight to the procedure, so it is in the log without a pump.
	EXPECT_EQ( Ids( s_received ), std::vector<UINT>{ WM_DESTROY } );
	EXPECT_FALSE( IsWindow( second ) );
	EXPECT_GT( GetSystemMetrics( SM_CXSCREEN ), 0 );
	EXPECT_GT( GetSystemMetrics( SM_CYSCREEN ), 0 );
}

TEST_F( WindowTest, PostedMessagesAreDispatchedInOrderAndQuitEndsGetMessage ) {
	const UINT named = RegisterWindowMessage( "QueryCancelAutoPlay" );
	EXPECT_GE( named, 0xC000u );
	EXPECT_EQ( RegisterWindowMessage( "QueryCancelAutoPlay" ), named );
	EXPECT_NE( RegisterWindowMessage( "Close Previous Stormvale Autoplay instance" ), named );

	PostMessage( window, WM_USER + 1, 5, 6 );
	PostMessage( window, named, 0, 0 );
	MSG peeked;
	// The range from named to named skips the message posted first, and PM_NOREMOVE leaves this
	// one queued, so the pump below still sees both in posting order.
	ASSERT_TRUE( PeekMessage( &peeked, nullptr, named, named, PM_NOREMOVE ) );
	EXPECT_EQ( peeked.message, named );
	const std::vector<MSG> got = Pump();
	ASSERT_EQ( got.size(), 2u );
	EXPECT_EQ( got[0].message, WM_USER + 1 );
	EXPECT_EQ( got[0].wParam, 5u );
	EXPECT_EQ( got[1].message, named );

	// a message posted from another thread wakes the waiting reader
	std::thread poster( [] { PostQuitMessage( 3 ); } );
	MSG			msg;
	// Blocks if the other thread has not posted yet; either order gives the same result. The
	// return value 0 marks WM_QUIT, and the exit code arrives in wParam.
	EXPECT_EQ( GetMessage( &msg, nullptr, 0, 0 ), 0 );
	EXPECT_EQ( msg.message, WM_QUIT );
	EXPECT_EQ( msg.wParam, 3u );
	poster.join();
}

TEST_F( WindowTest, CloseGoesThroughDefaultProcessing ) {
	SDL_Event e = {};
	e.type = SDL_WINDOWEVENT;
	e.window.windowID = HostId( window );
	e.window.event = SDL_WINDOWEVENT_CLOSE;
	PushHost( e );
	const std::vector<MSG> got = Pump();
	// The procedure does nothing special for WM_CLOSE: default processing destroys the window,
	// which adds WM_DESTROY.
	EXPECT_EQ( Ids( got ), ( std::vector<UINT>{ WM_CLOSE, WM_DESTROY } ) );
	EXPECT_FALSE( IsWindow( window ) );
	window = nullptr;
}

TEST_F( WindowTest, HostInputBecomesWindowMessages ) {
	const uint32_t id = HostId( window );
	SDL_Event	   e = {};
	e.type = SDL_WINDOWEVENT;
	e.window.windowID = id;
	e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
	PushHost( e );
	e = {};
	e.type = SDL_KEYDOWN;
	e.key.windowID = id;
	e.key.keysym.sym = SDLK_RETURN;
	e.key.keysym.scancode = SDL_SCANCODE_RETURN;
	PushHost( e );
	e = {};
	e.type = SDL_TEXTINPUT;
	e.text.windowID = id;
	// Three bytes of UTF-8 but two characters, and each character becomes one WM_CHAR.
	std::strcpy( e.text.text, "a\xC3\xA9" ); // "a", e acute
	PushHost( e );
	e = {};
	e.type = SDL_MOUSEMOTION;
	e.motion.windowID = id;
	e.motion.x = 12;
	e.motion.y = 34;
	PushHost( e );
	e = {};
	e.type = SDL_MOUSEBUTTONDOWN;
	e.button.windowID = id;
	e.button.button = SDL_BUTTON_RIGHT;
	e.button.clicks = 2;
	// Left of the client area: the negative coordinate has to keep its sign when it is packed into
	// lParam.
	e.button.x = -3;
	e.button.y = 7;
	PushHost( e );
	e = {};
	e.type = SDL_MOUSEWHEEL;
	e.wheel.windowID = id;
	// One wheel step counts 120, so -2 arrives as -240.
	e.wheel.y = -2;
	PushHost( e );

	const std::vector<MSG>	got = Pump();
	// Focus gives the first three messages, Return gives WM_KEYDOWN and a translated WM_CHAR, the
	// text gives two more WM_CHAR, and the three mouse events give one each. The character of the
	// Return key comes ahead of the text although the text event had already been pushed.
	const std::vector<UINT> expected = { WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_KEYDOWN, WM_CHAR,
										 WM_CHAR, WM_CHAR, WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_MOUSEWHEEL };
	ASSERT_EQ( Ids( got ), expected );
	EXPECT_EQ( got[0].wParam, 1u );
	EXPECT_EQ( got[3].wParam, VK_RETURN );
	EXPECT_EQ( got[4].wParam, VK_RETURN ); // TranslateMessage of the Enter key comes next
	EXPECT_EQ( got[5].wParam, (WPARAM)'a' );
	EXPECT_EQ( got[6].wParam, (WPARAM)0xE9 );
	EXPECT_EQ( GET_X_LPARAM( got[7].lParam ), 12 );
	EXPECT_EQ( GET_Y_LPARAM( got[7].lParam ), 34 );
	EXPECT_EQ( GET_X_LPARAM( got[8].lParam ), -3 ); // no double-clicks without CS_DBLCLKS
	EXPECT_EQ( GET_WHEEL_DELTA_WPARAM( got[9].wParam ), -240 );
}

// A frame of 100 x 50 stretched into the 200 x 100 window: the pointer's client coordinates are the frame's
// pixels, and a client point goes back to the host's through ClientToScreen.
TEST_F( WindowTest, APointerOverAStretchedFrameIsInTheFramesPixels ) {
	const uint32_t id = HostId( window );
	int			   w = 0, h = 0;
	SDL_GetWindowSize( GetSdlWindow( window ), &w, &h );
	// The numbers below hold only if the video driver granted the requested size.
	ASSERT_EQ( w, 200 );
	ASSERT_EQ( h, 100 );
	SetWindowContentSize( window, 100, 50 );
	SDL_Event e = {};
	e.type = SDL_MOUSEMOTION;
	e.motion.windowID = id;
	e.motion.x = 120;
	e.motion.y = 60;
	PushHost( e );
	e = {};
	e.type = SDL_MOUSEBUTTONDOWN;
	e.button.windowID = id;
	e.button.button = SDL_BUTTON_LEFT;
	e.button.clicks = 1;
	// The last window pixel must land on the last frame pixel: 199 / 2 rounds down to 99 and 99 /
	// 2 to 49, both still inside 100 x 50.
	e.button.x = 199;
	e.button.y = 99;
	PushHost( e );
	std::vector<MSG> got = Pump();
	ASSERT_EQ( Ids( got ), ( std::vector<UINT>{ WM_MOUSEMOVE, WM_LBUTTONDOWN } ) );
	// 120 * 100 / 200 gives 60, and 60 * 50 / 100 gives 30.
	EXPECT_EQ( GET_X_LPARAM( got[0].lParam ), 60 );
	EXPECT_EQ( GET_Y_LPARAM( got[0].lParam ), 30 );
	EXPECT_EQ( GET_X_LPARAM( got[1].lParam ), 99 );
	EXPECT_EQ( GET_Y_LPARAM( got[1].lParam ), 49 );
	// Out and back must end at the same point; scaling in one direction alone would double or
	// halve it.
	POINT p = { 50, 25 };
	ASSERT_TRUE( ClientToScreen( window, &p ) );
	ASSERT_TRUE( ScreenToClient( window, &p ) );
	EXPECT_EQ( p.x, 50 );
	EXPECT_EQ( p.y, 25 );

	// a frame of the window's size (or none) maps nothing
	for ( const int size : { 0, 200 } ) {
		// The two rounds set 0 x 0, meaning no frame, and 200 x 100, the window's own size.
		SetWindowContentSize( window, size, size / 2 );
		e = {};
		e.type = SDL_MOUSEMOTION;
		e.motion.windowID = id;
		e.motion.x = 120;
		e.motion.y = 60;
		PushHost( e );
		got = Pump();
		ASSERT_EQ( got.size(), 1u );
		EXPECT_EQ( GET_X_LPARAM( got[0].lParam ), 120 ) << size;
	}
}

TEST_F( WindowTest, DoubleClicksOnlyForClassesThatAskForThem ) {
	HWND dbl = CreateWindowEx( 0, "WindowTestDbl", "Dbl", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr );
	ASSERT_NE( dbl, nullptr );
	SDL_Event e = {};
	e.type = SDL_MOUSEBUTTONDOWN;
	e.button.windowID = HostId( dbl );
	e.button.button = SDL_BUTTON_LEFT;
	// A click count of 2 turns the press into WM_LBUTTONDBLCLK, which replaces WM_LBUTTONDOWN and
	// does not follow it.
	e.button.clicks = 2;
	PushHost( e );
	e.button.button = SDL_BUTTON_MIDDLE;
	e.button.clicks = 1;
	PushHost( e );
	e.type = SDL_MOUSEBUTTONUP;
	PushHost( e );
	EXPECT_EQ( Ids( Pump() ), ( std::vector<UINT>{ WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP } ) );
}

TEST_F( WindowTest, DisabledWindowGetsNoInput ) {
	EnableWindow( window, 0 );
	SDL_Event e = {};
	e.type = SDL_MOUSEMOTION;
	e.motion.windowID = HostId( window );
	// SDL still accepts the event; it is dropped on its way to becoming a window message.
	PushHost( e );
	EXPECT_TRUE( Pump().empty() );
}

TEST_F( WindowTest, SystemCommandCloseAndCursorCount ) {
	// The count starts at 0; hiding lowers it and showing raises it. The pair leaves it as it was
	// for later tests.
	EXPECT_EQ( ShowCursor( 0 ), -1 );
	EXPECT_EQ( ShowCursor( 1 ), 0 );
	EXPECT_TRUE( SystemParametersInfo( SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0 ) );
	// Starts as the opposite of the expected answer, so a call that writes nothing fails the check
	// below.
	BOOL active = 1;
	EXPECT_TRUE( SystemParametersInfo( SPI_GETSCREENSAVEACTIVE, 0, &active, 0 ) );
	EXPECT_FALSE( active );
	EXPECT_TRUE( SystemParametersInfo( SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0 ) );
	EXPECT_TRUE( SystemParametersInfo( SPI_GETSCREENSAVEACTIVE, 0, &active, 0 ) );
	EXPECT_TRUE( active );
	// Default processing turns SC_CLOSE into WM_CLOSE, whose own default destroys the window.
	PostMessage( window, WM_SYSCOMMAND, SC_CLOSE, 0 );
	EXPECT_EQ( Ids( Pump() ), ( std::vector<UINT>{ WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY } ) );
	window = nullptr;
}

} // namespace

namespace {

// Drivers without a window manager report no focus: activating the window delivers the activation
// messages itself, once, and the host's own report of the same focus adds nothing.
TEST_F( WindowTest, ForegroundWindowIsActivatedOnceWhateverTheHostReports ) {
	EXPECT_EQ( GetForegroundWindow(), nullptr );
	EXPECT_TRUE( SetForegroundWindow( window ) );
	// The window is already active, so it comes back as the previously active one and no second
	// set of messages follows.
	EXPECT_EQ( SetActiveWindow( window ), window );
	std::vector<MSG> got = Pump();
	ASSERT_EQ( Ids( got ), ( std::vector<UINT>{ WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS } ) );
	EXPECT_EQ( got[0].wParam, 1u );
	EXPECT_EQ( GetForegroundWindow(), window );

	SDL_Event e = {};
	e.type = SDL_WINDOWEVENT;
	e.window.windowID = HostId( window );
	e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
	PushHost( e );
	EXPECT_TRUE( Pump().empty() );

	e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	PushHost( e );
	got = Pump();
	// WM_ACTIVATE comes before WM_ACTIVATEAPP here, the reverse of the order on gaining focus, so
	// the zero for the inactive application is in the second message.
	ASSERT_EQ( Ids( got ), ( std::vector<UINT>{ WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS } ) );
	EXPECT_EQ( got[1].wParam, 0u );
	EXPECT_EQ( GetForegroundWindow(), nullptr );

	EXPECT_FALSE( SetForegroundWindow( nullptr ) );
	EXPECT_TRUE( Pump().empty() );
}

} // namespace

// With no display and no driver asked for, the host would fall back to one that shows nothing, and a program
// would run unseen: no window is made. A driver asked for by name still serves (the tests' own).
TEST( WindowWithoutDisplay, GivesNoWindowUnlessAShowNothingDriverIsAskedFor ) {
	struct Saved {
		const char *name;
		std::string value;
		// Tells a variable that was unset from one set to an empty string, which value alone
		// cannot do.
		bool		set;
	};
	std::vector<Saved> saved;
	for ( const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" } ) {
		const char *v = std::getenv( name );
		// The value is copied before unsetenv runs, since that may invalidate the pointer from
		// getenv.
		saved.push_back( { name, v ? v : "", v != nullptr } );
		unsetenv( name );
	}
	ASSERT_EQ( FindWindow( nullptr, nullptr ), nullptr ) << "an earlier test left a window";
	WNDCLASS wc = {};
	wc.lpfnWndProc = DefWindowProc;
	wc.lpszClassName = "NoDisplay";
	ASSERT_NE( RegisterClass( &wc ), 0 );
	const auto create = [] {
		return CreateWindowEx( 0, "NoDisplay", "Title", WS_CAPTION, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr );
	};
	EXPECT_EQ( create(), nullptr );
	// Without a display the screen width is reported as 0.
	EXPECT_EQ( GetSystemMetrics( SM_CXSCREEN ), 0 );
	for ( const char *driver : { "dummy", "offscreen" } ) {
		setenv( "SDL_VIDEODRIVER", driver, 1 );
		HWND window = create();
		EXPECT_NE( window, nullptr ) << driver;
		if ( window != nullptr ) {
			// Destroyed before the next round names another driver, and before the class is
			// unregistered, which fails while a window of it exists.
			DestroyWindow( window );
		}
	}
	UnregisterClass( "NoDisplay", nullptr );
	for ( const Saved &s : saved ) {
		// Variables that were unset are removed again, so code that tests for their presence sees
		// the same environment as before.
		if ( s.set ) {
			setenv( s.name, s.value.c_str(), 1 );
		} else {
			unsetenv( s.name );
		}
	}
}
