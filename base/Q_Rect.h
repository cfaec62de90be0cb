#ifndef QZ_BASE_Q_RECT_H
#define QZ_BASE_Q_RECT_H

#include "base/Q_Vector.h"

/*
===============================================================================

	Two-dimensional geometry

	Q_Point ( x, y ), Q_Rect ( left, top, right, bottom ) and Q_LineSegment2D
	( x1, y1, x2, y2 ), all floats, used on the ground plane and on screen. A
	rectangle is expected with left <= right and top <= bottom. Edges count as
	inside: a point on an edge or corner is in the rectangle, and rectangles
	that touch along an edge overlap.

===============================================================================
*/

class Q_Point {
public:
	float x;
	float y;

	Q_Point(); // ( 0, 0 )
	Q_Point( float x, float y );

	void	 Set( float x, float y );
	Q_Point &Clear(); // ( 0, 0 )
};

class Q_Rect {
public:
	float left;
	float top;
	float right;
	float bottom;

	Q_Rect(); // all 0
	Q_Rect( float left, float top, float right, float bottom );
	Q_Rect( const Q_Point &topLeft, const Q_Point &bottomRight );

	void	Set( float left, float top, float right, float bottom );
	Q_Rect &Clear();
};

class Q_LineSegment2D {
public:
	float x1;
	float y1;
	float x2;
	float y2;

	Q_LineSegment2D(); // all 0
	Q_LineSegment2D( float x1, float y1, float x2, float y2 );
};

bool PointInRect( const Q_Point &p, const Q_Rect &r );
bool PointInRect( float x, float y, const Q_Rect &r );
bool RectsOverlap( const Q_Rect &a, const Q_Rect &b );
// Overlap with a report: flags 0-3 left, top, right, bottom edge of a crossing b's boundary,
// 4-7 top-left, top-right, bottom-left, bottom-right corner of a inside b; all 0 when apart.
bool RectOverlapEdges( const Q_Rect &a, const Q_Rect &b, unsigned char flags[8] );
// Crossing of two segments; segments that miss by no more than tolerance beyond an end still
// meet (at the clamped point on a). parallel = 1 and false for parallel lines.
bool IntersectSegments2D( const Q_LineSegment2D &a, const Q_LineSegment2D &b, Q_Point &out,
						  unsigned char &parallel, float tolerance );
bool IntersectSegments2DVector( const Q_LineSegment2D &a, const Q_LineSegment2D &b, Q_Vector &out,
								unsigned char &parallel, float tolerance );
// First contact of the segment with the rectangle (its start when it starts inside); false for
// a zero-length segment.
bool IntersectSegmentRect( float x0, float y0, float x1, float y1, const Q_Rect &r, Q_Point &out );
bool TestSegmentRect( float x0, float y0, float x1, float y1, const Q_Rect &r );

/*
===============================================================================
	inline definitions
===============================================================================
*/

inline Q_Point::Q_Point() : x( 0.0f ), y( 0.0f ) {}
inline Q_Point::Q_Point( float x_, float y_ ) : x( x_ ), y( y_ ) {}
inline void Q_Point::Set( float x_, float y_ ) {
	x = x_;
	y = y_;
}
inline Q_Point &Q_Point::Clear() {
	x = 0.0f;
	y = 0.0f;
	return *this;
}

inline Q_Rect::Q_Rect() : left( 0.0f ), top( 0.0f ), right( 0.0f ), bottom( 0.0f ) {}
inline Q_Rect::Q_Rect( float l, float t, float r, float b ) : left( l ), top( t ), right( r ), bottom( b ) {}
inline Q_Rect::Q_Rect( const Q_Point &a, const Q_Point &b ) : left( a.x ), top( a.y ), right( b.x ), bottom( b.y ) {}
inline void Q_Rect::Set( float l, float t, float r, float b ) {
	left = l;
	top = t;
	right = r;
	bottom = b;
}
inline Q_Rect &Q_Rect::Clear() {
	Set( 0.0f, 0.0f, 0.0f, 0.0f );
	return *this;
}

inline Q_LineSegment2D::Q_LineSegment2D() : x1( 0.0f ), y1( 0.0f ), x2( 0.0f ), y2( 0.0f ) {}
inline Q_LineSegment2D::Q_LineSegment2D( float ax, float ay, float bx, float by ) : x1( ax ), y1( ay ), x2( bx ), y2( by ) {}

#endif
