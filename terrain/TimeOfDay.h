#ifndef TERRAIN_TIMEOFDAY_H
#define TERRAIN_TIMEOFDAY_H

/*
===============================================================================

	TimeOfDay

	The set-up state of the time of day, sun and shadows. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class TimeOfDay {
public:
	TimeOfDay() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern TimeOfDay g_TimeOfDay;

#endif
