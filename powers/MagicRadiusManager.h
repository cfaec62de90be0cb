#ifndef POWERS_MAGICRADIUSMANAGER_H
#define POWERS_MAGICRADIUSMANAGER_H

/*
===============================================================================

	MagicRadiusManager

	The set-up state of the growing magic radius. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class MagicRadiusManager {
public:
	MagicRadiusManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern MagicRadiusManager g_MagicRadiusManager;

#endif
