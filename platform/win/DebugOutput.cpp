/*
 * Passes debug text to an optional sink and, under a debugger, to standard error.
 */
#include "platform/win/DebugOutput.h"

#include "platform/win/WinSystem.h"

#include <atomic>
#include <cstdio>

namespace win {

static std::atomic<debugOutputSink_t> s_sink{ nullptr };

void OutputDebugStringA( const char *text ) {
	if ( text == nullptr ) {
		return;
	}
	// One load serves both the test and the call, so a concurrent change cannot slip in a null.
	const debugOutputSink_t sink = s_sink.load();
	if ( sink != nullptr ) {
		sink( text );
	}
	if ( IsDebuggerPresent() ) {
		std::fputs( text, stderr );
		std::fflush( stderr );
	}
}

void SetDebugOutputSink( debugOutputSink_t sink ) {
	s_sink.store( sink );
}

} // namespace win
