#ifndef BUILDINGS_BUILDINGGAMESTEPS_H
#define BUILDINGS_BUILDINGGAMESTEPS_H

// The building pass in the simulation step's buildings slot, with its sync record.
bool RegisterBuildingSteps();
void UnregisterBuildingSteps();

// The level's buildings at game start (placed over the level terrain) and the buildings' terrain and map-object
// services over the level; Unbind clears what Bind set.
void BindLevelBuildings();
void UnbindLevelBuildings();

#endif
