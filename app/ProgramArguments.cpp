/*
 * Checks the process's arguments against a table of known options and builds the help text from
 * the same table, so an entry added there is both accepted and listed. CheckProgramArguments looks
 * for a help request first, then walks the words while remembering the option that is still open
 * for values. Nothing is stored: the result is a verdict, plus an error text when the arguments
 * are refused.
 */
#include "app/ProgramArguments.h"

#include <cctype>
#include <cstring>

namespace {

struct KnownOption {
	const char *name;
	const char *value; // null: a switch without a value
	const char *help;
};

// the options ParseCommandLine and the lobby's start read
const KnownOption OPTIONS[] = {
	{ "map", "LEVEL", "start a game on the level at once (a file under Levels, e.g. Highlands.stv)" },
	{ "script", "NAME", "the mission script of that game (e.g. SampleMission)" },
	{ "replay", "FILE", "play a replay back (e.g. Replays/Replay_Player.svy)" },
	{ "RoomName", "NAME", "host a LAN game: its staging room of that name" },
	{ "MaxPlayers", "N", "the hosted room's players (8 without it)" },
	{ "ConnectIP", "ADDRESS", "join the LAN game of the host at the IPv4 address" },
	{ "ConnectPort", "PORT", "the host's port to join (with -ConnectIP)" },
	{ "GamePort", "PORT", "this game's own network port (7175 without it)" },
	{ "GroupID", "N", "the game's group (read, not used)" },
	{ "lobby", "ADDRESS:PORT", "the internet lobby server" },
	{ "sync", "N", "the game set-up's option bytes, as one number" },
	{ "aioff", nullptr, "no computer opponents" },
	{ "NoSound", nullptr, "no sound output" },
	{ "NoEndOfGame", nullptr, "a game does not end by its victory and defeat checks" },
	{ "EnableCheats", nullptr, "the cheats on" },
	{ "useOverrideDirs", nullptr, "loose files replace the archives' entries" },
};

// Compares without regard to case and stops at the first end. Both strings must end together, so
// "MAP" equals "map" but "maps" does not.
bool SameName( const char *a, const char *b ) {
	for ( ; *a != 0 && *b != 0; a++, b++ ) {
		// The casts matter: tolower is undefined for negative values, which a plain char above 127
		// can be.
		if ( std::tolower( static_cast<unsigned char>( *a ) ) != std::tolower( static_cast<unsigned char>( *b ) ) ) {
			return false;
		}
	}
	return *a == 0 && *b == 0;
}

bool IsPrefix( char c ) { return c == '-' || c == '+' || c == '/'; }

// The name of an argument written as an option ("-map", "--map", "+map", "/map"); null when it is not one.
const char *OptionName( const char *arg ) {
	if ( !IsPrefix( arg[0] ) ) {
		return nullptr;
	}
	// Only a second '-' after a first one is dropped. A lone "-" gives an empty name, not null,
	// which StartsOption tests for.
	const char *name = arg + 1;
	if ( arg[0] == '-' && name[0] == '-' ) {
		name++;
	}
	return name;
}

const KnownOption *FindOption( const char *name ) {
	for ( const KnownOption &o : OPTIONS ) {
		if ( SameName( o.name, name ) ) {
			return &o;
		}
	}
	return nullptr;
}

bool IsHelp( const char *arg ) {
	const char *name = OptionName( arg );
	return name != nullptr && ( SameName( name, "help" ) || SameName( name, "h" ) || SameName( name, "?" ) );
}

// An argument that starts a new option: '-' and '+' always do (then it must be known); '/' only for a known name,
// so that a path may be a value.
bool StartsOption( const char *arg ) {
	const char *name = OptionName( arg );
	if ( name == nullptr || name[0] == 0 ) {
		return false;
	}
	// "/map" opens an option, while "/home/a.svy" is taken as a value. "-5" counts as an option,
	// so a value cannot begin with '-' or '+' unless it is that sign alone.
	return arg[0] != '/' || FindOption( name ) != nullptr || IsHelp( arg );
}

} // namespace

ProgramArgumentsVerdict CheckProgramArguments( int argc, const char *const *argv, std::string &error ) {
	// Help is searched for in a pass of its own, so it wins wherever it stands: "-bogus -help"
	// gives HELP, not an error about -bogus.
	for ( int i = 1; i < argc; i++ ) {
		if ( IsHelp( argv[i] ) ) {
			return ProgramArgumentsVerdict::HELP;
		}
	}
	const KnownOption *open = nullptr; // the option whose value words follow
	bool			   valued = false;
	for ( int i = 1; i < argc; i++ ) {
		const char *arg = argv[i];
		if ( StartsOption( arg ) ) {
			// The previous option is closed when the next one starts. For "-map -aioff" the
			// refusal comes at -aioff and names -map.
			if ( open != nullptr && open->value != nullptr && !valued ) {
				error = std::string( "the option -" ) + open->name + " needs a value (" + open->value + ")";
				return ProgramArgumentsVerdict::REFUSED;
			}
			open = FindOption( OptionName( arg ) );
			if ( open == nullptr ) {
				error = std::string( "unknown option " ) + arg;
				return ProgramArgumentsVerdict::REFUSED;
			}
			valued = false;
			continue;
		}
		// A word is accepted only after an option that takes a value; an option may take several,
		// as in "-RoomName My Room".
		if ( open == nullptr || open->value == nullptr ) {
			error = open == nullptr ? std::string( "unexpected argument \"" ) + arg + "\" (an option's value follows its option)" :
									  std::string( "unexpected argument \"" ) + arg + "\": the option -" + open->name + " takes no value";
			return ProgramArgumentsVerdict::REFUSED;
		}
		// An empty word is let through but does not count as a value, so -map followed by "" is
		// still refused.
		valued = valued || arg[0] != 0;
	}
	// The loop checks an option only when another follows, so the last one is checked here.
	if ( open != nullptr && open->value != nullptr && !valued ) {
		error = std::string( "the option -" ) + open->name + " needs a value (" + open->value + ")";
		return ProgramArgumentsVerdict::REFUSED;
	}
	return ProgramArgumentsVerdict::RUN;
}

std::string ProgramOptionsText( const char *program ) {
	std::string text = std::string( "Usage: " ) + ( program != nullptr && program[0] != 0 ? program : "Stormvale" ) + " [OPTION [VALUE]]...\n";
	text += "Starts the game; without options into the front end (the logo, the intro movies and the title).\n\nOptions:\n";
	for ( const KnownOption &o : OPTIONS ) {
		std::string left = std::string( "  -" ) + o.name;
		if ( o.value != nullptr ) {
			left += std::string( " " ) + o.value;
		}
		// Pads the left part to 28 columns so that the help texts line up: "  -map LEVEL" has 12
		// characters and gets 16 blanks. A part of 28 or more gets a single blank, so it never
		// touches its help text.
		left.resize( left.size() < 28 ? 28 : left.size() + 1, ' ' );
		text += left + o.help + "\n";
	}
	std::string help = "  -help, --help";
	help.resize( 28, ' ' );
	text += help + "this text\n";
	text += "\nOptions are found regardless of case and may start with '-', '+' or '/'.\n";
	return text;
}
