#ifndef POWERS_TECHNIQUEMANAGER_H
#define POWERS_TECHNIQUEMANAGER_H

/*
===============================================================================

	TechniqueManager

	The set-up state of the techniques. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class TechniqueManager {
public:
	TechniqueManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern TechniqueManager g_TechniqueManager;

#endif
