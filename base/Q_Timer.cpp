#include "base/Q_Timer.h"

#include "platform/win/Clock.h"

#include <cstdint>

Q_Timer::Q_Timer() : frequency( 0 ), lastReading( 0 ), total( 0 ), initialized( false ) {
	Init();
}

Q_Timer::~Q_Timer() {
	Kill();
}

/*
========================
Q_Timer::ReadMicroseconds

counter * 1,000,000 / frequency with a 128-bit product: a 64-bit product
overflows once the counter passes 2^63 / 10^6, after a few hours of a
nanosecond counter.
========================
*/
int64_t Q_Timer::ReadMicroseconds() const {
	int64_t count = 0;
	win::QueryPerformanceCounter( &count );
	if ( frequency <= 0 ) {
		return 0;
	}
	return static_cast<int64_t>( static_cast<__int128>( count ) * 1000000 / frequency );
}

void Q_Timer::Init() {
	if ( initialized ) {
		win::DeleteCriticalSection( &lock );
	}
	if ( !win::QueryPerformanceFrequency( &frequency ) ) {
		frequency = 0;
	}
	lastReading = ReadMicroseconds();
	total = 0;
	win::InitializeCriticalSection( &lock );
	initialized = true;
}

void Q_Timer::Reset() {
	lastReading = ReadMicroseconds();
	total = 0;
}

void Q_Timer::Kill() {
	frequency = 0;
	lastReading = 0;
	total = 0;
	if ( initialized ) {
		win::DeleteCriticalSection( &lock );
		initialized = false;
	}
}

int64_t Q_Timer::GetMicroseconds() {
	if ( !initialized ) {
		return total;
	}
	win::EnterCriticalSection( &lock );
	const int64_t now = ReadMicroseconds();
	// A reading behind the last one (the clock source changed) adds nothing; the next step counts from it.
	if ( now > lastReading ) {
		total += now - lastReading;
	}
	lastReading = now;
	const int64_t result = total;
	win::LeaveCriticalSection( &lock );
	return result;
}

uint32_t Q_Timer::GetMilliseconds() {
	return static_cast<uint32_t>( GetMicroseconds() / 1000 );
}

/*
========================
Q_Timer::GetElapsedMilliseconds

The count is the low 32 bits of the millisecond total; it is compared with the
total's own low 32 bits, so a count taken before the 32-bit wrap still gives
the time that passed. A count ahead of the timer gives 0.
========================
*/
uint32_t Q_Timer::GetElapsedMilliseconds( uint32_t since ) {
	const uint32_t now = GetMilliseconds();
	const uint32_t elapsed = now - since;
	return elapsed <= 0x7FFFFFFFu ? elapsed : 0;
}

uint32_t Q_Timer::DifferenceMilliseconds( uint32_t earlier, uint32_t later ) {
	return later - earlier;
}
