#ifndef UNITS_BALLISTICARC_H
#define UNITS_BALLISTICARC_H

#include <cstdint>

#include "base/Q_Vector.h"

/*
===============================================================================

	BallisticArc

	The height of a flight under gravity: launch height + v t + (0.5 x -9.8)
	t t, t in seconds since the start (ms x 0.001 in single precision). The
	horizontal part of a flight is the owner's TimedDisplacement over the same
	span. Plain data, held by value; every time is a game time in ms and every
	difference the timer's wrap-safe one.

===============================================================================
*/

class BallisticArc {
public:
	static constexpr float	  GRAVITY = 9.8f;
	static constexpr uint32_t LANDING_STEP_MS = 100;
	// A landing search ends after this many steps (60 s of flight) and lands there.
	static constexpr uint32_t MAX_LANDING_STEPS = 600;

	// Vertical speed, start time and duration 0; the launch height kept.
	void  ClearFlight();
	// Every field 0.
	void  Reset();
	void  Start( uint32_t start, const Q_Vector &position, const Q_Vector &velocity, uint32_t durationMs );
	// As Start, the duration the first 100 ms mark at which the ground under the flight is at or above
	// the arc (at least 100 ms, at most MAX_LANDING_STEPS marks).
	void  SolveLanding( uint32_t start, const Q_Vector &position, const Q_Vector &velocity );
	// False, height untouched, once the time since the start is at least the duration.
	bool  GetHeightAt( uint32_t time, float &height ) const;
	// The height formula at t seconds.
	float HeightAtSeconds( float t ) const;
	float GetDuration() const { return static_cast<float>( duration ) * 0.001f; }
	// Seconds of flight left at the current step's game time, 0.0 when over.
	float GetRemainingTime() const;
	// The same at a given game time.
	float GetRemainingTimeAt( uint32_t now ) const;

	float	 startSpeed = 0.0f;	 // vertical launch speed, units per second
	float	 startHeight = 0.0f; // world z at the start
	uint32_t startTime = 0;
	uint32_t duration = 0;
};

#endif
