#ifndef TERRAIN_Q_TERRAINMANAGER_H
#define TERRAIN_Q_TERRAINMANAGER_H

/*
===============================================================================

	Q_TerrainManager

	The set-up state of the list of terrains. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class Q_TerrainManager {
public:
	Q_TerrainManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern Q_TerrainManager g_TerrainManager;

#endif
