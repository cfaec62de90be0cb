#ifndef BUILDINGS_VISUALBUILDINGMANAGER_H
#define BUILDINGS_VISUALBUILDINGMANAGER_H

/*
===============================================================================

	VisualBuildingManager

	The set-up state of the visual buildings. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class VisualBuildingManager {
public:
	VisualBuildingManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern VisualBuildingManager g_VisualBuildingManager;

#endif
