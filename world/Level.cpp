#include "world/Level.h"

Level g_Level;

/*
================
Level::Unload
================
*/
void Level::Unload() {
	loaded = false;
}
