#ifndef BASE_Q_TIMER_H
#define BASE_Q_TIMER_H

#include "platform/win/CriticalSection.h"

#include <cstdint>

/*
===============================================================================

	High-resolution timer

	Q_Timer keeps a running total of elapsed microseconds that only grows:
	each reading converts the performance counter to microseconds and adds
	the step since the previous reading; a reading behind the previous one
	adds nothing. Readings take the timer's lock, so
	one timer may be read from several threads. Millisecond values taken from
	a timer are 32-bit counts; differences of two counts are wrap-safe.

===============================================================================
*/

class Q_Timer {
public:
	Q_Timer();
	~Q_Timer();
	Q_Timer( const Q_Timer & ) = delete;
	Q_Timer &operator=( const Q_Timer & ) = delete;

	// Reads the frequency, takes the first reading, zeroes the total and initialises the lock.
	void Init();
	// Takes a reading as the last one and zeroes the total; only while no other thread reads the timer.
	void Reset();
	// Deletes the lock and zeroes the fields.
	void Kill();

	// Adds the time since the previous reading to the total and returns the total in microseconds.
	int64_t			GetMicroseconds();
	// Returns GetMicroseconds / 1000 as a 32-bit millisecond count.
	uint32_t		GetMilliseconds();
	// Returns the milliseconds since a count taken earlier from this timer; 0 for a count ahead of the timer.
	uint32_t		GetElapsedMilliseconds( uint32_t since );
	// Returns later - earlier in milliseconds, modulo 2^32: counts taken in order give the time between them.
	static uint32_t DifferenceMilliseconds( uint32_t earlier, uint32_t later );

private:
	int64_t				  frequency;
	int64_t				  lastReading; // microseconds
	int64_t				  total;	   // microseconds
	win::CRITICAL_SECTION lock;
	bool				  initialized;

	int64_t ReadMicroseconds() const;
};

#endif
