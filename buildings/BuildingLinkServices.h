#ifndef BUILDINGS_BUILDINGLINKSERVICES_H
#define BUILDINGS_BUILDINGLINKSERVICES_H

// The buildings' entries of the units' link services: work slots, the searches' view of a building, the
// unit generators' building search and the conversion of a player's buildings. The building manager
// installs them at Init and removes them at Kill.
void InstallBuildingLinkServices();
void RemoveBuildingLinkServices();

#endif
