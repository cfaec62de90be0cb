#ifndef PATHING_PLACEMENTQUERIES_H
#define PATHING_PLACEMENTQUERIES_H

#include <cstdint>

#include "base/Q_Vector.h"

// The walker ground test: the position is walkable ground and clear.
bool	IsGroundFree( const Q_Vector &position );
// The handle of a building standing at the point, -1 when none.
int32_t FindBuildingAt( const Q_Vector &point );

#endif
