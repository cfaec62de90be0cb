#include "base/Q_Frustum.h"
#include "tests/base/math_test_util.h"

namespace {

// Identity view: right +x, up +y, looking along -z from the origin; 90 degree field of view.
class MathFrustum : public MathTest {
protected:
	Q_Matrix  view;
	Q_Frustum f;
	void	  SetUp() override {
		 MathTest::SetUp();
		 f.BuildForView( view, Q_Vector( 0, 0, 0 ), 100.0f, 1.0f, 1.0f, 1.0f ); // far and near swapped
	}
};

bool SamePlanes( const Q_Frustum &a, const Q_Frustum &b, float tol ) {
	for ( int i = 0; i < Q_Frustum::NUM_PLANES; i++ ) {
		const Q_Plane &p = a.planes[i];
		const Q_Plane &q = b.planes[i];
		if ( std::fabs( p.normal.x - q.normal.x ) > tol || std::fabs( p.normal.y - q.normal.y ) > tol ||
			 std::fabs( p.normal.z - q.normal.z ) > tol || std::fabs( p.distance - q.distance ) > tol ) {
			return false;
		}
	}
	return true;
}

TEST_F( MathFrustum, ViewVolumeAndNearPlaneBehindTheEye ) {
	EXPECT_EQ( f.nearDistance, 1.0f );
	EXPECT_EQ( f.farDistance, 100.0f );
	EXPECT_TRUE( VecNear( f.viewDirection, 0, 0, -1, 0 ) );
	EXPECT_TRUE( VecNear( f.directions[Q_Frustum::DIR_CENTER], 0, 0, -1, 1e-5f ) );
	// Outward normals: the near plane faces back (+z), the far plane forward.
	EXPECT_GT( f.planes[Q_Frustum::PLANE_NEAR].normal.z, 0.99f );
	EXPECT_LT( f.planes[Q_Frustum::PLANE_FAR].normal.z, -0.99f );
	EXPECT_LT( f.planes[Q_Frustum::PLANE_LEFT].normal.x, 0.0f );
	EXPECT_GT( f.planes[Q_Frustum::PLANE_TOP].normal.y, 0.0f );

	struct Case {
		Q_Vector p;
		bool	 inside;
	};
	const Case cases[] = {
		{ Q_Vector( 0, 0, -0.5f ), true }, // half the near distance in front of the eye
		{ Q_Vector( 0, 0, 0 ), false },	   // the eye lies on the side planes
		{ Q_Vector( 0, 0, -50 ), true },
		{ Q_Vector( 40, 0, -50 ), true },
		{ Q_Vector( 60, 0, -50 ), false },
		{ Q_Vector( 0, -60, -50 ), false },
		{ Q_Vector( 0, 0, -101 ), false },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( f.TestPoint( c.p ), c.inside ) << c.p.x << "," << c.p.y << "," << c.p.z;
	}
}

TEST_F( MathFrustum, CornersAndCentre ) {
	EXPECT_TRUE( VecNear( f.corners[0], -1, -1, -1, 1e-4f ) );		 // near left-bottom
	EXPECT_TRUE( VecNear( f.corners[1], -100, -100, -100, 1e-2f ) ); // far left-bottom
	EXPECT_TRUE( VecNear( f.corners[4], 1, 1, -1, 1e-4f ) );		 // near right-top
	EXPECT_TRUE( VecNear( f.center, 0, 0, -50.5f, 1e-2f ) );
}

TEST_F( MathFrustum, Spheres ) {
	bool inside = true;
	EXPECT_TRUE( f.TestSphere( Q_Vector( 0, 0, -50 ), 0.0f, inside ) );
	EXPECT_TRUE( inside );
	EXPECT_TRUE( f.TestSphere( Q_Vector( 0, 0, -100 ), 1.0f, inside ) ); // cut by the far plane
	EXPECT_FALSE( inside );
	EXPECT_FALSE( f.TestSphere( Q_Vector( 0, 0, -50 ), -1.0f, inside ) );
	EXPECT_FALSE( f.TestSphere( Q_Vector( 0, 0, -103 ), 1.0f, inside ) );

	EXPECT_TRUE( f.IntersectsSphere( Q_Vector( 0, 0, -100.5f ), 1.0f ) );
	EXPECT_FALSE( f.IntersectsSphere( Q_Vector( 0, 0, -50 ), -0.5f ) );
	EXPECT_TRUE( f.TestBox( Q_Vector( 3, 4, 0 ), Q_Vector( 0, 0, -104.9f ) ) ); // radius 5
	EXPECT_FALSE( f.TestBox( Q_Vector( 3, 4, 0 ), Q_Vector( 0, 0, -105.1f ) ) );
}

TEST_F( MathFrustum, AssignmentKeepsTheEyeAndAxes ) {
	Q_Frustum other;
	other.eye = Q_Vector( 7, 8, 9 );
	other.halfWidth = 3.0f;
	other = f;
	EXPECT_TRUE( SamePlanes( other, f, 0.0f ) );
	EXPECT_TRUE( VecNear( other.corners[5], f.corners[5].x, f.corners[5].y, f.corners[5].z, 0.0f ) );
	EXPECT_EQ( other.farDistance, 100.0f );
	EXPECT_TRUE( VecNear( other.eye, 7, 8, 9, 0 ) );
	EXPECT_EQ( other.halfWidth, 3.0f );
}

TEST_F( MathFrustum, ScreenRectangles ) {
	const Q_ScreenRect full = { 0, 0, 800, 600 };
	Q_Frustum		   r;
	r.BuildForRect( full, 800, 600, view, Q_Vector( 0, 0, 0 ), 1.0f, 100.0f, 1.0f, 1.0f );
	EXPECT_TRUE( SamePlanes( r, f, 1e-5f ) );
	EXPECT_EQ( r.halfWidth, 1.0f );

	// The same rectangle dragged either way gives the same frustum.
	const Q_ScreenRect drag = { 600, 450, 200, 150 };
	const Q_ScreenRect back = { 200, 150, 600, 450 };
	Q_Frustum		   a, b;
	a.BuildForRect( drag, 800, 600, view, Q_Vector( 0, 0, 0 ), 1.0f, 100.0f, 1.0f, 1.0f );
	b.BuildForRect( back, 800, 600, view, Q_Vector( 0, 0, 0 ), 1.0f, 100.0f, 1.0f, 1.0f );
	EXPECT_TRUE( SamePlanes( a, b, 0.0f ) );
	EXPECT_TRUE( b.TestPoint( Q_Vector( 0, 0, -10 ) ) ); // the middle half of the view
	EXPECT_FALSE( b.TestPoint( Q_Vector( 7, 0, -10 ) ) );
	EXPECT_EQ( b.halfWidth, 0.5f );

	// A click (zero-width rectangle) still gives a thin volume around its ray.
	const Q_ScreenRect click = { 400, 300, 400, 300 };
	Q_Frustum		   c;
	c.BuildForRect( click, 800, 600, view, Q_Vector( 0, 0, 0 ), 1.0f, 100.0f, 1.0f, 1.0f );
	const Q_Vector &d = c.directions[Q_Frustum::DIR_CENTER];
	EXPECT_TRUE( c.TestPoint( Q_Vector( d.x * 10.0f, d.y * 10.0f, d.z * 10.0f ) ) );
	EXPECT_FALSE( c.TestPoint( Q_Vector( 1, 0, -10 ) ) );

	Q_Frustum z;
	z.BuildForRect( click, 0, 0, view, Q_Vector( 0, 0, 0 ), 1.0f, 100.0f, 1.0f, 1.0f ); // no render area
	EXPECT_FALSE( std::isnan( z.planes[0].distance ) );
}

} // namespace
