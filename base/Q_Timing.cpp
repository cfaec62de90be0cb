#include "base/Q_Timing.h"

#include "platform/win/Clock.h"


int64_t ReadPerformanceCounter() {
	int64_t count = 0;
	if ( !win::QueryPerformanceCounter( &count ) ) {
		return 0;
	}
	return count;
}

float CounterSeconds( int64_t start, int64_t end ) {
	int64_t frequency = 0;
	if ( !win::QueryPerformanceFrequency( &frequency ) || frequency == 0 ) {
		return 0.0f;
	}
	// Wrapping difference: counts are far from the ends of the 64-bit range, but no input is undefined.
	int64_t d = static_cast<int64_t>( static_cast<uint64_t>( end ) - static_cast<uint64_t>( start ) );
	if ( end < start ) {
		d = static_cast<int64_t>( static_cast<uint64_t>( d ) - 1u );
	}
	return static_cast<float>( d ) / static_cast<float>( frequency );
}

float CounterSecondsSince( int64_t start ) {
	return CounterSeconds( start, ReadPerformanceCounter() );
}

uint32_t ReadTickCount() {
	return win::GetTickCount();
}

uint32_t TickDifference( uint32_t a, uint32_t b ) {
	if ( b >= a ) {
		return b - a;
	}
	return b - a - 1u;
}

/*
========================
NextPowerOfTwo

Doubling from 1 never passes 2^31 in 32 bits, so inputs above it would loop
for ever; they get 2^31, the largest power of two there is.
========================
*/
uint32_t NextPowerOfTwo( uint32_t n ) {
	if ( n > 0x80000000u ) {
		return 0x80000000u;
	}
	uint32_t p = 1;
	while ( n > p ) {
		p <<= 1;
	}
	return p;
}

/*
========================
GreatestCommonDivisor

Euclid by remainders: the same result as repeated subtraction, in a few dozen
steps instead of up to billions.
========================
*/
uint32_t GreatestCommonDivisor( uint32_t a, uint32_t b ) {
	if ( a == 0 || b == 0 ) {
		return 0;
	}
	while ( b != 0 ) {
		const uint32_t r = a % b;
		a = b;
		b = r;
	}
	return a;
}

/*
========================
SplitMilliseconds

In exact integer arithmetic: single-precision steps lose up to a second to
rounding (3,723,000 ms came out as 1:02:02).
========================
*/
void SplitMilliseconds( uint32_t milliseconds, uint32_t &hours, uint32_t &minutes, uint32_t &seconds ) {
	hours = milliseconds / 3600000u;
	minutes = ( milliseconds % 3600000u ) / 60000u;
	seconds = ( milliseconds % 60000u ) / 1000u;
}
