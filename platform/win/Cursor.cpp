#include "platform/win/Cursor.h"
#include "platform/win/WindowSdl.h"

#include <SDL2/SDL.h>

namespace win {

namespace {

int		s_displayCount; // the cursor shows while this is 0 or more
HCURSOR s_cursor;

} // namespace

/*
================
ShowCursor
================
*/
int ShowCursor( BOOL show ) {
	s_displayCount += show ? 1 : -1;
	if ( SDL_WasInit( SDL_INIT_VIDEO ) ) {
		SDL_ShowCursor( s_displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE );
	}
	return s_displayCount;
}

/*
================
SetCursorPos
================
*/
BOOL SetCursorPos( int x, int y ) {
	if ( !SDL_WasInit( SDL_INIT_VIDEO ) ) {
		return 0;
	}
	// drivers without a global pointer take the position inside the focused window
	if ( SDL_WarpMouseGlobal( x, y ) != 0 ) {
		SDL_Window *focus = SDL_GetMouseFocus();
		if ( focus == nullptr ) {
			return 0;
		}
		int wx = 0, wy = 0;
		SDL_GetWindowPosition( focus, &wx, &wy );
		SDL_WarpMouseInWindow( focus, x - wx, y - wy );
	}
	return 1;
}

/*
================
GetCursorPos
================
*/
BOOL GetCursorPos( POINT *point ) {
	if ( point == nullptr || !SDL_WasInit( SDL_INIT_VIDEO ) ) {
		return 0;
	}
	int x = 0, y = 0;
	// Over a window the position its motion events gave: the desktop-wide state can stand at the last button
	// event where no raw motion reaches the server's clients (synthetic input, some virtual displays), and the
	// interface would then see the pointer where it last clicked.
	if ( SDL_Window *focus = SDL_GetMouseFocus() ) {
		int wx = 0, wy = 0;
		SDL_GetMouseState( &x, &y );
		SDL_GetWindowPosition( focus, &wx, &wy );
		point->x = x + wx;
		point->y = y + wy;
		return 1;
	}
	SDL_GetGlobalMouseState( &x, &y );
	point->x = x;
	point->y = y;
	return 1;
}

HCURSOR SetCursor( HCURSOR cursor ) {
	HCURSOR previous = s_cursor;
	s_cursor = cursor;
	return previous;
}

} // namespace win
