#ifndef EFFECTS_EFFECTINSTANCEMANAGER_H
#define EFFECTS_EFFECTINSTANCEMANAGER_H

#include <cstdint>

#include "effects/engine/Q_EffectDefinition.h"

/*
===============================================================================

	EffectInstanceManager

	The set-up state of the effect instances. Start-up sets it up, which sets
	the effect system up (EffectSystem) and loads every effect definition of
	the effects archive, holding one reference to each until shutdown kills
	both; the instances come with the rest of its subsystem.

===============================================================================
*/

class EffectInstanceManager {
public:
	static constexpr uint32_t DEFINITIONS = 329; // entries of the effects archive

	EffectInstanceManager() : definitions(), initialised( false ) {}

	// Sets the manager and the effect system up; true when it is set up.
	bool			   Init();
	// Frees what Init made; safe when not set up.
	void			   Kill();
	bool			   IsInitialised() const { return initialised; }
	// The second start-up step, after the audio manager exists.
	void			   InitSecond() {}
	// The definition of an effects-archive entry held since Init; null when it did not load.
	HQEFFECTDEFINITION GetDefinition( uint32_t index ) const { return index < DEFINITIONS ? definitions[index] : nullptr; }

private:
	HQEFFECTDEFINITION definitions[DEFINITIONS];
	bool			   initialised;
};

extern EffectInstanceManager g_EffectInstanceManager;

#endif
