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
inline int32_t TruncateToInt( float value ) {
	if ( !( value == value ) ) {
		return 0;
	}
	if ( value >= 2147483520.0f ) {
		return 2147483647;
	}
	if ( value <= -2147483520.0f ) {
		return -2147483647;
	}
	return static_cast<int32_t>( value );
}

inline void PathingTerrain::GetCellAt( float x, float y, uint32_t &column, uint32_t &row ) const {
	int32_t cx = TruncateToInt( x * inverseCellSize );
	int32_t cy = TruncateToInt( y * inverseCellSize );
	cx = cx < 0 ? 0 : cx;
	cy = cy < 0 ? 0 : cy;
	column = columns == 0 ? 0 : ( static_cast<uint32_t>( cx ) < columns ? static_cast<uint32_t>( cx ) : columns - 1 );
	row = rows == 0 ? 0 : ( static_cast<uint32_t>( cy ) < rows ? static_cast<uint32_t>( cy ) : rows - 1 );
}

#endif
