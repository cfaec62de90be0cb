#ifndef APP_POOLLIMITS_H
#define APP_POOLLIMITS_H

#include <cstdint>

/*
===============================================================================

	Pool sizes and limits

	SetPoolLimits stores the sizes of the engine's pools before any of them
	exists; each pool's owner reads its value when it creates the pool.

===============================================================================
*/

struct AppPoolLimits {
	uint32_t materials;
	uint32_t secondMaterials;
	uint32_t lights;
	uint32_t textures;
	uint32_t vertexBuffers;
	uint32_t indexBuffers;
	uint32_t vertexDeclarations;
	uint32_t swapChains;
	uint32_t effects;
	uint32_t effectDefinitions;
	uint32_t effectBatches;
	uint32_t effectVertices;
	uint32_t effectIndices;
	uint32_t uvAnimations;
	uint32_t textureAnimations;
	uint32_t effectPathEmitters;
	uint32_t effectMovingEmitters;
	uint32_t effectParticles;
	uint32_t effectTrailSegments;
	uint32_t effectTrails;
	uint32_t effectLights;
	uint32_t cloths;
	uint32_t rigidBodies[5];
	uint32_t moviePlayers;
};

extern AppPoolLimits g_PoolLimits;

// Stores the start-up values into g_PoolLimits (no other effect).
void SetPoolLimits();

#endif
