#ifndef BUILDINGS_BUILDINGGAMESTEPS_H
#define BUILDINGS_BUILDINGGAMESTEPS_H

// The building pass in the simulation step's buildings slot, with its sync record.
bool RegisterBuildingSteps();
void UnregisterBuildingSteps();

#endif
