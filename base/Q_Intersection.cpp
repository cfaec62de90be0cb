/*
 * Tests rays, segments, spheres and boxes against triangles and axis-aligned boxes, and computes
 * and merges bounding spheres. The ray and segment triangle tests find the point on the plane and
 * leave the decision to PointInTriangle; SphereTouchesTriangle picks a region and leaves its edges
 * and corners to the two helpers. The segment box test is the ray test with a length limit.
 * Several tests write their output point before the last check, so callers may read it only after
 * a true result.
 */
#include "base/Q_Intersection.h"

namespace {

bool SameXYZ( const Q_Vector &a, const Q_Vector &b ) {
	return !( a != b );
}

/*
================
ClosestOnEdge

Closest point on the edge q = 0 (p in 0..1) for squared edge length A and G = edge . ( c0 - m ):
SphereTouchesTriangle's edge t = 0 as written, its edge s = 0 with s/t, a/k and g/h swapped.
================
*/
void ClosestOnEdge( float A, float G, float f, float &p, float &q, float &dist2 ) {
	// Squared distance along the edge is A p^2 + 2 G p + f, smallest at p = -G / A and clamped to
	// 0..1. With A = 4, G = -2, f = 5 that is p = 0.5 and distance squared 4. The division is
	// reached only when 0 < -G < A, so A is above 0 there.
	q = 0.0f;
	if ( G >= 0.0f ) {
		p = 0.0f;
		dist2 = f;
	} else if ( -G >= A ) {
		p = 1.0f;
		dist2 = A + 2.0f * G + f;
	} else {
		p = -G / A;
		dist2 = G * p + f;
	}
}

/*
================
ClosestFromCorner

Regions 2 and 6 of SphereTouchesTriangle, written for region 2 (p = s, q = t, A = a, G = g,
K = k, H = h); region 6 passes them swapped. Returns false when the point lies inside the edge
s + t = 1, leaving dist2 for the caller to evaluate at ( s, t ).
================
*/
bool ClosestFromCorner( float b, float A, float G, float K, float H, float f, float denom, float &p, float &q,
						float &dist2 ) {
	// The point lies beyond a corner shared by two edges, and this comparison tells which edge
	// holds the closest point: s + t = 1 when tmp1 is larger, otherwise p = 0.
	const float tmp0 = b + G;
	const float tmp1 = K + H;
	if ( tmp1 > tmp0 ) {
		const float numer = tmp1 - tmp0;
		if ( numer >= denom ) {
			p = 1.0f;
			q = 0.0f;
			dist2 = A + 2.0f * G + f;
			return true;
		}
		p = numer / denom;
		q = 1.0f - p;
		return false;
	}
	p = 0.0f;
	// On the edge p = 0 the minimum is q = -H / K; K + H <= 0 puts it at or past the end q = 1,
	// and H >= 0 at or before q = 0.
	if ( tmp1 <= 0.0f ) {
		q = 1.0f;
		dist2 = K + 2.0f * H + f;
	} else if ( H >= 0.0f ) {
		q = 0.0f;
		dist2 = f;
	} else {
		q = -H / K;
		dist2 = H * q + f;
	}
	return true;
}

} // namespace

/*
================
PointInTriangle
================
*/
bool PointInTriangle( const Q_Vector &p, const Q_Vector &c0, const Q_Vector &c1, const Q_Vector &c2,
					  const Q_Vector &n, float tolerance ) {
	// A zero normal would make every dot product below 0, and so accept every point.
	if ( n.x == 0.0f && n.y == 0.0f && n.z == 0.0f ) {
		return false;
	}
	// Two equal corners give an edge of length 0 whose cross product rejects nothing, so such
	// triangles are refused here.
	if ( SameXYZ( c0, c1 ) || SameXYZ( c1, c2 ) || SameXYZ( c0, c2 ) ) {
		return false;
	}
	const Q_Vector *corners[3] = { &c0, &c1, &c2 };
	for ( int i = 0; i < 3; i++ ) {
		const Q_Vector &a = *corners[i];
		const Q_Vector &b = *corners[( i + 1 ) % 3];
		// The corners must run counterclockwise seen from the side n points to. For a unit n the
		// product is edge length times distance inside the edge, so tolerance 0.002 on an edge of
		// length 2 lets a point lie 0.001 outside. Height above the plane has no effect, so
		// callers pass points already on it.
		const Q_Vector	w = ( b - a ).Cross( p - a );
		if ( w.Dot( n ) < -tolerance ) {
			return false;
		}
	}
	return true;
}

/*
================
IntersectRayTriangle
================
*/
bool IntersectRayTriangle( const Q_Ray &ray, const Q_Vector &c0, const Q_Vector &c1, const Q_Vector &c2,
						   const Q_Plane &plane, Q_Vector &out ) {
	const float e = plane.normal.Dot( ray.direction );
	// A ray parallel to the plane never hits, even when it lies in it.
	if ( e == 0.0f ) {
		return false;
	}
	// Both sides of the plane can be hit: distance 3 with e = -0.5 gives t = 6, and distance -3
	// with e = 1 gives t = 3. A negative t means the plane is behind the origin.
	const float t = plane.DistanceToPoint( ray.origin ) * ( -1.0f / e );
	if ( !( t >= 0.0f ) ) {
		return false;
	}
	out = Q_Vector( ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y,
					ray.origin.z + t * ray.direction.z );
	return PointInTriangle( out, c0, c1, c2, plane.normal, 0.002f );
}

/*
================
IntersectSegmentTriangle
================
*/
bool IntersectSegmentTriangle( const Q_Vector &a, const Q_Vector &b, const Q_Vector &c0, const Q_Vector &c1,
							   const Q_Vector &c2, const Q_Plane &plane, Q_Vector &out ) {
	const float da = plane.DistanceToPoint( a );
	const float db = plane.DistanceToPoint( b );
	if ( ( da > 0.0f && db > 0.0f ) || ( da < 0.0f && db < 0.0f ) ) {
		return false;
	}
	// A start on the plane is used as it is. This also covers a segment lying in the plane, where
	// 0 / 0 would follow below; only its start is then tested.
	if ( da == 0.0f ) {
		out = Q_Vector( a.x, a.y, a.z );
	} else {
		// The signs differ or db is 0, so the divisor is not 0: da = 3 and db = -1 meet the plane
		// at f = 0.75.
		const float f = da / ( da - db );
		out = Q_Vector( a.x + ( b.x - a.x ) * f, a.y + ( b.y - a.y ) * f, a.z + ( b.z - a.z ) * f );
	}
	return PointInTriangle( out, c0, c1, c2, plane.normal, 0.002f );
}

/*
================
SphereTouchesTriangle

Closest point by the seven-region method on the parameters ( s, t ) of c0 + s e0 + t e1.
A triangle of zero area keeps s = t = 0 inside region 0 instead of dividing by zero.
================
*/
bool SphereTouchesTriangle( const Q_Vector &c0, const Q_Vector &c1, const Q_Vector &c2,
							const Q_Vector &m, float r, Q_Vector &out ) {
	const Q_Vector e0 = c1 - c0;
	const Q_Vector e1 = c2 - c0;
	const Q_Vector d = c0 - m;
	const float	   a = e0.Dot( e0 );
	const float	   b = e0.Dot( e1 );
	const float	   k = e1.Dot( e1 );
	const float	   g = e0.Dot( d );
	const float	   h = e1.Dot( d );
	const float	   f = d.Dot( d );
	const float	   det = std::fabs( a * k - b * b );
	// Both parameters are still multiplied by det, so the region can be chosen by signs and sums
	// alone; only region 0 has to divide by det.
	float		   s = b * h - k * g;
	float		   t = b * g - a * h;
	float		   dist2;

	// Captures by reference, so it gives the squared distance for the values s and t have at the
	// call; they must be final by then.
	auto interior = [&]() { return s * ( a * s + b * t + 2.0f * g ) + t * ( b * s + k * t + 2.0f * h ) + f; };

	if ( s + t <= det ) {
		if ( s < 0.0f ) {
			if ( t < 0.0f ) { // region 4
				// Beyond corner c0 a negative g means the distance falls along e0, so that edge is
				// searched; otherwise the edge along e1 is.
				if ( g < 0.0f ) {
					ClosestOnEdge( a, g, f, s, t, dist2 ); // edge t = 0
				} else {
					ClosestOnEdge( k, h, f, t, s, dist2 ); // edge s = 0
				}
			} else {								   // region 3
				ClosestOnEdge( k, h, f, t, s, dist2 ); // edge s = 0
			}
		} else if ( t < 0.0f ) {				   // region 5
			ClosestOnEdge( a, g, f, s, t, dist2 ); // edge t = 0
		} else {								   // region 0
			if ( det > 0.0f ) {
				const float invDet = 1.0f / det;
				s *= invDet;
				t *= invDet;
			} else {
				s = 0.0f;
				t = 0.0f;
			}
			dist2 = interior();
		}
	} else {
		if ( s < 0.0f ) { // region 2
			if ( !ClosestFromCorner( b, a, g, k, h, f, a - 2.0f * b + k, s, t, dist2 ) ) {
				dist2 = interior();
			}
		} else if ( t < 0.0f ) { // region 6
			if ( !ClosestFromCorner( b, k, h, a, g, f, a - 2.0f * b + k, t, s, dist2 ) ) {
				dist2 = interior();
			}
		} else { // region 1
			// The closest point slides along the edge from c2 ( s = 0 ) to c1 ( s = 1 ). For e0 =
			// ( 1, 0 ), e1 = ( 0, 1 ) and a centre at ( 1, 1 ) from c0, numer is 1 and denom 2,
			// giving s = t = 0.5 and distance squared 0.5.
			const float numer = k + h - b - g;
			if ( numer <= 0.0f ) {
				s = 0.0f;
				t = 1.0f;
				dist2 = k + 2.0f * h + f;
			} else {
				const float denom = a - 2.0f * b + k;
				if ( numer >= denom ) {
					s = 1.0f;
					t = 0.0f;
					dist2 = a + 2.0f * g + f;
				} else {
					s = numer / denom;
					t = 1.0f - s;
					dist2 = interior();
				}
			}
		}
	}

	// Rounding can leave a tiny negative value when the centre is almost on the triangle.
	dist2 = std::fabs( dist2 );
	// The comparison is strict: a sphere whose surface just reaches the triangle does not count.
	if ( !( r * r > dist2 ) ) {
		return false;
	}
	out.x = c0.x + t * e1.x + s * e0.x;
	out.y = c0.y + t * e1.y + s * e0.y;
	out.z = c0.z + t * e1.z + s * e0.z;
	out.w = c0.w;
	return true;
}

/*
================
MaxPointDistance
================
*/
float MaxPointDistance( const Q_Vector *points, int count, const Q_Vector &center ) {
	// Squares are compared and one root is taken at the end; with no points the maximum stays 0.
	float best = 0.0f;
	for ( int i = 0; i < count; i++ ) {
		const float d2 = points[i].DistanceSquared( center );
		if ( d2 > best ) {
			best = d2;
		}
	}
	return SquareRoot( best );
}

// Each point stands for a vertical line from z - h to z + h. The farthest spot of a line is one of
// its ends, so two distances suffice: ( 3, 0, 0 ) with h = 4 gives 5 from the origin.
float MaxPointDistanceVertical( const Q_Vector *points, int count, const Q_Vector &center, float h ) {
	float best = 0.0f;
	for ( int i = 0; i < count; i++ ) {
		const Q_Vector lo( points[i].x, points[i].y, points[i].z - h );
		const Q_Vector hi( points[i].x, points[i].y, points[i].z + h );
		const float	   d0 = lo.DistanceSquared( center );
		const float	   d1 = hi.DistanceSquared( center );
		if ( d0 > best ) {
			best = d0;
		}
		if ( d1 > best ) {
			best = d1;
		}
	}
	return SquareRoot( best );
}

/*
================
MergeSpheres
================
*/
void MergeSpheres( Q_Vector &m1, float &r1, const Q_Vector &m2, float r2 ) {
	const Q_Vector u = m2 - m1;
	const float	   q = u.LengthSquared();
	const float	   dr = r2 - r1;
	// True when neither sphere contains the other. The new sphere spans both far ends: radii 1 and
	// 2 at distance 5 give R = 4, and the centre moves R - r1 = 3 towards m2.
	if ( dr * dr < q ) {
		const float l = SquareRoot( q );
		const float R = ( l + r1 + r2 ) * 0.5f;
		const float k = ( l != 0.0f ) ? ( R - r1 ) / l : 0.0f;
		m1.x += k * u.x;
		m1.y += k * u.y;
		m1.z += k * u.z;
		r1 = R;
	} else if ( dr >= 0.0f ) {
		m1 = m2;
		r1 = r2;
	}
}

/*
================
AlignedBoxesOverlap
================
*/
bool AlignedBoxesOverlap( const Q_AlignedBox &a, const Q_AlignedBox &b ) {
	// Two boxes are apart once one axis separates them. Touching faces count as overlap because
	// the comparisons are strict.
	if ( b.center.x - b.extents.x > a.center.x + a.extents.x || a.center.x - a.extents.x > b.center.x + b.extents.x ) {
		return false;
	}
	if ( b.center.y - b.extents.y > a.center.y + a.extents.y || a.center.y - a.extents.y > b.center.y + b.extents.y ) {
		return false;
	}
	if ( b.center.z - b.extents.z > a.center.z + a.extents.z || a.center.z - a.extents.z > b.center.z + b.extents.z ) {
		return false;
	}
	return true;
}

/*
================
IntersectRayAlignedBox

Candidates on the x, y and z faces the origin lies outside of; the nearest one within the box
grown by 0.005 wins. An axis whose direction component is 0 gives no candidate.
================
*/
bool IntersectRayAlignedBox( const Q_Ray &ray, const Q_AlignedBox &box, Q_Vector &out, float *distance ) {
	const Q_Vector &o = ray.origin;
	const Q_Vector &d = ray.direction;
	const float		lo[3] = { box.center.x - box.extents.x, box.center.y - box.extents.y, box.center.z - box.extents.z };
	const float		hi[3] = { box.center.x + box.extents.x, box.center.y + box.extents.y, box.center.z + box.extents.z };
	const float		ov[3] = { o.x, o.y, o.z };
	const float		dv[3] = { d.x, d.y, d.z };

	bool  inside = true;
	float t[3] = { 0.0f, 0.0f, 0.0f };
	bool  usable[3] = { true, true, true };
	for ( int i = 0; i < 3; i++ ) {
		float bound;
		if ( ov[i] < lo[i] ) {
			bound = lo[i];
		} else if ( ov[i] > hi[i] ) {
			bound = hi[i];
		} else {
			// An axis whose bounds contain the origin keeps t = 0 and stays usable. Its candidate
			// is the origin itself, which passes below only when it is within 0.005 of the box.
			continue;
		}
		inside = false;
		if ( dv[i] == 0.0f ) {
			usable[i] = false;
		} else {
			// t counts in lengths of the direction, so the returned distance is a true length only
			// for a unit direction. From x = -3 along +x to a face at x = -1 it is 2.
			t[i] = ( bound - ov[i] ) / dv[i];
		}
	}
	if ( inside ) {
		out = o;
		if ( distance ) {
			*distance = 0.0f;
		}
		return true;
	}

	bool	 found = false;
	float	 bestT = 0.0f;
	Q_Vector best;
	for ( int i = 0; i < 3; i++ ) {
		if ( !usable[i] || ( found && !( t[i] < bestT ) ) ) {
			continue;
		}
		const Q_Vector p( o.x + t[i] * d.x, o.y + t[i] * d.y, o.z + t[i] * d.z );
		const float	   pv[3] = { p.x, p.y, p.z };
		bool		   valid = true;
		for ( int j = 0; j < 3; j++ ) {
			// The margin absorbs rounding in the computed point, which could otherwise miss the
			// very face it was computed for.
			if ( !( pv[j] >= lo[j] - 0.005f && pv[j] <= hi[j] + 0.005f ) ) {
				valid = false;
			}
		}
		if ( valid ) {
			found = true;
			bestT = t[i];
			best = p;
		}
	}
	// A negative bestT means the line meets the box behind the origin.
	if ( !found || bestT < 0.0f ) {
		return false;
	}
	out = best;
	if ( distance ) {
		*distance = bestT;
	}
	return true;
}

/*
================
IntersectSegmentAlignedBox
================
*/
bool IntersectSegmentAlignedBox( const Q_Vector &a, const Q_Vector &b, const Q_AlignedBox &box, Q_Vector &out ) {
	const Q_Vector u = b - a;
	const float	   l = u.GetLength();
	if ( l == 0.0f ) {
		return false;
	}
	// The direction is scaled to unit length so that t can be compared with the segment length l;
	// the check above keeps this from dividing by 0.
	const Q_Ray ray( a, u / l );
	float		t;
	if ( !IntersectRayAlignedBox( ray, box, out, &t ) ) {
		return false;
	}
	// A hit beyond b is rejected: with l = 5 a face at distance 7 gives false, though out was
	// already written.
	return t <= l;
}
