#ifndef WORLD_LEVELSETUP_H
#define WORLD_LEVELSETUP_H

class Level;
class Q_File;
class Q_Terrain;

/*
===============================================================================

	Level set-up

	The game-start steps of the level: the level data step (the level file
	of the set-up, both cullers and the proximity indexes, shading, the
	weather's level record, land corruption, lights, decals, the players'
	records and start markers) and the placed map objects of the objects
	step. Bind fills the game-initialisation and weather hooks; Unbind
	clears them.

===============================================================================
*/

// The level data step; false when the level cannot be loaded.
bool		 LoadGameLevel();
// Both pathing categories of the level (in use, bit grid, regions) handed to pathing; the level keeps them.
void		 HandLevelPathingOn( const Level &level );
// The game's end of the level: pathing's copy of its categories cleared, then the level unloaded.
void		 UnloadGameLevel();
// The level's kind-2 placed records handed to the object manager; the count created.
unsigned int CreateLevelMapObjects();
// The level's water-surface hooks: a surface taken from the water list and read, and given back.
bool		 ReadLevelWaterSurface( Q_File &file, void **surface );
void		 ReleaseLevelWaterSurface( void *surface );
// The material and texture sources of the level terrain: the device's pools while the rasterizer runs.
void		 PrepareLevelTerrain( Q_Terrain &terrain );
void		 BindLevelSetUp();
void		 UnbindLevelSetUp();

#endif
