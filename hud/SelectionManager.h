#ifndef HUD_SELECTIONMANAGER_H
#define HUD_SELECTIONMANAGER_H

/*
===============================================================================

	SelectionManager

	The set-up state of the selection. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class SelectionManager {
public:
	SelectionManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern SelectionManager g_SelectionManager;

#endif
