#ifndef BUILDINGS_BUILDINGPROJECTILESERVICES_H
#define BUILDINGS_BUILDINGPROJECTILESERVICES_H

// Fills (or clears) the building entries of the projectile services (hit boxes, invulnerability, damage)
// from the building pool; the manager's Init and Kill call these.
void InstallBuildingProjectileServices();
void RemoveBuildingProjectileServices();

#endif
