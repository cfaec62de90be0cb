// The weather's simulation half: setters and clamps, the drift toward targets under the game's rounding,
// the lightning and gust schedules drawn from g_WeatherRandom, wind bursts, pausing and the fault cases.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "app/GameRandom.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "qz/SourceDir.h"
#include "terrain/Q_Terrain.h"
#include "terrain/WeatherSystem.h"
#include "tests/database/DbFixture.h"
#include "tools/DbCsv.h"

namespace {

class Weather : public ::testing::Test {
protected:
	void SetUp() override {
		BuildSinCosTables();
		SetFloatingPointMode();
		g_WeatherServices = {};
		g_WeatherRandom.Seed( 777 );
		g_PresentationRandom.Seed( 778 );
		level.minHumidity = 20.0f;
		level.maxHumidity = 90.0f;
		level.initialHumidity = 40.0f;
		level.minWindSpeed = 10.0f;
		level.maxWindSpeed = 60.0f;
		level.initialWindSpeed = 30.0f;
		level.windDirection = Q_Vector( 1.0f, 0.5f, 0.0f );
		level.directionVariance = 60.0f;
		level.rainRow = 0;
		level.windRow = 0;
		rain.rainThreshold = 70;
		rain.lightningThreshold = 85;
		rain.lightningLow = 1;
		rain.lightningHigh = 4;
		rain.dropRateLow = 64;
		rain.dropRateHigh = 256;
		rain.amountLow = 1.0f;
		rain.amountHigh = 3.0f;
		wind.present = true;
	}
	void TearDown() override {
		weather.Reset();
		g_WeatherServices = {};
		std::fesetround( FE_TONEAREST );
		_MM_SET_ROUNDING_MODE( _MM_ROUND_NEAREST );
	}

	void Start( const WeatherRainRow *r, const WeatherWindRow *w ) {
		ASSERT_TRUE( weather.InitWithRows( level, 4, r, w, nullptr, time, time ) );
	}
	void Step( int32_t count = 1 ) {
		for ( int32_t i = 0; i < count; i++ ) {
			time += 100;
			weather.Update( time );
		}
	}
	uint64_t Hash() const {
		StateHash hash;
		weather.AddToStateHash( hash );
		return hash.Get();
	}
	// Pushes every countdown far out, so only what a test arms draws from the generator.
	void QuietSchedules() {
		weather.SetHumidityCountdown( 1 << 29 );
		weather.SetDesiredWindSpeed( weather.GetWindSpeed(), false, 500000.0f );
	}

	WeatherSystem		 weather;
	WeatherLevelSettings level;
	WeatherRainRow		 rain;
	WeatherWindRow		 wind;
	uint32_t			 time = 5000;
};

} // namespace

// Humidity limits keep minimum < maximum by moving the other bound; SetHumidity clamps the target only.
TEST_F( Weather, HumidityLimitSetters ) {
	Start( nullptr, nullptr );
	struct Case {
		float min, max;
		bool  setMin;
		float value;
		float wantMin, wantMax;
	};
	const Case cases[] = {
		{ 20.0f, 50.0f, true, 100.0f, 99.0f, 100.0f },
		{ 20.0f, 50.0f, true, -5.0f, 0.0f, 50.0f },
		{ 1.0f, 50.0f, false, 0.0f, 0.0f, 1.0f },
		{ 20.0f, 50.0f, false, 150.0f, 20.0f, 100.0f },
		{ 20.0f, 50.0f, false, 10.0f, 9.0f, 10.0f },
	};
	for ( const Case &c : cases ) {
		weather.SetMaxHumidity( 100.0f );
		weather.SetMinHumidity( c.min );
		weather.SetMaxHumidity( c.max );
		if ( c.setMin ) {
			weather.SetMinHumidity( c.value );
		} else {
			weather.SetMaxHumidity( c.value );
		}
		EXPECT_EQ( weather.GetMinHumidity(), c.wantMin ) << c.value;
		EXPECT_EQ( weather.GetMaxHumidity(), c.wantMax ) << c.value;
	}
	weather.SetMinHumidity( 30.0f );
	weather.SetMaxHumidity( 60.0f );
	weather.SetHumidity( 80.0f );
	EXPECT_EQ( weather.GetHumidity(), 80.0f );
	EXPECT_EQ( weather.GetTargetHumidity(), 60.0f );
	weather.SetHumidity( 120.0f );
	EXPECT_EQ( weather.GetHumidity(), 100.0f );
}

// 80 with a maximum of 70 aims at 70 over 10 s; in the game's mode 100 steps of the truncated 0.3 fall short
// of 70 and the 101st reaches it (100 under round-to-nearest).
TEST_F( Weather, DesiredHumidityReachesItsTarget ) {
	for ( bool gameMode : { true, false } ) {
		if ( !gameMode ) {
			_MM_SET_ROUNDING_MODE( _MM_ROUND_NEAREST );
		}
		Start( nullptr, nullptr );
		weather.SetMinHumidity( 0.0f );
		weather.SetMaxHumidity( 70.0f );
		weather.SetHumidity( 40.0f );
		weather.SetDesiredHumidity( 80.0f, false, 10.0f );
		EXPECT_EQ( weather.GetTargetHumidity(), 70.0f );
		EXPECT_EQ( weather.GetHumidityCountdown(), 10000 );
		EXPECT_NEAR( weather.GetHumidityRate(), 0.3f, 1e-6f );
		weather.SetHumidityCountdown( 20000 ); // the drift alone, no new target at 10 s
		const int32_t steps = gameMode ? 101 : 100;
		Step( steps - 1 );
		EXPECT_LT( weather.GetHumidity(), 70.0f ) << ( gameMode ? "toward zero" : "nearest" );
		Step();
		EXPECT_EQ( weather.GetHumidity(), 70.0f ) << ( gameMode ? "toward zero" : "nearest" );
		Step( 50 );
		EXPECT_EQ( weather.GetHumidity(), 70.0f ) << "held at the target";
	}
}

// With 0 seconds the whole difference is the rate (no division by a zero countdown); the countdown has run
// out, so the next step draws the next rate, and a held target stays.
TEST_F( Weather, ZeroSecondsGivesTheWholeDifference ) {
	Start( nullptr, nullptr );
	weather.SetDesiredHumidity( 80.0f, false, 0.0f );
	EXPECT_EQ( weather.GetHumidityCountdown(), 0 );
	EXPECT_EQ( weather.GetHumidityRate(), 40.0f );
	weather.SetDesiredWindSpeed( 55.0f, true, 0.0f );
	EXPECT_EQ( weather.GetWindSpeedCountdown(), 0 );
	EXPECT_EQ( weather.GetWindSpeedRate(), 25.0f );
	Step();
	EXPECT_TRUE( std::isfinite( weather.GetHumidity() ) );
	EXPECT_GT( weather.GetWindSpeedRate(), 0.0f );
	EXPECT_LT( weather.GetWindSpeedRate(), 0.012f ) << "a new rate drawn";
	EXPECT_EQ( weather.GetTargetWindSpeed(), 55.0f ) << "held";
	weather.SetDesiredWindSpeed( 55.0f, true, 1e30f ); // a huge duration is held within the schedule limit
	EXPECT_EQ( weather.GetWindSpeedCountdown(), WeatherSystem::SCHEDULE_LIMIT );
	EXPECT_TRUE( std::isfinite( weather.GetWindSpeedRate() ) );
}

// Frequency 0 -> 2 per 120 s: the first flash 4000 ms later, then intervals of 30000 .. 89999 ms; every
// countdown is the weather generator's draw, checked against a copy of it.
TEST_F( Weather, LightningSchedule ) {
	rain.lightningLow = 0;
	rain.lightningHigh = 2;
	Start( &rain, &wind );
	QuietSchedules();
	weather.SetDesiredWindDirection( weather.GetWindDirection(), true );
	Step();
	EXPECT_EQ( weather.GetLightningFrequency(), 0.0f );
	weather.SetMaxHumidity( 100.0f );
	weather.SetHumidity( 100.0f );
	Step();
	EXPECT_EQ( weather.GetLightningFrequency(), 2.0f );
	EXPECT_EQ( weather.GetLightningCountdown(), 4000 );
	EXPECT_FALSE( weather.IsFlashRequested() );
	int32_t flashes = 0;
	int32_t sinceFlash = 0;
	for ( int32_t i = 0; i < 6000; i++ ) {
		const bool expires = weather.GetLightningCountdown() <= 100;
		Q_Random   copy = g_WeatherRandom;
		Step();
		sinceFlash += 100;
		if ( !expires ) {
			continue;
		}
		ASSERT_TRUE( weather.IsFlashRequested() );
		if ( flashes == 0 ) {
			EXPECT_EQ( sinceFlash, 4000 );
		}
		const int32_t expected = static_cast<int32_t>( copy.GetInt( 60000 ) ) + 30000;
		EXPECT_EQ( weather.GetLightningCountdown(), expected );
		EXPECT_GE( weather.GetLightningCountdown(), 30000 );
		EXPECT_LE( weather.GetLightningCountdown(), 89999 );
		flashes++;
		sinceFlash = 0;
	}
	EXPECT_GT( flashes, 5 );
}

// A frequency near 0 would overflow truncate( 120000 / frequency ): the interval base is held at 2^30.
TEST_F( Weather, TinyLightningFrequencyStaysWithinTheSchedule ) {
	rain.lightningLow = 0;
	rain.lightningHigh = 1;
	Start( &rain, &wind );
	QuietSchedules();
	weather.SetMaxHumidity( 100.0f );
	weather.SetHumidity( 85.0001f );
	Step();
	ASSERT_GT( weather.GetLightningFrequency(), 0.0f );
	ASSERT_LT( weather.GetLightningFrequency(), 1e-4f );
	Step( 41 );
	EXPECT_TRUE( weather.IsFlashRequested() );
	EXPECT_GE( weather.GetLightningCountdown(), ( 1 << 29 ) - 100 );
	EXPECT_LE( weather.GetLightningCountdown(), ( 1 << 30 ) + ( 1 << 29 ) );
}

// A wind speed at its minimum makes a gust pattern of zero amplitude; equal limits give c = 0 and a
// frequency of 0 instead of dividing by zero.
TEST_F( Weather, GustsAtMinimumWindAndEqualLimits ) {
	for ( float maxWind : { 60.0f, 10.0f } ) {
		level.maxWindSpeed = maxWind;
		level.initialWindSpeed = 10.0f;
		Start( nullptr, nullptr );
		weather.SetDesiredWindSpeed( 10.0f, true, 500000.0f );
		Step( 40 ); // past the first change at 1000 ms and the 500 ms blend
		EXPECT_EQ( weather.GetGustPattern().amplitude, 0.0f ) << maxWind;
		EXPECT_TRUE( std::isfinite( weather.GetGustPattern().frequency ) ) << maxWind;
		EXPECT_EQ( weather.GetGustPattern().frequency, 0.0f ) << maxWind;
		for ( float x : { 0.0f, 3.5f, 77.0f, -12.0f } ) {
			EXPECT_EQ( weather.GetGustAt( Q_Vector( x, x * 0.5f, 0.0f ) ), 0.0f ) << maxWind << " " << x;
		}
	}
	level.maxWindSpeed = 60.0f;
	level.initialWindSpeed = 50.0f;
	Start( nullptr, nullptr );
	weather.SetDesiredWindSpeed( 50.0f, true, 500000.0f );
	Step( 40 );
	bool nonZero = false;
	for ( float x = 0.0f; x < 40.0f; x += 1.3f ) {
		const float g = weather.GetGustAt( Q_Vector( x, 2.0f * x, 0.0f ) );
		EXPECT_GE( g, -50.0f );
		EXPECT_LE( g, 50.0f );
		nonZero = nonZero || g != 0.0f;
	}
	EXPECT_TRUE( nonZero ) << "a gust above the minimum wind";
}

// Growth 10, strength 5, decay 5: alive for 1 s, pushing outward only inside its 2-unit band; five at most.
TEST_F( Weather, WindBurstLifeAndBand ) {
	Start( nullptr, nullptr );
	Step();
	weather.AddWindBurst( Q_Vector( 50.0f, 50.0f, 0.0f ), 10.0f, 5.0f, 5.0f );
	ASSERT_EQ( weather.GetActiveBurstCount(), 1 );
	Step( 5 );
	const WindBurst &b = weather.GetActiveBurst( 0 );
	EXPECT_FLOAT_EQ( b.radius, 5.0f );
	EXPECT_FLOAT_EQ( b.strength, 2.5f );
	Q_Vector push;
	weather.GetBurstPushAt( Q_Vector( 56.0f, 50.0f, 0.0f ), push );
	EXPECT_NEAR( push.x, 2.5f, 1e-3f );
	EXPECT_NEAR( push.y, 0.0f, 1e-6f );
	weather.GetBurstPushAt( Q_Vector( 54.0f, 50.0f, 0.0f ), push );
	EXPECT_EQ( push.x, 0.0f ) << "inside the radius";
	weather.GetBurstPushAt( Q_Vector( 50.0f, 57.5f, 0.0f ), push );
	EXPECT_EQ( push.y, 0.0f ) << "beyond radius + 2";
	Step( 4 );
	EXPECT_EQ( weather.GetActiveBurstCount(), 1 ) << "900 ms";
	Step();
	EXPECT_EQ( weather.GetActiveBurstCount(), 0 ) << "1 s";
	for ( int32_t i = 0; i < 7; i++ ) {
		weather.AddWindBurst( Q_Vector( 0.0f, 0.0f, 0.0f ), 1.0f, 9.0f, 1.0f );
	}
	EXPECT_EQ( weather.GetActiveBurstCount(), WeatherSystem::MAX_BURSTS );
}

// A level started after another (the menu scene before a game) holds what a first start holds: machines that
// ran their menu scenes for different times start the game in one state.
TEST_F( Weather, ALevelStartedAfterAnotherKeepsNothingOfIt ) {
	Start( &rain, &wind );
	const uint64_t fresh = Hash();
	Step( 43 );
	weather.AddWindBurst( Q_Vector( 50.0f, 50.0f, 0.0f ), 10.0f, 5.0f, 5.0f );
	Step( 20 );
	time = 5000;
	g_WeatherRandom.Seed( 777 );
	Start( &rain, &wind );
	EXPECT_EQ( Hash(), fresh );
}

// Pause zeroes humidity and wind at once, freezes the step and takes the cloud texture away; resume
// leaves them at 0 until the next targets are drawn.
TEST_F( Weather, PauseAndResume ) {
	static int32_t handOvers;
	static bool	   lastGiven;
	handOvers = 0;
	g_WeatherServices.setCloudTexture = []( HQTEXTURE t ) {
		handOvers++;
		lastGiven = t != nullptr;
	};
	Start( &rain, &wind );
	weather.SetDesiredHumidity( 80.0f, false, 5.0f );
	Step( 3 );
	weather.SetActive( false );
	EXPECT_EQ( handOvers, 1 );
	EXPECT_FALSE( lastGiven ) << "taken away";
	EXPECT_FALSE( weather.IsActive() );
	EXPECT_EQ( weather.GetHumidity(), 0.0f );
	EXPECT_EQ( weather.GetTargetHumidity(), 0.0f );
	EXPECT_EQ( weather.GetWindSpeed(), 0.0f );
	const Q_Random before = g_WeatherRandom;
	const uint64_t hash = Hash();
	weather.SetHumidity( 50.0f );
	weather.SetDesiredWindSpeed( 50.0f, false, -1.0f );
	weather.FlashLightning( 0, nullptr );
	Step( 20 );
	EXPECT_EQ( weather.GetHumidity(), 0.0f ) << "setters and steps do nothing while paused";
	EXPECT_FALSE( weather.IsFlashRequested() );
	Q_Random copy = before;
	EXPECT_EQ( copy.Next(), g_WeatherRandom.Next() ) << "no draws while paused";
	EXPECT_NE( Hash(), hash ) << "the step time still advances";
	weather.SetActive( true );
	EXPECT_EQ( handOvers, 2 );
	weather.SetHumidityCountdown( 1000 );
	Step( 9 );
	EXPECT_EQ( weather.GetHumidity(), 0.0f );
	Step();
	EXPECT_GT( weather.GetHumidity(), 0.0f ) << "a new target drawn";
}

// Rain thresholds of 100 and missing rain rows keep the step state finite; the drop rate follows humidity.
TEST_F( Weather, RainStateAndFaultCases ) {
	Start( nullptr, nullptr );
	Step( 3 );
	EXPECT_EQ( weather.GetDropRate(), 0.0f );
	EXPECT_EQ( weather.GetEmissionInterval(), 0.0f ) << "no rain row: no 1000 / 0";
	EXPECT_EQ( weather.GetRainRow(), -1 );

	rain.rainThreshold = 100;
	rain.lightningThreshold = 100;
	Start( &rain, &wind );
	weather.SetMaxHumidity( 100.0f );
	weather.SetHumidity( 100.0f );
	Step( 3 );
	EXPECT_EQ( weather.GetRainIntensity(), 0.0f );
	EXPECT_EQ( weather.GetDropRate(), 64.0f );
	EXPECT_EQ( weather.GetLightningFrequency(), 1.0f );
	EXPECT_TRUE( std::isfinite( weather.GetEmissionInterval() ) );

	rain.rainThreshold = 70;
	rain.lightningThreshold = 85;
	rain.dropRateHigh = 9999; // clamped to 256
	Start( &rain, &wind );
	QuietSchedules();
	weather.SetMaxHumidity( 100.0f );
	weather.SetHumidity( 85.0f );
	Step();
	EXPECT_NEAR( weather.GetRainIntensity(), 0.5f, 1e-5f );
	EXPECT_NEAR( weather.GetDropRate(), 160.0f, 1e-3f );
	EXPECT_NEAR( weather.GetEmissionInterval(), 6.25f, 1e-4f );
	EXPECT_NEAR( weather.GetRainAmount(), 2.0f, 1e-5f );
}

// The wind vector is the normalised direction times the strength; the direction turns toward its target
// and snaps onto it instead of overshooting.
TEST_F( Weather, WindVectorAndDirection ) {
	Start( nullptr, nullptr );
	weather.SetDesiredWindSpeed( 30.0f, true, 500000.0f );
	Step();
	const float len = std::sqrt( g_WindVector.x * g_WindVector.x + g_WindVector.y * g_WindVector.y );
	EXPECT_NEAR( len, 1.5f, 1e-3f );
	EXPECT_NEAR( g_WindVector.y / g_WindVector.x, 0.5f, 1e-3f );

	weather.SetWindDirection( Q_Vector( 1.0f, 0.0f, 0.0f ) );
	const float a = 0.0087f; // half a degree: reached within a few steps at 0.005 .. 0.011 degrees per step
	weather.SetDesiredWindDirection( Q_Vector( std::cos( a ), std::sin( a ), 0.0f ), true );
	EXPECT_GT( weather.GetTurnRate(), 0.0f ) << "counter-clockwise";
	Step( 120 );
	EXPECT_EQ( weather.GetWindDirection().x, weather.GetTargetWindDirection().x );
	EXPECT_EQ( weather.GetWindDirection().y, weather.GetTargetWindDirection().y );
	weather.SetDesiredWindDirection( Q_Vector( std::cos( a ), -std::sin( a ), 0.0f ), true );
	EXPECT_LT( weather.GetTurnRate(), 0.0f ) << "clockwise";
}

// Update joins the step at its slot and the state at its key; Reset leaves both.
TEST_F( Weather, JoinsTheStepAndTheHash ) {
	g_SimulationStep.Clear();
	g_StateHashRegistry.Clear();
	Start( &rain, &wind );
	EXPECT_EQ( g_StateHashRegistry.Count(), 1 );
	const uint64_t		  before = g_StateHashRegistry.Compute();
	SimulationStepContext context = { time + 100, 1, false, false, false };
	g_SimulationStep.Run( context );
	EXPECT_NE( g_StateHashRegistry.Compute(), before ) << "the step ran the weather";
	weather.Reset();
	EXPECT_EQ( g_StateHashRegistry.Count(), 0 );
	struct Other : SimulationStepClient {
		void StepUpdate( uint32_t, uint32_t ) override {}
	} other;
	EXPECT_TRUE( g_SimulationStep.Register( SIM_WEATHER, &other ) ) << "the slot is free again";
	g_SimulationStep.Clear();
}

namespace {

std::string ReadSource( const char *name ) {
	std::ifstream	  f( std::string( QZ_SOURCE_DIR "/content/database/" ) + name, std::ios::binary );
	std::stringstream text;
	text << f.rdbuf();
	return text.str();
}

} // namespace

// Init reads the sample's rain, wind and cloud rows (floats stored by their bits); rows outside their
// tables count as -1, and an absent wind row too.
TEST_F( Weather, InitReadsTheSampleRows ) {
	DbFixture db;
	db.Build( { { 46, DbTestCsv( ReadSource( "Table046.csv" ) ) },
				{ 82, DbTestCsv( ReadSource( "Table082.csv" ) + "1,0\n" ) },
				{ 16, DbTestCsv( ReadSource( "Weather.csv" ) ) } } );
	Q_String	   path;
	std::u16string wide;
	DbUtf8ToUtf16( db.MainPath(), wide );
	path.AssignWide( wide.c_str() );
	ASSERT_TRUE( DatLoader::Load( path ) );
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 1.0f, 32.0f, 32.0f ) );
	level.terrain = &terrain;
	ASSERT_TRUE( weather.Init( level, 4 ) );
	EXPECT_EQ( weather.GetRainRow(), 0 );
	EXPECT_EQ( weather.GetWindRow(), 0 );
	QuietSchedules();
	weather.SetMaxHumidity( 100.0f );
	weather.SetHumidity( 100.0f );
	Step();
	EXPECT_EQ( weather.GetDropRate(), 256.0f );
	EXPECT_EQ( weather.GetRainAmount(), 3.0f );
	EXPECT_EQ( weather.GetLightningFrequency(), 4.0f );
	EXPECT_EQ( weather.GetCloudLayer().GetMinBrightness(), 101 ) << "truncate( 0.4 x 255 ) in the game's mode";
	EXPECT_EQ( weather.GetCloudLayer().GetMaxBrightness(), 255 );

	const struct {
		int32_t rainRow, windRow;
		int32_t wantRain, wantWind;
	} cases[] = { { 5, 0, -1, 0 }, { -3, 1, -1, -1 }, { 0, 99999, 0, -1 }, { 0, -1, 0, -1 } };
	for ( const auto &c : cases ) {
		level.rainRow = c.rainRow;
		level.windRow = c.windRow;
		ASSERT_TRUE( weather.Init( level, 4 ) );
		EXPECT_EQ( weather.GetRainRow(), c.wantRain ) << c.rainRow;
		EXPECT_EQ( weather.GetWindRow(), c.wantWind ) << c.windRow;
	}
	weather.Reset();
	DatLoader::Unload();
}
