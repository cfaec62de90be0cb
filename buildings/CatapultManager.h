#ifndef BUILDINGS_CATAPULTMANAGER_H
#define BUILDINGS_CATAPULTMANAGER_H

/*
===============================================================================

	CatapultManager

	The set-up state of the catapults. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class Building;
class CatapultController;

class CatapultManager {
public:
	CatapultManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// The controller of a catapult building; null (none) until the catapults land.
	CatapultController *Register( Building *building );
	// Frees a building's controller; nothing for null.
	void				Unregister( CatapultController *controller );

private:
	bool initialised;
};

extern CatapultManager g_CatapultManager;

#endif
