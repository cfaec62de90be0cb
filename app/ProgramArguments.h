#ifndef APP_PROGRAMARGUMENTS_H
#define APP_PROGRAMARGUMENTS_H

#include <string>

/*
===============================================================================

	Program arguments

	The process's arguments are checked before the program starts: every
	option must be one the command line knows (ParseCommandLine), an option
	with a value must have one, and no word may stand outside an option.
	"-help" (also "--help", "-h", "-?", "/?") asks for the options' text.
	Options are found regardless of case and may start with '-', '+' or '/'
	("--" is taken as '-').

===============================================================================
*/

enum class ProgramArgumentsVerdict {
	RUN,	 // start the program
	HELP,	 // print the options' text, exit 0
	REFUSED, // print the error, exit 2
};

// Checks argv[1..argc-1]; on REFUSED `error` names the argument and why.
ProgramArgumentsVerdict CheckProgramArguments( int argc, const char *const *argv, std::string &error );
// The options' text (the program's name first).
std::string				ProgramOptionsText( const char *program );

#endif
