#ifndef APP_REALTIMESOURCE_H
#define APP_REALTIMESOURCE_H

#include <cstdint>

class Q_Timer;

/*
===============================================================================

	RealTimeSource

	Where the game session reads real time: unsigned 32-bit millisecond counts
	that only grow. The game reads the global game timer; tests hand the clock
	a source of their own so that real time is whatever they say.

===============================================================================
*/

class RealTimeSource {
public:
	virtual ~RealTimeSource() = default;

	// Real time now in milliseconds.
	virtual uint32_t GetMilliseconds() = 0;
	// Restarts the count from 0 (the game timer's reset at the start of a game).
	virtual void	 Restart() = 0;
};

// The game timer: the real time of the frame, the clock and the turn controller.
extern Q_Timer g_GameTimer;

// The source that reads g_GameTimer; Restart resets it.
RealTimeSource &GetGameTimerSource();

#endif
