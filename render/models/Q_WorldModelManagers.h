#ifndef RENDER_MODELS_Q_WORLDMODELMANAGERS_H
#define RENDER_MODELS_Q_WORLDMODELMANAGERS_H

#include "render/models/Q_ModelManager.h"

class Q_Random;

/*
===============================================================================

	The world model managers

	Both world managers draw variants of simulated models from the game's
	two model generators and of presentation models from the presentation
	generator. Their caches' edited attachment points are simulation state,
	hashed under STATE_HASH_MODELS. The interface and effect managers have
	generators of their own, never the simulation's.

===============================================================================
*/

// Own generators of the interface and effect managers.
extern Q_Random g_InterfaceModelRandom;
extern Q_Random g_EffectModelRandom;

// Both world managers over the archives (models, skeletons, meshes, weights, textures, effects,
// materials, unused) and registers their state hash; false when either fails.
bool SetUpWorldModelManagers( const Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] );
// Kill of all four managers; the state hash entry goes.
void KillModelManagers();
// Reset of both world managers (before a level or saved game loads); the state hash entry is renewed.
void ResetWorldModelManagers();
// After a device restore: both world managers' meshes refill their buffers.
void RefillWorldModelBuffers();
// Registers (again) the world managers' contributor under STATE_HASH_MODELS.
void RegisterWorldModelStateHash();

#endif
