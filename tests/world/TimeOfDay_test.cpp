#include <gtest/gtest.h>

#include <vector>

#include "app/StateHash.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "world/Level.h"
#include "world/TimeOfDaySetUp.h"
#include "world/TimeOfDayState.h"

namespace {

class Sun : public ::testing::Test {
protected:
	void SetUp() override {
		g_TimeOfDayServices = {};
		tod.SetWorldSize( 200.0f, 100.0f );
	}
	void	  TearDown() override { g_TimeOfDayServices = {}; }
	TimeOfDay tod;
};

LevelLightKey Key( float time, const Q_Color &colour, float intensity ) {
	LevelLightKey k = {};
	k.time = time;
	k.colour = colour;
	k.intensity = intensity;
	return k;
}

} // namespace

// Defaults and windows: near dawn but not day just before dawn; the sun at W / 2 at noon and at midnight.
TEST_F( Sun, WindowsAndSun ) {
	EXPECT_NEAR( tod.GetHalfWidth(), 0.0041666669f, 1e-9f );
	struct {
		float t;
		bool  nearDawn, day;
	} cases[] = { { 0.2479f, true, false }, { 0.2542f, false, true }, { 0.8f, false, false } };
	for ( const auto &c : cases ) {
		tod.SetTimeOfDay( c.t );
		EXPECT_EQ( tod.IsNearDawn(), c.nearDawn ) << c.t;
		EXPECT_EQ( tod.IsDay(), c.day ) << c.t;
		EXPECT_EQ( tod.IsNight(), !c.day ) << c.t;
	}
	tod.SetTimeOfDay( 0.5f );
	EXPECT_EQ( tod.GetDayProgress(), 0.5f );
	EXPECT_EQ( tod.GetSunPosition().x, 100.0f );
	EXPECT_EQ( tod.GetSunPosition().z, 100.0f );
	tod.SetTimeOfDay( 0.0f );
	EXPECT_EQ( tod.GetNightProgress(), 0.5f );
	EXPECT_EQ( tod.GetSunPosition().x, 100.0f );
	EXPECT_NEAR( tod.GetLightDirection().GetLength(), 1.0f, 1e-3f );
	tod.SetDawn( 0.001f );
	EXPECT_LT( tod.GetDawnStart(), 0.0f ) << "a negative edge stays negative";
}

// Keys at 0.0 and 0.5: half way at 0.25; at 0.75 the head key counts as time 1.0.
TEST_F( Sun, KeysWrap ) {
	const Q_Color		red( 1.0f, 0.0f, 0.0f, 1.0f );
	const Q_Color		blue( 0.0f, 0.0f, 1.0f, 1.0f );
	const LevelLightKey keys[2] = { Key( 0.0f, red, 1.0f ), Key( 0.5f, blue, 3.0f ) };
	tod.SetSunKeys( keys, 2 );
	Q_Color half;
	half.Lerp( red, blue, 0.5f );
	EXPECT_EQ( tod.GetSunColorAt( 0.25f ).value, half.value );
	EXPECT_EQ( tod.GetSunIntensityAt( 0.25f ), 2.0f );
	LevelLightKey a, b;
	float		  factor = 0.0f;
	ASSERT_TRUE( tod.FindSunKeys( 0.75f, factor, a, b ) );
	EXPECT_EQ( a.time, 0.5f );
	EXPECT_EQ( b.time, 1.0f );
	EXPECT_EQ( b.colour.value, red.value );
	EXPECT_EQ( factor, 0.5f );
	tod.SetSunKeys( keys, 0 );
	EXPECT_EQ( tod.GetSunColorAt( 0.3f ).value, Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ).value ) << "no keys: white";
	EXPECT_EQ( tod.GetSunIntensityAt( 0.3f ), 1.0f );
}

// A timed change: 2000 ms in 20 steps of 100; an odd duration and a zero one still reach the target.
TEST_F( Sun, TimedChangeReachesItsTarget ) {
	const Q_Color white( 1.0f, 1.0f, 1.0f, 1.0f );
	const Q_Color black( 0.0f, 0.0f, 0.0f, 1.0f );
	for ( uint32_t duration : { 2000u, 2050u, 0u } ) {
		tod.SetSunLight( 0.0f, black, 0.0f, black );
		tod.ChangeSunLightOverTime( 1.0f, white, 2.0f, white, duration, 1000 );
		uint32_t steps = 0;
		for ( uint32_t t = 1100; tod.IsChanging() && steps < 100; t += 100 ) {
			tod.Update( t );
			steps++;
			if ( duration == 2000u && steps == 10 ) {
				EXPECT_EQ( tod.GetDiffuseIntensity(), 1.0f );
			}
		}
		EXPECT_EQ( steps, duration == 0 ? 1u : ( duration + 99 ) / 100 ) << duration;
		EXPECT_EQ( tod.GetAmbientIntensity(), 1.0f ) << duration;
		EXPECT_EQ( tod.GetDiffuseIntensity(), 2.0f ) << duration;
		EXPECT_EQ( tod.GetDiffuseColour().value, white.value ) << duration;
	}
	tod.ChangeSunLightOverTime( 1.0f, white, 2.0f, white, 2000, 0 );
	tod.SetSunLight( 0.5f, black, 0.5f, black );
	EXPECT_FALSE( tod.IsChanging() ) << "setting the light stops a change";
}

// Shadow bounds: no terrain hit, the light toward +x: to the map's width, then no farther than 30.
TEST_F( Sun, ShadowBoundsClamp ) {
	tod.SetTimeOfDay( 0.26f ); // the sun near x = W, shining toward -x
	Q_Vector min( 50.0f, 50.0f, 0.0f );
	Q_Vector max( 52.0f, 52.0f, 2.0f );
	tod.ExtendShadowBounds( Q_Vector( 51.0f, 51.0f, 1.0f ), min, max );
	EXPECT_EQ( min.x, 21.0f );
	EXPECT_EQ( max.x, 52.0f );
	tod.SetTimeOfDay( 0.8f ); // night: sun near x = 0, shining toward +x
	min = Q_Vector( 50.0f, 50.0f, 0.0f );
	max = Q_Vector( 52.0f, 52.0f, 2.0f );
	tod.ExtendShadowBounds( Q_Vector( 51.0f, 51.0f, 1.0f ), min, max );
	EXPECT_GT( tod.GetLightDirection().x, 0.0f );
	EXPECT_EQ( max.x, 81.0f ) << "to the width 200, then limited to point.x + 30";
	uint16_t indices[TimeOfDay::SHADOW_QUAD_INDICES];
	TimeOfDay::FillShadowQuadIndices( indices );
	EXPECT_EQ( indices[0], 0 );
	EXPECT_EQ( indices[17], 7 );
	EXPECT_EQ( indices[18], 7 );
	EXPECT_EQ( indices[53], 21 );
}

namespace {

// Fake view: the ray through pixel ( x, y ) carries the pixel in x and y; the terrain is hit left of
// x = 50, and the fog factor there is x / 100.
std::vector<uint32_t> g_rayPixels;
bool				  g_haveEye;

void BindFakeView() {
	g_rayPixels.clear();
	g_haveEye = true;
	g_TimeOfDayServices.getFogColour = []( Q_Color &out ) {
		out = Q_Color( 0xff2040c0u );
		return true;
	};
	g_TimeOfDayServices.getCameraEye = []( Q_Vector &eye ) {
		eye = Q_Vector( 0.0f, 0.0f, 100.0f );
		return g_haveEye;
	};
	g_TimeOfDayServices.getPixelRay = []( float, float, uint32_t x, uint32_t y, Q_Vector &d ) {
		g_rayPixels.push_back( x );
		g_rayPixels.push_back( y );
		d = Q_Vector( static_cast<float>( x ), static_cast<float>( y ), -1.0f );
		return true;
	};
	g_TimeOfDayServices.castTerrainRay = []( const Q_Vector &, const Q_Vector &d, Q_Vector &hit ) {
		hit = Q_Vector( d.x, d.y, 0.0f );
		return d.x < 50.0f;
	};
	g_TimeOfDayServices.getTerrainFogFactor = []( float x, float ) { return x / 100.0f; };
}

} // namespace

// The shadow quad's fog: a view ray per vertex through the truncated pixel steps, the fog factor at
// its terrain hit, 0.3 without a hit or without an eye, the plain shadow colour with the fog off.
TEST_F( Sun, ShadowQuadFogFollowsTheTerrainRays ) {
	tod.Init();
	BindFakeView();
	Q_Vector	  positions[TimeOfDay::SHADOW_QUAD_VERTICES];
	Q_Color		  colours[TimeOfDay::SHADOW_QUAD_VERTICES];
	const Q_Color fog( 0xff2040c0u );
	const Q_Color shadow = tod.GetShadowColour();
	auto		  blend = [&]( float t ) {
		 Q_Color c;
		 c.Lerp( fog, shadow, t );
		 return c.value;
	};
	tod.FillShadowQuad( 100.0f, 50.0f, positions, colours ); // steps 16.67 and 16.67, pixels 16 apart
	ASSERT_EQ( g_rayPixels.size(), 2u * TimeOfDay::SHADOW_QUAD_VERTICES );
	EXPECT_EQ( g_rayPixels[2 * 6], 96u ) << "column 6 at 6 x truncate( 16.67 )";
	EXPECT_EQ( g_rayPixels[2 * 27 + 1], 48u );
	EXPECT_FLOAT_EQ( positions[6].x, 100.0f );
	for ( uint32_t i = 0; i < 4; i++ ) {
		for ( uint32_t j = 0; j < 7; j++ ) {
			const uint32_t v = i * 7 + j;
			const float	   x = static_cast<float>( j * 16 );
			EXPECT_EQ( colours[v].value, blend( x < 50.0f ? x / 100.0f : TimeOfDay::NO_HIT_FOG_FACTOR ) ) << v;
		}
	}
	g_haveEye = false;
	tod.FillShadowQuad( 100.0f, 50.0f, positions, colours );
	EXPECT_EQ( colours[0].value, blend( TimeOfDay::NO_HIT_FOG_FACTOR ) ) << "no eye: no rays";
	g_TimeOfDayServices.getFogColour = []( Q_Color & ) { return false; };
	tod.FillShadowQuad( 100.0f, 50.0f, positions, colours );
	EXPECT_EQ( colours[0].value, shadow.value );
	EXPECT_EQ( colours[27].value, shadow.value );
	tod.Kill();
}

// Bound to the level terrain, the shadow bounds stop at the ground the light meets, short of the
// map's edge and of the shadow length; off the terrain they fall back to the edge.
TEST_F( Sun, ShadowBoundsReachTheLevelTerrain ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 2.0f, 200.0f, 100.0f ) );
	g_LevelTerrain = &terrain;
	BindTimeOfDayServices();
	tod.SetTimeOfDay( 0.8f ); // night: the light toward +x and down
	const Q_Vector d = tod.GetLightDirection();
	ASSERT_GT( d.x, 0.0f );
	ASSERT_LT( d.z, 0.0f );
	const Q_Vector point( 51.0f, 51.0f, 4.0f );
	Q_Vector	   min( 50.0f, 50.0f, 0.0f );
	Q_Vector	   max( 52.0f, 52.0f, 2.0f );
	tod.ExtendShadowBounds( point, min, max );
	const float groundX = point.x + d.x * ( point.z / -d.z );
	ASSERT_LT( groundX, point.x + TimeOfDay::SHADOW_LENGTH );
	EXPECT_NEAR( max.x, groundX, 1e-2f );
	EXPECT_EQ( min.z, 0.0f );
	min = Q_Vector( 50.0f, 50.0f, 0.0f );
	max = Q_Vector( 52.0f, 52.0f, 2.0f );
	g_LevelTerrain = nullptr;
	tod.ExtendShadowBounds( point, min, max );
	EXPECT_EQ( max.x, point.x + TimeOfDay::SHADOW_LENGTH ) << "no terrain: the edge, then the shadow length";
	UnbindTimeOfDayServices();
}

// The time of day joins the hash under its key; the sun position does not.
TEST_F( Sun, StateHash ) {
	g_StateHashRegistry.Clear();
	ASSERT_TRUE( RegisterTimeOfDayState() );
	g_TimeOfDay.Reset();
	g_TimeOfDay.UpdateSun();
	const uint64_t fresh = g_StateHashRegistry.Compute();
	g_TimeOfDay.SetWorldSize( 999.0f, 999.0f );
	g_TimeOfDay.UpdateSun();
	EXPECT_EQ( g_StateHashRegistry.Compute(), fresh );
	g_TimeOfDay.SetTimeOfDay( 0.3f );
	EXPECT_NE( g_StateHashRegistry.Compute(), fresh );
	UnregisterTimeOfDayState();
	EXPECT_EQ( g_StateHashRegistry.Count(), 0 );
	g_TimeOfDay.Kill();
}
