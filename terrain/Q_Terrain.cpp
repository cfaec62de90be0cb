#include "terrain/Q_Terrain.h"

/*
================
Q_Terrain::Q_Terrain
================
*/
Q_Terrain::Q_Terrain()
	: cellSize( 1.0f ), inverseCellSize( 1.0f ), worldWidth( 0.0f ), worldHeight( 0.0f ),
	  cellsAcross( 0 ), cellsDown( 0 ), verticesAcross( 1 ), verticesDown( 1 ) {
}

/*
================
Q_Terrain::SetGrid

Counts past the 32-bit range are refused with the rest.
================
*/
bool Q_Terrain::SetGrid( float cell, float width, float height ) {
	if ( !( cell > 0.0f ) || !( width >= 0.0f ) || !( height >= 0.0f ) ) {
		return false;
	}
	const float inverse = 1.0f / cell;
	const float across = width * inverse;
	const float down = height * inverse;
	if ( !( across < 4.0e9f ) || !( down < 4.0e9f ) ) {
		return false;
	}
	cellSize = cell;
	inverseCellSize = inverse;
	worldWidth = width;
	worldHeight = height;
	cellsAcross = static_cast<uint32_t>( across );
	cellsDown = static_cast<uint32_t>( down );
	verticesAcross = cellsAcross + 1;
	verticesDown = cellsDown + 1;
	return true;
}
