#ifndef QZ_BASE_Q_FRUSTUM_H
#define QZ_BASE_Q_FRUSTUM_H

#include <cstdint>

#include "base/Q_Matrix.h"
#include "base/Q_Plane.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Q_Frustum

	The view volume of the camera, or of a rectangle of the screen: six planes
	(left, right, near, far, top, bottom) whose normals point out of the
	volume, so a point is inside when its signed distance to every plane is
	negative. The near plane lies the near distance behind the eye, so
	everything up to there passes it. Besides the planes the frustum keeps the
	five unit directions from the eye (left-bottom, left-top, right-top,
	right-bottom, centre), the eight corners on the near and far corner planes
	(near then far of each corner direction), their mean, the eye, near and
	far, the half extents at the near distance and its three axes.

	The axes come from the view matrix V in storage order: right =
	( V0, V4, V8 ), up = ( V1, V5, V9 ), forward = -( V2, V6, V10 ).

===============================================================================
*/

struct Q_ScreenRect {
	int32_t left;
	int32_t top;
	int32_t right;
	int32_t bottom;
};

class Q_Frustum {
public:
	enum {
		PLANE_LEFT,
		PLANE_RIGHT,
		PLANE_NEAR,
		PLANE_FAR,
		PLANE_TOP,
		PLANE_BOTTOM,
		NUM_PLANES
	};
	enum {
		DIR_LEFT_BOTTOM,
		DIR_LEFT_TOP,
		DIR_RIGHT_TOP,
		DIR_RIGHT_BOTTOM,
		DIR_CENTER,
		NUM_DIRECTIONS
	};

	Q_Plane	 planes[NUM_PLANES];
	Q_Vector directions[NUM_DIRECTIONS];
	Q_Vector corners[8];
	Q_Vector center;
	Q_Vector eye;
	float	 nearDistance;
	float	 farDistance;
	float	 halfWidth;
	float	 halfHeight;
	Q_Vector right;
	Q_Vector viewDirection;
	Q_Vector up;

	Q_Frustum();
	// Copies planes, directions, corners, centre, near and far; the rest stays.
	Q_Frustum &operator=( const Q_Frustum &other );

	// Frustum of the whole view; near and far in either order.
	void BuildForView( const Q_Matrix &view, const Q_Vector &eye, float nearDist, float farDist,
					   float halfWidth, float halfHeight );
	// Frustum of a screen rectangle of a width x height render area (a degenerate rectangle
	// still gives a volume); half extents are those of the whole view.
	void BuildForRect( const Q_ScreenRect &rect, uint32_t width, uint32_t height, const Q_Matrix &view,
					   const Q_Vector &eye, float nearDist, float farDist, float halfWidth, float halfHeight );

	bool TestPoint( const Q_Vector &p ) const;						// every distance below 0
	bool IntersectsSphere( const Q_Vector &c, float radius ) const; // every distance at most radius

	// As IntersectsSphere; fullyInside set when every distance is at most -radius.
	bool TestSphere( const Q_Vector &c, float radius, bool &fullyInside ) const;
	// IntersectsSphere with the box centre and the length of the extent vector.
	bool TestBox( const Q_Vector &extent, const Q_Vector &c ) const;

private:
	void Build( const float px[5], const float py[5], const Q_Vector &R, const Q_Vector &U,
				const Q_Vector &F, const Q_Vector &eye, float n, float f, float hx, float hy );
};

#endif
