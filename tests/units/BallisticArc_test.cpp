// The flight arc and the timed displacement the behaviour states start on a unit.

#include <gtest/gtest.h>

#include "MovementFixture.h"
#include "app/GameClock.h"
#include "app/StateHash.h"
#include "units/BallisticArc.h"
#include "units/TimedDisplacement.h"

namespace {

// Flat ground at 0 (no terrain): a fall from standing height lands at the first 100 ms mark.
TEST( BallisticArc, FallsOverFlatGroundLandAtTheFirstMarkAtOrBelowTheGround ) {
	// The expected duration is the first multiple of 100 ms at which height + up * t - 4.9 * t * t
	// is at or below 0. From 5 up the ground is met at about 1.01 s, so 1100; from 10 at about
	// 1.43 s, so 1500; thrown up at 4.9 from the ground, exactly at 1.0 s.
	struct Row {
		float	 height;
		float	 up;
		uint32_t duration;
	};
	const Row rows[] = { { 0.0f, 0.0f, 100 }, { 5.0f, 0.0f, 1100 }, { 10.0f, 0.0f, 1500 }, { 0.0f, 4.9f, 1000 } };
	for ( const Row &r : rows ) {
		BallisticArc arc;
		arc.SolveLanding( 700, Q_Vector( 3.0f, 4.0f, r.height ), Q_Vector( 1.0f, 0.0f, r.up ) );
		EXPECT_EQ( arc.duration, r.duration ) << r.height;
		EXPECT_EQ( arc.startTime, 700u );
		EXPECT_EQ( arc.startHeight, r.height );
		EXPECT_FLOAT_EQ( arc.GetDuration(), static_cast<float>( r.duration ) * 0.001f );
	}
	BallisticArc standing;
	standing.SolveLanding( 0, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ) );
	float h = 0.0f;
	ASSERT_TRUE( standing.GetHeightAt( 99, h ) );
	// The curve is not clamped to the ground: inside the first 100 ms the height is already
	// slightly negative, about -0.048.
	EXPECT_FLOAT_EQ( h, -4.9f * 0.099f * 0.099f );
}

// A unit far above the ground would step its landing search for ever: it ends after 60 s of flight.
TEST( BallisticArc, LandingSearchStopsAfterSixtySeconds ) {
	BallisticArc arc;
	// In 60 s gravity takes off only 4.9 * 3600 = 17640 units, so this start height can't reach
	// the ground before the step limit.
	arc.SolveLanding( 0, Q_Vector( 0.0f, 0.0f, 1.0e9f ), Q_Vector( 0.0f, 0.0f, 0.0f ) );
	EXPECT_EQ( arc.duration, BallisticArc::MAX_LANDING_STEPS * BallisticArc::LANDING_STEP_MS );
	EXPECT_EQ( arc.duration, 60000u );
}

TEST( BallisticArc, HeightsEndAtTheDuration ) {
	BallisticArc arc;
	// The start lies 256 ms before the 32-bit clock wraps, so the query at +500 has a clock value
	// of 244. Elapsed time must come from an unsigned subtraction; comparing the raw times would
	// put the query before the start.
	arc.Start( 0xFFFFFF00u, Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 0.0f, 0.0f, 10.0f ), 1000 );
	float h = -1.0f;
	ASSERT_TRUE( arc.GetHeightAt( 0xFFFFFF00u + 500u, h ) ) << "across the clock's wrap";
	EXPECT_FLOAT_EQ( h, 2.0f + 10.0f * 0.5f - 4.9f * 0.25f );
	h = -1.0f;
	// The end is exclusive: at an elapsed time equal to the duration there is no height any more,
	// and the time left is 0.
	EXPECT_FALSE( arc.GetHeightAt( 0xFFFFFF00u + 1000u, h ) );
	EXPECT_EQ( h, -1.0f ) << "the out height is untouched";
	EXPECT_EQ( arc.GetRemainingTimeAt( 0xFFFFFF00u + 1000u ), 0.0f );
	EXPECT_FLOAT_EQ( arc.GetRemainingTimeAt( 0xFFFFFF00u + 250u ), 0.75f );
	// ClearFlight ends the flight but keeps the start height; only Reset zeroes that too.
	arc.ClearFlight();
	EXPECT_EQ( arc.startHeight, 2.0f );
	EXPECT_EQ( arc.duration, 0u );
	arc.Reset();
	EXPECT_EQ( arc.startHeight, 0.0f );
}

TEST( TimedDisplacement, StepAndFrameCursorsShareOutTheDisplacement ) {
	struct Row {
		uint32_t elapsed;
		float	 outX;
		float	 leftX;
		uint32_t leftDuration;
	};
	// 4 units over 400 ms from time 1000: advances by the elapsed share; past the end the exact remainder.
	const Row rows[] = { { 100, 1.0f, 3.0f, 300 }, { 400, 4.0f, 0.0f, 0 }, { 500, 4.0f, 0.0f, 0 }, { 0, 0.0f, 4.0f, 400 } };
	for ( const Row &r : rows ) {
		TimedDisplacement d;
		d.Start( Q_Vector( 4.0f, 0.0f, 0.0f, 1.0f ), 1000, 400 );
		// The vector starts with stale values, so the row with no elapsed time shows that the step
		// writes a zero and does not just leave the output alone.
		Q_Vector out( 9.0f, 9.0f, 9.0f, 7.0f );
		d.AdvanceStep( out, 1000 + r.elapsed );
		EXPECT_FLOAT_EQ( out.x, r.outX ) << r.elapsed;
		EXPECT_FLOAT_EQ( d.remaining.x, r.leftX ) << r.elapsed;
		EXPECT_EQ( d.duration, r.leftDuration ) << r.elapsed;
		EXPECT_EQ( d.renderDuration, r.leftDuration ) << "the frame cursor follows each step";
		EXPECT_FLOAT_EQ( d.renderRemaining.x, r.leftX );
	}

	TimedDisplacement d;
	d.Start( Q_Vector( 4.0f, 2.0f, 0.0f, 1.0f ), 0, 400 );
	Q_Vector out;
	d.AdvanceStep( out, 100 );
	// The step at 100 left 3 of the x displacement over 300 ms in both cursors. The frame at 150
	// therefore gets 3 * 50 / 300 = 0.5 and leaves 2.5, which the frame at 500 takes whole. The
	// step cursor still holds 3 over 300 ms, so the step at 200 yields 1 and resets the frame
	// cursor to 200 ms.
	d.AdvanceFrame( out, 100 );
	EXPECT_EQ( out.x, 0.0f ) << "a frame at the step's time yields nothing";
	d.AdvanceFrame( out, 150 );
	EXPECT_FLOAT_EQ( out.x, 0.5f );
	EXPECT_FLOAT_EQ( out.y, 0.25f );
	d.AdvanceFrame( out, 500 );
	EXPECT_FLOAT_EQ( out.x, 2.5f ) << "a frame past the end takes the frame cursor's remainder";
	EXPECT_EQ( d.renderDuration, 0u );
	EXPECT_EQ( d.duration, 300u ) << "and leaves the step cursor";
	d.AdvanceStep( out, 200 );
	EXPECT_FLOAT_EQ( out.x, 1.0f );
	EXPECT_EQ( d.renderDuration, 200u ) << "the step copies itself over the frame cursor again";
}

TEST( TimedDisplacement, IdleYieldsZeroAndClearKeepsW ) {
	TimedDisplacement d;
	Q_Vector		  out( 1.0f, 1.0f, 1.0f, 5.0f );
	// A displacement that was never started must still overwrite x, y and z, or the caller would
	// move by what was in its vector before.
	d.AdvanceStep( out, 100 );
	EXPECT_TRUE( out.IsZero() );
	EXPECT_EQ( out.w, 5.0f ) << "the caller's w";
	d.Start( Q_Vector( 1.0f, 2.0f, 3.0f, 0.5f ), 0, 100 );
	EXPECT_EQ( d.remaining.w, 0.5f );
	d.Clear();
	EXPECT_TRUE( d.remaining.IsZero() );
	EXPECT_EQ( d.remaining.w, 0.5f );
	EXPECT_EQ( d.renderRemaining.w, 0.5f );
	EXPECT_TRUE( d.IsIdle() );
}

// ---- on a unit ----

TEST_F( MovementFixture, ThrowAndFallMoveTheUnitAlongTheArc ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	const uint32_t start = g_GameClock.GetGameTime();
	u->StartThrow( Q_Vector( 2.0f, 0.0f, 4.9f ), 1000, start );
	EXPECT_EQ( u->GetFlightTimeLeft(), 1000u );
	// Each Step moves the clock on by 100 ms, so ten of them reach the 1000 ms end of the throw
	// exactly.
	for ( int32_t i = 1; i <= 10; i++ ) {
		Step();
		u->UpdateMovement( g_GameClock.GetGameTime() );
	}
	EXPECT_NEAR( u->position.x, 12.0f, 1e-3f ) << "v.x x T over the flight";
	EXPECT_EQ( u->GetFlightTimeLeft(), 0u );
	u->UpdateHeightFromArc();
	EXPECT_NEAR( u->position.z, 0.0f, 1e-4f );

	u->position.z = 5.0f;
	u->StartFall( Q_Vector( 0.0f, 0.0f, 0.0f ), g_GameClock.GetGameTime() );
	EXPECT_EQ( u->ballisticArc.duration, 1100u );
	// Zero velocity gives a displacement of no length, yet it counts as running: idleness depends
	// on the time left, not on the distance.
	EXPECT_TRUE( u->slideDisplacement.IsIdle() == false );
	Step();
	u->UpdateHeightFromArc();
	EXPECT_NEAR( u->position.z, 5.0f - 4.9f * 0.01f, 1e-4f );
}

uint64_t UnitHash( const Unit &u ) {
	// A fresh hash for each call makes two results comparable: they differ only if the unit's
	// hashed state does.
	StateHash hash;
	u.AddStateToHash( hash );
	return hash.Get();
}

// The frame cursor is presentation: drawing frames leaves the unit's hash; the step cursor and a cheer change it.
TEST_F( MovementFixture, UnitHashTakesTheStepCursorAndTheCheerButNotTheFrameCursor ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	u->StartThrow( Q_Vector( 2.0f, 0.0f, 4.9f ), 1000, g_GameClock.GetGameTime() );
	const uint64_t thrown = UnitHash( *u );
	Q_Vector	   out;
	u->slideDisplacement.AdvanceFrame( out, g_GameClock.GetGameTime() + 50 );
	// Shows that the frame cursor really moved; without it the equal hash on the next line would
	// prove nothing.
	EXPECT_NE( out.x, 0.0f );
	EXPECT_EQ( UnitHash( *u ), thrown );
	u->slideDisplacement.AdvanceStep( out, g_GameClock.GetGameTime() + 100 );
	const uint64_t stepped = UnitHash( *u );
	EXPECT_NE( stepped, thrown );
	u->criedThisRound = 1;
	// Compared with the hash after the step, not the one after the throw, so that the cheer alone
	// accounts for the change.
	EXPECT_NE( UnitHash( *u ), stepped );
}

} // namespace
