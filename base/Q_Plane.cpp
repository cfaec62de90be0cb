#include "base/Q_Plane.h"

void Q_Plane::Clear() {
	normal.Set( 0.0f, 0.0f, 0.0f );
	distance = 0.0f;
}

/*
================
Q_Plane::SetFromNormalPoint

normal = n (all four), d = -( n . p ).
================
*/
void Q_Plane::SetFromNormalPoint( const Q_Vector &n, const Q_Vector &p ) {
	normal = n;
	distance = -( ( n.z * p.z + n.y * p.y ) + n.x * p.x );
}

/*
================
Q_Plane::SetFromTriangle

Zero plane when two points are equal; collinear points give a zero normal through a.
================
*/
void Q_Plane::SetFromTriangle( const Q_Vector &a, const Q_Vector &b, const Q_Vector &c ) {
	if ( !( a != b ) || !( a != c ) || !( b != c ) ) {
		Clear();
		return;
	}
	Q_Vector n = ( b - a ).Cross( c - a );
	n.FastNormalize();
	SetFromNormalPoint( n, a );
}

float Q_Plane::GetHeightAt( float x, float y ) const {
	if ( normal.z == 0.0f ) {
		return 0.0f;
	}
	return -( ( y * normal.y + x * normal.x ) + distance ) / normal.z;
}

Q_Vector &Q_Plane::ReflectPoint( Q_Vector &p ) const {
	const float s = ( ( p.y * normal.y + p.x * normal.x ) + normal.z * p.z ) + distance;
	p.x = p.x + 2.0f * ( s * -normal.x );
	p.y = p.y + 2.0f * ( s * -normal.y );
	p.z = p.z + 2.0f * ( s * -normal.z );
	return p;
}

/*
================
Q_Plane::IntersectRay

t = -( n . o + d ) / ( n . dir ); false when n . dir is 0 or t <= 0; out = o + t dir, out.w = dir.w.
================
*/
bool Q_Plane::IntersectRay( const Q_Vector &o, const Q_Vector &dir, Q_Vector &out ) const {
	const float e = ( dir.z * normal.z + dir.y * normal.y ) + dir.x * normal.x;
	if ( e == 0.0f ) {
		return false;
	}
	const float t = -( ( ( normal.x * o.x + normal.y * o.y ) + normal.z * o.z ) + distance ) / e;
	if ( !( t > 0.0f ) ) {
		return false;
	}
	out.x = o.x + t * dir.x;
	out.y = o.y + t * dir.y;
	out.z = o.z + t * dir.z;
	out.w = dir.w;
	return true;
}

bool Q_Plane::IntersectRay( const Q_Ray &ray, Q_Vector &out ) const {
	return IntersectRay( ray.origin, ray.direction, out );
}

/*
================
Q_Plane::IntersectSegment

The ray from the start along the segment meets the plane and the ray from the end does not.
================
*/
bool Q_Plane::IntersectSegment( const Q_LineSegment &s, Q_Vector &out ) const {
	Q_Vector dir = s.end - s.start;
	dir.FastNormalize();
	if ( !IntersectRay( s.start, dir, out ) ) {
		return false;
	}
	Q_Vector beyond;
	return !IntersectRay( s.end, dir, beyond );
}
