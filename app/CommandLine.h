#ifndef APP_COMMANDLINE_H
#define APP_COMMANDLINE_H

#include "base/Q_String.h"

#include <cstdint>

/*
===============================================================================

	Command line

	The options of the program, found in the whole process command line
	(lowercased). An option is the text "-name", "+name" or "/name" anywhere in
	the line (the first prefix found decides); its value is the text after it
	up to the next occurrence of the same prefix character, without surrounding
	spaces and then without surrounding double quotes. So the value of an
	option written with '-' ends at the next '-', and one written with '/' at
	the next '/'.

	ParseCommandLine runs once at start-up and stores the results in the game
	setup record and in the globals below. The network and audio results go
	through g_CommandLineServices, which the subsystems above the shell fill.

===============================================================================
*/

// Hooks into the subsystems above the shell; a null entry is skipped.
struct CommandLineServices {
	// Fills a network address record from text (kind 2: dotted IPv4) and a port.
	bool ( *setNetworkAddress )( uint8_t *record, const char *text, int32_t kind, int32_t port );
	// The network session's own port (`NetworkSession::SetPort`).
	bool ( *setSessionPort )( uint16_t port );
	// Clears the audio manager's enabled flag.
	void ( *disableSound )();
	// One frame of the multiplayer room the command line asked for (begun at the first call): 0 no room, 1 waiting
	// for the start, 2 started, 3 failed.
	int32_t ( *runRoom )();
};

extern CommandLineServices g_CommandLineServices;

extern Q_String g_CommandLine;			  // the lowercased process command line
extern uint8_t	g_UseOverrideDirs;		  // "useOverrideDirs": loose files replace archive entries
extern uint8_t	g_AIEnabled;			  // cleared by "aioff"
extern uint8_t	g_CheatsEnabled;		  // "EnableCheats"
extern uint8_t	g_NoEndOfGame;			  // "NoEndOfGame"
extern uint8_t	g_SessionFromCommandLine; // a room or connection was asked for
extern uint8_t	g_UserSkipEnabled;		  // the user may skip a cinematic

constexpr uint32_t SANITIZED_NAME_LENGTH = 50;

// Reads the command line and evaluates every option.
void ParseCommandLine();
// Assigns the process's command line, lowercased.
void ReadCommandLine( Q_String &out );
// Whether the option is present with any prefix; a given value receives its value when present
// (and keeps what the caller put in it otherwise).
bool FindCommandLineOption( const char *name, Q_String *value );
// The same for one prefix ("-", "+" or "/").
bool FindCommandLineOptionWithPrefix( const char *prefix, const char *name, Q_String *value );
// Removes the characters " * . / : < > ? \ | and cuts the name to 50 characters; returns the number removed.
int	 SanitizeFileName( Q_String &name );

// Base-10 number of value text: leading white space and one sign accepted, reading stops at the first
// non-digit, no digits give 0. Out-of-range values saturate (unsigned: 0xFFFFFFFF; signed: the 32-bit range).
uint32_t CommandLineUnsigned( const Q_String &text );
int32_t	 CommandLineSigned( const Q_String &text );

#endif
