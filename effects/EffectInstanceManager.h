#ifndef EFFECTS_EFFECTINSTANCEMANAGER_H
#define EFFECTS_EFFECTINSTANCEMANAGER_H

/*
===============================================================================

	EffectInstanceManager

	The set-up state of the effect instances. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class EffectInstanceManager {
public:
	EffectInstanceManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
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
