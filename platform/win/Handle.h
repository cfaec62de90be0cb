#ifndef PLATFORM_WIN_HANDLE_H
#define PLATFORM_WIN_HANDLE_H

#include "platform/win/WinTypes.h"

/*
===============================================================================

	Kernel handles and waits

	Events and threads are kernel objects reached through handles (see
	WinTypes.h). Each handle holds one reference of its object; CloseHandle
	drops it, and the object goes with the last reference (a running thread
	holds one on itself).

	A wait blocks the calling thread until the object is signalled or the
	time-out passes. An alertable wait also ends when asynchronous procedure
	calls are queued to the thread (and the object is not signalled): it runs
	all of them, in the order they were queued, and returns
	WAIT_IO_COMPLETION. Procedure calls never run outside an alertable wait.

===============================================================================
*/

namespace win {

typedef int32_t	  BOOL;
typedef uintptr_t ULONG_PTR;

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
inline constexpr DWORD WAIT_IO_COMPLETION = 0x000000C0u;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Waits for the object without running procedure calls; WAIT_FAILED for a handle that is not waitable.
DWORD WaitForSingleObject( HANDLE h, DWORD milliseconds );
// Waits for the object; when alertable, queued procedure calls end the wait after running.
DWORD WaitForSingleObjectEx( HANDLE h, DWORD milliseconds, BOOL alertable );

} // namespace win

#endif
