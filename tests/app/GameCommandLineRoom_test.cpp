// Two game processes in one network game from the command line: one hosts a room ("RoomName", "MaxPlayers", "-map"),
// the other joins it ("ConnectIP", "ConnectPort"); both reach the running game, each at its own start. Each runs from
// its build folder on the offscreen video driver and the dummy audio driver, with folders of its own for its settings
// and its lock, and writes its play trace to a file of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct GameProcess {
	pid_t				  pid = -1;
	std::filesystem::path trace;
	std::filesystem::path err;
};

class GameCommandLineRoomTest : public ::testing::Test {
protected:
	std::filesystem::path folder;
	GameProcess			  host, client;

	void SetUp() override {
		folder = std::filesystem::temp_directory_path() / ( "qz_room_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( folder );
	}
	void TearDown() override {
		for ( GameProcess *p : { &host, &client } ) {
			if ( p->pid > 0 ) {
				kill( p->pid, SIGKILL );
				waitpid( p->pid, nullptr, 0 );
			}
		}
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}

	GameProcess Start( const std::string &name, const std::string &arguments ) const {
		const std::filesystem::path game( QZ_GAME_EXECUTABLE );
		const std::filesystem::path own = folder / name;
		std::filesystem::create_directories( own / "runtime" );
		std::filesystem::permissions( own / "runtime", std::filesystem::perms::owner_all );
		std::filesystem::create_directories( own / "config" );
		GameProcess p;
		p.trace = own / "trace.txt";
		p.err = own / "stderr.txt";
		const std::string command = "cd '" + game.parent_path().string() + "' && exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy" +
									" XDG_RUNTIME_DIR='" + ( own / "runtime" ).string() + "' XDG_CONFIG_HOME='" + ( own / "config" ).string() +
									"' QZ_TRACE_FILE='" + p.trace.string() + "' '" + game.string() + "' " + arguments + " >/dev/null 2>'" +
									p.err.string() + "' </dev/null";
		p.pid = fork();
		if ( p.pid == 0 ) {
			execl( "/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>( nullptr ) );
			_exit( 127 );
		}
		return p;
	}
};

// The game time of the trace's last in-game line, or -1 before the game runs.
int64_t LastGameTime( const std::filesystem::path &trace ) {
	std::ifstream in( trace );
	int64_t		  ms = -1;
	for ( std::string line; std::getline( in, line ); ) {
		if ( line.find( " ingame=1 " ) != std::string::npos && line.rfind( "ms=", 0 ) == 0 ) {
			ms = std::stoll( line.substr( 3 ) );
		}
	}
	return ms;
}

std::string ReadAll( const std::filesystem::path &path ) {
	std::ifstream in( path );
	return std::string( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
}

// False once the process ended (it is reaped then).
bool Running( pid_t &pid ) {
	if ( pid > 0 && waitpid( pid, nullptr, WNOHANG ) != 0 ) {
		pid = -1;
	}
	return pid > 0;
}

TEST_F( GameCommandLineRoomTest, AHostAndAJoinerFromTheCommandLineReachTheRunningGame ) {
	ASSERT_TRUE( std::filesystem::exists( std::filesystem::path( QZ_GAME_EXECUTABLE ).parent_path() / "Korvo.ini" ) )
		<< "the build writes the sample data set beside the game";
	// the host at the last game port but one; the client takes the first free one
	host = Start( "host", "-RoomName Room -MaxPlayers 2 -map Duel.stv -GamePort 7176" );
	ASSERT_GT( host.pid, 0 );
	client = Start( "client", "-ConnectIP 127.0.0.1 -ConnectPort 7176" );
	ASSERT_GT( client.pid, 0 );
	// the start turn comes once both are greeted and the ready check passed; then both game clocks run
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 150 );
	int64_t	   hostMs = -1, clientMs = -1;
	while ( std::chrono::steady_clock::now() < end && ( hostMs < 1000 || clientMs < 1000 ) ) {
		std::this_thread::sleep_for( std::chrono::milliseconds( 250 ) );
		hostMs = LastGameTime( host.trace );
		clientMs = LastGameTime( client.trace );
		if ( !Running( host.pid ) || !Running( client.pid ) ) {
			break;
		}
	}
	EXPECT_GE( hostMs, 1000 ) << "host: " << ReadAll( host.err );
	EXPECT_GE( clientMs, 1000 ) << "client: " << ReadAll( client.err );
	EXPECT_TRUE( Running( host.pid ) ) << ReadAll( host.err );
	EXPECT_TRUE( Running( client.pid ) ) << ReadAll( client.err );
}

} // namespace
