#ifndef PATHING_DETOURBUILDER_H
#define PATHING_DETOURBUILDER_H

#include <cstdint>

#include "base/Q_Vector.h"

class Path;
class Waypoint;

/*
===============================================================================

	DetourBuilder

	Detours around clusters of stationary units and buildings. Until the
	clusters exist no segment counts as free of them, no blocked segment can
	be mended and no cluster is current.

===============================================================================
*/

class DetourBuilder {
public:
	static bool IsSegmentFree( const Q_Vector &from, const Waypoint &waypoint );
	static bool HandleBlockedSegment( const Q_Vector &from, Path &path );
	// The owner (0 unit, 1 building) still has a cluster with this signature.
	static bool IsClusterCurrent( int32_t ownerKind, int32_t ownerHandle, uint32_t signature );
};

#endif
