#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>
#include <vector>

#include "base/Q_Math.h"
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

// The facing test's cosine comparison answers as the arc cosine test it stands for, rounding to nearest and toward
// zero (the simulation's mode): every float within 2^22 steps of the threshold and random cosines.
TEST( UnitAvoidance, QuarterTurnTestAnswersAsTheArcCosineTest ) {
	const uint32_t	   bits = FloatBits( 0x1.6a09e6p-1f );
	std::vector<float> values = { -0.99999994f, 0.99999994f, 0.0f, -0.0f };
	for ( uint32_t k = bits - ( 1u << 22 ); k < bits + ( 1u << 22 ); k++ ) {
		values.push_back( BitsToFloat( k ) );
	}
	std::mt19937						  random( 5 );
	std::uniform_real_distribution<float> cosine( -1.0f, 1.0f );
	for ( int i = 0; i < 200000; i++ ) {
		values.push_back( cosine( random ) );
	}
	const int previous = std::fegetround();
	for ( const int mode : { FE_TONEAREST, FE_TOWARDZERO } ) {
		std::fesetround( mode );
		uint32_t beyond = 0;
		for ( const float d : values ) {
			const bool expected = ArcCos( d ) > 0.7853982f;
			if ( BeyondQuarterTurn( d ) != expected ) {
				std::fesetround( previous );
				FAIL() << "mode " << mode << ": " << d;
			}
			beyond += expected ? 1u : 0u;
		}
		EXPECT_GT( beyond, 1u << 21 );
	}
	std::fesetround( previous );
	EXPECT_TRUE( BeyondQuarterTurn( 0.70710671f ) );
	EXPECT_FALSE( BeyondQuarterTurn( 0.70710677f ) );
}
