/*
 * Checks planes and oriented boxes against shapes whose answers can be worked out by hand. Plane
 * tests cover construction, distances, reflection and hits by rays and segments. Box tests cover
 * points, spheres, rays, segments and overlaps, in space and on the ground plane, mostly with one
 * box turned a quarter turn so that its x and y extents trade places. Where a method takes a fast
 * flag, several tests run both settings and expect the same answer.
 */
#include "base/Q_OrientedBox.h"
#include "base/Q_Plane.h"
#include "tests/base/math_test_util.h"

namespace {

/*
===============================================================================
	planes
===============================================================================
*/

TEST( MathPlane, ConstructionAndDistances ) {
	Q_Plane p;
	// The edges 1, 0, 0 and 0, 1, 0 have the cross product 0, 0, 1. Points on the plane satisfy
	// normal * point + distance = 0, so a plane at height 2 has distance -2.
	p.SetFromTriangle( Q_Vector( 0, 0, 2 ), Q_Vector( 1, 0, 2 ), Q_Vector( 0, 1, 2 ) );
	// FastNormalize is good to about 5e-6.
	EXPECT_TRUE( VecNear( p.normal, 0, 0, 1, 1e-5f ) );
	EXPECT_NEAR( p.distance, -2.0f, 1e-4f );
	// The signed distance is 7 - 2 = 5, positive on the side the normal points to.
	EXPECT_NEAR( p.DistanceToPoint( Q_Vector( 5, 5, 7 ) ), 5.0f, 1e-4f );
	EXPECT_NEAR( p.GetHeightAt( 3, 4 ), 2.0f, 1e-5f );

	Q_Vector r( 1, 2, 5, 7 );
	p.ReflectPoint( r );
	// The point lies 3 above the plane at height 2 and lands 3 below it, at -1; w is carried
	// through.
	EXPECT_TRUE( VecNear( r, 1, 2, -1, 1e-3f ) );
	EXPECT_EQ( r.w, 7.0f );

	Q_Plane zero;
	// Two equal corners leave no normal. The result has to be a zero plane, not the outcome of
	// dividing by a zero length.
	zero.SetFromTriangle( Q_Vector( 1, 1, 1 ), Q_Vector( 1, 1, 1 ), Q_Vector( 0, 1, 2 ) );
	EXPECT_TRUE( VecNear( zero.normal, 0, 0, 0, 0 ) );
	EXPECT_EQ( zero.distance, 0.0f );

	Q_Plane vertical;
	vertical.SetFromNormalPoint( Q_Vector( 1, 0, 0 ), Q_Vector( 3, 0, 0 ) );
	EXPECT_EQ( vertical.distance, -3.0f );
	// A vertical plane has no single height above a ground point, so 0 is returned rather than a
	// division by the zero z of the normal.
	EXPECT_EQ( vertical.GetHeightAt( 1, 1 ), 0.0f );
}

TEST( MathPlane, RaysAndSegments ) {
	Q_Plane ground;
	ground.SetFromNormalPoint( Q_Vector( 0, 0, 1 ), Q_Vector( 0, 0, 0 ) );
	Q_Vector out;
	// The direction need not have unit length: height 5 at -2 per step is reached at 2.5 steps.
	// The w of the result is the direction's 6.
	EXPECT_TRUE( ground.IntersectRay( Q_Vector( 1, 2, 5 ), Q_Vector( 0, 0, -2, 6 ), out ) );
	EXPECT_TRUE( VecNear( out, 1, 2, 0, 0 ) );
	EXPECT_EQ( out.w, 6.0f );
	EXPECT_FALSE( ground.IntersectRay( Q_Vector( 1, 2, 0 ), Q_Vector( 0, 0, -1 ), out ) );		   // origin on the plane
	EXPECT_FALSE( ground.IntersectRay( Q_Vector( 1, 2, 5 ), Q_Vector( 0, 0, 1 ), out ) );		   // behind
	EXPECT_FALSE( ground.IntersectRay( Q_Ray( Q_Vector( 1, 2, 5 ), Q_Vector( 1, 0, 0 ) ), out ) ); // parallel

	EXPECT_TRUE( ground.IntersectSegment( Q_LineSegment( Q_Vector( 0, 0, 4 ), Q_Vector( 0, 0, -4 ) ), out ) );
	EXPECT_TRUE( VecNear( out, 0, 0, 0, 1e-5f ) );
	// Ending on the plane counts as a hit, whereas a ray that starts on it does not.
	EXPECT_TRUE( ground.IntersectSegment( Q_LineSegment( Q_Vector( 0, 0, 4 ), Q_Vector( 0, 0, 0 ) ), out ) );  // ends on it
	EXPECT_FALSE( ground.IntersectSegment( Q_LineSegment( Q_Vector( 0, 0, 4 ), Q_Vector( 0, 0, 1 ) ), out ) ); // short
}

/*
===============================================================================
	oriented boxes
===============================================================================
*/

class MathOrientedBox : public MathTest {
protected:
	// 2 x 1 x 0.5 half extents at ( 10, 0, 0 ), turned 90 degrees about z.
	Q_OrientedBox Turned() {
		Q_OrientedBox b( Q_Vector( 10, 0, 0 ), Q_Vector( 2, 1, 0.5f ) );
		Q_Quaternion  q;
		// The quarter turn puts the half extent 2 along world y and the 1 along world x.
		q.SetAxisAngle( 0, 0, 1, 1.5707964f );
		b.SetOrientation( q );
		return b;
	}
};

TEST_F( MathOrientedBox, PointsFacesAndSpheres ) {
	const Q_OrientedBox b = Turned(); // world x spans 9..11, y spans -2..2
	for ( int fast = 0; fast < 2; fast++ ) {
		EXPECT_TRUE( b.TestPoint( Q_Vector( 10.9f, 1.9f, 0.4f ), fast ) );
		EXPECT_FALSE( b.TestPoint( Q_Vector( 11.2f, 0.0f, 0.0f ), fast ) );
		EXPECT_FALSE( b.TestPoint( Q_Vector( 10.0f, 0.0f, 0.6f ), fast ) );
		// The top face is at z = 0.5, so the sphere centre is 2 away from it; radius 2.0001
		// reaches it and 1.9 does not.
		EXPECT_TRUE( b.IntersectsSphere( Q_Vector( 10, 0, 2.5f ), 2.0f + 1e-4f, fast ) );
		EXPECT_FALSE( b.IntersectsSphere( Q_Vector( 10, 0, 2.5f ), 1.9f, fast ) );
	}
	const Q_OrientedBox axis( Q_Vector( 0, 0, 0 ), Q_Vector( 1, 1, 1 ) );
	// The boundary belongs to the box, both for points and for spheres.
	EXPECT_TRUE( axis.TestPoint( Q_Vector( 1, 1, 1 ), false ) );			  // on a corner
	EXPECT_TRUE( axis.IntersectsSphere( Q_Vector( 3, 0, 0 ), 2.0f, false ) ); // touching exactly

	Q_Vector out( 7, 7, 7, 7 );
	// An inside point is moved to the nearest face. Its distances to the faces are 0.8, 0.1 and
	// 0.5, so y goes from 0.9 to 1.
	EXPECT_TRUE( axis.ContainsPoint( Q_Vector( 0.2f, 0.9f, -0.5f ), out, false ) );
	EXPECT_TRUE( VecNear( out, 0.2f, 1.0f, -0.5f, 1e-6f ) ); // the y face is nearest
	EXPECT_TRUE( axis.ContainsPoint( Q_Vector( 0.5f, -0.5f, 0.0f ), out, false ) );
	EXPECT_TRUE( VecNear( out, 1.0f, -0.5f, 0.0f, 1e-6f ) ); // x and y tie: x wins
	// A point outside must leave the output alone, hence the marker values.
	Q_Vector untouched( 7, 7, 7, 7 );
	EXPECT_FALSE( axis.ContainsPoint( Q_Vector( 2, 0, 0 ), untouched, false ) );
	EXPECT_EQ( untouched.x, 7.0f );
}

TEST_F( MathOrientedBox, GroundFootprint ) {
	const Q_OrientedBox b = Turned();
	EXPECT_TRUE( b.ContainsPoint2D( 10.5f, 1.5f, 0.0f, false ) );
	EXPECT_FALSE( b.ContainsPoint2D( 11.5f, 0.0f, 0.0f, false ) );
	EXPECT_TRUE( b.ContainsPoint2D( 11.0f + 1e-3f, 0.0f, 0.01f, false ) ); // within the cross-product tolerance
	// With no ground area the box contains nothing, not even its own centre with a tolerance of 1.
	const Q_OrientedBox empty( Q_Vector( 0, 0, 0 ), Q_Vector( 0, 0, 1 ) );
	EXPECT_FALSE( empty.ContainsPoint2D( 0, 0, 1.0f, false ) );

	Q_Vector			c0, c1, c2, c3;
	const Q_OrientedBox axis( Q_Vector( 0, 0, 0 ), Q_Vector( 1, 2, 1 ) );
	axis.GetExpandedCorners( c0, c1, c2, c3, 1.0f );
	// An amount of 1 moves each side out by the square root of 2: 1 + 1.4142 and 2 + 1.4142. The
	// first corner has both signs negative, the second positive x, the last both positive.
	EXPECT_TRUE( VecNear( c0, -2.4142135f, -3.4142135f, 0, 1e-5f ) );
	EXPECT_TRUE( VecNear( c3, 2.4142135f, 3.4142135f, 0, 1e-5f ) );
	EXPECT_TRUE( VecNear( c1, 2.4142135f, -3.4142135f, 0, 1e-5f ) );
}

TEST_F( MathOrientedBox, RaysAndSegments ) {
	const Q_OrientedBox b = Turned();
	for ( int fast = 0; fast < 2; fast++ ) {
		Q_Vector out;
		// A direction of length 2 must not change the hit point, the near side at x = 9.
		EXPECT_TRUE( b.IntersectRay( Q_Vector( 0, 0, 0 ), Q_Vector( 2, 0, 0 ), out, fast ) );
		EXPECT_TRUE( VecNear( out, 9.0f, 0.0f, 0.0f, 1e-4f ) );
		EXPECT_TRUE( b.IntersectRay( Q_Vector( 10, 0, 0 ), Q_Vector( 0, 1, 0 ), out, fast ) ); // inside: the exit
		EXPECT_TRUE( VecNear( out, 10.0f, 2.0f, 0.0f, 1e-4f ) );
		EXPECT_FALSE( b.TestRay( Q_Vector( 0, 0, 0 ), Q_Vector( -1, 0, 0 ), fast ) ); // pointing away
		EXPECT_FALSE( b.TestRay( Q_Vector( 0, 5, 0 ), Q_Vector( 1, 0, 0 ), fast ) );  // passes beside

		EXPECT_TRUE( b.IntersectSegment( Q_Vector( 0, 0, 0 ), Q_Vector( 20, 0, 0 ), out, fast ) );
		// A segment that crosses no face still counts when it lies inside the box.
		EXPECT_TRUE( b.TestSegment( Q_Vector( 9.5f, 0, 0 ), Q_Vector( 10.5f, 0, 0 ), fast ) );			  // wholly inside
		EXPECT_FALSE( b.TestSegment( Q_LineSegment( Q_Vector( 0, 0, 0 ), Q_Vector( 8, 0, 0 ) ), fast ) ); // stops short
	}
	Q_Vector out;
	EXPECT_TRUE( b.IntersectRayTowardCenter( Q_Vector( 10, 10, 0 ), out ) );
	EXPECT_TRUE( VecNear( out, 10.0f, 2.0f, 0.0f, 1e-4f ) );
	// From the centre itself there is no direction to aim along, so +y is used and the ray leaves
	// through the side at y = 2.
	EXPECT_TRUE( b.IntersectRayTowardCenter( Q_Vector( 10, 0, 0 ), out ) ); // at the centre: along +y
	EXPECT_TRUE( VecNear( out, 10.0f, 2.0f, 0.0f, 1e-4f ) );

	const Q_OrientedBox axis( Q_Vector( 0, 0, 0 ), Q_Vector( 1, 1, 1 ) );
	// A zero direction reduces the ray to a point test: inside returns the origin itself, outside
	// is a miss.
	EXPECT_TRUE( axis.IntersectRay( Q_Vector( 0.5f, 0, 0 ), Q_Vector( 0, 0, 0 ), out, false ) ); // zero direction inside
	EXPECT_TRUE( VecNear( out, 0.5f, 0, 0, 0 ) );
	EXPECT_FALSE( axis.IntersectRay( Q_Vector( 5, 0, 0 ), Q_Vector( 0, 0, 0 ), out, false ) );
}

TEST_F( MathOrientedBox, GroundRaysAndSegments ) {
	const Q_OrientedBox b = Turned();
	Q_Point				out;
	EXPECT_TRUE( b.IntersectRay2D( Q_Point( 0, 0 ), Q_Point( 1, 0 ), out ) );
	EXPECT_NEAR( out.x, 9.0f, 1e-4f );
	EXPECT_TRUE( b.IntersectSegment2D( Q_Point( 0, 0 ), Q_Point( 20, 0 ), out ) );
	EXPECT_NEAR( out.x, 9.0f, 1e-4f );
	EXPECT_FALSE( b.IntersectSegment2D( Q_Point( 0, 0 ), Q_Point( 8, 0 ), out ) );
	EXPECT_TRUE( b.IntersectSegment2D( Q_Point( 9.5f, 0 ), Q_Point( 10.5f, 1 ), out ) ); // wholly inside
	// A segment of zero length is treated as a point, so it hits exactly when that point is
	// inside.
	EXPECT_TRUE( b.IntersectSegment2D( Q_Point( 10, 1 ), Q_Point( 10, 1 ), out ) );		 // a point inside
	EXPECT_FALSE( b.IntersectSegment2D( Q_Point( 0, 1 ), Q_Point( 0, 1 ), out ) );
}

TEST_F( MathOrientedBox, BoxAgainstBox ) {
	const Q_OrientedBox a( Q_Vector( 0, 0, 0 ), Q_Vector( 1, 1, 1 ) );
	const Q_OrientedBox high( Q_Vector( 0, 0, 5 ), Q_Vector( 1, 1, 1 ) );
	// The boxes span z from -1 to 1 and from 4 to 6; the ground test ignores that gap, the other
	// two don't.
	EXPECT_TRUE( a.Overlaps2D( high, false ) ); // same footprint, other height
	EXPECT_FALSE( a.Overlaps( high ) );
	EXPECT_FALSE( a.OverlapsUnrotated( high ) );
	EXPECT_TRUE( a.OverlapsUnrotated( Q_OrientedBox( Q_Vector( 2, 0, 0 ), Q_Vector( 1, 1, 1 ) ) ) ); // touching

	// A box turned 45 degrees about z whose corner reaches into a's face, and one whose corner stops short.
	Q_Quaternion q;
	q.SetAxisAngle( 0, 0, 1, 0.7853982f );
	// Turned by 45 degrees, a corner reaches 1.414 from the centre. From 2.3 it gets to 0.886,
	// inside a's face at 1; from 2.5 it stops at 1.086.
	Q_OrientedBox near( Q_Vector( 2.3f, 0, 0 ), Q_Vector( 1, 1, 1 ) );
	near.SetOrientation( q );
	Q_OrientedBox far( Q_Vector( 2.5f, 0, 0 ), Q_Vector( 1, 1, 1 ) );
	far.SetOrientation( q );
	for ( int fast = 0; fast < 2; fast++ ) {
		EXPECT_TRUE( a.Overlaps2D( near, fast ) );
		EXPECT_FALSE( a.Overlaps2D( far, fast ) );
	}
	EXPECT_TRUE( a.Overlaps( near ) );
	EXPECT_FALSE( a.Overlaps( far ) );
	// The unrotated test ignores the turn: a turned box whose corner misses a still overlaps it unturned.
	Q_OrientedBox beside( Q_Vector( 1.9f, 1.9f, 0 ), Q_Vector( 1, 1, 1 ) );
	beside.SetOrientation( q );
	// Along the diagonal the centre is 2.687 away, while a's corner reaches 1.414 and the turned
	// face another 1, together 2.414. Unturned, the offset of 1.9 per axis is below the combined
	// half extents of 2.
	EXPECT_FALSE( a.Overlaps( beside ) );
	EXPECT_TRUE( a.OverlapsUnrotated( beside ) );

	const Q_AlignedBox box( Q_Vector( 0, 0, 1.5f ), Q_Vector( 1, 1, 1 ) );
	// The aligned box spans z from 0.5 to 2.5 and so cuts into a's top at 1.
	EXPECT_TRUE( a.Overlaps( box ) );
	EXPECT_TRUE( high.Overlaps2D( box, false ) );

	// Edge against edge: two boxes turned about different axes separate only on a cross-product axis.
	Q_Quaternion qx, qy;
	qx.SetAxisAngle( 1, 0, 0, 0.7853982f );
	qy.SetAxisAngle( 0, 1, 0, 0.7853982f );
	Q_OrientedBox ex( Q_Vector( 0, 0, 0 ), Q_Vector( 1, 1, 1 ) );
	ex.SetOrientation( qx );
	Q_OrientedBox ey( Q_Vector( 0, 0, 2.9f ), Q_Vector( 1, 1, 1 ) );
	ey.SetOrientation( qy );
	// The top edge of ex lies at z = 1.414 and the bottom edge of ey at 2.9 - 1.414 = 1.486, which
	// leaves a gap along z. No face normal of either box points along z; it is the cross product
	// of the two edges. At a height of 2.7 the lower edge drops to 1.286 and the boxes meet.
	EXPECT_FALSE( ex.Overlaps( ey ) );
	ey.SetCenter( Q_Vector( 0, 0, 2.7f ) );
	EXPECT_TRUE( ex.Overlaps( ey ) );
}

TEST_F( MathOrientedBox, SetUpHelpers ) {
	Q_OrientedBox b;
	// The corners may come in any order: half the absolute difference per axis gives 2, 1 and 1.
	b.SetExtentsFromCorners( Q_Vector( 4, 1, 0 ), Q_Vector( 0, 3, -2 ) );
	EXPECT_TRUE( VecNear( b.extents, 2, 1, 1, 0 ) );
	// The bounds come as pairs per axis, and a reversed pair such as 5, 1 still gives the positive
	// extent 2.
	b.SetExtentsFromBounds( 0, 6, 5, 1, 2, 2 );
	EXPECT_TRUE( VecNear( b.extents, 3, 2, 0, 0 ) );
	b.SetCenter( Q_Vector( 1, 2, 3 ) );
	// Scaling applies to the centre as well as the extents, so the box also moves away from the
	// origin.
	b.Scale( Q_Vector( 2, 2, 2 ) );
	EXPECT_TRUE( VecNear( b.center, 2, 4, 6, 0 ) );
	EXPECT_TRUE( VecNear( b.extents, 6, 4, 0, 0 ) );
	Q_Vector mn, mx;
	b.GetAlignedMinMax( mn, mx );
	// Centre minus extents: 2 - 6, 4 - 4 and 6 - 0.
	EXPECT_TRUE( VecNear( mn, -4, 0, 6, 0 ) );

	Q_OrientedBox t( Q_Vector( 1, 0, 0 ), Q_Vector( 1, 1, 1 ) );
	Q_Quaternion  q;
	q.SetAxisAngle( 0, 0, 1, 1.5707964f );
	Q_Matrix m( Q_Vector( 0, 0, 5 ), q );
	t.Transform( m );
	// The centre is rotated first, from 1, 0, 0 to 0, 1, 0, and then raised by the translation of
	// 5.
	EXPECT_TRUE( VecNear( t.center, 0, 1, 5, 1e-4f ) );
	// Either sign of the quaternion is accepted, since the orientation is recovered from a matrix.
	EXPECT_TRUE( SameRotation( t.orientation, q, 1e-4f ) );
	t.Clear();
	EXPECT_TRUE( VecNear( t.center, 0, 0, 0, 0 ) );
	EXPECT_EQ( t.orientation, Q_Quaternion() );
}

} // namespace
