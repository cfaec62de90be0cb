#include <filesystem>
#include <random>
#include <string>

#include "app/StateHash.h"
#include "base/Q_File.h"
#include "effects/ProjectileEngineAdapter.h"
#include "tests/tools/EnginePath.h"
#include "tests/units/ProjectileFixture.h"

// The projectile fixture's shots flown by the effect projectile system instead of the test engine.
class SystemProjectileTest : public ProjectileFixture {
protected:
	Q_ProjectileDefinition arrowDef;
	Q_ProjectileDefinition boulderDef;
	Q_ProjectileDefinition boltDef;

	void SetUp() override {
		ProjectileFixture::SetUp();
		g_ProjectileManager.Kill();
		Q_ProjectileMotionKey straight;
		straight.speed = 20.0f;
		arrowDef.lifetimeMs = 10000;
		arrowDef.motionKeys.push_back( straight );
		arrowDef.size[0] = 0.1f;
		arrowDef.defaultImpact.SetResponse( Q_ProjectileImpact::STOP );
		boulderDef = arrowDef;
		boulderDef.motionKeys[0].speed = 10.0f;
		boulderDef.shape = 2;
		boulderDef.hitOptions[3] = 0; // passes through units: only the ground stops it
		boltDef = arrowDef;
		boltDef.motionKeys[0].type = 4;
		boltDef.motionKeys[0].turnRate = 180;
		g_ProjectileSystem.SetDefinition( ARROW_DEF, &arrowDef );
		g_ProjectileSystem.SetDefinition( BOULDER_DEF, &boulderDef );
		g_ProjectileSystem.SetDefinition( BOLT_DEF, &boltDef );
		InstallProjectileEngine();
		ASSERT_TRUE( g_ProjectileManager.Init() );
	}

	void TearDown() override {
		g_ProjectileManager.Kill();
		g_ProjectileSystem.ClearDefinitions();
		ProjectileFixture::TearDown();
	}
};

TEST_F( SystemProjectileTest, AnArcherKillsATargetInRangeByDirectHits ) {
	Unit *archer = Place( 0, 10.0f, 10.0f );
	Unit *target = Place( 1, 22.0f, 10.0f );
	float last = target->GetHealth();
	for ( uint32_t shot = 1; shot <= 4; shot++ ) {
		ASSERT_NE( Shoot( ARROW, archer, target, 30.0f ), nullptr );
		StepUntilIdle();
		EXPECT_LT( target->GetHealth(), last ) << "shot " << shot;
		last = target->GetHealth();
	}
	EXPECT_TRUE( target->IsDead() );
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 0u );
	EXPECT_EQ( g_ProjectileSystem.GetLiveCount(), 0u );
}

TEST_F( SystemProjectileTest, APiercingShotHitsThreeUnitsAndABoulderSpreadsItsDamage ) {
	Unit *archer = Place( 0, 10.0f, 10.0f );
	Unit *line[4];
	for ( int32_t i = 0; i < 4; i++ ) {
		line[i] = Place( 1, 13.0f + 2.0f * static_cast<float>( i ), 10.0f );
	}
	const float full = line[0]->GetHealth();
	ASSERT_NE( Shoot( PIERCER, archer, line[3], 10.0f ), nullptr );
	StepUntilIdle();
	for ( int32_t i = 0; i < 3; i++ ) {
		EXPECT_EQ( line[i]->GetHealth(), full - 10.0f ) << "unit " << i;
	}
	EXPECT_EQ( line[3]->GetHealth(), full );

	Unit *at0 = Place( 1, 30.0f, 30.0f );
	Unit *at2 = Place( 1, 32.0f, 30.0f );
	Unit *at4 = Place( 1, 34.0f, 30.0f );
	ASSERT_NE( g_ProjectileManager.LaunchProjectile( BOULDER, Q_Vector( 30.0f, 30.0f, 0.0f ), Q_Vector( 30.0f, 30.0f, 5.0f ), 0, archer, 20.0f,
													 1000, false ),
			   nullptr );
	StepUntilIdle();
	EXPECT_FLOAT_EQ( full - at0->GetHealth(), 20.0f );
	EXPECT_FLOAT_EQ( full - at2->GetHealth(), 15.0f );
	EXPECT_FLOAT_EQ( full - at4->GetHealth(), 1.0f ); // on the radius: the least damage of a hit
}

TEST_F( SystemProjectileTest, AHomingBoltStrikesAMovingTargetAndAStrayShotLeavesTheMap ) {
	Unit *archer = Place( 0, 10.0f, 10.0f );
	Unit *target = Place( 1, 20.0f, 14.0f );
	target->velocity.Set( 0.0f, 1.0f, 0.0f );
	const float full = target->GetHealth();
	ASSERT_NE( Shoot( CHAIN, archer, target, 5.0f ), nullptr );
	ASSERT_NE( g_ProjectileManager.LaunchProjectile( ARROW, Q_Vector( -40.0f, 10.0f, 5.0f ), Q_Vector( 1.0f, 10.0f, 5.0f ), 0, nullptr, 5.0f,
													 1000, false ),
			   nullptr );
	for ( int32_t i = 0; i < 10; i++ ) {
		StepProjectiles();
		// the target walks on; the bolt turns after it
		target->position.y += 0.1f;
		target->UpdateProximityEntry();
		StateHash before;
		g_ProjectileManager.AddToStateHash( before );
		g_ProjectileManager.Interpolate( g_GameClock.GetGameTime() + 50 );
		StateHash after;
		g_ProjectileManager.AddToStateHash( after );
		EXPECT_EQ( before.Get(), after.Get() ) << "drawing changes no simulation state";
	}
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 0u );
	EXPECT_EQ( target->GetHealth(), full - 5.0f );
	bool strayEvent = false;
	for ( const ProjectileRecorder::Event &e : recorder.events ) {
		strayEvent = strayEvent || ( e.hit == nullptr && !e.hasPoint );
	}
	EXPECT_TRUE( strayEvent );
}

// A homing bolt saved in flight by the manager's section and loaded: the engine's block comes back under its id,
// the slot is linked again, the homing range is the weapon's (the block does not keep it), and the bolt strikes.
TEST_F( SystemProjectileTest, ABoltSavedInFlightIsLoadedLinkedToItsSlotAndStrikes ) {
	namespace fs = std::filesystem;
	Unit	   *archer = Place( 0, 10.0f, 10.0f );
	Unit	   *target = Place( 1, 24.0f, 12.0f );
	const float full = target->GetHealth();
	projectileRows[BOLT_DEF].value2 = 6; // a homing range other than the record's default
	ASSERT_NE( Shoot( CHAIN, archer, target, 5.0f ), nullptr );
	StepProjectiles();
	Q_Projectile *p = g_ProjectileSystem.GetFirst();
	ASSERT_NE( p, nullptr );
	const int32_t  id = p->id;
	const Q_Vector at = p->position;
	const fs::path path = fs::temp_directory_path() / ( "qz_bolt_" + std::to_string( std::random_device{}() ) + ".bin" );
	Q_File		   out;
	ASSERT_TRUE( out.OpenWrite( EnginePathOf( path ) ) );
	ASSERT_TRUE( g_ProjectileManager.SaveState( out ) );
	ASSERT_TRUE( out.Close() );
	p->homingRange = 99.0f;
	Q_File in;
	ASSERT_TRUE( in.OpenRead( EnginePathOf( path ) ) );
	ASSERT_TRUE( g_ProjectileManager.LoadState( in ) );
	in.Close();
	std::error_code ignored;
	fs::remove( path, ignored );
	p = g_ProjectileSystem.FindProjectile( id );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->position.x, at.x );
	ASSERT_NE( p->gameSlot, nullptr );
	EXPECT_EQ( p->gameSlot->engine, id );
	EXPECT_EQ( p->homingRange, 6.0f );
	ASSERT_NE( p->presentation, nullptr );
	EXPECT_EQ( p->presentation->gameSlot, nullptr );
	StepUntilIdle();
	EXPECT_EQ( target->GetHealth(), full - 5.0f );
	EXPECT_EQ( g_ProjectileSystem.GetLiveCount(), 0u );
}
