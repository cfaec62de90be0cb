#ifndef PLATFORM_WIN_WINDOWSDL_H
#define PLATFORM_WIN_WINDOWSDL_H

#include "platform/win/WindowTypes.h"

/*
===============================================================================

	What the other platform layers need of a window's host side. Only platform/
	includes this header.

===============================================================================
*/

struct SDL_Window;

namespace win {

// The host window of a window handle; null for an unknown handle.
SDL_Window *			GetSdlWindow( HWND window );
// True when the host window can carry an OpenGL context.
bool					IsOpenGLWindow( HWND window );
// The window of a host window id; null when none.
HWND					WindowFromSdlId( uint32_t id );
// The window procedure and class style of a window (null / 0 for an unknown one).
WNDPROC					GetWindowProc( HWND window );
UINT					GetWindowClassStyle( HWND window );
// The host reports that a window gained or lost the input focus: posts the activation messages
// (WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS or their losing forms) unless the window already is in that state.
void					OnHostFocus( HWND window, bool gained );
// Starts the host video system when needed; false when it cannot start.
bool					EnsureVideo();

}	// namespace win

#endif
