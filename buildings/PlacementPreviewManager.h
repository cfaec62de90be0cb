#ifndef BUILDINGS_PLACEMENTPREVIEWMANAGER_H
#define BUILDINGS_PLACEMENTPREVIEWMANAGER_H

/*
===============================================================================

	PlacementPreviewManager

	The set-up state of the placement previews. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class PlacementPreviewManager {
public:
	PlacementPreviewManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern PlacementPreviewManager g_PlacementPreviewManager;

#endif
