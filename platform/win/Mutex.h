#ifndef PLATFORM_WIN_MUTEX_H
#define PLATFORM_WIN_MUTEX_H

#include "platform/win/WindowTypes.h"

/*
===============================================================================

	Named mutexes

	A named mutex is shared by every process of the user: it is a lock file
	named after the mutex in $XDG_RUNTIME_DIR (or /tmp when that is unset),
	held with an exclusive advisory lock while its handle is open. Creating a
	mutex whose lock another process (or another handle of this process)
	holds still returns a handle, and GetMutexLastError then reports
	ERROR_ALREADY_EXISTS, as the single-instance guard expects. The lock goes
	with the handle, and with the process if it ends without closing it.

===============================================================================
*/

namespace win {

struct NamedMutex;
typedef NamedMutex *HMUTEX;

inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// Creates or opens the named mutex; null when the lock file cannot be created. Ownership is not tracked:
// initialOwner is accepted for the call's shape.
HMUTEX CreateMutex( void *attributes, BOOL initialOwner, const char *name );
// ERROR_ALREADY_EXISTS when the last CreateMutex found the mutex held elsewhere, else 0.
DWORD  GetMutexLastError();
// Releases ownership; true for a valid handle.
BOOL   ReleaseMutex( HMUTEX mutex );
// Drops the lock (when this handle holds it) and frees the handle; false for null.
BOOL   CloseMutex( HMUTEX mutex );
// The host path of the lock file for a mutex name (for tests and diagnostics).
void   GetMutexLockPath( const char *name, char *out, unsigned int size );

} // namespace win

#endif
