// The game itself started on a missing, an empty and a garbage level: the level fails on the loader thread while
// the main thread draws the loading screen, and the program ends with the fatal message and exit code 1, no
// crash after it. The executable runs from its build folder (the data set the build writes beside it) on the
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

	GameRun Play( const std::string &level ) const {
		const std::filesystem::path game( QZ_GAME_EXECUTABLE );
		const std::string			errPath = ( folder / "stderr.txt" ).string();
		const std::string			command = "cd '" + game.parent_path().string() + "' && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy" +
									" XDG_RUNTIME_DIR='" + ( folder / "runtime" ).string() + "' XDG_CONFIG_HOME='" +
									( folder / "config" ).string() + "' timeout -s KILL 90 '" + game.string() + "' -map '" +
									level + "' >/dev/null 2>'" + errPath + "' </dev/null";
		GameRun	  run;
		const int status = std::system( command.c_str() );
		run.status = WIFEXITED( status ) ? WEXITSTATUS( status ) : -1;
		std::ifstream err( errPath );
		run.err.assign( std::istreambuf_iterator<char>( err ), std::istreambuf_iterator<char>() );
		return run;
	}
};

TEST_F( GameBadLevelTest, ABadLevelEndsTheGameWithTheFatalMessageAndExitCodeOne ) {
	ASSERT_TRUE( std::filesystem::exists( std::filesystem::path( QZ_GAME_EXECUTABLE ).parent_path() / "Korvo.ini" ) )
		<< "the build writes the sample data set beside the game";
	std::ofstream( folder / "Empty.stv", std::ios::binary ).flush();
	std::string	 garbage( 4096, '\0' );
	std::mt19937 random( 70 );
	for ( char &c : garbage ) {
		c = static_cast<char>( random() );
	}
	std::ofstream( folder / "Garbage.stv", std::ios::binary ) << garbage;
	const std::string levels[] = { "Missing.stv", ( folder / "Empty.stv" ).string(), ( folder / "Garbage.stv" ).string() };
	// The crash came in most runs, not all: each level twice.
	for ( const std::string &level : levels ) {
		for ( int run = 0; run < 2; run++ ) {
			SCOPED_TRACE( level + ", run " + std::to_string( run ) );
			const GameRun r = Play( level );
			EXPECT_EQ( r.status, 1 ) << r.err;
			EXPECT_NE( r.err.find( "Tesmar Fatal: BAD LEVEL!" ), std::string::npos ) << r.err;
			EXPECT_EQ( r.err.find( "Sanitizer" ), std::string::npos ) << r.err;
		}
	}
}

} // namespace
