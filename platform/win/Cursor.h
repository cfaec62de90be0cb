#ifndef PLATFORM_WIN_CURSOR_H
#define PLATFORM_WIN_CURSOR_H

#include "platform/win/WindowTypes.h"

/*
===============================================================================

	The mouse cursor.

	The cursor shows while its display count is 0 or more; the count starts at 0.
	Positions are screen coordinates.

===============================================================================
*/

namespace win {

// Adds one to the display count (show) or takes one away; returns the new count.
int		ShowCursor( BOOL show );
// Moves the cursor to a screen position.
BOOL	SetCursorPos( int x, int y );
// The cursor's screen position.
BOOL	GetCursorPos( POINT *point );
// Selects the cursor shape; returns the previous one.
HCURSOR SetCursor( HCURSOR cursor );

} // namespace win

#endif
