#ifndef WORLD_CORRUPTIONSETUP_H
#define WORLD_CORRUPTIONSETUP_H

#include <cstdint>

#include "app/ObjectHandle.h"

class FlammableObject;
class Q_Terrain;

/*
===============================================================================

	Land corruption in the game

	terrain/ holds the corruption grid but cannot see the world: this fills
	its services (sources by handle, what the local player sees, the objects'
	tint, the generators), steps it at SIM_LAND_CORRUPTION and hashes it under
	STATE_HASH_CORRUPTION: grid bits 1 to 11, and per active epicentre its
	state, position, radius, claimed count, source handles, start and fade
	times.

===============================================================================
*/

// Resolve a building's or map object's handle to its flammable part; null when it no longer resolves.
// The object and building managers fill them.
struct FlammableResolvers {
	FlammableObject *( *resolveBuilding )( ObjectHandle handle );
	FlammableObject *( *resolveMapObject )( ObjectHandle handle );
	// Sets or clears the corrupted tint of the corruptible map objects in the disc.
	void ( *tintObjects )( float x, float y, float radius, bool on );
};

extern FlammableResolvers g_FlammableResolvers;

// The live flammable object of a building or map-object handle; null otherwise.
FlammableObject *ResolveFlammable( ObjectHandle handle );

// Level data step: the grid for the level's terrain, the step client and the hash; false without a terrain.
bool SetUpLevelCorruption( Q_Terrain *terrain );
void TearDownLevelCorruption();
// The frame's painting, effects and cleanse patches; runs after the weather's frame update.
void UpdateLandCorruptionFrame( uint32_t renderTime );

void BindWorldCorruption();
void UnbindWorldCorruption();

#endif
