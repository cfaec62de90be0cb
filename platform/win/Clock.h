#ifndef PLATFORM_WIN_CLOCK_H
#define PLATFORM_WIN_CLOCK_H

#include "platform/win/Handle.h"

/*
===============================================================================

	Performance counter and tick count

	The performance counter is a monotonic count of nanoseconds (frequency
	1,000,000,000); the tick count is the same clock in milliseconds, cut to
	32 bits so that it wraps after about 49.7 days.

	Tests may switch the process to a virtual clock that moves only when
	they advance it; every reading above then comes from it. A switch makes
	the readings jump, so timers are created after it.

===============================================================================
*/

namespace win {

// Writes the current performance count; false when there is no counter.
BOOL  QueryPerformanceCounter( int64_t *count );
// Writes the counts per second; false when there is no counter.
BOOL  QueryPerformanceFrequency( int64_t *frequency );
// Returns the milliseconds of the clock, wrapping at 2^32.
DWORD GetTickCount();
// Returns the multimedia timer's milliseconds: the same value as GetTickCount.
DWORD timeGetTime();

// Switches every reading to a virtual clock standing at the given nanosecond count.
void UseVirtualClock( int64_t nanoseconds );
// Moves the virtual clock forward.
void AdvanceVirtualClock( int64_t nanoseconds );
// Switches back to the real clock.
void UseRealClock();

} // namespace win

#endif
