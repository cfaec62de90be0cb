#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Lookups run in the lockstep mode (round toward zero); the test restores the thread's mode after.
class SinTableTest : public ::testing::Test {
protected:
	void SetUp() override {
		std::fegetenv( &saved );
		BuildSinCosTables();
		SetFloatingPointMode();
	}
	void		TearDown() override { std::fesetenv( &saved ); }
	std::fenv_t saved;

	// The angle in radians whose product with the index scale is (about) a.
	static float AngleFor( float a ) { return a / SINTABLE_RADIANS_SCALE; }
	static float Entry( int i ) { return g_SinTable[i]; }
};

} // namespace

TEST_F( SinTableTest, EntriesAreTenthsOfADegreeAndTheCosineSharesThem ) {
	ASSERT_TRUE( SinCosTablesBuilt() );
	const float *table = g_SinTable;
	BuildSinCosTables(); // a second build changes nothing
	EXPECT_EQ( g_SinTable, table );
	EXPECT_EQ( g_CosTable, table + 900 );
	EXPECT_EQ( Entry( 0 ), 0.0f );
	EXPECT_FLOAT_EQ( Entry( 900 ), 1.0f );
	EXPECT_FLOAT_EQ( Entry( 300 ), 0.5f );
	EXPECT_NEAR( Entry( 4500 ), 1.0f, 1e-6f );
	for ( int i = 0; i <= 4500; i += 37 ) {
		EXPECT_NEAR( Entry( i ), std::sin( i * 0.1 * M_PI / 180.0 ), 2e-7 ) << i;
	}
}

TEST_F( SinTableTest, TenthsWrapEveryAngleIntoTheTable ) {
	struct Case {
		int32_t tenths;
		int		entry;
	};
	const Case cases[] = {
		{ 0, 0 },
		{ 1, 1 },
		{ 3599, 3599 },
		{ 3600, 0 },
		{ 7200, 0 },
		{ 7201, 1 },
		{ -1, 3599 },
		{ -3600, 0 },
		{ -3601, 3599 },
		{ -7199, 1 },
		{ std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() % 3600 },
		{ std::numeric_limits<int32_t>::min(), ( std::numeric_limits<int32_t>::min() % 3600 ) + 3600 },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( TableSinTenths( c.tenths ), Entry( c.entry ) ) << c.tenths;
		EXPECT_EQ( TableCosTenths( c.tenths ), Entry( c.entry + 900 ) ) << c.tenths;
	}
	EXPECT_EQ( TableCosTenths( 0 ), Entry( 900 ) );
	EXPECT_FLOAT_EQ( TableCosTenths( 0 ), 1.0f );
}

TEST_F( SinTableTest, InterpolationFollowsTheIndexRules ) {
	EXPECT_EQ( TableSin( 0.0f ), 0.0f );
	EXPECT_FLOAT_EQ( TableCos( 0.0f ), 1.0f );

	// Each angle is searched so that its product a is (close to) the case's value.
	struct Case {
		float a;
		int	  lo;
		bool  cosine;
	};
	const Case cases[] = {
		{ 4498.5f, 4498, false }, // up to 4498 without wrapping
		{ 4499.25f, 899, false }, // wraps to 899
		{ -0.5f, 3599, false },	  // between 359.9 and 360 degrees
		{ -3599.5f, 0, true },	  // cosine entries 0 and 1
		{ 3600.5f, 0, true },	  // cosine wraps at 3600
		{ 1234.75f, 1234, false },
	};
	for ( const Case &c : cases ) {
		float x = c.a / SINTABLE_RADIANS_SCALE;
		for ( int step = 0; step < 64 && x * SINTABLE_RADIANS_SCALE != c.a; step++ ) {
			x = std::nextafter( x, ( x * SINTABLE_RADIANS_SCALE < c.a ) ? 1e9f : -1e9f );
		}
		const float a = x * SINTABLE_RADIANS_SCALE;
		ASSERT_EQ( std::trunc( a ), std::trunc( c.a ) ) << "no angle with product near " << c.a;
		const float *t = c.cosine ? g_CosTable : g_SinTable;
		const float	 f = a - std::trunc( a ) + ( a < 0.0f ? 1.0f : 0.0f );
		const float	 expected = t[c.lo] + f * ( t[c.lo + 1] - t[c.lo] );
		EXPECT_EQ( c.cosine ? TableCos( x ) : TableSin( x ), expected ) << c.a;
	}
}

TEST_F( SinTableTest, LookupsFollowTheRoundingModeAndStayInsideOnAnyInput ) {
	// Coarse lookups truncate under round toward zero.
	volatile float x = 10.06f / SINTABLE_DEGREES_SCALE; // 100.6 tenths; volatile: read anew in each mode
	EXPECT_EQ( TableSinCoarse( x ), Entry( 100 ) );
	EXPECT_EQ( TableCosCoarse( x ), Entry( 1000 ) );
	std::fesetround( FE_TONEAREST );
	EXPECT_EQ( TableSinCoarse( x ), Entry( 101 ) );
	SetFloatingPointMode();

	// Close to the real functions over several turns, both signs.
	for ( float angle = -20.0f; angle < 20.0f; angle += 0.0137f ) {
		EXPECT_NEAR( TableSin( angle ), std::sin( angle ), 2e-5f ) << angle;
		EXPECT_NEAR( TableCos( angle ), std::cos( angle ), 2e-5f ) << angle;
	}
	// Angles beyond any index, infinities and NaN read entry 0 instead of memory outside the table.
	const float odd[] = { 1e30f, -1e30f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
						  std::numeric_limits<float>::quiet_NaN() };
	for ( float v : odd ) {
		EXPECT_EQ( TableSin( v ), Entry( 0 ) );
		EXPECT_EQ( TableCos( v ), Entry( 900 ) );
		const float s = TableSinCoarse( v );
		EXPECT_TRUE( s >= -1.0f && s <= 1.0f );
	}
}
