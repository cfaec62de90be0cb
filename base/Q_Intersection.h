#ifndef QZ_BASE_Q_INTERSECTION_H
#define QZ_BASE_Q_INTERSECTION_H

#include "base/Q_Plane.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Segment, triangle, sphere and aligned-box tests

	A triangle is three corners c0, c1, c2; where a test needs its plane the
	caller passes one whose normal is ( c1 - c0 ) x ( c2 - c0 ) normalised
	(Q_Plane::SetFromTriangle). A sphere is a centre and a radius. Degenerate
	input gives false, never a fault: a zero normal or repeated corners, a ray
	parallel to the plane, a segment of zero length.

===============================================================================
*/

// True when p (taken to lie in the plane) is inside every edge: ( b - a ) x ( p - a ) . n >= -tol.
bool PointInTriangle( const Q_Vector &p, const Q_Vector &c0, const Q_Vector &c1, const Q_Vector &c2,
					  const Q_Vector &normal, float tolerance );
// Crossing of the ray (t >= 0) with the plane, inside the triangle with tolerance 0.002;
// out holds the plane crossing even when the answer is false.
bool IntersectRayTriangle( const Q_Ray &ray, const Q_Vector &c0, const Q_Vector &c1, const Q_Vector &c2,
						   const Q_Plane &plane, Q_Vector &out );
// Crossing of the segment from a to b with the plane, inside the triangle (tolerance 0.002).
bool IntersectSegmentTriangle( const Q_Vector &a, const Q_Vector &b, const Q_Vector &c0, const Q_Vector &c1,
							   const Q_Vector &c2, const Q_Plane &plane, Q_Vector &out );
// True when the triangle's point closest to the centre (written to out) is nearer than the radius.
bool SphereTouchesTriangle( const Q_Vector &c0, const Q_Vector &c1, const Q_Vector &c2,
							const Q_Vector &center, float radius, Q_Vector &out );

// Largest distance from the centre to a point; 0 for no points.
float MaxPointDistance( const Q_Vector *points, int count, const Q_Vector &center );
// The same over every point moved by -h and by +h in z.
float MaxPointDistanceVertical( const Q_Vector *points, int count, const Q_Vector &center, float h );
// Grows the sphere ( center, radius ) to enclose ( otherCenter, otherRadius ).
void  MergeSpheres( Q_Vector &center, float &radius, const Q_Vector &otherCenter, float otherRadius );

bool AlignedBoxesOverlap( const Q_AlignedBox &a, const Q_AlignedBox &b ); // bounds included

// Entry point of the ray into the box (the origin when it starts inside), within 0.005;
// false when the box lies behind. distance, when given, receives the ray parameter.
bool IntersectRayAlignedBox( const Q_Ray &ray, const Q_AlignedBox &box, Q_Vector &out, float *distance = nullptr );
// The ray from a towards b enters the box no farther than |b - a|; false for a = b.
bool IntersectSegmentAlignedBox( const Q_Vector &a, const Q_Vector &b, const Q_AlignedBox &box, Q_Vector &out );

#endif
