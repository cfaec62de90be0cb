/*
 * Turns DirectInput keyboard data and window messages into calls of registered handlers.
 * HandleWindowMessage queues mouse and character events as they arrive; Update then reads the
 * keyboard, calls the key handlers and empties the queues. The state sits in s_input, s_handled
 * and the four queues and is used without locks, so the calls belong on one thread. Init has to
 * succeed before handlers are registered, because it resets the module and the setters ignore
 * calls made before it.
 */
#include "app/Q_Input.h"

#include "base/Q_BitArray.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Timing.h"
#include "base/Q_ValueList.h"
#include "platform/input/DikCodes.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Cursor.h"
#include "platform/win/Event.h"
#include "platform/win/Message.h"
#include "platform/win/WinText.h"
#include "platform/win/Window.h"

#include <cstring>
#include <initializer_list>

namespace Q_Input {

namespace {

constexpr uint32_t kBufferedReadItems = 64;
constexpr uint32_t kInputCodePage = 1252; // the ANSI code page of the text layer
// With foreground access the device is lost when the window leaves the front. OnActivate acquires
// it again, and the read functions retry once after DIERR_INPUTLOST.
constexpr uint32_t kKeyboardCooperation = input::DISCL_FOREGROUND | input::DISCL_NONEXCLUSIVE | input::DISCL_NOWINKEY;
constexpr uint32_t kControllerCooperation = input::DISCL_EXCLUSIVE | input::DISCL_FOREGROUND;

// KEY_IDLE must stay 0, since CreateKeyboard clears the repeat table with memset. KEY_RELEASED
// lasts until the key's next update, which keeps the release handler to one call per release.
enum keyRepeatState_t : uint32_t {
	KEY_IDLE = 0,
	KEY_RELEASED = 1,
	KEY_PRESSED = 2,
	KEY_REPEATING = 3
};

struct KeyRepeat {
	uint32_t pressTime;
	uint32_t lastRepeatTime;
	uint32_t state;
};

struct KeySlot {
	KeyHandler handler;
	void	  *user;
};

struct MouseButtonSlots {
	MouseButtonHandler handlers[3]; // by action: up, down, double-click
	void			  *users[3];
};

// The modifiers are those known when the message arrived, not those held when the handler runs.
struct QueuedMove {
	int32_t x, y;
	int32_t modifiers;
};

struct QueuedButton {
	int32_t button, action, x, y;
	int32_t modifiers;
};

struct QueuedWheel {
	int32_t steps, x, y;
	int32_t modifiers;
};

struct QueuedCharacter {
	uint16_t character;
	uint32_t text;	  // host text events up to and with the one that typed it; 0 when unknown
	bool	 control; // a control key's character: it follows the keys stamped with its text count
};

struct GameController {
	input::DirectInputDevice *device;
	uint8_t					  state[input::JOYSTICK_STATE_BYTES]; // never read
	int						  axes;
	int						  buttons;
};

struct InputModule {
	bool					  initialised = false;
	bool					  active = false;
	bool					  keyboardReady = false;
	win::HINSTANCE			  instance = nullptr;
	win::HWND				  window = nullptr;
	input::DirectInput		 *directInput = nullptr;
	input::DirectInputDevice *keyboard = nullptr;
	win::HANDLE				  keyboardEvent = nullptr;
	uint32_t				  inputCodePage = 0;
	// The modifier bits as last known: ReadBufferedKeys changes them event by event, Acquire and
	// ScanKeys replace them from the device's state.
	uint32_t				  modifiers = 0;
	uint32_t				  repeatDelay = REPEAT_DELAY;
	uint32_t				  repeatInterval = REPEAT_INTERVAL;
	KeyRepeat				  repeat[NUM_KEYS] = {};
	// Indexed by DIK key code, then by the result of GetKeySlot.
	KeySlot					  keyHandlers[NUM_KEYS][NUM_KEY_SLOTS] = {};
	CharacterHandler		  characterHandler = nullptr;
	uint32_t				  lastCharacterText = 0; // the text stamp of the last queued character
	void					 *characterUser = nullptr;
	MouseMoveHandler		  moveHandler = nullptr;
	void					 *moveUser = nullptr;
	WheelHandler			  wheelHandler = nullptr;
	void					 *wheelUser = nullptr;
	MouseButtonSlots		  buttonHandlers[3] = {};
	GameController			  controllers[MAX_CONTROLLERS] = {};
	int						  controllerCount = 0;
};

InputModule					 s_input;
Q_BitArray					 s_handled; // keys that had buffered events in this frame
Q_ValueList<QueuedMove>		 s_moves;
Q_ValueList<QueuedButton>	 s_buttons;
Q_ValueList<QueuedWheel>	 s_wheels;
Q_ValueList<QueuedCharacter> s_characters;

// Forgets pointers without releasing them, so devices, the event and the DirectInput object must
// be released beforehand. Registered handlers are dropped too.
void ResetModule() {
	s_input = InputModule();
	s_moves.Reinitialize( 128, 128 );
	s_buttons.Reinitialize( 128, 128 );
	s_wheels.Reinitialize( 128, 128 );
	s_characters.Reinitialize( 128, 128 );
}

template <class T>
void EmptyQueue( Q_ValueList<T> &queue ) {
	while ( queue.RemoveFirst() ) {
	}
}

// Writes *bit only when it returns true; callers must not read it otherwise.
bool IsModifierKey( uint32_t key, uint32_t *bit ) {
	// clang-format off
	switch ( key ) {
		case input::DIK_LCONTROL:	*bit = MOD_LCONTROL; return true;
		case input::DIK_RCONTROL:	*bit = MOD_RCONTROL; return true;
		case input::DIK_LSHIFT:		*bit = MOD_LSHIFT; return true;
		case input::DIK_RSHIFT:		*bit = MOD_RSHIFT; return true;
		case input::DIK_LMENU:		*bit = MOD_LALT; return true;
		case input::DIK_RMENU:		*bit = MOD_RALT; return true;
		default:					return false;
	}
	// clang-format on
}

uint32_t ModifiersFromState( const uint8_t state[NUM_KEYS] ) {
	uint32_t mask = 0;
	for ( uint32_t key : { input::DIK_LCONTROL, input::DIK_RCONTROL, input::DIK_LSHIFT, input::DIK_RSHIFT,
						   input::DIK_LMENU, input::DIK_RMENU } ) {
		uint32_t bit;
		// DirectInput sets the high bit of a key's byte while the key is down.
		if ( ( state[key] & 0x80 ) && IsModifierKey( key, &bit ) ) {
			mask |= bit;
		}
	}
	return mask;
}

// Polls and reads the immediate state, acquiring once and retrying after lost input.
bool ReadImmediateState( uint8_t state[NUM_KEYS] ) {
	s_input.keyboard->Poll();
	input::HRESULT r = s_input.keyboard->GetDeviceState( NUM_KEYS, state );
	// Only lost input is worth a second try; another error fails at once. When the window is not
	// in front, Acquire fails and so does the second read.
	if ( r == input::DIERR_INPUTLOST ) {
		s_input.keyboard->Acquire();
		r = s_input.keyboard->GetDeviceState( NUM_KEYS, state );
	}
	return !input::Failed( r );
}

bool Acquire() {
	if ( input::Failed( s_input.keyboard->Acquire() ) ) {
		return false;
	}
	uint8_t state[NUM_KEYS];
	if ( input::Failed( s_input.keyboard->GetDeviceState( NUM_KEYS, state ) ) ) {
		return false;
	}
	// Modifiers may have changed while the keyboard was not acquired, so they are taken afresh
	// here. Otherwise a Ctrl let go in another window would still count as held.
	s_input.modifiers = ModifiersFromState( state );
	return true;
}

// Also cleans up after a half-finished CreateKeyboard, hence the test of each member. The device
// goes before the event because it signals that event.
void ReleaseKeyboard() {
	if ( s_input.keyboard ) {
		s_input.keyboard->Unacquire();
		s_input.keyboard->Release();
		s_input.keyboard = nullptr;
	}
	if ( s_input.keyboardEvent ) {
		win::CloseHandle( s_input.keyboardEvent );
		s_input.keyboardEvent = nullptr;
	}
	s_input.keyboardReady = false;
}

bool CreateKeyboard( uint32_t bufferSize ) {
	input::DirectInputDevice *device = nullptr;
	if ( input::Failed( s_input.directInput->CreateDevice( input::DeviceGuid::SysKeyboard, nullptr, &device ) ) ) {
		return false;
	}
	// Stored before the set-up steps so that ReleaseKeyboard can find the device if one of them
	// fails.
	s_input.keyboard = device;
	// The keyboard's notification event; the event layer creates unnamed events only.
	s_input.keyboardEvent = win::CreateEvent( nullptr, 0, 0, nullptr );
	// These settings have to be made before the device is acquired, which Init does only after
	// this function succeeds. The first failure ends the chain and undoes everything.
	if ( input::Failed( device->SetDataFormat( input::DataFormat::Keyboard ) ) ||
		 input::Failed( device->SetCooperativeLevel( s_input.window, kKeyboardCooperation ) ) ||
		 s_input.keyboardEvent == nullptr ||
		 input::Failed( device->SetEventNotification( s_input.keyboardEvent ) ) ||
		 input::Failed( device->SetBufferSize( bufferSize ) ) ) {
		ReleaseKeyboard();
		return false;
	}
	s_input.inputCodePage = kInputCodePage;
	s_input.repeatDelay = REPEAT_DELAY;
	s_input.repeatInterval = REPEAT_INTERVAL;
	memset( s_input.repeat, 0, sizeof( s_input.repeat ) );
	s_handled.Create( NUM_KEYS );
	s_input.keyboardReady = true;
	return true;
}

void ReleaseControllers() {
	for ( GameController &c : s_input.controllers ) {
		if ( c.device ) {
			c.device->Release();
		}
		c = GameController();
	}
	s_input.controllerCount = 0;
}

// Called once for each object on the device; context is the controller slot being filled by
// AddController.
int CountControllerObject( const input::DIDEVICEOBJECTINSTANCE *object, void *context ) {
	GameController *c = static_cast<GameController *>( context );
	if ( object->dwType & input::DIDFT_AXIS ) {
		c->axes++;
	} else if ( object->dwType & ( input::DIDFT_BUTTON | input::DIDFT_KEY ) ) {
		c->buttons++;
	}
	return input::DIENUM_CONTINUE;
}

int AddController( const input::DIDEVICEINSTANCE *instance, void * ) {
	if ( s_input.controllerCount >= MAX_CONTROLLERS ) {
		return input::DIENUM_STOP;
	}
	// The slot after the last valid one is used as work space. The count goes up only when every
	// step has succeeded, so a device that fails leaves a cleared slot for the next one and the
	// valid controllers stay without gaps.
	GameController &c = s_input.controllers[s_input.controllerCount];
	if ( input::Failed( s_input.directInput->CreateDevice( input::DeviceGuid::Controller, instance, &c.device ) ) ) {
		c = GameController();
		return input::DIENUM_CONTINUE;
	}
	if ( input::Failed( c.device->SetDataFormat( input::DataFormat::Joystick ) ) ||
		 input::Failed( c.device->SetCooperativeLevel( s_input.window, kControllerCooperation ) ) ||
		 input::Failed( c.device->SetAxisRange( 0, 255 ) ) ||
		 input::Failed( c.device->EnumObjects( CountControllerObject, &c, input::DIDFT_ALL ) ) ) {
		c.device->Release();
		c = GameController();
		return input::DIENUM_CONTINUE;
	}
	s_input.controllerCount++;
	return s_input.controllerCount < MAX_CONTROLLERS ? input::DIENUM_CONTINUE : input::DIENUM_STOP;
}

void EnumerateControllers() {
	// Dropping the old controllers first lets the enumeration fill the slots from 0.
	ReleaseControllers();
	s_input.directInput->EnumDevices( input::DI8DEVCLASS_GAMECTRL, AddController, nullptr, input::DIEDFL_ATTACHEDONLY );
}

void CallKeyHandler( uint32_t key, bool down ) {
	// The slot depends on the modifiers at this moment. A left Ctrl press has already set its bit
	// and looks in slot 12; its release has already cleared it and, with no other modifier held,
	// looks in slot 15.
	const KeySlot &slot = s_input.keyHandlers[key][GetKeySlot( s_input.modifiers, down )];
	if ( slot.handler ) {
		slot.handler( key, down ? 1 : 0, s_input.modifiers, slot.user );
	}
}

// Advances the key's repeat state; true for a fresh press.
bool UpdateKeyRepeat( uint32_t key, bool down, uint32_t now ) {
	KeyRepeat &k = s_input.repeat[key];
	switch ( k.state ) {
		case KEY_IDLE:
		case KEY_RELEASED:
			if ( down ) {
				// This is the only change that reports a fresh press. A second down event for a
				// key already held changes nothing here, so the handler is not called twice.
				k.state = KEY_PRESSED;
				k.pressTime = now;
				return true;
			}
			k.state = KEY_IDLE;
			return false;
		case KEY_PRESSED:
			if ( !down ) {
				k.state = KEY_RELEASED;
				k.pressTime = 0;
			} else if ( TickDifference( k.pressTime, now ) >= s_input.repeatDelay ) {
				k.state = KEY_REPEATING;
				// Zero makes the gap seen by DispatchKey reach back to tick 0, so the first repeat
				// normally goes out in the same pass. With a delay of 500 and an interval of 50, a
				// press at 1000 repeats at 1500 and then no earlier than 1551.
				k.lastRepeatTime = 0;
			}
			return false;
		default:
			if ( !down ) {
				k.state = KEY_RELEASED;
				k.pressTime = 0;
				k.lastRepeatTime = 0;
			}
			return false;
	}
}

// Must follow UpdateKeyRepeat for the same key and time, since it acts on the state that call
// left. Repeats call the same handler as the press, with the same arguments apart from current
// modifiers.
void DispatchKey( uint32_t key, uint32_t now, bool freshPress ) {
	KeyRepeat &k = s_input.repeat[key];
	if ( k.state == KEY_RELEASED ) {
		CallKeyHandler( key, false );
	} else if ( k.state == KEY_PRESSED && freshPress ) {
		k.lastRepeatTime = now;
		CallKeyHandler( key, true );
	} else if ( k.state == KEY_REPEATING && TickDifference( k.lastRepeatTime, now ) > s_input.repeatInterval ) {
		k.lastRepeatTime = now;
		CallKeyHandler( key, true );
	}
}

void DeliverFirstCharacter() {
	// Copied and removed before the call, so the handler may flush the queue without leaving a
	// dangling entry.
	const QueuedCharacter e = *s_characters.GetFirst();
	s_characters.RemoveFirst();
	if ( s_input.characterHandler ) {
		s_input.characterHandler( e.character, s_input.characterUser );
	}
}

// Delivers the queued characters whose text came before a key stamped with `text` host text events.
void DeliverCharactersBefore( uint32_t text ) {
	for ( QueuedCharacter *c; ( c = s_characters.GetFirst() ) != nullptr; ) {
		// The signed difference keeps the order right when the counter wraps. For a key stamped 5,
		// text stamped 4 or 5 goes first and text stamped 6 waits; a control character stamped 5
		// waits too, so it comes after its key.
		const int32_t after = static_cast<int32_t>( c->text - text );
		// Stopping at the first character that must wait keeps them in typing order. Those left
		// over go out at the end of DeliverQueuedEvents.
		if ( c->text == 0 || after > 0 || ( after == 0 && c->control ) ) {
			return;
		}
		DeliverFirstCharacter();
	}
}

void ReadBufferedKeys() {
	input::DIDEVICEOBJECTDATA items[kBufferedReadItems];
	s_input.keyboard->Poll();
	uint32_t	   count = kBufferedReadItems;
	input::HRESULT r = s_input.keyboard->GetDeviceData( sizeof( items[0] ), items, &count, 0 );
	if ( r == input::DIERR_INPUTLOST ) {
		s_input.keyboard->Acquire();
		// The call overwrites count with the number of items read, so the capacity has to be set
		// again before the retry.
		count = kBufferedReadItems;
		r = s_input.keyboard->GetDeviceData( sizeof( items[0] ), items, &count, 0 );
	}
	if ( input::Failed( r ) ) {
		return;
	}
	const uint32_t now = ReadTickCount();
	for ( uint32_t i = 0; i < count; i++ ) {
		// characters typed before the key go first: a name typed quickly before Enter is whole
		DeliverCharactersBefore( items[i].uAppData );
		// In the keyboard data format the offset of an item is the key's DIK code; the mask keeps
		// it within the 256-entry tables.
		const uint32_t key = items[i].dwOfs & 0xFF;
		const bool	   down = ( items[i].dwData & 0x80 ) != 0;
		uint32_t	   bit;
		// Modifiers are updated before the dispatch, so each key in the batch sees those held at
		// its own place in the sequence. For Shift down, A down, Shift up, the A is still sent
		// with Shift.
		if ( IsModifierKey( key, &bit ) ) {
			s_input.modifiers = down ? ( s_input.modifiers | bit ) : ( s_input.modifiers & ~bit );
		}
		const bool fresh = UpdateKeyRepeat( key, down, now );
		DispatchKey( key, now, fresh );
		// Keeps ScanKeys from advancing this key a second time in the same update.
		s_handled.SetBit( key, true );
	}
}

// Handles the keys without buffered events. A held key sends none, so its repeats come from here,
// and so does a release missed while the window was inactive: the stored state is still pressed,
// the device says up, and the handler gets its release.
void ScanKeys() {
	uint8_t state[NUM_KEYS];
	if ( !ReadImmediateState( state ) ) {
		return;
	}
	// The device's full state replaces the bits tracked event by event, which corrects a modifier
	// change that was never buffered.
	s_input.modifiers = ModifiersFromState( state );
	const uint32_t now = ReadTickCount();
	for ( uint32_t key = 0; key < NUM_KEYS; key++ ) {
		if ( !s_handled.GetBit( key ) ) {
			const bool fresh = UpdateKeyRepeat( key, ( state[key] & 0x80 ) != 0, now );
			DispatchKey( key, now, fresh );
		}
	}
}

// Each event is taken off its queue before its handler runs, so handlers may flush the queues.
void DeliverQueuedEvents() {
	// Each queue is emptied before the next one starts, so order is kept within a kind of event
	// but not between kinds: a move that arrived after a click is still delivered before it.
	// Events added by a handler to the queue being emptied go out in the same pass.
	for ( QueuedMove *m; ( m = s_moves.GetFirst() ) != nullptr; ) {
		const QueuedMove e = *m;
		s_moves.RemoveFirst();
		if ( s_input.moveHandler ) {
			s_input.moveHandler( e.x, e.y, static_cast<uint32_t>( e.modifiers ), s_input.moveUser );
		}
	}
	for ( QueuedButton *b; ( b = s_buttons.GetFirst() ) != nullptr; ) {
		const QueuedButton e = *b;
		s_buttons.RemoveFirst();
		const MouseButtonSlots &slots = s_input.buttonHandlers[e.button];
		if ( slots.handlers[e.action] ) {
			slots.handlers[e.action]( e.button, e.action, e.x, e.y, static_cast<uint32_t>( e.modifiers ),
									  slots.users[e.action] );
		}
	}
	for ( QueuedWheel *w; ( w = s_wheels.GetFirst() ) != nullptr; ) {
		const QueuedWheel e = *w;
		s_wheels.RemoveFirst();
		if ( s_input.wheelHandler ) {
			s_input.wheelHandler( e.steps, e.x, e.y, static_cast<uint32_t>( e.modifiers ), s_input.wheelUser );
		}
	}
	while ( s_characters.GetFirst() != nullptr ) {
		DeliverFirstCharacter();
	}
}

void QueueCharacter( uint16_t character ) {
	if ( !s_input.active ) {
		return;
	}
	// a control key's character (Enter, Backspace) keeps its place after the text before it
	uint32_t   text = static_cast<uint32_t>( win::GetMessageExtraInfo() );
	const bool control = text == 0;
	if ( control ) {
		text = s_input.lastCharacterText;
	}
	s_input.lastCharacterText = text;
	s_characters.Append( { character, text, control } );
}

void QueueButton( int32_t button, int32_t action, win::LPARAM lParam ) {
	if ( s_input.active ) {
		s_buttons.Append( { button, action, win::GET_X_LPARAM( lParam ), win::GET_Y_LPARAM( lParam ),
							static_cast<int32_t>( s_input.modifiers ) } );
	}
}

} // namespace

/*
================
Init
================
*/
bool Init( win::HINSTANCE instance, win::HWND window, uint32_t bufferSize ) {
	// A second Init without Shutdown is refused; going on would reset the module and lose the live
	// devices.
	if ( s_input.initialised ) {
		return false;
	}
	ResetModule();
	s_input.instance = instance;
	s_input.window = window;
	if ( input::Failed( input::DirectInput8Create( instance, input::DIRECTINPUT_VERSION, &s_input.directInput ) ) ) {
		s_input.directInput = nullptr;
		return false;
	}
	SetFloatingPointMode();
	if ( !CreateKeyboard( bufferSize ) ) {
		s_input.directInput->Release();
		// Clears the pointer to the object just released, so that a later Shutdown does not
		// release it again.
		ResetModule();
		return false;
	}
	s_input.initialised = true;
	// Controllers are optional: finding none, or failing to set one up, does not make Init fail.
	EnumerateControllers();
	// Acquiring can fail when the window is not in front. Init still succeeds, and input stays
	// inactive until OnActivate acquires the keyboard.
	s_input.active = Acquire();
	return true;
}

/*
================
Shutdown
================
*/
void Shutdown() {
	if ( s_input.directInput ) {
		// Devices are released before the DirectInput object that created them, and all of it
		// before ResetModule forgets the pointers.
		ReleaseControllers();
		ReleaseKeyboard();
		s_input.directInput->Release();
	}
	ResetModule();
	s_handled.Free();
	s_moves.Clear();
	s_buttons.Clear();
	s_wheels.Clear();
	s_characters.Clear();
}

/*
================
Update
================
*/
bool Update() {
	if ( !s_input.initialised || !s_input.active ) {
		return false;
	}
	if ( s_input.keyboardReady ) {
		// The marks of the previous update must go before new events are read, or ScanKeys would
		// skip keys that had none this time.
		s_handled.ClearAll();
		// A timeout of 0 only tests the event and never blocks the frame. The event resets itself
		// when the wait succeeds, so it has to be signalled again before the buffer is read again.
		const win::DWORD wait = win::WaitForSingleObject( s_input.keyboardEvent, 0 );
		if ( wait == win::WAIT_OBJECT_0 ) {
			ReadBufferedKeys();
		} else if ( wait != win::WAIT_TIMEOUT ) {
			return false;
		}
		// Runs after the buffered read, so that quick presses are handled from their events and
		// only the remaining keys from the current state.
		ScanKeys();
	}
	DeliverQueuedEvents();
	return true;
}

/*
================
Flush
================
*/
bool Flush() {
	// Drops pending input without calling handlers. Repeat states and modifiers are kept, so a key
	// held across the flush goes on repeating and still reports its release.
	if ( !s_input.initialised ) {
		return false;
	}
	if ( s_input.keyboardReady ) {
		// A null array with the largest count tells DirectInput to discard the whole buffer.
		uint32_t count = 0xFFFFFFFFu;
		s_input.keyboard->GetDeviceData( sizeof( input::DIDEVICEOBJECTDATA ), nullptr, &count, 0 );
	}
	EmptyQueue( s_moves );
	EmptyQueue( s_buttons );
	EmptyQueue( s_wheels );
	EmptyQueue( s_characters );
	return true;
}

/*
================
HandleWindowMessage
================
*/
int HandleWindowMessage( win::UINT message, win::WPARAM wParam, win::LPARAM lParam ) {
	// Answers 0 for the mouse and character messages it takes and 1 for the others. WM_ACTIVATE is
	// acted on and still answers 1. While input is inactive, mouse and character messages are
	// dropped but still answer 0.
	if ( !s_input.initialised ) {
		return 1;
	}
	switch ( message ) {
		case win::WM_ACTIVATE:
			OnActivate( win::LOWORD( wParam ) != 0 );
			return 1;
		case win::WM_CHAR:
			QueueCharacter( static_cast<uint16_t>( wParam & 0xFFFF ) );
			return 0;
		case win::WM_IME_CHAR: {
			const uint32_t c = static_cast<uint32_t>( wParam & 0xFFFF );
			if ( c < 256 ) {
				QueueCharacter( static_cast<uint16_t>( c ) );
			} else {
				// A value of 256 or more holds two bytes, the lead byte on top: 0x82A0 becomes
				// 0x82, 0xA0. It is queued only if the pair converts to exactly one wide
				// character.
				const char bytes[2] = { static_cast<char>( c >> 8 ), static_cast<char>( c & 0xFF ) };
				char16_t   wide[2];
				if ( win::AnsiToWide( bytes, 2, wide, 2 ) == 1 ) {
					QueueCharacter( static_cast<uint16_t>( wide[0] ) );
				}
			}
			return 0;
		}
		case win::WM_SYSCOMMAND:
			// SC_KEYMENU is sent when a key such as Alt asks for the window's menu; the 0 sets it
			// apart from other system commands.
			return wParam == win::SC_KEYMENU ? 0 : 1;
		case win::WM_MOUSEMOVE:
			if ( s_input.active ) {
				s_moves.Append( { win::GET_X_LPARAM( lParam ), win::GET_Y_LPARAM( lParam ),
								  static_cast<int32_t>( s_input.modifiers ) } );
			}
			return 0;
		// clang-format off
		case win::WM_LBUTTONDOWN:	QueueButton( 0, 1, lParam ); return 0;
		case win::WM_LBUTTONUP:		QueueButton( 0, 0, lParam ); return 0;
		case win::WM_LBUTTONDBLCLK:	QueueButton( 0, 2, lParam ); return 0;
		case win::WM_MBUTTONDOWN:	QueueButton( 1, 1, lParam ); return 0;
		case win::WM_MBUTTONUP:		QueueButton( 1, 0, lParam ); return 0;
		case win::WM_MBUTTONDBLCLK:	QueueButton( 1, 2, lParam ); return 0;
		case win::WM_RBUTTONDOWN:	QueueButton( 2, 1, lParam ); return 0;
		case win::WM_RBUTTONUP:		QueueButton( 2, 0, lParam ); return 0;
		case win::WM_RBUTTONDBLCLK:	QueueButton( 2, 2, lParam ); return 0;
		// clang-format on
		case win::WM_MOUSEWHEEL:
			if ( s_input.active ) {
				// Converts the wheel delta to whole notches, with the sign as direction: 240 gives
				// 2 and -120 gives -1.
				s_wheels.Append( { win::GET_WHEEL_DELTA_WPARAM( wParam ) / win::WHEEL_DELTA, win::GET_X_LPARAM( lParam ),
								   win::GET_Y_LPARAM( lParam ), static_cast<int32_t>( s_input.modifiers ) } );
			}
			return 0;
		default:
			return 1;
	}
}

/*
================
OnActivate
================
*/
void OnActivate( bool activated ) {
	if ( !s_input.initialised || !s_input.keyboardReady ) {
		return;
	}
	if ( activated ) {
		s_input.active = Acquire();
	} else {
		// Cleared first, so that messages and updates from now on are ignored. Events already
		// queued stay and are delivered after the next activation unless Flush is called.
		s_input.active = false;
		s_input.keyboard->Unacquire();
	}
}

bool IsInitialised() { return s_input.initialised; }
bool IsActive() { return s_input.active; }
bool IsKeyboardReady() { return s_input.keyboardReady; }
int	 GetControllerCount() { return s_input.controllerCount; }

/*
================
GetKeyState
================
*/
bool GetKeyState( uint32_t key, bool *down, uint32_t *modifiers ) {
	// Asks the device itself, so the answer may be newer than what the handlers have seen. Either
	// output pointer may be null, and neither is written on failure.
	if ( !s_input.keyboardReady || key >= NUM_KEYS ) {
		return false;
	}
	uint8_t state[NUM_KEYS];
	if ( !ReadImmediateState( state ) ) {
		return false;
	}
	if ( down ) {
		*down = ( state[key] & 0x80 ) != 0;
	}
	if ( modifiers ) {
		*modifiers = ModifiersFromState( state );
	}
	return true;
}

/*
================
GetModifierState
================
*/
uint32_t GetModifierState() {
	uint8_t state[NUM_KEYS];
	// A failed read answers 0, the same as no modifier held.
	if ( !s_input.keyboardReady || !ReadImmediateState( state ) ) {
		return 0;
	}
	return ModifiersFromState( state );
}

/*
================
GetCursorPosition
================
*/
bool GetCursorPosition( int32_t *x, int32_t *y ) {
	win::POINT p;
	// Answers in the window's client coordinates. On failure x and y are left as they were; on
	// success both are written, so neither may be null.
	if ( !s_input.initialised || !win::GetCursorPos( &p ) || !win::ScreenToClient( s_input.window, &p ) ) {
		return false;
	}
	*x = p.x;
	*y = p.y;
	return true;
}

/*
================
SetCursorPosition
================
*/
bool SetCursorPosition( int32_t x, int32_t y ) {
	win::POINT p = { x, y };
	if ( !s_input.initialised || !win::ClientToScreen( s_input.window, &p ) ) {
		return false;
	}
	return win::SetCursorPos( p.x, p.y ) != 0;
}

/*
================
GetKeySlot
================
*/
uint32_t GetKeySlot( uint32_t modifiers, bool down ) {
	const bool ctrl = ( modifiers & MOD_CONTROL ) != 0;
	const bool shift = ( modifiers & MOD_SHIFT ) != 0;
	const bool alt = ( modifiers & MOD_ALT ) != 0;
	uint32_t   pair;
	// Larger combinations are tested first, since the test for Alt alone would also match
	// Ctrl+Alt.
	if ( ctrl && alt && shift ) {
		pair = 0;
	} else if ( alt && shift ) {
		pair = 1;
	} else if ( ctrl && alt ) {
		pair = 2;
	} else if ( ctrl && shift ) {
		pair = 3;
	} else if ( alt ) {
		pair = 4;
	} else if ( shift ) {
		pair = 5;
	} else if ( ctrl ) {
		pair = 6;
	} else {
		pair = 7;
	}
	return pair * 2 + ( down ? 0 : 1 );
}

/*
================
RegisterKeyHandler
================
*/
void RegisterKeyHandler( uint32_t key, void *user, KeyHandler handler, uint32_t modifiers, bool down ) {
	if ( !s_input.keyboardReady || key >= NUM_KEYS ) {
		return;
	}
	// Combinations match exactly: a handler registered without modifiers is not called while Shift
	// is held. Registering again replaces the earlier handler of that slot, and a null handler
	// empties it.
	KeySlot &slot = s_input.keyHandlers[key][GetKeySlot( modifiers, down )];
	slot.handler = handler;
	slot.user = user;
}

/*
================
SetMouseButtonHandler
================
*/
bool SetMouseButtonHandler( int32_t button, int32_t action, void *user, MouseButtonHandler handler ) {
	// The range test protects the 3 by 3 table that DeliverQueuedEvents indexes.
	if ( !s_input.initialised || button < 0 || button > 2 || action < 0 || action > 2 ) {
		return false;
	}
	s_input.buttonHandlers[button].handlers[action] = handler;
	s_input.buttonHandlers[button].users[action] = user;
	return true;
}

void SetCharacterHandler( CharacterHandler handler, void *user ) {
	if ( s_input.keyboardReady ) {
		s_input.characterHandler = handler;
		s_input.characterUser = user;
	}
}

void SetMouseMoveHandler( MouseMoveHandler handler, void *user ) {
	if ( s_input.initialised ) {
		s_input.moveHandler = handler;
		s_input.moveUser = user;
	}
}

void SetWheelHandler( WheelHandler handler, void *user ) {
	if ( s_input.initialised ) {
		s_input.wheelHandler = handler;
		s_input.wheelUser = user;
	}
}

// Takes the character handler along with the key handlers. Key states go on being tracked, so a
// key held now reports only repeats or its release to handlers registered later.
void ClearKeyHandlers() {
	if ( s_input.keyboardReady ) {
		memset( s_input.keyHandlers, 0, sizeof( s_input.keyHandlers ) );
		s_input.characterHandler = nullptr;
		s_input.characterUser = nullptr;
	}
}

// Covers move, button and wheel handlers. Events still queued are then removed by Update without a
// call.
void ClearMouseHandlers() {
	if ( s_input.initialised ) {
		s_input.moveHandler = nullptr;
		s_input.moveUser = nullptr;
		memset( s_input.buttonHandlers, 0, sizeof( s_input.buttonHandlers ) );
		s_input.wheelHandler = nullptr;
		s_input.wheelUser = nullptr;
	}
}

} // namespace Q_Input
