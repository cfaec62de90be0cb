#ifndef PATHING_PATHPOOL_H
#define PATHING_PATHPOOL_H

/*
===============================================================================

	PathPool

	The set-up state of the paths. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class PathPool {
public:
	PathPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern PathPool g_PathPool;

#endif
