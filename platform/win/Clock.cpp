/*
 * Supplies the Windows time calls from one nanosecond source: the monotonic system clock, or a
 * virtual time that moves only when told to.
 */
#include "platform/win/Clock.h"

#include <atomic>
#include <ctime>

namespace win {

namespace {

constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;

std::atomic<bool>	 s_virtual{ false };
std::atomic<int64_t> s_virtualNow{ 0 };

int64_t Now() {
	if ( s_virtual.load() ) {
		return s_virtualNow.load();
	}
	timespec ts;
	clock_gettime( CLOCK_MONOTONIC, &ts );
	return static_cast<int64_t>( ts.tv_sec ) * NANOSECONDS_PER_SECOND + ts.tv_nsec;
}

} // namespace

BOOL QueryPerformanceCounter( int64_t *count ) {
	if ( count == nullptr ) {
		return 0;
	}
	*count = Now();
	return 1;
}

BOOL QueryPerformanceFrequency( int64_t *frequency ) {
	if ( frequency == nullptr ) {
		return 0;
	}
	*frequency = NANOSECONDS_PER_SECOND;
	return 1;
}

DWORD GetTickCount() {
	// Keeps the low 32 bits of the milliseconds, so the count wraps after about 49.7 days;
	// unsigned subtraction still gives short intervals across the wrap.
	return static_cast<DWORD>( static_cast<uint64_t>( Now() / 1000000 ) );
}

DWORD timeGetTime() {
	return GetTickCount();
}

void UseVirtualClock( int64_t nanoseconds ) {
	// The time is stored before the switch, so a thread that sees the virtual clock on does not
	// read an older time.
	s_virtualNow.store( nanoseconds );
	s_virtual.store( true );
}

void AdvanceVirtualClock( int64_t nanoseconds ) {
	s_virtualNow.fetch_add( nanoseconds );
}

void UseRealClock() {
	s_virtual.store( false );
}

} // namespace win
