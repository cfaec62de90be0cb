/*
 * Sleeps after a swap that returned too early for the display's refresh rate, measuring from the
 * previous swap's return.
 */
#include "platform/gfx/FramePacer.h"

#include <chrono>
#include <thread>
#include <utility>

namespace gfx {

/*
================
FramePacer::FramePacer
================
*/
FramePacer::FramePacer()
	: FramePacer(
		  [] {
			  return static_cast<int64_t>( std::chrono::duration_cast<std::chrono::nanoseconds>(
											   std::chrono::steady_clock::now().time_since_epoch() )
											   .count() );
		  },
		  []( int64_t nanoseconds ) { std::this_thread::sleep_for( std::chrono::nanoseconds( nanoseconds ) ); } ) {
}

FramePacer::FramePacer( Clock clock_, Sleep sleep_ ) : clock( std::move( clock_ ) ), sleep( std::move( sleep_ ) ) {
}

/*
================
FramePacer::PeriodNanoseconds
================
*/
int64_t FramePacer::PeriodNanoseconds( int refreshHz ) {
	return 1000000000LL / ( refreshHz > 0 ? refreshHz : DEFAULT_REFRESH_HZ );
}

/*
================
FramePacer::AfterSwap
================
*/
int64_t FramePacer::AfterSwap( bool vsync, int refreshHz ) {
	int64_t		  now = clock();
	int64_t		  waited = 0;
	const int64_t period = PeriodNanoseconds( refreshHz );
	const int64_t since = now - previous;
	// At 60 Hz the period is 16666666 ns and the limit 14583333 ns: a swap 5 ms after the last
	// waits 11666666 ns. The first swap has no predecessor and never waits.
	if ( vsync && previous >= 0 && since < period - period / HELD_FRACTION ) {
		waited = period - since;
		sleep( waited );
		// Read again because a sleep can overrun; the next period starts from the actual wake-up.
		now = clock();
	}
	previous = now;
	return waited;
}

} // namespace gfx
