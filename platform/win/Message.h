#ifndef PLATFORM_WIN_MESSAGE_H
#define PLATFORM_WIN_MESSAGE_H

#include "platform/win/WindowTypes.h"

/*
===============================================================================

	The message queue.

	One queue serves the windows of the process. Host events (SDL) are turned
	into window messages when the queue is read: close, application activation,
	key down and up, characters (text input and the control keys Backspace,
	Tab, Enter and Escape), mouse moves, buttons (double-clicks only for classes
	with CS_DBLCLKS), the wheel and size changes. Mouse positions of button and
	move messages are client coordinates; wheel messages carry screen
	coordinates. PostMessage may be called from any thread and wakes GetMessage.

===============================================================================
*/

namespace win {

const UINT WM_NULL = 0x0000;
const UINT WM_CREATE = 0x0001;
const UINT WM_DESTROY = 0x0002;
const UINT WM_SIZE = 0x0005;
const UINT WM_ACTIVATE = 0x0006;
const UINT WM_SETFOCUS = 0x0007;
const UINT WM_KILLFOCUS = 0x0008;
const UINT WM_CLOSE = 0x0010;
const UINT WM_QUIT = 0x0012;
const UINT WM_ACTIVATEAPP = 0x001C;
const UINT WM_KEYDOWN = 0x0100;
const UINT WM_KEYUP = 0x0101;
const UINT WM_CHAR = 0x0102;
const UINT WM_SYSKEYDOWN = 0x0104;
const UINT WM_SYSKEYUP = 0x0105;
const UINT WM_SYSCHAR = 0x0106;
const UINT WM_SYSCOMMAND = 0x0112;
const UINT WM_MOUSEMOVE = 0x0200;
const UINT WM_LBUTTONDOWN = 0x0201;
const UINT WM_LBUTTONUP = 0x0202;
const UINT WM_LBUTTONDBLCLK = 0x0203;
const UINT WM_RBUTTONDOWN = 0x0204;
const UINT WM_RBUTTONUP = 0x0205;
const UINT WM_RBUTTONDBLCLK = 0x0206;
const UINT WM_MBUTTONDOWN = 0x0207;
const UINT WM_MBUTTONUP = 0x0208;
const UINT WM_MBUTTONDBLCLK = 0x0209;
const UINT WM_MOUSEWHEEL = 0x020A;
const UINT WM_IME_CHAR = 0x0286;
const UINT WM_USER = 0x0400;

// WM_ACTIVATE states
const UINT WA_INACTIVE = 0;
const UINT WA_ACTIVE = 1;

// WM_SYSCOMMAND commands
const UINT SC_SIZE = 0xF000;
const UINT SC_MOVE = 0xF010;
const UINT SC_MAXIMIZE = 0xF030;
const UINT SC_CLOSE = 0xF060;
const UINT SC_KEYMENU = 0xF100;
const UINT SC_SCREENSAVE = 0xF140;
const UINT SC_MONITORPOWER = 0xF170;

// mouse-message key state flags (wParam)
const UINT MK_LBUTTON = 0x0001;
const UINT MK_RBUTTON = 0x0002;
const UINT MK_SHIFT = 0x0004;
const UINT MK_CONTROL = 0x0008;
const UINT MK_MBUTTON = 0x0010;

const int WHEEL_DELTA = 120;

// PeekMessage flags
const UINT PM_NOREMOVE = 0x0000;
const UINT PM_REMOVE = 0x0001;

// virtual keys (wParam of key messages); letters and digits are their ASCII capitals
const UINT VK_BACK = 0x08;
const UINT VK_TAB = 0x09;
const UINT VK_RETURN = 0x0D;
const UINT VK_SHIFT = 0x10;
const UINT VK_CONTROL = 0x11;
const UINT VK_MENU = 0x12;
const UINT VK_PAUSE = 0x13;
const UINT VK_CAPITAL = 0x14;
const UINT VK_ESCAPE = 0x1B;
const UINT VK_SPACE = 0x20;
const UINT VK_PRIOR = 0x21;
const UINT VK_NEXT = 0x22;
const UINT VK_END = 0x23;
const UINT VK_HOME = 0x24;
const UINT VK_LEFT = 0x25;
const UINT VK_UP = 0x26;
const UINT VK_RIGHT = 0x27;
const UINT VK_DOWN = 0x28;
const UINT VK_SNAPSHOT = 0x2C;
const UINT VK_INSERT = 0x2D;
const UINT VK_DELETE = 0x2E;
const UINT VK_NUMPAD0 = 0x60;
const UINT VK_MULTIPLY = 0x6A;
const UINT VK_ADD = 0x6B;
const UINT VK_SUBTRACT = 0x6D;
const UINT VK_DECIMAL = 0x6E;
const UINT VK_DIVIDE = 0x6F;
const UINT VK_F1 = 0x70;
const UINT VK_NUMLOCK = 0x90;
const UINT VK_SCROLL = 0x91;

// Takes the next message (for the window, or all when null, within [min, max] unless both are 0);
// false when the queue holds none. PM_REMOVE takes it off the queue.
BOOL	PeekMessage( MSG *msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags );
// Waits for the next message; 0 for WM_QUIT, -1 for an invalid window filter, else 1.
int		GetMessage( MSG *msg, HWND window, UINT filterMin, UINT filterMax );
// Queues WM_CHAR for the control keys Backspace, Tab, Enter and Escape as the next message; true for
// key messages.
BOOL	TranslateMessage( const MSG *msg );
// Calls the procedure of the message's window and returns its result (0 without a window).
LRESULT DispatchMessage( const MSG *msg );
// The extra information of the last message taken off the queue: for a character of host text, the count of
// host text events read up to and with its own (keyboard devices stamp their keys with the same count); else 0.
LPARAM	GetMessageExtraInfo();
// Appends a message to the queue (the window is checked when the message is dispatched).
BOOL	PostMessage( HWND window, UINT message, WPARAM wParam, LPARAM lParam );
// Posts WM_QUIT with the exit code.
void	PostQuitMessage( int exitCode );
// The identifier of a named message in 0xC000..0xFFFF, the same for the same name; 0 when full.
UINT	RegisterWindowMessage( const char *name );

// Drops every queued message and registered name (for tests and shutdown).
void ResetMessageQueue();

} // namespace win

#endif
