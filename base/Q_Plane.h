#ifndef QZ_BASE_Q_PLANE_H
#define QZ_BASE_Q_PLANE_H

#include "base/Q_Ray.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Q_Plane

	A normal and a distance d with n . p + d = 0 on the plane; the signed
	distance of a point is n . p + d (a true distance for a unit normal). The
	normal's w is carried along. A plane through repeated points is the zero
	plane; a ray parallel to a plane, or starting on it, misses it.

===============================================================================
*/

class Q_Plane {
public:
	Q_Vector normal;
	float	 distance;

	Q_Plane(); // normal ( 0, 0, 0, 1 ), d 0

	void Clear();													 // normal x, y, z and d 0, w kept
	void SetFromNormalPoint( const Q_Vector &n, const Q_Vector &p ); // normal copied whole

	// Plane of a, b, c with the normal ( b - a ) x ( c - a ) normalised; zero plane for repeated points.
	void SetFromTriangle( const Q_Vector &a, const Q_Vector &b, const Q_Vector &c );

	float	  DistanceToPoint( const Q_Vector &p ) const;
	float	  GetHeightAt( float x, float y ) const; // z of the plane over ( x, y ); 0 when n.z is 0
	Q_Vector &ReflectPoint( Q_Vector &p ) const;	 // mirrors x, y, z of p in place

	// Crossing of the ray with t > 0 (out.w = dir.w); false when parallel or behind.
	bool IntersectRay( const Q_Vector &origin, const Q_Vector &dir, Q_Vector &out ) const;
	bool IntersectRay( const Q_Ray &ray, Q_Vector &out ) const;
	// Crossing of the segment: true when the plane lies after the start and not after the end.
	bool IntersectSegment( const Q_LineSegment &s, Q_Vector &out ) const;
};

inline Q_Plane::Q_Plane() : distance( 0.0f ) {}

inline float Q_Plane::DistanceToPoint( const Q_Vector &p ) const {
	return ( ( p.z * normal.z + p.y * normal.y ) + p.x * normal.x ) + distance;
}

#endif
