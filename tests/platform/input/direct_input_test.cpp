/*
 * Drives DirectInput-style keyboard and controller devices two ways: with SDL events pushed to the
 * host queue, and with direct InjectKey and InjectFocus calls. The keyboard fixture hands each
 * test an acquired device, and the tests compare three results of the same keystrokes: buffered
 * items, the 256-byte state and a notification event. Focus changes count only for the window
 * given as the cooperative level, so fake handles must match. The last test uses a real window,
 * because an SDL focus event needs a window ID to carry.
 */
#include "platform/input/DikCodes.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Event.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace input;

// Cooperative-level windows are only compared, never used.
win::HWND	   FakeWindow( uintptr_t n ) { return reinterpret_cast<win::HWND>( n ); }
// Must be non-null: DirectInput8Create answers a null instance with DIERR_INVALIDPARAM.
win::HINSTANCE FakeInstance() { return reinterpret_cast<win::HINSTANCE>( 1 ); }

// Right Ctrl and right Alt are their left twins plus 128 (29 + 128 = 157, 56 + 128 = 184), but the
// Shifts, 42 and 54, follow no such rule. A scancode without a key number gives 0.
TEST( DikCodes, MapsScancodesToKeyNumbers ) {
	struct Case {
		SDL_Scancode scancode;
		uint8_t		 key;
		// clang-format off
	} cases[] = {
		{ SDL_SCANCODE_ESCAPE, 0x01 }, { SDL_SCANCODE_A, 0x1E },	  { SDL_SCANCODE_S, 0x1F },
		{ SDL_SCANCODE_X, 0x2D },	   { SDL_SCANCODE_LCTRL, 29 },	  { SDL_SCANCODE_RCTRL, 157 },
		{ SDL_SCANCODE_LSHIFT, 42 },   { SDL_SCANCODE_RSHIFT, 54 },	  { SDL_SCANCODE_LALT, 56 },
		{ SDL_SCANCODE_RALT, 184 },	   { SDL_SCANCODE_UP, 0xC8 },	  { SDL_SCANCODE_KP_ENTER, 0x9C },
		{ SDL_SCANCODE_F12, 0x58 },	   { SDL_SCANCODE_KP_0, 0x52 },	  { SDL_SCANCODE_DELETE, 0xD3 },
		{ SDL_SCANCODE_UNKNOWN, 0 },   { SDL_SCANCODE_AC_BACK, 0 },
	};
	// clang-format on
	for ( const Case &c : cases ) {
		EXPECT_EQ( DikFromScancode( c.scancode ), c.key ) << SDL_GetScancodeName( c.scancode );
	}
}

class KeyboardDevice : public ::testing::Test {
protected:
	// Acquire comes last, after DirectInput's rule that format and buffer size are set on an
	// unacquired device.
	void SetUp() override {
		ASSERT_EQ( DirectInput8Create( FakeInstance(), DIRECTINPUT_VERSION, &di ), DI_OK );
		ASSERT_EQ( di->CreateDevice( DeviceGuid::SysKeyboard, nullptr, &keyboard ), DI_OK );
		ASSERT_EQ( keyboard->SetDataFormat( DataFormat::Keyboard ), DI_OK );
		// Window 8 is the handle that InjectFocus must name to affect this device.
		ASSERT_EQ( keyboard->SetCooperativeLevel( FakeWindow( 8 ), DISCL_FOREGROUND | DISCL_NONEXCLUSIVE | DISCL_NOWINKEY ),
				   DI_OK );
		// Both zeros matter: the event is auto-reset and starts unsignalled, so the first wait in
		// a test times out until a key arrives.
		event = win::CreateEvent( nullptr, 0, 0, nullptr );
		ASSERT_EQ( keyboard->SetEventNotification( event ), DI_OK );
		// Three items are few enough for a fourth unread key to overflow the buffer.
		ASSERT_EQ( keyboard->SetBufferSize( 3 ), DI_OK );
		ASSERT_EQ( keyboard->Acquire(), DI_OK );
	}
	// The event is closed last, since the keyboard was given its handle and may signal it until
	// released.
	void TearDown() override {
		keyboard->Release();
		di->Release();
		win::CloseHandle( event );
	}
	// The count goes in as the room in items and comes back as the number read. With flags 0 the
	// items read also leave the buffer.
	DWORD Read( DIDEVICEOBJECTDATA *items, DWORD max, HRESULT *result = nullptr ) {
		DWORD		  count = max;
		const HRESULT r = keyboard->GetDeviceData( sizeof( DIDEVICEOBJECTDATA ), items, &count, 0 );
		if ( result ) {
			*result = r;
		}
		return count;
	}
	// Bit 0x80 of a key's byte means down. EXPECT is used because a gtest ASSERT cannot return
	// from a function with a result.
	bool KeyDown( uint8_t key ) {
		uint8_t state[256];
		EXPECT_EQ( keyboard->GetDeviceState( sizeof( state ), state ), DI_OK );
		return ( state[key] & 0x80 ) != 0;
	}
	DirectInput		  *di = nullptr;
	DirectInputDevice *keyboard = nullptr;
	win::HANDLE		   event = nullptr;
};

// A failed push ends only this helper; the calling test runs on.
void PushHostKey( SDL_Scancode scancode, bool down, bool repeat = false ) {
	SDL_Event e = {};
	e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.key.repeat = repeat ? 1 : 0;
	e.key.keysym.scancode = scancode;
	ASSERT_EQ( SDL_PushEvent( &e ), 1 );
}

TEST_F( KeyboardDevice, HostKeyEventsReachBufferStateAndEvent ) {
	EXPECT_EQ( win::WaitForSingleObject( event, 0 ), win::WAIT_TIMEOUT );
	PushHostKey( SDL_SCANCODE_LCTRL, true );
	PushHostKey( SDL_SCANCODE_X, true );
	PushHostKey( SDL_SCANCODE_X, true, true ); // host auto-repeat is not a key event
	PushHostKey( SDL_SCANCODE_X, false );
	// The queue is emptied before the checks, so they pass only if the device took the keys
	// without the test polling for them.
	SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );

	// Three key changes leave one signal, because setting an event that is already set does not
	// add up. A reader must therefore drain the buffer after each wake.
	EXPECT_EQ( win::WaitForSingleObject( event, 0 ), win::WAIT_OBJECT_0 );
	EXPECT_EQ( win::WaitForSingleObject( event, 0 ), win::WAIT_TIMEOUT ); // auto-reset
	EXPECT_TRUE( KeyDown( DIK_LCONTROL ) );
	// The state holds only the latest position, so X reads as up here while the buffer still lists
	// its press and release.
	EXPECT_FALSE( KeyDown( DIK_X ) );

	DIDEVICEOBJECTDATA items[8];
	ASSERT_EQ( Read( items, 8 ), 3u );
	EXPECT_EQ( items[0].dwOfs, DIK_LCONTROL );
	EXPECT_EQ( items[0].dwData, 0x80u );
	EXPECT_EQ( items[1].dwOfs, DIK_X );
	EXPECT_EQ( items[1].dwData, 0x80u );
	EXPECT_EQ( items[2].dwOfs, DIK_X );
	EXPECT_EQ( items[2].dwData, 0u );
	EXPECT_LT( items[0].dwSequence, items[1].dwSequence );
	EXPECT_EQ( Read( items, 8 ), 0u );
}

TEST_F( KeyboardDevice, FullBufferKeepsTheOldestAndReportsOverflow ) {
	for ( uint8_t key : { DIK_A, DIK_S, DIK_D, DIK_F } ) {
		InjectKey( key, true );
	}
	DIDEVICEOBJECTDATA items[8];
	HRESULT			   r;
	// A, S and D fill the three places and F is dropped. The first read reports the overflow along
	// with two items; the next returns D with DI_OK, so the overflow is reported once.
	ASSERT_EQ( Read( items, 2, &r ), 2u );
	EXPECT_EQ( r, DI_BUFFEROVERFLOW );
	EXPECT_EQ( items[0].dwOfs, DIK_A );
	EXPECT_EQ( items[1].dwOfs, DIK_S );
	ASSERT_EQ( Read( items, 8, &r ), 1u );
	EXPECT_EQ( r, DI_OK );
	EXPECT_EQ( items[0].dwOfs, DIK_D );
	EXPECT_TRUE( KeyDown( DIK_F ) ); // the state still follows every key
	EXPECT_EQ( keyboard->GetDeviceData( 24, items, nullptr, 0 ), DIERR_INVALIDPARAM );
}

TEST_F( KeyboardDevice, FocusLossLosesInputUntilReacquired ) {
	InjectKey( DIK_A, true );
	InjectFocus( FakeWindow( 9 ), false ); // another window: no effect
	EXPECT_TRUE( KeyDown( DIK_A ) );

	InjectFocus( FakeWindow( 8 ), false );
	DIDEVICEOBJECTDATA items[4];
	HRESULT			   r;
	EXPECT_EQ( Read( items, 4, &r ), 0u );
	EXPECT_EQ( r, DIERR_INPUTLOST );
	uint8_t state[256];
	EXPECT_EQ( keyboard->GetDeviceState( sizeof( state ), state ), DIERR_INPUTLOST );
	// A foreground device cannot be acquired while its window lacks focus, so callers have to
	// retry after focus returns.
	EXPECT_EQ( keyboard->Acquire(), DIERR_OTHERAPPHASPRIO );
	InjectKey( DIK_S, true ); // not collected while unacquired

	InjectFocus( FakeWindow( 8 ), true );
	EXPECT_EQ( keyboard->Acquire(), DI_OK );
	EXPECT_EQ( Read( items, 4 ), 0u );
	// Reacquiring starts from a clear state: no release of A was injected, yet it reads as up.
	EXPECT_FALSE( KeyDown( DIK_A ) );

	keyboard->Unacquire();
	EXPECT_EQ( Read( items, 4, &r ), 0u );
	// Giving the device up by Unacquire is told apart from losing it with the focus, which gave
	// DIERR_INPUTLOST.
	EXPECT_EQ( r, DIERR_NOTACQUIRED );
}

int CountDevice( const DIDEVICEINSTANCE *, void *context ) {
	++*static_cast<int *>( context );
	return DIENUM_CONTINUE;
}

// Axes are counted in counts[0], all other objects in counts[1].
int CountObject( const DIDEVICEOBJECTINSTANCE *object, void *context ) {
	int *counts = static_cast<int *>( context );
	counts[( object->dwType & DIDFT_AXIS ) ? 0 : 1]++;
	return DIENUM_CONTINUE;
}

// Copies the description for use after the enumeration. Without the stop, later controllers would
// overwrite the first.
int KeepFirst( const DIDEVICEINSTANCE *device, void *context ) {
	*static_cast<DIDEVICEINSTANCE *>( context ) = *device;
	return DIENUM_STOP;
}

TEST( Controllers, VirtualControllersEnumerateAndConfigure ) {
	UseVirtualControllers( 5 );
	DirectInput *di = nullptr;
	ASSERT_EQ( DirectInput8Create( FakeInstance(), DIRECTINPUT_VERSION, &di ), DI_OK );
	int count = 0;
	EXPECT_EQ( di->EnumDevices( DI8DEVCLASS_GAMECTRL, CountDevice, &count, DIEDFL_ATTACHEDONLY ), DI_OK );
	EXPECT_EQ( count, 5 );

	DIDEVICEINSTANCE first = {};
	di->EnumDevices( DI8DEVCLASS_GAMECTRL, KeepFirst, &first, DIEDFL_ATTACHEDONLY );
	DirectInputDevice *pad = nullptr;
	ASSERT_EQ( di->CreateDevice( DeviceGuid::Controller, &first, &pad ), DI_OK );
	EXPECT_EQ( pad->SetDataFormat( DataFormat::Keyboard ), DIERR_INVALIDPARAM );
	EXPECT_EQ( pad->SetDataFormat( DataFormat::Joystick ), DI_OK );
	EXPECT_EQ( pad->SetCooperativeLevel( FakeWindow( 8 ), DISCL_EXCLUSIVE | DISCL_FOREGROUND ), DI_OK );
	// Two axes and four other objects are expected on a virtual controller.
	int objects[2] = {};
	EXPECT_EQ( pad->EnumObjects( CountObject, objects, DIDFT_ALL ), DI_OK );
	EXPECT_EQ( objects[0], 2 );
	EXPECT_EQ( objects[1], 4 );
	EXPECT_EQ( pad->SetAxisRange( 0, 255 ), DI_OK );
	pad->Release();
	di->Release();
	// The setting is made by a free function and outlives di, so it is changed back before later
	// tests run.
	UseVirtualControllers( -1 );
}

TEST( DirectInputCreate, RefusesBadArguments ) {
	// Starts as a non-null dummy, so the null seen below proves that a failed create clears the
	// result.
	DirectInput *di = reinterpret_cast<DirectInput *>( 1 );
	EXPECT_EQ( DirectInput8Create( nullptr, DIRECTINPUT_VERSION, &di ), DIERR_INVALIDPARAM );
	EXPECT_EQ( di, nullptr );
	EXPECT_TRUE( Failed( DirectInput8Create( FakeInstance(), 0x700, &di ) ) );
	EXPECT_EQ( DirectInput8Create( FakeInstance(), DIRECTINPUT_VERSION, nullptr ), DIERR_INVALIDPARAM );
}

} // namespace

namespace {

win::LRESULT Procedure( win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam ) {
	return win::DefWindowProc( window, message, wParam, lParam );
}

TEST( KeyboardHostWindow, HostFocusLossOfTheWindowLosesInput ) {
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = Procedure;
	wc.lpszClassName = "InputTestWindow";
	ASSERT_NE( win::RegisterClass( &wc ), 0 );
	win::HWND window = win::CreateWindowEx( 0, "InputTestWindow", "Input", win::WS_POPUP, 0, 0, 64, 64, nullptr,
											nullptr, nullptr, nullptr );
	ASSERT_NE( window, nullptr );
	SDL_Window *host = win::GetSdlWindow( window );
	ASSERT_NE( host, nullptr );

	DirectInput		  *di = nullptr;
	DirectInputDevice *keyboard = nullptr;
	ASSERT_EQ( DirectInput8Create( FakeInstance(), DIRECTINPUT_VERSION, &di ), DI_OK );
	ASSERT_EQ( di->CreateDevice( DeviceGuid::SysKeyboard, nullptr, &keyboard ), DI_OK );
	keyboard->SetDataFormat( DataFormat::Keyboard );
	keyboard->SetCooperativeLevel( window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE );
	ASSERT_EQ( keyboard->Acquire(), DI_OK );

	SDL_Event e = {};
	e.type = SDL_WINDOWEVENT;
	e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	// The ID ties the event to this host window, and through it to the keyboard's cooperative
	// level.
	e.window.windowID = SDL_GetWindowID( host );
	ASSERT_EQ( SDL_PushEvent( &e ), 1 );
	uint8_t state[256];
	EXPECT_EQ( keyboard->GetDeviceState( sizeof( state ), state ), DIERR_INPUTLOST );
	EXPECT_EQ( keyboard->Acquire(), DIERR_OTHERAPPHASPRIO );
	// Only the event code changes; type and window ID stay from the loss.
	e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
	ASSERT_EQ( SDL_PushEvent( &e ), 1 );
	EXPECT_EQ( keyboard->Acquire(), DI_OK );
	EXPECT_EQ( keyboard->GetDeviceState( sizeof( state ), state ), DI_OK );

	keyboard->Release();
	di->Release();
	// Queued focus events name this window, so they are removed before it is destroyed.
	SDL_FlushEvents( SDL_FIRSTEVENT, SDL_LASTEVENT );
	// The window goes before its class, as a class with live windows cannot be unregistered.
	win::DestroyWindow( window );
	win::UnregisterClass( "InputTestWindow", nullptr );
}

} // namespace
