/*
 * Runs the model managers through set-up, reset, buffer refill and kill, and ties the two world
 * managers' model caches to the state hash. One static contributor reads both caches; set-up and
 * reset register it, and kill withdraws it before the managers go.
 */
#include "render/models/Q_WorldModelManagers.h"

#include "app/GameRandom.h"
#include "app/StateHash.h"

Q_Random g_InterfaceModelRandom;
Q_Random g_EffectModelRandom;

namespace {

class WorldModelContributor : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override {
		g_ModelManagerWorld.GetModelCache().AddToStateHash( hash );
		g_ModelManagerWorld2.GetModelCache().AddToStateHash( hash );
	}
};

WorldModelContributor s_Contributor;

} // namespace

void RegisterWorldModelStateHash() {
	// Removing first lets reset repeat the call without a second entry under the same key.
	g_StateHashRegistry.Remove( STATE_HASH_MODELS );
	g_StateHashRegistry.Add( STATE_HASH_MODELS, &s_Contributor );
}

/*
================
SetUpWorldModelManagers
================
*/
bool SetUpWorldModelManagers( const Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] ) {
	const Q_ModelManagerSettings first = { 530, 6100, 1 };
	const Q_ModelManagerSettings second = { 658, 5100, 1 };
	// The second Init runs only once the first succeeds; a failure of either returns before the
	// contributor is registered.
	if ( !g_ModelManagerWorld.Init( archives, first, &g_ModelRandom, &g_ModelSecondRandom, &g_PresentationRandom, false ) ||
		 !g_ModelManagerWorld2.Init( archives, second, &g_ModelRandom, &g_ModelSecondRandom, &g_PresentationRandom, false ) ) {
		return false;
	}
	RegisterWorldModelStateHash();
	return true;
}

void KillModelManagers() {
	g_StateHashRegistry.Remove( STATE_HASH_MODELS );
	g_ModelManagerWorld.Kill();
	g_ModelManagerWorld2.Kill();
	g_ModelManagerInterface.Kill();
	g_ModelManagerEffects.Kill();
}

void ResetWorldModelManagers() {
	g_ModelManagerWorld.Reset();
	g_ModelManagerWorld2.Reset();
	RegisterWorldModelStateHash();
}

void RefillWorldModelBuffers() {
	g_ModelManagerWorld.RefillMeshBuffers();
	g_ModelManagerWorld2.RefillMeshBuffers();
}
