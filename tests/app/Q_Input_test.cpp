/*
 * Tests the input module from both of its sources: keys read from the keyboard device, and mouse
 * and character events taken from window messages. HandleWindowMessage queues its events and
 * Update delivers them, so a test injects or sends input, runs a frame, then looks at the global
 * records filled by the handlers. InputTest works with made-up handles and a virtual clock, which
 * makes repeat times exact; InputWithHostWindow sends SDL events through a real window and its
 * message loop. The module is global state, so a successful Init needs a Shutdown before the next.
 */
#include "app/Q_Input.h"

#include "platform/input/DikCodes.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Clock.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using namespace Q_Input;

// The virtual clock counts in nanoseconds: 1000 * kMs reads as tick 1000.
constexpr int64_t kMs = 1000000;

// One key callback. user is the registered pointer as a number, which tells handlers apart; time
// is the millisecond tick at delivery, not at injection.
struct KeyCall {
	uint32_t  key, down, modifiers;
	uintptr_t user;
	uint32_t  time;
};

// kind is 0 for a move, 1 for a button, 2 for the wheel and 3 for FlushFromHandler. A button puts
// its number in a and its action in b; the wheel puts its steps in a.
struct MouseCall {
	int32_t	 kind, a, b, x, y;
	uint32_t modifiers;
};

// Global because the handlers are plain functions; the fixtures clear these three in SetUp.
std::vector<KeyCall>   g_keys;
std::vector<MouseCall> g_mouse;
std::vector<uint32_t>  g_characters;

void RecordKey( uint32_t key, uint32_t down, uint32_t modifiers, void *user ) {
	g_keys.push_back( { key, down, modifiers, reinterpret_cast<uintptr_t>( user ), win::GetTickCount() } );
}
void							   RecordCharacter( uint32_t c, void							   *) { g_characters.push_back( c ); }
// the characters delivered when each key went down
std::vector<std::vector<uint32_t>> g_charactersAtKeys;
// Copies the characters received so far, so a later look shows what had arrived before the key.
void							   RecordCharactersAtKey( uint32_t, uint32_t, uint32_t, void							   *) { g_charactersAtKeys.push_back( g_characters ); }
void							   RecordMove( int32_t x, int32_t y, uint32_t m, void								*) { g_mouse.push_back( { 0, 0, 0, x, y, m } ); }
void							   RecordButton( int32_t button, int32_t action, int32_t x, int32_t y, uint32_t m, void								  *) {
								  g_mouse.push_back( { 1, button, action, x, y, m } );
}
void RecordWheel( int32_t steps, int32_t x, int32_t y, uint32_t m, void * ) {
	g_mouse.push_back( { 2, steps, 0, x, y, m } );
}
void FlushFromHandler( int32_t, int32_t, uint32_t, void * ) {
	Flush();
	g_mouse.push_back( { 3, 0, 0, 0, 0, 0 } );
}

win::HINSTANCE Instance() { return reinterpret_cast<win::HINSTANCE>( 1 ); }
win::HWND	   Window() { return reinterpret_cast<win::HWND>( 8 ); }
void		  *User( uintptr_t n ) { return reinterpret_cast<void *>( n ); }

class InputTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_keys.clear();
		g_mouse.clear();
		g_characters.clear();
		input::UseVirtualControllers( 0 );
		win::UseVirtualClock( 1000 * kMs );
		ASSERT_TRUE( Init( Instance(), Window(), START_BUFFER_SIZE ) );
		ASSERT_TRUE( IsActive() );
	}
	// Undoes the clock and controller settings too, since they are global and would reach later
	// tests.
	void TearDown() override {
		Shutdown();
		win::UseRealClock();
		input::UseVirtualControllers( -1 );
	}
	// One frame after `ms` milliseconds.
	void Frame( int64_t ms = 0 ) {
		// The clock moves first, so Update and its handlers see the new time. Update must succeed,
		// so this is not for an inactive module.
		win::AdvanceVirtualClock( ms * kMs );
		EXPECT_TRUE( Update() );
	}
	void SetHandlers() {
		SetMouseMoveHandler( RecordMove, nullptr );
		SetWheelHandler( RecordWheel, nullptr );
		SetCharacterHandler( RecordCharacter, nullptr );
		// Buttons 0 to 2 are left, middle and right; actions 0 to 2 are up, down and double click.
		// All nine pairs go to one recorder.
		for ( int b = 0; b < 3; b++ ) {
			for ( int a = 0; a < 3; a++ ) {
				ASSERT_TRUE( SetMouseButtonHandler( b, a, nullptr, RecordButton ) );
			}
		}
	}
};

TEST_F( InputTest, HeldKeyRepeatsAfterDelayAtMostOncePerInterval ) {
	RegisterKeyHandler( input::DIK_A, User( 7 ), RecordKey, 0, true );
	RegisterKeyHandler( input::DIK_A, User( 8 ), RecordKey, 0, false );
	input::InjectKey( input::DIK_A, true );
	Frame();
	for ( int i = 0; i < 62; i++ ) { // 16 ms frames for 992 ms
		Frame( 16 );
	}
	// The release is read in the frame at 2008, before the next repeat would fall due at 2024; the
	// frame at 2024 then shows that a released key stays quiet.
	input::InjectKey( input::DIK_A, false );
	Frame( 16 );
	Frame( 16 );

	ASSERT_GE( g_keys.size(), 3u );
	EXPECT_EQ( g_keys[0].down, 1u );
	EXPECT_EQ( g_keys[0].time, 1000u );
	EXPECT_EQ( g_keys[0].user, 7u );
	// First repeat on the first frame at least 400 ms after the press, then one per frame
	// that lies more than 40 ms after the previous: 1400, 1448, ... 1976.
	std::vector<uint32_t> repeats;
	// Skips the press at the front and the release at the back. Frames are 16 ms apart, so 32 ms
	// is too soon and the next repeat comes after 48; from 1400 to 1976 that makes 13.
	for ( size_t i = 1; i + 1 < g_keys.size(); i++ ) {
		EXPECT_EQ( g_keys[i].down, 1u );
		repeats.push_back( g_keys[i].time );
	}
	ASSERT_EQ( repeats.size(), 13u );
	for ( size_t i = 0; i < repeats.size(); i++ ) {
		EXPECT_EQ( repeats[i], 1400u + 48u * i );
	}
	EXPECT_EQ( g_keys.back().down, 0u );
	EXPECT_EQ( g_keys.back().user, 8u );
	EXPECT_EQ( g_keys.back().time, 2008u );
}

TEST_F( InputTest, PressAndReleaseInOneFrameGiveDownThenUp ) {
	RegisterKeyHandler( input::DIK_SPACE, nullptr, RecordKey, 0, true );
	RegisterKeyHandler( input::DIK_SPACE, nullptr, RecordKey, 0, false );
	input::InjectKey( input::DIK_SPACE, true );
	input::InjectKey( input::DIK_SPACE, false );
	// Both edges must come from the device's buffer; the key's state at the frame would show it as
	// up and miss the press.
	Frame();
	ASSERT_EQ( g_keys.size(), 2u );
	EXPECT_EQ( g_keys[0].down, 1u );
	EXPECT_EQ( g_keys[1].down, 0u );
	// Longer than the 400 ms delay: the key is up, so no repeat starts.
	Frame( 500 );
	EXPECT_EQ( g_keys.size(), 2u );
}

TEST_F( InputTest, HandlerSlotFollowsHeldModifierGroups ) {
	// A handler's mask stands for groups: the one registered with MOD_LCONTROL also runs for right
	// Ctrl, and the third runs for left Shift. The callback still gets the exact keys held. A
	// combination without its own handler runs none, with no fallback to the plain one.
	RegisterKeyHandler( input::DIK_X, User( 1 ), RecordKey, 0, true );
	RegisterKeyHandler( input::DIK_X, User( 2 ), RecordKey, MOD_LCONTROL, true );
	RegisterKeyHandler( input::DIK_X, User( 3 ), RecordKey, MOD_LCONTROL | MOD_RSHIFT, true );
	struct Case {
		std::vector<uint8_t> held;
		uintptr_t			 expectedUser; // 0: no handler runs
		uint32_t			 expectedModifiers;
	} cases[] = {
		{ {}, 1, 0 },
		{ { input::DIK_LCONTROL }, 2, MOD_LCONTROL },
		{ { input::DIK_RCONTROL }, 2, MOD_RCONTROL },
		{ { input::DIK_LCONTROL, input::DIK_LSHIFT }, 3, MOD_LCONTROL | MOD_LSHIFT },
		{ { input::DIK_RCONTROL, input::DIK_LMENU }, 0, 0 }, // Ctrl+Alt has no handler
		{ { input::DIK_RMENU }, 0, 0 },
	};
	for ( const Case &c : cases ) {
		g_keys.clear();
		for ( uint8_t k : c.held ) {
			input::InjectKey( k, true );
		}
		// Injected after the modifiers so that they are already down when X is read.
		input::InjectKey( input::DIK_X, true );
		Frame( 10 );
		input::InjectKey( input::DIK_X, false );
		for ( uint8_t k : c.held ) {
			input::InjectKey( k, false );
		}
		Frame( 10 );
		if ( c.expectedUser == 0 ) {
			EXPECT_TRUE( g_keys.empty() ) << c.held.size();
		} else {
			ASSERT_EQ( g_keys.size(), 1u ) << c.expectedUser;
			EXPECT_EQ( g_keys[0].user, c.expectedUser );
			EXPECT_EQ( g_keys[0].modifiers, c.expectedModifiers );
		}
	}
}

TEST_F( InputTest, WindowMessagesReachHandlersInOrder ) {
	SetHandlers();
	// Mouse events carry the modifier mask of the last frame, so Shift needs a frame of its own
	// first.
	input::InjectKey( input::DIK_LSHIFT, true );
	Frame();
	using namespace win;
	// 0 means the message was taken, 1 that it goes on to the default procedure. Coordinates are
	// signed 16-bit halves of lParam, so -5 has to survive the packing.
	EXPECT_EQ( HandleWindowMessage( WM_MOUSEMOVE, 0, MAKELPARAM( -5, 300 ) ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_RBUTTONDBLCLK, 0, MAKELPARAM( 1, 2 ) ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_LBUTTONDOWN, 0, MAKELPARAM( 3, 4 ) ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_MBUTTONUP, 0, MAKELPARAM( 5, 6 ) ), 0 );
	// The high word holds a signed distance, 120 to a step: 120 gives 1, -240 gives -2, and 60 and
	// -119 give 0. A zero still reaches the handler.
	EXPECT_EQ( HandleWindowMessage( WM_MOUSEWHEEL, MAKEWPARAM( 0, 120 ), MAKELPARAM( 7, 8 ) ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_MOUSEWHEEL, MAKEWPARAM( 0, static_cast<uint16_t>( -240 ) ), 0 ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_MOUSEWHEEL, MAKEWPARAM( 0, 60 ), 0 ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_MOUSEWHEEL, MAKEWPARAM( 0, static_cast<uint16_t>( -119 ) ), 0 ), 0 );
	// Bit 16 is dropped, so this arrives as plain 'a'.
	EXPECT_EQ( HandleWindowMessage( WM_CHAR, 0x10000 | 'a', 0 ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_IME_CHAR, 0xE9, 0 ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_IME_CHAR, 0x8140, 0 ), 0 ); // two bytes: not one character here
	EXPECT_TRUE( g_mouse.empty() );
	Frame();

	// Moves first, then buttons in arrival order, then wheel steps (truncated toward zero).
	// clang-format off
	const MouseCall expected[] = {
		{ 0, 0, 0, -5, 300, MOD_LSHIFT },	{ 1, 2, 2, 1, 2, MOD_LSHIFT },	{ 1, 0, 1, 3, 4, MOD_LSHIFT },
		{ 1, 1, 0, 5, 6, MOD_LSHIFT },		{ 2, 1, 0, 7, 8, MOD_LSHIFT },	{ 2, -2, 0, 0, 0, MOD_LSHIFT },
		{ 2, 0, 0, 0, 0, MOD_LSHIFT },		{ 2, 0, 0, 0, 0, MOD_LSHIFT },
	};
	// clang-format on
	ASSERT_EQ( g_mouse.size(), std::size( expected ) );
	for ( size_t i = 0; i < std::size( expected ); i++ ) {
		const MouseCall &e = expected[i];
		EXPECT_EQ( g_mouse[i].kind, e.kind ) << i;
		EXPECT_EQ( g_mouse[i].a, e.a ) << i;
		EXPECT_EQ( g_mouse[i].b, e.b ) << i;
		EXPECT_EQ( g_mouse[i].x, e.x ) << i;
		EXPECT_EQ( g_mouse[i].y, e.y ) << i;
		EXPECT_EQ( g_mouse[i].modifiers, e.modifiers ) << i;
	}
	EXPECT_EQ( g_characters, ( std::vector<uint32_t>{ 'a', 0xE9 } ) );
}

TEST_F( InputTest, SystemCommandsAndOtherMessages ) {
	using namespace win;
	EXPECT_EQ( HandleWindowMessage( WM_SYSCOMMAND, SC_KEYMENU, 0 ), 0 ); // Alt opens no window menu
	// The command is compared whole: with one extra low bit it goes to the default procedure.
	EXPECT_EQ( HandleWindowMessage( WM_SYSCOMMAND, SC_KEYMENU | 1, 0 ), 1 );
	EXPECT_EQ( HandleWindowMessage( WM_SYSCOMMAND, SC_MOVE, 0 ), 1 );
	EXPECT_EQ( HandleWindowMessage( WM_KEYDOWN, 'A', 0 ), 1 );
	EXPECT_EQ( HandleWindowMessage( WM_CLOSE, 0, 0 ), 1 );
}

TEST_F( InputTest, InactiveModuleQueuesNothing ) {
	SetHandlers();
	using namespace win;
	// Returns 1 although the module acts on it, so the default procedure sees the activation too.
	EXPECT_EQ( HandleWindowMessage( WM_ACTIVATE, WA_INACTIVE, 0 ), 1 );
	EXPECT_FALSE( IsActive() );
	EXPECT_EQ( HandleWindowMessage( WM_MOUSEMOVE, 0, MAKELPARAM( 1, 1 ) ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_LBUTTONDOWN, 0, 0 ), 0 );
	EXPECT_EQ( HandleWindowMessage( WM_CHAR, 'x', 0 ), 0 );
	EXPECT_FALSE( Update() );

	EXPECT_EQ( HandleWindowMessage( WM_ACTIVATE, WA_ACTIVE, 0 ), 1 );
	EXPECT_TRUE( IsActive() );
	Frame();
	EXPECT_TRUE( g_mouse.empty() );
	EXPECT_TRUE( g_characters.empty() );
}

TEST_F( InputTest, FocusLossOfTheDeviceIsRecoveredByTheRead ) {
	RegisterKeyHandler( input::DIK_A, nullptr, RecordKey, 0, true );
	input::InjectFocus( Window(), false ); // the device lost its input; the message has not come yet
	input::InjectFocus( Window(), true );
	input::InjectKey( input::DIK_A, true ); // not collected: the device is not acquired
	// This update acquires the device again and still succeeds, but the press above is lost.
	Frame();
	input::InjectKey( input::DIK_A, false );
	input::InjectKey( input::DIK_A, true );
	Frame( 10 );
	ASSERT_EQ( g_keys.size(), 1u );
	EXPECT_EQ( g_keys[0].time, 1010u );
}

TEST_F( InputTest, FlushDropsBufferedKeysAndQueuedEvents ) {
	SetHandlers();
	RegisterKeyHandler( input::DIK_B, nullptr, RecordKey, 0, true );
	input::InjectKey( input::DIK_B, true );
	input::InjectKey( input::DIK_B, false );
	EXPECT_EQ( HandleWindowMessage( win::WM_MOUSEMOVE, 0, 0 ), 0 );
	EXPECT_EQ( HandleWindowMessage( win::WM_CHAR, 'q', 0 ), 0 );
	// Drops both sources: key edges in the device's buffer and the queued move and character.
	EXPECT_TRUE( Flush() );
	Frame();
	EXPECT_TRUE( g_keys.empty() );
	EXPECT_TRUE( g_mouse.empty() );
	EXPECT_TRUE( g_characters.empty() );

	// A handler that flushes during delivery ends the delivery safely.
	SetMouseMoveHandler( FlushFromHandler, nullptr );
	HandleWindowMessage( win::WM_MOUSEMOVE, 0, 0 );
	HandleWindowMessage( win::WM_MOUSEMOVE, 0, 0 );
	HandleWindowMessage( win::WM_LBUTTONDOWN, 0, 0 );
	// Three events wait; the first move's handler flushes, and the second move and the button are
	// never delivered.
	Frame();
	ASSERT_EQ( g_mouse.size(), 1u );
	EXPECT_EQ( g_mouse[0].kind, 3 );
}

TEST_F( InputTest, ImmediateStateQueries ) {
	input::InjectKey( input::DIK_RMENU, true );
	input::InjectKey( input::DIK_Q, true );
	bool	 down = false;
	uint32_t modifiers = 0;
	ASSERT_TRUE( GetKeyState( input::DIK_Q, &down, &modifiers ) );
	EXPECT_TRUE( down );
	EXPECT_EQ( modifiers, MOD_RALT );
	ASSERT_TRUE( GetKeyState( input::DIK_W, &down, nullptr ) );
	EXPECT_FALSE( down );
	EXPECT_FALSE( GetKeyState( 256, &down, &modifiers ) );
	EXPECT_EQ( GetModifierState(), MOD_RALT );
	// Button and action numbers each end at 2.
	EXPECT_FALSE( SetMouseButtonHandler( 3, 0, nullptr, RecordButton ) );
	EXPECT_FALSE( SetMouseButtonHandler( 0, 3, nullptr, RecordButton ) );
}

TEST( InputLifecycle, RefusesUntilInitialisedAndInitialisesAgain ) {
	using namespace win;
	// Without Init even the Alt menu command, otherwise taken, passes through.
	EXPECT_EQ( HandleWindowMessage( WM_SYSCOMMAND, SC_KEYMENU, 0 ), 1 );
	EXPECT_FALSE( Update() );
	EXPECT_FALSE( Flush() );
	EXPECT_FALSE( SetMouseButtonHandler( 0, 0, nullptr, RecordButton ) );
	bool down;
	EXPECT_FALSE( GetKeyState( 1, &down, nullptr ) );
	EXPECT_EQ( GetModifierState(), 0u );
	int32_t x, y;
	EXPECT_FALSE( GetCursorPosition( &x, &y ) );

	EXPECT_FALSE( Init( nullptr, Window(), 50 ) );
	EXPECT_FALSE( IsInitialised() );

	input::UseVirtualControllers( 5 );
	// Two rounds show that Shutdown clears enough for a full new start; a second Init without it
	// is refused.
	for ( int round = 0; round < 2; round++ ) {
		ASSERT_TRUE( Init( Instance(), Window(), 50 ) );
		EXPECT_FALSE( Init( Instance(), Window(), 50 ) );
		EXPECT_EQ( GetControllerCount(), MAX_CONTROLLERS ); // a fifth controller is ignored
		RegisterKeyHandler( input::DIK_A, nullptr, RecordKey, 0, true );
		Shutdown();
		EXPECT_FALSE( IsInitialised() );
		EXPECT_EQ( GetControllerCount(), 0 );
	}
	input::UseVirtualControllers( -1 );
}

// Window procedure of the host tests: what the module takes ends here, the rest gets default
// handling.
win::LRESULT ForwardToInput( win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam ) {
	if ( HandleWindowMessage( message, wParam, lParam ) == 0 ) {
		return 0;
	}
	return win::DefWindowProc( window, message, wParam, lParam );
}

// The input module over a real host window.
class InputWithHostWindow : public ::testing::Test {
protected:
	void SetUp() override {
		g_keys.clear();
		g_mouse.clear();
		g_characters.clear();
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = ForwardToInput;
		wc.lpszClassName = "InputHostTest";
		ASSERT_NE( win::RegisterClass( &wc ), 0 );
		window = win::CreateWindowEx( 0, "InputHostTest", "Input", win::WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
									  nullptr, nullptr );
		ASSERT_NE( window, nullptr );
		input::UseVirtualControllers( 0 );
		ASSERT_TRUE( Init( Instance(), window, START_BUFFER_SIZE ) );
		// Pushed SDL events carry this id, which names the window they belong to.
		id = SDL_GetWindowID( win::GetSdlWindow( window ) );
	}
	void TearDown() override {
		// The module goes before the window it was given, and the window before its class. The
		// queue is reset so that leftover messages do not reach a later test.
		Shutdown();
		input::UseVirtualControllers( -1 );
		win::DestroyWindow( window );
		win::UnregisterClass( "InputHostTest", nullptr );
		win::ResetMessageQueue();
	}
	// Reads and dispatches every message as the game's loop does.
	static void PumpMessages() {
		win::MSG msg;
		// Loops until the queue is empty, so what was pushed is handled before the Update that
		// follows.
		while ( win::PeekMessage( &msg, nullptr, 0, 0, win::PM_REMOVE ) ) {
			win::TranslateMessage( &msg );
			win::DispatchMessage( &msg );
		}
	}
	void PushKey( SDL_Scancode scancode, SDL_Keycode sym, bool down ) const {
		SDL_Event e = {};
		e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
		e.key.windowID = id;
		e.key.keysym.scancode = scancode;
		e.key.keysym.sym = sym;
		SDL_PushEvent( &e );
	}
	void PushText( const char *text ) const {
		SDL_Event e = {};
		e.type = SDL_TEXTINPUT;
		e.text.windowID = id;
		std::snprintf( e.text.text, sizeof( e.text.text ), "%s", text );
		SDL_PushEvent( &e );
	}

	win::HWND window = nullptr;
	uint32_t  id = 0;
};

// Host events through the real window layer: keys reach the keyboard device, the mouse arrives as messages.
TEST_F( InputWithHostWindow, HostEventsReachHandlers ) {
	RegisterKeyHandler( input::DIK_F, nullptr, RecordKey, MOD_RSHIFT, true );
	SetMouseMoveHandler( RecordMove, nullptr );

	SDL_Event e = {};
	e.type = SDL_KEYDOWN;
	e.key.windowID = id;
	e.key.keysym.scancode = SDL_SCANCODE_RSHIFT;
	SDL_PushEvent( &e );
	e.key.keysym.scancode = SDL_SCANCODE_F;
	SDL_PushEvent( &e );
	SDL_Event m = {};
	m.type = SDL_MOUSEMOTION;
	m.motion.windowID = id;
	m.motion.x = 17;
	m.motion.y = 42;
	SDL_PushEvent( &m );

	PumpMessages();
	EXPECT_TRUE( Update() );
	ASSERT_EQ( g_keys.size(), 1u );
	EXPECT_EQ( g_keys[0].key, input::DIK_F );
	EXPECT_EQ( g_keys[0].modifiers, MOD_RSHIFT );
	ASSERT_EQ( g_mouse.size(), 1u );
	EXPECT_EQ( g_mouse[0].x, 17 );
	EXPECT_EQ( g_mouse[0].y, 42 );
	EXPECT_EQ( g_mouse[0].modifiers, 0u ); // the mask as of the last frame, when the message arrived
}

// Text and keys typed within one frame reach their handlers in the order typed: a name typed quickly and
// ended with Enter is whole when Enter's handler runs, and what follows Enter comes after it.
TEST_F( InputWithHostWindow, TextAndKeysOfOneFrameKeepTheirOrder ) {
	RegisterKeyHandler( input::DIK_RETURN, nullptr, RecordCharactersAtKey, 0, true );
	RegisterKeyHandler( input::DIK_E, nullptr, RecordCharactersAtKey, 0, true );
	SetCharacterHandler( RecordCharacter, nullptr );
	// SetUp does not clear this one.
	g_charactersAtKeys.clear();
	// The text comes between down and up, so a key's handler runs before its own character.
	const auto typeKey = [this]( SDL_Scancode scancode, SDL_Keycode sym, const char *text ) {
		PushKey( scancode, sym, true );
		if ( text != nullptr ) {
			PushText( text );
		}
		PushKey( scancode, sym, false );
	};
	typeKey( SDL_SCANCODE_H, SDLK_h, "H" );
	typeKey( SDL_SCANCODE_E, SDLK_e, "e" );
	typeKey( SDL_SCANCODE_R, SDLK_r, "r" );
	typeKey( SDL_SCANCODE_O, SDLK_o, "o" );
	typeKey( SDL_SCANCODE_RETURN, SDLK_RETURN, nullptr );
	typeKey( SDL_SCANCODE_X, SDLK_x, "x" );
	PumpMessages();
	EXPECT_TRUE( Update() );
	ASSERT_EQ( g_charactersAtKeys.size(), 2u );
	// At E's press only 'H' has arrived, since 'e' follows its key. Return sees the whole name and
	// not the 'x' typed after it. The '\r' in the final list comes from the key event, as no text
	// was pushed for Return.
	EXPECT_EQ( g_charactersAtKeys[0], ( std::vector<uint32_t>{ 'H' } ) );
	EXPECT_EQ( g_charactersAtKeys[1], ( std::vector<uint32_t>{ 'H', 'e', 'r', 'o' } ) );
	EXPECT_EQ( g_characters, ( std::vector<uint32_t>{ 'H', 'e', 'r', 'o', '\r', 'x' } ) );
}

} // namespace
