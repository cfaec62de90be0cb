#ifndef PATHING_TILEGRIDSET_H
#define PATHING_TILEGRIDSET_H

#include <cstdint>

class TileGrid;

/*
===============================================================================

	TileGridSet

	The tile grids of both path categories, created empty at start-up and
	deleted at shutdown; each game sizes them to the terrain.

===============================================================================
*/

class TileGridSet {
public:
	// Creates both grids empty; true.
	bool	  Init();
	// Deletes both grids; safe when not set up.
	void	  Kill();
	bool	  IsInitialised() const { return initialised; }
	// The grid of a path category, null when none.
	TileGrid *GetGrid( int32_t category ) const;

private:
	TileGrid *grids[2] = { nullptr, nullptr };
	bool	  initialised = false;
};

extern TileGridSet g_TileGridSet;

#endif
