#ifndef WORLD_VISUALOBJECTSETUP_H
#define WORLD_VISUALOBJECTSETUP_H

#include <cstdint>

/*
===============================================================================

	Visual object, grass and attachment set-up

	Fills the presentation layers' services from the world: the companions'
	fog, corruption, terrain, wind and camera; the grass's camera, clock,
	wind, sun and fog; the influence grid's camera target. Everything bound
	here is read by presentation only.

===============================================================================
*/

void BindVisualObjects();
void UnbindVisualObjects();

// The level step's part: the companions' decal and flash materials, every companion shown.
void SetUpLevelVisualObjects();
// The game's end: every companion and attachment back to its pool (after the map objects let go), the
// influence grid cleared and the grass forgetting the level's terrain.
void TearDownVisualObjects();
// The weather step's part: grass from the level's settings on the level terrain, the "Grass" option kept.
void SetUpLevelGrass( bool grassOption );
// One rendered frame of grass: the option, then the draw.
void DrawLevelGrass( bool grassOption );

#endif
