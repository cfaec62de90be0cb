#ifndef PATHING_DYNAMICOBSTACLEMANAGER_H
#define PATHING_DYNAMICOBSTACLEMANAGER_H

/*
===============================================================================

	DynamicObstacleManager

	The set-up state of the dynamic obstacle clusters. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class DynamicObstacleManager {
public:
	DynamicObstacleManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern DynamicObstacleManager g_DynamicObstacleManager;

#endif
