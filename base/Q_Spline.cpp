#include "base/Q_Spline.h"

/*
================
SplineBasis
================
*/
Q_HermiteBasis SplineBasis( float t ) {
	const float	   t2 = t * t;
	const float	   t3 = t2 * t;
	Q_HermiteBasis b;
	b.h00 = ( 2.0f * t3 - 3.0f * t2 ) + 1.0f;
	b.h01 = 3.0f * t2 - 2.0f * t3;
	b.h10 = ( t3 - 2.0f * t2 ) + t;
	b.h11 = t3 - t2;
	return b;
}

/*
================
SplineSegment

s clamped to 0..count - 1; d = floor( s ), the last segment at the end; t = s - d clamped to 0..1.
================
*/
void SplineSegment( float s, uint32_t count, uint32_t &d, float &t ) {
	const float last = (float)( count - 1 );
	s = ClampFloat( s, 0.0f, last );
	if ( !( s >= 0.0f ) ) {
		s = 0.0f; // NaN
	}
	d = (uint32_t)FloorFloat( s );
	if ( d + 1 >= count ) {
		d = count - 2;
	}
	t = ClampFloat( s - (float)d, 0.0f, 1.0f );
}

/*
================
SplineEqualShareParameter

The first segment i whose running share reaches u; s = i + ( u - i * step ) / step.
================
*/
float SplineEqualShareParameter( float u, uint32_t count ) {
	u = ClampFloat( u, 0.0f, 1.0f );
	const uint32_t m = count - 1;
	const float	   step = 1.0f / (float)m;
	float		   sum = 0.0f;
	uint32_t	   i = 0;
	for ( ; i < m; i++ ) {
		sum += step;
		if ( u <= sum ) {
			break;
		}
	}
	if ( i > count - 2 ) {
		i = count - 2;
	}
	return (float)i + ( u - (float)i * step ) / step;
}
