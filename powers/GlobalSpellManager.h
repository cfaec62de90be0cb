#ifndef POWERS_GLOBALSPELLMANAGER_H
#define POWERS_GLOBALSPELLMANAGER_H

/*
===============================================================================

	GlobalSpellManager

	The set-up state of the global spells. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class GlobalSpellManager {
public:
	GlobalSpellManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern GlobalSpellManager g_GlobalSpellManager;

#endif
