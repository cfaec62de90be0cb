/*
 * Checks the tick, counter, timer, frame rate and running average helpers against hand-worked
 * numbers. Tests that depend on elapsed time use a virtual clock which moves only when the test
 * advances or replaces it, so their results do not depend on machine speed. The timer and the
 * frame rate counter carry state from one reading to the next, so the order of clock steps and
 * calls within those tests is part of what they check.
 */
#include "base/Q_CpuInfo.h"
#include "base/Q_FrameRateCounter.h"
#include "base/Q_RunningAverage.h"
#include "base/Q_Timer.h"
#include "base/Q_Timing.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

namespace {

constexpr int64_t MS = 1000000; // virtual clock nanoseconds per millisecond

// Runs the test on the virtual clock.
class VirtualClockTest : public ::testing::Test {
protected:
	// The clock starts at 5000 ms rather than 0, so code that took a start time of zero for
	// granted would show up. TearDown returns to the real clock for the tests that follow in the
	// same process.
	void SetUp() override { win::UseVirtualClock( 5000 * MS ); }
	void TearDown() override { win::UseRealClock(); }
};

} // namespace

TEST( Timing, TickDifferencePowerOfTwoAndDivisor ) {
	struct Tick {
		uint32_t a, b, expected;
	};
	// When b is below a, the expected result is b + (0xFFFFFFFF - a): for 0xFFFFFFF0 and 0x10 that
	// is 0x10 + 0x0F = 0x1F. Q_Timer::DifferenceMilliseconds gives 0x20 for the same pair, so the
	// two are not interchangeable.
	const Tick ticks[] = { { 5, 5, 0 }, { 100, 350, 250 }, { 0xFFFFFFFFu, 0, 0 }, { 0xFFFFFFF0u, 0x10, 0x1F }, { 1, 0, 0xFFFFFFFEu } };
	for ( const Tick &t : ticks ) {
		EXPECT_EQ( TickDifference( t.a, t.b ), t.expected ) << t.a << " " << t.b;
	}

	struct Pow {
		uint32_t n, expected;
	};
	// Zero gives 1, an exact power is returned unchanged, and inputs above 0x80000000 stay at
	// 0x80000000 because the next power does not fit in 32 bits.
	const Pow pows[] = { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 64, 64 }, { 65, 128 }, { 0x40000001u, 0x80000000u }, { 0x80000000u, 0x80000000u }, { 0x80000001u, 0x80000000u }, { 0xFFFFFFFFu, 0x80000000u } };
	for ( const Pow &p : pows ) {
		EXPECT_EQ( NextPowerOfTwo( p.n ), p.expected ) << p.n;
	}

	struct Gcd {
		uint32_t a, b, expected;
	};
	// A zero operand gives 0 here, not the other operand as in the usual mathematical definition.
	const Gcd gcds[] = { { 12, 18, 6 }, { 18, 12, 6 }, { 7, 0, 0 }, { 0, 7, 0 }, { 9, 9, 9 }, { 17, 5, 1 }, { 0xFFFFFFFFu, 1, 1 }, { 0xFFFFFFFEu, 2, 2 }, { 0xFFFFFFFFu, 0xFFFFFFFEu, 1 } };
	for ( const Gcd &g : gcds ) {
		EXPECT_EQ( GreatestCommonDivisor( g.a, g.b ), g.expected ) << g.a << " " << g.b;
	}
}

TEST_F( VirtualClockTest, CounterSecondsAndTickCount ) {
	EXPECT_EQ( ReadPerformanceCounter(), 5000 * MS );
	EXPECT_EQ( ReadTickCount(), 5000u );
	// One count of the virtual clock is a nanosecond, so 250,000,000 counts are a quarter of a
	// second.
	EXPECT_FLOAT_EQ( CounterSeconds( 0, 250 * MS ), 0.25f );
	// An end one count before the start counts one more back: -2 counts.
	EXPECT_FLOAT_EQ( CounterSeconds( 1000, 999 ), -2.0f / 1e9f );
	const int64_t start = ReadPerformanceCounter();
	win::AdvanceVirtualClock( 1500 * MS );
	EXPECT_FLOAT_EQ( CounterSecondsSince( start ), 1.5f );
}

TEST( Timing, SplitMillisecondsInBothRoundingModes ) {
	struct Case {
		uint32_t ms, h, m, s;
	};
	// Leftover milliseconds are dropped (999 gives 0 s) and hours do not wrap at 24. The largest
	// input is 4294967 whole seconds: 1193 h take 4294800, and the remaining 167 s are 2 min 47 s.
	const Case	cases[] = { { 3600000, 1, 0, 0 }, { 60000, 0, 1, 0 }, { 999, 0, 0, 0 }, { 1000, 0, 0, 1 }, { 90000000, 25, 0, 0 }, { 3723000, 1, 2, 3 }, { 0, 0, 0, 0 }, { 86399999, 23, 59, 59 }, { 0xFFFFFFFFu, 1193, 2, 47 } };
	std::fenv_t saved;
	// SetFloatingPointMode changes the thread's floating-point state, so it is saved here and
	// restored after the loop; otherwise later tests would run in the changed mode.
	std::fegetenv( &saved );
	for ( int mode = 0; mode < 2; mode++ ) {
		if ( mode == 1 ) {
			SetFloatingPointMode();
		}
		for ( const Case &c : cases ) {
			// 99 is not an expected result in the table, so an output left unwritten fails the
			// comparison.
			uint32_t h = 99, m = 99, s = 99;
			SplitMilliseconds( c.ms, h, m, s );
			EXPECT_EQ( h, c.h ) << c.ms << " mode " << mode;
			EXPECT_EQ( m, c.m ) << c.ms << " mode " << mode;
			EXPECT_EQ( s, c.s ) << c.ms << " mode " << mode;
		}
	}
	std::fesetenv( &saved );
}

TEST_F( VirtualClockTest, TimerTotalsGrowAndResetStartsAgain ) {
	Q_Timer timer;
	EXPECT_EQ( timer.GetMicroseconds(), 0 );
	win::AdvanceVirtualClock( 1500 * 1000 ); // 1.5 ms
	EXPECT_EQ( timer.GetMicroseconds(), 1500 );
	EXPECT_EQ( timer.GetMilliseconds(), 1u ); // truncated
	const uint32_t since = timer.GetMilliseconds();
	EXPECT_EQ( timer.GetElapsedMilliseconds( since ), 0u );
	win::AdvanceVirtualClock( 40 * MS );
	// The total is now 41.5 ms, truncated to 41, and 41 - 1 = 40.
	EXPECT_EQ( timer.GetElapsedMilliseconds( since ), 40u );
	// 1001 is later than the total of 41, and the result is held at 0 instead of wrapping to a
	// huge unsigned number.
	EXPECT_EQ( timer.GetElapsedMilliseconds( since + 1000 ), 0u ); // a count ahead of the timer
	EXPECT_LE( timer.GetMicroseconds(), timer.GetMicroseconds() );

	timer.Reset();
	EXPECT_EQ( timer.GetMicroseconds(), 0 );
	win::AdvanceVirtualClock( 2 * MS );
	EXPECT_EQ( timer.GetMicroseconds(), 2000 );
	// Kill leaves the timer reading 0, and Init starts it counting again from the current clock.
	timer.Kill();
	EXPECT_EQ( timer.GetMicroseconds(), 0 );
	timer.Init();
	win::AdvanceVirtualClock( MS );
	EXPECT_EQ( timer.GetMilliseconds(), 1u );
}

TEST_F( VirtualClockTest, TimerConvertsLargeCountersWithoutOverflow ) {
	// 2^62 nanoseconds: counter * 1,000,000 does not fit in 64 bits.
	win::UseVirtualClock( int64_t( 1 ) << 62 );
	// The timer must be created after the clock is set, so that its starting reading is already
	// the large one.
	Q_Timer timer;
	win::AdvanceVirtualClock( 3 * MS );
	EXPECT_EQ( timer.GetMicroseconds(), 3000 );
	win::AdvanceVirtualClock( 1000 * MS );
	EXPECT_EQ( timer.GetMilliseconds(), 1003u );
}

TEST_F( VirtualClockTest, ABackwardsReadingAddsNothing ) {
	Q_Timer timer;
	win::AdvanceVirtualClock( 7 * MS );
	EXPECT_EQ( timer.GetMicroseconds(), 7000 );
	// The clock source changes to one far behind: the total holds, then grows from the new reading.
	win::UseVirtualClock( 10 * MS );
	// This reading also gives the timer its new base of 10 ms, from which the next 2 ms are
	// counted.
	EXPECT_EQ( timer.GetMicroseconds(), 7000 );
	EXPECT_EQ( timer.GetElapsedMilliseconds( 7 ), 0u );
	win::AdvanceVirtualClock( 2 * MS );
	EXPECT_EQ( timer.GetMicroseconds(), 9000 );
	// Back to a clock ahead again: its step counts once.
	win::UseVirtualClock( 20 * MS );
	// The last reading was at 12 ms, so the step to 20 ms adds 8 ms: 9000 + 8000 = 17000.
	EXPECT_EQ( timer.GetMicroseconds(), 17000 );
	EXPECT_EQ( timer.GetMilliseconds(), 17u );
}

TEST( Timing, DifferenceMillisecondsIsWrapSafe ) {
	EXPECT_EQ( Q_Timer::DifferenceMilliseconds( 7, 7 ), 0u );
	EXPECT_EQ( Q_Timer::DifferenceMilliseconds( 100, 350 ), 250u );
	EXPECT_EQ( Q_Timer::DifferenceMilliseconds( 0xFFFFFFF0u, 0x10 ), 0x20u );
}

TEST_F( VirtualClockTest, FrameRateCounterWindows ) {
	Q_FrameRateCounter counter( 1.0f );
	// The first update measures only the time between its two readings: none.
	EXPECT_EQ( counter.Update( 1 ), Q_FrameRateCounter::RATE_UNBOUNDED );
	// 200 updates of 20 ms cover four seconds, several times the one-second window, so the rate
	// has settled at 1 / 0.02 = 50.
	for ( int i = 0; i < 200; i++ ) {
		win::AdvanceVirtualClock( 20 * MS );
		counter.Update( 1 );
	}
	EXPECT_NEAR( counter.GetFramesPerSecond(), 50.0f, 0.1f );
	win::AdvanceVirtualClock( 20 * MS );
	// 20 ms is a fiftieth of the window, so about 50 * (1 - 0.02) = 49 events remain, divided by
	// one second.
	EXPECT_NEAR( counter.Update( 0 ), 49.0f, 0.1f ); // events fade, time stays the window

	// Cleared: no window; each update measures its own interval. The rate stays until then.
	counter.Clear();
	EXPECT_NEAR( counter.GetFramesPerSecond(), 49.0f, 0.1f );
	win::AdvanceVirtualClock( 40 * MS );
	EXPECT_EQ( counter.Update( 0 ), 0.0f ); // first update again: no time between its readings
	win::AdvanceVirtualClock( 40 * MS );
	// Two events in 0.04 s.
	EXPECT_FLOAT_EQ( counter.Update( 2 ), 50.0f );
	EXPECT_EQ( counter.Update( 0 ), 0.0f );
	// Without elapsed time there is nothing to divide by: some events give RATE_UNBOUNDED, while
	// no events, as in the update before, give 0.
	EXPECT_EQ( counter.Update( 3 ), Q_FrameRateCounter::RATE_UNBOUNDED );

	counter.SetWindow( 0.5f );
	win::AdvanceVirtualClock( 100 * MS );
	EXPECT_FLOAT_EQ( counter.Update( 5 ), 50.0f );
	counter.Kill();
	// Unlike Clear, Kill also resets the reported rate.
	EXPECT_EQ( counter.GetFramesPerSecond(), 0.0f );
}

TEST( RunningAverage, FloatAndIntegerForms ) {
	Q_RunningAverage f;
	f.Reset();
	f.SetWindow( 4 );
	EXPECT_FLOAT_EQ( f.AddSample( 4.0f ), 4.0f );
	EXPECT_FLOAT_EQ( f.AddSample( 8.0f ), 6.0f );
	EXPECT_FLOAT_EQ( f.AddSample( 12.0f ), 8.0f );
	EXPECT_FLOAT_EQ( f.AddSample( 16.0f ), 10.0f );
	EXPECT_FLOAT_EQ( f.sum, 40.0f );
	// Past the window, the old average is taken out in place of the oldest sample: 40 + 20 - 10 =
	// 50, and 50 / 4 = 12.5. The float form starts this with the fifth sample, the integer form
	// below already with the fourth.
	EXPECT_FLOAT_EQ( f.AddSample( 20.0f ), 12.5f );
	EXPECT_FLOAT_EQ( f.sum, 50.0f );

	Q_RunningAverage none;
	none.Reset();
	// With no window set, each sample simply replaces the average.
	EXPECT_FLOAT_EQ( none.AddSample( 3.0f ), 3.0f );
	EXPECT_FLOAT_EQ( none.AddSample( -7.0f ), -7.0f );

	Q_RunningAverageInt n;
	n.Reset();
	n.SetWindow( 4 );
	EXPECT_EQ( n.AddSample( 10 ), 10u );
	EXPECT_EQ( n.AddSample( 20 ), 15u );
	EXPECT_EQ( n.AddSample( 30 ), 20u );
	EXPECT_EQ( n.AddSample( 40 ), 20u ); // count reaches the window: 60 + 40 - 20 = 80, / 4
	EXPECT_EQ( n.sum, 80u );

	Q_RunningAverageInt zero;
	zero.Reset();
	EXPECT_EQ( zero.AddSample( 17 ), 17u );
	EXPECT_EQ( zero.AddSample( 5 ), 5u );

	// The sample count wraps to 0: the sample restarts the average.
	Q_RunningAverageInt wrap;
	wrap.Reset();
	wrap.SetWindow( 4 );
	wrap.count = 0xFFFFFFFFu;
	wrap.sum = 1000;
	wrap.average = 250;
	EXPECT_EQ( wrap.AddSample( 8 ), 8u );
	EXPECT_EQ( wrap.sum, 8u );
}
