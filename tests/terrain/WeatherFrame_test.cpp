// The weather's presentation half with fake services: flash phases and brightness, thunder by distance and
// rain, the rain effect's emitter, position and particle wrap, and the wind loops; and the cloud layer's texels.

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "app/GameRandom.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "terrain/Q_Terrain.h"
#include "terrain/WeatherSystem.h"

namespace {

struct Calls {
	std::vector<std::string> log;
	std::vector<uint32_t>	 quads; // colours
	std::vector<uint32_t>	 quadTimes;
	std::vector<int32_t>	 thunders;
	RainEmitterSettings		 emitter = {};
	Q_Vector				 position;
	std::vector<Q_Vector>	 particles;
	std::vector<Q_Vector *>	 particlePointers;
	uint32_t				 now = 0;
	uint32_t				 nextInstance = 100;
};
Calls *g_Calls = nullptr;

void InstallFakes() {
	WeatherServices &s = g_WeatherServices;
	s = {};
	s.createEffect = []( int32_t type ) -> uint32_t {
		g_Calls->log.push_back( "create " + std::to_string( type ) );
		return 7;
	};
	s.isEffectFinished = []( uint32_t ) { return false; };
	s.releaseEffect = []( uint32_t e ) { g_Calls->log.push_back( "release " + std::to_string( e ) ); };
	s.killEffect = []( uint32_t e ) { g_Calls->log.push_back( "kill " + std::to_string( e ) ); };
	s.setRainEmitter = []( uint32_t, const RainEmitterSettings &e ) { g_Calls->emitter = e; };
	s.setEffectPosition = []( uint32_t, const Q_Vector &p ) { g_Calls->position = p; };
	s.getRainElement = []( uint32_t, uint32_t index, RainElementView &view ) {
		if ( index > 0 ) {
			return false;
		}
		view.position = Q_Vector( 0.0f, 0.0f, 0.0f );
		view.boxX = 10.0f;
		view.boxY = 4.0f;
		g_Calls->particlePointers.clear();
		for ( Q_Vector &p : g_Calls->particles ) {
			g_Calls->particlePointers.push_back( &p );
		}
		view.particles = g_Calls->particlePointers.data();
		view.count = static_cast<uint32_t>( g_Calls->particlePointers.size() );
		return true;
	};
	s.play2DSound = []( int32_t sound ) { g_Calls->thunders.push_back( sound ); };
	s.startLoopingSound = []( int32_t sound, float, uint32_t fade ) {
		g_Calls->log.push_back( "loop " + std::to_string( sound ) + " fade " + std::to_string( fade ) );
		return g_Calls->nextInstance++;
	};
	s.isSoundPlaying = []( uint32_t ) { return true; };
	s.setSoundVolume = []( uint32_t, float ) {};
	s.stopSound = []( uint32_t instance, uint32_t fade ) {
		g_Calls->log.push_back( "stop " + std::to_string( instance ) + " fade " + std::to_string( fade ) );
	};
	s.getCamera = []( Q_Vector &eye, Q_Vector &target, Q_Vector &forward, float &view ) {
		eye = Q_Vector( 10.0f, 10.0f, 20.0f );
		target = Q_Vector( 30.0f, 10.0f, 0.0f );
		forward = Q_Vector( 1.0f, 0.0f, 0.0f );
		view = 12.0f;
		return true;
	};
	s.queueOverlayQuad = []( float, float, float w, float h, uint32_t colour ) {
		EXPECT_EQ( w, 320.0f );
		EXPECT_EQ( h, 240.0f );
		g_Calls->quads.push_back( colour );
		g_Calls->quadTimes.push_back( g_Calls->now );
	};
	s.getRenderAreaSize = []( uint32_t &w, uint32_t &h ) {
		w = 320;
		h = 240;
	};
}

class WeatherFrame : public ::testing::Test {
protected:
	void SetUp() override {
		BuildSinCosTables();
		SetFloatingPointMode(); // the frame runs in the game's mode too: alpha 0.5 packs to 127
		g_Calls = &calls;
		InstallFakes();
		g_PresentationRandom.Seed( 99 );
		ASSERT_TRUE( terrain.CreateVertices( 1.0f, 64.0f, 64.0f ) );
		level.minHumidity = 0.0f;
		level.maxHumidity = 100.0f;
		level.initialHumidity = 40.0f;
		level.maxWindSpeed = 100.0f;
		level.windDirection = Q_Vector( 1.0f, 0.0f, 0.0f );
		level.rainRow = 0;
		level.windRow = 0;
		level.terrain = &terrain;
		rain.rainThreshold = 70;
		rain.lightningThreshold = 85;
		rain.thunderNear = 1;
		rain.thunderMiddle = 2;
		rain.thunderFar = 3;
		rain.dropRateLow = 100;
		rain.dropRateHigh = 200;
		rain.amountLow = -1.0f;
		rain.amountHigh = -1.0f;
		wind.present = true;
		wind.weakSound = 10;
		wind.strongSound = 11;
		ASSERT_TRUE( weather.InitWithRows( level, 4, &rain, &wind, nullptr, 0, 0 ) );
		calls.log.clear();
	}
	void TearDown() override {
		weather.Reset();
		g_WeatherServices = {};
		g_Calls = nullptr;
		std::fesetround( FE_TONEAREST );
		_MM_SET_ROUNDING_MODE( _MM_ROUND_NEAREST );
	}
	void Restart( int32_t effectType ) {
		rain.effectType = effectType;
		ASSERT_TRUE( weather.InitWithRows( level, 4, &rain, &wind, nullptr, 0, 0 ) );
		calls.log.clear();
	}
	void Frame( uint32_t dt ) {
		calls.now += dt;
		weather.UpdateFrame( calls.now );
		weather.DrawLightningFlash();
	}

	Calls				 calls;
	Q_Terrain			 terrain;
	WeatherSystem		 weather;
	WeatherLevelSettings level;
	WeatherRainRow		 rain;
	WeatherWindRow		 wind;
};

} // namespace

// A near flash shows four frames: bright, dim 40 ms later, bright 120 ms later, dim 40 ms later; the class
// and the thunder delay are the presentation generator's draws.
TEST_F( WeatherFrame, NearFlashFourFramesAndNearThunder ) {
	weather.FlashLightning( 0, nullptr );
	Q_Random copy = g_PresentationRandom;
	calls.now = 1000;
	weather.UpdateFrame( calls.now );
	EXPECT_TRUE( weather.IsFlashRunning() );
	EXPECT_EQ( weather.GetDistanceClass(), copy.GetInt( 100 ) );
	const int32_t delay = static_cast<int32_t>( static_cast<float>( copy.GetInt( 100 ) ) * 0.01f * 3000.0f );
	EXPECT_EQ( weather.GetThunderDelay(), delay );
	weather.SetDistanceClass( 5 );
	weather.DrawLightningFlash();
	for ( int32_t i = 0; i < 40; i++ ) {
		Frame( 10 );
	}
	const uint32_t bright = ( 127u << 24 ) | ( 102u * 0x010101u );
	const uint32_t dim = ( 127u << 24 ) | ( 51u * 0x010101u );
	EXPECT_EQ( calls.quads, ( std::vector<uint32_t>{ bright, dim, bright, dim } ) );
	EXPECT_EQ( calls.quadTimes, ( std::vector<uint32_t>{ 1000, 1040, 1160, 1200 } ) );
	EXPECT_FALSE( weather.IsFlashRequested() );
	for ( uint32_t t = 0; t < 3000; t += 10 ) {
		Frame( 10 );
	}
	EXPECT_EQ( calls.thunders, std::vector<int32_t>{ 1 } );
	EXPECT_EQ( calls.quads.size(), 4u ) << "nothing more";
}

// A far flash (class >= 45) draws nothing and its far thunder sounds after the delay; a middle one draws at
// half brightness.
TEST_F( WeatherFrame, FarFlashOnlyThunders ) {
	for ( uint32_t distance : { 60u, 30u } ) {
		calls.quads.clear();
		calls.thunders.clear();
		weather.FlashLightning( 0, nullptr );
		calls.now += 10;
		weather.UpdateFrame( calls.now );
		weather.SetDistanceClass( distance );
		const int32_t delay = weather.GetThunderDelay();
		weather.DrawLightningFlash();
		int32_t waited = 0;
		while ( calls.thunders.empty() && waited < 4000 ) {
			Frame( 10 );
			waited += 10;
		}
		EXPECT_GE( waited, delay ) << distance;
		if ( distance >= 45 ) {
			EXPECT_TRUE( calls.quads.empty() );
			EXPECT_EQ( calls.thunders, std::vector<int32_t>{ 3 } );
		} else {
			ASSERT_FALSE( calls.quads.empty() );
			EXPECT_EQ( calls.quads[0], ( 127u << 24 ) | ( 51u * 0x010101u ) );
			EXPECT_EQ( calls.thunders, std::vector<int32_t>{ 2 } );
		}
		for ( int32_t i = 0; i < 50; i++ ) {
			Frame( 10 );
		}
	}
}

// A script flash while the rain row disables lightning is dropped in the next frame: no flash, no thunder.
TEST_F( WeatherFrame, DisabledLightningDropsTheFlash ) {
	weather.SetLightningEnabled( false );
	weather.FlashLightning( 0, nullptr );
	for ( int32_t i = 0; i < 400; i++ ) {
		Frame( 10 );
	}
	EXPECT_FALSE( weather.IsFlashRequested() );
	EXPECT_TRUE( calls.quads.empty() );
	EXPECT_TRUE( calls.thunders.empty() );
}

// In rain the thunder sounds in the frame after the flash starts; the emitter, its box and the position
// follow the camera; particles wrap into the box; dry weather kills the effect and fades the loop.
TEST_F( WeatherFrame, RainEffectAndThunderInRain ) {
	Restart( 5 );
	weather.SetHumidity( 90.0f );
	weather.Update( 100 );
	calls.particles = { Q_Vector( 7.0f, 0.0f, 0.0f ), Q_Vector( -26.0f, 3.0f, 0.0f ), Q_Vector( 1.0f, -2.5f, 0.0f ) };
	weather.FlashLightning( 0, nullptr );
	Frame( 10 );
	EXPECT_EQ( calls.log[0], "create 5" );
	EXPECT_EQ( calls.emitter.limit, 256u );
	EXPECT_EQ( calls.emitter.interval, static_cast<int32_t>( weather.GetEmissionInterval() ) );
	EXPECT_EQ( calls.emitter.amount, 0.0f ) << "a negative amount becomes 0";
	EXPECT_EQ( calls.emitter.boxX, 12.0f );
	EXPECT_EQ( calls.emitter.boxY, 20.0f );
	EXPECT_EQ( calls.position.x, 30.0f );
	EXPECT_EQ( calls.position.y, 10.0f );
	EXPECT_EQ( calls.particles[0].x, -3.0f );
	EXPECT_EQ( calls.particles[1].x, 4.0f );
	EXPECT_EQ( calls.particles[1].y, -1.0f );
	EXPECT_EQ( calls.particles[2].y, 1.5f );
	EXPECT_TRUE( calls.thunders.empty() );
	Frame( 10 );
	EXPECT_EQ( calls.thunders.size(), 1u ) << "the frame after the flash started";

	weather.SetHumidity( 30.0f );
	weather.Update( 200 );
	calls.log.clear();
	Frame( 10 );
	EXPECT_EQ( calls.log, std::vector<std::string>{ "kill 7" } );
	EXPECT_EQ( weather.GetRainEffect(), 0u );
}

// The rain effect is placed inside the terrain, x and y at most the size minus 0.01.
TEST_F( WeatherFrame, RainPositionClampsToTheTerrain ) {
	Restart( 5 );
	g_WeatherServices.getCamera = []( Q_Vector &eye, Q_Vector &target, Q_Vector &forward, float &view ) {
		eye = Q_Vector( 60.0f, -5.0f, 20.0f );
		target = Q_Vector( 90.0f, -5.0f, 0.0f );
		forward = Q_Vector( 1.0f, 0.0f, 0.0f );
		view = -4.0f;
		return true;
	};
	weather.SetHumidity( 90.0f );
	Frame( 10 );
	EXPECT_FLOAT_EQ( calls.position.x, 63.99f );
	EXPECT_EQ( calls.position.y, 0.0f );
	EXPECT_EQ( calls.emitter.boxX, 0.0f ) << "negative sizes become 0";
}

// The wind loop switches from weak to strong at 80, fading the old loop out and the new one in over 3 s.
TEST_F( WeatherFrame, WindLoopSwitchesAtEighty ) {
	weather.SetWindSpeed( 79.0f );
	Frame( 10 );
	Frame( 10 );
	EXPECT_EQ( calls.log, std::vector<std::string>{ "loop 10 fade 3000" } );
	EXPECT_FALSE( weather.IsStrongWindPlaying() );
	calls.log.clear();
	weather.SetWindSpeed( 80.0f );
	Frame( 10 );
	EXPECT_EQ( calls.log, ( std::vector<std::string>{ "stop 100 fade 3000", "loop 11 fade 3000" } ) );
	EXPECT_TRUE( weather.IsStrongWindPlaying() );
	weather.SetActive( false );
	calls.log.clear();
	Frame( 10 );
	EXPECT_TRUE( calls.log.empty() ) << "nothing while paused";
}

// Presentation never moves the state hash.
TEST_F( WeatherFrame, FramesStayOutOfTheHash ) {
	weather.SetHumidity( 95.0f );
	weather.Update( 100 );
	StateHash before;
	weather.AddToStateHash( before );
	weather.FlashLightning( 0, nullptr );
	StateHash requested;
	weather.AddToStateHash( requested );
	EXPECT_EQ( requested.Get(), before.Get() ) << "flash fields are presentation";
	for ( int32_t i = 0; i < 100; i++ ) {
		Frame( 17 );
	}
	StateHash after;
	weather.AddToStateHash( after );
	EXPECT_EQ( after.Get(), before.Get() );
}

// The cloud texels: red 200 at coverage 0.5 gives 177 with the default range; coverage 1 gives the
// minimum; disabled gives opaque white; the rebuild runs on the first and every sixth update or when forced.
TEST( CloudLayer, TexelsBrightnessAndRebuilds ) {
	CloudLayer layer;
	layer.BuildTable( 0.99f );
	const uint32_t base[4] = { 0xFF00C800u, 0xFF000000u, 0xFFFF0000u, 0x00C80000u }; // red 0, 0, 255, 200
	uint32_t	   out[4] = {};
	layer.Update( 0.5f, true );
	layer.RebuildPixels( reinterpret_cast<const uint8_t *>( base ), 16, reinterpret_cast<uint8_t *>( out ), 16, 4, 1 );
	EXPECT_EQ( out[0], 0xFF606060u ) << "red 0: the minimum";
	const uint32_t b255 = static_cast<uint32_t>( 96.0f + 159.0f * ( 1.0f - layer.GetTable()[127] ) ); // v = 127.5
	EXPECT_EQ( out[2], 0xFF000000u + b255 * 0x010101u ) << "red 255";
	EXPECT_EQ( out[1], 0xFF606060u ) << "alpha and the other channels of the base are ignored";
	EXPECT_EQ( out[3], 0xFF000000u + 177u * 0x010101u );
	layer.Update( 1.0f, true );
	layer.RebuildPixels( reinterpret_cast<const uint8_t *>( base ), 16, reinterpret_cast<uint8_t *>( out ), 16, 4, 1 );
	EXPECT_EQ( out[2], 0xFF000000u + 96u * 0x010101u );
	EXPECT_TRUE( layer.SetEnabled( false ) );
	layer.RebuildPixels( reinterpret_cast<const uint8_t *>( base ), 16, reinterpret_cast<uint8_t *>( out ), 16, 4, 1 );
	for ( uint32_t v : out ) {
		EXPECT_EQ( v, 0xFFFFFFFFu );
	}

	layer.SetMinBrightness( 0.8f );
	EXPECT_EQ( layer.GetMinBrightness(), 204 );
	EXPECT_EQ( layer.GetMaxBrightness(), 255 );
	layer.SetMaxBrightness( 0.5f );
	EXPECT_EQ( layer.GetMaxBrightness(), 127 );
	EXPECT_EQ( layer.GetMinBrightness(), 127 );
	layer.SetMinBrightness( 2.0f );
	EXPECT_EQ( layer.GetMinBrightness(), 255 );
	EXPECT_EQ( layer.GetMaxBrightness(), 255 );

	CloudLayer counted;
	for ( int32_t i = 0; i < 13; i++ ) {
		counted.Update( 0.25f, false );
	}
	EXPECT_EQ( counted.GetRebuildCount(), 3u ) << "calls 1, 7 and 13";
	counted.Update( 0.25f, true );
	EXPECT_EQ( counted.GetRebuildCount(), 4u );
	EXPECT_EQ( counted.GetUpdateCounter(), 5u );
	EXPECT_EQ( counted.GetCoverage(), 0.25f );
}
