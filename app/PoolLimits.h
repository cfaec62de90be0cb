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
	uint32_t effectRecords208;
	uint32_t effectDefinitions;
	uint32_t effectRecords128;
	uint32_t effectVertices;
	uint32_t effectIndices;
	uint32_t uvAnimations;
	uint32_t textureAnimations;
	uint32_t effectElements192;
	uint32_t effectElements560;
	uint32_t effectElements656;
	uint32_t effectElements560b;
	uint32_t effectElements736;
	uint32_t effectElements448;
	uint32_t cloths;
	uint32_t rigidBodies[5];
	uint32_t moviePlayers;
};

extern AppPoolLimits g_PoolLimits;

// Stores the start-up values into g_PoolLimits (no other effect).
void SetPoolLimits();

#endif
