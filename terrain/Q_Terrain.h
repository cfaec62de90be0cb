#ifndef TERRAIN_Q_TERRAIN_H
#define TERRAIN_Q_TERRAIN_H

#include <cstdint>

/*
===============================================================================

	Q_Terrain

	The heightfield ground: a grid of square cells over the world's x-y
	plane. So far it holds the grid geometry only (cell size and the world's
	extent, from which the cell counts follow); heights, channels, queries
	and drawing join it later.

===============================================================================
*/

class Q_Terrain {
public:
	Q_Terrain();

	// Sets the grid: cells across and down are the world size times the inverse cell size,
	// truncated. False, grid unchanged, for a cell size that is not above 0 or a negative size.
	bool SetGrid( float cellSize, float worldWidth, float worldHeight );

	float	 GetCellSize() const { return cellSize; }
	float	 GetInverseCellSize() const { return inverseCellSize; }
	float	 GetWorldWidth() const { return worldWidth; }
	float	 GetWorldHeight() const { return worldHeight; }
	uint32_t GetCellsAcross() const { return cellsAcross; }
	uint32_t GetCellsDown() const { return cellsDown; }
	uint32_t GetVerticesAcross() const { return verticesAcross; }
	uint32_t GetVerticesDown() const { return verticesDown; }

private:
	float	 cellSize;
	float	 inverseCellSize;
	float	 worldWidth;
	float	 worldHeight;
	uint32_t cellsAcross;
	uint32_t cellsDown;
	uint32_t verticesAcross;
	uint32_t verticesDown;
};

#endif
