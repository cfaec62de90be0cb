#include "platform/win/Window.h"
#include "platform/win/Message.h"
#include "platform/win/WindowSdl.h"
#include "platform/win/HostLeakScope.h"
#include "platform/win/HostWindowLoss.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace win {

const char *const IDC_ARROW = "IDC_ARROW";

struct WindowObject {
	std::string className;
	std::string title;
	WNDPROC		proc;
	UINT		classStyle;
	DWORD		style;
	SDL_Window *sdl;
	bool		openGL;
	bool		enabled;
	// the size of the frame last shown scaled into the window (0: the window's own)
	int			contentWidth = 0, contentHeight = 0;
};

namespace {

// A host window held past its window's lifetime by another layer.
struct HostHold {
	SDL_Window *sdl;
	int			count;
	bool		orphaned; // its window was destroyed: the last release destroys it
};

struct WindowClassRecord {
	std::string name;
	WNDCLASS	wc;
};

std::vector<WindowClassRecord> s_classes;
std::vector<WindowObject *>	   s_windows;
std::vector<HostHold>		   s_holds;
bool						   s_videoStarted;
HWND						   s_activeWindow; // the window that last got the activation messages

// Stock objects and resources are tokens: the host draws the background and the arrow itself.
int s_stockToken;
int s_cursorToken;
int s_iconToken;

WindowObject *Find( HWND window ) {
	auto it = std::find( s_windows.begin(), s_windows.end(), window );
	return it == s_windows.end() ? nullptr : *it;
}

WindowClassRecord *FindClass( const char *name ) {
	if ( name == nullptr ) {
		return nullptr;
	}
	for ( WindowClassRecord &c : s_classes ) {
		if ( c.name == name ) {
			return &c;
		}
	}
	return nullptr;
}

HostHold *FindHold( SDL_Window *sdl ) {
	for ( HostHold &h : s_holds ) {
		if ( h.sdl == sdl ) {
			return &h;
		}
	}
	return nullptr;
}

void StopVideoWhenUnused() {
	if ( s_videoStarted && s_windows.empty() && s_holds.empty() ) {
		SettleHostWindowErrors();
		QZ_HOST_LEAK_SCOPE();
		SDL_QuitSubSystem( SDL_INIT_VIDEO );
		ForgetHostWindows();
		s_videoStarted = false;
	}
}

// Posts the deactivation messages to the active window and forgets it.
void Deactivate() {
	if ( s_activeWindow != nullptr ) {
		PostMessage( s_activeWindow, WM_ACTIVATE, WA_INACTIVE, 0 );
		PostMessage( s_activeWindow, WM_ACTIVATEAPP, 0, 0 );
		PostMessage( s_activeWindow, WM_KILLFOCUS, 0, 0 );
		s_activeWindow = nullptr;
	}
}

// Makes the window the active one, posting its activation messages when it was not.
void Activate( HWND window ) {
	if ( window == s_activeWindow ) {
		return;
	}
	Deactivate();
	s_activeWindow = window;
	PostMessage( window, WM_ACTIVATEAPP, 1, 0 );
	PostMessage( window, WM_ACTIVATE, WA_ACTIVE, 0 );
	PostMessage( window, WM_SETFOCUS, 0, 0 );
}

} // namespace

/*
================
OnHostFocus
================
*/
void OnHostFocus( HWND window, bool gained ) {
	if ( Find( window ) == nullptr ) {
		return;
	}
	if ( gained ) {
		Activate( window );
	} else if ( window == s_activeWindow ) {
		Deactivate();
	}
}

/*
================
EnsureVideo
================
*/
bool EnsureVideo() {
	if ( s_videoStarted ) {
		return true;
	}
	SDL_SetHint( SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0" );
	SDL_SetHint( SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0" );
	// the screen saver is the program's to switch (SystemParametersInfo), not the host's
	SDL_SetHint( SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1" );
	QZ_HOST_LEAK_SCOPE();
	// Without a display the host falls back to a driver that shows nothing (offscreen, dummy): a game there
	// would run unseen. Those drivers serve only where SDL_VIDEODRIVER asks for them. A display that is named
	// but takes no connection yet (a server starting or resetting after its last client left) is tried for a
	// few seconds.
	const char *asked = std::getenv( "SDL_VIDEODRIVER" );
	const char *x11 = std::getenv( "DISPLAY" );
	const char *wayland = std::getenv( "WAYLAND_DISPLAY" );
	const bool	named = ( x11 != nullptr && *x11 != 0 ) || ( wayland != nullptr && *wayland != 0 );
	static bool s_reported = false;
	for ( int attempt = 0;; attempt++ ) {
		if ( SDL_InitSubSystem( SDL_INIT_VIDEO ) == 0 ) {
			const char *current = SDL_GetCurrentVideoDriver();
			const bool	showsNothing = current != nullptr && ( SDL_strcasecmp( current, "offscreen" ) == 0 ||
															   SDL_strcasecmp( current, "dummy" ) == 0 );
			if ( !showsNothing || ( asked != nullptr && SDL_strcasecmp( asked, current ) == 0 ) ) {
				break;
			}
			SDL_QuitSubSystem( SDL_INIT_VIDEO );
			SDL_SetError( "is DISPLAY set to a running X server?" );
		}
		if ( !named || attempt >= 10 || s_reported ) { // once given up, no second wait
			if ( !s_reported ) {
				s_reported = true;
				std::fprintf( stderr, "Stormvale: no display could be opened (%s)\n", SDL_GetError() );
			}
			return false;
		}
		SDL_Delay( 500 );
	}
	s_videoStarted = true;
	return true;
}

SDL_Window *GetSdlWindow( HWND window ) {
	WindowObject *w = Find( window );
	return w ? w->sdl : nullptr;
}

/*
================
SetWindowContentSize

A frame of another size than the window is stretched into it (a display mode smaller than the display it
fills): the pointer's client coordinates are then given in the frame's pixels, as a display switched to
that mode would give them.
================
*/
void SetWindowContentSize( HWND window, int width, int height ) {
	if ( WindowObject *w = Find( window ) ) {
		w->contentWidth = width > 0 && height > 0 ? width : 0;
		w->contentHeight = width > 0 && height > 0 ? height : 0;
	}
}

namespace {

// The window's host size and its frame's size, false when they agree (nothing to map).
bool ContentScale( HWND window, int &hostW, int &hostH, int &contentW, int &contentH ) {
	const WindowObject *w = Find( window );
	if ( w == nullptr || w->sdl == nullptr || w->contentWidth <= 0 || w->contentHeight <= 0 ) {
		return false;
	}
	SDL_GetWindowSize( w->sdl, &hostW, &hostH );
	contentW = w->contentWidth;
	contentH = w->contentHeight;
	return hostW > 0 && hostH > 0 && ( hostW != contentW || hostH != contentH );
}

} // namespace

void HostToClient( HWND window, int &x, int &y ) {
	int hw = 0, hh = 0, cw = 0, ch = 0;
	if ( ContentScale( window, hw, hh, cw, ch ) ) {
		x = static_cast<int>( static_cast<int64_t>( x ) * cw / hw );
		y = static_cast<int>( static_cast<int64_t>( y ) * ch / hh );
	}
}

void ClientToHost( HWND window, int &x, int &y ) {
	int hw = 0, hh = 0, cw = 0, ch = 0;
	if ( ContentScale( window, hw, hh, cw, ch ) ) {
		x = static_cast<int>( static_cast<int64_t>( x ) * hw / cw );
		y = static_cast<int>( static_cast<int64_t>( y ) * hh / ch );
	}
}

/*
================
HoldSdlWindow
================
*/
SDL_Window *HoldSdlWindow( HWND window ) {
	WindowObject *w = Find( window );
	if ( w == nullptr ) {
		return nullptr;
	}
	if ( HostHold *h = FindHold( w->sdl ) ) {
		h->count++;
	} else {
		s_holds.push_back( { w->sdl, 1, false } );
	}
	return w->sdl;
}

/*
================
ReleaseSdlWindow
================
*/
void ReleaseSdlWindow( SDL_Window *sdl ) {
	HostHold *h = FindHold( sdl );
	if ( h == nullptr || --h->count > 0 ) {
		return;
	}
	const bool orphaned = h->orphaned;
	s_holds.erase( s_holds.begin() + ( h - s_holds.data() ) );
	if ( orphaned ) {
		QZ_HOST_LEAK_SCOPE();
		SDL_DestroyWindow( sdl );
	}
	StopVideoWhenUnused();
}

bool IsOpenGLWindow( HWND window ) {
	WindowObject *w = Find( window );
	return w != nullptr && w->openGL;
}

HWND WindowFromSdlId( uint32_t id ) {
	for ( WindowObject *w : s_windows ) {
		if ( SDL_GetWindowID( w->sdl ) == id ) {
			return w;
		}
	}
	return nullptr;
}

WNDPROC GetWindowProc( HWND window ) {
	WindowObject *w = Find( window );
	return w ? w->proc : nullptr;
}

UINT GetWindowClassStyle( HWND window ) {
	WindowObject *w = Find( window );
	return w ? w->classStyle : 0;
}

/*
================
RegisterClass
================
*/
ATOM RegisterClass( const WNDCLASS *windowClass ) {
	if ( windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
		 FindClass( windowClass->lpszClassName ) != nullptr ) {
		return 0;
	}
	WindowClassRecord record;
	record.name = windowClass->lpszClassName;
	record.wc = *windowClass;
	record.wc.lpszClassName = nullptr;
	s_classes.push_back( record );
	return (ATOM)( 0xC000 + s_classes.size() );
}

/*
================
UnregisterClass
================
*/
BOOL UnregisterClass( const char *className, HINSTANCE ) {
	if ( FindClass( className ) == nullptr ) {
		return 0;
	}
	for ( WindowObject *w : s_windows ) {
		if ( w->className == className ) {
			return 0;
		}
	}
	s_classes.erase( std::remove_if( s_classes.begin(), s_classes.end(),
									 [className]( const WindowClassRecord &c ) { return c.name == className; } ),
					 s_classes.end() );
	return 1;
}

/*
================
CreateWindowEx
================
*/
HWND CreateWindowEx( DWORD, const char *className, const char *title, DWORD style, int x, int y, int width,
					 int height, HWND, HMENU, HINSTANCE, void * ) {
	WindowClassRecord *wc = FindClass( className );
	if ( wc == nullptr || !EnsureVideo() ) {
		return nullptr;
	}
	Uint32 flags = ( style & WS_VISIBLE ) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
	if ( style & WS_POPUP ) {
		flags |= SDL_WINDOW_BORDERLESS;
	}
	width = std::max( width, 1 );
	height = std::max( height, 1 );
	const char *caption = title ? title : "";
	// OpenGL where the driver offers it; drivers without it (dummy) still get a window.
	bool		openGL = true;
	QZ_HOST_LEAK_SCOPE();
	SDL_Window *sdl = SDL_CreateWindow( caption, x, y, width, height, flags | SDL_WINDOW_OPENGL );
	if ( sdl == nullptr ) {
		openGL = false;
		sdl = SDL_CreateWindow( caption, x, y, width, height, flags );
	}
	if ( sdl == nullptr ) {
		StopVideoWhenUnused();
		return nullptr;
	}
	WindowObject *w = new WindowObject;
	w->className = className;
	w->title = caption;
	w->proc = wc->wc.lpfnWndProc;
	w->classStyle = wc->wc.style;
	w->style = style;
	w->sdl = sdl;
	w->openGL = openGL;
	w->enabled = ( style & WS_DISABLED ) == 0;
	s_windows.push_back( w );
	WatchHostWindowLoss( sdl );
	SendMessage( w, WM_CREATE, 0, 0 );
	return w;
}

/*
================
DestroyWindow
================
*/
BOOL DestroyWindow( HWND window ) {
	WindowObject *w = Find( window );
	if ( w == nullptr ) {
		return 0;
	}
	SendMessage( w, WM_DESTROY, 0, 0 );
	EndHostWindowWatch( w->sdl );
	if ( s_activeWindow == w ) {
		s_activeWindow = nullptr;
	}
	s_windows.erase( std::find( s_windows.begin(), s_windows.end(), w ) );
	if ( HostHold *h = FindHold( w->sdl ) ) {
		// still carries a context: leaves the screen now, goes with the last hold
		SDL_HideWindow( w->sdl );
		h->orphaned = true;
	} else {
		QZ_HOST_LEAK_SCOPE();
		SDL_DestroyWindow( w->sdl );
	}
	delete w;
	StopVideoWhenUnused();
	return 1;
}

BOOL IsWindow( HWND window ) {
	return Find( window ) != nullptr;
}

/*
================
FindWindow
================
*/
HWND FindWindow( const char *className, const char *title ) {
	for ( WindowObject *w : s_windows ) {
		if ( ( className == nullptr || w->className == className ) && ( title == nullptr || w->title == title ) ) {
			return w;
		}
	}
	return nullptr;
}

HWND GetWindow( HWND window, UINT relation ) {
	auto it = std::find( s_windows.begin(), s_windows.end(), window );
	if ( relation != GW_HWNDNEXT || it == s_windows.end() || it + 1 == s_windows.end() ) {
		return nullptr;
	}
	return *( it + 1 );
}

/*
================
ShowWindow
================
*/
BOOL ShowWindow( HWND window, int command ) {
	WindowObject *w = Find( window );
	if ( w == nullptr ) {
		return 0;
	}
	const BOOL wasVisible = ( SDL_GetWindowFlags( w->sdl ) & SDL_WINDOW_SHOWN ) != 0;
	if ( command == SW_HIDE ) {
		SDL_HideWindow( w->sdl );
		w->style &= ~WS_VISIBLE;
	} else {
		SDL_ShowWindow( w->sdl );
		w->style |= WS_VISIBLE;
	}
	return wasVisible;
}

BOOL UpdateWindow( HWND window ) {
	return Find( window ) != nullptr;
}

BOOL EnableWindow( HWND window, BOOL enable ) {
	WindowObject *w = Find( window );
	if ( w == nullptr ) {
		return 0;
	}
	const BOOL wasDisabled = !w->enabled;
	w->enabled = enable != 0;
	if ( w->enabled ) {
		w->style &= ~WS_DISABLED;
	} else {
		w->style |= WS_DISABLED;
	}
	return wasDisabled;
}

BOOL IsWindowEnabled( HWND window ) {
	WindowObject *w = Find( window );
	return w != nullptr && w->enabled;
}

/*
================
SetForegroundWindow

Raises the host window and activates the window at once: drivers without a window manager (dummy,
offscreen) never report a focus change, and the host's later report of this focus adds nothing.
================
*/
BOOL SetForegroundWindow( HWND window ) {
	WindowObject *w = Find( window );
	if ( w == nullptr ) {
		return 0;
	}
	SDL_RaiseWindow( w->sdl );
	Activate( w );
	return 1;
}

HWND SetActiveWindow( HWND window ) {
	HWND previous = s_activeWindow;
	if ( Find( window ) == nullptr ) {
		return nullptr;
	}
	SetForegroundWindow( window );
	return previous;
}

BOOL BringWindowToTop( HWND window ) {
	return SetForegroundWindow( window );
}

HWND GetForegroundWindow() {
	return s_activeWindow;
}

/*
================
GetClientRect
================
*/
BOOL GetClientRect( HWND window, RECT *rect ) {
	WindowObject *w = Find( window );
	if ( w == nullptr || rect == nullptr ) {
		return 0;
	}
	int width = 0;
	int height = 0;
	SDL_GetWindowSize( w->sdl, &width, &height );
	*rect = { 0, 0, width, height };
	return 1;
}

BOOL GetWindowRect( HWND window, RECT *rect ) {
	WindowObject *w = Find( window );
	if ( w == nullptr || rect == nullptr ) {
		return 0;
	}
	int x = 0, y = 0, width = 0, height = 0;
	SDL_GetWindowPosition( w->sdl, &x, &y );
	SDL_GetWindowSize( w->sdl, &width, &height );
	*rect = { x, y, x + width, y + height };
	return 1;
}

BOOL AdjustWindowRect( RECT *rect, DWORD, BOOL ) {
	return rect != nullptr;
}

BOOL MoveWindow( HWND window, int x, int y, int width, int height, BOOL ) {
	WindowObject *w = Find( window );
	if ( w == nullptr ) {
		return 0;
	}
	SDL_SetWindowPosition( w->sdl, x, y );
	SDL_SetWindowSize( w->sdl, std::max( width, 1 ), std::max( height, 1 ) );
	return 1;
}

BOOL ScreenToClient( HWND window, POINT *point ) {
	WindowObject *w = Find( window );
	if ( w == nullptr || point == nullptr ) {
		return 0;
	}
	int x = 0, y = 0;
	SDL_GetWindowPosition( w->sdl, &x, &y );
	int cx = point->x - x, cy = point->y - y;
	HostToClient( window, cx, cy );
	point->x = cx;
	point->y = cy;
	return 1;
}

BOOL ClientToScreen( HWND window, POINT *point ) {
	WindowObject *w = Find( window );
	if ( w == nullptr || point == nullptr ) {
		return 0;
	}
	int x = 0, y = 0;
	SDL_GetWindowPosition( w->sdl, &x, &y );
	int hx = point->x, hy = point->y;
	ClientToHost( window, hx, hy );
	point->x = hx + x;
	point->y = hy + y;
	return 1;
}

/*
================
GetSystemMetrics
================
*/
int GetSystemMetrics( int index ) {
	if ( index != SM_CXSCREEN && index != SM_CYSCREEN ) {
		return 0;
	}
	if ( !EnsureVideo() ) {
		return 0;
	}
	SDL_DisplayMode mode;
	int				result = 0;
	if ( SDL_GetDesktopDisplayMode( 0, &mode ) == 0 ) {
		result = index == SM_CXSCREEN ? mode.w : mode.h;
	}
	StopVideoWhenUnused();
	return result;
}

/*
================
SystemParametersInfo
================
*/
BOOL SystemParametersInfo( UINT action, UINT param, void *data, UINT ) {
	if ( action != SPI_SETSCREENSAVEACTIVE && action != SPI_GETSCREENSAVEACTIVE ) {
		return 0;
	}
	if ( !EnsureVideo() ) {
		return 0;
	}
	if ( action == SPI_SETSCREENSAVEACTIVE ) {
		if ( param ) {
			SDL_EnableScreenSaver();
		} else {
			SDL_DisableScreenSaver();
		}
	} else if ( data != nullptr ) {
		*static_cast<BOOL *>( data ) = SDL_IsScreenSaverEnabled() ? 1 : 0;
	}
	StopVideoWhenUnused();
	return 1;
}

HICON LoadIcon( HINSTANCE, const char * ) {
	return reinterpret_cast<HICON>( &s_iconToken );
}

HCURSOR LoadCursor( HINSTANCE, const char *name ) {
	return name != nullptr && std::strcmp( name, IDC_ARROW ) == 0 ? reinterpret_cast<HCURSOR>( &s_cursorToken ) : nullptr;
}

void *GetStockObject( int object ) {
	return object == BLACK_BRUSH ? &s_stockToken : nullptr;
}

/*
================
SendMessage
================
*/
LRESULT SendMessage( HWND window, UINT message, WPARAM wParam, LPARAM lParam ) {
	WindowObject *w = Find( window );
	if ( w == nullptr ) {
		return 0;
	}
	return w->proc( w, message, wParam, lParam );
}

/*
================
DefWindowProc
================
*/
LRESULT DefWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM ) {
	if ( message == WM_CLOSE ) {
		DestroyWindow( window );
	} else if ( message == WM_SYSCOMMAND && ( wParam & 0xFFF0 ) == SC_CLOSE ) {
		PostMessage( window, WM_CLOSE, 0, 0 );
	}
	return 0;
}

} // namespace win
