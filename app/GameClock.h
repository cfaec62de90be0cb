#ifndef APP_GAMECLOCK_H
#define APP_GAMECLOCK_H

#include <cstdint>

#include "app/RealTimeSource.h"
#include "base/Q_RunningAverage.h"

class Q_File;

/*
===============================================================================

	GameClock

	Turns real time into game time. Game time advances only in whole steps of
	the step length (Step); drawing asks for an interpolated render time
	between the start of the current step and the predicted start of the next,
	predicted from the average real duration of the last five steps. The
	simulation reads GetGameTime, presentation GetRenderTime. All times are
	unsigned 32-bit millisecond counts; the real times handed in come from the
	clock's time source (the game timer unless a test sets its own).

===============================================================================
*/

class GameClock {
public:
	GameClock();

	// Zeroes every time and the step length and clears the pause; the average's window is kept.
	void	Clear();
	// Starts stepping at real time now; keepTime false clears the clock first and sets stepLength.
	void	Start( uint32_t now, int32_t stepLength, bool keepTime );
	// Advances one simulation step at real time now, unless paused.
	void	Step( uint32_t now );
	// Step length from the next step on.
	void	SetStepLength( int32_t milliseconds );
	int32_t GetStepLength() const;

	// Computes, stores and returns the render time for real time now.
	uint32_t GetInterpolatedTime( uint32_t now );
	// Game time at the start of the current step.
	uint32_t GetGameTime() const;
	// Render time last computed.
	uint32_t GetRenderTime() const;
	// Render time minus the render time before the last update.
	int32_t	 GetFrameDelta() const;

	void Pause();
	void Resume();
	bool IsPaused() const;

	// TimeDifference( t, game time ).
	uint32_t		GetTimeSince( uint32_t t ) const;
	// b - a when b >= a, else 0xFFFFFFFF - a + b.
	static uint32_t TimeDifference( uint32_t a, uint32_t b );

	// Sets where real time is read; null restores the game timer.
	void			SetTimeSource( RealTimeSource *source );
	RealTimeSource &GetTimeSource() const;
	// Real time now from the time source.
	uint32_t		GetRealTime() const;

	// Section 4 of a saved game: step length, game time, render time, the render time before it, paused
	// (version 1 has two words more before the flag). Loading restarts the real-time base at now: the step
	// began 100 ms ago, the next is due now, the step average starts again at 100.
	bool SaveState( Q_File &file ) const;
	bool LoadState( Q_File &file );

private:
	uint32_t		 stepStart;	   // real time the current step began
	uint32_t		 stepEnd;	   // predicted real time the next step begins
	int32_t			 stepLength;   // game milliseconds per step
	uint32_t		 gameTime;	   // game time at the start of the current step
	uint32_t		 renderTime;   // interpolated game time last computed
	Q_RunningAverage stepDuration; // real step durations, window 5
	uint32_t		 previousRenderTime;
	bool			 paused;
	RealTimeSource	*timeSource;
};

extern GameClock g_GameClock;

#endif
