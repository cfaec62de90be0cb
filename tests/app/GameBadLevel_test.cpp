// The game itself started on a missing, an empty, a garbage, a cut and an unplain level: the level fails on the loader
// thread while the main thread draws the loading screen, and the program ends with the fatal message, which file and
// why, and exit code 1, no crash after it; and on bad options, which it names and refuses before it starts. The executable runs from its build folder (the data set the build writes beside it) on the
// offscreen video driver and the dummy audio driver, with folders of its own for its settings and its lock.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {

struct GameRun {
	int			status = -1; // the shell's exit code: 124 on the time-out, 128 + n for signal n
	std::string err;
	std::string out;
};

class GameBadLevelTest : public ::testing::Test {
protected:
	std::filesystem::path folder;

	void SetUp() override {
		folder = std::filesystem::temp_directory_path() / ( "qz_bad_level_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( folder / "runtime" );
		std::filesystem::permissions( folder / "runtime", std::filesystem::perms::owner_all );
		std::filesystem::create_directories( folder / "config" );
	}
	void TearDown() override {
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}

	GameRun Play( const std::string &level ) const { return Run( "-map '" + level + "'" ); }

	GameRun Run( const std::string &arguments ) const {
		const std::filesystem::path game( QZ_GAME_EXECUTABLE );
		const std::string			errPath = ( folder / "stderr.txt" ).string();
		const std::string			outPath = ( folder / "stdout.txt" ).string();
		const std::string			command = "cd '" + game.parent_path().string() + "' && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy" +
									" XDG_RUNTIME_DIR='" + ( folder / "runtime" ).string() + "' XDG_CONFIG_HOME='" +
									( folder / "config" ).string() + "' timeout -s KILL 90 '" + game.string() + "' " + arguments +
									" >'" + outPath + "' 2>'" + errPath + "' </dev/null";
		GameRun	  run;
		const int status = std::system( command.c_str() );
		run.status = WIFEXITED( status ) ? WEXITSTATUS( status ) : -1;
		std::ifstream err( errPath );
		run.err.assign( std::istreambuf_iterator<char>( err ), std::istreambuf_iterator<char>() );
		std::ifstream out( outPath );
		run.out.assign( std::istreambuf_iterator<char>( out ), std::istreambuf_iterator<char>() );
		return run;
	}
};

TEST_F( GameBadLevelTest, ABadLevelEndsTheGameWithTheFatalMessageAndExitCodeOne ) {
	const std::filesystem::path gameFolder = std::filesystem::path( QZ_GAME_EXECUTABLE ).parent_path();
	ASSERT_TRUE( std::filesystem::exists( gameFolder / "Korvo.ini" ) ) << "the build writes the sample data set beside the game";
	// levels the game finds by name: written into its Levels folder for the test, removed after it
	const std::string tag = std::to_string( std::random_device{}() % 100000 );
	struct Written {
		std::filesystem::path path;
		~Written() {
			std::error_code ignored;
			std::filesystem::remove( path, ignored );
		}
	};
	std::filesystem::create_directories( gameFolder / "Levels" );
	const Written empty{ gameFolder / "Levels" / ( "QzEmpty" + tag + ".stv" ) };
	const Written garbage{ gameFolder / "Levels" / ( "QzGarbage" + tag + ".stv" ) };
	const Written cut{ gameFolder / "Levels" / ( "QzCut" + tag + ".stv" ) };
	std::ofstream( empty.path, std::ios::binary ).flush();
	std::string	 bytes( 4096, '\0' );
	std::mt19937 random( 70 );
	for ( char &c : bytes ) {
		c = static_cast<char>( random() );
	}
	bytes[0] = 'Q'; // no level version in its first word
	std::ofstream( garbage.path, std::ios::binary ) << bytes;
	// a level's version, then a header cut short
	std::ofstream( cut.path, std::ios::binary ) << std::string( "\x7C\x00\x00\x00\x65\x00\x00\x00\x05", 9 );
	std::ofstream( folder / "Outside.stv", std::ios::binary ) << bytes;
	struct Case {
		std::string level;
		std::string why; // the detail after the message: the file and the reason
	};
	const Case cases[] = {
		{ "Missing.stv", "missing.stv: no such file in Levels\\" },
		{ empty.path.filename().string(), "empty" + tag + ".stv: the file is empty" },
		{ garbage.path.filename().string(), "garbage" + tag + ".stv: not a level file" },
		{ cut.path.filename().string(), "cut" + tag + ".stv: its header section (form 102) cannot be read" },
		{ ( folder / "Outside.stv" ).string(), "outside.stv: not a plain file name" },
	};
	// The crash came in most runs, not all: each level twice.
	for ( const Case &c : cases ) {
		for ( int run = 0; run < 2; run++ ) {
			SCOPED_TRACE( c.level + ", run " + std::to_string( run ) );
			const GameRun r = Play( c.level );
			EXPECT_EQ( r.status, 1 ) << r.err;
			EXPECT_NE( r.err.find( "Tesmar Fatal: BAD LEVEL!\n" ), std::string::npos ) << r.err;
			EXPECT_NE( r.err.find( c.why ), std::string::npos ) << r.err;
			EXPECT_EQ( r.err.find( "Sanitizer" ), std::string::npos ) << r.err;
		}
	}
}

// The options' text on request, exit code 0 without a window; an unknown option or a stray word named and refused
// with exit code 2, before the program starts.
TEST_F( GameBadLevelTest, HelpPrintsTheOptionsAndABadOptionIsRefused ) {
	for ( const char *help : { "--help", "-h" } ) {
		const GameRun r = Run( help );
		EXPECT_EQ( r.status, 0 ) << help << ": " << r.err;
		EXPECT_NE( r.out.find( "Usage: Stormvale" ), std::string::npos ) << r.out;
		EXPECT_NE( r.out.find( "-map LEVEL" ), std::string::npos ) << r.out;
	}
	struct Case {
		const char *arguments;
		const char *named;
	};
	for ( const Case &c : { Case{ "--fullscreen", "unknown option --fullscreen" }, Case{ "-map Duel.stv -bogus", "unknown option -bogus" },
							Case{ "map Duel.stv", "unexpected argument \"map\"" }, Case{ "-map", "-map needs a value" } } ) {
		const GameRun r = Run( c.arguments );
		EXPECT_EQ( r.status, 2 ) << c.arguments << ": " << r.err;
		EXPECT_NE( r.err.find( c.named ), std::string::npos ) << r.err;
		EXPECT_NE( r.err.find( "--help" ), std::string::npos ) << r.err;
		EXPECT_TRUE( r.out.empty() ) << r.out;
	}
}

} // namespace
