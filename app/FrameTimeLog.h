#ifndef APP_FRAMETIMELOG_H
#define APP_FRAMETIMELOG_H

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

	Frame times for whoever tunes the renderer: with QZ_FRAME_TIMES set (to
	anything but "0") the game writes one line a second to its standard error
	with the frames shown in that second and the median, 99th percentile and
	longest time between two presents. Nothing is measured or written otherwise.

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

// Called by the render paths after every present; writes the line when one is due.
void NoteFramePresented();

#endif
