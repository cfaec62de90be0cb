#include "terrain/Q_DecalHeightGrid.h"

#include <cmath>

/*
================
Q_DecalHeightGrid::Q_DecalHeightGrid
================
*/
Q_DecalHeightGrid::Q_DecalHeightGrid()
	: vertexCount( 0 ), verticesPerRow( 0 ), rows( 0 ), vertices( nullptr ), cellSize( 1.0f ), subdivisionsAcross( 1 ),
	  subdivisionsDown( 1 ), gradientStep( 0 ), heightLevels() {}

float Q_DecalHeightGrid::GetHeight( uint32_t row, uint32_t column ) const {
	const Q_DecalGridVertex &v = vertices[row * verticesPerRow + column];
	return heightLevels[v.level] + v.offsetB + v.offsetA;
}

/*
================
Q_DecalHeightGrid::GetVertexIndex

Cell by the inverse cell size, the step inside the cell by the remainder (sign of the position),
both truncated; the index is formed in unsigned 32-bit arithmetic and checked against the count.
================
*/
uint32_t Q_DecalHeightGrid::GetVertexIndex( float x, float y ) const {
	if ( !( cellSize > 0.0f ) ) {
		return 0;
	}
	const float inverse = 1.0f / cellSize;
	auto		truncated = []( float v ) -> uint32_t {
		   if ( !( v > -2147483648.0f && v < 2147483648.0f ) ) {
			   return 0x80000000u;
		   }
		   return static_cast<uint32_t>( static_cast<int32_t>( v ) );
	};
	const uint32_t cx = truncated( x * inverse );
	const uint32_t cy = truncated( y * inverse );
	const uint32_t sx = truncated( std::fmod( x, cellSize ) * static_cast<float>( subdivisionsAcross ) );
	const uint32_t sy = truncated( std::fmod( y, cellSize ) * static_cast<float>( subdivisionsDown ) );
	const uint32_t index = ( cy * ( subdivisionsDown - 1 ) + sy ) * verticesPerRow + cx * ( subdivisionsAcross - 1 ) + sx;
	return index < vertexCount ? index : 0u;
}

/*
================
Q_DecalHeightGrid::GetGradient

Samples reach s + 1 vertices each way, or stay at the vertex where that would leave the grid.
================
*/
void Q_DecalHeightGrid::GetGradient( uint32_t vertex, Q_Vector &out ) const {
	const uint32_t n = verticesPerRow;
	if ( vertices == nullptr || n == 0 || vertex >= vertexCount || vertex / n >= rows ) {
		out.x = 0.0f;
		out.y = 0.0f;
		out.FastNormalize();
		return;
	}
	const uint64_t s = gradientStep;
	const uint32_t row = vertex / n;
	const uint32_t column = vertex - row * n;
	const uint32_t left = column > s ? static_cast<uint32_t>( column - s - 1 ) : column;
	const uint32_t right = column + s + 1 < n ? static_cast<uint32_t>( column + s + 1 ) : column;
	const uint32_t lower = row > s ? static_cast<uint32_t>( row - s - 1 ) : row;
	const uint32_t upper = row + s + 1 < rows ? static_cast<uint32_t>( row + s + 1 ) : row;
	out.x = GetHeight( row, left ) - GetHeight( row, right );
	out.y = GetHeight( lower, column ) - GetHeight( upper, column );
	out.FastNormalize();
}
