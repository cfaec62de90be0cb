#ifndef WORLD_SPATIALINDEXES_H
#define WORLD_SPATIALINDEXES_H

#include <cstdint>

#include "world/ProximityIndex.h"

/*
===============================================================================

	Spatial indexes of a game

	The twelve proximity indexes, one per kind of indexed object, and the two
	object cullers. The level data step of game start sets them all up over
	the terrain's world width and height; the end of the game releases the
	cullers and resets the indexes. While set up, the indexes join the state
	hash (their used slots and ids in x-list order, in the order below).

===============================================================================
*/

static constexpr int32_t  NUM_UNIT_PROXY_INDEXES = 3;
static constexpr int32_t  NUM_OBJECT_PROXIMITY_CATEGORIES = 3;
static constexpr uint32_t CULLER_LEVELS = 5;

extern ProximityIndex g_UnitProximityIndex;
extern ProximityIndex g_BuildingProximityIndex;
extern ProximityIndex g_VisualBuildingProximityIndex;
extern ProximityIndex g_SecondaryObjectProximityIndex;
extern ProximityIndex g_UnitProxyProximityIndexes[NUM_UNIT_PROXY_INDEXES];
extern ProximityIndex g_UnitObstacleProximityIndex;
extern ProximityIndex g_BuildingObstacleProximityIndex;
extern ProximityIndex g_ObjectProximityIndexes[NUM_OBJECT_PROXIMITY_CATEGORIES];

// Both cullers (5 levels) and the twelve indexes over worldWidth x worldHeight; false when one failed.
bool SetUpSpatialIndexes( float worldWidth, float worldHeight );
// Releases both cullers and resets the twelve indexes; safe when not set up.
void ReleaseSpatialIndexes();

class Q_File;
// A saved game's continuation entry: version 1, the count of indexes, then the list order of each hashed index
// (all but the remembered buildings', the local player's view) in the order above.
bool WriteProximityContinuation( Q_File &file );
// False when the entry is malformed; an index whose saved order does not fit the objects filed now keeps its own.
bool ReadProximityContinuation( Q_File &file );

#endif
