/*
 * Checks that an argument list becomes one Windows command line, with quotes only around empty or
 * spaced arguments and backslashes doubled only before a quote.
 */
#include "platform/win/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST( ProcessCommandLine, QuotesArgumentsAsWindowsReadsThem ) {
	// The first entry is replaced by the given program path.
	const char *args[] = { "x", "plain", "two words", "", "say \"hi\"", "tail\\", "dir with\\" };
	win::SetCommandLineFromArguments( "C:\\Stormvale.exe", 7, args );
	EXPECT_STREQ( win::GetCommandLineA(),
				  "\"C:\\Stormvale.exe\" plain \"two words\" \"\" \"say \\\"hi\\\"\" tail\\ \"dir with\\\\\"" );
	const char *accented[] = { "x", "caf\xC3\xA9" }; // UTF-8 in, code page 1252 out
	win::SetCommandLineFromArguments( "s.exe", 2, accented );
	EXPECT_STREQ( win::GetCommandLineA(), "\"s.exe\" caf\xE9" );
}

} // namespace
