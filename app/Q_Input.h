#ifndef APP_Q_INPUT_H
#define APP_Q_INPUT_H

#include "platform/win/WindowTypes.h"

#include <cstdint>

/*
===============================================================================

	Q_Input

	The input module: module state and free functions, no object. The keyboard
	is read as a buffered device every frame (key events, then the immediate
	state of every key that had no event), the mouse and typed characters come
	from the main window's messages, and everything becomes calls of the
	handlers that the key-command table installs.

	Keys are the keyboard's key numbers (0 to 255). Each key has 16 handler
	slots: one per direction (down, up) for each combination of held modifier
	groups, where Ctrl means either Ctrl key, Shift either Shift key and Alt
	either Alt key. A handler therefore runs only while exactly its modifier
	groups are held. A key held down repeats its key-down call 400 ms after the
	press and then at most once per frame that is more than 40 ms after the last.

	Mouse buttons are 0 left, 1 middle, 2 right; actions 0 up, 1 down,
	2 double-click. Mouse events and characters are queued only while the module
	is active (the window has the focus and the keyboard is acquired) and are
	delivered in arrival order by Update.

	Time is the system tick count.

===============================================================================
*/

namespace Q_Input {

enum : uint32_t {
	MOD_LCONTROL = 1,
	MOD_RCONTROL = 2,
	MOD_LSHIFT = 4,
	MOD_RSHIFT = 8,
	MOD_LALT = 16,
	MOD_RALT = 32,
	MOD_CONTROL = MOD_LCONTROL | MOD_RCONTROL,
	MOD_SHIFT = MOD_LSHIFT | MOD_RSHIFT,
	MOD_ALT = MOD_LALT | MOD_RALT,
};

constexpr uint32_t NUM_KEYS = 256;
constexpr uint32_t NUM_KEY_SLOTS = 16;
constexpr uint32_t REPEAT_DELAY = 400;	   // ms from the press to the first repeat
constexpr uint32_t REPEAT_INTERVAL = 40;   // ms that must pass between repeats
constexpr uint32_t START_BUFFER_SIZE = 50; // keyboard buffer size that start-up passes
constexpr int	   MAX_CONTROLLERS = 4;

typedef void ( *KeyHandler )( uint32_t key, uint32_t down, uint32_t modifiers, void *user );
typedef void ( *CharacterHandler )( uint32_t character, void *user );
typedef void ( *MouseMoveHandler )( int32_t x, int32_t y, uint32_t modifiers, void *user );
typedef void ( *MouseButtonHandler )( int32_t button, int32_t action, int32_t x, int32_t y, uint32_t modifiers,
									  void *user );
typedef void ( *WheelHandler )( int32_t steps, int32_t x, int32_t y, uint32_t modifiers, void *user );

// Creates the input object, the keyboard (buffer of `bufferSize` events) and the
// controllers, then acquires the keyboard; false when already initialised or the
// input object or keyboard cannot be made.
bool Init( win::HINSTANCE instance, win::HWND window, uint32_t bufferSize );
// Releases the controllers, the keyboard and the input object; resets every handler and queue.
void Shutdown();
// Runs one frame: buffered keys, the key scan, then queued mouse events and characters.
// False when not initialised or not active, or the keyboard event cannot be tested.
bool Update();
// Reads and drops the buffered keyboard events and empties the mouse and character queues.
bool Flush();
// Offers a window message: 0 when consumed, 1 when the window procedure goes on with it.
int	 HandleWindowMessage( win::UINT message, win::WPARAM wParam, win::LPARAM lParam );
// Activation acquires the keyboard and sets the active flag from the result;
// deactivation clears it and unacquires.
void OnActivate( bool activated );

bool IsInitialised();
bool IsActive();
bool IsKeyboardReady();
// Number of game controllers found at initialisation.
int	 GetControllerCount();

// Reads the immediate state of one key and the modifier mask; false for a key of 256 or
// more or when the keyboard cannot be read.
bool	 GetKeyState( uint32_t key, bool *down, uint32_t *modifiers );
// The modifier mask from an immediate read; 0 when the keyboard is not ready or unreadable.
uint32_t GetModifierState();
// The cursor in the main window's client coordinates.
bool	 GetCursorPosition( int32_t *x, int32_t *y );
// Moves the cursor to client coordinates of the main window.
bool	 SetCursorPosition( int32_t x, int32_t y );

// The slot (0 to 15) of a direction and the modifier groups held in the mask.
uint32_t GetKeySlot( uint32_t modifiers, bool down );
// Stores the handler in the key's slot for the mask's modifier groups and the direction.
void	 RegisterKeyHandler( uint32_t key, void *user, KeyHandler handler, uint32_t modifiers, bool down );
// False for a button or action out of range or before initialisation.
bool	 SetMouseButtonHandler( int32_t button, int32_t action, void *user, MouseButtonHandler handler );
// These three do nothing before the keyboard is ready (character) or before initialisation.
void	 SetCharacterHandler( CharacterHandler handler, void *user );
void	 SetMouseMoveHandler( MouseMoveHandler handler, void *user );
void	 SetWheelHandler( WheelHandler handler, void *user );
// Empties the key handler table and the character handler (keyboard ready only).
void	 ClearKeyHandlers();
// Empties the mouse-move, mouse-button and wheel handlers (initialised only).
void	 ClearMouseHandlers();

} // namespace Q_Input

#endif
