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

/*
================
StaticObstacleManager::FindSurfaceTriangle
================
*/
CollisionTriangle *StaticObstacleManager::FindSurfaceTriangle( int32_t, const Q_Vector &, uint32_t ) const {
	return nullptr;
}

/*
================
StaticObstacleManager::FindObstacleAt
================
*/
StaticObstacle *StaticObstacleManager::FindObstacleAt( const Q_Vector &, uint32_t ) const {
	return nullptr;
}
