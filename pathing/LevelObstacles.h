#ifndef PATHING_LEVELOBSTACLES_H
#define PATHING_LEVELOBSTACLES_H

/*
===============================================================================

	Level obstacles

	The walkable tops of the level's map objects, built once per game after
	the objects are placed. For every map object whose type has the
	walkable-mesh flag, the type's entry of "Archives\MeshPathLookups" is
	opened; every mesh of the object's model with mesh flag bit 2 becomes a
	static obstacle at the object's position and orientation, stored in the
	object, reads the next route tables of the entry and is registered as an
	obstacle area (category 0, tag 0). A refused mesh (bad indices, a full
	pool) leaves the object without that top; each refusal is logged.

===============================================================================
*/

void GameInit_LevelObstacles();

#endif
