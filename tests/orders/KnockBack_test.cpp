#include <cmath>
#include <limits>

#include "StatesFixture.h"

namespace {

constexpr float RADIANS_TO_DEGREES = 57.29578f;

float LaunchAngle( const Q_Vector &v ) {
	return atan2f( v.z, v.Length2D() ) * RADIANS_TO_DEGREES;
}

class KnockBackTest : public StatesTest {
protected:
	const Q_Vector start{ 50.0f, 50.0f, 0.0f };
	const Q_Vector west{ 45.0f, 50.0f, 0.0f }; // a source west of the unit throws it east
};

} // namespace

TEST_F( KnockBackTest, OnlyLivingUnitsAndBodiesInTheirDeathAnimationAreThrown ) {
	struct Row {
		int32_t state;
		int32_t substate;
		bool	thrown;
	};
	const Row rows[] = { { 0, 0, true }, { 3, 2, true }, { 3, 3, false }, { 3, 5, false }, { 4, 3, false }, { 15, 0, false }, { 16, 0, true } };
	int32_t	  slot = 0;
	for ( const Row &r : rows ) {
		Unit *unit = Make( slot++, 0, start );
		State( unit )->EnterState( r.state, r.substate );
		EXPECT_EQ( State( unit )->KnockBack( west, 10.0f, 45.0f ), r.thrown ) << slot;
		EXPECT_EQ( B( unit ).throws, r.thrown ? 1 : 0 ) << slot;
		EXPECT_EQ( State( unit )->state, r.thrown ? 4 : r.state ) << slot;
		if ( r.thrown ) {
			EXPECT_EQ( F( unit )->animation, 37 );
			EXPECT_TRUE( B( unit ).throwAnimation );
			EXPECT_FALSE( B( unit ).grounded );
		}
	}
}

TEST_F( KnockBackTest, NonFiniteInputIsRefusedAndChangesNothing ) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	struct Row {
		Q_Vector source;
		float	 strength;
		float	 angle;
	};
	const Row rows[] = { { west, nan, 45.0f }, { west, inf, 45.0f }, { west, 10.0f, nan }, { west, 10.0f, -inf }, { Q_Vector( nan, 50.0f, 0.0f ), 10.0f, 45.0f } };
	Unit	 *unit = Make( 0, 0, start );
	SetTime( 500 );
	for ( const Row &r : rows ) {
		EXPECT_FALSE( State( unit )->KnockBack( r.source, r.strength, r.angle ) );
		EXPECT_EQ( State( unit )->state, 0 );
		EXPECT_EQ( State( unit )->stateStartTime, 0u );
		EXPECT_EQ( B( unit ).throws, 0 );
	}
}

/*
	With no acceptable landing the unit goes straight up at strength / 2 and lands where it stood after
	|strength / -9.8| s: every candidate unwalkable, or a flat throw at 0 degrees, whose launch speed has a
	zero denominator and solves nothing.
*/
TEST_F( KnockBackTest, NoLandingThrowsStraightUp ) {
	struct Row {
		float angle;
		bool  walkable;
	};
	const Row rows[] = { { 45.0f, false }, { 0.0f, true } };
	int32_t	  slot = 0;
	for ( const Row &r : rows ) {
		const bool walkable = r.walkable;
		states.walkable = [walkable]( const Q_Vector & ) { return walkable; };
		Unit *unit = Make( slot++, 0, start );
		ASSERT_TRUE( State( unit )->KnockBack( west, 10.0f, r.angle ) );
		EXPECT_EQ( B( unit ).throwVelocity.x, 0.0f ) << slot;
		EXPECT_EQ( B( unit ).throwVelocity.y, 0.0f ) << slot;
		EXPECT_EQ( B( unit ).throwVelocity.z, 5.0f ) << slot;
		EXPECT_EQ( B( unit ).throwDuration, 1020u ) << slot;
		EXPECT_EQ( State( unit )->throwVector.x, start.x ) << slot;
		EXPECT_EQ( State( unit )->throwVector.y, start.y ) << slot;
	}
}

/*
	Landing spots only within 6.5 of the start: the nominal end point (7.07 away at 45 degrees) is refused
	and the search goes on to the candidate one step back; a nearer landing steepens the arc toward 89.
	The search has no velocity yet when it steps past the refused candidate, so it goes on along the
	ground step.
*/
TEST_F( KnockBackTest, CloserLandingSteepensTheArc ) {
	const Q_Vector from = start;
	states.walkable = [from]( const Q_Vector &p ) { return Q_Vector( p.x - from.x, p.y - from.y, 0.0f ).Length2D() <= 6.5f; };
	struct Row {
		Q_Vector source;
		float	 sign;
	};
	const Row rows[] = { { west, 1.0f }, { Q_Vector( 55.0f, 50.0f, 0.0f ), -1.0f } };
	int32_t	  slot = 0;
	for ( const Row &r : rows ) {
		Unit *unit = Make( slot++, 0, start );
		ASSERT_TRUE( State( unit )->KnockBack( r.source, 10.0f, 45.0f ) );
		const Q_Vector &l = State( unit )->throwVector;
		const float		reach = ( l.x - start.x ) * r.sign;
		EXPECT_NEAR( reach, 6.0710678f, 1e-3f ) << slot;
		EXPECT_NEAR( l.y, start.y, 1e-3f ) << slot;
		const float expected = 45.0f + ( 10.0f - reach ) / 10.0f * 44.0f;
		EXPECT_NEAR( LaunchAngle( B( unit ).throwVelocity ), expected, 0.05f ) << slot;
		EXPECT_GT( B( unit ).throwVelocity.x * r.sign, 0.0f ) << "thrown away from the source";
		const uint32_t ms = static_cast<uint32_t>( reach / B( unit ).throwVelocity.Length2D() * 1000.0f );
		EXPECT_NEAR( static_cast<float>( B( unit ).throwDuration ), static_cast<float>( ms ), 1.0f ) << slot;
	}
}

// From a tower 10 above the ground a steep throw lands farther than its strength: flattened to 70 at most.
TEST_F( KnockBackTest, FartherLandingFlattensTheArc ) {
	states.terrain = []( float, float ) { return -10.0f; };
	Unit *unit = Make( 0, 0, start );
	ASSERT_TRUE( State( unit )->KnockBack( west, 10.0f, 80.0f ) );
	EXPECT_GT( State( unit )->throwVector.x, start.x + 1.0f );
	EXPECT_EQ( State( unit )->throwVector.z, -10.0f );
	EXPECT_NEAR( LaunchAngle( B( unit ).throwVelocity ), 70.0f, 0.05f );
}

// A root displacement that cancels the ground-plane part of the final launch solves nothing: straight up.
TEST_F( KnockBackTest, FinalLaunchWithoutGroundDistanceGoesStraightUp ) {
	const Q_Vector from = start;
	states.walkable = [from]( const Q_Vector &p ) { return Q_Vector( p.x - from.x, p.y - from.y, 0.0f ).Length2D() <= 6.5f; };
	Unit *unit = Make( 0, 0, start );
	B( unit ).rootToThrowVector = true;
	ASSERT_TRUE( State( unit )->KnockBack( west, 10.0f, 45.0f ) );
	EXPECT_EQ( B( unit ).throwVelocity.z, 5.0f );
	EXPECT_EQ( B( unit ).throwVelocity.Length2D(), 0.0f );
	EXPECT_EQ( B( unit ).throwDuration, 1020u );
	EXPECT_TRUE( std::isfinite( B( unit ).animationSpeed ) );
}

TEST_F( KnockBackTest, SurvivorLiesGetsUpAndReturnsToStateZero ) {
	Unit *unit = Make( 0, 0, start );
	ASSERT_TRUE( State( unit )->KnockBack( west, 10.0f, 45.0f ) );
	EXPECT_EQ( State( unit )->substate, 3 );
	EXPECT_FALSE( State( unit )->IsIncapacitated() );
	StepAt( unit, 100 );
	EXPECT_EQ( State( unit )->substate, 3 );
	Finish( unit );
	StepAt( unit, 1500 );
	EXPECT_EQ( State( unit )->substate, 6 );
	EXPECT_TRUE( B( unit ).airborne );
	EXPECT_TRUE( B( unit ).grounded );
	EXPECT_FALSE( B( unit ).throwAnimation );
	EXPECT_EQ( B( unit ).throwSpeed, 1.0f );
	StepAt( unit, 2500 );
	EXPECT_EQ( State( unit )->substate, 6 ) << "lying for just over 1000 ms";
	StepAt( unit, 2600 );
	EXPECT_EQ( State( unit )->substate, 7 );
	EXPECT_EQ( F( unit )->animation, 34 );
	StepAt( unit, 2700 );
	EXPECT_EQ( State( unit )->state, 4 );
	Finish( unit );
	StepAt( unit, 2800 );
	EXPECT_EQ( State( unit )->state, 0 );
	EXPECT_EQ( B( unit ).actionRestarts, 1u );
}

TEST_F( KnockBackTest, UnitKilledByTheThrowBecomesACorpse ) {
	Unit *unit = Make( 0, 0, start );
	B( unit ).health = 0.0f;
	ASSERT_TRUE( State( unit )->KnockBack( west, 10.0f, 45.0f ) );
	EXPECT_EQ( State( unit )->substate, 4 );
	EXPECT_TRUE( State( unit )->IsIncapacitated() );
	Finish( unit );
	StepAt( unit, 1500 );
	EXPECT_EQ( State( unit )->state, 3 );
	EXPECT_EQ( State( unit )->substate, 3 );
}

/*
	Falls from 10 over flat ground last 1500 ms. The drop x fall factor x maximum health against the health
	(50 of 100), and an unwalkable end cell, decide death on landing.
*/
TEST_F( KnockBackTest, FallsKillOnDeepDropsAndUnwalkableCells ) {
	struct Row {
		float	 height;
		float	 factor;
		bool	 walkable;
		bool	 dies;
		uint32_t flightMs;
	};
	const Row rows[] = { { 10.0f, 0.1f, true, true, 1500 }, { 10.0f, 0.01f, true, false, 1500 }, { 5.0f, 0.01f, false, true, 1100 }, { 0.0f, 1.0f, true, false, 100 } };
	int32_t	  slot = 0;
	for ( const Row &r : rows ) {
		SetTime( 0 );
		states.fallFactor = r.factor;
		const bool walkable = r.walkable;
		states.walkable = [walkable]( const Q_Vector & ) { return walkable; };
		Unit *unit = Make( slot++, 0, Q_Vector( 50.0f, 50.0f, r.height ) );
		B( unit ).health = 50.0f;
		State( unit )->Fall();
		StepAt( unit, 0 );
		EXPECT_EQ( State( unit )->substate, r.dies ? 2 : 1 ) << slot;
		EXPECT_EQ( B( unit ).deaths, r.dies ? 1 : 0 ) << slot;
		EXPECT_EQ( B( unit ).arc.duration, r.flightMs ) << slot;
		EXPECT_TRUE( B( unit ).throwAnimation );
		EXPECT_GT( B( unit ).throwSpeed, 0.0f );
		EXPECT_LE( B( unit ).throwSpeed, 1.0f );
		Finish( unit );
		StepAt( unit, r.flightMs - 100 );
		EXPECT_EQ( State( unit )->state, 4 ) << "waits while the flight lasts";
		StepAt( unit, r.flightMs );
		EXPECT_EQ( State( unit )->state, r.dies ? 3 : 4 ) << slot;
		EXPECT_EQ( State( unit )->substate, r.dies ? 3 : 6 ) << slot;
		EXPECT_EQ( F( unit )->position.z, 0.0f ) << slot;
	}
}
