#ifndef PATHING_TILEGRIDSET_H
#define PATHING_TILEGRIDSET_H

/*
===============================================================================

	TileGridSet

	The set-up state of the tile grids. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class TileGridSet {
public:
	TileGridSet() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern TileGridSet g_TileGridSet;

#endif
