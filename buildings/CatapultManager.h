#ifndef BUILDINGS_CATAPULTMANAGER_H
#define BUILDINGS_CATAPULTMANAGER_H

/*
===============================================================================

	CatapultManager

	The set-up state of the catapults. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class CatapultManager {
public:
	CatapultManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern CatapultManager g_CatapultManager;

#endif
