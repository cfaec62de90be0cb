#ifndef WORLD_OBJECTMANAGER_H
#define WORLD_OBJECTMANAGER_H

/*
===============================================================================

	ObjectManager

	The set-up state of the map objects. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class ObjectManager {
public:
	ObjectManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern ObjectManager g_ObjectManager;

#endif
