#ifndef BUILDINGS_BUILDINGSUPPORTSERVICES_H
#define BUILDINGS_BUILDINGSUPPORTSERVICES_H

// The buildings' entries of g_SupportOrderServices: building costs, a live building of a type at a site and
// the warpost model's reach. The building manager installs them while it is set up.
void InstallBuildingSupportServices();
void RemoveBuildingSupportServices();

#endif
