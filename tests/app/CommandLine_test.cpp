/*
 * Checks how command line options reach the game's setup, its global switches and the service
 * callbacks. The fixture's Parse installs an argument list, puts the globals back to known values
 * and runs the real parser; the tests then read g_GameSetup, the switches and g_services, where
 * stub callbacks record what they were given. The last two tests need no fixture and call the
 * number readers and the file name cleaner directly.
 */
#include "app/CommandLine.h"

#include "app/GameSetup.h"
#include "platform/win/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Narrow( const Q_String &s ) { return s.GetNarrow(); }

// The -1 values mean that the callback was not called. A session port arrives as uint16_t and is
// stored in an int32_t, so no real port can look like -1.
struct ServiceCalls {
	std::string address;
	int32_t		kind = -1, port = -1;
	int32_t		sessionPort = -1;
	bool		soundDisabled = false;
} g_services;

bool SetAddress( uint8_t *, const char *text, int32_t kind, int32_t port ) {
	g_services.address = text;
	g_services.kind = kind;
	g_services.port = port;
	return true;
}
bool SetSessionPort( uint16_t port ) {
	g_services.sessionPort = port;
	return true;
}
void DisableSound() { g_services.soundDisabled = true; }

class CommandLineTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_CommandLineServices = { SetAddress, SetSessionPort, DisableSound, nullptr };
	}
	// The table is global, so it is emptied to keep these stubs from serving later tests.
	void TearDown() override { g_CommandLineServices = {}; }
	void Parse( std::vector<const char *> args ) {
		// The first argument is the program's name, so the options under test start at the second.
		args.insert( args.begin(), "stormvale" );
		win::SetCommandLineFromArguments( "C:\\Games\\Stormvale\\Stormvale.exe", static_cast<int>( args.size() ),
										  args.data() );
		g_GameSetup.Reset();
		// Zero here shows that the 8 players expected with a room name alone come from the parser.
		g_GameSetup.playerCount = 0;
		g_UseOverrideDirs = 0;
		// This switch starts on because its option turns it off; the others start off because
		// theirs turn them on.
		g_AIEnabled = 1;
		g_CheatsEnabled = 0;
		g_NoEndOfGame = 0;
		g_SessionFromCommandLine = 0;
		g_UserSkipEnabled = 0;
		g_services = ServiceCalls();
		ParseCommandLine();
	}
};

TEST_F( CommandLineTest, PathOptionsByEveryPrefix ) {
	// Expected values are lower case because the parser folds them. In the row "-map maps\a-b.lvl"
	// the option's prefix is '-', so the value stops at the '-' inside the name and leaves
	// "maps\a".
	struct Case {
		std::vector<const char *> args;
		const char				 *level, *replay, *script;
	} cases[] = {
		{ { "-replay", "Replays\\Last Game.rep" }, "", "replays\\last game.rep", "" },
		{ { "+REPLAY", "x.rep" }, "", "x.rep", "" },
		{ { "/replay", "x.rep" }, "", "x.rep", "" },
		{ { "/replay", "dir/x.rep" }, "", "dir", "" }, // a value ends at its own prefix
		{ { "-map", "maps\\a-b.lvl" }, "maps\\a", "", "" },
		{ { "-map", "Quoted Words", "-script", "s.so" }, "quoted words", "", "s.so" },
		{ { "-mapx" }, "x", "", "" }, // a plain substring match
		{ { "-script", "" }, "", "", "" },
	};
	for ( const Case &c : cases ) {
		Parse( c.args );
		EXPECT_EQ( Narrow( g_GameSetup.levelName ), c.level ) << c.args[0];
		EXPECT_EQ( Narrow( g_GameSetup.replayToPlay ), c.replay ) << c.args[0];
		EXPECT_EQ( Narrow( g_GameSetup.scriptName ), c.script ) << c.args[0];
		// Parse set this to 0, so the parser itself turns it on, even in the row where the script
		// name is empty.
		EXPECT_EQ( g_UserSkipEnabled, 1 );
		EXPECT_EQ( g_GameSetup.useLevelUnits, 1 );
	}
	// A path value is cut, not refused: 300 characters go in and the first 260 come out.
	std::string longPath( 300, 'p' );
	Parse( { "-map", longPath.c_str() } );
	EXPECT_EQ( Narrow( g_GameSetup.levelName ), std::string( 260, 'p' ) );
}

TEST_F( CommandLineTest, SessionOptions ) {
	Parse( { "-RoomName", "My Room", "-ConnectIP", "1.2.3.4", "-ConnectPort", "7000" } );
	EXPECT_EQ( Narrow( g_GameSetup.sessionName ), "my room" );
	EXPECT_EQ( g_GameSetup.playerCount, 8 );
	EXPECT_EQ( g_SessionFromCommandLine, 1 );
	EXPECT_EQ( g_services.kind, -1 ); // the address is ignored with a room name

	// The temporary string lives until the whole Parse statement ends, so its pointer is still
	// valid while the parser runs. The room name keeps 31 of its 40 characters, and the explicit
	// player count replaces the 8.
	Parse( { "-RoomName", std::string( 40, 'r' ).c_str(), "-MaxPlayers", "4" } );
	EXPECT_EQ( Narrow( g_GameSetup.sessionName ), std::string( 31, 'r' ) );
	EXPECT_EQ( g_GameSetup.playerCount, 4 );

	// An address without a port starts nothing: the callback is not called and the session flag
	// stays 0.
	Parse( { "-ConnectIP", "10.0.0.2" } );
	EXPECT_EQ( g_services.kind, -1 );
	EXPECT_EQ( g_SessionFromCommandLine, 0 );

	Parse( { "-ConnectIP", "10.0.0.2", "-ConnectPort", "7000" } );
	EXPECT_EQ( g_services.address, "10.0.0.2" );
	EXPECT_EQ( g_services.kind, 2 );
	EXPECT_EQ( g_services.port, 7000 );
	EXPECT_EQ( g_SessionFromCommandLine, 1 );

	Parse( {} );
	EXPECT_EQ( g_services.sessionPort, -1 );
	// The port is narrowed to 16 bits without a range check: 70000 - 65536 = 4464 reaches the
	// callback.
	Parse( { "-GamePort", "70000" } );
	EXPECT_EQ( g_services.sessionPort, 70000 & 0xFFFF );
}

TEST_F( CommandLineTest, SwitchesAndSync ) {
	Parse( {} );
	EXPECT_EQ( g_AIEnabled, 1 );
	EXPECT_FALSE( g_services.soundDisabled );
	EXPECT_EQ( g_UseOverrideDirs + g_CheatsEnabled + g_NoEndOfGame, 0 );

	Parse( { "-aioff", "/useoverridedirs", "+EnableCheats", "-NoEndOfGame", "-NOSOUND" } );
	EXPECT_EQ( g_AIEnabled, 0 );
	EXPECT_EQ( g_UseOverrideDirs, 1 );
	EXPECT_EQ( g_CheatsEnabled, 1 );
	EXPECT_EQ( g_NoEndOfGame, 1 );
	EXPECT_TRUE( g_services.soundDisabled );

	// The number is spread over four option bytes, lowest first: 258 is 0x0102, which gives 2, 1,
	// 0. The fourth byte is 0x40 where the number's own top byte is 0, and a missing value reads
	// as 0.
	struct Case {
		const char *value;
		uint8_t		a, b, c, d;
	} cases[] = {
		{ nullptr, 0, 0, 0, 0x40 },
		{ "258", 2, 1, 0, 0x40 },
		{ "4294967295", 0xFF, 0xFF, 0xFF, 0xFF },
	};
	for ( const Case &c : cases ) {
		if ( c.value ) {
			Parse( { "-sync", c.value } );
		} else {
			Parse( { "-sync" } );
		}
		EXPECT_EQ( g_GameSetup.optionByte1, c.a );
		EXPECT_EQ( g_GameSetup.teamsStartTogether, c.b );
		EXPECT_EQ( g_GameSetup.optionByte3, c.c );
		EXPECT_EQ( g_GameSetup.optionByte4, c.d );
	}
}

TEST_F( CommandLineTest, FindKeepsCallerDefaultWhenAbsent ) {
	Parse( { "-present", "value" } );
	Q_String value;
	value.AssignNarrow( "default" );
	// A failed search leaves the output string alone, so a caller can store its default there
	// beforehand.
	EXPECT_FALSE( FindCommandLineOption( "absent", &value ) );
	EXPECT_EQ( Narrow( value ), "default" );
	EXPECT_TRUE( FindCommandLineOption( "PRESENT", &value ) );
	EXPECT_EQ( Narrow( value ), "value" );
	// A null output asks just whether the option is present.
	EXPECT_TRUE( FindCommandLineOption( "present", nullptr ) );
	// The option was given with '-', so a search limited to '/' does not find it.
	EXPECT_FALSE( FindCommandLineOptionWithPrefix( "/", "present", nullptr ) );
}

// Leading blanks and one sign are accepted, and reading stops at the first character that is not a
// digit, so "--1" gives 0. Values out of range stick at the limit instead of wrapping, while "-1"
// read as unsigned becomes 0xFFFFFFFF.
TEST( CommandLineNumbers, ReadLikeTheRuntimeLibrary ) {
	struct Case {
		const char *text;
		uint32_t	asUnsigned;
		int32_t		asSigned;
	} cases[] = {
		{ "", 0, 0 },
		{ "abc", 0, 0 },
		{ "  12x", 12, 12 },
		{ "+7", 7, 7 },
		{ "-1", 0xFFFFFFFFu, -1 },
		{ "--1", 0, 0 },
		{ "99999999999", 0xFFFFFFFFu, 0x7FFFFFFF },
		{ "-99999999999", 0xFFFFFFFFu, static_cast<int32_t>( 0x80000000u ) },
	};
	for ( const Case &c : cases ) {
		Q_String text;
		text.AssignNarrow( c.text );
		EXPECT_EQ( CommandLineUnsigned( text ), c.asUnsigned ) << c.text;
		EXPECT_EQ( CommandLineSigned( text ), c.asSigned ) << c.text;
	}
}

// The result counts removed characters, not those lost to the 50-character cut: 60 letters return
// 0. With 55 letters and three dots it returns 3, so characters beyond the fiftieth are examined
// too.
TEST( SanitizeFileName, RemovesForbiddenCharactersAndCuts ) {
	struct Case {
		std::string in, out;
		int			removed;
	} cases[] = {
		{ "", "", 0 },
		{ "a.b/c", "abc", 2 },
		{ "\"*./:<>?\\|x", "x", 10 },
		{ std::string( 60, 'n' ), std::string( 50, 'n' ), 0 },
		{ std::string( 55, 'n' ) + "...", std::string( 50, 'n' ), 3 },
	};
	for ( const Case &c : cases ) {
		Q_String name;
		name.AssignNarrow( c.in.c_str() );
		EXPECT_EQ( SanitizeFileName( name ), c.removed ) << c.in;
		EXPECT_EQ( Narrow( name ), c.out ) << c.in;
	}
}

} // namespace
