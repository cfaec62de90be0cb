#include "buildings/BuildingManager.h"

BuildingManager g_BuildingManager;

/*
================
BuildingManager::Init
================
*/
bool BuildingManager::Init() {
	initialised = true;
	return true;
}

/*
================
BuildingManager::Kill
================
*/
void BuildingManager::Kill() {
	initialised = false;
}
