#include "buildings/VisualBuildingManager.h"

VisualBuildingManager g_VisualBuildingManager;

/*
================
VisualBuildingManager::Init
================
*/
bool VisualBuildingManager::Init() {
	initialised = true;
	return true;
}

/*
================
VisualBuildingManager::Kill
================
*/
void VisualBuildingManager::Kill() {
	initialised = false;
}
