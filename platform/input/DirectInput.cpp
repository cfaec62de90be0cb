/*
 * Turns SDL key, text and focus events into per-device keyboard state and queues, and lists and
 * opens joysticks. SDL calls EventWatch, which passes keys to FeedKey and focus changes to
 * FeedFocus; both walk s_devices under s_lock, and the Inject functions enter at the same two
 * points. The read methods only copy or drain what was gathered there. A device needs
 * SetDataFormat and SetCooperativeLevel before Acquire, and its format, event and buffer size
 * can't change until Unacquire or a focus loss. The SDL watch lives as long as at least one
 * DirectInput object does.
 */
#include "platform/input/DirectInput.h"

#include "platform/input/DikCodes.h"
#include "platform/win/Clock.h"
#include "platform/win/Event.h"
#include "platform/win/WindowSdl.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace input {

// State of one device, shared by the caller's thread and whatever thread SDL raises events on, so
// it is changed under s_lock once the device is in s_devices. The event handle stays the caller's:
// Release doesn't close it.
struct DirectInputDevice::Impl {
	DeviceGuid					   guid = DeviceGuid::SysKeyboard;
	DataFormat					   format = DataFormat::None;
	win::HWND					   window = nullptr;
	DWORD						   cooperation = 0;
	win::HANDLE					   event = nullptr;
	DWORD						   bufferSize = 0;
	bool						   acquired = false;
	// Set only when a focus loss ended the acquisition; it makes reads answer DIERR_INPUTLOST
	// instead of DIERR_NOTACQUIRED until Acquire or Unacquire clears it.
	bool						   lost = false;
	bool						   focused = true;
	bool						   overflow = false;
	uint8_t						   keys[256] = {};
	std::deque<DIDEVICEOBJECTDATA> buffer;
	// Runs on across Unacquire and Acquire; an event dropped by a full buffer takes no number.
	DWORD						   sequence = 0;
	int							   hostIndex = -1; // controller: host joystick index, or -1 for a virtual one
	SDL_Joystick				  *joystick = nullptr;
	int							   axes = 0;
	int							   buttons = 0;
};

namespace {

constexpr int kVirtualAxes = 2;
constexpr int kVirtualButtons = 4;

std::recursive_mutex				   s_lock; // guards the device list and every device
std::vector<DirectInputDevice::Impl *> s_devices;
int									   s_inputObjects; // live DirectInput objects
// Negative means the host's joysticks are listed; 0 is a valid count and lists no controller.
int									   s_virtualControllers = -1;
DWORD								   s_textEvents; // host text events queued so far

bool IsForeground( const DirectInputDevice::Impl &d ) {
	return ( d.cooperation & DISCL_FOREGROUND ) != 0;
}

// Only a change of state counts: a second down for a key already at 0x80 adds no event and no
// signal. With a buffer size of 2, A down, A up and B down store the first two and set overflow
// for the third, yet keys[] still shows B down and the notification event is still signalled.
void FeedKey( uint8_t key, bool down ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	for ( DirectInputDevice::Impl *d : s_devices ) {
		if ( d->format != DataFormat::Keyboard || !d->acquired ) {
			continue;
		}
		const uint8_t value = down ? 0x80 : 0;
		if ( d->keys[key] == value ) {
			continue;
		}
		d->keys[key] = value;
		if ( d->bufferSize > 0 ) {
			if ( d->buffer.size() < d->bufferSize ) {
				d->buffer.push_back( { key, value, win::GetTickCount(), d->sequence++, s_textEvents } );
			} else {
				d->overflow = true;
			}
		}
		if ( d->event ) {
			win::SetEvent( d->event );
		}
	}
}

// Background devices and those of other windows are left alone. The focus is noted even for an
// unacquired device, since Acquire checks it. Losing it wipes keys and queue without queuing up
// events, and regaining it doesn't reacquire: the caller has to call Acquire.
void FeedFocus( win::HWND window, bool focused ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	for ( DirectInputDevice::Impl *d : s_devices ) {
		if ( d->window != window || !IsForeground( *d ) ) {
			continue;
		}
		d->focused = focused;
		if ( !focused && d->acquired ) {
			d->acquired = false;
			d->lost = true;
			memset( d->keys, 0, sizeof( d->keys ) );
			d->buffer.clear();
		}
	}
}

// SDL runs a watch as the event is added to its queue, possibly on another thread, so the key
// state is current before the event loop sees the event.
int EventWatch( void *, SDL_Event *e ) {
	switch ( e->type ) {
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			// Auto-repeat is dropped here, and a scancode without a key number maps to 0 and is
			// passed over, so key 0 never comes from SDL.
			if ( e->key.repeat == 0 ) {
				if ( const uint8_t key = DikFromScancode( e->key.keysym.scancode ) ) {
					FeedKey( key, e->type == SDL_KEYDOWN );
				}
			}
			break;
		case SDL_TEXTINPUT: {
			std::lock_guard<std::recursive_mutex> guard( s_lock );
			s_textEvents++;
			break;
		}
		case SDL_WINDOWEVENT:
			if ( e->window.event == SDL_WINDOWEVENT_FOCUS_LOST || e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED ) {
				if ( win::HWND window = win::WindowFromSdlId( e->window.windowID ) ) {
					FeedFocus( window, e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED );
				}
			}
			break;
		default:
			break;
	}
	return 1;
}

// The host's key state mapped to key numbers (all up when the host has none).
void ReadHostKeys( uint8_t keys[256] ) {
	memset( keys, 0, 256 );
	int			   count = 0;
	const uint8_t *host = SDL_GetKeyboardState( &count );
	for ( int sc = 0; host && sc < count; sc++ ) {
		if ( host[sc] ) {
			if ( const uint8_t key = DikFromScancode( sc ) ) {
				keys[key] = 0x80;
			}
		}
	}
}

} // namespace

/*
================
DirectInput8Create
================
*/
HRESULT DirectInput8Create( win::HINSTANCE instance, DWORD version, DirectInput **out ) {
	if ( out == nullptr ) {
		return DIERR_INVALIDPARAM;
	}
	*out = nullptr;
	if ( instance == nullptr ) {
		return DIERR_INVALIDPARAM;
	}
	if ( version != DIRECTINPUT_VERSION ) {
		return DIERR_NOTINITIALIZED;
	}
	if ( SDL_InitSubSystem( SDL_INIT_EVENTS ) != 0 ) {
		return DIERR_NOTINITIALIZED;
	}
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	// The first object installs the one watch they all share; a second watch would count each text
	// event twice.
	if ( s_inputObjects++ == 0 ) {
		SDL_AddEventWatch( EventWatch, nullptr );
	}
	*out = new DirectInput;
	return DI_OK;
}

/*
================
DirectInput::Release
================
*/
void DirectInput::Release() {
	{
		std::lock_guard<std::recursive_mutex> guard( s_lock );
		// The last object takes the watch with it, so devices that outlive it get no more SDL
		// events.
		if ( --s_inputObjects == 0 ) {
			SDL_DelEventWatch( EventWatch, nullptr );
		}
	}
	SDL_QuitSubSystem( SDL_INIT_EVENTS );
	delete this;
}

/*
================
DirectInput::EnumDevices
================
*/
HRESULT DirectInput::EnumDevices( DWORD deviceClass, DeviceEnumCallback callback, void *context, DWORD ) {
	if ( callback == nullptr ) {
		return DIERR_INVALIDPARAM;
	}
	if ( deviceClass != DI8DEVCLASS_GAMECTRL ) {
		return DI_OK;
	}
	int		   count = s_virtualControllers;
	const bool host = count < 0;
	if ( host ) {
		count = SDL_InitSubSystem( SDL_INIT_JOYSTICK ) == 0 ? SDL_NumJoysticks() : 0;
	}
	for ( int i = 0; i < count; i++ ) {
		DIDEVICEINSTANCE device = {};
		// Virtual controllers are numbered -1, -2 and so on, so CreateDevice can tell them from
		// host joysticks by the sign alone.
		device.index = host ? i : -1 - i;
		const char *name = host ? SDL_JoystickNameForIndex( i ) : nullptr;
		snprintf( device.productName, sizeof( device.productName ), "%s", name ? name : "Controller" );
		if ( callback( &device, context ) == DIENUM_STOP ) {
			break;
		}
	}
	if ( host ) {
		SDL_QuitSubSystem( SDL_INIT_JOYSTICK );
	}
	return DI_OK;
}

/*
================
DirectInput::CreateDevice
================
*/
HRESULT DirectInput::CreateDevice( DeviceGuid guid, const DIDEVICEINSTANCE *instance, DirectInputDevice **device ) {
	if ( device == nullptr || ( guid == DeviceGuid::Controller && instance == nullptr ) ) {
		return DIERR_INVALIDPARAM;
	}
	*device = nullptr;
	auto *impl = new DirectInputDevice::Impl;
	impl->guid = guid;
	if ( guid == DeviceGuid::Controller ) {
		impl->hostIndex = instance->index;
		if ( instance->index >= 0 ) {
			// This start is held for the device's lifetime and given back in Release, or just
			// below when the open fails.
			SDL_InitSubSystem( SDL_INIT_JOYSTICK );
			impl->joystick = SDL_JoystickOpen( instance->index );
			if ( impl->joystick == nullptr ) {
				SDL_QuitSubSystem( SDL_INIT_JOYSTICK );
				delete impl;
				return DIERR_DEVICENOTREG;
			}
			impl->axes = SDL_JoystickNumAxes( impl->joystick );
			impl->buttons = SDL_JoystickNumButtons( impl->joystick );
		} else {
			impl->axes = kVirtualAxes;
			impl->buttons = kVirtualButtons;
		}
	}
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	s_devices.push_back( impl );
	*device = new DirectInputDevice;
	( *device )->impl = impl;
	return DI_OK;
}

/*
================
DirectInputDevice::Release
================
*/
void DirectInputDevice::Release() {
	{
		// Leaving the list under the lock comes first: a feed already running finishes, and no
		// later one can reach the impl deleted below.
		std::lock_guard<std::recursive_mutex> guard( s_lock );
		for ( size_t i = 0; i < s_devices.size(); i++ ) {
			if ( s_devices[i] == impl ) {
				s_devices.erase( s_devices.begin() + static_cast<long>( i ) );
				break;
			}
		}
	}
	if ( impl->joystick ) {
		SDL_JoystickClose( impl->joystick );
		SDL_QuitSubSystem( SDL_INIT_JOYSTICK );
	}
	delete impl;
	delete this;
}

/*
================
DirectInputDevice::SetDataFormat
================
*/
HRESULT DirectInputDevice::SetDataFormat( DataFormat format ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	const DataFormat					  wanted = impl->guid == DeviceGuid::SysKeyboard ? DataFormat::Keyboard : DataFormat::Joystick;
	if ( impl->acquired || format != wanted ) {
		return DIERR_INVALIDPARAM;
	}
	impl->format = format;
	return DI_OK;
}

/*
================
DirectInputDevice::SetCooperativeLevel
================
*/
HRESULT DirectInputDevice::SetCooperativeLevel( win::HWND window, DWORD flags ) {
	const bool exclusive = ( flags & DISCL_EXCLUSIVE ) != 0, shared = ( flags & DISCL_NONEXCLUSIVE ) != 0;
	const bool fore = ( flags & DISCL_FOREGROUND ) != 0, back = ( flags & DISCL_BACKGROUND ) != 0;
	// Exactly one flag of each pair must be given: 0x01 | 0x04 passes, while 0x01 | 0x02 | 0x04
	// has both of the first pair and 0x04 alone has neither.
	if ( window == nullptr || exclusive == shared || fore == back ) {
		return DIERR_INVALIDPARAM;
	}
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	impl->window = window;
	impl->cooperation = flags;
	return DI_OK;
}

/*
================
DirectInputDevice::SetEventNotification
================
*/
HRESULT DirectInputDevice::SetEventNotification( win::HANDLE event ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( impl->acquired ) {
		return DIERR_INVALIDPARAM;
	}
	impl->event = event;
	return DI_OK;
}

/*
================
DirectInputDevice::SetBufferSize
================
*/
HRESULT DirectInputDevice::SetBufferSize( DWORD items ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( impl->acquired ) {
		return DIERR_INVALIDPARAM;
	}
	impl->bufferSize = items;
	impl->buffer.clear();
	return DI_OK;
}

/*
================
DirectInputDevice::SetAxisRange
================
*/
HRESULT DirectInputDevice::SetAxisRange( int32_t minimum, int32_t maximum ) {
	if ( impl->guid != DeviceGuid::Controller || minimum >= maximum ) {
		return DIERR_INVALIDPARAM;
	}
	return DI_OK;
}

/*
================
DirectInputDevice::EnumObjects
================
*/
HRESULT DirectInputDevice::EnumObjects( ObjectEnumCallback callback, void *context, DWORD flags ) {
	if ( callback == nullptr ) {
		return DIERR_INVALIDPARAM;
	}
	if ( impl->guid != DeviceGuid::Controller ) {
		return DI_OK;
	}
	for ( int i = 0; i < impl->axes; i++ ) {
		const DIDEVICEOBJECTINSTANCE object = { DIDFT_ABSAXIS, static_cast<DWORD>( 4 * i ) };
		// DIDFT_ALL is 0 and can't be found by a bit test, hence the separate comparison. Axis i
		// sits at byte 4 * i, so the third is at 8.
		if ( ( flags == DIDFT_ALL || ( flags & DIDFT_AXIS ) ) && callback( &object, context ) == DIENUM_STOP ) {
			return DI_OK;
		}
	}
	for ( int i = 0; i < impl->buttons; i++ ) {
		// Buttons take one byte each from 48 on: button 3 is at 51.
		const DIDEVICEOBJECTINSTANCE object = { DIDFT_PSHBUTTON, static_cast<DWORD>( 48 + i ) };
		if ( ( flags == DIDFT_ALL || ( flags & DIDFT_BUTTON ) ) && callback( &object, context ) == DIENUM_STOP ) {
			return DI_OK;
		}
	}
	return DI_OK;
}

/*
================
DirectInputDevice::Acquire
================
*/
HRESULT DirectInputDevice::Acquire() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( impl->format == DataFormat::None || impl->window == nullptr ) {
		return DIERR_INVALIDPARAM;
	}
	if ( IsForeground( *impl ) && !impl->focused ) {
		return DIERR_OTHERAPPHASPRIO;
	}
	// A device already acquired keeps its queue and key state when acquired again.
	if ( !impl->acquired ) {
		impl->acquired = true;
		impl->lost = false;
		impl->buffer.clear();
		impl->overflow = false;
		if ( impl->format == DataFormat::Keyboard ) {
			// Keys already held are taken as down without an event. If W is held now, keys[]
			// starts at 0x80 for it and only its release is queued later, with value 0.
			ReadHostKeys( impl->keys );
		}
	}
	return DI_OK;
}

/*
================
DirectInputDevice::Unacquire
================
*/
HRESULT DirectInputDevice::Unacquire() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	impl->acquired = false;
	// An explicit release also forgets a focus loss, so later reads report DIERR_NOTACQUIRED.
	impl->lost = false;
	impl->buffer.clear();
	memset( impl->keys, 0, sizeof( impl->keys ) );
	return DI_OK;
}

/*
================
DirectInputDevice::Poll
================
*/
HRESULT DirectInputDevice::Poll() {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	// Nothing is fetched here, as key changes are pushed in by the feeds; the call only reports
	// whether the device is still acquired.
	if ( !impl->acquired ) {
		return impl->lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
	}
	return DI_OK;
}

/*
================
DirectInputDevice::GetDeviceState
================
*/
HRESULT DirectInputDevice::GetDeviceState( DWORD size, void *data ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( data == nullptr ) {
		return DIERR_INVALIDPARAM;
	}
	if ( !impl->acquired ) {
		return impl->lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
	}
	if ( impl->format != DataFormat::Keyboard ) {
		return DIERR_UNSUPPORTED;
	}
	if ( size != sizeof( impl->keys ) ) {
		return DIERR_INVALIDPARAM;
	}
	memcpy( data, impl->keys, sizeof( impl->keys ) );
	return DI_OK;
}

/*
================
DirectInputDevice::GetDeviceData
================
*/
HRESULT DirectInputDevice::GetDeviceData( DWORD itemSize, DIDEVICEOBJECTDATA *items, DWORD *count, DWORD ) {
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	if ( count == nullptr || itemSize != sizeof( DIDEVICEOBJECTDATA ) ) {
		return DIERR_INVALIDPARAM;
	}
	if ( !impl->acquired ) {
		*count = 0;
		return impl->lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
	}
	if ( impl->format != DataFormat::Keyboard || impl->bufferSize == 0 ) {
		*count = 0;
		return DIERR_UNSUPPORTED;
	}
	DWORD taken = 0;
	while ( taken < *count && !impl->buffer.empty() ) {
		if ( items ) {
			items[taken] = impl->buffer.front();
		}
		impl->buffer.pop_front();
		taken++;
	}
	*count = taken;
	// The overflow is reported once and then cleared, even if events remain queued.
	// DI_BUFFEROVERFLOW is 1, so Failed() is false for it and the items taken are valid.
	const bool overflow = impl->overflow;
	impl->overflow = false;
	return overflow ? DI_BUFFEROVERFLOW : DI_OK;
}

/*
================
InjectKey
================
*/
void InjectKey( uint8_t key, bool down ) {
	FeedKey( key, down );
}

/*
================
InjectFocus
================
*/
void InjectFocus( win::HWND window, bool focused ) {
	FeedFocus( window, focused );
}

/*
================
UseVirtualControllers
================
*/
void UseVirtualControllers( int count ) {
	// Only later EnumDevices calls see the change; devices already created stay as they are.
	std::lock_guard<std::recursive_mutex> guard( s_lock );
	s_virtualControllers = count;
}

} // namespace input
