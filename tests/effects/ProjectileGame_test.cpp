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

// Shots whose definition rolls its speeds, transform and scales (two motion keys, three transform keys with a swirl,
// three visual keys), one of them flown as the weapon's alternative, saved in flight with the slots' continuation
// entry and loaded: the section alone gives back what it holds and sets the rest up as at launch, so the game
// differs; with the entry the loaded game has the saved game's hash at once and at every later step.
TEST_F( SystemProjectileTest, ShotsSavedInFlightWithTheContinuationGoOnAsTheSavedOnes ) {
	namespace fs = std::filesystem;
	Q_ProjectileMotionKey later;
	later.timeMs = 300;
	later.speed = 12.0f;
	later.speedSpread = 6.0f;
	arrowDef.motionKeys[0].speedSpread = 8.0f;
	arrowDef.motionKeys.push_back( later );
	for ( uint32_t i = 0; i < 3; i++ ) {
		Q_ProjectileTransformKey t;
		t.timeMs = 250 * i;
		t.axisA.Set( 0.0f, 1.0f, 0.0f );
		t.speedA = 90.0f;
		t.speedASpread = 60.0f;
		t.swirlRadius = 0.3f;
		t.swirlRadiusSpread = 0.2f;
		t.swirlSpeed = 360;
		t.swirlSpeedSpread = 180;
		arrowDef.transformKeys.push_back( t );
		Q_ProjectileVisualKey v;
		v.timeMs = 250 * i;
		v.kind = 1;
		v.id = 0;
		v.scaleSpread = 0.5f;
		arrowDef.visualKeys.push_back( v );
	}
	Unit *archer = Place( 0, 10.0f, 10.0f );
	for ( uint32_t i = 0; i < 4; i++ ) {
		const Q_Vector to( 70.0f, 4.0f + 4.0f * static_cast<float>( i ), 1.0f ), from( 10.0f, 10.0f, 1.0f );
		ASSERT_NE( g_ProjectileManager.LaunchProjectile( ARROW, to, from, 0, archer, 5.0f, 1000, i == 1 ), nullptr ) << i;
	}
	StepProjectiles();
	StepProjectiles();
	ASSERT_EQ( g_ProjectileSystem.GetLiveCount(), 4u );
	auto hash = [] {
		StateHash h;
		g_ProjectileManager.AddToStateHash( h );
		return h.Get();
	};
	const fs::path section = fs::temp_directory_path() / ( "qz_shots_" + std::to_string( std::random_device{}() ) + ".bin" );
	const fs::path entry = fs::path( section ).replace_extension( ".entry" );
	using Saver = bool ( ProjectileManager::* )( Q_File & ) const;
	using Loader = bool ( ProjectileManager::* )( Q_File & );
	auto write = []( const fs::path &path, Saver save ) {
		Q_File out;
		return out.OpenWrite( EnginePathOf( path ) ) && ( g_ProjectileManager.*save )( out ) && out.Close();
	};
	// the entry read whole (the section's deferred launches are left unread without a class-version table)
	auto read = []( const fs::path &path, Loader load, bool whole ) {
		Q_File in;
		if ( !in.OpenRead( EnginePathOf( path ) ) ) {
			return false;
		}
		const bool loaded = ( g_ProjectileManager.*load )( in );
		uint64_t   at = 0, size = 0;
		const bool all = in.Tell( &at ) && in.GetSize64( &size ) && at == size;
		in.Close();
		return loaded && ( all || !whole );
	};
	ASSERT_TRUE( write( section, &ProjectileManager::SaveState ) );
	ASSERT_TRUE( write( entry, &ProjectileManager::SaveContinuation ) );
	const uint64_t		  saved = hash();
	const GameClock		  clock = g_GameClock;
	const uint32_t		  real = realTime;
	const Q_Random		  generator = g_GameRandom;
	std::vector<uint64_t> uninterrupted;
	for ( uint32_t i = 0; i < 12; i++ ) {
		StepProjectiles();
		uninterrupted.push_back( hash() );
	}
	ASSERT_TRUE( read( section, &ProjectileManager::LoadState, false ) );
	EXPECT_NE( hash(), saved ) << "the section alone sets the rolled states up again as at launch";
	ASSERT_TRUE( read( section, &ProjectileManager::LoadState, false ) );
	ASSERT_TRUE( read( entry, &ProjectileManager::LoadContinuation, true ) );
	std::error_code ignored;
	fs::remove( section, ignored );
	fs::remove( entry, ignored );
	EXPECT_EQ( hash(), saved );
	const Q_Projectile *alternative = g_ProjectileSystem.GetNext( g_ProjectileSystem.GetFirst() );
	ASSERT_NE( alternative, nullptr );
	EXPECT_EQ( alternative->alternative, 1 );
	EXPECT_EQ( alternative->collision.size[0], 0.1f ) << "the collision block is the definition's";
	g_GameClock = clock;
	realTime = real;
	g_GameRandom = generator;
	for ( uint32_t i = 0; i < uninterrupted.size(); i++ ) {
		StepProjectiles();
		ASSERT_EQ( hash(), uninterrupted[i] ) << "step " << i + 1;
	}
}
