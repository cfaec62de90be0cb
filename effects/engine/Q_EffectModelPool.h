#ifndef EFFECTS_ENGINE_Q_EFFECTMODELPOOL_H
#define EFFECTS_ENGINE_Q_EFFECTMODELPOOL_H

#include <cstdint>

#include "render/models/Q_ModelManager.h"

class Q_ModelInstance;

/*
===============================================================================

	Q_EffectModelPool

	The model instances that particle definitions show in place of a UV
	animation: 256 instances built once, taken from the front of the free
	list and given back to its end, loaded with the effects' model manager
	(g_ModelManagerEffects) from the models archive SetUp remembers.
	Kill gives back every instance still used; a later Release of one of
	them does nothing.

===============================================================================
*/

class Q_EffectModelPool {
public:
	static constexpr uint32_t INSTANCES = 256;

	// Remembers the models archive and sets the effects' model manager up over the archives with the
	// sizes; false when either is missing or the manager fails.
	static bool				SetUp( const Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES], const Q_ModelManagerSettings *sizes,
								   bool noBatchArrays );
	// Kill, then every instance free.
	static void				Init();
	// Every used instance released (model index -1); both lists emptied.
	static void				Kill();
	// A free instance loaded with the model of the index; null when none is free or the load fails (the
	// instance then goes back to the front).
	static Q_ModelInstance *Acquire( int32_t modelIndex );
	// The instance back at the end of the free list; nothing for null or one not in use.
	static void				Release( Q_ModelInstance *instance );
	static uint32_t			GetFreeCount();
	static uint32_t			GetUsedCount();
};

#endif
