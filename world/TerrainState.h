#ifndef WORLD_TERRAINSTATE_H
#define WORLD_TERRAINSTATE_H

/*
===============================================================================

	Level terrain in the state hash

	The simulation reads the level terrain's grid, heights, planes, normals and
	surface words; they are fixed once the level has loaded, so the hash proves
	that every machine loaded the same ground. The terrain lives below the
	application layer, so it joins through this contributor. Colours, channels
	and buffers are presentation and stay out.

===============================================================================
*/

// Registers g_LevelTerrain's simulation fields under their key; false when the key is taken.
bool RegisterTerrainState();
void UnregisterTerrainState();

#endif
