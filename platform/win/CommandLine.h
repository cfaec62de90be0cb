#pragma once

/*
===============================================================================

	The process command line.

	One ANSI (code page 1252) text: the executable's path in quotes, then each
	argument separated by a space, quoted when it is empty or holds a space or
	a tab, with a double quote inside written as \" (and the backslashes before
	it doubled), as a Windows program receives it. The entry point builds it
	from the host's arguments once at start; GetCommandLineA returns it.

===============================================================================
*/

namespace win {

// The process command line; empty until SetCommandLineFromArguments runs.
const char *GetCommandLineA();
// Builds the command line from the executable path (engine form) and the host's UTF-8 arguments
// (argv[1] to argv[argc - 1]); arguments that do not convert keep '?' for what has no ANSI form.
void		SetCommandLineFromArguments( const char *executablePath, int argc, const char *const *argv );

} // namespace win
