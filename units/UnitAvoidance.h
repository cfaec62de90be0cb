#ifndef UNITS_UNITAVOIDANCE_H
#define UNITS_UNITAVOIDANCE_H

#include "base/Q_OrientedBox.h"

// Q_OrientedBox::IntersectSegment2D for a box of identity orientation (a unit's proximity box), with the same
// arithmetic and so the same answer: turning by the identity leaves every coordinate as it is.
bool LegCrossesUnrotatedBox( const Q_Point &a, const Q_Point &b, const Q_OrientedBox &box );

#endif
