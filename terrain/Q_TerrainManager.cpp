/*
 * Tracks only whether the manager is set up: Init raises the flag, Kill lowers it.
 */
#include "terrain/Q_TerrainManager.h"

Q_TerrainManager g_TerrainManager;

/*
================
Q_TerrainManager::Init
================
*/
bool Q_TerrainManager::Init() {
	initialised = true;
	return true;
}

/*
================
Q_TerrainManager::Kill
================
*/
void Q_TerrainManager::Kill() {
	initialised = false;
}
