#ifndef WORLD_LEVEL_H
#define WORLD_LEVEL_H

class Q_Terrain;

/*
===============================================================================

	Level

	The loaded level. Unload frees everything the level created; it runs at
	game end and at shutdown and is safe when no level is loaded.

===============================================================================
*/

class Level {
public:
	Level() : loaded( false ) {}

	// Frees everything the level created.
	void Unload();
	bool IsLoaded() const { return loaded; }

private:
	bool loaded;
};

extern Level g_Level;

// The level's terrain; null while no level holds one.
extern Q_Terrain *g_LevelTerrain;

#endif
