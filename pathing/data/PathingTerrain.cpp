#include "pathing/data/PathingTerrain.h"

const PathingTerrain *g_PathingTerrain = nullptr;

/*
================
TruncateToInt
================
*/
int32_t TruncateToInt( float value ) {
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

/*
================
PathingTerrain::Make
================
*/
PathingTerrain PathingTerrain::Make( uint32_t columns, uint32_t rows, float cellSize ) {
	PathingTerrain terrain;
	terrain.cellSize = cellSize;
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

/*
================
PathingTerrain::GetCellAt
================
*/
void PathingTerrain::GetCellAt( float x, float y, uint32_t &column, uint32_t &row ) const {
	int32_t cx = TruncateToInt( x * inverseCellSize );
	int32_t cy = TruncateToInt( y * inverseCellSize );
	cx = cx < 0 ? 0 : cx;
	cy = cy < 0 ? 0 : cy;
	column = columns == 0 ? 0 : ( static_cast<uint32_t>( cx ) < columns ? static_cast<uint32_t>( cx ) : columns - 1 );
	row = rows == 0 ? 0 : ( static_cast<uint32_t>( cy ) < rows ? static_cast<uint32_t>( cy ) : rows - 1 );
}
