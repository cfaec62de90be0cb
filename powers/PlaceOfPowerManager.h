#ifndef POWERS_PLACEOFPOWERMANAGER_H
#define POWERS_PLACEOFPOWERMANAGER_H

/*
===============================================================================

	PlaceOfPowerManager

	The set-up state of the places of power. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class PlaceOfPowerManager {
public:
	PlaceOfPowerManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern PlaceOfPowerManager g_PlaceOfPowerManager;

#endif
