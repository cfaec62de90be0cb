/*
 * Turns the process command line into the game setup record and a few global switches.
 * ParseCommandLine first stores the lowercased line in g_CommandLine, then looks up one option
 * after another in it. FindCommandLineOption tries the prefixes and cuts out the value, and the
 * number readers convert value text with saturation. Network and sound requests go out through
 * g_CommandLineServices, so its hooks must be filled before parsing for them to take effect.
 */
#include "app/CommandLine.h"

#include "app/GameSetup.h"
#include "base/Q_FixedString.h"
#include "platform/win/CommandLine.h"

#include <initializer_list>

CommandLineServices g_CommandLineServices = {};

Q_String g_CommandLine;
uint8_t	 g_UseOverrideDirs = 0;
uint8_t	 g_AIEnabled = 1;
uint8_t	 g_CheatsEnabled = 0;
uint8_t	 g_NoEndOfGame = 0;
uint8_t	 g_SessionFromCommandLine = 0;
uint8_t	 g_UserSkipEnabled = 0;

namespace {

constexpr int32_t kAddressKindIPv4 = 2;

Q_String Text( const char *narrow ) {
	Q_String s;
	s.AssignNarrow( narrow );
	return s;
}

bool IsSpace( char16_t c ) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space and one sign; returns the index of the first digit candidate.
unsigned int ReadSign( const Q_String &text, bool *negative ) {
	// Every index is checked against the length before the character is read, so empty or
	// all-blank text returns the length and ReadDigits then yields 0.
	unsigned int i = 0;
	while ( i < text.GetLength() && IsSpace( text[i] ) ) {
		i++;
	}
	*negative = false;
	if ( i < text.GetLength() && ( text[i] == '-' || text[i] == '+' ) ) {
		*negative = text[i] == '-';
		i++;
	}
	return i;
}

// Digits from index i, saturated at `limit`; *overflow when the digits exceeded it.
uint64_t ReadDigits( const Q_String &text, unsigned int i, uint64_t limit, bool *overflow ) {
	uint64_t value = 0;
	*overflow = false;
	for ( ; i < text.GetLength() && text[i] >= '0' && text[i] <= '9'; i++ ) {
		value = value * 10 + static_cast<uint64_t>( text[i] - '0' );
		// The value never exceeds the limit between digits, and the limits used here fit in 32
		// bits, so the multiplication by ten cannot overflow 64 bits. Once saturated, further
		// digits leave it at the limit.
		if ( value > limit ) {
			value = limit;
			*overflow = true;
		}
	}
	return value;
}

} // namespace

/*
================
CommandLineUnsigned
================
*/
uint32_t CommandLineUnsigned( const Q_String &text ) {
	bool		   negative, overflow;
	const uint64_t value = ReadDigits( text, ReadSign( text, &negative ), 0xFFFFFFFFull, &overflow );
	if ( overflow ) {
		return 0xFFFFFFFFu;
	}
	const uint32_t v = static_cast<uint32_t>( value );
	// A minus sign wraps modulo 2^32, so "-1" gives 4294967295. Text beyond the range has already
	// returned the maximum, whatever its sign.
	return negative ? 0u - v : v;
}

/*
================
CommandLineSigned
================
*/
int32_t CommandLineSigned( const Q_String &text ) {
	bool			   negative, overflow;
	const unsigned int start = ReadSign( text, &negative );
	// The negative limit is one larger so that "-2147483648" is read exactly. The negation is done
	// in 64 bits because 2147483648 does not fit an int32_t.
	const uint64_t	   value = ReadDigits( text, start, negative ? 0x80000000ull : 0x7FFFFFFFull, &overflow );
	return negative ? static_cast<int32_t>( -static_cast<int64_t>( value ) ) : static_cast<int32_t>( value );
}

/*
================
ReadCommandLine
================
*/
void ReadCommandLine( Q_String &out ) {
	out.AssignNarrow( win::GetCommandLineA() );
	out.MakeLower();
}

/*
================
FindCommandLineOptionWithPrefix
================
*/
bool FindCommandLineOptionWithPrefix( const char *prefix, const char *name, Q_String *value ) {
	// The name is not lowercased here, so callers must pass it in lower case to match the stored
	// line.
	Q_String pattern = Text( prefix );
	pattern.Append( Text( name ) );
	const int at = g_CommandLine.Find( pattern, -1, true );
	if ( at < 0 ) {
		return false;
	}
	if ( value ) {
		value->Assign( g_CommandLine );
		// Drops everything up to the end of the option's name. For "game.exe -map desert -aioff"
		// the match is at 9 and the pattern is 4 long, so 13 characters go. The next '-' is then
		// at 8, and trimming " desert " leaves "desert".
		value->Delete( 0, static_cast<unsigned int>( at ) + pattern.GetLength() );
		const int end = value->FindChar( static_cast<char16_t>( prefix[0] ), -1, true );
		if ( end == 0 ) {
			value->Clear();
		} else if ( end > 0 ) {
			value->Mid( 0, static_cast<unsigned int>( end ) );
		}
		value->Trim( Text( " " ) );
		value->Trim( Text( "\"" ) );
	}
	return true;
}

/*
================
FindCommandLineOption
================
*/
bool FindCommandLineOption( const char *name, Q_String *value ) {
	Q_String lower = Text( name );
	lower.MakeLower();
	const char *narrow = lower.GetNarrow();
	// Each prefix is searched through the whole line before the next is tried, so "/map a -map b"
	// gives "b".
	for ( const char *prefix : { "-", "+", "/" } ) {
		if ( FindCommandLineOptionWithPrefix( prefix, narrow, value ) ) {
			return true;
		}
	}
	return false;
}

/*
================
SanitizeFileName
================
*/
int SanitizeFileName( Q_String &name ) {
	if ( name.IsEmpty() ) {
		return 0;
	}
	int			   removed = 0;
	const Q_String nothing;
	for ( const char *c : { "\"", "*", ".", "/", ":", "<", ">", "?", "\\", "|" } ) {
		removed += static_cast<int>( name.Replace( Text( c ), nothing, true ) );
	}
	// The cut comes after the removal, so forbidden characters do not use up the length, and
	// characters lost to the cut are not in the returned count.
	if ( name.GetLength() > SANITIZED_NAME_LENGTH ) {
		name.Mid( 0, SANITIZED_NAME_LENGTH );
	}
	return removed;
}

/*
================
ParseCommandLine
================
*/
void ParseCommandLine() {
	// Must come first, because every lookup below searches g_CommandLine.
	ReadCommandLine( g_CommandLine );

	Q_String value;
	if ( FindCommandLineOption( "map", &value ) ) {
		g_GameSetup.levelName.Assign( value );
	}
	if ( FindCommandLineOption( "replay", &value ) ) {
		g_GameSetup.replayToPlay.Assign( value );
	}
	g_UserSkipEnabled = 1;
	if ( FindCommandLineOption( "script", &value ) ) {
		g_GameSetup.scriptName.Assign( value );
	}
	if ( FindCommandLineOption( "useOverrideDirs", nullptr ) ) {
		g_UseOverrideDirs = 1;
	}
	if ( FindCommandLineOption( "aioff", nullptr ) ) {
		g_AIEnabled = 0;
	}

	// The texts given here are defaults: a lookup that finds nothing leaves its argument
	// untouched.
	Q_String   roomName, connectAddress, group = Text( "4294967295" ), gamePort = Text( "7175" );
	const bool room = FindCommandLineOption( "RoomName", &roomName );
	const bool connect = FindCommandLineOption( "ConnectIP", &connectAddress );
	FindCommandLineOption( "GroupID", &group ); // read, kept nowhere
	// RoomName wins over ConnectIP when both are present.
	if ( room ) {
		Q_String maxPlayers = Text( "8" );
		FindCommandLineOption( "MaxPlayers", &maxPlayers );
		FindCommandLineOption( "GroupID", &group );
		g_SessionFromCommandLine = 1;
		g_GameSetup.sessionName.Assign( roomName );
		g_GameSetup.playerCount = static_cast<int32_t>( CommandLineUnsigned( maxPlayers ) );
	} else if ( connect ) {
		Q_String port;
		FindCommandLineOption( "GroupID", &group );
		FindCommandLineOption( "ConnectPort", &port );
		// An address without a port asks for no session. With one, the session flag is set even
		// when the address hook is missing.
		if ( !port.IsEmpty() ) {
			if ( g_CommandLineServices.setNetworkAddress ) {
				g_CommandLineServices.setNetworkAddress( g_GameSetup.networkAddress, connectAddress.GetNarrow(),
														 kAddressKindIPv4, CommandLineSigned( port ) );
			}
			g_SessionFromCommandLine = 1;
		}
	}
	// The hook is called only when the option is present, so the default port text is never sent.
	if ( FindCommandLineOption( "GamePort", &gamePort ) && g_CommandLineServices.setSessionPort ) {
		// Keeps the low 16 bits, so 70000 becomes 4464.
		g_CommandLineServices.setSessionPort( static_cast<uint16_t>( CommandLineUnsigned( gamePort ) & 0xFFFF ) );
	}
	if ( FindCommandLineOption( "EnableCheats", nullptr ) ) {
		g_CheatsEnabled = 1;
	}
	if ( FindCommandLineOption( "NoSound", nullptr ) && g_CommandLineServices.disableSound ) {
		g_CommandLineServices.disableSound();
	}
	if ( FindCommandLineOption( "NoEndOfGame", nullptr ) ) {
		g_NoEndOfGame = 1;
	}
	if ( FindCommandLineOption( "sync", &value ) ) {
		// Bit 30 is always set before the word is split into four bytes, lowest first. A value of
		// 257 becomes 0x40000101 and stores 1, 1, 0 and 0x40.
		const uint32_t sync = CommandLineUnsigned( value ) | 0x40000000u;
		g_GameSetup.optionByte1 = static_cast<uint8_t>( sync );
		g_GameSetup.teamsStartTogether = static_cast<uint8_t>( sync >> 8 );
		g_GameSetup.optionByte3 = static_cast<uint8_t>( sync >> 16 );
		g_GameSetup.optionByte4 = static_cast<uint8_t>( sync >> 24 );
	}
	// Set whatever the options were; RunStartupState clears it again for a level started without a
	// script.
	g_GameSetup.useLevelUnits = 1;
}
