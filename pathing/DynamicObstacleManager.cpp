#include "pathing/DynamicObstacleManager.h"

DynamicObstacleManager g_DynamicObstacleManager;

/*
================
DynamicObstacleManager::Init
================
*/
bool DynamicObstacleManager::Init() {
	initialised = true;
	return true;
}

/*
================
DynamicObstacleManager::Kill
================
*/
void DynamicObstacleManager::Kill() {
	initialised = false;
}
