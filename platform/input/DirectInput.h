#pragma once

#include "platform/win/Handle.h"
#include "platform/win/WindowTypes.h"

#include <cstdint>

/*
===============================================================================

	Input devices, shaped after the calls the game makes.

	The system keyboard is a device with two reads: the immediate state (256
	bytes, bit 7 set for each key that is down, indexed by key number) and a
	buffer of key events (key number, 0x80 for down or 0 for up, time stamp,
	sequence). Host key events reach every acquired keyboard; a device that
	holds events signals its notification event. The buffer keeps the oldest
	events and reports an overflow once it is full.

	Cooperative level foreground: losing the focus of the device's window
	unacquires the device; its next read reports DIERR_INPUTLOST and acquiring
	again succeeds only while the window has the focus.

	Game controllers are the host's joysticks (or, for tests, a given number of
	virtual ones); they can be created and configured. Reading them is not
	supported.

	Host events come from SDL through an event watch installed while a device
	exists; tests can also inject key and focus events directly.

===============================================================================
*/

namespace input {

typedef int32_t	 HRESULT;
typedef uint32_t DWORD;

constexpr HRESULT DI_OK = 0;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>( 0x8007001Eu );
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>( 0x8007000Cu );
constexpr HRESULT DIERR_INVALIDPARAM = static_cast<HRESULT>( 0x80070057u );
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>( 0x80070015u );
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>( 0x80070005u );
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>( 0x80040154u );
constexpr HRESULT DIERR_UNSUPPORTED = static_cast<HRESULT>( 0x80004001u );

inline bool Failed( HRESULT r ) { return r < 0; }

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// cooperative levels
constexpr DWORD DISCL_EXCLUSIVE = 0x01;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND = 0x04;
constexpr DWORD DISCL_BACKGROUND = 0x08;
constexpr DWORD DISCL_NOWINKEY = 0x10;

// device enumeration
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x01;
constexpr int	DIENUM_STOP = 0;
constexpr int	DIENUM_CONTINUE = 1;

// device object kinds (EnumObjects)
constexpr DWORD DIDFT_RELAXIS = 0x01;
constexpr DWORD DIDFT_ABSAXIS = 0x02;
constexpr DWORD DIDFT_AXIS = 0x03;
constexpr DWORD DIDFT_PSHBUTTON = 0x04;
constexpr DWORD DIDFT_TGLBUTTON = 0x08;
constexpr DWORD DIDFT_BUTTON = 0x0C;
constexpr DWORD DIDFT_KEY = 0x40;
constexpr DWORD DIDFT_ALL = 0x00;

enum class DeviceGuid {
	SysKeyboard,
	Controller
};
enum class DataFormat {
	None,
	Keyboard,
	Joystick
};

// One buffered key event; 20 bytes as the game's buffer reads expect.
struct DIDEVICEOBJECTDATA {
	DWORD dwOfs;	   // key number
	DWORD dwData;	   // 0x80 down, 0 up
	DWORD dwTimeStamp; // tick count of the event
	DWORD dwSequence;
	DWORD uAppData; // host text events queued before the key (the count win::GetMessageExtraInfo gives characters)
};
static_assert( sizeof( DIDEVICEOBJECTDATA ) == 20 );

struct DIDEVICEINSTANCE {
	int	 index; // host device index
	char productName[64];
};

struct DIDEVICEOBJECTINSTANCE {
	DWORD dwType; // DIDFT_ kind of the object
	DWORD dwOfs;  // offset of the object in the joystick state
};

// Size of the standard joystick state.
constexpr DWORD JOYSTICK_STATE_BYTES = 80;

class DirectInputDevice;

typedef int ( *DeviceEnumCallback )( const DIDEVICEINSTANCE *device, void *context );
typedef int ( *ObjectEnumCallback )( const DIDEVICEOBJECTINSTANCE *object, void *context );

class DirectInput {
public:
	// Creates the system keyboard, or the controller of `instance` (from EnumDevices).
	HRESULT CreateDevice( DeviceGuid guid, const DIDEVICEINSTANCE *instance, DirectInputDevice **device );
	// Calls the callback for each attached device of the class until it returns DIENUM_STOP.
	HRESULT EnumDevices( DWORD deviceClass, DeviceEnumCallback callback, void *context, DWORD flags );
	// Frees the object.
	void	Release();
};

class DirectInputDevice {
public:
	HRESULT SetDataFormat( DataFormat format );
	HRESULT SetCooperativeLevel( win::HWND window, DWORD flags );
	// The auto-reset event signalled when events arrive (null: none).
	HRESULT SetEventNotification( win::HANDLE event );
	// Number of events the buffer holds (0: no buffer).
	HRESULT SetBufferSize( DWORD items );
	// Range of every axis of a controller.
	HRESULT SetAxisRange( int32_t minimum, int32_t maximum );
	HRESULT EnumObjects( ObjectEnumCallback callback, void *context, DWORD flags );

	HRESULT Acquire();
	HRESULT Unacquire();
	HRESULT Poll();
	// Copies the immediate state (256 bytes for the keyboard).
	HRESULT GetDeviceState( DWORD size, void *data );
	// Takes up to *count buffered events into `items` (itemSize must be 20) and sets *count to the
	// number taken; with null items the events are dropped.
	HRESULT GetDeviceData( DWORD itemSize, DIDEVICEOBJECTDATA *items, DWORD *count, DWORD flags );
	// Frees the device.
	void	Release();

	struct Impl;
	Impl *impl = nullptr;
};

// Creates the input object; the instance is only checked for being given.
HRESULT DirectInput8Create( win::HINSTANCE instance, DWORD version, DirectInput **out );

// Test backend.
// Feeds a key event (key number, down) to every keyboard as the host would.
void InjectKey( uint8_t key, bool down );
// Feeds a focus change of the window to the devices cooperating with it.
void InjectFocus( win::HWND window, bool focused );
// Makes EnumDevices report `count` virtual controllers (2 axes, 4 buttons each) instead of the
// host's joysticks; -1 switches back to the host's.
void UseVirtualControllers( int count );

} // namespace input
