#ifndef BUILDINGS_CATAPULTGAMESTEPS_H
#define BUILDINGS_CATAPULTGAMESTEPS_H

// The catapults' pass in the simulation step's catapult slot.
bool RegisterCatapultSteps();
void UnregisterCatapultSteps();

#endif
