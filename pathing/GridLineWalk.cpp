#include "pathing/GridLineWalk.h"

#include "pathing/data/PathingTerrain.h"

namespace {

struct SwappedTest {
	gridCellTest_t test;
	void		  *context;
};

// The y-major walk runs the x-major one with the axes exchanged; this puts them back for the caller's test.
bool SwapAxes( int32_t a, int32_t b, int32_t weight, void *context ) {
	const SwappedTest *swapped = static_cast<const SwappedTest *>( context );
	return swapped->test( b, a, weight, swapped->context );
}

float Abs( float v ) {
	return v < 0.0f ? -v : v;
}

// The walk along the major axis a (minor axis b); cells are handed over as (a, b).
bool MajorWalk( float a0, float b0, float a1, float b1, float sizeA, float sizeB, gridCellTest_t test, void *context ) {
	const int32_t ca0 = TruncateToInt( a0 / sizeA );
	const int32_t cb0 = TruncateToInt( b0 / sizeB );
	const int32_t ca1 = TruncateToInt( a1 / sizeA );
	const int32_t cb1 = TruncateToInt( b1 / sizeB );
	if ( cb0 == cb1 ) {
		return GridLineWalk::WalkRow( ca0, ca1, cb0, test, context );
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
		if ( fill == sizeB ) {
			if ( !test( ca, cb, 1, context ) ) {
				return false;
			}
			if ( ca == ca1 && cb == cb1 ) {
				return true;
			}
			ca += stepA;
			cb += stepB;
			fill -= sizeB;
		} else if ( fill > sizeB ) {
			if ( !test( ca, cb, 1, context ) ) {
				return false;
			}
			if ( ca == ca1 && cb == cb1 ) {
				return true;
			}
			cb += stepB;
			if ( !test( ca, cb, 1, context ) ) {
				return false;
			}
			if ( ca == ca1 && cb == cb1 ) {
				return true;
			}
			ca += stepA;
			fill -= sizeB;
		} else {
			if ( !test( ca, cb, 1, context ) ) {
				return false;
			}
			if ( ca == ca1 && cb == cb1 ) {
				return true;
			}
			ca += stepA;
		}
	}
	return true;
}

} // namespace

/*
================
GridLineWalk::WalkRow
================
*/
bool GridLineWalk::WalkRow( int32_t firstX, int32_t lastX, int32_t y, gridCellTest_t test, void *context ) {
	const int32_t step = lastX < firstX ? -1 : 1;
	for ( int32_t x = firstX;; x += step ) {
		if ( !test( x, y, 1, context ) ) {
			return false;
		}
		if ( x == lastX ) {
			return true;
		}
	}
}

/*
================
GridLineWalk::WalkColumn
================
*/
bool GridLineWalk::WalkColumn( int32_t firstY, int32_t lastY, int32_t x, gridCellTest_t test, void *context ) {
	const int32_t step = lastY < firstY ? -1 : 1;
	for ( int32_t y = firstY;; y += step ) {
		if ( !test( x, y, 1, context ) ) {
			return false;
		}
		if ( y == lastY ) {
			return true;
		}
	}
}

/*
================
GridLineWalk::Walk
================
*/
bool GridLineWalk::Walk( float x0, float y0, float x1, float y1, float cellWidth, float cellHeight, gridCellTest_t test,
						 void *context ) {
	if ( Abs( x1 - x0 ) > Abs( y1 - y0 ) ) {
		return MajorWalk( x0, y0, x1, y1, cellWidth, cellHeight, test, context );
	}
	SwappedTest swapped = { test, context };
	return MajorWalk( y0, x0, y1, x1, cellHeight, cellWidth, SwapAxes, &swapped );
}
