#ifndef PATHING_OBSTACLEHITS_H
#define PATHING_OBSTACLEHITS_H

#include <cstdint>

#include "base/Q_OrientedBox.h"
#include "base/Q_Rect.h"

class ProximityIndex;

/*
===============================================================================

	ObstacleHits

	The slots an obstacle index reports for a rectangle or a point, collected
	in query order before they are looked at, so that the callers may query
	the same index again while they walk the hits.

===============================================================================
*/

struct ObstacleHits {
	static constexpr uint32_t CAPACITY = 1024;

	uint32_t slots[CAPACITY];
	uint32_t count = 0;

	void QueryRect( ProximityIndex &index, const Q_Rect &r );
	void QueryPoint( ProximityIndex &index, float x, float y );
	// The live unit (building) under hit i; false when none.
	bool ResolveUnit( uint32_t i, uint32_t &handle ) const;
	bool ResolveBuilding( uint32_t i, uint32_t &handle ) const;
};

inline float AbsFloat( float v ) {
	return v < 0.0f ? -v : v;
}
inline float MinFloat( float a, float b ) {
	return b < a ? b : a;
}
inline float MaxFloat( float a, float b ) {
	return a < b ? b : a;
}

// The segment meets the box's ground footprint (tolerance 0.002); hit = where it enters.
inline bool BoxMeetsSegment2D( const Q_OrientedBox &box, const Q_Point &a, const Q_Point &b, Q_Point &hit ) {
	return box.IntersectSegment2D( a, b, hit );
}

#endif
