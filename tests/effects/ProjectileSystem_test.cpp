/*
 * Flies projectiles from definitions built in code and checks motion, impacts, fading, events, ids
 * and repeatability of the projectile system. The fixture registers a straight shot as definition
 * 0 and a ballistic one as definition 1; tests change these objects in place and the system picks
 * the changes up. Update moves the simulation to a game time in milliseconds, while Advance moves
 * just the presentation records to a render time. World contact comes from Probe objects set as
 * callbacks, and what must not change is compared by state hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "effects/Q_ProjectileSystem.h"

namespace {

// Counts the calls of a slot and, for the hit tests, reports a hit of a surface kind below a height.
class Probe : public Q_ProjectileCallback {
public:
	// Counts every call, also those that report no hit, so a test can show that a step called
	// nothing.
	uint32_t calls = 0;
	bool	 hitBelow = false;
	float	 floor = 0.0f;
	int32_t	 surface = 0;
	void	 Apply( Q_Projectile &p ) override {
		calls++;
		// The check of simulating keeps presentation records from being hit, however low they are.
		if ( hitBelow && p.simulating && p.position.z < floor ) {
				p.hit = 1;
				p.impactMaterial = surface;
		}
	}
};

class ProjectileSystemTest : public ::testing::Test {
protected:
	Q_ProjectileSystem		  system;
	Q_Random				  random;
	Q_ProjectileDefinition	  straight;
	Q_ProjectileDefinition	  ballistic;
	std::vector<Q_Projectile> none;

	void SetUp() override {
		BuildSinCosTables();
		// A fixed seed gives each test the same rolls for spreads and bounces on every run.
		random.Seed( 4711 );
		system.Init( &random );
		straight.lifetimeMs = 10000;
		straight.motionKeys.push_back( Q_ProjectileMotionKey() ); // straight at 10
		ballistic.lifetimeMs = 10000;
		Q_ProjectileMotionKey k;
		k.type = 0;
		k.speed = 8.0f;
		ballistic.motionKeys.push_back( k );
		system.SetDefinition( 0, &straight );
		system.SetDefinition( 1, &ballistic );
	}

	// Puts the definition first and lets the time default to 0; CreateProjectile wants the start,
	// the definition, the time and then the target. The id is resolved at once, so the tests can
	// read the record directly.
	Q_Projectile *Launch( int32_t definition, const Q_Vector &from, const Q_Vector &to, uint32_t t = 0 ) {
		return system.FindProjectile( system.CreateProjectile( from, definition, t, to ) );
	}
};

TEST_F( ProjectileSystemTest, AStraightShotFliesAtItsSpeedAndArrivesInTime ) {
	Q_Projectile *p = Launch( 0, Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 30.0f, 0.0f, 1.0f ) );
	ASSERT_NE( p, nullptr );
	EXPECT_FLOAT_EQ( p->velocity.x, 10.0f );
	EXPECT_FLOAT_EQ( p->velocity.y, 0.0f );
	// 30 units at 10 a second take 3 s, or 30 steps. Arriving is no impact, so the state is still
	// 1 afterwards.
	for ( uint32_t t = 100; t <= 3000; t += 100 ) {
		system.Update( t );
	}
	EXPECT_NEAR( p->position.x, 30.0f, 1e-3f );
	EXPECT_EQ( p->state, 1 );
	EXPECT_NEAR( p->distanceTravelled, 30.0f, 1e-3f );
}

TEST_F( ProjectileSystemTest, ABallisticShotReachesTheTargetAfterDistanceOverSpeed ) {
	Q_Projectile *p = Launch( 1, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 16.0f, 0.0f, 2.0f ) );
	ASSERT_NE( p, nullptr );
	for ( uint32_t t = 100; t <= 2000; t += 100 ) {
		system.Update( t ); // 16 / 8 = 2 s
	}
	EXPECT_NEAR( p->position.x, 16.0f, 1e-3f );
	EXPECT_NEAR( p->position.z, 2.0f, 1e-3f );
	// with a launch angle of 45 degrees at the same height: speed sqrt( |g h / 2 / ( sin 45 cos 45 )| )
	ballistic.motionKeys[0].useLaunchAngle = 1;
	// Launched at 2000 because the system has already been stepped to that time. Setting
	// useLaunchAngle is enough, as the key's own angle is expected to be 45 degrees.
	Q_Projectile *q = Launch( 1, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 10.0f, 0.0f, 0.0f ), 2000 );
	ASSERT_NE( q, nullptr );
	const float s = TableSin( 45.0f * 0.017453292f );
	const float c = TableCos( 45.0f * 0.017453292f );
	// With g = -5.6 and a distance of 10 this is the root of 280 / 5 = 56, about 7.48. The sines
	// come from the engine's table, so the expected value carries the same rounding.
	EXPECT_NEAR( q->velocity.GetLength(), std::sqrt( std::fabs( -5.6f * 10.0f * 10.0f * 0.5f / ( s * c * 10.0f ) ) ), 1e-3f );
}

TEST_F( ProjectileSystemTest, IdsGoUpByTwoAndEndedProjectilesResolveToNothing ) {
	Probe release;
	system.SetCallback( &release, Q_ProjectileSystem::ON_RELEASE );
	const int32_t a = system.CreateProjectile( Q_Vector(), 0, 0, Q_Vector( 5.0f, 0.0f, 0.0f ) );
	const int32_t b = system.CreateProjectile( Q_Vector(), 0, 0, Q_Vector( 5.0f, 0.0f, 0.0f ) );
	EXPECT_EQ( a, 0 );
	EXPECT_EQ( b, 2 );
	// The second removal finds no projectile under the id and does nothing, so the release
	// callback has run once.
	system.RemoveProjectile( a );
	system.RemoveProjectile( a );
	EXPECT_EQ( release.calls, 1u );
	EXPECT_EQ( system.FindProjectile( a ), nullptr );
	EXPECT_EQ( system.GetLiveCount(), 1u );
	// a missing definition or an empty table entry creates nothing
	EXPECT_EQ( system.CreateProjectile( Q_Vector(), 5, 0, Q_Vector() ), -1 );
	EXPECT_EQ( system.CreateProjectile( Q_Vector(), -1, 0, Q_Vector() ), -1 );
	// the lifetime ends it in the next update, whatever its state
	system.Update( 10001 );
	EXPECT_EQ( system.GetLiveCount(), 0u );
	EXPECT_EQ( release.calls, 2u );
	system.RemoveAll();
	// RemoveAll also starts the ids again, which is why this shot gets 0.
	EXPECT_EQ( system.CreateProjectile( Q_Vector(), 0, 0, Q_Vector( 1.0f, 0.0f, 0.0f ) ), 0 );
	// a full pool: 1024 projectiles of two records each
	system.RemoveAll();
	// A projectile takes a simulated and a presentation record, which is also why the ids go up by
	// two. Once the records are used up, a launch gives -1.
	for ( uint32_t i = 0; i < Q_ProjectileSystem::NUM_RECORDS / 2; i++ ) {
		ASSERT_NE( system.CreateProjectile( Q_Vector(), 0, 0, Q_Vector( 1.0f, 0.0f, 0.0f ) ), -1 );
	}
	EXPECT_EQ( system.CreateProjectile( Q_Vector(), 0, 0, Q_Vector( 1.0f, 0.0f, 0.0f ) ), -1 );
}

TEST_F( ProjectileSystemTest, APresentationStepMovesOnlyThePresentationRecordAndHitsNothing ) {
	Probe hit;
	hit.hitBelow = true;
	hit.floor = 100.0f; // every simulated position "hits"
	Q_Projectile *p = Launch( 0, Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 30.0f, 0.0f, 1.0f ) );
	system.Update( 100 );
	ASSERT_NE( p->presentation, nullptr );
	EXPECT_EQ( p->presentation->position.x, p->position.x );
	EXPECT_EQ( p->presentation->velocity.x, p->velocity.x );
	StateHash before;
	system.AddToStateHash( before );
	// Set after the first step, so that step runs without a hit and a count above 0 can come from
	// Advance alone.
	system.SetCallback( &hit, Q_ProjectileSystem::TEST_OBJECT_HIT );
	system.Advance( 150 );
	StateHash after;
	system.AddToStateHash( after );
	EXPECT_EQ( before.Get(), after.Get() );
	EXPECT_EQ( hit.calls, 0u );
	// The simulation stands at 100 ms and x = 1, while the presentation record has gone on to 10 *
	// 0.15 = 1.5.
	EXPECT_NEAR( p->presentation->position.x, 1.5f, 1e-4f );
	EXPECT_EQ( p->presentation->state, 1 );
	// a render time behind the last step leaves the presentation record where the step put it
	system.Update( 200 );
	system.Advance( 150 );
	EXPECT_EQ( p->presentation->position.x, p->position.x );
	// the same game time twice: nothing is called
	system.Update( 200 );
	const uint32_t calls = hit.calls;
	system.Update( 200 );
	EXPECT_EQ( hit.calls, calls );
}

TEST_F( ProjectileSystemTest, ABounceKeepsPartOfTheSpeedAndTheFifthBounceStartsDying ) {
	// With 100 impacts allowed, the limit on bounces is what ends the shot here.
	straight.impactsBase = 100;
	Probe ground;
	ground.hitBelow = true;
	ground.floor = 0.0f;
	system.SetCallback( &ground, Q_ProjectileSystem::TEST_GROUND_HIT );
	Q_Projectile *p = Launch( 0, Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 10.0f, 0.0f, -9.0f ) );
	const float	  speed = p->velocity.GetLength();
	uint32_t	  t = 0;
	// The shot falls about 0.71 a step from height 1, so it is below ground in the second step.
	// The time limit keeps a shot that does not bounce from looping for good.
	while ( p->bounceCount == 0 && t < 2000 ) {
		system.Update( t += 100 );
	}
	ASSERT_EQ( p->bounceCount, 1u );
	// The share of speed kept is rolled, so the test checks the range from 0.4 to 0.8 and not one
	// value.
	EXPECT_GE( p->velocity.GetLength(), 0.4f * speed - 1e-3f );
	EXPECT_LE( p->velocity.GetLength(), 0.8f * speed + 1e-3f );
	EXPECT_GT( p->velocity.z, 0.0f ) << "mirrored about the ground's normal";
	EXPECT_EQ( p->state, 2 );
	// four bounces are allowed: the fifth starts dying
	while ( p->state == 2 && t < 20000 ) {
		// aim it back at the ground each step so that it keeps bouncing
		p->velocity.z = -std::fabs( p->velocity.z ) - 1.0f;
		system.Update( t += 100 );
	}
	EXPECT_EQ( p->state, 4 );
	EXPECT_EQ( p->bounceCount, 5u );
}

TEST_F( ProjectileSystemTest, OneImpactAllowedStartsDyingAndTheFadeEndsIt ) {
	straight.defaultImpact.SetResponse( Q_ProjectileImpact::STOP );
	// The times count from the death at 100 ms: full alpha until 300, half at 400, state 5 at 500,
	// and the next update removes the projectile.
	straight.defaultImpact.fadeDelay = 0.2f;
	straight.defaultImpact.fadeLength = 0.2f;
	Probe stop;
	system.SetCallback( &stop, Q_ProjectileSystem::ON_STOP );
	Probe ground;
	ground.hitBelow = true;
	system.SetCallback( &ground, Q_ProjectileSystem::TEST_GROUND_HIT );
	Q_Projectile *p = Launch( 0, Q_Vector( 0.0f, 0.0f, 0.5f ), Q_Vector( 1.0f, 0.0f, -9.5f ) ); // below ground in the first step
	system.Update( 100 );
	EXPECT_EQ( stop.calls, 1u );
	EXPECT_EQ( p->state, 4 );
	EXPECT_EQ( p->deathTime, 100u );
	system.Update( 300 ); // the delay
	EXPECT_EQ( p->state, 4 );
	EXPECT_EQ( p->alpha, 1.0f );
	system.Update( 400 );
	EXPECT_NEAR( p->alpha, 0.5f, 1e-4f );
	system.Update( 500 );
	EXPECT_EQ( p->state, 5 );
	system.Update( 600 );
	EXPECT_EQ( system.GetLiveCount(), 0u );
}

TEST_F( ProjectileSystemTest, TimedAndPeriodicEventsRunTheirCommands ) {
	// Static so that the runner, a lambda without captures, can reach it.
	static std::vector<uint32_t> ran;
	ran.clear();
	Q_ProjectileEvent once;
	once.kind = 0;
	once.base = 1.0f; // at 1000 ms
	once.commandKind = 0;
	// The opcode takes all four bytes, which leaves 0 bytes of arguments for the runner.
	once.commandSize = 4;
	once.command[0] = 7;
	Q_ProjectileEvent periodic = once;
	periodic.kind = 1;
	periodic.command[0] = 9; // every second
	straight.events.clear();
	straight.events.push_back( once );
	straight.events.push_back( periodic );
	system.SetCommandRunner( []( uint32_t opcode, const uint8_t *, uint32_t count, Q_Projectile & ) {
		EXPECT_EQ( count, 0u );
		ran.push_back( opcode );
	} );
	Launch( 0, Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 30.0f, 0.0f, 1.0f ) );
	for ( uint32_t t = 100; t <= 2500; t += 100 ) {
		system.Update( t );
	}
	// 1000 ms lies on the boundary of two steps: the once-event runs in both; the period crosses 1 s and 2 s
	EXPECT_EQ( ran, ( std::vector<uint32_t>{ 7, 9, 7, 9 } ) );
}

TEST_F( ProjectileSystemTest, WithTheDefaultCallbacksShotsAreVisibleTheGroundIsAtZeroAndNothingIsHit ) {
	Q_Projectile *p = Launch( 0, Q_Vector( 0.0f, 0.0f, 3.0f ), Q_Vector( 30.0f, 0.0f, 3.0f ) );
	for ( uint32_t t = 100; t <= 1000; t += 100 ) {
		system.Update( t );
		system.Advance( t + 50 );
	}
	EXPECT_EQ( p->visible, 1 );
	EXPECT_EQ( p->groundHeight, 0.0f );
	EXPECT_EQ( p->state, 1 );
	EXPECT_EQ( p->impactCount, 0u );
}

TEST_F( ProjectileSystemTest, TheSameLaunchesGiveTheSameState ) {
	// Starts from the same seed and a fresh Init each time, with the clock back at 0. The spread
	// and the variation make the launches draw random numbers, so a seed or state left over from
	// the first run would change the hash.
	auto run = [this]() {
		random.Seed( 99 );
		system.Init( &random );
		ballistic.motionKeys[0].speedSpread = 2.0f;
		ballistic.motionKeys[0].variation = 0.1f;
		for ( int32_t i = 0; i < 5; i++ ) {
			system.CreateProjectile( Q_Vector( 0.0f, static_cast<float>( i ), 0.0f ), 1, 0, Q_Vector( 20.0f, 0.0f, 0.0f ) );
		}
		for ( uint32_t t = 100; t <= 1500; t += 100 ) {
			system.Update( t );
			system.Advance( t + 37 );
		}
		StateHash h;
		system.AddToStateHash( h );
		return h.Get();
	};
	const uint64_t first = run();
	EXPECT_EQ( run(), first );
}

} // namespace
