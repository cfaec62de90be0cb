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

/*
================
VisualBuildingManager::CreateForBuilding
================
*/
VisualBuilding *VisualBuildingManager::CreateForBuilding( Building * ) {
	return nullptr;
}

/*
================
VisualBuildingManager::Release
================
*/
void VisualBuildingManager::Release( VisualBuilding * ) {}

/*
================
VisualBuildingManager::SetTransform
================
*/
void VisualBuildingManager::SetTransform( VisualBuilding *, const Q_Vector &, const Q_Quaternion & ) {}

/*
================
VisualBuildingManager::StaysRemembered
================
*/
bool VisualBuildingManager::StaysRemembered( const VisualBuilding * ) const {
	return false;
}

/*
================
VisualBuildingManager::DetachBuilding
================
*/
void VisualBuildingManager::DetachBuilding( VisualBuilding * ) {}
