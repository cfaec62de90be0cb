#ifndef APP_FRAMETIMELOG_H
#define APP_FRAMETIMELOG_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/Q_StepZones.h"

/*
===============================================================================

	Frame times for whoever tunes the renderer: with QZ_FRAME_TIMES set (to
	anything but "0") the game writes one line a second to its standard error
	with the frames shown in that second and the median, 99th percentile and
	longest time between two presents, and a second line with the time the
	simulation steps of that second spent in their zones (path searches,
	orders, computer players). Nothing is measured or written otherwise.

===============================================================================
*/

class FrameTimeLog {
public:
	// Whether the environment asks for the lines.
	static bool Requested();

	// A frame was presented at the time given (microseconds of any steady clock). True when a second
	// has passed since the window's first present: line then holds the window's report and a new
	// window starts at this present.
	bool AddPresent( int64_t microseconds, std::string &line );

	// The report of a window: frames, its length, and the gaps between presents in microseconds.
	static std::string Format( int64_t windowMicroseconds, std::vector<int64_t> gaps );

private:
	int64_t				 windowStart = -1;
	int64_t				 previous = -1;
	std::vector<int64_t> gaps;
};

// The simulation step's zones timed for the lines: each zone's own time, less the zones opened within it (a path
// search that orders make counts as a search), summed until the next line takes them. A computer player's think
// counts with the computer players.
class StepZoneTimes {
public:
	static constexpr uint32_t MAX_DEPTH = 16; // deeper zones count with the one open at that depth

	void		Enter( Q_StepZone zone, int64_t microseconds );
	void		Leave( int64_t microseconds );
	// The microseconds summed for the zone since the last Take.
	int64_t		Sum( Q_StepZone zone ) const;
	// "step zones: pathing 1.2 ms, orders 3.4 ms, computer players 0.5 ms\n" of the sums, which go back to 0.
	std::string Take();

private:
	static uint32_t Group( Q_StepZone zone );
	void			Charge( int64_t microseconds );

	uint32_t open[MAX_DEPTH] = {};
	uint32_t depth = 0; // zones open, those past MAX_DEPTH included
	int64_t	 mark = 0;	// when the innermost open zone last started counting
	int64_t	 sums[3] = {};
};

// The game's step-zone hooks: the zones timed while the lines are asked for, nothing otherwise.
extern const Q_StepZoneHooks g_GameStepZoneHooks;

// Called by the render paths after every present; writes the lines when they are due.
void NoteFramePresented();

#endif
