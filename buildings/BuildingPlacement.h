#ifndef BUILDINGS_BUILDINGPLACEMENT_H
#define BUILDINGS_BUILDINGPLACEMENT_H

// Fills the building entry of the placement queries from the building pool; the manager's Init and Kill call
// these.
void InstallBuildingPlacementServices();
void RemoveBuildingPlacementServices();

#endif
