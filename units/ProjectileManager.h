#ifndef UNITS_PROJECTILEMANAGER_H
#define UNITS_PROJECTILEMANAGER_H

/*
===============================================================================

	ProjectileManager

	The set-up state of the projectiles. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class ProjectileManager {
public:
	ProjectileManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern ProjectileManager g_ProjectileManager;

#endif
