#ifndef EFFECTS_EFFECTINSTANCEMANAGER_H
#define EFFECTS_EFFECTINSTANCEMANAGER_H

/*
===============================================================================

	EffectInstanceManager

	The set-up state of the effect instances. Start-up sets it up, which sets
	the effect system up (its animation pools, EffectSystem), and shutdown
	kills both; the instances come with the rest of its subsystem.

===============================================================================
*/

class EffectInstanceManager {
public:
	EffectInstanceManager() : initialised( false ) {}

	// Sets the manager and the effect system up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }
	// The second start-up step, after the audio manager exists.
	void InitSecond() {}

private:
	bool initialised;
};

extern EffectInstanceManager g_EffectInstanceManager;

#endif
