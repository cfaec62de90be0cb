/*
 * Checks geometry queries on segments, axis-aligned boxes, triangles and spheres with coordinates
 * small enough to work out by hand. Where many inputs share a call, a table of cases feeds one
 * loop. Several cases sit exactly on a boundary, since the queries differ there: a sphere that
 * just touches a box counts as a hit, but one exactly its radius away from a triangle does not.
 * Results also come back through reference arguments, and some checks fix what w holds.
 */
#include "base/Q_Intersection.h"
#include "base/Q_Ray.h"
#include "tests/base/math_test_util.h"

namespace {

// Built from a centre and half sizes, so it spans -1 to 1 on each axis.
const Q_AlignedBox kUnitBox( Q_Vector( 0, 0, 0 ), Q_Vector( 1, 1, 1 ) );

TEST( MathSegment, ClosestPoints ) {
	const Q_LineSegment s( Q_Vector( 0, 0, 0, 3 ), Q_Vector( 10, 0, 0, 4 ) );
	Q_Vector			out;
	// Beyond either end the result is that endpoint, with its w of 3 or 4; between the ends the
	// point is computed and w is 1. GetClosestPointOnLine does not clamp, so x = 15 stays 15
	// although the segment ends at 10.
	s.GetClosestPoint( Q_Vector( -5, 3, 0 ), out );
	EXPECT_TRUE( VecNear( out, 0, 0, 0, 0 ) );
	EXPECT_EQ( out.w, 3.0f );
	s.GetClosestPoint( Q_Vector( 15, 3, 0 ), out );
	EXPECT_EQ( out.x, 10.0f );
	EXPECT_EQ( out.w, 4.0f );
	s.GetClosestPoint( Q_Vector( 4, 3, 2 ), out );
	EXPECT_TRUE( VecNear( out, 4, 0, 0, 1e-6f ) );
	EXPECT_EQ( out.w, 1.0f );
	s.GetClosestPointOnLine( Q_Vector( 15, 3, 0 ), out );
	EXPECT_TRUE( VecNear( out, 15, 0, 0, 1e-5f ) );
}

TEST( MathSegment, ClipToAnInterval ) {
	struct Case {
		Q_Vector a, b;
		bool	 kept;
		Q_Vector ca, cb;
	};
	// A rejected segment keeps both ends as they were. The fourth case runs from x = 15 down to -5
	// and is cut at both limits without being turned round: x = 10 is a quarter of the way, where
	// y = 10 - 5 = 5, and x = 0 is three quarters, where y = 10 - 15 = -5.
	const Case cases[] = {
		{ Q_Vector( -5, 0, 0 ), Q_Vector( 5, 10, 20 ), true, Q_Vector( 0, 5, 10 ), Q_Vector( 5, 10, 20 ) },
		{ Q_Vector( 12, 0, 0 ), Q_Vector( 20, 0, 0 ), false, Q_Vector( 12, 0, 0 ), Q_Vector( 20, 0, 0 ) },
		{ Q_Vector( 2, 1, 1 ), Q_Vector( 8, 2, 2 ), true, Q_Vector( 2, 1, 1 ), Q_Vector( 8, 2, 2 ) },
		{ Q_Vector( 15, 10, 0 ), Q_Vector( -5, -10, 0 ), true, Q_Vector( 10, 5, 0 ), Q_Vector( 0, -5, 0 ) },
		{ Q_Vector( -1, 0, 0 ), Q_Vector( -1, 5, 0 ), false, Q_Vector( -1, 0, 0 ), Q_Vector( -1, 5, 0 ) },
	};
	for ( const Case &c : cases ) {
		Q_LineSegment s( c.a, c.b );
		EXPECT_EQ( s.ClipX( 0.0f, 10.0f ), c.kept );
		EXPECT_TRUE( VecNear( s.start, c.ca.x, c.ca.y, c.ca.z, 1e-5f ) );
		EXPECT_TRUE( VecNear( s.end, c.cb.x, c.cb.y, c.cb.z, 1e-5f ) );
	}
	Q_LineSegment y( Q_Vector( 0, -5, 0 ), Q_Vector( 10, 5, 0 ) );
	EXPECT_TRUE( y.ClipY( 0.0f, 10.0f ) );
	EXPECT_TRUE( VecNear( y.start, 5, 0, 0, 1e-5f ) );
}

TEST( MathAlignedBox, PointAndSphere ) {
	const Q_Vector points[] = { Q_Vector( 1, 0, 0 ), Q_Vector( 1, 1, 0 ), Q_Vector( 1, 1, 1 ), Q_Vector( -1, -1, -1 ) };
	for ( const Q_Vector &p : points ) {
		EXPECT_TRUE( kUnitBox.Contains( p ) );
	}
	EXPECT_FALSE( kUnitBox.ContainsPoint( Q_Vector( 1.0001f, 0, 0 ) ) );
	EXPECT_FALSE( kUnitBox.ContainsPointXYZ( 0, 0, -1.0001f ) );

	// With zero half sizes the box shrinks to its centre, which it still contains because the
	// limits are inclusive.
	const Q_AlignedBox flat( Q_Vector( 2, 3, 4 ), Q_Vector( 0, 0, 0 ) );
	EXPECT_TRUE( flat.ContainsPointXYZ( 2, 3, 4 ) );
	EXPECT_FALSE( flat.ContainsPointXYZ( 2, 3, 4.0001f ) );

	EXPECT_TRUE( kUnitBox.IntersectsSphere( Q_Vector( 3, 0, 0 ), 2.0f ) ); // touches the face
	EXPECT_FALSE( kUnitBox.IntersectsSphere( Q_Vector( 3, 0, 0 ), 1.99f ) );
	EXPECT_TRUE( kUnitBox.IntersectsSphere( Q_Vector( 0.5f, 0, 0 ), 0.0f ) );
	// The nearest box point is (1, 1, 0), about 1.414 away, so 1.4 falls short and 1.42 reaches.
	// Testing each axis on its own would accept both, as the gap per axis is just 1.
	EXPECT_FALSE( kUnitBox.IntersectsSphere( Q_Vector( 2, 2, 0 ), 1.4f ) ); // corner distance sqrt 2
	EXPECT_TRUE( kUnitBox.IntersectsSphere( Q_Vector( 2, 2, 0 ), 1.42f ) );

	Q_AlignedBox c( Q_Vector( 1, 2, 3, 7 ), Q_Vector( 1, 1, 1, 8 ) );
	c.ClearXYZ();
	EXPECT_EQ( c.center.w, 7.0f );
	EXPECT_EQ( c.extents.w, 8.0f );
	EXPECT_EQ( c.center.x, 0.0f );
}

TEST( MathAlignedBox, BoxesAndSegments ) {
	// Boxes meet while the centres are no further apart on each axis than the half sizes added up:
	// 2 against 1 + 1 passes, 2.01 does not.
	EXPECT_TRUE( kUnitBox.Intersects( Q_AlignedBox( Q_Vector( 2, 0, 0 ), Q_Vector( 1, 1, 1 ) ) ) ); // share a face
	EXPECT_FALSE( kUnitBox.Intersects( Q_AlignedBox( Q_Vector( 2.01f, 0, 0 ), Q_Vector( 1, 1, 1 ) ) ) );
	EXPECT_FALSE( AlignedBoxesOverlap( kUnitBox, Q_AlignedBox( Q_Vector( 0, 0, 3 ), Q_Vector( 1, 1, 1 ) ) ) );

	EXPECT_TRUE( kUnitBox.IntersectsSegment( Q_Vector( -5, 0, 0 ), Q_Vector( 5, 0, 0 ) ) );
	EXPECT_FALSE( kUnitBox.IntersectsSegment( Q_Vector( 0, 0, 0 ), Q_Vector( 0, 0, 0 ) ) );		 // zero length, inside
	EXPECT_FALSE( kUnitBox.IntersectsSegment( Q_Vector( -5, 0, 0 ), Q_Vector( -1.1f, 0, 0 ) ) ); // ends 0.1 short
	Q_Vector out;
	EXPECT_TRUE( IntersectSegmentAlignedBox( Q_Vector( -5, 0.5f, 0 ), Q_Vector( 5, 0.5f, 0 ), kUnitBox, out ) );
	EXPECT_TRUE( VecNear( out, -1, 0.5f, 0, 1e-5f ) );
}

TEST( MathAlignedBox, RayEntry ) {
	struct Case {
		Q_Vector o, d;
		bool	 hit;
		Q_Vector at;
		float	 t;
	};
	// The direction need not have length 1, and t counts in multiples of it: from x = -5 to the
	// face at -1 is 4, which direction 2 covers at t = 2. An origin inside the box is itself the
	// hit, with t = 0.
	const Case cases[] = {
		{ Q_Vector( 0, 0, 0, 5 ), Q_Vector( 1, 0, 0 ), true, Q_Vector( 0, 0, 0 ), 0.0f }, // inside: the origin
		{ Q_Vector( -5, 0, 0 ), Q_Vector( 2, 0, 0 ), true, Q_Vector( -1, 0, 0 ), 2.0f },  // t in direction units
		{ Q_Vector( 0, 0, 5 ), Q_Vector( 0, 0, 1 ), false, Q_Vector(), 0.0f },			  // above, going up
		{ Q_Vector( 0, 0, 5 ), Q_Vector( 0, 0, -1 ), true, Q_Vector( 0, 0, 1 ), 4.0f },
		{ Q_Vector( -5, 3, 0 ), Q_Vector( 1, 0, 0 ), false, Q_Vector(), 0.0f },			   // passes beside
		{ Q_Vector( -5, -5, 0 ), Q_Vector( 1, 1, 0 ), true, Q_Vector( -1, -1, 0 ), 4.0f }, // through a corner edge
	};
	for ( const Case &c : cases ) {
		// Start values that no case expects, so a hit that leaves out or t unwritten is caught.
		Q_Vector out( 9, 9, 9, 9 );
		float	 t = -1.0f;
		EXPECT_EQ( IntersectRayAlignedBox( Q_Ray( c.o, c.d ), kUnitBox, out, &t ), c.hit ) << c.o.x << "," << c.o.z;
		if ( c.hit ) {
			EXPECT_TRUE( VecNear( out, c.at.x, c.at.y, c.at.z, 1e-5f ) );
			EXPECT_NEAR( t, c.t, 1e-5f );
		}
	}
	Q_Vector out;
	EXPECT_TRUE( IntersectRayAlignedBox( Q_Ray( Q_Vector( 0, 0, 0, 5 ), Q_Vector( 1, 0, 0 ) ), kUnitBox, out ) );
	EXPECT_EQ( out.w, 5.0f );
}

/*
===============================================================================
	triangles
===============================================================================
*/

class MathTriangle : public ::testing::Test {
protected:
	const Q_Vector c0{ 0, 0, 0 };
	const Q_Vector c1{ 1, 0, 0 };
	const Q_Vector c2{ 0, 1, 0 };
	Q_Plane		   plane;
	// The intersection calls take both the corners and this plane, so the two have to agree.
	void		   SetUp() override { plane.SetFromTriangle( c0, c1, c2 ); }
};

TEST_F( MathTriangle, PointInTriangle ) {
	const Q_Vector n( 0, 0, 1 );
	EXPECT_TRUE( PointInTriangle( Q_Vector( 0.2f, 0.2f, 0 ), c0, c1, c2, n, 0.0f ) );
	EXPECT_TRUE( PointInTriangle( Q_Vector( 0.5f, 0, 0 ), c0, c1, c2, n, 0.0f ) ); // on an edge
	EXPECT_FALSE( PointInTriangle( Q_Vector( 0.5f, -0.001f, 0 ), c0, c1, c2, n, 0.0f ) );
	EXPECT_TRUE( PointInTriangle( Q_Vector( 0.5f, -0.001f, 0 ), c0, c1, c2, n, 0.002f ) ); // within tolerance
	// A zero normal and a triangle with two equal corners are rejected even with a tolerance of 1,
	// though the second point tested is itself a corner.
	EXPECT_FALSE( PointInTriangle( Q_Vector( 0.2f, 0.2f, 0 ), c0, c1, c2, Q_Vector( 0, 0, 0 ), 1.0f ) );
	EXPECT_FALSE( PointInTriangle( Q_Vector( 0.0f, 0.0f, 0 ), c0, c0, c2, n, 1.0f ) );
}

TEST_F( MathTriangle, RayAndSegment ) {
	Q_Vector out;
	EXPECT_TRUE( IntersectRayTriangle( Q_Ray( Q_Vector( 0.2f, 0.2f, 5 ), Q_Vector( 0, 0, -1 ) ), c0, c1, c2, plane, out ) );
	EXPECT_TRUE( VecNear( out, 0.2f, 0.2f, 0, 1e-5f ) );
	EXPECT_TRUE( IntersectRayTriangle( Q_Ray( Q_Vector( 0.2f, 0.2f, 0 ), Q_Vector( 0, 0, 1 ) ), c0, c1, c2, plane, out ) ); // t = 0
	EXPECT_FALSE( IntersectRayTriangle( Q_Ray( Q_Vector( 0.2f, 0.2f, 5 ), Q_Vector( 0, 0, 1 ) ), c0, c1, c2, plane, out ) );
	EXPECT_FALSE( IntersectRayTriangle( Q_Ray( Q_Vector( 0.2f, 0.2f, 5 ), Q_Vector( 1, 0, 0 ) ), c0, c1, c2, plane, out ) );
	EXPECT_FALSE( IntersectRayTriangle( Q_Ray( Q_Vector( 2, 2, 5 ), Q_Vector( 0, 0, -1 ) ), c0, c1, c2, plane, out ) );
	EXPECT_TRUE( VecNear( out, 2, 2, 0, 1e-5f ) ); // the plane crossing is written anyway

	EXPECT_TRUE( IntersectSegmentTriangle( Q_Vector( 0.3f, 0.3f, 0 ), Q_Vector( 0.3f, 0.3f, 4 ), c0, c1, c2, plane, out ) );
	EXPECT_TRUE( VecNear( out, 0.3f, 0.3f, 0, 0 ) );
	EXPECT_TRUE( IntersectSegmentTriangle( Q_Vector( 0.1f, 0.1f, -1 ), Q_Vector( 0.3f, 0.3f, 1 ), c0, c1, c2, plane, out ) );
	EXPECT_TRUE( VecNear( out, 0.2f, 0.2f, 0, 1e-5f ) );
	EXPECT_FALSE( IntersectSegmentTriangle( Q_Vector( 0.1f, 0.1f, 1 ), Q_Vector( 0.3f, 0.3f, 2 ), c0, c1, c2, plane, out ) );
}

TEST_F( MathTriangle, SphereTouchesTriangle ) {
	struct Case {
		Q_Vector centre;
		float	 radius;
		bool	 touches;
		Q_Vector closest;
	};
	// The comparison is strict: distance 0.5 with radius 0.5 is a miss. For ( 1, 1, 0 ) the
	// nearest point is the middle of the edge from c1 to c2, about 0.707 away and so within 1.
	const Case cases[] = {
		{ Q_Vector( 0.25f, 0.25f, 0.5f ), 0.6f, true, Q_Vector( 0.25f, 0.25f, 0 ) }, // over the inside
		{ Q_Vector( 0.25f, 0.25f, 0.5f ), 0.5f, false, Q_Vector() },				 // exactly r away
		{ Q_Vector( -1, -1, 0 ), 1.5f, true, Q_Vector( 0, 0, 0 ) },					 // nearest the corner c0
		{ Q_Vector( 0.5f, -1, 0 ), 1.1f, true, Q_Vector( 0.5f, 0, 0 ) },			 // nearest an edge
		{ Q_Vector( 1, 1, 0 ), 1.0f, true, Q_Vector( 0.5f, 0.5f, 0 ) },				 // beyond the long edge
		{ Q_Vector( 3, 0, 0 ), 1.0f, false, Q_Vector() },
	};
	for ( const Case &c : cases ) {
		Q_Vector out;
		EXPECT_EQ( SphereTouchesTriangle( c0, c1, c2, c.centre, c.radius, out ), c.touches ) << c.centre.x;
		if ( c.touches ) {
			EXPECT_TRUE( VecNear( out, c.closest.x, c.closest.y, c.closest.z, 1e-5f ) );
		}
	}
	Q_Vector out;
	// Three equal corners act as a single point: the first centre is about 8.66 away, the second
	// 0.1.
	EXPECT_FALSE( SphereTouchesTriangle( c0, c0, c0, Q_Vector( 5, 5, 5 ), 1.0f, out ) ); // degenerate
	EXPECT_TRUE( SphereTouchesTriangle( c0, c0, c0, Q_Vector( 0.1f, 0, 0 ), 1.0f, out ) );
}

/*
===============================================================================
	bounding spheres
===============================================================================
*/

TEST( MathSphere, MaxDistancesAndMerging ) {
	const Q_Vector pts[] = { Q_Vector( 1, 0, 0 ), Q_Vector( 0, 3, 0 ), Q_Vector( 0, 0, -2 ) };
	EXPECT_EQ( MaxPointDistance( pts, 3, Q_Vector( 0, 0, 0 ) ), 3.0f );
	EXPECT_EQ( MaxPointDistance( pts, 0, Q_Vector( 0, 0, 0 ) ), 0.0f );
	EXPECT_EQ( MaxPointDistanceVertical( pts, 3, Q_Vector( 0, 0, 0 ), 2.0f ), 4.0f );

	Q_Vector m( 0, 0, 0, 6 );
	float	 r = 5.0f;
	// One sphere holds another when the centre distance plus the smaller radius does not exceed
	// the larger: 1 + 1 <= 5 here, and 1 + 5 <= 10 in the next call, where m is replaced together
	// with its w.
	MergeSpheres( m, r, Q_Vector( 1, 0, 0 ), 1.0f ); // inside: unchanged
	EXPECT_TRUE( VecNear( m, 0, 0, 0, 0 ) );
	EXPECT_EQ( r, 5.0f );
	MergeSpheres( m, r, Q_Vector( 1, 0, 0, 9 ), 10.0f ); // contains it: taken over
	EXPECT_TRUE( VecNear( m, 1, 0, 0, 0 ) );
	EXPECT_EQ( m.w, 9.0f );
	EXPECT_EQ( r, 10.0f );

	Q_Vector a( 0, 0, 0 );
	float	 ra = 1.0f;
	// These two lie apart and span x from -1 to 11, so the sphere around both has radius 12 / 2 =
	// 6 and its centre at 5.
	MergeSpheres( a, ra, Q_Vector( 10, 0, 0 ), 1.0f );
	EXPECT_TRUE( VecNear( a, 5, 0, 0, 1e-5f ) );
	EXPECT_EQ( ra, 6.0f );
}

} // namespace
