#ifndef PATHING_PATHMANAGER_H
#define PATHING_PATHMANAGER_H

/*
===============================================================================

	PathManager

	The path searchers and the graphs of the path categories. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class PathManager {
public:
	PathManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern PathManager *g_PathManager; // created at start-up, null when none

#endif
