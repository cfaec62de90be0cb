#include "effects/EffectInstanceManager.h"

#include "app/PoolLimits.h"
#include "effects/engine/EffectSystem.h"

EffectInstanceManager g_EffectInstanceManager;

/*
================
EffectInstanceManager::Init

Sets the effect system up with the application's pool sizes.
================
*/
bool EffectInstanceManager::Init() {
	EffectSystem::Init( g_PoolLimits.uvAnimations, g_PoolLimits.textureAnimations );
	initialised = true;
	return true;
}

/*
================
EffectInstanceManager::Kill
================
*/
void EffectInstanceManager::Kill() {
	if ( initialised ) {
		EffectSystem::Kill();
	}
	initialised = false;
}
