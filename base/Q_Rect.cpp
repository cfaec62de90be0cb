/*
 * Tests points, rectangles and segments against one another in single precision. The rectangle
 * tests compare edges directly, while the segment tests solve for a parameter along the line and
 * turn it into a contact point. Variants that take a point, return a vector or need no contact
 * point forward to the main routine of their kind. Nothing is kept between calls, and the segment
 * routines write the output point only when they return true.
 */
#include "base/Q_Rect.h"

/*
================
PointInRect

True when left <= x <= right and top <= y <= bottom.
================
*/
bool PointInRect( float x, float y, const Q_Rect &r ) {
	if ( x > r.right || x < r.left || y > r.bottom || y < r.top ) {
		return false;
	}
	return true;
}

bool PointInRect( const Q_Point &p, const Q_Rect &r ) {
	return PointInRect( p.x, p.y, r );
}

/*
================
RectsOverlap

Touching edges overlap.
================
*/
bool RectsOverlap( const Q_Rect &a, const Q_Rect &b ) {
	return !( a.left > b.right || a.right < b.left || a.top > b.bottom || a.bottom < b.top );
}

/*
================
RectOverlapEdges
================
*/
bool RectOverlapEdges( const Q_Rect &a, const Q_Rect &b, unsigned char flags[8] ) {
	// The branches below set only the flags they reach, so all eight are cleared first, also for
	// the early return.
	for ( int i = 0; i < 8; i++ ) {
		flags[i] = 0;
	}
	if ( !RectsOverlap( a, b ) ) {
		return false;
	}
	auto	   inX = [&b]( float v ) { return b.left <= v && v <= b.right; };
	auto	   inY = [&b]( float v ) { return b.top <= v && v <= b.bottom; };
	// Given that the rectangles overlap, reaching b's top or bottom means that a vertical edge of
	// a within b's x range meets that border. With a = ( 0, 0, 10, 10 ) and b = ( 5, 5, 15, 15 ),
	// flags 2, 3 and 7 are set. If a strictly encloses b, all flags stay 0 although the result is
	// true, so callers must test the result and not the flags.
	const bool spansY = a.top <= b.top || a.bottom >= b.bottom;
	const bool spansX = a.left <= b.left || a.right >= b.right;
	if ( inX( a.left ) ) {
		flags[0] = spansY ? 1 : 0;
		flags[4] = inY( a.top ) ? 1 : 0;
		flags[6] = inY( a.bottom ) ? 1 : 0;
	}
	if ( inX( a.right ) ) {
		flags[2] = spansY ? 1 : 0;
		flags[5] = inY( a.top ) ? 1 : 0;
		flags[7] = inY( a.bottom ) ? 1 : 0;
	}
	flags[1] = ( inY( a.top ) && spansX ) ? 1 : 0;
	flags[3] = ( inY( a.bottom ) && spansX ) ? 1 : 0;
	return true;
}

/*
================
IntersectSegments2D
================
*/
bool IntersectSegments2D( const Q_LineSegment2D &a, const Q_LineSegment2D &b, Q_Point &out,
						  unsigned char &parallel, float tolerance ) {
	parallel = 0;
	const float den = ( b.x1 - b.x2 ) * ( a.y2 - a.y1 ) - ( b.y1 - b.y2 ) * ( a.x2 - a.x1 );
	// Also zero when either segment has no length, so a point is reported as parallel.
	if ( den == 0.0f ) {
		parallel = 1;
		return false;
	}
	const float k = 1.0f / den;
	const float tol2 = tolerance * tolerance;

	// True when the point at u along the segment lies beyond an end by more than the tolerance.
	auto beyondEnd = [tol2]( float u, float sx, float sy, float ex, float ey ) {
		// The parameter is a fraction of the segment, so a miss is first turned into a squared
		// distance. On a segment of length 10, u = 1.05 overshoots by 0.5, which a tolerance of 1
		// accepts.
		if ( u >= 0.0f && u <= 1.0f ) {
			return false;
		}
		const float px = sx + u * ( ex - sx );
		const float py = sy + u * ( ey - sy );
		const float qx = ( u > 1.0f ) ? ex : sx;
		const float qy = ( u > 1.0f ) ? ey : sy;
		const float dx = px - qx;
		const float dy = py - qy;
		return dx * dx + dy * dy > tol2;
	};

	// For a from ( 0, 0 ) to ( 10, 0 ) and b from ( 4, -5 ) to ( 4, 5 ), den is 100, ua is 40 /
	// 100 = 0.4 and ub is 0.5, giving ( 4, 0 ).
	float ua = ( ( a.x1 - b.x1 ) * ( b.y1 - b.y2 ) - ( a.y1 - b.y1 ) * ( b.x1 - b.x2 ) ) * k;
	if ( beyondEnd( ua, a.x1, a.y1, a.x2, a.y2 ) ) {
		return false;
	}
	const float ub = ( ( a.y1 - b.y1 ) * ( a.x2 - a.x1 ) - ( a.x1 - b.x1 ) * ( a.y2 - a.y1 ) ) * k;
	if ( beyondEnd( ub, b.x1, b.y1, b.x2, b.y2 ) ) {
		return false;
	}
	// Only ua is clamped, so the point lies on a but may miss b by up to the tolerance.
	ua = ClampFloat( ua, 0.0f, 1.0f );
	out.x = a.x1 + ua * ( a.x2 - a.x1 );
	out.y = a.y1 + ua * ( a.y2 - a.y1 );
	return true;
}

bool IntersectSegments2DVector( const Q_LineSegment2D &a, const Q_LineSegment2D &b, Q_Vector &out,
								unsigned char &parallel, float tolerance ) {
	Q_Point p;
	if ( !IntersectSegments2D( a, b, p, parallel, tolerance ) ) {
		return false;
	}
	out.Set( p.x, p.y, 0.0f );
	return true;
}

/*
================
IntersectSegmentRect

The segment meets the rectangle when it starts inside it, or when its first contact with the
boundary lies between 0 and its length along it.
================
*/
bool IntersectSegmentRect( float x0, float y0, float x1, float y1, const Q_Rect &r, Q_Point &out ) {
	float		dx = x1 - x0;
	float		dy = y1 - y0;
	const float l = SquareRoot( dx * dx + dy * dy );
	if ( l == 0.0f ) {
		return false;
	}
	// With a unit direction, tx and ty below are distances from the start and can be compared with
	// l.
	dx = dx / l;
	dy = dy / l;
	// Sorting the edges makes a rectangle with swapped sides work here too.
	const float xmin = r.left < r.right ? r.left : r.right;
	const float xmax = r.left < r.right ? r.right : r.left;
	const float ymin = r.top < r.bottom ? r.top : r.bottom;
	const float ymax = r.top < r.bottom ? r.bottom : r.top;

	bool  inside = true;
	bool  useX = true;
	bool  useY = true;
	float tx = 0.0f;
	float ty = 0.0f;
	if ( dx != 0.0f ) {
		if ( x0 < xmin ) {
			inside = false;
			tx = ( xmin - x0 ) / dx;
		} else if ( x0 > xmax ) {
			inside = false;
			tx = ( xmax - x0 ) / dx;
		}
	} else {
		if ( x0 < xmin || x0 > xmax ) {
			return false;
		}
		useX = false;
	}
	if ( dy != 0.0f ) {
		if ( y0 < ymin ) {
			ty = ( ymin - y0 ) / dy;
		} else if ( y0 > ymax ) {
			ty = ( ymax - y0 ) / dy;
		} else if ( inside ) {
			out.Set( x0, y0 );
			return true;
		}
	} else {
		if ( y0 < ymin || y0 > ymax ) {
			return false;
		}
		useY = false;
		if ( inside ) {
			out.Set( x0, y0 );
			return true;
		}
	}

	// Accepts the point at t when its small neighbourhood along the direction touches the rectangle.
	auto accept = [&]( float t, Q_Point &p ) {
		p.Set( x0 + dx * t, y0 + dy * t );
		const float ax = p.x - 0.005f * dx;
		const float bx = p.x + 0.005f * dx;
		const float ay = p.y - 0.005f * dy;
		const float by = p.y + 0.005f * dy;
		const float lox = ax < bx ? ax : bx;
		const float hix = ax < bx ? bx : ax;
		const float loy = ay < by ? ay : by;
		const float hiy = ay < by ? by : ay;
		return lox <= xmax && hix >= xmin && loy <= ymax && hiy >= ymin;
	};

	bool	found = false;
	float	bestT = 0.0f;
	Q_Point best;
	Q_Point p;
	if ( useX && accept( tx, p ) ) {
		found = true;
		bestT = tx;
		best = p;
	}
	// accept overwrites p even when it rejects, which is why the x result was saved in best.
	if ( useY && ( !found || ty < bestT ) && accept( ty, p ) ) {
		found = true;
		bestT = ty;
		best = p;
	}
	// A negative distance means the segment points away from the rectangle; one above l means it
	// ends too early.
	if ( !found || bestT < 0.0f || bestT > l ) {
		return false;
	}
	out = best;
	return true;
}

bool TestSegmentRect( float x0, float y0, float x1, float y1, const Q_Rect &r ) {
	Q_Point scratch;
	return IntersectSegmentRect( x0, y0, x1, y1, r, scratch );
}
