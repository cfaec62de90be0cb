#ifndef UNITS_UNITCLEARGOALNOTE_H
#define UNITS_UNITCLEARGOALNOTE_H

#include "base/Q_Vector.h"

class Unit;

// The clear-goal note of one order step. While it is open for a unit, a point the unit's order has just found
// clear with mask 47 (which covers the 39 of the path goal test) spares that test in the walk that follows,
// when the unit's path ends exactly there. The order step closes the note; a walk takes it at most once.
void OpenClearGoalNote( const Unit *unit );
void NoteClearGoal( const Unit *unit, const Q_Vector &point );
void CloseClearGoalNote();

#endif
