/*
 * Builds view volumes and tests points, spheres and boxes against their planes. BuildForView and
 * BuildForRect both express their input as four corner points and a centre point in view
 * coordinates -1..1 and hand them to Build, which derives directions, planes and corners from the
 * rays through those points. BuildForRect then takes its axes from the rectangle's own centre
 * direction. The tests read only the planes, so they need a frustum that was built or copied
 * first.
 */
#include "base/Q_Frustum.h"

#include "base/Q_Ray.h"

Q_Frustum::Q_Frustum()
	: nearDistance( 0.0f ), farDistance( 0.0f ), halfWidth( 0.0f ), halfHeight( 0.0f ) {}

Q_Frustum &Q_Frustum::operator=( const Q_Frustum &other ) {
	for ( int i = 0; i < NUM_PLANES; i++ ) {
		planes[i] = other.planes[i];
	}
	for ( int i = 0; i < NUM_DIRECTIONS; i++ ) {
		directions[i] = other.directions[i];
	}
	for ( int i = 0; i < 8; i++ ) {
		corners[i] = other.corners[i];
	}
	center = other.center;
	nearDistance = other.nearDistance;
	farDistance = other.farDistance;
	return *this;
}

namespace {

void ViewAxes( const Q_Matrix &v, Q_Vector &R, Q_Vector &U, Q_Vector &F ) {
	R = Q_Vector( v.m[0], v.m[4], v.m[8] );
	U = Q_Vector( v.m[1], v.m[5], v.m[9] );
	F = Q_Vector( -v.m[2], -v.m[6], -v.m[10] );
}

Q_Vector Scaled( const Q_Vector &v, float s ) {
	return Q_Vector( v.x * s, v.y * s, v.z * s );
}

Q_Vector UnitCross( const Q_Vector &a, const Q_Vector &b ) {
	Q_Vector n = a.Cross( b );
	n.FastNormalize();
	return n;
}

} // namespace

/*
================
Q_Frustum::Build

Directions through the five view points, the six planes, the corners and their mean.
================
*/
void Q_Frustum::Build( const float px[5], const float py[5], const Q_Vector &R, const Q_Vector &U,
					   const Q_Vector &F, const Q_Vector &E, float n, float f, float hx, float hy ) {
	for ( int k = 0; k < NUM_DIRECTIONS; k++ ) {
		// hx and hy are half extents at distance n, so this is the offset from the eye to a point
		// on the view rectangle at that distance.
		Q_Vector d = ( Scaled( U, py[k] * hy ) + Scaled( R, px[k] * hx ) ) + Scaled( F, n );
		d.FastNormalize();
		d.w = 1.0f;
		directions[k] = d;
	}
	const Q_Vector *D = directions;
	// The order of each cross product makes the normal point outward. With right +x, up +y,
	// forward -z and all extents 1, left-top ( -1, 1, -1 ) x left-bottom ( -1, -1, -1 ) is ( -2,
	// 0, 2 ), which faces left. Swapping the operands would turn the plane inside out.
	planes[PLANE_LEFT].SetFromNormalPoint( UnitCross( D[1], D[0] ), E );
	planes[PLANE_RIGHT].SetFromNormalPoint( UnitCross( D[3], D[2] ), E );
	planes[PLANE_NEAR].SetFromNormalPoint( Q_Vector( -D[4].x, -D[4].y, -D[4].z ), E - Scaled( D[4], n ) );
	planes[PLANE_FAR].SetFromNormalPoint( D[4], E + Scaled( D[4], f ) );
	planes[PLANE_TOP].SetFromNormalPoint( UnitCross( D[2], D[1] ), E );
	planes[PLANE_BOTTOM].SetFromNormalPoint( UnitCross( D[0], D[3] ), E );

	Q_Plane nearCorners;
	Q_Plane farCorners;
	// These planes lie in front of the eye, unlike PLANE_NEAR, and serve only to cut the corner
	// rays. They stand square to the centre direction but pass through points on the view axis.
	nearCorners.SetFromNormalPoint( D[4], E + Scaled( F, n ) );
	farCorners.SetFromNormalPoint( D[4], E + Scaled( F, f ) );
	for ( int k = 0; k < 4; k++ ) {
		const Q_Ray ray( E, D[k] );
		nearCorners.IntersectRay( ray, corners[k * 2] );
		farCorners.IntersectRay( ray, corners[k * 2 + 1] );
	}
	Q_Vector sum( 0.0f, 0.0f, 0.0f );
	for ( int i = 0; i < 8; i++ ) {
		sum = sum + corners[i];
	}
	center = sum / 8.0f;
}

/*
================
Q_Frustum::BuildForView
================
*/
void Q_Frustum::BuildForView( const Q_Matrix &view, const Q_Vector &E, float n, float f, float hx, float hy ) {
	// The swap comes before Build, so hx and hy apply at the smaller distance.
	if ( n > f ) {
		const float t = n;
		n = f;
		f = t;
	}
	Q_Vector R, U, F;
	ViewAxes( view, R, U, F );
	right = R;
	up = U;
	viewDirection = F;
	static const float px[5] = { -1.0f, -1.0f, 1.0f, 1.0f, 0.0f };
	static const float py[5] = { -1.0f, 1.0f, 1.0f, -1.0f, 0.0f };
	Build( px, py, R, U, F, E, n, f, hx, hy );
	eye = E;
	nearDistance = n;
	farDistance = f;
	halfWidth = hx;
	halfHeight = hy;
}

/*
================
Q_Frustum::BuildForRect

The rectangle in view coordinates -1..1; a rectangle narrower than 0.01 there is widened to 0.01.
A render area of zero width or height is taken as 1 pixel.
================
*/
void Q_Frustum::BuildForRect( const Q_ScreenRect &rect, uint32_t width, uint32_t height, const Q_Matrix &view,
							  const Q_Vector &E, float n, float f, float hx, float hy ) {
	if ( n > f ) {
		const float t = n;
		n = f;
		f = t;
	}
	const float W = (float)( width ? width : 1u );
	const float H = (float)( height ? height : 1u );
	// Pixels map to 0..2 here and are shifted to -1..1 below: columns 200 to 600 of 800 give 0.5
	// and 1.5, then -0.5 and 0.5.
	float		x0 = (float)rect.left / W * 2.0f;
	float		x1 = (float)rect.right / W * 2.0f;
	float		y0 = (float)rect.top / H * 2.0f;
	float		y1 = (float)rect.bottom / H * 2.0f;
	// Without a minimum width two neighbouring corner directions would coincide, and their cross
	// product would give no normal for the top and bottom planes; zero height would do the same to
	// left and right.
	if ( std::fabs( x0 - x1 ) < 0.01f ) {
		x1 = x0 + 0.01f;
	}
	if ( std::fabs( y0 - y1 ) < 0.01f ) {
		y1 = y0 + 0.01f;
	}
	// Left must stay below right, or the side planes trade places and points between them count as
	// outside.
	if ( x0 > x1 ) {
		const float t = x0;
		x0 = x1;
		x1 = t;
	}
	if ( y0 > y1 ) {
		const float t = y0;
		y0 = y1;
		y1 = t;
	}
	const float l = x0 - 1.0f;
	const float r = x1 - 1.0f;
	// Pixel rows grow downward and view y grows upward, so the bottom comes from the larger y1.
	const float b = 1.0f - y1;
	const float t = 1.0f - y0;
	const float px[5] = { l, l, r, r, l + ( r - l ) * 0.5f };
	const float py[5] = { b, t, t, b, t + ( b - t ) * 0.5f };

	Q_Vector R, U, F;
	ViewAxes( view, R, U, F );
	Build( px, py, R, U, F, E, n, f, hx, hy );
	eye = E;
	nearDistance = n;
	farDistance = f;
	halfWidth = (float)( rect.right - rect.left ) * hx / W;
	halfHeight = (float)( rect.bottom - rect.top ) * hy / H;
	viewDirection = directions[DIR_CENTER];
	// The centre direction of an off-centre rectangle is not square to U, so right is derived
	// first and up is then rebuilt from it.
	right = UnitCross( viewDirection, U );
	up = UnitCross( right, viewDirection );
}

/*
================
Q_Frustum tests
================
*/
bool Q_Frustum::TestPoint( const Q_Vector &p ) const {
	for ( int i = 0; i < NUM_PLANES; i++ ) {
		// A point exactly on a plane is outside, and the negated comparison also rejects a NaN
		// distance.
		if ( !( planes[i].DistanceToPoint( p ) < 0.0f ) ) {
			return false;
		}
	}
	return true;
}

bool Q_Frustum::IntersectsSphere( const Q_Vector &c, float radius ) const {
	if ( radius < 0.0f ) {
		return false;
	}
	for ( int i = 0; i < NUM_PLANES; i++ ) {
		// This can accept a sphere that misses the volume: near an edge it may reach past each
		// plane separately without touching the space they enclose. A sphere that is rejected lies
		// wholly beyond one plane.
		if ( !( planes[i].DistanceToPoint( c ) <= radius ) ) {
			return false;
		}
	}
	return true;
}

bool Q_Frustum::TestSphere( const Q_Vector &c, float radius, bool &fullyInside ) const {
	fullyInside = false;
	if ( radius < 0.0f ) {
		return false;
	}
	float d[NUM_PLANES];
	bool  inside = true;
	bool  touches = true;
	for ( int i = 0; i < NUM_PLANES; i++ ) {
		d[i] = planes[i].DistanceToPoint( c );
		// The centre must lie at least a radius behind the plane for the whole sphere to be inside
		// it.
		if ( !( d[i] <= -radius ) ) {
			inside = false;
		}
		if ( !( d[i] <= radius ) ) {
			touches = false;
		}
	}
	if ( inside ) {
		fullyInside = true;
		return true;
	}
	return touches;
}

bool Q_Frustum::TestBox( const Q_Vector &extent, const Q_Vector &c ) const {
	// The box is replaced by the sphere around it, so its orientation does not matter and the test
	// is coarser: half sizes ( 3, 4, 0 ) give radius 5.
	return IntersectsSphere( c, extent.GetLength() );
}
