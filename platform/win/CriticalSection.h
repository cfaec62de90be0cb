#ifndef PLATFORM_WIN_CRITICALSECTION_H
#define PLATFORM_WIN_CRITICALSECTION_H

#include "platform/win/Handle.h"

/*
===============================================================================

	Critical sections

	A recursive lock: the owning thread may enter again, and leaves as often
	as it entered. The section lives inside the structure; initialise it
	before use and delete it after.

===============================================================================
*/

namespace win {

struct CRITICAL_SECTION {
	alignas( 16 ) unsigned char storage[64];
	bool initialized;
};

// Makes the section ready for use.
void InitializeCriticalSection( CRITICAL_SECTION *cs );
// Releases the section; it may be initialised again.
void DeleteCriticalSection( CRITICAL_SECTION *cs );
// Waits until the calling thread owns the section; the owner may enter again.
void EnterCriticalSection( CRITICAL_SECTION *cs );
// Enters only when that need not wait; false otherwise.
BOOL TryEnterCriticalSection( CRITICAL_SECTION *cs );
// Leaves one level of ownership.
void LeaveCriticalSection( CRITICAL_SECTION *cs );

} // namespace win

#endif
