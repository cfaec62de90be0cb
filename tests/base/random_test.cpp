#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <random>
#include <sstream>
#include <vector>

namespace {

std::vector<uint32_t> Draw( Q_Random &r, int count ) {
	std::vector<uint32_t> out;
	for ( int i = 0; i < count; i++ ) {
		out.push_back( r.Next() );
	}
	return out;
}

// An independent MT19937 given the state that seeding by 69069 produces.
std::mt19937 ReferenceFor( uint32_t seed ) {
	std::ostringstream state;
	uint32_t		   x = seed | 1u;
	for ( int i = 0; i < 624; i++ ) {
		state << x << ' ';
		x *= 69069u;
	}
	state << 624; // position: the next draw regenerates
	std::mt19937	   reference;
	std::istringstream in( state.str() );
	in >> reference;
	return reference;
}

} // namespace

TEST( Random, MatchesAnIndependentTwisterOverSeveralBlocks ) {
	const uint32_t seeds[] = { 12345, 1, 0xFFFFFFFFu, 4357 };
	for ( uint32_t seed : seeds ) {
		Q_Random r;
		r.Seed( seed );
		std::mt19937 reference = ReferenceFor( seed );
		for ( int i = 0; i < 3 * 624 + 5; i++ ) {
			ASSERT_EQ( r.Next(), reference() ) << "seed " << seed << " draw " << i;
		}
	}
}

TEST( Random, SeedsAreReproducibleAndForcedOdd ) {
	Q_Random constructed;
	Q_Random seeded;
	seeded.Seed( 12345 );
	EXPECT_EQ( Draw( constructed, 700 ), Draw( seeded, 700 ) );

	Q_Random even, odd;
	even.Seed( 1000 );
	odd.Seed( 1001 );
	EXPECT_EQ( Draw( even, 1300 ), Draw( odd, 1300 ) );

	// Reseeding in the middle of a block restarts exactly as a fresh generator.
	Q_Random used, fresh;
	Draw( used, 300 );
	used.Seed( 77 );
	fresh.Seed( 77 );
	EXPECT_EQ( Draw( used, 1000 ), Draw( fresh, 1000 ) );

	Q_Random other;
	other.Seed( 78 + 1 );
	fresh.Seed( 77 );
	EXPECT_NE( Draw( other, 10 ), Draw( fresh, 10 ) );
}

TEST( Random, IntegerMappings ) {
	Q_Random r, twin;
	// GetInt(0) and GetIntInRange(a, a) do not draw.
	EXPECT_EQ( r.GetInt( 0 ), 0u );
	EXPECT_EQ( r.GetIntInRange( 9, 9 ), 9 );
	EXPECT_EQ( r.GetIntInRange( -4, -4 ), -4 );
	EXPECT_EQ( r.Next(), twin.Next() );

	EXPECT_EQ( r.GetInt( 1000 ), twin.Next() % 1000 );
	EXPECT_EQ( r.GetIntInRange( 10, 20 ), static_cast<int32_t>( 10 + twin.Next() % 11 ) );

	bool seen[7] = {};
	for ( int i = 0; i < 2000; i++ ) {
		const int32_t v = r.GetIntInRange( -3, 3 );
		ASSERT_GE( v, -3 );
		ASSERT_LE( v, 3 );
		seen[v + 3] = true;
	}
	for ( bool s : seen ) {
		EXPECT_TRUE( s );
	}
	// The full range spans 2^32 values: b - a + 1 wraps to 0, so the result is a without a draw.
	Q_Random full, fullTwin;
	EXPECT_EQ( full.GetIntInRange( INT32_MIN, INT32_MAX ), INT32_MIN );
	EXPECT_EQ( full.Next(), fullTwin.Next() );
}

TEST( Random, FloatMappingMatchesSinglePrecisionStepsInTheLockstepMode ) {
	std::fenv_t saved;
	std::fegetenv( &saved );
	SetFloatingPointMode(); // the x87 unit now works at 24 bits, rounding toward zero, like the design's unit

	Q_Random r, twin;
	struct Range {
		float a, b;
	};
	const Range ranges[] = { { 0.0f, 1.0f }, { -5.0f, 5.0f }, { 3.0f, -2.0f }, { 100.0f, 100.5f } };
	for ( const Range &range : ranges ) {
		for ( int i = 0; i < 500; i++ ) {
			const float			 v = r.GetFloatInRange( range.a, range.b );
			volatile long double u = twin.Next();
			volatile float		 span = range.b - range.a;
			const float			 expected = static_cast<float>( range.a + ( u * span ) * static_cast<long double>( 2.3283064370807974e-10 ) );
			ASSERT_EQ( v, expected ) << range.a << " " << range.b;
			const float lo = range.a < range.b ? range.a : range.b;
			const float hi = range.a < range.b ? range.b : range.a;
			ASSERT_TRUE( v >= lo && v <= hi ) << v;
		}
	}
	// A range of one value still draws.
	EXPECT_EQ( r.GetFloatInRange( 2.5f, 2.5f ), 2.5f );
	twin.Next();
	EXPECT_EQ( r.Next(), twin.Next() );
	std::fesetenv( &saved );
}
