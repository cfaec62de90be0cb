#ifndef UNITS_UNITGAMESTEPS_H
#define UNITS_UNITGAMESTEPS_H

#include <cstdint>

#include "world/FogOfWar.h"

/*
===============================================================================

	The unit manager in a running game

	RegisterUnitSteps puts the unit manager's step at the simulation's unit
	slot and its sync data at the sync pass. UnitFogSightSource hands the fog
	of war every living unit of a slot and resolves the handles of its unit
	lists; the slot's own list is walked, so the sight is the same on every
	machine.

===============================================================================
*/

// The unit step and the sync pass; false when either slot is taken (nothing is registered then).
bool RegisterUnitSteps();
void UnregisterUnitSteps();

class UnitFogSightSource : public FogSightSource {
public:
	void				   ForEachUnit( int32_t slot, FogSightVisitor &visitor ) override;
	const FootprintObject *ResolveUnit( ObjectHandle handle ) override;
};

#endif
