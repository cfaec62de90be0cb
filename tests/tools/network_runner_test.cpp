// Runner processes in one network game over UDP on 127.0.0.1: a host listed at the lobby server, two clients that
// join by address and one that finds the game at the lobby reach the game and print the same step hashes; four that
// each lose a twentieth of their datagrams in the game play it in step; two with the host's computer player agree on
// its stock; eight play in step through a lossy relay; bad network options are refused. On a
// loaded machine a process may take long to start: each one is launched only once what it needs is up (the lobby
// server listening, the host's port taken), waiting for that up to two minutes.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/tools/SampleDataSet.h"

namespace {

struct Process {
	FILE	   *pipe = nullptr;
	std::string errPath;
	std::string out;
	std::string err;
	int			exitCode = -1;
};

class NetworkRunnerTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;
	std::filesystem::path				folder;
	uint32_t							basePort = 0;

	static void SetUpTestSuite() { BuildSampleDataSet( data, "qz_net_runner_data_" ); }
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		ASSERT_FALSE( data.empty() );
		std::random_device device;
		const uint32_t	   r = device();
		folder = std::filesystem::temp_directory_path() / ( "qz_net_runner_test_" + std::to_string( r ) );
		std::filesystem::create_directories( folder );
		basePort = 10000 + ( r % 2000 ) * 8; // ports of their own, away from the game's and below the ephemeral ones
	}
	void TearDown() override {
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}

	void Launch( Process &p, const std::string &name, const std::string &arguments ) const {
		p.errPath = ( folder / ( name + ".err" ) ).string();
		const std::string command = std::string( QZ_SKIRMISH_RUNNER ) + " --data " + data.string() + " " + arguments + " 2>" + p.errPath;
		p.pipe = popen( command.c_str(), "r" );
	}
	void		PlayComputerGame( size_t steps, std::vector<std::string> &host );
	static void Finish( Process &p ) {
		if ( p.pipe == nullptr ) {
			return;
		}
		char buffer[4096];
		for ( size_t n; ( n = fread( buffer, 1, sizeof( buffer ), p.pipe ) ) > 0; ) {
			p.out.append( buffer, n );
		}
		const int status = pclose( p.pipe );
		p.pipe = nullptr;
		p.exitCode = WIFEXITED( status ) ? WEXITSTATUS( status ) : -1;
		std::ifstream err( p.errPath );
		p.err.assign( std::istreambuf_iterator<char>( err ), std::istreambuf_iterator<char>() );
	}
};

// True once a process holds the UDP port on 127.0.0.1 (a bind of it fails), waiting up to two minutes.
bool WaitForUdpPort( uint32_t port ) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
	while ( std::chrono::steady_clock::now() < end ) {
		const int s = socket( AF_INET, SOCK_DGRAM, 0 );
		if ( s < 0 ) {
			return false;
		}
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_port = htons( static_cast<uint16_t>( port ) );
		address.sin_addr.s_addr = htonl( INADDR_LOOPBACK );
		const bool free = bind( s, reinterpret_cast<const sockaddr *>( &address ), sizeof( address ) ) == 0;
		close( s );
		if ( !free ) {
			return true;
		}
		std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
	}
	return false;
}

// Steps of the LAN game with a computer player below, in which it buys its hero's gear (seed 3: the hero waits for
// power levels and free population, the blade is bought between steps 2700 and 2800).
constexpr size_t PURCHASE_STEPS = 2800;

size_t CountLines( const std::string &text ) {
	size_t n = 0;
	for ( const char c : text ) {
		n += c == '\n' ? 1u : 0u;
	}
	return n;
}

TEST_F( NetworkRunnerTest, AHostAndThreeClientsPrintTheSameStepHashes ) {
	// the lobby server: the host lists its game there, the last client finds it there
	const std::string lobby = "127.0.0.1:" + std::to_string( basePort + 7 );
	const std::string lobbyPort = std::to_string( basePort + 7 );
	int				  serverOut[2];
	ASSERT_EQ( pipe( serverOut ), 0 );
	const pid_t server = fork();
	ASSERT_GE( server, 0 );
	if ( server == 0 ) {
		close( serverOut[0] );
		dup2( serverOut[1], STDOUT_FILENO );
		close( serverOut[1] );
		execl( QZ_LOBBY_SERVER, QZ_LOBBY_SERVER, "--port", lobbyPort.c_str(), "--seconds", "600", static_cast<char *>( nullptr ) );
		_exit( 127 );
	}
	close( serverOut[1] );
	// the server's first line tells it accepts connections (an end of file: it failed)
	std::string serverLine;
	for ( char c = 0; serverLine.find( '\n' ) == std::string::npos && read( serverOut[0], &c, 1 ) == 1; ) {
		serverLine += c;
	}
	if ( serverLine.rfind( "listening", 0 ) != 0 ) {
		kill( server, SIGTERM );
		waitpid( server, nullptr, 0 );
		close( serverOut[0] );
		FAIL() << "the lobby server did not start: " << serverLine;
	}
	// the sample level has two start positions, the skirmish level more
	const std::string	 game = " --level Highlands.stv --units 3 --steps 40 --seed 5";
	const std::string	 host = "127.0.0.1:" + std::to_string( basePort );
	std::vector<Process> processes( 4 );
	Launch( processes[0], "host", "--host --players 4 --lobby " + lobby + " --port " + std::to_string( basePort ) + game );
	// a client by address looks for the host for ten seconds: it starts once the host has its port
	EXPECT_TRUE( WaitForUdpPort( basePort ) ) << "the host did not take its port";
	for ( size_t i = 1; i < 3; i++ ) {
		Launch( processes[i], "client" + std::to_string( i ), "--join " + host + " --port " + std::to_string( basePort + i ) + game );
	}
	Launch( processes[3], "lobby_client", "--lobby " + lobby + " --port " + std::to_string( basePort + 3 ) + game );
	for ( Process &p : processes ) {
		Finish( p );
	}
	kill( server, SIGTERM );
	waitpid( server, nullptr, 0 );
	close( serverOut[0] );
	for ( size_t i = 0; i < processes.size(); i++ ) {
		ASSERT_EQ( processes[i].exitCode, 0 ) << "process " << i << ": " << processes[i].err;
		ASSERT_EQ( CountLines( processes[i].out ), 40u ) << "process " << i << ": " << processes[i].err;
	}
	for ( size_t i = 1; i < processes.size(); i++ ) {
		EXPECT_EQ( processes[i].out, processes[0].out ) << "client " << i << " against the host";
	}
}

// Every process loses one datagram in twenty of those it sends from the game's start (the platform's seeded loss
// switch): the reliable transport carries the turns through, and 300 steps pass with the same hash at every step and
// no out-of-step report (a runner that saw one in any turn ends with exit code 1; such a run once printed hashes
// that parted at step 10 and passed, as the runner read the last turn's count only).
TEST_F( NetworkRunnerTest, FourProcessesLosingOneDatagramInTwentyPlayInStep ) {
	const std::string	 game = " --level Highlands.stv --units 3 --steps 300 --seed 7 --drop-percent 5";
	const std::string	 host = "127.0.0.1:" + std::to_string( basePort );
	std::vector<Process> processes( 4 );
	Launch( processes[0], "host", "--host --players 4 --port " + std::to_string( basePort ) + game );
	EXPECT_TRUE( WaitForUdpPort( basePort ) ) << "the host did not take its port";
	for ( size_t i = 1; i < processes.size(); i++ ) {
		Launch( processes[i], "client" + std::to_string( i ), "--join " + host + " --port " + std::to_string( basePort + i ) + game );
	}
	for ( Process &p : processes ) {
		Finish( p );
	}
	for ( size_t i = 0; i < processes.size(); i++ ) {
		ASSERT_EQ( processes[i].exitCode, 0 ) << "process " << i << ": " << processes[i].err;
		ASSERT_EQ( CountLines( processes[i].out ), 300u ) << "process " << i << ": " << processes[i].err;
	}
	for ( size_t i = 1; i < processes.size(); i++ ) {
		EXPECT_EQ( processes[i].out, processes[0].out ) << "client " << i << " against the host";
	}
}

// Eight processes of one LAN game, every datagram between them through a lossy relay of the test's own on
// 127.0.0.1 (tools/udp_relay: 10 % lost, 5 % sent twice, 10 % held back 10 to 200 ms): all start, the seven clients
// joining by the host's relay address and meeting each other at theirs, and play 300 steps with the same hash at
// every step. A lost handshake datagram used to cost its connection the whole 12 s resend interval, so such a start
// ran past the runner's two minutes.
TEST_F( NetworkRunnerTest, EightProcessesThroughALossyRelayStartAndPlayInStep ) {
	constexpr uint32_t count = 8;
	// the runners' ports and the relay's: sixteen of this test's own above the ephemeral ones and apart from the
	// other process tests'; another block when a program elsewhere on the machine holds the relay's
	uint32_t		   runnerPort = 0, relayPort = 0;
	pid_t			   relay = -1;
	std::string		   relayLine;
	const std::string  relayErr = ( folder / "relay.err" ).string();
	const auto		   stopRelay = [&relay, &relayErr]() {
		kill( relay, SIGTERM );
		waitpid( relay, nullptr, 0 );
		std::ifstream	  in( relayErr );
		const std::string text( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		return text;
	};
	for ( uint32_t attempt = 0; attempt < 8 && relayLine != "relaying\n"; attempt++ ) {
		if ( relay > 0 ) {
			stopRelay(); // it could not bind
		}
		runnerPort = 61000 + ( ( basePort + attempt * 37 ) % 150 ) * 16;
		relayPort = runnerPort + count;
		int relayOut[2];
		ASSERT_EQ( pipe( relayOut ), 0 );
		relay = fork();
		ASSERT_GE( relay, 0 );
		if ( relay == 0 ) {
			close( relayOut[0] );
			dup2( relayOut[1], STDOUT_FILENO );
			close( relayOut[1] );
			if ( std::freopen( relayErr.c_str(), "w", stderr ) == nullptr ) {
				_exit( 126 );
			}
			const std::string n = std::to_string( count ), runners = std::to_string( runnerPort ), relays = std::to_string( relayPort );
			execl( QZ_UDP_RELAY, QZ_UDP_RELAY, "--count", n.c_str(), "--runner-port", runners.c_str(), "--relay-port", relays.c_str(),
				   "--seed", "11", "--loss", "10", "--duplicate", "5", "--hold", "10", "--seconds", "600", static_cast<char *>( nullptr ) );
			_exit( 127 );
		}
		close( relayOut[1] );
		relayLine.clear();
		for ( char c = 0; relayLine.find( '\n' ) == std::string::npos && read( relayOut[0], &c, 1 ) == 1; ) {
			relayLine += c;
		}
		close( relayOut[0] );
	}
	if ( relayLine != "relaying\n" ) {
		FAIL() << "the relay did not start: " << relayLine << stopRelay();
	}
	const std::string	 game = " --level Highlands.stv --units 3 --steps 300 --seed 9";
	const std::string	 host = "127.0.0.1:" + std::to_string( relayPort );
	std::vector<Process> processes( count );
	const auto			 begin = std::chrono::steady_clock::now();
	Launch( processes[0], "host", "--host --players 8 --port " + std::to_string( runnerPort ) + game );
	EXPECT_TRUE( WaitForUdpPort( runnerPort ) ) << "the host did not take its port";
	for ( uint32_t i = 1; i < count; i++ ) {
		Launch( processes[i], "client" + std::to_string( i ), "--join " + host + " --port " + std::to_string( runnerPort + i ) + game );
	}
	for ( Process &p : processes ) {
		Finish( p );
	}
	const auto		  seconds = std::chrono::duration_cast<std::chrono::seconds>( std::chrono::steady_clock::now() - begin ).count();
	const std::string counts = stopRelay();
	bool			  all = true;
	for ( uint32_t i = 0; i < count; i++ ) {
		EXPECT_EQ( processes[i].exitCode, 0 ) << "process " << i << " after " << seconds << " s: " << processes[i].err;
		EXPECT_EQ( CountLines( processes[i].out ), 300u ) << "process " << i << ": " << processes[i].err;
		all = all && processes[i].exitCode == 0 && CountLines( processes[i].out ) == 300u;
	}
	ASSERT_TRUE( all ) << counts;
	for ( uint32_t i = 1; i < count; i++ ) {
		EXPECT_EQ( processes[i].out, processes[0].out ) << "client " << i << " against the host";
	}
	EXPECT_NE( counts.find( " lost" ), std::string::npos ) << counts;
	std::printf( "eight processes through the relay: %lld s, %s", static_cast<long long>( seconds ), counts.c_str() );
}

// The stock lines of a runner's standard error, one per player, in slot order.
std::vector<std::string> StockLines( const std::string &err ) {
	std::vector<std::string> lines;
	for ( size_t at = err.find( " stock: " ); at != std::string::npos; at = err.find( " stock: ", at + 1 ) ) {
		const size_t begin = err.rfind( '\n', at );
		lines.push_back( err.substr( begin == std::string::npos ? 0 : begin + 1, err.find( '\n', at ) - ( begin == std::string::npos ? 0 : begin + 1 ) ) );
	}
	return lines;
}

// Host (slot 0, the computer in slot 1) and client (slot 2) of one LAN game on Highlands, both humans idle, for the
// given steps: both end well with the same step lines and the same stock lines, the host's of which come back.
void NetworkRunnerTest::PlayComputerGame( size_t steps, std::vector<std::string> &host ) {
	const std::string idle = ( folder / "idle.cmd" ).string();
	std::ofstream( idle, std::ios::binary ).write( "QZRC\2\0\0\0\0\0\0\0", 12 );
	const std::string	 game = " --level Highlands.stv --units 3 --steps " + std::to_string( steps ) + " --seed 3 --commands " + idle;
	std::vector<Process> processes( 2 );
	Launch( processes[0], "host", "--host --players 3 --computers 1 --port " + std::to_string( basePort ) + game );
	EXPECT_TRUE( WaitForUdpPort( basePort ) ) << "the host did not take its port";
	Launch( processes[1], "client", "--join 127.0.0.1:" + std::to_string( basePort ) + " --port " + std::to_string( basePort + 1 ) + game );
	for ( Process &p : processes ) {
		Finish( p );
	}
	// both machines' reports and the first step at which their lines part, for a failure
	const auto both = [&processes]() {
		size_t			   line = 0, at = 0;
		const std::string &a = processes[0].out, &b = processes[1].out;
		for ( ; at < a.size() && at < b.size() && a[at] == b[at]; at++ ) {
			line += a[at] == '\n' ? 1u : 0u;
		}
		return "\nhost: " + processes[0].err + "\nclient: " + processes[1].err + "\nthe step lines " +
			   ( a == b ? std::string( "agree" ) : "part at line " + std::to_string( line + 1 ) );
	};
	for ( size_t i = 0; i < processes.size(); i++ ) {
		ASSERT_EQ( processes[i].exitCode, 0 ) << "process " << i << both();
		ASSERT_EQ( CountLines( processes[i].out ), steps ) << "process " << i << both();
	}
	EXPECT_EQ( processes[1].out, processes[0].out ) << "the client against the host" << both();
	host = StockLines( processes[0].err );
	ASSERT_EQ( host.size(), 3u ) << processes[0].err;
	EXPECT_EQ( StockLines( processes[1].err ), host ) << "the client's stock against the host's";
}

// Two machines and the host's computer player (slot 1) of one LAN game on Highlands, the humans idle, played until
// the computer has trained its hero and bought the Blessed Blade (gear 3) in its think: the computer plans, trains
// and pays on both machines alike, so both print the same step hashes and the same stock (food, ore, power, battle
// gear) for every player; the blade is bought once, for the computer alone (a purchase written as a command by
// each machine's copy of the computer would be paid once per machine, and by the slot that sent it).
TEST_F( NetworkRunnerTest, TwoMachinesAgreeOnTheStockOfTheirComputerPlayerWhichPaysItsGearOnce ) {
	std::vector<std::string> host;
	PlayComputerGame( PURCHASE_STEPS, host );
	if ( HasFatalFailure() || host.size() != 3u ) {
		return;
	}
	EXPECT_NE( host[1].find( "battle gear 1 3 13 42" ), std::string::npos ) << "the computer did not buy the blade once: " << host[1];
	for ( size_t human : { size_t( 0 ), size_t( 2 ) } ) {
		EXPECT_NE( host[human].find( "0 power levels, battle gear 1 13 42" ), std::string::npos ) << "an idle human paid: " << host[human];
	}
}

TEST_F( NetworkRunnerTest, BadNetworkOptionsAreRefused ) {
	for ( const char *arguments : { "--join 127.0.0.1", "--join localhost:7175", "--join 1.2.3:7175", "--host --players 1",
									"--port 0 --host", "--port 70000 --host", "--join 127.0.0.1:0", "--lobby nowhere", "--lobby 127.0.0.1:1 --join 127.0.0.1:7175",
									"--drop-percent 5", "--host --drop-percent 51", "--computers 1", "--host --players 3 --computers 3" } ) {
		Process p;
		Launch( p, "bad", arguments );
		Finish( p );
		EXPECT_EQ( p.exitCode, 1 ) << arguments;
		EXPECT_EQ( p.out, "" ) << arguments;
	}
}

} // namespace
