/*
 * Defines the one table of pool sizes and fills it with fixed numbers. It has static storage, so
 * its entries read 0 until SetPoolLimits has run; a pool created earlier would take 0 as its size.
 * Calling it again stores the same numbers.
 */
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
	g_PoolLimits.effects = 2048;
	g_PoolLimits.effectDefinitions = 329;
	g_PoolLimits.effectBatches = 512;
	g_PoolLimits.effectVertices = 1024;
	g_PoolLimits.effectIndices = 2048;
	g_PoolLimits.uvAnimations = 1024;
	g_PoolLimits.textureAnimations = 16;
	g_PoolLimits.effectPathEmitters = 4096;
	g_PoolLimits.effectMovingEmitters = 512;
	g_PoolLimits.effectParticles = 4096;
	g_PoolLimits.effectTrailSegments = 2048;
	g_PoolLimits.effectTrails = 128;
	g_PoolLimits.effectLights = 0;
	g_PoolLimits.cloths = 300;
	// The five entries are stored one by one; an entry added to the array stays 0 until it gets a
	// line here.
	g_PoolLimits.rigidBodies[0] = 6;
	g_PoolLimits.rigidBodies[1] = 60;
	g_PoolLimits.rigidBodies[2] = 60;
	g_PoolLimits.rigidBodies[3] = 200;
	g_PoolLimits.rigidBodies[4] = 200;
	g_PoolLimits.moviePlayers = 8;
}
