#ifndef PATHING_GRIDLINEWALK_H
#define PATHING_GRIDLINEWALK_H

#include <cstdint>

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
};

#endif
