#include <gtest/gtest.h>

#include <random>

#include "units/UnitAvoidance.h"

// The avoidance filter's leg test for unit boxes answers as the box's own segment test, over random legs and
// boxes on a coarse lattice (so that legs run along box edges, start on faces and parallel to axes) and fine
// random ones, boxes of zero extent and legs of zero length among them.
TEST( UnitAvoidance, UnrotatedLegTestAnswersAsTheBoxSegmentTest ) {
	std::mt19937						  random( 17 );
	std::uniform_int_distribution<int>	  lattice( 0, 16 );
	std::uniform_real_distribution<float> fine( 100.0f, 112.0f );
	std::uniform_int_distribution<int>	  size( 0, 4 );
	uint32_t							  crossed = 0;
	uint32_t							  missed = 0;
	for ( int round = 0; round < 200000; round++ ) {
		const bool			coarse = round % 2 == 0;
		auto				coordinate = [&]() { return coarse ? 100.0f + 0.75f * static_cast<float>( lattice( random ) ) : fine( random ); };
		const Q_Point		a( coordinate(), coordinate() );
		const Q_Point		b = round % 97 == 0 ? a : Q_Point( coordinate(), coordinate() );
		const float			ex = 0.25f * static_cast<float>( size( random ) );
		const float			ey = round % 3 == 0 ? ex : 0.25f * static_cast<float>( size( random ) );
		const Q_OrientedBox box( Q_Vector( coordinate(), coordinate(), 0.0f ), Q_Vector( ex, ey, ex ) );
		Q_Point				out;
		const bool			expected = box.IntersectSegment2D( a, b, out );
		ASSERT_EQ( LegCrossesUnrotatedBox( a, b, box ), expected )
			<< "round " << round << ": (" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << "), box at (" << box.center.x
			<< ", " << box.center.y << ") extents " << ex << ", " << ey;
		( expected ? crossed : missed )++;
	}
	EXPECT_GT( crossed, 10000u );
	EXPECT_GT( missed, 20000u );
}
