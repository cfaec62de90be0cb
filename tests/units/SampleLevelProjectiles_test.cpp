// Shots on the sample level, flown by the deterministic test engine: an archer kills a target in range with the
// sample bow, and a shot dropped into the lake splashes with impact material 8.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/SampleDataSet.h"
#include "TestProjectileEngine.h"
#include "UnitTestFixture.h"
#include "app/GameClock.h"
#include "pathing/PlacementQueries.h"
#include "qz/SourceDir.h"
#include "tests/tools/SampleLevelWorld.h"
#include "tools/SampleData.h"
#include "units/ProjectileManager.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "world/Level.h"

namespace {

namespace fs = std::filesystem;

// The services set in SetUp are captureless lambdas, so whatever they record has to live at file
// scope. SetUp clears it because it outlasts a single test.
std::vector<Q_Vector> s_Splashes;
// Indexed by unit slot: beginDying marks the slot and isDead reads it back.
bool				  s_Dead[UnitManagerClass::NUM_UNITS];

class SampleLevelProjectileTest : public UnitFixture {
protected:
	static constexpr int32_t BOW = 1;	// the sample bow: definition 0
	static constexpr int32_t SPEAR = 3; // the sample spear: definition 1

	static void SetUpTestSuite() {
		BuildSampleDataSet( dir, "qz_sample_projectiles_" );
	}
	static void TearDownTestSuite() {
		RemoveSampleDataSet( dir );
	}

	// A failed assertion leaves this method early, yet gtest still runs TearDown; unitsStarted
	// tells it whether UnitFixture was set up and needs taking down.
	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
		ASSERT_NO_FATAL_FAILURE( world.Start() );
		g_GameClock.Start( 0, 100, false );
		InitPlacementQueries();
		UnitFixture::SetUp();
		unitsStarted = true;
		for ( bool &d : s_Dead ) {
			d = false;
		}
		s_Splashes.clear();
		g_UnitServices.isDead = []( const Unit *u ) { return s_Dead[u->GetSlot()]; };
		g_UnitServices.beginDying = []( Unit *u ) { s_Dead[u->GetSlot()] = true; };
		g_ProjectileServices = ProjectileServices();
		g_ProjectileServices.splashWater = []( float x, float y, float, float, bool ) { s_Splashes.push_back( Q_Vector( x, y, 0.0f ) ); };
		TestProjectileDefinition arrow;
		arrow.speed = 20.0f;
		arrow.collision.size[0] = 0.1f;
		engine.definitions[0] = arrow;
		// Copied from the arrow, so the two definitions differ in collision shape alone.
		TestProjectileDefinition spear = arrow;
		spear.collision.shape = 2;
		engine.definitions[1] = spear;
		g_ProjectileEngine = &engine;
		ASSERT_TRUE( g_ProjectileManager.Init() );
	}

	void TearDown() override {
		// The manager is killed while the engine pointer is still set. The engine itself is a
		// member of the fixture and outlives both steps.
		g_ProjectileManager.Kill();
		g_ProjectileEngine = nullptr;
		g_ProjectileServices = ProjectileServices();
		if ( unitsStarted ) {
			UnitFixture::TearDown();
		}
		ShutdownPlacementQueries();
		g_GameClock.Clear();
		world.Stop();
	}

	// Hands a failed Create on as null. The ground height is read through the placement queries,
	// so they must be running before this is called.
	Unit *Standing( int32_t player, float x, float y ) {
		Unit *u = Create( SOLDIER, player, x, y );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
			u->scaledTopHeight = 1.5f;
			u->SetPositionOnGround( Q_Vector( x, y, GetSurfaceHeight( Q_Vector( x, y, 0.0f, 1.0f ), 0 ), 1.0f ) );
		}
		return u;
	}

	// Advances 100 ms. The clock takes the running real time, not a difference, hence the sum in
	// realTime. Units are not updated here, so archer and target stay where they were put.
	void StepProjectiles() {
		realTime += 100;
		g_GameClock.Step( realTime );
		g_ProjectileManager.Update( g_GameClock.GetGameTime() );
	}

	static fs::path		 dir;
	SampleLevelWorld	 world;
	TestProjectileEngine engine;
	uint32_t			 realTime = 0;
	bool				 unitsStarted = false;
};

fs::path SampleLevelProjectileTest::dir;

TEST_F( SampleLevelProjectileTest, AnArcherKillsATargetInRangeByDirectHits ) {
	// two dry spots 8 apart on open ground
	const float width = g_LevelTerrain->GetWorldWidth();
	float		x = 0.0f, y = 0.0f;
	bool		found = false;
	// Both loops stop as soon as found is set, so x and y keep the spot that passed. The first
	// candidate is (40, 40) with the target at (48, 40) and the midpoint sampled at (44, 40).
	for ( float cy = 40.0f; cy < width - 40.0f && !found; cy += 8.0f ) {
		for ( float cx = 40.0f; cx < width - 40.0f && !found; cx += 8.0f ) {
			const float h0 = g_LevelTerrain->GetHeightAt( cx, cy );
			const float h1 = g_LevelTerrain->GetHeightAt( cx + 8.0f, cy );
			const float hm = g_LevelTerrain->GetHeightAt( cx + 4.0f, cy );
			// Both ends must be dry and nearly level, and the midpoint less than 0.5 above either
			// end, so that no rise there stands in the arrow's way.
			found = !g_Level.IsUnderWater( cx, cy ) && !g_Level.IsUnderWater( cx + 8.0f, cy ) && fabsf( h0 - h1 ) < 0.2f &&
					hm < h0 + 0.5f && hm < h1 + 0.5f;
			x = cx;
			y = cy;
		}
	}
	ASSERT_TRUE( found );
	Unit *archer = Standing( 0, x, y );
	Unit *target = Standing( 1, x + 8.0f, y );
	ASSERT_NE( target, nullptr );
	const float full = target->GetHealth();
	ASSERT_GT( full, 0.0f );
	uint32_t shots = 0;
	// The cap of 50 shots ends the loop even if the target does not die; the check after it then
	// fails.
	while ( !target->IsDead() && shots < 50 ) {
		Q_Vector start;
		archer->GetTargetPoint( start );
		ASSERT_NE( g_ProjectileManager.LaunchProjectileAtTarget( BOW, target, start, 0, archer, 25.0f, 1000, false ), nullptr );
		shots++;
		// Gives an arrow up to 20 steps, or 2 seconds, and stops early once no projectile is in
		// use.
		for ( int32_t i = 0; i < 20 && g_ProjectileManager.GetUsedCount() > 0; i++ ) {
			StepProjectiles();
		}
		ASSERT_LT( target->GetHealth(), full ) << "the first arrow hits";
	}
	EXPECT_TRUE( target->IsDead() );
	EXPECT_EQ( target->GetHealth(), 0.0f );
	EXPECT_EQ( archer->GetHealth(), archer->GetMaxHealth() );
}

TEST_F( SampleLevelProjectileTest, AShotIntoTheLakeSplashesWithImpactMaterial8 ) {
	const float width = g_LevelTerrain->GetWorldWidth();
	float		x = -1.0f, y = -1.0f;
	// A negative x means nothing found yet and also ends both loops at the first point more than
	// 0.5 deep.
	for ( float cy = 4.0f; cy < width - 4.0f && x < 0.0f; cy += 2.0f ) {
		for ( float cx = 4.0f; cx < width - 4.0f && x < 0.0f; cx += 2.0f ) {
			if ( g_Level.IsUnderWater( cx, cy ) && g_Level.GetWaterDepth( cx, cy ) > 0.5f ) {
				x = cx;
				y = cy;
			}
		}
	}
	ASSERT_GE( x, 0.0f ) << "the sample level has a lake";
	// The water surface is the lake bed plus the depth. The shot runs straight down from 4 above
	// it towards a point 5 below, so x and y do not change and the splash can be compared with
	// them exactly.
	const float surface = g_LevelTerrain->GetHeightAt( x, y ) + g_Level.GetWaterDepth( x, y );
	Projectile *s = g_ProjectileManager.LaunchProjectile( SPEAR, Q_Vector( x, y, surface - 5.0f ), Q_Vector( x, y, surface + 4.0f ), 0, nullptr,
														  10.0f, 1000, false );
	ASSERT_NE( s, nullptr );
	// The engine's id is kept and looked up anew after each step, so the test does not touch the
	// manager's projectile once it may have ended.
	const int32_t id = s->engine;
	int32_t		  material = -1;
	for ( int32_t i = 0; i < 20 && s_Splashes.empty(); i++ ) {
		StepProjectiles();
		if ( const EngineProjectile *p = engine.Find( id ) ) {
			material = p->impactMaterial;
		}
	}
	ASSERT_EQ( s_Splashes.size(), 1u );
	EXPECT_EQ( material, 8 );
	EXPECT_EQ( s_Splashes[0].x, x );
	EXPECT_EQ( s_Splashes[0].y, y );
}

} // namespace
