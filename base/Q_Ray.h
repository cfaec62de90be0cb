#ifndef QZ_BASE_Q_RAY_H
#define QZ_BASE_Q_RAY_H

#include "base/Q_Vector.h"

/*
===============================================================================

	Two-vector records: Q_LineSegment, Q_Ray and Q_AlignedBox

	All three are two Q_Vectors with one layout: a segment's start and end, a
	ray's origin and direction, an aligned box's half extents and centre (the
	box covers centre - extent to centre + extent on x, y and z; faces count as
	inside, and the w components take no part in any test). The default of all
	three is both vectors ( 0, 0, 0, 1 ).

	File form, 32 bytes little-endian: the first vector's x, y, z, w as
	float32, then the second's. A failed read or write stops at once; the
	record then holds what was read before the failure.

===============================================================================
*/

class Q_File;

class Q_LineSegment {
public:
	Q_Vector start;
	Q_Vector end;

	Q_LineSegment();
	Q_LineSegment( const Q_Vector &start, const Q_Vector &end );
	Q_LineSegment( float x1, float y1, float z1, float x2, float y2, float z2 ); // w 1

	void  Set( const Q_Vector &start, const Q_Vector &end );				 // all four words
	void  Set( float x1, float y1, float z1, float x2, float y2, float z2 ); // both w kept
	void  GetEnd( Q_Vector &out ) const;
	float GetStartX() const { return start.x; }
	float GetStartY() const { return start.y; }
	float GetEndX() const { return end.x; }
	float GetEndY() const { return end.y; }

	// Closest point of the segment to p (an end exactly, w included, beyond either end).
	void GetClosestPoint( const Q_Vector &p, Q_Vector &out ) const;
	// Closest point of the infinite line; the segment must not have zero length.
	void GetClosestPointOnLine( const Q_Vector &p, Q_Vector &out ) const;
	// Clips in place to low <= x <= high (y for ClipY); false when nothing remains.
	bool ClipX( float low, float high );
	bool ClipY( float low, float high );

	bool ReadFromFile( Q_File &file );
	bool WriteToFile( Q_File &file ) const;
};

class Q_Ray {
public:
	Q_Vector origin;
	Q_Vector direction;

	Q_Ray();
	Q_Ray( const Q_Vector &origin, const Q_Vector &direction );

	void SetOrigin( float x, float y, float z ); // w kept
	void SetOrigin( const Q_Vector &v );
	void SetDirection( float x, float y, float z );
	void SetDirection( const Q_Vector &v );
	void SetNormalizedDirection( const Q_Vector &v ); // copies v whole, then FastNormalize

	bool ReadFromFile( Q_File &file );
	bool WriteToFile( Q_File &file ) const;
};

class Q_AlignedBox {
public:
	Q_Vector extents; // half extents
	Q_Vector center;

	Q_AlignedBox();
	Q_AlignedBox( const Q_Vector &center, const Q_Vector &halfExtents );

	void Set( const Q_Vector &center, const Q_Vector &halfExtents );
	void ClearXYZ(); // x, y, z of both 0, w kept

	bool Contains( const Q_Vector &p ) const; // faces included
	bool ContainsPoint( const Q_Vector &p ) const;
	bool ContainsPointXYZ( float x, float y, float z ) const;
	bool IntersectsSphere( const Q_Vector &c, float radius ) const; // touching counts

	// The ray from start towards end enters the box within the segment; false for zero length.
	bool IntersectsSegment( const Q_Vector &start, const Q_Vector &end ) const;
	bool Intersects( const Q_AlignedBox &other ) const; // overlap or touch

	bool ReadFromFile( Q_File &file );
	bool WriteToFile( Q_File &file ) const;
};

/*
===============================================================================
	inline definitions
===============================================================================
*/

inline Q_LineSegment::Q_LineSegment() {}
inline Q_LineSegment::Q_LineSegment( const Q_Vector &s, const Q_Vector &e ) : start( s ), end( e ) {}
inline Q_LineSegment::Q_LineSegment( float x1, float y1, float z1, float x2, float y2, float z2 )
	: start( x1, y1, z1 ), end( x2, y2, z2 ) {}

inline void Q_LineSegment::Set( const Q_Vector &s, const Q_Vector &e ) {
	start = s;
	end = e;
}

inline void Q_LineSegment::Set( float x1, float y1, float z1, float x2, float y2, float z2 ) {
	start.Set( x1, y1, z1 );
	end.Set( x2, y2, z2 );
}

inline void Q_LineSegment::GetEnd( Q_Vector &out ) const {
	out = end;
}

inline Q_Ray::Q_Ray() {}
inline Q_Ray::Q_Ray( const Q_Vector &o, const Q_Vector &d ) : origin( o ), direction( d ) {}
inline void Q_Ray::SetOrigin( float x, float y, float z ) { origin.Set( x, y, z ); }
inline void Q_Ray::SetOrigin( const Q_Vector &v ) { origin.CopyXYZ( v ); }
inline void Q_Ray::SetDirection( float x, float y, float z ) { direction.Set( x, y, z ); }
inline void Q_Ray::SetDirection( const Q_Vector &v ) { direction.CopyXYZ( v ); }
inline void Q_Ray::SetNormalizedDirection( const Q_Vector &v ) {
	direction = v;
	direction.FastNormalize();
}

inline Q_AlignedBox::Q_AlignedBox() {}
inline Q_AlignedBox::Q_AlignedBox( const Q_Vector &c, const Q_Vector &halfExtents ) : extents( halfExtents ), center( c ) {}

inline void Q_AlignedBox::Set( const Q_Vector &c, const Q_Vector &halfExtents ) {
	extents = halfExtents;
	center = c;
}

inline void Q_AlignedBox::ClearXYZ() {
	extents.Set( 0.0f, 0.0f, 0.0f );
	center.Set( 0.0f, 0.0f, 0.0f );
}

inline bool Q_AlignedBox::ContainsPoint( const Q_Vector &p ) const {
	return ContainsPointXYZ( p.x, p.y, p.z );
}

inline bool Q_AlignedBox::Contains( const Q_Vector &p ) const {
	return ContainsPointXYZ( p.x, p.y, p.z );
}

#endif
