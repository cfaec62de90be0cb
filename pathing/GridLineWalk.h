#ifndef PATHING_GRIDLINEWALK_H
#define PATHING_GRIDLINEWALK_H

#include <cstdint>

#include "pathing/data/PathingTerrain.h"

/*
===============================================================================

	GridLineWalk

	Visits in order every grid cell a segment in the (x, y) plane passes
	through, handing each 0-based cell to the test, and stops at the first
	cell refused. The cell of a coordinate v is trunc( v / cell size ). A
	corner crossing steps diagonally without visiting the two side cells.

===============================================================================
*/

typedef bool ( *gridCellTest_t )( int32_t cellX, int32_t cellY, int32_t weight, void *context );

class GridLineWalk {
public:
	// True when every visited cell passed; false at the first refused cell.
	static bool Walk( float x0, float y0, float x1, float y1, float cellWidth, float cellHeight,
					  gridCellTest_t test, void *context );
	// Cells firstX .. lastX of row y (stepping down when lastX is smaller).
	static bool WalkRow( int32_t firstX, int32_t lastX, int32_t y, gridCellTest_t test, void *context );
	// Cells firstY .. lastY of column x.
	static bool WalkColumn( int32_t firstY, int32_t lastY, int32_t x, gridCellTest_t test, void *context );
	// Walk with the test called in place: test( cellX, cellY ) -> bool.
	template <typename Test>
	static bool WalkCells( float x0, float y0, float x1, float y1, float cellWidth, float cellHeight, Test &&test );

private:
	static float Abs( float v ) { return v < 0.0f ? -v : v; }
	// The walk along the major axis a (minor axis b); cells are handed over as (a, b).
	template <typename Test>
	static bool MajorWalk( float a0, float b0, float a1, float b1, float sizeA, float sizeB, Test &test );
};

template <typename Test>
bool GridLineWalk::WalkCells( float x0, float y0, float x1, float y1, float cellWidth, float cellHeight, Test &&test ) {
	if ( Abs( x1 - x0 ) > Abs( y1 - y0 ) ) {
		return MajorWalk( x0, y0, x1, y1, cellWidth, cellHeight, test );
	}
	// the y-major walk runs the x-major one with the axes exchanged
	auto swapped = [&test]( int32_t a, int32_t b ) { return test( b, a ); };
	return MajorWalk( y0, x0, y1, x1, cellHeight, cellWidth, swapped );
}

template <typename Test>
bool GridLineWalk::MajorWalk( float a0, float b0, float a1, float b1, float sizeA, float sizeB, Test &test ) {
	const int32_t ca0 = TruncateToInt( a0 / sizeA );
	const int32_t cb0 = TruncateToInt( b0 / sizeB );
	const int32_t ca1 = TruncateToInt( a1 / sizeA );
	const int32_t cb1 = TruncateToInt( b1 / sizeB );
	if ( cb0 == cb1 ) {
		const int32_t step = ca1 < ca0 ? -1 : 1;
		for ( int32_t a = ca0;; a += step ) {
			if ( !test( a, cb0 ) ) {
				return false;
			}
			if ( a == ca1 ) {
				return true;
			}
		}
	}
	const float da = a1 - a0;
	const float db = b1 - b0;
	const float inverse = Abs( 1.0f / da );
	const float span = Abs( db );
	int32_t		stepA, stepB;
	float		distA, fill;
	if ( da > 0.0f ) {
		stepA = 1;
		distA = static_cast<float>( ca0 + 1 ) * sizeA - a0;
	} else {
		stepA = -1;
		distA = a0 - static_cast<float>( ca0 ) * sizeA;
	}
	if ( db > 0.0f ) {
		stepB = 1;
		fill = b0 - static_cast<float>( cb0 ) * sizeB;
	} else {
		stepB = -1;
		fill = static_cast<float>( cb0 + 1 ) * sizeB - b0;
	}
	const float firstAdvance = span * distA * inverse;
	const float advance = span * sizeA * inverse;
	int32_t		ca = ca0;
	int32_t		cb = cb0;
	float		travelled = 0.0f;
	float		next = firstAdvance;
	// Each iteration leaves at least one cell behind; the bound keeps degenerate input from looping.
	int64_t		guard = 4 + ( static_cast<int64_t>( ca1 ) - ca0 ) * ( ca1 > ca0 ? 1 : -1 ) +
					( static_cast<int64_t>( cb1 ) - cb0 ) * ( cb1 > cb0 ? 1 : -1 );
	while ( travelled < span && guard-- > 0 ) {
		travelled += next;
		fill += next;
		if ( travelled > span ) {
			fill -= travelled - span;
			travelled = span;
		}
		next = advance;
		if ( !test( ca, cb ) ) {
			return false;
		}
		if ( ca == ca1 && cb == cb1 ) {
			return true;
		}
		if ( fill == sizeB ) {
			ca += stepA;
			cb += stepB;
			fill -= sizeB;
		} else if ( fill > sizeB ) {
			cb += stepB;
			if ( !test( ca, cb ) ) {
				return false;
			}
			if ( ca == ca1 && cb == cb1 ) {
				return true;
			}
			ca += stepA;
			fill -= sizeB;
		} else {
			ca += stepA;
		}
	}
	return true;
}

#endif
