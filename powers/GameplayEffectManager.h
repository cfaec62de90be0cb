#ifndef POWERS_GAMEPLAYEFFECTMANAGER_H
#define POWERS_GAMEPLAYEFFECTMANAGER_H

/*
===============================================================================

	GameplayEffectManager

	The set-up state of the gameplay effects. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class GameplayEffectManager {
public:
	GameplayEffectManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern GameplayEffectManager g_GameplayEffectManager;

#endif
