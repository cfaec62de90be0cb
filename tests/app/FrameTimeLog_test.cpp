#include <gtest/gtest.h>

#include <cstdlib>

#include "app/FrameTimeLog.h"

TEST( FrameTimeLog, RequestedOnlyByASetVariableOtherThanZero ) {
	const struct {
		const char *value; // null: unset
		bool		requested;
	} cases[] = { { nullptr, false }, { "", false }, { "0", false }, { "1", true }, { "yes", true } };
	for ( const auto &c : cases ) {
		if ( c.value == nullptr ) {
			unsetenv( "QZ_FRAME_TIMES" );
		} else {
			setenv( "QZ_FRAME_TIMES", c.value, 1 );
		}
		EXPECT_EQ( FrameTimeLog::Requested(), c.requested ) << ( c.value ? c.value : "(unset)" );
	}
	unsetenv( "QZ_FRAME_TIMES" );
}

TEST( FrameTimeLog, ReportsOnceASecondWithTheGapsOfThatSecond ) {
	FrameTimeLog log;
	std::string	 line;
	// presents every 40 ms from t = 10 s; the 25th gap closes the first second
	int64_t		 t = 10000000;
	EXPECT_FALSE( log.AddPresent( t, line ) );
	int reports = 0;
	for ( int i = 1; i <= 25; i++ ) {
		t += 40000;
		if ( log.AddPresent( t, line ) ) {
			reports++;
			EXPECT_EQ( i, 25 );
		}
	}
	ASSERT_EQ( reports, 1 );
	EXPECT_EQ( line, "frame times: 25 frames in 1.00 s, median 40.0 ms, 99th percentile 40.0 ms, longest 40.0 ms\n" );
	// the next window starts at the last present: one long frame of 1.2 s reports at once
	EXPECT_TRUE( log.AddPresent( t + 1200000, line ) );
	EXPECT_EQ( line, "frame times: 1 frames in 1.20 s, median 1200.0 ms, 99th percentile 1200.0 ms, longest 1200.0 ms\n" );
}

TEST( FrameTimeLog, PercentilesByNearestRank ) {
	// 98 gaps of 10 ms, one of 50 and one of 90 (in any order): the 99th percentile is the 99th of 100
	std::vector<int64_t> gaps( 98, 10000 );
	gaps.insert( gaps.begin() + 3, 90000 );
	gaps.insert( gaps.begin() + 40, 50000 );
	EXPECT_EQ( FrameTimeLog::Format( 1500000, gaps ),
			   "frame times: 100 frames in 1.50 s, median 10.0 ms, 99th percentile 50.0 ms, longest 90.0 ms\n" );
	EXPECT_EQ( FrameTimeLog::Format( 1000000, {} ), "frame times: 0 frames in 1.00 s\n" );
}

TEST( FrameTimeLog, AClockGoingBackCountsAsAnEmptyGap ) {
	FrameTimeLog log;
	std::string	 line;
	EXPECT_FALSE( log.AddPresent( 5000000, line ) );
	EXPECT_FALSE( log.AddPresent( 4000000, line ) );
	EXPECT_TRUE( log.AddPresent( 6000000, line ) );
	EXPECT_EQ( line, "frame times: 2 frames in 1.00 s, median 0.0 ms, 99th percentile 2000.0 ms, longest 2000.0 ms\n" );
}

// Orders of 10 ms that make a path search of 3 ms inside them count 7 ms as orders and 3 ms as pathing; a computer
// player's think counts with the computer players, the search it makes as pathing.
TEST( StepZoneTimes, EachZoneCountsItsOwnTimeLessTheZonesWithinIt ) {
	StepZoneTimes z;
	z.Enter( STEP_ZONE_ORDERS, 1000 );
	z.Enter( STEP_ZONE_PATHING, 3000 );
	z.Leave( 6000 );
	z.Leave( 11000 );
	z.Enter( STEP_ZONE_COMPUTER_OPPONENTS, 20000 );
	z.Enter( STEP_ZONE_COMPUTER_THINK, 20500 );
	z.Enter( STEP_ZONE_PATHING, 21000 );
	z.Leave( 22000 );
	z.Leave( 24000 );
	z.Leave( 25000 );
	EXPECT_EQ( z.Sum( STEP_ZONE_ORDERS ), 7000 );
	EXPECT_EQ( z.Sum( STEP_ZONE_PATHING ), 4000 );
	EXPECT_EQ( z.Sum( STEP_ZONE_COMPUTER_OPPONENTS ), 4000 );
	EXPECT_EQ( z.Sum( STEP_ZONE_COMPUTER_THINK ), 4000 ) << "the think is a computer players' zone";
	EXPECT_EQ( z.Take(), "step zones: pathing 4.0 ms, orders 7.0 ms, computer players 4.0 ms\n" );
	EXPECT_EQ( z.Take(), "step zones: pathing 0.0 ms, orders 0.0 ms, computer players 0.0 ms\n" ) << "taken sums start again";
}

// Time outside every zone counts nowhere, a leave without an open zone is ignored, a clock going back counts 0, and
// zones nested deeper than the table count with the deepest one it holds.
TEST( StepZoneTimes, OutsideTheZonesNothingCounts ) {
	StepZoneTimes z;
	z.Leave( 500 );
	z.Enter( STEP_ZONE_PATHING, 1000 );
	z.Leave( 900 );
	EXPECT_EQ( z.Sum( STEP_ZONE_PATHING ), 0 );
	z.Enter( STEP_ZONE_ORDERS, 5000 );
	z.Leave( 6000 );
	EXPECT_EQ( z.Sum( STEP_ZONE_ORDERS ), 1000 ) << "the gap before it is no zone's";
	int64_t t = 10000;
	for ( uint32_t i = 0; i < StepZoneTimes::MAX_DEPTH; i++ ) {
		z.Enter( STEP_ZONE_ORDERS, t );
	}
	z.Enter( STEP_ZONE_PATHING, t );
	t += 2000;
	z.Leave( t );
	for ( uint32_t i = 0; i < StepZoneTimes::MAX_DEPTH; i++ ) {
		z.Leave( t );
	}
	EXPECT_EQ( z.Sum( STEP_ZONE_ORDERS ), 3000 );
	EXPECT_EQ( z.Sum( STEP_ZONE_PATHING ), 0 );
}
