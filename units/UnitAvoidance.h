#ifndef UNITS_UNITAVOIDANCE_H
#define UNITS_UNITAVOIDANCE_H

#include "base/Q_OrientedBox.h"

// Q_OrientedBox::IntersectSegment2D for a box of identity orientation (a unit's proximity box), with the same
// arithmetic and so the same answer: turning by the identity leaves every coordinate as it is.
bool LegCrossesUnrotatedBox( const Q_Point &a, const Q_Point &b, const Q_OrientedBox &box );

// ArcCos( d ) > 0.7853982f for d in (-1, 1), as a comparison of the cosine: the same answer for every such float,
// rounding to nearest and toward zero alike (checked over all of them against this machine's arc cosine).
inline bool BeyondQuarterTurn( float d ) {
	return d < 0x1.6a09e6p-1f;
}

#endif
