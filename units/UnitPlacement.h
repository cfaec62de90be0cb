#ifndef UNITS_UNITPLACEMENT_H
#define UNITS_UNITPLACEMENT_H

#include "base/Q_Vector.h"

class Unit;

// Fills (or clears) the placement queries' unit entry with the unit manager's pool.
void InstallUnitPlacementServices();
void RemoveUnitPlacementServices();

// Moves the unit to a clear spot within the outer radius of the position (onto an obstacle top when the spot
// lies on one); false, the unit unmoved, when none.
bool PlaceUnitNearPosition( Unit &unit, const Q_Vector &position, float outerRadius );

#endif
