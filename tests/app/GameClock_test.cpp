/*
 * Checks that game time grows by the step length with each running step, however much real time
 * went by, and that render time is interpolated from a step's start to its end over a predicted
 * real duration. Real times are either passed straight to Start, Step and GetInterpolatedTime or
 * read from a fake source. The order of calls matters to the expected values, because steps and
 * late frames both feed the average behind the next prediction.
 */
#include <gtest/gtest.h>

#include "app/GameClock.h"

namespace {

// Real time that moves only when the test says so.
class FakeTimeSource : public RealTimeSource {
public:
	uint32_t now = 0;
	uint32_t GetMilliseconds() override { return now; }
	void	 Restart() override { now = 0; }
};

// The real durations of a simulation step at the eleven game speeds.
const uint32_t kStepLengths[] = { 40, 49, 59, 71, 85, 100, 117, 135, 155, 177, 200 };

class GameClockSpeed : public ::testing::TestWithParam<uint32_t> {};

// Ten minutes of frames every 7 ms, a step whenever the speed's step length has passed:
// game time moves by exactly 100 per step, render time never goes back and always lies
// within the current step.
TEST_P( GameClockSpeed, TenMinutesOfFramesOnAFakeClock ) {
	const uint32_t stepReal = GetParam();
	FakeTimeSource time;
	GameClock	   clock;
	clock.SetTimeSource( &time );
	clock.Start( clock.GetRealTime(), 100, false );

	uint32_t lastStep = 0;
	uint32_t steps = 0;
	uint32_t lastRender = 0;
	while ( time.now < 10 * 60 * 1000 ) {
		time.now += 7;
		// Frames fall on multiples of 7, so a step comes at the first one at or past its length:
		// 40 becomes 42 real ms, 100 becomes 105, 200 becomes 203.
		if ( time.now - lastStep >= stepReal ) {
			clock.Step( clock.GetRealTime() );
			lastStep = time.now;
			steps++;
			ASSERT_EQ( clock.GetGameTime(), steps * 100 );
		}
		// Read after the step: the new game time equals the old step's end, so a render time held
		// at that end cannot go back here.
		const uint32_t render = clock.GetInterpolatedTime( clock.GetRealTime() );
		ASSERT_GE( render, lastRender ) << "at " << time.now;
		ASSERT_GE( render, clock.GetGameTime() );
		ASSERT_LE( render, clock.GetGameTime() + 100 );
		lastRender = render;
	}
	EXPECT_EQ( clock.GetGameTime(), steps * 100 );
}

INSTANTIATE_TEST_SUITE_P( EverySpeed, GameClockSpeed, ::testing::ValuesIn( kStepLengths ) );

TEST( GameClock, InterpolatesAcrossThePredictedStep ) {
	GameClock clock;
	clock.Start( 1000, 100, false );
	// No step has been measured yet, so the step length stands in for the real duration: 50 of 100
	// ms.
	EXPECT_EQ( clock.GetInterpolatedTime( 1050 ), 50u );
	clock.Step( 1200 ); // average step 200: next step predicted at 1400
	EXPECT_EQ( clock.GetGameTime(), 100u );
	EXPECT_EQ( clock.GetRenderTime(), 100u );
	EXPECT_EQ( clock.GetInterpolatedTime( 1300 ), 150u );
	EXPECT_EQ( clock.GetInterpolatedTime( 1400 ), 200u );
}

TEST( GameClock, LateFrameRendersStepEndAndFeedsTheAverage ) {
	GameClock clock;
	clock.Start( 0, 100, false );
	clock.Step( 100 ); // average 100, next step predicted at 200
	EXPECT_EQ( clock.GetInterpolatedTime( 300 ), 200u ) << "frame after the predicted end";
	clock.Step( 300 ); // samples 100, 200 (late frame), 200
	EXPECT_EQ( clock.GetGameTime(), 200u );
	// (100 + 200 + 200) / 3 is 166 in whole ms, and 383 lies 83 ms into the step, half of it.
	// Without the late frame's sample the average would be 150 and the result 255.
	EXPECT_EQ( clock.GetInterpolatedTime( 383 ), 250u ) << "prediction 166 ms, late sample counted";
}

TEST( GameClock, PausedClockStandsStill ) {
	GameClock clock;
	clock.Start( 0, 100, false );
	clock.Step( 100 );
	const uint32_t render = clock.GetInterpolatedTime( 150 );
	clock.Pause();
	EXPECT_TRUE( clock.IsPaused() );
	for ( uint32_t now = 200; now < 2000; now += 100 ) {
		clock.Step( now );
		EXPECT_EQ( clock.GetGameTime(), 100u );
		EXPECT_EQ( clock.GetInterpolatedTime( now + 50 ), render );
		EXPECT_EQ( clock.GetFrameDelta(), 0 );
	}
	clock.Resume();
	// The 18 steps tried during the pause are not made up for: this one adds a single length.
	clock.Step( 2000 );
	EXPECT_EQ( clock.GetGameTime(), 200u );
}

TEST( GameClock, ClearedClockKeepsItsRenderTime ) {
	GameClock clock;
	EXPECT_EQ( clock.GetInterpolatedTime( 12345 ), 0u ) << "step start equals step end";
	clock.Start( 0, 0, false ); // game end: step length 0, frozen at 0
	clock.Step( 100 );
	EXPECT_EQ( clock.GetGameTime(), 0u );
	EXPECT_EQ( clock.GetInterpolatedTime( 150 ), 0u );
}

TEST( GameClock, GameTimeCountsWholeStepsWhateverTheRealDurations ) {
	GameClock clock;
	clock.Start( 500, 100, false );
	// They sum to 1800 real ms, one of them zero, yet ten steps make 10 * 100.
	const uint32_t durations[] = { 1, 300, 40, 0, 1000, 7, 99, 100, 250, 3 };
	uint32_t	   now = 500;
	for ( uint32_t d : durations ) {
		now += d;
		clock.Step( now );
	}
	EXPECT_EQ( clock.GetGameTime(), 1000u );
}

TEST( GameClock, StepLengthChangesAtTheNextStepAndStartCanKeepTime ) {
	GameClock clock;
	clock.Start( 0, 100, false );
	clock.Step( 100 );
	clock.SetStepLength( 40 );
	EXPECT_EQ( clock.GetGameTime(), 100u );
	// Game time becomes 100 + 40, the new length; that real time is also 140 plays no part.
	clock.Step( 140 );
	EXPECT_EQ( clock.GetGameTime(), 140u );

	clock.Start( 5000, 100, true );
	EXPECT_EQ( clock.GetGameTime(), 140u ) << "keep time keeps game time and step length";
	EXPECT_EQ( clock.GetStepLength(), 40 );
	clock.Start( 5000, 100, false );
	EXPECT_EQ( clock.GetGameTime(), 0u );
	EXPECT_EQ( clock.GetStepLength(), 100 );
}

TEST( GameClock, TimeDifferenceCountsThroughTheTop ) {
	struct Case {
		uint32_t a, b, expected;
	};
	// When b is below a the result is 0xFFFFFFFF - a + b, one less than unsigned b - a: 0xFFFFFFF0
	// to 0x10 gives 0xF + 0x10 = 0x1F.
	const Case cases[] = {
		{ 3, 5, 2 },
		{ 5, 3, 0xFFFFFFFDu },
		{ 7, 7, 0 },
		{ 0xFFFFFFFFu, 0, 0 },
		{ 0xFFFFFFF0u, 0x10, 0x1F },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( GameClock::TimeDifference( c.a, c.b ), c.expected ) << c.a << " -> " << c.b;
	}
	GameClock clock;
	clock.Start( 0, 100, false );
	clock.Step( 100 );
	clock.Step( 200 );
	EXPECT_EQ( clock.GetTimeSince( 50 ), 150u );
}

TEST( GameClock, TimeSourceIsInjectable ) {
	FakeTimeSource time;
	GameClock	   clock;
	clock.SetTimeSource( &time );
	time.now = 4242;
	EXPECT_EQ( clock.GetRealTime(), 4242u );
	clock.GetTimeSource().Restart();
	EXPECT_EQ( clock.GetRealTime(), 0u );
	// Null puts the clock back on the shared game timer, compared by address.
	clock.SetTimeSource( nullptr );
	EXPECT_EQ( &clock.GetTimeSource(), &GetGameTimerSource() );
}

} // namespace
