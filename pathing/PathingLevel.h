#ifndef PATHING_PATHINGLEVEL_H
#define PATHING_PATHINGLEVEL_H

#include <cstdint>

class BitGrid;
class Regions;

/*
===============================================================================

	PathingLevel

	The level's pathing data as pathing reads it: per path category its bit
	grid and regions (null when the level has none) and whether the
	category is enabled. The level sets them when it loads and clears them
	when it unloads; pathing owns none of it.

===============================================================================
*/

struct PathingLevelCategory {
	bool		   enabled = false;
	const BitGrid *grid = nullptr;
	const Regions *regions = nullptr;
};

void						SetPathingLevelCategory( int32_t category, const PathingLevelCategory &data );
void						ClearPathingLevel();
const PathingLevelCategory *GetPathingLevelCategory( int32_t category );
// The category's bit grid, or null.
const BitGrid			   *GetPathingGrid( int32_t category );
// The category's regions, or null.
const Regions			   *GetPathingRegions( int32_t category );

#endif
