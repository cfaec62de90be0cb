#ifndef PATHING_PATHINGGLOBALS_H
#define PATHING_PATHINGGLOBALS_H

/*
===============================================================================

	PathingGlobals

	The set-up state of the pathing globals' one-time set-up. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class PathingGlobals {
public:
	PathingGlobals() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern PathingGlobals g_PathingGlobals;

#endif
