#ifndef UNITS_UNITFOOTPRINTREACH_H
#define UNITS_UNITFOOTPRINTREACH_H

#include <cmath>

#include "base/Q_OrientedBox.h"

/*
================
OutsideFootprintReach

True only where ContainsPoint2D( x, y, 0, false ) is false: a box turned about z alone by a quaternion of
squared length n within 1 -+ 0.01 moves its corners by a similarity of scale below 1.02, so every corner
lies within 1.02 times the half diagonal of the centre (plus the transform's rounding); a point farther
than that with a margin is outside the (rectangular) footprint by more than the edge products' rounding,
and one of them is negative. Boxes with tilt, tiny or huge extents, or values that are not numbers, go to
the exact test.
================
*/
inline bool OutsideFootprintReach( const Q_OrientedBox &box, float x, float y ) {
	const Q_Quaternion &q = box.orientation;
	const float			hx = box.extents.x;
	const float			hy = box.extents.y;
	if ( q.x != 0.0f || q.y != 0.0f || !( hx >= 0.01f && hx <= 1e4f ) || !( hy >= 0.01f && hy <= 1e4f ) ) {
		return false;
	}
	const float n = q.w * q.w + q.z * q.z;
	if ( !( n > 0.99f && n < 1.01f ) ) {
		return false;
	}
	const float cx = box.center.x;
	const float cy = box.center.y;
	if ( !( fabsf( cx ) < 1e6f && fabsf( cy ) < 1e6f ) ) {
		return false;
	}
	const float dx = x - cx;
	const float dy = y - cy;
	const float reach = sqrtf( hx * hx + hy * hy ) * 1.03f + 0.01f + 1e-5f * ( fabsf( cx ) + fabsf( cy ) );
	return dx * dx + dy * dy > reach * reach;
}

#endif
