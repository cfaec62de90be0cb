/*
 * Keeps a list of watched X11 windows and marks one lost when something else destroys it. News
 * arrives two ways: X errors through OnXError, and DestroyNotify events through
 * ReadHostSystemEvent. Both end in the shared list s_lossWatched, guarded by s_lossLock, from
 * which TakeLostHostWindow hands out each loss once.
 */
#include "platform/win/HostWindowLoss.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace win {

namespace {

struct WatchedWindow {
	void		 *display; // the X connection it is on
	unsigned long xid;
	uint32_t	  sdlId;
	// Clearing this keeps the entry in the list, so late errors naming the window are still
	// recognised but no longer mark it lost.
	bool		  watching; // false once this program destroys it
	bool		  lost;
	bool		  reported;
};

std::mutex				   s_lossLock;
std::vector<WatchedWindow> s_lossWatched;

#if defined( SDL_VIDEO_DRIVER_X11 )
using XErrorHandlerFn = int ( * )( Display *, XErrorEvent * );
using XSetErrorHandlerFn = XErrorHandlerFn ( * )( XErrorHandlerFn );

XErrorHandlerFn s_previousXHandler = nullptr;
bool			s_xHandlerInstalled = false;

int OnXError( Display *display, XErrorEvent *error ) {
	if ( TakeHostWindowError( error->resourceid ) ) {
		return 0;
	}
	return s_previousXHandler != nullptr ? s_previousXHandler( display, error ) : 0;
}

// The X library is the video driver's, already loaded: found in the process, never linked here.
void InstallHandler() {
	// A second installation would get OnXError back as the previous handler, and an error passed
	// on would then call itself without end.
	if ( s_xHandlerInstalled ) {
		return;
	}
	auto set = reinterpret_cast<XSetErrorHandlerFn>( dlsym( RTLD_DEFAULT, "XSetErrorHandler" ) );
	if ( set == nullptr ) {
		return;
	}
	s_previousXHandler = set( OnXError );
	s_xHandlerInstalled = true;
}
#endif

} // namespace

void WatchHostWindowLoss( SDL_Window *sdl ) {
#if defined( SDL_VIDEO_DRIVER_X11 )
	SDL_SysWMinfo info;
	// SDL checks this version before filling the structure, so it must be set before the query.
	SDL_VERSION( &info.version );
	if ( sdl == nullptr || !SDL_GetWindowWMInfo( sdl, &info ) || info.subsystem != SDL_SYSWM_X11 ) {
		return;
	}
	InstallHandler();
	// the host's window-system events carry the window's DestroyNotify
	SDL_EventState( SDL_SYSWMEVENT, SDL_ENABLE );
	std::lock_guard<std::mutex> hold( s_lossLock );
	s_lossWatched.push_back( { info.info.x11.display, static_cast<unsigned long>( info.info.x11.window ), SDL_GetWindowID( sdl ), true, false, false } );
#else
	(void)sdl;
#endif
}

void EndHostWindowWatch( SDL_Window *sdl ) {
	// The id is read from the SDL window, so this must run before the window is destroyed.
	const uint32_t				id = SDL_GetWindowID( sdl );
	std::lock_guard<std::mutex> hold( s_lossLock );
	for ( WatchedWindow &w : s_lossWatched ) {
		if ( w.sdlId == id && w.watching ) {
			w.watching = false;
		}
	}
}

void SettleHostWindowErrors() {
#if defined( SDL_VIDEO_DRIVER_X11 )
	using XSyncFn = int ( * )( Display *, Bool );
	// The displays are copied out so that XSync runs without the lock: it can call OnXError on
	// this thread, which takes the same non-recursive mutex and would deadlock. Windows sharing a
	// connection need one sync.
	std::vector<void *> displays;
	{
		std::lock_guard<std::mutex> hold( s_lossLock );
		for ( const WatchedWindow &w : s_lossWatched ) {
			if ( w.lost && std::find( displays.begin(), displays.end(), w.display ) == displays.end() ) {
				displays.push_back( w.display );
			}
		}
	}
	auto sync = reinterpret_cast<XSyncFn>( dlsym( RTLD_DEFAULT, "XSync" ) );
	for ( void *display : displays ) {
		if ( sync != nullptr && display != nullptr ) {
			sync( static_cast<Display *>( display ), False );
		}
	}
#endif
}

void ForgetHostWindows() {
	std::lock_guard<std::mutex> hold( s_lossLock );
	s_lossWatched.clear();
}

// Reports one window per call, so a caller that wants every loss repeats it until it returns
// false.
bool TakeLostHostWindow( uint32_t &sdlId ) {
	std::lock_guard<std::mutex> hold( s_lossLock );
	for ( WatchedWindow &w : s_lossWatched ) {
		if ( w.lost && !w.reported ) {
			w.reported = true;
			sdlId = w.sdlId;
			return true;
		}
	}
	return false;
}

bool TakeHostWindowError( unsigned long resource ) {
	std::lock_guard<std::mutex> hold( s_lossLock );
	bool						taken = false;
	for ( WatchedWindow &w : s_lossWatched ) {
		if ( w.xid == resource ) {
			// Once set, lost stays set. A window whose watch has ended is not marked, yet its
			// error still counts as taken.
			w.lost = w.lost || w.watching;
			taken = true;
		}
		// once a window is gone the requests still made for it (its position, its drawable) fail with other
		// resources named: the program is closing it, none of them ends the process
		taken = taken || w.lost;
	}
	return taken;
}

// Matches the exact window, unlike the error path, where one lost window makes errors on other
// resources count too.
void OnHostWindowDestroyed( unsigned long resource ) {
	std::lock_guard<std::mutex> hold( s_lossLock );
	for ( WatchedWindow &w : s_lossWatched ) {
		if ( w.xid == resource ) {
			w.lost = w.lost || w.watching;
		}
	}
}

void ReadHostSystemEvent( const SDL_SysWMmsg *message ) {
#if defined( SDL_VIDEO_DRIVER_X11 )
	if ( message != nullptr && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify ) {
		OnHostWindowDestroyed( static_cast<unsigned long>( message->msg.x11.event.xdestroywindow.window ) );
	}
#else
	(void)message;
#endif
}

} // namespace win
