#ifndef PLATFORM_WIN_HOSTWINDOWLOSS_H
#define PLATFORM_WIN_HOSTWINDOWLOSS_H

#include <cstdint>

/*
===============================================================================

	A host window that another program destroyed (a desktop tool, a session
	ending) is a window closed: its destruction (the host's DestroyNotify) and
	the X errors that drawing into it then raises mark it lost, instead of
	ending the process through the X library's default error handler. The message
	pump turns a lost window into WM_CLOSE, as the window manager's close
	button would. Other X errors go to the handler that was there before.
	Only platform/ includes this header.

===============================================================================
*/

struct SDL_Window;
struct SDL_SysWMmsg;

namespace win {

// Watches the host window (a window of the X11 video driver; others are not watched).
void WatchHostWindowLoss( SDL_Window *sdl );
// Stops marking the window lost (it is being destroyed here): its errors are still taken, quietly.
void EndHostWindowWatch( SDL_Window *sdl );
// Delivers the X errors still on their way for a lost window (its destruction here) to the handler: the video
// system's shutdown puts back the X library's default handler before it closes the connection.
void SettleHostWindowErrors();
// Forgets every watched window (the video system stops: its display connection closes).
void ForgetHostWindows();
// The host window id (SDL_GetWindowID) of a window lost since the last call; false when none.
bool TakeLostHostWindow( uint32_t &sdlId );
// Takes an X error as the handler would: true when it named a watched window or one is lost (tests).
bool TakeHostWindowError( unsigned long resource );
// The host's report that an X window was destroyed (DestroyNotify): a watched one is lost.
void OnHostWindowDestroyed( unsigned long resource );
// Reads a host window-system event for a watched window's destruction.
void ReadHostSystemEvent( const SDL_SysWMmsg *message );

} // namespace win

#endif
