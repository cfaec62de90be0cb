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
		windowStart = previous = microseconds;
		return false;
	}
	// a clock that went back counts as an empty gap
	gaps.push_back( std::max<int64_t>( 0, microseconds - previous ) );
	previous = microseconds;
	const int64_t length = microseconds - windowStart;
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
		const size_t r = ( percent * n + 99 ) / 100; // nearest rank, 1-based
		return (double)g[( r == 0 ? 1 : r ) - 1] / 1000.0;
	};
	std::snprintf( text, sizeof( text ),
				   "frame times: %zu frames in %.2f s, median %.1f ms, 99th percentile %.1f ms, longest %.1f ms\n", n,
				   (double)windowMicroseconds / 1e6, rank( 50 ), rank( 99 ), (double)g.back() / 1000.0 );
	return text;
}

void NoteFramePresented() {
	static const bool	requested = FrameTimeLog::Requested();
	static FrameTimeLog log;
	if ( !requested ) {
		return;
	}
	const int64_t now =
		std::chrono::duration_cast<std::chrono::microseconds>( std::chrono::steady_clock::now().time_since_epoch() ).count();
	std::string line;
	if ( log.AddPresent( now, line ) ) {
		std::fputs( line.c_str(), stderr );
		std::fflush( stderr );
	}
}
