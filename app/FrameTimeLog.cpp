/*
 * Measures the gaps between presents and the time spent in simulation zones, and prints both to
 * standard error about once a second. The step hooks feed s_StepZones while the game simulates;
 * NoteFramePresented feeds the gap log and, when a window closes, appends the zone sums to its
 * line. The two classes take times as arguments, and only the wrappers at the end read the clock.
 * Nothing here locks, so the hooks and the present call must not overlap.
 */
#include "app/FrameTimeLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool FrameTimeLog::Requested() {
	const char *value = std::getenv( "QZ_FRAME_TIMES" );
	return value != nullptr && value[0] != '\0' && std::strcmp( value, "0" ) != 0;
}

bool FrameTimeLog::AddPresent( int64_t microseconds, std::string &line ) {
	if ( windowStart < 0 ) {
		// The first present only opens the window; there is no earlier one to measure a gap from.
		windowStart = previous = microseconds;
		return false;
	}
	// a clock that went back counts as an empty gap
	gaps.push_back( std::max<int64_t>( 0, microseconds - previous ) );
	previous = microseconds;
	const int64_t length = microseconds - windowStart;
	// A window closes at the first present at or past one second, so it can run longer: presents
	// at 0 and 1.4 s report one frame in 1.40 s.
	if ( length < 1000000 ) {
		return false;
	}
	line = Format( length, gaps );
	gaps.clear();
	windowStart = microseconds;
	return true;
}

/*
================
FrameTimeLog::Format

The percentiles are those of the sorted gaps by nearest rank.
================
*/
std::string FrameTimeLog::Format( int64_t windowMicroseconds, std::vector<int64_t> g ) {
	char text[160];
	if ( g.empty() ) {
		std::snprintf( text, sizeof( text ), "frame times: 0 frames in %.2f s\n", (double)windowMicroseconds / 1e6 );
		return text;
	}
	std::sort( g.begin(), g.end() );
	const size_t n = g.size();
	auto		 rank = [&]( size_t percent ) {
		// Rounds up: with 60 gaps the median is rank 30, index 29, and the 99th percentile is rank
		// 60, the longest gap.
		const size_t r = ( percent * n + 99 ) / 100; // nearest rank, 1-based
		return (double)g[( r == 0 ? 1 : r ) - 1] / 1000.0;
	};
	std::snprintf( text, sizeof( text ),
				   "frame times: %zu frames in %.2f s, median %.1f ms, 99th percentile %.1f ms, longest %.1f ms\n", n,
				   (double)windowMicroseconds / 1e6, rank( 50 ), rank( 99 ), (double)g.back() / 1000.0 );
	return text;
}

uint32_t StepZoneTimes::Group( Q_StepZone zone ) {
	switch ( zone ) {
		case STEP_ZONE_PATHING: return 0;
		case STEP_ZONE_ORDERS: return 1;
		default: return 2;
	}
}

// Gives the time since mark to the innermost open zone, then moves mark. Orders entered at 0,
// pathing from 300 to 500 and orders left at 900 give orders 700 and pathing 200.
void StepZoneTimes::Charge( int64_t microseconds ) {
	if ( depth != 0 ) {
		sums[open[std::min( depth, MAX_DEPTH ) - 1]] += std::max<int64_t>( 0, microseconds - mark );
	}
	mark = microseconds;
}

void StepZoneTimes::Enter( Q_StepZone zone, int64_t microseconds ) {
	Charge( microseconds );
	if ( depth < MAX_DEPTH ) {
		open[depth] = Group( zone );
	}
	// Counted past MAX_DEPTH too, so that each Leave still pairs with its Enter.
	depth++;
}

void StepZoneTimes::Leave( int64_t microseconds ) {
	// An unmatched Leave is ignored; the unsigned depth would otherwise wrap.
	if ( depth == 0 ) {
		return;
	}
	Charge( microseconds );
	depth--;
}

int64_t StepZoneTimes::Sum( Q_StepZone zone ) const {
	return sums[Group( zone )];
}

std::string StepZoneTimes::Take() {
	char text[160];
	std::snprintf( text, sizeof( text ), "step zones: pathing %.1f ms, orders %.1f ms, computer players %.1f ms\n",
				   (double)sums[0] / 1000.0, (double)sums[1] / 1000.0, (double)sums[2] / 1000.0 );
	// Only the sums are cleared. A zone still open keeps its mark, and its uncharged time goes
	// into the next line.
	sums[0] = sums[1] = sums[2] = 0;
	return text;
}

namespace {

int64_t NowMicroseconds() {
	return std::chrono::duration_cast<std::chrono::microseconds>( std::chrono::steady_clock::now().time_since_epoch() ).count();
}

bool TimesRequested() {
	// The environment is read once, so the answer cannot change between an Enter and its Leave.
	static const bool requested = FrameTimeLog::Requested();
	return requested;
}

StepZoneTimes s_StepZones;

} // namespace

const Q_StepZoneHooks g_GameStepZoneHooks = {
	[]( Q_StepZone zone ) {
		if ( TimesRequested() ) {
			s_StepZones.Enter( zone, NowMicroseconds() );
		}
	},
	[]( Q_StepZone ) {
		if ( TimesRequested() ) {
			s_StepZones.Leave( NowMicroseconds() );
		}
	},
};

void NoteFramePresented() {
	static FrameTimeLog log;
	if ( !TimesRequested() ) {
		return;
	}
	std::string line;
	if ( log.AddPresent( NowMicroseconds(), line ) ) {
		line += s_StepZones.Take();
		std::fputs( line.c_str(), stderr );
		std::fflush( stderr );
	}
}
