/*
 * Builds each critical section as a std::recursive_mutex placed inside the structure's own
 * storage, so no separate allocation is made.
 */
#include "platform/win/CriticalSection.h"

#include <mutex>
#include <new>

namespace win {

static_assert( sizeof( std::recursive_mutex ) <= sizeof( CRITICAL_SECTION::storage ), "critical section storage too small" );
static_assert( alignof( std::recursive_mutex ) <= 16, "critical section storage misaligned" );

static std::recursive_mutex *Mutex( CRITICAL_SECTION *cs ) {
	return std::launder( reinterpret_cast<std::recursive_mutex *>( cs->storage ) );
}

void InitializeCriticalSection( CRITICAL_SECTION *cs ) {
	new ( cs->storage ) std::recursive_mutex;
	cs->initialized = true;
}

// The flag makes a second delete do nothing. No thread may still own the section, as destroying a
// locked mutex is undefined.
void DeleteCriticalSection( CRITICAL_SECTION *cs ) {
	if ( cs->initialized ) {
		Mutex( cs )->~recursive_mutex();
		cs->initialized = false;
	}
}

void EnterCriticalSection( CRITICAL_SECTION *cs ) {
	Mutex( cs )->lock();
}

BOOL TryEnterCriticalSection( CRITICAL_SECTION *cs ) {
	return Mutex( cs )->try_lock() ? 1 : 0;
}

// The calling thread must own the section; unlocking otherwise is undefined.
void LeaveCriticalSection( CRITICAL_SECTION *cs ) {
	Mutex( cs )->unlock();
}

} // namespace win
