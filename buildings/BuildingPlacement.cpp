#include "buildings/BuildingPlacement.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "pathing/PlacementQueries.h"

/*
================
GetBuildingFootprint

The footprint box of the live building in a pool slot, the building's height and handle; false for a free
slot, a slot outside the pool or a building whose model has no footprint.
================
*/
static bool GetBuildingFootprint( uint32_t id, Q_OrientedBox &box, float &z, uint32_t &handle ) {
	if ( !g_BuildingManager.IsInitialised() || id >= BuildingManager::POOL_SIZE ) {
		return false;
	}
	const Building *b = g_BuildingManager.GetBuilding( id );
	if ( b == nullptr || b->IsReleased() || b->GetHandle().IsNone() || !b->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, box ) ) {
		return false;
	}
	z = b->position.z;
	handle = b->GetHandle().word;
	return true;
}

void InstallBuildingPlacementServices() {
	g_PlacementServices.getBuildingFootprint = GetBuildingFootprint;
}

void RemoveBuildingPlacementServices() {
	if ( g_PlacementServices.getBuildingFootprint == GetBuildingFootprint ) {
		g_PlacementServices.getBuildingFootprint = nullptr;
	}
}
