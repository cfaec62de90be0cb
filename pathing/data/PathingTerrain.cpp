/*
 * Derives the inverse cell size and world extent once when a terrain is made, and fetches heights
 * through a callback that may be null.
 */
#include "pathing/data/PathingTerrain.h"

const PathingTerrain *g_PathingTerrain = nullptr;

/*
================
PathingTerrain::Make
================
*/
PathingTerrain PathingTerrain::Make( uint32_t columns, uint32_t rows, float cellSize ) {
	PathingTerrain terrain;
	terrain.cellSize = cellSize;
	// cellSize must not be zero; 4 columns of size 10 give a worldWidth of 40.
	terrain.inverseCellSize = 1.0f / cellSize;
	terrain.columns = columns;
	terrain.rows = rows;
	terrain.worldWidth = static_cast<float>( columns ) * cellSize;
	terrain.worldHeight = static_cast<float>( rows ) * cellSize;
	return terrain;
}

/*
================
PathingTerrain::GetHeightAt
================
*/
float PathingTerrain::GetHeightAt( float x, float y ) const {
	return heightAt != nullptr ? heightAt( x, y, heightContext ) : 0.0f;
}
