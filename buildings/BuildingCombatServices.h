#ifndef BUILDINGS_BUILDINGCOMBATSERVICES_H
#define BUILDINGS_BUILDINGCOMBATSERVICES_H

// Fills (or clears) the building entries of the unit services that combat and detection read, from the
// building pool; the manager's Init and Kill call these.
void InstallBuildingCombatServices();
void RemoveBuildingCombatServices();

#endif
