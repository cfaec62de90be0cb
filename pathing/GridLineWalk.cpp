/*
 * Runs a callback over grid cells in order and stops with false at the first cell it refuses. Walk
 * binds callback and context into a lambda for the WalkCells template, while the row and column
 * walks loop themselves.
 */
#include "pathing/GridLineWalk.h"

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
		// Compared after the test, so lastX is tested too and firstX == lastX tests one cell.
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
	return WalkCells( x0, y0, x1, y1, cellWidth, cellHeight,
					  [test, context]( int32_t x, int32_t y ) { return test( x, y, 1, context ); } );
}
