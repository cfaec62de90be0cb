#ifndef EFFECTS_EFFECTINSTANCEMANAGER_H
#define EFFECTS_EFFECTINSTANCEMANAGER_H

#include <cstdint>

#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"

/*
===============================================================================

	EffectInstanceManager

	The set-up state of the effect instances. Start-up sets it up, which sets
	the effect system up (EffectSystem) and loads every effect definition of
	the effects archive, holding one reference to each until shutdown kills
	both; the instances come with the rest of its subsystem.

	It owns the engine's effect groups: the main, ground and overlay groups
	and the group of the world models' effect attachments, which it attaches
	to both world model managers as their effect system. The frame updates
	and draws them with its render time; nothing of them reaches the
	simulation.

===============================================================================
*/

class EffectInstanceManager {
public:
	static constexpr uint32_t DEFINITIONS = 329; // entries of the effects archive

	EffectInstanceManager() : definitions(), initialised( false ), modelSystem( modelGroup ) {}

	// Sets the manager and the effect system up; true when it is set up.
	bool			   Init();
	// Frees what Init made; safe when not set up.
	void			   Kill();
	bool			   IsInitialised() const { return initialised; }
	// The second start-up step, after the audio manager exists.
	void			   InitSecond() {}
	// The definition of an effects-archive entry held since Init; null when it did not load.
	HQEFFECTDEFINITION GetDefinition( uint32_t index ) const { return index < DEFINITIONS ? definitions[index] : nullptr; }

	// The frame: the main, ground and model groups updated (finished attachment effects released), then
	// drawn; the overlay group alone.
	void Update( uint32_t now );
	void RenderMain( uint32_t now );
	void RenderGround( uint32_t now );
	void UpdateOverlay( uint32_t now );
	void RenderOverlay( uint32_t now );
	bool HasOverlayEffects() const { return overlayGroup.GetRunningCount() > 0; }

	Q_EffectGroup		&GetMainGroup() { return mainGroup; }
	Q_EffectGroup		&GetGroundGroup() { return groundGroup; }
	Q_EffectGroup		&GetOverlayGroup() { return overlayGroup; }
	Q_EffectGroup		&GetModelGroup() { return modelGroup; }
	Q_EffectGroupSystem &GetModelEffectSystem() { return modelSystem; }

private:
	HQEFFECTDEFINITION	definitions[DEFINITIONS];
	bool				initialised;
	Q_EffectGroup		mainGroup;
	Q_EffectGroup		groundGroup;
	Q_EffectGroup		overlayGroup;
	Q_EffectGroup		modelGroup;
	Q_EffectGroupSystem modelSystem;
};

extern EffectInstanceManager g_EffectInstanceManager;

#endif
