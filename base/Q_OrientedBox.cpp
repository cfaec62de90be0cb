/*
 * Keeps a box as centre, half sizes and a quaternion, and answers point, sphere, ray, segment and
 * box queries about it. The 3D point and sphere tests carry the query into box space, where the
 * centre is the origin, through the inverse of GetMatrix. Ray tests instead undo the rotation
 * about the centre and clip the ray against slabs; segment tests build on them and fall back on
 * point tests. Box against box projects both boxes on separating axes. The orientation has to be a
 * unit quaternion, because SetRotation does not normalise it.
 */
#include "base/Q_OrientedBox.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_CpuInfo.h"

#include <cmath>

namespace {

void TransformBy( Q_Vector &v, const Q_Matrix &m, bool fast ) {
	if ( fast ) {
		v.TransformPointFast( m );
	} else {
		v.TransformPoint( m );
	}
}

// An index other than 0 or 1 reads z, so loops over the axes must stay within 0..2.
float Axis( const Q_Vector &v, int i ) {
	return i == 0 ? v.x : ( i == 1 ? v.y : v.z );
}

} // namespace

/*
===============================================================================

	Set-up and access

===============================================================================
*/

Q_OrientedBox::Q_OrientedBox() {}

Q_OrientedBox::Q_OrientedBox( const Q_Vector &c, const Q_Vector &e ) : extents( e ), center( c ) {}

void Q_OrientedBox::SetFromAlignedBox( const Q_AlignedBox &box ) {
	extents = box.extents;
	center = box.center;
	orientation.SetIdentity();
}

void Q_OrientedBox::Clear() {
	extents.Set( 0.0f, 0.0f, 0.0f );
	center.Set( 0.0f, 0.0f, 0.0f );
	orientation.SetIdentity();
}

void Q_OrientedBox::SetCenter( const Q_Vector &c ) {
	center = c;
}

void Q_OrientedBox::SetOrientation( const Q_Quaternion &q ) {
	orientation = q;
}

void Q_OrientedBox::SetCenterExtents( const Q_Vector &c, const Q_Vector &e ) {
	center = c;
	extents = e;
}

// The absolute difference lets the corners come in either order: x values 5 and 1 give a half size
// of 2. The centre is not moved to the middle of the corners; the caller sets it separately.
void Q_OrientedBox::SetExtentsFromCorners( const Q_Vector &a, const Q_Vector &b ) {
	extents.Set( std::fabs( b.x - a.x ) / 2.0f, std::fabs( b.y - a.y ) / 2.0f, std::fabs( b.z - a.z ) / 2.0f );
}

void Q_OrientedBox::SetExtentsFromBounds( float x0, float x1, float y0, float y1, float z0, float z1 ) {
	extents.Set( std::fabs( x1 - x0 ) / 2.0f, std::fabs( y1 - y0 ) / 2.0f, std::fabs( z1 - z0 ) / 2.0f );
}

// The half sizes scale along the box's own axes, but the centre scales along the world axes about
// the world origin, so the box moves as well unless it is centred there. ScaleExtents resizes in
// place.
void Q_OrientedBox::Scale( const Q_Vector &s ) {
	ScaleExtents( s );
	center.Set( center.x * s.x, center.y * s.y, center.z * s.z );
}

// A negative factor turns a positive half size negative, and TestPoint then rejects every point,
// as no value lies between -h and h.
void Q_OrientedBox::ScaleExtents( const Q_Vector &s ) {
	extents.Set( extents.x * s.x, extents.y * s.y, extents.z * s.z );
}

// The extents are not touched, so a scale held in m moves the centre but does not resize the box.
void Q_OrientedBox::Transform( const Q_Matrix &m ) {
	center.TransformPoint( m );
	orientation.RotateByMatrix( m );
}

void Q_OrientedBox::TransformFast( const Q_Matrix &m ) {
	center.TransformPointFast( m );
	orientation.RotateByMatrix( m );
}

// Row-vector form: a box-space point is rotated first and then offset by the centre, so the
// box-space origin lands on center. The extents are not part of the matrix.
void Q_OrientedBox::GetMatrix( Q_Matrix &out ) const {
	out = Q_Matrix( center, orientation );
}

// The orientation is not applied; these are the bounds of the box as if it were unrotated.
void Q_OrientedBox::GetAlignedMinMax( Q_Vector &min, Q_Vector &max ) const {
	min.Set( center.x - extents.x, center.y - extents.y, center.z - extents.z );
	max.Set( center.x + extents.x, center.y + extents.y, center.z + extents.z );
}

/*
================
Q_OrientedBox::GetExpandedCorners

Box-space ground corners grown by d * 1.4142135, transformed by M; their w untouched.
================
*/
void Q_OrientedBox::GetExpandedCorners( Q_Vector &c0, Q_Vector &c1, Q_Vector &c2, Q_Vector &c3, float d ) const {
	// The factor is the square root of 2: d = 1 with extents.x = 2 gives hx = 3.4142135.
	const float e = d * 1.4142135f;
	const float hx = extents.x + e;
	const float hy = extents.y + e;
	Q_Matrix	m;
	GetMatrix( m );
	// The corners go row by row, (-,-) (+,-) (-,+) (+,+), not around the outline as in
	// GetGroundCorners2D, so the two sets can't be exchanged. Their z of 0 is the height of the
	// box's centre, not of its bottom face.
	c0.Set( -hx, -hy, 0.0f );
	c1.Set( hx, -hy, 0.0f );
	c2.Set( -hx, hy, 0.0f );
	c3.Set( hx, hy, 0.0f );
	c0.TransformPoint( m );
	c1.TransformPoint( m );
	c2.TransformPoint( m );
	c3.TransformPoint( m );
}

/*
===============================================================================

	Tests

===============================================================================
*/

/*
================
Q_OrientedBox::ToBoxSpace

p by the inverse of M.
================
*/
Q_Vector Q_OrientedBox::ToBoxSpace( const Q_Vector &p, bool fast ) const {
	Q_Matrix inv;
	GetMatrix( inv );
	// The vector inverse needs both the caller's consent and the global switch; a fast call with
	// the switch off still uses the plain inverse.
	if ( fast && g_UseSimdMatrices ) {
		inv.InvertSimd();
	} else {
		inv.Invert();
	}
	Q_Vector b = p;
	TransformBy( b, inv, fast );
	return b;
}

// Points exactly on a face count as inside.
bool Q_OrientedBox::TestPoint( const Q_Vector &p, bool fast ) const {
	const Q_Vector b = ToBoxSpace( p, fast );
	return -extents.x <= b.x && b.x <= extents.x && -extents.y <= b.y && b.y <= extents.y &&
		   -extents.z <= b.z && b.z <= extents.z;
}

/*
================
Q_OrientedBox::ContainsPoint

When inside, out = the point moved to the face of least depth (the earlier axis on a tie).
================
*/
bool Q_OrientedBox::ContainsPoint( const Q_Vector &p, Q_Vector &out, bool fast ) const {
	Q_Vector b = ToBoxSpace( p, fast );
	if ( !( -extents.x <= b.x && b.x <= extents.x && -extents.y <= b.y && b.y <= extents.y &&
			-extents.z <= b.z && b.z <= extents.z ) ) {
		// out is not written for a point outside.
		return false;
	}
	int	  axis = 0;
	float face = 0.0f;
	float depth = Q_FLOAT_MAX;
	// Finds the nearest face. With extents (2, 1, 1) and b = (1.5, 0.2, 0) the depths are 0.5, 0.8
	// and 1, so x wins and b.x becomes 2. A coordinate of exactly 0 goes to the negative face.
	for ( int i = 0; i < 3; i++ ) {
		const float c = Axis( b, i );
		const float h = Axis( extents, i );
		const float f = ( c <= 0.0f ) ? -h : h;
		const float dd = ( c <= 0.0f ) ? c + h : h - c;
		if ( i == 0 || dd < depth ) {
			axis = i;
			face = f;
			depth = dd;
		}
	}
	if ( axis == 0 ) {
		b.x = face;
	} else if ( axis == 1 ) {
		b.y = face;
	} else {
		b.z = face;
	}
	// The point was moved in box space, so the forward matrix takes it back to the world.
	Q_Matrix m;
	GetMatrix( m );
	TransformBy( b, m, fast );
	out = b;
	return true;
}

/*
================
Q_OrientedBox::ContainsPoint2D

Every edge cross product of the transformed ground corners is at least -tolerance.
================
*/
bool Q_OrientedBox::ContainsPoint2D( float x, float y, float tolerance, bool fast ) const {
	Q_Vector c[4];
	return GetGroundCorners2D( c, fast ) && CornersContainPoint2D( c, x, y, tolerance );
}

bool Q_OrientedBox::GetGroundCorners2D( Q_Vector c[4], bool fast ) const {
	const float hx = extents.x;
	const float hy = extents.y;
	// A box without size on both axes has no outline to test, and ContainsPoint2D then answers
	// false. With a size on just one axis it passes as a line.
	if ( hx <= 0.0f && hy <= 0.0f ) {
		return false;
	}
	Q_Matrix m;
	GetMatrix( m );
	// The corners run counter-clockwise in box space; CornersContainPoint2D relies on this order,
	// since it takes the left side of each edge as inside.
	c[0] = Q_Vector( -hx, -hy, 0.0f );
	c[1] = Q_Vector( hx, -hy, 0.0f );
	c[2] = Q_Vector( hx, hy, 0.0f );
	c[3] = Q_Vector( -hx, hy, 0.0f );
	for ( int i = 0; i < 4; i++ ) {
		TransformBy( c[i], m, fast );
	}
	return true;
}

bool Q_OrientedBox::CornersContainPoint2D( const Q_Vector c[4], float x, float y, float tolerance ) {
	for ( int i = 0; i < 4; i++ ) {
		const Q_Vector &s = c[i];
		const Q_Vector &e = c[( i + 1 ) % 4];
		// The cross product is the distance to the left of the edge times the edge length, so the
		// tolerance shrinks with long edges: 0.002 on an edge of length 4 admits points up to
		// 0.0005 outside.
		const float		v = ( e.x - s.x ) * ( y - s.y ) - ( e.y - s.y ) * ( x - s.x );
		if ( v < -tolerance ) {
			return false;
		}
	}
	return true;
}

// Sums the squared distance from the sphere's centre to the nearest point of the box. With extents
// of 1, a centre at (3, 0, 0) in box space has an excess of 2, so a radius of 2 just touches and
// counts. A centre inside sums to 0.
bool Q_OrientedBox::IntersectsSphere( const Q_Vector &c, float radius, bool fast ) const {
	const Q_Vector b = ToBoxSpace( c, fast );
	float		   sum = 0.0f;
	for ( int i = 0; i < 3; i++ ) {
		const float v = Axis( b, i );
		const float h = Axis( extents, i );
		float		excess = 0.0f;
		if ( v < -h ) {
			excess = v + h;
		} else if ( v > h ) {
			excess = v - h;
		}
		sum += excess * excess;
	}
	return sum <= radius * radius;
}

/*
================
Q_OrientedBox::RaySlabs

The ray turned into the box's axes about its centre, through the slabs of its first axes (2 or 3).
================
*/
bool Q_OrientedBox::RaySlabs( const Q_Vector &origin, const Q_Vector &dir, int axes, bool fast, float &t ) const {
	// For a unit quaternion the conjugate is the inverse rotation, so no matrix has to be
	// inverted.
	const Q_Quaternion conj( orientation.w, -orientation.x, -orientation.y, -orientation.z );
	Q_Matrix		   r; // the identity, so only the rotation is written
	r.SetRotation( conj );
	// The origin is turned about the box's centre and then put back, because SlabsInBoxFrame
	// places its slabs around center. The direction needs no such offset. A rotation keeps
	// lengths, so the resulting t is valid on the world ray too.
	Q_Vector a = origin - center;
	TransformBy( a, r, fast );
	a += center;
	Q_Vector v( dir.x, dir.y, dir.z );
	TransformBy( v, r, fast );
	return SlabsInBoxFrame( a, v, axes, t );
}

/*
================
Q_OrientedBox::SlabsInBoxFrame
================
*/
bool Q_OrientedBox::SlabsInBoxFrame( const Q_Vector &a, const Q_Vector &v, int axes, float &t ) const {
	float tmin = -Q_FLOAT_MAX;
	float tmax = Q_FLOAT_MAX;
	bool  inside = true;
	for ( int i = 0; i < axes; i++ ) {
		const float lo = Axis( center, i ) - Axis( extents, i );
		const float hi = Axis( center, i ) + Axis( extents, i );
		const float ai = Axis( a, i );
		const float vi = Axis( v, i );
		if ( !( lo <= ai && ai <= hi ) ) {
			inside = false;
		}
		float t1;
		float t2;
		// A ray parallel to the slab would divide by zero. It either misses outright or, starting
		// between the planes, gets no limit from this axis.
		if ( vi == 0.0f ) {
			if ( ai < lo || ai > hi ) {
				return false;
			}
			t1 = -Q_FLOAT_MAX;
			t2 = Q_FLOAT_MAX;
		} else {
			const float inv = 1.0f / vi;
			t1 = ( lo - ai ) * inv;
			t2 = ( hi - ai ) * inv;
			// A negative direction meets the high plane first; the swap keeps t1 as the entry and
			// t2 as the exit.
			if ( t1 > t2 ) {
				const float s = t1;
				t1 = t2;
				t2 = s;
			}
		}
		if ( i == 0 || t1 > tmin ) {
			tmin = t1;
		}
		if ( i == 0 || t2 < tmax ) {
			tmax = t2;
		}
		if ( i > 0 && tmin > tmax ) {
			return false;
		}
	}
	// From an origin inside the box, the hit is where the ray leaves: starting at the middle of a
	// slab from -1 to 1 with direction 1, t is 1, not -1.
	if ( inside ) {
		tmin = tmax;
	}
	// Both values negative means that the box lies behind the origin; t is then not set.
	if ( tmin >= 0.0f || tmax >= 0.0f ) {
		t = tmin;
		return true;
	}
	return false;
}

bool Q_OrientedBox::IntersectRay( const Q_Vector &origin, const Q_Vector &dir, Q_Vector &out, bool fast ) const {
	float t;
	if ( !RaySlabs( origin, dir, 3, fast, t ) ) {
		return false;
	}
	out.Set( origin.x + t * dir.x, origin.y + t * dir.y, origin.z + t * dir.z );
	return true;
}

bool Q_OrientedBox::TestRay( const Q_Vector &origin, const Q_Vector &dir, bool fast ) const {
	float t;
	return RaySlabs( origin, dir, 3, fast, t );
}

bool Q_OrientedBox::IntersectRay2D( const Q_Point &origin, const Q_Point &dir, Q_Point &out ) const {
	float		   t;
	// Taking the centre's z and a flat direction leaves no z offset to be mixed into x and y by
	// the rotation. The z slab is skipped by passing 2 axes.
	const Q_Vector o( origin.x, origin.y, center.z );
	const Q_Vector d( dir.x, dir.y, 0.0f );
	if ( !RaySlabs( o, d, 2, false, t ) ) {
		return false;
	}
	out.Set( origin.x + t * dir.x, origin.y + t * dir.y );
	return true;
}

/*
================
Q_OrientedBox::IntersectRayTowardCenter
================
*/
bool Q_OrientedBox::IntersectRayTowardCenter( const Q_Vector &p, Q_Vector &out ) const {
	// A point at the centre has no direction towards it, so +y is used. From elsewhere inside the
	// box the ray passes the centre and out lies on the far side, as RaySlabs reports the exit for
	// an inside origin.
	Q_Vector dir( 0.0f, 1.0f, 0.0f, 1.0f );
	if ( p != center ) {
		dir = Q_Vector( center.x - p.x, center.y - p.y, center.z - p.z, center.w );
		dir.FastNormalize();
	}
	return IntersectRay( p, dir, out, false );
}

/*
================
Q_OrientedBox::IntersectSegment

The ray along the segment hits within the segment's bounds (grown by 0.0001), or the whole
segment lies inside the box.
================
*/
bool Q_OrientedBox::IntersectSegment( const Q_Vector &a, const Q_Vector &b, Q_Vector &out, bool fast ) const {
	Q_Vector dir = b - a;
	if ( fast ) {
		dir.Normalize();
	} else {
		dir.FastNormalize();
	}
	// This writes out before the bounds are checked, so out can change even when the final result
	// is false.
	if ( !IntersectRay( a, dir, out, fast ) ) {
		return false;
	}
	const float g = 0.0001f;
	bool		within = true;
	// The ray has no end, so a hit past b must be rejected here. The small margin g absorbs
	// rounding, which matters most for a segment along an axis, whose bounds are flat on the other
	// two.
	for ( int i = 0; i < 3; i++ ) {
		const float lo = std::fmin( Axis( a, i ), Axis( b, i ) ) - g;
		const float hi = std::fmax( Axis( a, i ), Axis( b, i ) ) + g;
		const float o = Axis( out, i );
		if ( !( lo <= o && o <= hi ) ) {
			within = false;
		}
	}
	if ( within ) {
		return true;
	}
	// With both ends inside, the ray leaves the box beyond b and fails the bounds test, yet the
	// segment does touch the box. out then holds that exit point, which is not on the segment.
	return TestPoint( a, fast ) && TestPoint( b, fast );
}

bool Q_OrientedBox::TestSegment( const Q_Vector &a, const Q_Vector &b, bool fast ) const {
	Q_Vector scratch;
	return IntersectSegment( a, b, scratch, fast );
}

bool Q_OrientedBox::TestSegment( const Q_LineSegment &s, bool fast ) const {
	return TestSegment( s.start, s.end, fast );
}

/*
================
Q_OrientedBox::IntersectSegment2D
================
*/
bool Q_OrientedBox::IntersectSegment2D( const Q_Point &a, const Q_Point &b, Q_Point &out ) const {
	const float dx = b.x - a.x;
	const float dy = b.y - a.y;
	const float l = SquareRoot( dx * dx + dy * dy );
	// A segment of no length can't be normalised and is tested as a point; out is not written on
	// this path.
	if ( l == 0.0f ) {
		return ContainsPoint2D( a.x, a.y, 0.002f, false );
	}
	const float	  inv = 1.0f / l;
	const Q_Point dir( dx * inv, dy * inv );
	if ( !IntersectRay2D( a, dir, out ) ) {
		return false;
	}
	const float g = 0.0001f;
	if ( std::fmin( a.x, b.x ) - g <= out.x && out.x <= std::fmax( a.x, b.x ) + g &&
		 std::fmin( a.y, b.y ) - g <= out.y && out.y <= std::fmax( a.y, b.y ) + g ) {
		return true;
	}
	return ContainsPoint2D( a.x, a.y, 0.002f, false ) && ContainsPoint2D( b.x, b.y, 0.002f, false );
}

/*
===============================================================================

	Box against box

===============================================================================
*/

bool Q_OrientedBox::OverlapsUnrotated( const Q_OrientedBox &other ) const {
	// Both orientations are ignored. Touching counts: half sizes 1 and 2 with centres 3 apart
	// overlap on that axis.
	return std::fabs( center.x - other.center.x ) <= extents.x + other.extents.x &&
		   std::fabs( center.y - other.center.y ) <= extents.y + other.extents.y &&
		   std::fabs( center.z - other.center.z ) <= extents.z + other.extents.z;
}

namespace {

// The unit axes of a box's orientation, transformed by its rotation matrix.
void BoxAxes( const Q_Quaternion &q, Q_Vector axes[3], bool fast ) {
	// The translation row stays zero, so the axes can be transformed as points without picking up
	// an offset.
	Q_Matrix m; // the identity, so only the rotation is written
	m.SetRotation( q );
	axes[0] = Q_Vector( 1.0f, 0.0f, 0.0f );
	axes[1] = Q_Vector( 0.0f, 1.0f, 0.0f );
	axes[2] = Q_Vector( 0.0f, 0.0f, 1.0f );
	for ( int i = 0; i < 3; i++ ) {
		TransformBy( axes[i], m, fast );
	}
}

} // namespace

/*
================
Q_OrientedBox::Overlaps2D

Separating axes X and Y of each box; z is not tested.
================
*/
bool Q_OrientedBox::Overlaps2D( const Q_OrientedBox &other, bool fast ) const {
	Q_Vector A[3];
	Q_Vector B[3];
	BoxAxes( orientation, A, fast );
	BoxAxes( other.orientation, B, fast );
	const Q_Vector	T = other.center - center;
	// The absolute cosines between the axes turn the half sizes of one box into its radius along
	// an axis of the other. A box with half sizes 1 and 1 turned by 45 degrees has a radius of
	// about 1.414 there, so against a.x = 1 it is separated beyond about 2.414.
	const float		R00 = std::fabs( A[0].Dot( B[0] ) );
	const float		R01 = std::fabs( A[0].Dot( B[1] ) );
	const float		R10 = std::fabs( A[1].Dot( B[0] ) );
	const float		R11 = std::fabs( A[1].Dot( B[1] ) );
	const Q_Vector &a = extents;
	const Q_Vector &b = other.extents;
	if ( std::fabs( T.Dot( A[0] ) ) > a.x + b.x * R00 + b.y * R01 ) {
		return false;
	}
	if ( std::fabs( T.Dot( A[1] ) ) > a.y + b.x * R10 + b.y * R11 ) {
		return false;
	}
	if ( std::fabs( T.Dot( B[0] ) ) > b.x + a.x * R00 + a.y * R10 ) {
		return false;
	}
	if ( std::fabs( T.Dot( B[1] ) ) > b.y + a.x * R01 + a.y * R11 ) {
		return false;
	}
	return true;
}

bool Q_OrientedBox::Overlaps2D( const Q_AlignedBox &other, bool fast ) const {
	Q_OrientedBox box;
	box.SetFromAlignedBox( other );
	return Overlaps2D( box, fast );
}

/*
================
Q_OrientedBox::Overlaps

Separating-axis test on the three axes of each box and their nine cross products; separated
when the projected distance of the centres is strictly greater than the projected radii.
================
*/
bool Q_OrientedBox::Overlaps( const Q_OrientedBox &other ) const {
	Q_Vector A[3];
	Q_Vector B[3];
	BoxAxes( orientation, A, false );
	BoxAxes( other.orientation, B, false );
	const Q_Vector T = other.center - center;
	const float	   a[3] = { extents.x, extents.y, extents.z };
	const float	   b[3] = { other.extents.x, other.extents.y, other.extents.z };
	float		   R[3][3];
	float		   AR[3][3];
	float		   t[3];
	// R[i][j] is the cosine between axis i of this box and axis j of the other, and t is the
	// centre offset in this box's axes. The cross-product tests below reuse them, so no cross
	// product is ever formed.
	for ( int i = 0; i < 3; i++ ) {
		for ( int j = 0; j < 3; j++ ) {
			R[i][j] = A[i].Dot( B[j] );
			AR[i][j] = std::fabs( R[i][j] );
		}
		t[i] = T.Dot( A[i] );
	}
	for ( int i = 0; i < 3; i++ ) {
		const float rb = ( b[0] * AR[i][0] + b[1] * AR[i][1] ) + b[2] * AR[i][2];
		if ( std::fabs( t[i] ) > a[i] + rb ) {
			return false;
		}
	}
	for ( int j = 0; j < 3; j++ ) {
		const float ra = ( a[0] * AR[0][j] + a[1] * AR[1][j] ) + a[2] * AR[2][j];
		if ( std::fabs( T.Dot( B[j] ) ) > ra + b[j] ) {
			return false;
		}
	}
	for ( int i = 0; i < 3; i++ ) {
		// i1 and i2 are the two axes after i in cyclic order, so i = 1 gives 2 and 0.
		const int i1 = ( i + 1 ) % 3;
		const int i2 = ( i + 2 ) % 3;
		for ( int j = 0; j < 3; j++ ) {
			const int	j1 = ( j + 1 ) % 3;
			const int	j2 = ( j + 2 ) % 3;
			const float ra = a[i1] * AR[i2][j] + a[i2] * AR[i1][j];
			const float rb = b[j1] * AR[i][j2] + b[j2] * AR[i][j1];
			// The left side is T projected on A[i] x B[j]. For two unrotated boxes, i = 0 and j =
			// 0 give 0 on both sides, and the strict comparison keeps such parallel edges from
			// separating them; i = 0 and j = 1 reduce to the plain z test.
			if ( std::fabs( t[i2] * R[i1][j] - t[i1] * R[i2][j] ) > ra + rb ) {
				return false;
			}
		}
	}
	return true;
}

// The aligned box becomes an oriented one with the identity orientation, so the same test serves
// both kinds.
bool Q_OrientedBox::Overlaps( const Q_AlignedBox &other ) const {
	Q_OrientedBox box;
	box.SetFromAlignedBox( other );
	return Overlaps( box );
}

/*
===============================================================================

	File form: extents, centre, orientation ( w, x, y, z ), 16 bytes each

===============================================================================
*/

bool Q_OrientedBox::ReadFromFile( Q_File &file ) {
	// Each group is stored as soon as it is read, so a failure part way leaves the earlier members
	// already replaced.
	Q_ByteReader reader( file );
	float		 v[4];
	if ( !reader.ReadFloatArray( v, 4 ) ) {
		return false;
	}
	extents = Q_Vector( v[0], v[1], v[2], v[3] );
	if ( !reader.ReadFloatArray( v, 4 ) ) {
		return false;
	}
	center = Q_Vector( v[0], v[1], v[2], v[3] );
	if ( !reader.ReadFloatArray( v, 4 ) ) {
		return false;
	}
	orientation = Q_Quaternion( v[0], v[1], v[2], v[3] );
	return true;
}

bool Q_OrientedBox::WriteToFile( Q_File &file ) const {
	Q_ByteWriter writer( file );
	// The order must match ReadFromFile, with w last in the vectors but first in the quaternion.
	// The result is the one Flush reports.
	const float	 v[12] = { extents.x, extents.y, extents.z, extents.w, center.x, center.y, center.z, center.w,
						   orientation.w, orientation.x, orientation.y, orientation.z };
	writer.WriteFloatArray( v, 12 );
	return writer.Flush();
}
