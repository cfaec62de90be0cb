#ifndef WORLD_VISUALOBJECTMANAGER_H
#define WORLD_VISUALOBJECTMANAGER_H

/*
===============================================================================

	VisualObjectManager

	The set-up state of the visual objects. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class VisualObjectManager {
public:
	VisualObjectManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern VisualObjectManager g_VisualObjectManager;

#endif
