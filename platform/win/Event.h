#ifndef PLATFORM_WIN_EVENT_H
#define PLATFORM_WIN_EVENT_H

#include "platform/win/Handle.h"

/*
===============================================================================

	Events

	An auto-reset event releases one wait and becomes unsignalled again; a
	manual-reset event stays signalled, releasing every wait, until reset.

===============================================================================
*/

namespace win {

// Creates an unnamed event; a name is not supported and gives null.
HANDLE CreateEvent( void *attributes, BOOL manualReset, BOOL initialState, const char *name );
// Signals the event; false for a handle that is not an event.
BOOL   SetEvent( HANDLE event );
// Makes the event unsignalled; false for a handle that is not an event.
BOOL   ResetEvent( HANDLE event );

} // namespace win

#endif
