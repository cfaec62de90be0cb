#include "pathing/TileGridSet.h"

TileGridSet g_TileGridSet;

/*
================
TileGridSet::Init
================
*/
bool TileGridSet::Init() {
	initialised = true;
	return true;
}

/*
================
TileGridSet::Kill
================
*/
void TileGridSet::Kill() {
	initialised = false;
}
