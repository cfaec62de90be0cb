#ifndef UNITS_TIMEDDISPLACEMENT_H
#define UNITS_TIMEDDISPLACEMENT_H

#include <cstdint>

#include "base/Q_Vector.h"

/*
===============================================================================

	TimedDisplacement

	A displacement spread evenly over a span of game time, with two cursors:
	the step cursor (simulation, advanced once per step with the step's game
	time) and the frame cursor (presentation, advanced per drawn frame with
	the frame time). Each step advance copies the step cursor over the frame
	cursor. A duration of 0 is idle. Only x, y and z move; w is copied along.
	The unit holds one for thrown and dying bodies, the camera for its glides.

===============================================================================
*/

class TimedDisplacement {
public:
	TimedDisplacement();

	// x, y, z of both cursors 0 (w kept); durations and marks 0.
	void Clear();
	void Start( const Q_Vector &displacement, uint32_t start, uint32_t durationMs );
	// The share of the step cursor due between its mark and now (x, y, z; out.w untouched).
	void AdvanceStep( Q_Vector &out, uint32_t now );
	// The same on the frame cursor alone.
	void AdvanceFrame( Q_Vector &out, uint32_t now );
	bool IsIdle() const { return duration == 0; }

	Q_Vector remaining;		  // step cursor
	Q_Vector renderRemaining; // frame cursor (presentation)
	uint32_t duration;
	uint32_t renderDuration; // presentation
	uint32_t lastUpdate;
	uint32_t renderLastUpdate; // presentation
};

#endif
