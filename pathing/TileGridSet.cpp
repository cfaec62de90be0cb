/*
 * Owns the two tile grids, for categories 0 and 1. Init deletes an earlier pair before creating
 * empty ones, and a lookup outside the range or before Init gives null.
 */
#include "pathing/TileGridSet.h"

#include "pathing/TileGrid.h"

TileGridSet g_TileGridSet;

/*
================
TileGridSet::Init
================
*/
bool TileGridSet::Init() {
	Kill();
	grids[0] = new TileGrid;
	grids[1] = new TileGrid;
	initialised = true;
	return true;
}

/*
================
TileGridSet::Kill
================
*/
void TileGridSet::Kill() {
	delete grids[0];
	delete grids[1];
	grids[0] = grids[1] = nullptr;
	initialised = false;
}

/*
================
TileGridSet::GetGrid
================
*/
TileGrid *TileGridSet::GetGrid( int32_t category ) const {
	return category >= 0 && category < 2 ? grids[category] : nullptr;
}
