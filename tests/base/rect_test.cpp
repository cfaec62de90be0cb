#include "base/Q_Rect.h"
#include "tests/base/math_test_util.h"

namespace {

TEST( MathRect, PointInRectIncludesEdgesAndCorners ) {
	const Q_Rect r( 0.0f, 0.0f, 10.0f, 5.0f );
	struct Case {
		float x, y;
		bool  inside;
	};
	const Case cases[] = { { 5, 2, true }, { 0, 0, true }, { 10, 5, true }, { 10, 2, true }, { 10.001f, 2, false }, { 5, -0.1f, false }, { -1, 2, false }, { 5, 6, false } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( PointInRect( c.x, c.y, r ), c.inside ) << c.x << "," << c.y;
		EXPECT_EQ( PointInRect( Q_Point( c.x, c.y ), r ), c.inside );
	}
}

TEST( MathRect, OverlapAndEdgeReport ) {
	const Q_Rect b( 0, 0, 10, 10 );
	EXPECT_TRUE( RectsOverlap( Q_Rect( 10, 0, 20, 10 ), b ) ); // touching edge
	EXPECT_FALSE( RectsOverlap( Q_Rect( 10.5f, 0, 20, 10 ), b ) );

	struct Case {
		Q_Rect		  a;
		bool		  overlap;
		unsigned char flags[8];
	};
	const Case cases[] = {
		// wholly inside: the four corners, no edge
		{ Q_Rect( 2, 2, 8, 8 ), true, { 0, 0, 0, 0, 1, 1, 1, 1 } },
		// wider than b and inside it vertically: top and bottom edges cross
		{ Q_Rect( -5, 2, 15, 8 ), true, { 0, 1, 0, 1, 0, 0, 0, 0 } },
		// taller than b, left edge inside b in x
		{ Q_Rect( 3, -5, 20, 15 ), true, { 1, 0, 0, 0, 0, 0, 0, 0 } },
		// overlapping the top-left corner of b: right and bottom edges, bottom-right corner
		{ Q_Rect( -5, -5, 5, 5 ), true, { 0, 0, 1, 1, 0, 0, 0, 1 } },
		{ Q_Rect( 20, 20, 30, 30 ), false, { 0, 0, 0, 0, 0, 0, 0, 0 } },
	};
	for ( const Case &c : cases ) {
		unsigned char flags[8];
		std::memset( flags, 7, sizeof( flags ) );
		EXPECT_EQ( RectOverlapEdges( c.a, b, flags ), c.overlap );
		for ( int i = 0; i < 8; i++ ) {
			EXPECT_EQ( flags[i], c.flags[i] ) << "rect " << c.a.left << " flag " << i;
		}
	}
}

TEST( MathRect, SegmentsCrossWithAnEndTolerance ) {
	Q_Point				  out;
	unsigned char		  parallel = 9;
	const Q_LineSegment2D a( 0, 0, 1, 0 );
	EXPECT_TRUE( IntersectSegments2D( a, Q_LineSegment2D( 0.5f, -1, 0.5f, 1 ), out, parallel, 0.005f ) );
	EXPECT_EQ( parallel, 0 );
	EXPECT_NEAR( out.x, 0.5f, 1e-6f );
	EXPECT_NEAR( out.y, 0.0f, 1e-6f );

	EXPECT_FALSE( IntersectSegments2D( a, Q_LineSegment2D( 2, 0, 3, 0 ), out, parallel, 0.005f ) );
	EXPECT_EQ( parallel, 1 );

	// b's line crosses a's line 0.004 beyond a's end: still meets, at a's end.
	EXPECT_TRUE( IntersectSegments2D( a, Q_LineSegment2D( 1.004f, -1, 1.004f, 1 ), out, parallel, 0.005f ) );
	EXPECT_NEAR( out.x, 1.0f, 1e-6f );
	EXPECT_FALSE( IntersectSegments2D( a, Q_LineSegment2D( 1.006f, -1, 1.006f, 1 ), out, parallel, 0.005f ) );
	// beyond b's end
	EXPECT_FALSE( IntersectSegments2D( a, Q_LineSegment2D( 0.5f, 0.1f, 0.5f, 1 ), out, parallel, 0.005f ) );

	Q_Vector v( 9, 9, 9, 4 );
	EXPECT_TRUE( IntersectSegments2DVector( a, Q_LineSegment2D( 0.25f, -1, 0.25f, 1 ), v, parallel, 0.005f ) );
	EXPECT_TRUE( VecNear( v, 0.25f, 0.0f, 0.0f, 1e-6f ) );
}

TEST( MathRect, SegmentAgainstRectangle ) {
	const Q_Rect r( 0, 0, 10, 10 );
	struct Case {
		float x0, y0, x1, y1;
		bool  hit;
		float hx, hy;
	};
	const Case cases[] = {
		{ 5, 5, 20, 20, true, 5, 5 },	  // starts inside: its start
		{ -5, 5, 5, 5, true, 0, 5 },	  // enters the left edge
		{ 5, -5, 5, 5, true, 5, 0 },	  // vertical, enters the top edge
		{ -5, 5, -15, 5, false, 0, 0 },	  // points away
		{ -5, 5, -0.1f, 5, false, 0, 0 }, // stops 0.1 short
		{ 12, -5, 12, 15, false, 0, 0 },  // vertical, x outside
		{ 3, 3, 3, 3, false, 0, 0 },	  // zero length
	};
	for ( const Case &c : cases ) {
		Q_Point out( -99, -99 );
		EXPECT_EQ( IntersectSegmentRect( c.x0, c.y0, c.x1, c.y1, r, out ), c.hit ) << c.x0 << "," << c.y0;
		EXPECT_EQ( TestSegmentRect( c.x0, c.y0, c.x1, c.y1, r ), c.hit );
		if ( c.hit ) {
			EXPECT_NEAR( out.x, c.hx, 1e-4f );
			EXPECT_NEAR( out.y, c.hy, 1e-4f );
		}
	}
}

} // namespace
