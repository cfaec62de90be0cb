/*
 * Stores tile records column by column and converts between world positions and 1-based cells.
 * Init allocates one block per column, GetCell subtracts one from both numbers to index them, and
 * Free uses the stored width to delete the blocks. The two conversions need just the terrain's
 * cell size, while IsCellPassable asks the category's bit grid and not the tile records.
 */
#include "pathing/TileGrid.h"

#include "pathing/PathingLevel.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"

#include <cstring>

/*
================
TileGrid::Init
================
*/
bool TileGrid::Init( uint16_t newWidth, uint16_t newHeight ) {
	// Must come before the new width is stored, because Free loops over the old one.
	Free();
	width = newWidth;
	height = newHeight;
	if ( newWidth != 0 && newHeight != 0 ) {
		columns = new TileCell *[newWidth];
		for ( uint16_t x = 0; x < newWidth; x++ ) {
			columns[x] = new TileCell[newHeight];
			memset( columns[x], 0, sizeof( TileCell ) * newHeight );
		}
	}
	initialised = true;
	return true;
}

/*
================
TileGrid::Free
================
*/
bool TileGrid::Free() {
	if ( columns == nullptr ) {
		return false;
	}
	for ( uint16_t x = 0; x < width; x++ ) {
		delete[] columns[x];
	}
	delete[] columns;
	columns = nullptr;
	initialised = false;
	return true;
}

/*
================
TileGrid::GetCell
================
*/
TileCell *TileGrid::GetCell( uint16_t cx, uint16_t cy ) const {
	if ( columns == nullptr || cx < 1 || cy < 1 || cx > width || cy > height ) {
		return nullptr;
	}
	return &columns[cx - 1][cy - 1];
}

/*
================
CellFromPosition
================
*/
PathingCell CellFromPosition( const PathingTerrain &terrain, const Q_Vector &position ) {
	PathingCell cell;
	// With an inverse cell size of 0.5, x = 5 gives 2.5, cut to 2, so column 3.
	cell.x = static_cast<uint16_t>( TruncateToInt( position.x * terrain.inverseCellSize ) + 1 );
	cell.y = static_cast<uint16_t>( TruncateToInt( position.y * terrain.inverseCellSize ) + 1 );
	return cell;
}

/*
================
CellCentre
================
*/
Q_Vector CellCentre( const PathingTerrain &terrain, PathingCell cell ) {
	const float s = terrain.cellSize;
	return Q_Vector( static_cast<float>( cell.x ) * s - s / 2.0f, static_cast<float>( cell.y ) * s - s / 2.0f, 0.0f, 1.0f );
}

/*
================
IsCellPassable
================
*/
bool IsCellPassable( PathingCell cell, int32_t category ) {
	const BitGrid *grid = GetPathingGrid( category );
	// Zero is refused here because subtracting 1 would wrap to a huge unsigned index.
	if ( grid == nullptr || cell.x < 1 || cell.y < 1 ) {
		return false;
	}
	return grid->TestBit( cell.x - 1u, cell.y - 1u );
}
