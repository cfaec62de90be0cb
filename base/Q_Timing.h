#ifndef BASE_Q_TIMING_H
#define BASE_Q_TIMING_H

#include <cstdint>

/*
===============================================================================

	Timing and integer helpers

	Free functions over the performance counter (signed 64-bit counts) and
	the 32-bit millisecond tick count, which wraps after about 49.7 days, and
	a few integer computations. None keeps state.

===============================================================================
*/

// Returns the current performance count; 0 when there is no counter.
int64_t	 ReadPerformanceCounter();
// Returns the seconds from start to end; an end before the start counts one more count back. 0 without a counter.
float	 CounterSeconds( int64_t start, int64_t end );
// Returns CounterSeconds( start, ReadPerformanceCounter() ).
float	 CounterSecondsSince( int64_t start );
// Returns the millisecond tick count.
uint32_t ReadTickCount();
// Returns the ticks from a to b: b - a, or across the wrap one less than the modular difference.
uint32_t TickDifference( uint32_t a, uint32_t b );
// Returns the smallest power of two >= n; 1 for n <= 1, and 2^31 for every n above 2^31.
uint32_t NextPowerOfTwo( uint32_t n );
// Returns the greatest common divisor of a and b; 0 when either is 0.
uint32_t GreatestCommonDivisor( uint32_t a, uint32_t b );
// Splits milliseconds into whole hours (not limited to 24), minutes and seconds; the rest is dropped.
void	 SplitMilliseconds( uint32_t milliseconds, uint32_t &hours, uint32_t &minutes, uint32_t &seconds );

#endif
