#ifndef TERRAIN_Q_DECALHEIGHTGRID_H
#define TERRAIN_Q_DECALHEIGHTGRID_H

#include <cstdint>

#include "base/Q_Vector.h"

/*
===============================================================================

	Q_DecalHeightGrid

	A grid of vertices whose heights are a table level plus two offsets, which
	a decal may be laid over instead of the terrain. Its owner fills the
	fields; the decal mesh builder samples it through the two queries.

===============================================================================
*/

struct Q_DecalGridVertex {
	float	offsetA;
	float	offsetB;
	uint8_t unused;
	uint8_t level; // index into the height levels
};

class Q_DecalHeightGrid {
public:
	static const int LEVELS = 256;

	Q_DecalHeightGrid();

	// The grid vertex under a world position; 0 when the computed index is out of range.
	uint32_t GetVertexIndex( float x, float y ) const;
	// Writes x and y of out as the height differences across the vertex and normalises it (z kept);
	// an index outside the grid gives zero differences.
	void	 GetGradient( uint32_t vertex, Q_Vector &out ) const;
	float	 GetHeight( uint32_t row, uint32_t column ) const;

	uint32_t				 vertexCount;
	uint32_t				 verticesPerRow;
	uint32_t				 rows;
	const Q_DecalGridVertex *vertices; // row-major, not owned
	float					 cellSize;
	uint32_t				 subdivisionsAcross;
	uint32_t				 subdivisionsDown;
	uint32_t				 gradientStep;
	float					 heightLevels[LEVELS];
};

#endif
