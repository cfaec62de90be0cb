#ifndef BASE_Q_FRAMERATECOUNTER_H
#define BASE_Q_FRAMERATECOUNTER_H

#include "base/Q_Timer.h"

/*
===============================================================================

	Rate counter

	Q_FrameRateCounter turns a stream of event counts into events per second
	over a window, timed by a timer of its own. Once the window is full, older
	events fade out in proportion rather than leaving a strict sliding window.
	A window of 0 measures only the interval since the previous update. The
	counter belongs to one owner and is used from one thread.

===============================================================================
*/

class Q_FrameRateCounter {
public:
	static constexpr float RATE_UNBOUNDED = 3.4028235e38f; // events in no measurable time

	explicit Q_FrameRateCounter( float windowSeconds = 0.0f );
	~Q_FrameRateCounter();

	// Sets the averaging window in seconds.
	void  SetWindow( float windowSeconds );
	// Adds the events since the previous update and returns the new rate (also kept).
	float Update( uint32_t events );
	// Returns the kept rate.
	float GetFramesPerSecond() const { return rate; }
	// Zeroes the started flag, window, time, events and last reading; the kept rate stays.
	void  Clear();
	// Zeroes every field including the rate and kills the timer.
	void  Kill();

private:
	uint8_t	 started;
	float	 window;
	float	 time;
	float	 events;
	float	 rate;
	uint32_t last;
	Q_Timer	 timer;
};

#endif
