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
SDL_Window *GetSdlWindow( HWND window );
// Holds the host window of a window for a user that must outlive DestroyWindow (an OpenGL context made on
// it): the host window, and the video system, stay until the last hold is released. Null for an unknown handle.
SDL_Window *HoldSdlWindow( HWND window );
// Releases a hold from HoldSdlWindow; the last release of a destroyed window's host window destroys it.
void		ReleaseSdlWindow( SDL_Window *sdl );
// The size of the frame shown stretched into the window (0, 0: the window's own size); the pointer's client
// coordinates follow it.
void		SetWindowContentSize( HWND window, int width, int height );
// A point of the host window in the frame's pixels, and back (unchanged while the sizes agree).
void		HostToClient( HWND window, int &x, int &y );
void		ClientToHost( HWND window, int &x, int &y );
// True when the host window can carry an OpenGL context.
bool		IsOpenGLWindow( HWND window );
// The window of a host window id; null when none.
HWND		WindowFromSdlId( uint32_t id );
// The window procedure and class style of a window (null / 0 for an unknown one).
WNDPROC		GetWindowProc( HWND window );
UINT		GetWindowClassStyle( HWND window );
// The host reports that a window gained or lost the input focus: posts the activation messages
// (WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS or their losing forms) unless the window already is in that state.
void		OnHostFocus( HWND window, bool gained );
// Starts the host video system when needed; false when it cannot start.
bool		EnsureVideo();

} // namespace win

#endif
