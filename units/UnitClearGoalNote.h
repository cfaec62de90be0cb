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
// True while the open note holds a point for unit bit for bit equal to point; the note is not spent. A point found
// clear stands on walkable ground under no building where no obstacle lies over it, so the walk's own walkability
// test of that goal answers true there.
bool IsClearGoalNoted( const Unit *unit, const Q_Vector &point );

#endif
