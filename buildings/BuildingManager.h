#ifndef BUILDINGS_BUILDINGMANAGER_H
#define BUILDINGS_BUILDINGMANAGER_H

/*
===============================================================================

	BuildingManager

	The set-up state of the buildings. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class BuildingManager {
public:
	BuildingManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern BuildingManager g_BuildingManager;

#endif
