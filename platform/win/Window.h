#ifndef PLATFORM_WIN_WINDOW_H
#define PLATFORM_WIN_WINDOW_H

#include "platform/win/WindowTypes.h"

/*
===============================================================================

	Window classes and windows.

	A window class names a window procedure; a window is created from a class
	and shows as one host window. The client area is the whole host window: the
	host's window manager draws any frame outside it, so AdjustWindowRect leaves
	a rectangle as it is. The video driver is the one SDL selects (SDL_VIDEODRIVER
	is honoured), so windows also exist under the offscreen and dummy drivers.

	Everything here runs on the thread that created the windows, except
	PostMessage (message queue) which any thread may call.

===============================================================================
*/

namespace win {

// window styles
const DWORD WS_OVERLAPPED = 0x00000000;
const DWORD WS_POPUP = 0x80000000;
const DWORD WS_VISIBLE = 0x10000000;
const DWORD WS_DISABLED = 0x08000000;
const DWORD WS_CAPTION = 0x00C00000;
const DWORD WS_SYSMENU = 0x00080000;

// class styles
const UINT CS_DBLCLKS = 0x0008;

// ShowWindow commands
const int SW_HIDE = 0;
const int SW_SHOW = 5;

// GetWindow relations
const UINT GW_HWNDNEXT = 2;

// system metrics
const int SM_CXSCREEN = 0;
const int SM_CYSCREEN = 1;

// SystemParametersInfo actions
const UINT SPI_SETSCREENSAVEACTIVE = 0x0011;
const UINT SPI_GETSCREENSAVEACTIVE = 0x0010;

// stock objects and resources
const int				 BLACK_BRUSH = 4;
extern const char *const IDC_ARROW;

struct WNDCLASS {
	UINT		style;
	WNDPROC		lpfnWndProc;
	int			cbClsExtra;
	int			cbWndExtra;
	HINSTANCE	hInstance;
	HICON		hIcon;
	HCURSOR		hCursor;
	HBRUSH		hbrBackground;
	const char *lpszMenuName;
	const char *lpszClassName;
};

// Registers a class; returns its atom, or 0 when the name is taken or no procedure is given.
ATOM RegisterClass( const WNDCLASS *windowClass );
// Removes a registered class; false when it does not exist or a window of it exists.
BOOL UnregisterClass( const char *className, HINSTANCE instance );
// Creates a window of a registered class; null when the class is unknown or the host window fails.
HWND CreateWindowEx( DWORD exStyle, const char *className, const char *title, DWORD style,
					 int x, int y, int width, int height, HWND parent, HMENU menu,
					 HINSTANCE instance, void *param );
// Sends WM_DESTROY and destroys the window (a host window still held by another layer is hidden and goes with
// its last hold); false for an unknown handle.
BOOL DestroyWindow( HWND window );
// True while the handle names an existing window.
BOOL IsWindow( HWND window );
// Finds a window by class name and title (null matches any); null when none.
HWND FindWindow( const char *className, const char *title );
// The window after this one in creation order (GW_HWNDNEXT); null when none.
HWND GetWindow( HWND window, UINT relation );

// Shows or hides the window; returns whether it was visible before.
BOOL ShowWindow( HWND window, int command );
// Nothing to repaint in this layer; true for an existing window.
BOOL UpdateWindow( HWND window );
// Enables or disables input to the window; returns whether it was disabled before.
BOOL EnableWindow( HWND window, BOOL enable );
// True when the window accepts input.
BOOL IsWindowEnabled( HWND window );
// Raises the window and makes it the active one; when it was not, posts WM_ACTIVATEAPP (1), WM_ACTIVATE
// and WM_SETFOCUS to it after the losing forms to the window that was active. False for an unknown window.
BOOL SetForegroundWindow( HWND window );
// The same; returns the window that was active before (null for an unknown window).
HWND SetActiveWindow( HWND window );
BOOL BringWindowToTop( HWND window );
// The active window (the one with the input focus), or null.
HWND GetForegroundWindow();

// The client rectangle: left and top 0, right and bottom the client size.
BOOL GetClientRect( HWND window, RECT *rect );
// The window rectangle in screen coordinates.
BOOL GetWindowRect( HWND window, RECT *rect );
// Leaves the rectangle as it is: the host frame lies outside the client area.
BOOL AdjustWindowRect( RECT *rect, DWORD style, BOOL menu );
// Moves and resizes the window (client size = width x height).
BOOL MoveWindow( HWND window, int x, int y, int width, int height, BOOL repaint );
BOOL ScreenToClient( HWND window, POINT *point );
BOOL ClientToScreen( HWND window, POINT *point );

// SM_CXSCREEN, SM_CYSCREEN: the desktop size of the first display; 0 for other indices.
int	 GetSystemMetrics( int index );
// SPI_SETSCREENSAVEACTIVE (param != 0 enables) and SPI_GETSCREENSAVEACTIVE (writes a BOOL).
BOOL SystemParametersInfo( UINT action, UINT param, void *data, UINT winIni );

HICON	LoadIcon( HINSTANCE instance, const char *name );
HCURSOR LoadCursor( HINSTANCE instance, const char *name );
void   *GetStockObject( int object );

// Calls the window's procedure directly and returns its result; 0 for an unknown window.
LRESULT SendMessage( HWND window, UINT message, WPARAM wParam, LPARAM lParam );
// The default processing: WM_CLOSE destroys the window, SC_CLOSE posts WM_CLOSE; 0 otherwise.
LRESULT DefWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam );

} // namespace win

#endif
