#include "pathing/StaticObstacleManager.h"

StaticObstacleManager g_StaticObstacleManager;

/*
================
StaticObstacleManager::Init
================
*/
bool StaticObstacleManager::Init() {
	initialised = true;
	return true;
}

/*
================
StaticObstacleManager::Kill
================
*/
void StaticObstacleManager::Kill() {
	initialised = false;
}
