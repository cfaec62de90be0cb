#ifndef PLATFORM_WIN_MMTIMER_H
#define PLATFORM_WIN_MMTIMER_H

#include "platform/win/Handle.h"

/*
===============================================================================

	Multimedia timers

	A timer event calls its procedure on a thread of its own, once after the
	delay (one-shot) or every period (periodic), until it is killed. Calls of
	one timer never overlap; a late call is not made up for.

===============================================================================
*/

namespace win {

using UINT = uint32_t;
using MMRESULT = uint32_t;
using DWORD_PTR = uintptr_t;
using LPTIMECALLBACK = void ( * )( UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2 );

struct TIMECAPS {
	UINT wPeriodMin;
	UINT wPeriodMax;
};

inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;
inline constexpr UINT	  TIME_ONESHOT = 0x0000;
inline constexpr UINT	  TIME_PERIODIC = 0x0001;
inline constexpr UINT	  TIME_CALLBACK_FUNCTION = 0x0000;
inline constexpr UINT	  MMTIMER_MAX_EVENTS = 16;

// Writes the shortest and longest supported periods in milliseconds.
MMRESULT timeGetDevCaps( TIMECAPS *caps, UINT size );
// Requests a timer resolution; periods outside the device's range give TIMERR_NOCANDO.
MMRESULT timeBeginPeriod( UINT period );
// Ends a request made with timeBeginPeriod.
MMRESULT timeEndPeriod( UINT period );
// Starts a timer event; returns its identifier, 0 on failure. Every event, one-shot ones too, holds
// one of the MMTIMER_MAX_EVENTS slots until it is killed.
MMRESULT timeSetEvent( UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags );
// Stops a timer event; when called from outside its procedure, returns after any running call has ended.
MMRESULT timeKillEvent( UINT timerId );

} // namespace win

#endif
