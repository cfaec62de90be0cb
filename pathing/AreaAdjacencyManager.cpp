/*
 * Keeps one set-up flag for each of two global managers, raised by Init and lowered by Kill.
 */
#include "pathing/AreaAdjacencyManager.h"

AreaAdjacencyManager g_AreaAdjacencyManagers[2];

/*
================
AreaAdjacencyManager::Init
================
*/
bool AreaAdjacencyManager::Init() {
	initialised = true;
	return true;
}

/*
================
AreaAdjacencyManager::Kill
================
*/
void AreaAdjacencyManager::Kill() {
	initialised = false;
}
