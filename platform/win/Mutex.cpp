/*
 * Builds named mutexes from lock files and flock. CreateMutex opens the file and tries the lock
 * once without waiting; the outcome lives in the handle and in a per-thread error value.
 * CloseMutex undoes both steps and leaves the file in place.
 */
#include "platform/win/Mutex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace win {

struct NamedMutex {
	int	 fd;		// the open lock file
	bool holdsLock; // this handle holds the exclusive lock
};

// Kept per thread, so GetMutexLastError must run on the thread that called CreateMutex.
static thread_local DWORD mutexLastError = 0;

/*
================
GetMutexLockPath
================
*/
void GetMutexLockPath( const char *name, char *out, unsigned int size ) {
	if ( out == nullptr || size == 0 ) {
		return;
	}
	const char *dir = getenv( "XDG_RUNTIME_DIR" );
	if ( dir == nullptr || dir[0] == '\0' ) {
		dir = "/tmp";
	}
	// names may hold characters a file name cannot: keep letters, digits, '-', '_' and '.'
	char		 clean[128];
	unsigned int n = 0;
	for ( const char *p = name ? name : ""; *p != '\0' && n + 1 < sizeof( clean ); p++ ) {
		const char c = *p;
		const bool plain = ( c >= 'a' && c <= 'z' ) || ( c >= 'A' && c <= 'Z' ) || ( c >= '0' && c <= '9' ) ||
						   c == '-' || c == '_' || c == '.';
		// "My Game/1" becomes "My_Game_1", so names that differ just in replaced characters share
		// one lock.
		clean[n++] = plain ? c : '_';
	}
	clean[n] = '\0';
	snprintf( out, size, "%s/%s.lock", dir, clean );
}

/*
================
CreateMutex
================
*/
HMUTEX CreateMutex( void *attributes, BOOL initialOwner, const char *name ) {
	(void)attributes;
	(void)initialOwner;
	mutexLastError = 0;
	char path[512];
	GetMutexLockPath( name, path, sizeof( path ) );
	const int fd = open( path, O_RDWR | O_CREAT | O_CLOEXEC, 0600 );
	if ( fd < 0 ) {
		return nullptr;
	}
	NamedMutex *mutex = new NamedMutex;
	mutex->fd = fd;
	// flock belongs to the open file, so a second handle in this same process is refused too.
	mutex->holdsLock = flock( fd, LOCK_EX | LOCK_NB ) == 0;
	if ( !mutex->holdsLock ) {
		mutexLastError = ERROR_ALREADY_EXISTS;
	}
	return mutex;
}

/*
================
GetMutexLastError
================
*/
DWORD GetMutexLastError() {
	return mutexLastError;
}

/*
================
ReleaseMutex
================
*/
BOOL ReleaseMutex( HMUTEX mutex ) {
	return mutex != nullptr;
}

/*
================
CloseMutex
================
*/
BOOL CloseMutex( HMUTEX mutex ) {
	if ( mutex == nullptr ) {
		return 0;
	}
	if ( mutex->holdsLock ) {
		// Unlocking explicitly frees the lock even if a forked child still has the descriptor
		// open.
		flock( mutex->fd, LOCK_UN );
	}
	close( mutex->fd );
	delete mutex;
	return 1;
}

} // namespace win
