// Script input in a network game of two runner processes over UDP on 127.0.0.1, both with the test mission
// (libs/TestNetInput.cpp): only the host's player presses the next key and then skips the mission's long wait;
// both machines run the key's event and end the wait in the same step, and print the same step hashes.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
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
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"

namespace {

// The order of the steps carries the test: the key at 10 comes before the mission's 5 s timer, so
// the status already reads 1 when the wait starts, and the skip at 70 leaves 30 steps for the end
// of the wait to be told.
constexpr uint32_t STEPS = 100;
constexpr uint32_t KEY_STEP = 10;
constexpr uint32_t SKIP_STEP = 70; // the mission waits from 5 s on
constexpr uint8_t  SCRIPT_SKIP = 0;
constexpr uint8_t  SCRIPT_NEXT_KEY = 62;

struct Process {
	FILE	   *pipe = nullptr;
	std::string errPath;
	std::string out;
	std::string err;
	// Stays -1 when the process could not be started or did not exit normally, so the test's check
	// for 0 fails in both cases.
	int			exitCode = -1;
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
		// Closed before the verdict and the sleep, so that the probe does not itself keep the port
		// from the process it waits for.
		close( s );
		if ( !free ) {
			return true;
		}
		std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
	}
	return false;
}

// The mission's lines of what happened, in order.
std::vector<std::string> MissionLines( const std::string &err ) {
	std::vector<std::string> out;
	size_t					 at = 0;
	// Only text ended by a newline counts as a line; an unfinished last line is dropped.
	for ( size_t end; ( end = err.find( '\n', at ) ) != std::string::npos; at = end + 1 ) {
		const std::string line = err.substr( at, end - at );
		if ( line.rfind( "TestNetInput: ", 0 ) == 0 ) {
			out.push_back( line );
		}
	}
	return out;
}

class ScriptInputNetworkTest : public ::testing::Test {
protected:
	// Shared by the whole suite and built once; SetUp stops a test early if the path is still
	// empty.
	static inline std::filesystem::path data;
	std::filesystem::path				folder;
	uint32_t							basePort = 0;

	static void SetUpTestSuite() {
		BuildSampleDataSet( data, "qz_net_script_data_" );
		std::filesystem::create_directories( data / "Scripts" );
		std::filesystem::copy_file( QZ_TEST_NET_INPUT, data / "Scripts" / "TestNetInput_Demo.so",
									std::filesystem::copy_options::overwrite_existing );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		ASSERT_FALSE( data.empty() );
		std::random_device device;
		const uint32_t	   r = device();
		folder = std::filesystem::temp_directory_path() / ( "qz_net_script_test_" + std::to_string( r ) );
		std::filesystem::create_directories( folder );
		// A multiple of 8 from 26000 to 33992; r = 1234 gives 26000 + 234 * 8 = 27872. The host
		// takes this port and the client the next one.
		basePort = 26000 + ( r % 1000 ) * 8; // away from the game's ports and the other network tests' range
	}
	void TearDown() override {
		// The error code overload does not throw, so a folder that cannot be removed does not fail
		// the test.
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}

	std::string WriteCommands( const std::string &name, const std::vector<RunnerCommand> &commands ) const {
		const std::string		   path = ( folder / name ).string();
		const std::vector<uint8_t> bytes = WriteRunnerCommands( commands );
		std::ofstream			   out( path, std::ios::binary );
		out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
		return path;
	}
	void Launch( Process &p, const std::string &name, const std::string &arguments ) const {
		p.errPath = ( folder / ( name + ".err" ) ).string();
		// The error stream goes to a file of its own, which leaves only standard output, the step
		// hashes, in the pipe.
		const std::string command = std::string( QZ_SKIRMISH_RUNNER ) + " --data " + data.string() + " " + arguments + " 2>" + p.errPath;
		p.pipe = popen( command.c_str(), "r" );
	}
	static void Finish( Process &p ) {
		if ( p.pipe == nullptr ) {
			return;
		}
		char buffer[4096];
		// Reads to the end of the output before pclose, since a process still writing to a closed
		// pipe would be ended by it.
		for ( size_t n; ( n = fread( buffer, 1, sizeof( buffer ), p.pipe ) ) > 0; ) {
			p.out.append( buffer, n );
		}
		const int status = pclose( p.pipe );
		p.pipe = nullptr;
		p.exitCode = WIFEXITED( status ) ? WEXITSTATUS( status ) : -1;
		// Read only after pclose has waited for the process, when the file is complete.
		std::ifstream err( p.errPath );
		p.err.assign( std::istreambuf_iterator<char>( err ), std::istreambuf_iterator<char>() );
	}
};

TEST_F( ScriptInputNetworkTest, OneMachinesKeyAndSkipActOnBothInTheSameStep ) {
	const std::string pressing = WriteCommands( "host.cmd", { { KEY_STEP, RUNNER_SCRIPT_INPUT, RUNNER_QUEUE, SCRIPT_NEXT_KEY, 1, 0.0f, 0.0f },
															  { SKIP_STEP, RUNNER_SCRIPT_INPUT, RUNNER_QUEUE, SCRIPT_SKIP, 0, 0.0f, 0.0f } } );
	const std::string idle = WriteCommands( "client.cmd", {} );
	// Both processes get the same level, script, units, step count and seed; only their commands
	// and network arguments differ, so a difference in the hashes comes from the run itself.
	const std::string game = std::string( " --level " ) + SAMPLE_LEVEL_NAME + " --script TestNetInput --units 2 --steps " +
							 std::to_string( STEPS ) + " --seed 5";
	std::vector<Process> processes( 2 );
	Launch( processes[0], "host", "--host --players 2 --port " + std::to_string( basePort ) + " --commands " + pressing + game );
	// An EXPECT, so that a failure here still reaches Finish, which closes the host's pipe and
	// waits for it.
	EXPECT_TRUE( WaitForUdpPort( basePort ) ) << "the host did not take its port";
	Launch( processes[1], "client",
			"--join 127.0.0.1:" + std::to_string( basePort ) + " --port " + std::to_string( basePort + 1 ) + " --commands " + idle + game );
	// Both processes are finished before the first ASSERT, which would return from the test and
	// leave a pipe open.
	for ( Process &p : processes ) {
		Finish( p );
	}
	for ( size_t i = 0; i < processes.size(); i++ ) {
		ASSERT_EQ( processes[i].exitCode, 0 ) << "process " << i << ": " << processes[i].err;
	}
	const std::vector<std::string> host = MissionLines( processes[0].err );
	const std::vector<std::string> client = MissionLines( processes[1].err );
	// Setup, next key, waiting and wait over; the ASSERT also guards the indexing below.
	ASSERT_EQ( host.size(), 4u ) << processes[0].err;
	EXPECT_EQ( host[0].rfind( "TestNetInput: setup", 0 ), 0u );
	EXPECT_NE( host[1].find( "next key" ), std::string::npos ) << host[1];
	// Setup sets the status to 0 and each key event adds one, so 1 means that the press arrived
	// once.
	EXPECT_NE( host[1].find( "status 1" ), std::string::npos ) << host[1];
	EXPECT_NE( host[2].find( "waiting at 5000 ms" ), std::string::npos ) << host[2];
	EXPECT_NE( host[3].find( "wait over" ), std::string::npos ) << "the skip ended the 1000 s wait: " << host[3];
	// Each line carries its game time and status, so an event run at another time on the client
	// would show here.
	EXPECT_EQ( client, host ) << "the same happenings at the same game times on the machine that pressed nothing";
	EXPECT_EQ( processes[1].out, processes[0].out ) << "the step hashes";
}

} // namespace
