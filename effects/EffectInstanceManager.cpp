#include "effects/EffectInstanceManager.h"

#include "app/PoolLimits.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "terrain/WeatherSystem.h"

EffectInstanceManager g_EffectInstanceManager;

/*
================
EffectInstanceManager::Init

Sets the effect system up with the application's pool sizes, reads the weather's wind, and keeps one
reference to every definition of the effects archive for the whole run.
================
*/
bool EffectInstanceManager::Init() {
	EffectPoolSizes sizes;
	sizes.definitions = g_PoolLimits.effectDefinitions;
	sizes.uvAnimations = g_PoolLimits.uvAnimations;
	sizes.textureAnimations = g_PoolLimits.textureAnimations;
	EffectSystem::Init( sizes );
	EffectSystem::SetWindSource( &g_WindVector );
	for ( uint32_t i = 0; i < DEFINITIONS; i++ ) {
		definitions[i] = Q_EffectDefinition::Acquire( i );
	}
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
		for ( HQEFFECTDEFINITION &definition : definitions ) {
			Q_EffectDefinition::Release( definition );
			definition = nullptr;
		}
		EffectSystem::Kill();
		EffectSystem::SetWindSource( nullptr );
	}
	initialised = false;
}
