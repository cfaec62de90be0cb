#include "world/Level.h"

Level	   g_Level;
Q_Terrain *g_LevelTerrain = nullptr;

/*
================
Level::Unload
================
*/
void Level::Unload() {
	loaded = false;
}
