#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/FramePacer.h"

using namespace gfx;

namespace {

constexpr int64_t MS = 1000000; // nanoseconds

// A clock that only moves when told to, and a sleep that moves it (by a little more than asked, as a thread's does).
struct FakeTime {
	int64_t				 now = 1000 * MS;
	int64_t				 oversleep = 0;
	std::vector<int64_t> sleeps;

	FramePacer Pacer() {
		return FramePacer( [this] { return now; },
						   [this]( int64_t ns ) {
							   sleeps.push_back( ns );
							   now += ns + oversleep;
						   } );
	}
};

// Frames drawn in the given times one after the other: what each swap waited.
struct Frame {
	int64_t drawn; // nanoseconds from the previous swap's return to this swap's
	bool	vsync;
	int		refreshHz;
	int64_t waited;
};

TEST( FramePacerTest, AFastSwapWaitsToTheRefreshPeriodASlowOneAndOneWithoutVsyncDoNot ) {
	const int64_t at60 = FramePacer::PeriodNanoseconds( 60 );
	const struct {
		const char		  *what;
		std::vector<Frame> frames;
	} cases[] = {
		{ "the first swap has no previous one to wait from", { { 0, true, 60, 0 } } },
		{ "fast swaps are held to the period, each from the last one's return",
		  { { 0, true, 60, 0 }, { 4 * MS, true, 60, at60 - 4 * MS }, { 1 * MS, true, 60, at60 - 1 * MS } } },
		{ "a slow frame is not slowed further, and the next fast one waits from its return",
		  { { 0, true, 60, 0 }, { 40 * MS, true, 60, 0 }, { 10 * MS, true, 60, at60 - 10 * MS } } },
		{ "a frame within an eighth of the period's end does not wait, one just before it does",
		  { { 0, true, 60, 0 }, { at60 - at60 / 8, true, 60, 0 }, { at60 - at60 / 8 - 1, true, 60, at60 / 8 + 1 } } },
		{ "without vertical sync nothing waits, and the first swap with it waits from the last unpaced one",
		  { { 0, false, 60, 0 }, { 2 * MS, false, 60, 0 }, { 3 * MS, true, 60, at60 - 3 * MS } } },
		{ "an unknown rate is taken as 60 Hz", { { 0, true, 0, 0 }, { 5 * MS, true, 0, at60 - 5 * MS } } },
		{ "the display's own rate",
		  { { 0, true, 144, 0 }, { 5 * MS, true, 144, FramePacer::PeriodNanoseconds( 144 ) - 5 * MS } } },
		{ "a slower display waits longer",
		  { { 0, true, 30, 0 }, { 5 * MS, true, 30, FramePacer::PeriodNanoseconds( 30 ) - 5 * MS } } },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.what );
		FakeTime   time;
		FramePacer pacer = time.Pacer();
		for ( size_t i = 0; i < c.frames.size(); i++ ) {
			SCOPED_TRACE( i );
			const Frame &f = c.frames[i];
			time.now += f.drawn;
			const size_t  sleepsBefore = time.sleeps.size();
			const int64_t waited = pacer.AfterSwap( f.vsync, f.refreshHz );
			EXPECT_EQ( waited, f.waited );
			// it waits by sleeping, once, or not at all
			EXPECT_EQ( time.sleeps.size() - sleepsBefore, f.waited > 0 ? 1u : 0u );
		}
	}
	EXPECT_EQ( FramePacer::PeriodNanoseconds( 60 ), 16666666 );
	EXPECT_EQ( FramePacer::PeriodNanoseconds( -1 ), FramePacer::PeriodNanoseconds( 60 ) );
}

// A driver that waits for the retrace itself: the swap returns at the display's next retrace, a little late by
// the scheduler. With the display's true rate a little above the one it names, waits taken there would carry into
// the next frames until one missed a retrace.
TEST( FramePacerTest, ADriverThatWaitsForTheRetraceIsNotHeldAndMissesNoRetrace ) {
	for ( const int64_t retrace : { 16650000LL, 16666666LL, 16700000LL } ) {
		SCOPED_TRACE( retrace );
		FakeTime   time;
		FramePacer pacer = time.Pacer();
		int64_t	   shownAt = -1;
		uint32_t   noise = 1;
		for ( int i = 0; i < 3000; i++ ) {
			time.now += 5 * MS; // the frame's drawing
			const int64_t next = ( time.now + retrace - 1 ) / retrace;
			noise = noise * 1103515245u + 12345u;
			time.now = next * retrace + static_cast<int64_t>( ( noise >> 16 ) % 400 ) * 1000; // up to 0.4 ms late
			pacer.AfterSwap( true, 60 );
			if ( shownAt >= 0 ) {
				ASSERT_EQ( next, shownAt + 1 ) << "frame " << i << " missed a retrace";
			}
			shownAt = next;
		}
		EXPECT_TRUE( time.sleeps.empty() );
	}
}

// The swap that returns at once (a software driver) with a sleep that oversleeps a little: the frames come a period
// apart plus the oversleep, which does not add up.
TEST( FramePacerTest, ASwapThatReturnsAtOnceShowsFramesAtTheRefreshRate ) {
	FakeTime time;
	time.oversleep = MS / 10;
	FramePacer	  pacer = time.Pacer();
	const int64_t period = FramePacer::PeriodNanoseconds( 60 );
	pacer.AfterSwap( true, 60 );
	const int64_t first = time.now;
	for ( int i = 0; i < 600; i++ ) {
		time.now += ( i % 3 + 1 ) * MS;
		pacer.AfterSwap( true, 60 );
	}
	EXPECT_EQ( time.now - first, 600 * ( period + time.oversleep ) );
}

} // namespace
