#ifndef TERRAIN_Q_WATERMANAGER_H
#define TERRAIN_Q_WATERMANAGER_H

/*
===============================================================================

	Q_WaterManager

	The set-up state of the pool of water surfaces. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class Q_WaterManager {
public:
	Q_WaterManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern Q_WaterManager g_WaterManager;

#endif
