#ifndef PATHING_TILEGRID_H
#define PATHING_TILEGRID_H

#include <cstdint>

#include "base/Q_Vector.h"

struct PathingTerrain;

// A pathing cell: 1-based column and row.
struct PathingCell {
	uint16_t x = 0;
	uint16_t y = 0;
};

// Tile cell flag: an obstacle exit's edge passes through the cell.
static constexpr uint8_t TILE_EXIT_CELL = 1;

struct TileCell {
	uint8_t low;
	uint8_t flags; // TILE_EXIT_CELL
	uint8_t high;
	bool	IsExitCell() const { return ( flags & TILE_EXIT_CELL ) != 0; }
};
static_assert( sizeof( TileCell ) == 3, "a tile cell is three bytes" );

/*
===============================================================================

	TileGrid

	One three-byte record per terrain cell of a path category, built empty
	for each game; the obstacle-exit set-up marks ExitCell in it.

===============================================================================
*/

class TileGrid {
public:
	TileGrid() : columns( nullptr ), width( 0 ), height( 0 ), initialised( false ) {}
	~TileGrid() { Free(); }
	TileGrid( const TileGrid & ) = delete;
	TileGrid &operator=( const TileGrid & ) = delete;

	// Stores the sizes and allocates width columns of height zeroed cells (none when both are 0); true.
	bool	  Init( uint16_t width, uint16_t height );
	// False when there are no columns; otherwise frees them; true.
	bool	  Free();
	// The cell of 1-based cell (cx, cy); null outside the grid.
	TileCell *GetCell( uint16_t cx, uint16_t cy ) const;

	uint16_t GetWidth() const { return width; }
	uint16_t GetHeight() const { return height; }
	bool	 IsInitialised() const { return initialised; }

private:
	TileCell **columns;
	uint16_t   width;
	uint16_t   height;
	bool	   initialised;
};

// The 1-based cell of a position: trunc( coordinate × inverse cell size ) + 1.
PathingCell CellFromPosition( const PathingTerrain &terrain, const Q_Vector &position );
// The centre of a 1-based cell, z = 0, w = 1.
Q_Vector	CellCentre( const PathingTerrain &terrain, PathingCell cell );
// The cell's bit in the category's bit grid is set.
bool		IsCellPassable( PathingCell cell, int32_t category );

#endif
