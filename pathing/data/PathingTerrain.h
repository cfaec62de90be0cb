#ifndef PATHING_DATA_PATHINGTERRAIN_H
#define PATHING_DATA_PATHINGTERRAIN_H

#include <cstdint>

/*
===============================================================================

	PathingTerrain

	What pathing reads of the level's terrain: the square cell size and its
	inverse, the cell columns and rows, the world extent, and the height at a
	point. The level sets g_PathingTerrain while a level is loaded; null
	means no terrain (lookups then take 0 for the map extents).

===============================================================================
*/

struct PathingTerrain {
	float	 cellSize = 1.0f;
	float	 inverseCellSize = 1.0f;
	uint32_t columns = 0;
	uint32_t rows = 0;
	float	 worldWidth = 0.0f;
	float	 worldHeight = 0.0f;
	float ( *heightAt )( float x, float y, void *context ) = nullptr; // null: height 0
	void *heightContext = nullptr;

	// A grid of columns × rows cells of cellSize world units.
	static PathingTerrain Make( uint32_t columns, uint32_t rows, float cellSize );

	// The ground height at a point (0 without a height source).
	float GetHeightAt( float x, float y ) const;
	// The 0-based cell of a point: truncation of coordinate × inverse cell size, clamped to the grid.
	void  GetCellAt( float x, float y, uint32_t &column, uint32_t &row ) const;
};

extern const PathingTerrain *g_PathingTerrain;

// Float to integer toward zero, as the simulation's rounding mode gives; out-of-range values saturate.
int32_t TruncateToInt( float value );

#endif
