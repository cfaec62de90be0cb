#include "effects/EffectInstanceManager.h"

#include "app/PoolLimits.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "render/models/Q_ModelManager.h"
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
	sizes.effects = g_PoolLimits.effects;
	sizes.pathEmitters = g_PoolLimits.effectPathEmitters;
	sizes.movingEmitters = g_PoolLimits.effectMovingEmitters;
	sizes.particles = g_PoolLimits.effectParticles;
	sizes.trailSegments = g_PoolLimits.effectTrailSegments;
	sizes.trails = g_PoolLimits.effectTrails;
	sizes.lights = g_PoolLimits.effectLights;
	sizes.batches = g_PoolLimits.effectBatches;
	sizes.vertices = g_PoolLimits.effectVertices;
	sizes.indices = g_PoolLimits.effectIndices;
	EffectSystem::Init( sizes );
	for ( int i = 0; i < 3; i++ ) {
		Q_EffectRenderQueue::Reinit();
	}
	EffectSystem::SetWindSource( &g_WindVector );
	g_ModelManagerWorld.SetEffectSystem( &modelSystem );
	g_ModelManagerWorld2.SetEffectSystem( &modelSystem );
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
		for ( Q_ModelManager *manager : { &g_ModelManagerWorld, &g_ModelManagerWorld2 } ) {
			if ( manager->GetEffectSystem() == &modelSystem ) {
				manager->SetEffectSystem( nullptr );
			}
		}
		for ( Q_EffectGroup *group : { &mainGroup, &groundGroup, &overlayGroup, &modelGroup } ) {
			group->ReleaseAll();
		}
		for ( HQEFFECTDEFINITION &definition : definitions ) {
			Q_EffectDefinition::Release( definition );
			definition = nullptr;
		}
		EffectSystem::Kill();
		EffectSystem::SetWindSource( nullptr );
	}
	initialised = false;
}

void EffectInstanceManager::Update( uint32_t now ) {
	if ( !initialised ) {
		return;
	}
	mainGroup.Update( now );
	groundGroup.Update( now );
	modelGroup.Update( now );
	g_ModelManagerWorld.ReleaseFinishedEffects();
	g_ModelManagerWorld2.ReleaseFinishedEffects();
}

void EffectInstanceManager::RenderMain( uint32_t now ) {
	if ( initialised ) {
		mainGroup.Render( now );
		modelGroup.Render( now );
	}
}

void EffectInstanceManager::RenderGround( uint32_t now ) {
	if ( initialised ) {
		groundGroup.Render( now );
	}
}

void EffectInstanceManager::UpdateOverlay( uint32_t now ) {
	if ( initialised ) {
		overlayGroup.Update( now );
	}
}

void EffectInstanceManager::RenderOverlay( uint32_t now ) {
	if ( initialised ) {
		overlayGroup.Render( now );
	}
}
