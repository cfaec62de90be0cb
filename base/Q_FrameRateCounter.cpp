/*
 * Adds up event counts and elapsed time and divides one by the other, each Update measuring from
 * the reading the previous one left in last. Clear and Kill drop the window to 0, so averaging
 * after either needs SetWindow again.
 */
#include "base/Q_FrameRateCounter.h"

Q_FrameRateCounter::Q_FrameRateCounter( float windowSeconds )
	: started( 0 ), window( windowSeconds ), time( 0.0f ), events( 0.0f ), rate( 0.0f ), last( 0 ) {
}

Q_FrameRateCounter::~Q_FrameRateCounter() {
	Kill();
}

void Q_FrameRateCounter::SetWindow( float windowSeconds ) {
	window = windowSeconds;
}

float Q_FrameRateCounter::Update( uint32_t n ) {
	if ( started == 0 ) {
		started = 1;
		time = 0.0f;
		events = 0.0f;
		rate = 0.0f;
		last = timer.GetMilliseconds();
	}
	const uint32_t now = timer.GetMilliseconds();
	const float	   elapsed = static_cast<float>( Q_Timer::DifferenceMilliseconds( last, now ) ) * 0.001f;
	last = now;

	if ( window == 0.0f ) {
		if ( elapsed == 0.0f ) {
			rate = ( n == 0 ) ? 0.0f : RATE_UNBOUNDED;
		} else {
			rate = static_cast<float>( n ) / elapsed;
		}
		return rate;
	}
	time = time + elapsed;
	events = events + static_cast<float>( n );
	if ( time == 0.0f ) {
		rate = ( events == 0.0f ) ? 0.0f : RATE_UNBOUNDED;
		return rate;
	}
	if ( time > window ) {
		// Shrinks the events by the same factor as the time, so the rate holds: with window 1, 50
		// events over 1.25 seconds become 40 over 1.
		events = events * ( window / time );
		time = window;
	}
	rate = events / time;
	return rate;
}

void Q_FrameRateCounter::Clear() {
	started = 0;
	window = 0.0f;
	time = 0.0f;
	events = 0.0f;
	last = 0;
}

void Q_FrameRateCounter::Kill() {
	started = 0;
	window = 0.0f;
	time = 0.0f;
	events = 0.0f;
	rate = 0.0f;
	last = 0;
	timer.Kill();
}
