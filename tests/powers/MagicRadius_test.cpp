/*
 * Tests magic bands: rings around a point whose inner and outer radius grow over a set time and
 * act on the units they reach. A band is created, its remaining fields are filled in, and
 * StepBands moves it 100 ms at a time until it frees itself. The outcome is read from unit health,
 * the health call log or the live count. Unit positions are picked so that the step reaching each
 * one can be worked out by hand.
 */
#include "EffectFixture.h"
#include "powers/GrowingMagicRadiusManager.h"

// Bands on the effect world: players 0 and 2 allied, 1 their enemy; soldiers of 100 health.
class RadiusFixture : public EffectFixture {
protected:
	void SetUp() override {
		EffectFixture::SetUp();
		ASSERT_TRUE( g_GrowingMagicRadiusManager.Init() );
	}

	void TearDown() override {
		g_GrowingMagicRadiusManager.Shutdown();
		EffectFixture::TearDown();
	}

	void StepBands( int32_t steps = 1 ) {
		for ( int32_t i = 0; i < steps; i++ ) {
			Step();
			g_GrowingMagicRadiusManager.Update( g_GameClock.GetGameTime() );
		}
	}

	// A damage band of player 0 around (10, 10) from 0 to radius over ms.
	GrowingMagicRadius *Damage( float radius, uint32_t ms, float amount, bool once = true, bool fade = false ) {
		GrowingMagicRadius *a = g_GrowingMagicRadiusManager.Create( MAGIC_RADIUS_DAMAGE, 0, Q_Vector( 10.0f, 10.0f, 0.0f ), 0.0f, 0.0f, 0.0f, radius, ms );
		// Create returns null once the pool is full, which the pool test relies on. Setting the
		// fields here is early enough, since a band first acts in an update.
		if ( a != nullptr ) {
			a->damage = amount;
			a->oncePerTarget = once ? 1 : 0;
			a->fade = fade ? 1 : 0;
		}
		return a;
	}
};

TEST_F( RadiusFixture, TheBandGrowsFromItsStartAndItsLastStepHits ) {
	Unit			   *near = Spawn( SOLDIER, 1, 11.0f, 10.0f );
	Unit			   *far = Spawn( SOLDIER, 1, 19.5f, 10.0f );
	GrowingMagicRadius *a = Damage( 10.0f, 500, 10.0f );
	ASSERT_NE( a, nullptr );
	// created this step: t = 0, the start band
	g_GrowingMagicRadiusManager.Update( g_GameClock.GetGameTime() );
	EXPECT_FLOAT_EQ( a->outerRadius, 0.0f );
	EXPECT_FLOAT_EQ( near->GetHealth(), 100.0f );
	// The outer radius grows by 10 * 100 / 500 = 2 a step: distance 1 is reached in the first
	// step, while 9.5 lies beyond the 8 of the fourth and is reached at 10 in the fifth.
	StepBands();
	EXPECT_FLOAT_EQ( a->outerRadius, 2.0f );
	EXPECT_FLOAT_EQ( near->GetHealth(), 90.0f );
	StepBands( 3 );
	EXPECT_FLOAT_EQ( far->GetHealth(), 100.0f );
	EXPECT_EQ( g_GrowingMagicRadiusManager.GetActiveCount(), 1u );
	StepBands(); // 500 ms: the full radius, and the band is freed
	EXPECT_FLOAT_EQ( far->GetHealth(), 90.0f );
	EXPECT_FLOAT_EQ( near->GetHealth(), 90.0f ) << "once per target";
	EXPECT_EQ( g_GrowingMagicRadiusManager.GetActiveCount(), 0u );
}

TEST_F( RadiusFixture, OncePerTargetInnerRadiusAndFade ) {
	struct Case {
		const char *what;
		bool		once, fade;
		float		unitX;
		float		health; // after five steps of a 500 ms band of 10 damage
	};
	const Case cases[] = {
		{ "once", true, false, 10.5f, 90.0f },
		{ "every step", false, false, 10.5f, 50.0f },
		{ "fade: 0.8 of the strength at t = 0.2", true, true, 11.5f, 92.0f },
	};
	for ( const Case &c : cases ) {
		Unit *u = Spawn( SOLDIER, 1, c.unitX, 10.0f );
		ASSERT_NE( u, nullptr );
		// A unit at distance 0.5 is inside in all five steps: 10 damage once, or 50 in total
		// without the once rule. The fading band reaches 1.5 at t = 0.2 and deals 10 * 0.8 = 8.
		Damage( 10.0f, 500, 10.0f, c.once, c.fade );
		StepBands( 5 );
		EXPECT_FLOAT_EQ( u->GetHealth(), c.health ) << c.what;
		g_UnitManager.DeleteUnit( u );
	}
	// with fade a hit at t = 1 has strength 0
	Unit *edge = Spawn( SOLDIER, 1, 19.9f, 10.0f );
	// Distance 9.9 is passed only in the last step, as the radius goes from 8 to 10, and there the
	// strength 1 - t is 0.
	Damage( 10.0f, 500, 10.0f, true, true );
	StepBands( 5 );
	EXPECT_FLOAT_EQ( edge->GetHealth(), 100.0f );
	g_UnitManager.DeleteUnit( edge );

	// an inner radius that passed a unit before it came: never hit
	GrowingMagicRadius *ring = Damage( 10.0f, 500, 10.0f );
	ring->innerEnd = 8.0f;
	StepBands( 3 ); // inner 4.8, outer 6
	Unit *late = Spawn( SOLDIER, 1, 13.0f, 10.0f );
	// The inner radius has already passed distance 3 and goes on to 6.4 and 8, so the band no
	// longer covers the late unit.
	StepBands( 2 );
	EXPECT_FLOAT_EQ( late->GetHealth(), 100.0f );
}

TEST_F( RadiusFixture, AKillAreaSparesAlliesAndItsOwnUnits ) {
	Unit *own = Spawn( SOLDIER, 0, 10.5f, 10.0f );
	Unit *ally = Spawn( SOLDIER, 2, 10.0f, 10.5f );
	Unit *enemy = Spawn( SOLDIER, 1, 9.5f, 10.0f );
	ASSERT_NE( g_GrowingMagicRadiusManager.CreateKillUnits( 0, Q_Vector( 10.0f, 10.0f, 0.0f ), 5.0f, 0.3f ), nullptr );
	// Three steps make 0.3 s and bring the area to its full radius. All three units stand 0.5 from
	// the centre, so only their side can spare them.
	StepBands( 3 );
	EXPECT_FALSE( own->IsDead() );
	EXPECT_FALSE( ally->IsDead() );
	EXPECT_TRUE( enemy->IsDeadOrIncapacitated() );
}

TEST_F( RadiusFixture, KnockBackDrawsAngleThenStrength ) {
	Unit			   *u = Spawn( SOLDIER, 1, 11.0f, 10.0f );
	GrowingMagicRadius *a = g_GrowingMagicRadiusManager.CreateKnockbackUnits( 0, Q_Vector( 10.0f, 10.0f, 0.0f ), 5.0f, 0.5f, 80.0f, 6.0f, false );
	ASSERT_NE( a, nullptr );
	a->angleSpread = 20.0f;
	a->strengthSpread = 2.0f;
	// The copy replays the draws the step will make. Angle comes first: 80 plus up to 20 can reach
	// 100 and is cut to 90. Strength follows, between 4 and 8; in the other order both values
	// would differ.
	Q_Random copy = g_EffectRandom;
	StepBands();
	float angle = 80.0f + copy.GetFloatInRange( -20.0f, 20.0f );
	angle = angle > 90.0f ? 90.0f : angle;
	const float strength = 6.0f + copy.GetFloatInRange( -2.0f, 2.0f );
	const auto &log = health.calls;
	ASSERT_FALSE( log.empty() );
	EXPECT_EQ( log.back().kind, 100 );
	EXPECT_FLOAT_EQ( log.back().a, strength );
	EXPECT_FLOAT_EQ( log.back().b, angle );
	(void)u;
}

TEST_F( RadiusFixture, ResetHandsOutTheLowestIdAndDurationZeroHitsAtOnce ) {
	GrowingMagicRadius *first = Damage( 1.0f, 1000, 1.0f );
	GrowingMagicRadius *second = Damage( 1.0f, 1000, 1.0f );
	ASSERT_EQ( first->id, 0 );
	ASSERT_EQ( second->id, 1 );
	for ( int32_t i = 2; i < GrowingMagicRadiusManager::POOL_SIZE; i++ ) {
		ASSERT_NE( Damage( 1.0f, 1000, 1.0f ), nullptr );
	}
	EXPECT_EQ( Damage( 1.0f, 1000, 1.0f ), nullptr ) << "all 100 live";
	g_GrowingMagicRadiusManager.Reset();
	EXPECT_EQ( g_GrowingMagicRadiusManager.GetActiveCount(), 0u );
	EXPECT_EQ( Damage( 1.0f, 1000, 1.0f )->id, 0 );
	g_GrowingMagicRadiusManager.Reset();

	// duration 0: the end band in its one step, then freed
	Unit			   *u = Spawn( SOLDIER, 1, 17.0f, 10.0f );
	GrowingMagicRadius *now = Damage( 8.0f, 0, 25.0f );
	// No clock step is needed: with duration 0 the first update already uses the end radius 8,
	// which covers distance 7.
	g_GrowingMagicRadiusManager.Update( g_GameClock.GetGameTime() );
	EXPECT_FLOAT_EQ( u->GetHealth(), 75.0f );
	EXPECT_EQ( now->live, 0 );
	EXPECT_EQ( g_GrowingMagicRadiusManager.GetActiveCount(), 0u );
	// taken back by id for a load
	EXPECT_EQ( g_GrowingMagicRadiusManager.TakeFromFreeList( 5 )->id, 5 );
	EXPECT_EQ( g_GrowingMagicRadiusManager.TakeFromFreeList( 5 ), nullptr );
}
