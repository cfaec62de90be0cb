/*
 * Turns the host's arguments into one string in s_commandLine, each converted to ANSI and then
 * quoted so that splitting the string gives it back.
 */
#include "platform/win/CommandLine.h"

#include "platform/win/WinText.h"

#include <cstring>
#include <string>
#include <vector>

namespace win {

namespace {

std::string s_commandLine;

// Quotes an argument the way the Windows argument splitter reads it back.
void AppendArgument( std::string &out, const std::string &arg ) {
	if ( !arg.empty() && arg.find_first_of( " \t\"" ) == std::string::npos ) {
		out += arg;
		return;
	}
	out += '"';
	size_t backslashes = 0;
	for ( char c : arg ) {
		if ( c == '\\' ) {
			backslashes++;
			continue;
		}
		if ( c == '"' ) {
			// Backslashes are special to the splitter just before a quote: a run of 1 there
			// becomes 3, which reads back as one backslash and a literal quote.
			out.append( backslashes * 2 + 1, '\\' );
		} else {
			out.append( backslashes, '\\' );
		}
		backslashes = 0;
		out += c;
	}
	out.append( backslashes * 2, '\\' );
	out += '"';
}

} // namespace

const char *GetCommandLineA() {
	return s_commandLine.c_str();
}

void SetCommandLineFromArguments( const char *executablePath, int argc, const char *const *argv ) {
	s_commandLine.clear();
	s_commandLine += '"';
	s_commandLine += executablePath ? executablePath : "";
	s_commandLine += '"';
	for ( int i = 1; i < argc; i++ ) {
		// Code page 1252 needs one byte per character and UTF-8 at least one, so this size is
		// enough.
		const size_t	  size = strlen( argv[i] ) + 1;
		std::vector<char> ansi( size );
		Utf8ToAnsi( argv[i], ansi.data(), static_cast<int>( size ) );
		s_commandLine += ' ';
		AppendArgument( s_commandLine, ansi.data() );
	}
}

} // namespace win
