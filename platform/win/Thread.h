#ifndef PLATFORM_WIN_THREAD_H
#define PLATFORM_WIN_THREAD_H

#include "platform/win/Handle.h"

/*
===============================================================================

	Threads and asynchronous procedure calls

	Every thread, whether created here or not, has a thread object with an
	identifier and a queue of asynchronous procedure calls. QueueUserAPC may
	be called from any thread; the calls run on the target thread only during
	its alertable waits (SleepEx or WaitForSingleObjectEx with alertable set),
	in the order they were queued. A thread's handle is signalled when the
	thread has ended; calls still queued then are dropped.

===============================================================================
*/

namespace win {

using THREAD_START = unsigned ( * )( void * );
using PAPCFUNC = void ( * )( ULONG_PTR );
using ALERTABLE_WAIT_HOOK = void ( * )();

inline constexpr DWORD STILL_ACTIVE = 259;

// Starts a thread running start(arg) at once; writes its identifier to threadId first. Null on failure.
HANDLE				BeginThreadEx( void *security, unsigned stackSize, THREAD_START start, void *arg,
								   unsigned initFlag, unsigned *threadId );
// Returns the calling thread's identifier (never 0).
DWORD				GetCurrentThreadId();
// Returns a new handle of the calling thread, valid on every thread; close it with CloseHandle.
HANDLE				DuplicateCurrentThreadHandle();
// Writes the exit code of an ended thread, or STILL_ACTIVE while it runs; false for a bad handle.
BOOL				GetExitCodeThread( HANDLE thread, DWORD *exitCode );
// Queues fn(data) to the thread; 0 when the handle is not a running thread.
DWORD				QueueUserAPC( PAPCFUNC fn, HANDLE thread, ULONG_PTR data );
// Sleeps; alertable sleeps end early with WAIT_IO_COMPLETION after running queued calls. 0 on time-out.
DWORD				SleepEx( DWORD milliseconds, BOOL alertable );
// Sets the calling thread's hook, run on that thread as each of its alertable waits begins (before it
// looks at its queue); null removes it. Returns the previous hook.
ALERTABLE_WAIT_HOOK SetAlertableWaitHook( ALERTABLE_WAIT_HOOK hook );
// Sleeps without running queued calls; 0 milliseconds yields the rest of the time slice.
void				Sleep( DWORD milliseconds );

} // namespace win

#endif
