#ifndef POWERS_BATTLEGEARMANAGER_H
#define POWERS_BATTLEGEARMANAGER_H

/*
===============================================================================

	BattleGearManager

	The set-up state of the battle gear. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class BattleGearManager {
public:
	BattleGearManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern BattleGearManager g_BattleGearManager;

#endif
