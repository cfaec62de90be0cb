#ifndef PATHING_STATICOBSTACLEMANAGER_H
#define PATHING_STATICOBSTACLEMANAGER_H

/*
===============================================================================

	StaticObstacleManager

	The set-up state of the static obstacles. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class StaticObstacleManager {
public:
	StaticObstacleManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern StaticObstacleManager g_StaticObstacleManager;

#endif
