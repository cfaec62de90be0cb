// The program's arguments checked before it starts: the options' text on request, an unknown option or a stray word
// refused with its name, and every option the command line reads let through with its value.

#include "app/ProgramArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
	// Without the program's name, which Check puts in front.
	std::vector<const char *> args;
	ProgramArgumentsVerdict	  verdict;
	const char				 *named; // a text the refusal must hold
};

// Takes the list by value, so the name inserted at index 0, where argv holds the program, does not
// alter the caller's table.
ProgramArgumentsVerdict Check( std::vector<const char *> args, std::string &error ) {
	args.insert( args.begin(), "Stormvale" );
	return CheckProgramArguments( static_cast<int>( args.size() ), args.data(), error );
}

} // namespace

TEST( ProgramArguments, OptionsAreCheckedBeforeTheStart ) {
	using V = ProgramArgumentsVerdict;
	// Option names match regardless of case and after -, --, / or +. A value may start with a
	// slash, and -map accepts a second word as in Quoted Words.stv, while a word after -aioff,
	// which takes no value, is refused. -map followed by another option counts as having no value.
	// Help is also found behind valid options.
	const Case cases[] = {
		{ {}, V::RUN, "" },
		{ { "-map", "Highlands.stv" }, V::RUN, "" },
		{ { "-MAP", "Sample.stv", "-script", "SampleMission", "-aioff", "-NoSound" }, V::RUN, "" },
		{ { "-map", "/abs/path/Levels/Duel.stv" }, V::RUN, "" },
		{ { "/map", "Duel.stv", "+NoEndOfGame" }, V::RUN, "" },
		{ { "-map", "Quoted", "Words.stv" }, V::RUN, "" },
		{ { "-RoomName", "Friday", "-MaxPlayers", "2", "-GamePort", "7176" }, V::RUN, "" },
		{ { "-ConnectIP", "127.0.0.1", "-ConnectPort", "7175" }, V::RUN, "" },
		{ { "-replay", "Replays/Replay_Player.svy", "-lobby", "127.0.0.1:7000", "-sync", "3" }, V::RUN, "" },
		{ { "--map", "Duel.stv" }, V::RUN, "" },
		{ { "--help" }, V::HELP, "" },
		{ { "-map", "Duel.stv", "-h" }, V::HELP, "" },
		{ { "/?" }, V::HELP, "" },
		{ { "-HELP" }, V::HELP, "" },
		{ { "--bogus" }, V::REFUSED, "--bogus" },
		{ { "-map", "Duel.stv", "-fullscreen" }, V::REFUSED, "-fullscreen" },
		{ { "+x" }, V::REFUSED, "+x" },
		{ { "map", "Duel.stv" }, V::REFUSED, "\"map\"" },
		{ { "-aioff", "yes" }, V::REFUSED, "\"yes\"" },
		{ { "-map" }, V::REFUSED, "-map needs a value" },
		{ { "-map", "-aioff" }, V::REFUSED, "-map needs a value" },
		{ { "-map", "" }, V::REFUSED, "-map needs a value" },
	};
	for ( const Case &c : cases ) {
		std::string joined;
		for ( const char *a : c.args ) {
			joined += std::string( " " ) + a;
		}
		std::string error;
		EXPECT_EQ( Check( c.args, error ), c.verdict ) << joined;
		// The message is searched only on a refusal; named is the part that tells the user which
		// argument was at fault.
		if ( c.verdict == V::REFUSED ) {
			EXPECT_NE( error.find( c.named ), std::string::npos ) << joined << ": " << error;
		}
	}
}

TEST( ProgramArguments, TheOptionsTextNamesEveryOption ) {
	const std::string text = ProgramOptionsText( "Stormvale" );
	// rfind from position 0 can match only at the start, so this is a prefix test.
	EXPECT_EQ( text.rfind( "Usage: Stormvale", 0 ), 0u );
	// Options that need a value are listed with its placeholder, so renaming a placeholder in the
	// text fails here too.
	for ( const char *name : { "-map LEVEL", "-script NAME", "-replay FILE", "-RoomName NAME", "-ConnectIP ADDRESS", "-ConnectPort PORT",
							   "-GamePort PORT", "-lobby ADDRESS:PORT", "-aioff", "-NoSound", "--help" } ) {
		EXPECT_NE( text.find( name ), std::string::npos ) << name;
	}
}
