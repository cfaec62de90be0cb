#include "app/PoolLimits.h"

AppPoolLimits g_PoolLimits;

/*
================
SetPoolLimits
================
*/
void SetPoolLimits() {
	g_PoolLimits.materials = 512;
	g_PoolLimits.secondMaterials = 22;
	g_PoolLimits.lights = 32;
	g_PoolLimits.textures = 2048;
	g_PoolLimits.vertexBuffers = 8192;
	g_PoolLimits.indexBuffers = 2048;
	g_PoolLimits.vertexDeclarations = 32;
	g_PoolLimits.swapChains = 0;
	g_PoolLimits.effectRecords208 = 2048;
	g_PoolLimits.effectDefinitions = 329;
	g_PoolLimits.effectRecords128 = 512;
	g_PoolLimits.effectVertices = 1024;
	g_PoolLimits.effectIndices = 2048;
	g_PoolLimits.uvAnimations = 1024;
	g_PoolLimits.textureAnimations = 16;
	g_PoolLimits.effectElements192 = 4096;
	g_PoolLimits.effectElements560 = 512;
	g_PoolLimits.effectElements656 = 4096;
	g_PoolLimits.effectElements560b = 2048;
	g_PoolLimits.effectElements736 = 128;
	g_PoolLimits.effectElements448 = 0;
	g_PoolLimits.cloths = 300;
	g_PoolLimits.rigidBodies[0] = 6;
	g_PoolLimits.rigidBodies[1] = 60;
	g_PoolLimits.rigidBodies[2] = 60;
	g_PoolLimits.rigidBodies[3] = 200;
	g_PoolLimits.rigidBodies[4] = 200;
	g_PoolLimits.moviePlayers = 8;
}
