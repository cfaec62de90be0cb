#ifndef UNITS_UNITLINKEDSYSTEMS_H
#define UNITS_UNITLINKEDSYSTEMS_H

#include <cstdint>

class StateHash;
class Unit;

/*
===============================================================================

	The units' game-wide helpers in a running game

	The level spawners and the script unit generators join the simulation
	step at their slots and the units' part of the state hash; the scripts'
	conversion and type calls come here.

===============================================================================
*/

// The generators' and the spawners' steps; false when either slot is taken (nothing is registered then).
bool RegisterSpawnerAndGeneratorSteps();
void UnregisterSpawnerAndGeneratorSteps();
// The steps, and at game start the spawners from the level's script data and the generators set up.
void BindUnitLinkedSystems();
void UnbindUnitLinkedSystems();

// Spawners per kind, then the generators in active-list order.
void AddLinkedSystemsToStateHash( StateHash &hash );

// Script calls: every unit of from (in its list order) and every building of from become to's.
void ConvertPlayer( int32_t from, int32_t to );
void UnitMorphUnit( Unit *unit, int32_t type, int32_t player );
void UnitChangePlayer( Unit *unit, int32_t player );
void UnitSetTypeEnabled( int32_t type, bool enabled );
void EnableBuildingTypeGood( int32_t buildingType, bool enabled );
void EnableBuildingTypeEvil( int32_t buildingType, bool enabled );

#endif
