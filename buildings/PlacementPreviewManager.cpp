/*
 * Records only whether the placement previews are set up: Init sets one flag and Kill clears it.
 */
#include "buildings/PlacementPreviewManager.h"

PlacementPreviewManager g_PlacementPreviewManager;

/*
================
PlacementPreviewManager::Init
================
*/
bool PlacementPreviewManager::Init() {
	initialised = true;
	return true;
}

/*
================
PlacementPreviewManager::Kill
================
*/
void PlacementPreviewManager::Kill() {
	initialised = false;
}
