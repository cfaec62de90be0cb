#include "pathing/PlacementQueries.h"

#include "pathing/PathManager.h"

/*
================
IsGroundFree
================
*/
bool IsGroundFree( const Q_Vector &position ) {
	return g_PathManager != nullptr && g_PathManager->IsGroundPositionWalkable( position );
}

/*
================
FindBuildingAt
================
*/
int32_t FindBuildingAt( const Q_Vector & ) {
	return -1;
}
