#ifndef PLATFORM_WIN_DEBUGOUTPUT_H
#define PLATFORM_WIN_DEBUGOUTPUT_H

/*
===============================================================================

	Debugger output

	Text for an attached debugger: it goes to standard error while a debugger
	traces the process, to the sink when one is set, and nowhere otherwise.

===============================================================================
*/

namespace win {

typedef void ( *debugOutputSink_t )( const char *text );

// Sends the text to the debugger output.
void OutputDebugStringA( const char *text );
// Sends debugger output to the sink as well (null: no sink).
void SetDebugOutputSink( debugOutputSink_t sink );

} // namespace win

#endif
