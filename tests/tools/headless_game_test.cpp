// Games started one after another in one process through the headless harness: each prints the hash lines a
// fresh process prints for it, whatever game ran before.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/Q_Engine.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"

namespace {

class HeadlessGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary(); // as the runner's static starter does
		}
		BuildSampleDataSet( data, "qz_headless_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	// The runner's loop in this process: "step hash" per step, the generated commands after each step.
	static std::string Play( uint32_t players, uint32_t units, uint32_t buildings, uint32_t seed, uint32_t steps ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = players;
		o.unitsPerPlayer = units;
		o.buildingsPerPlayer = buildings;
		o.seed = seed;
		o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( o, error ) ) {
			ADD_FAILURE() << error;
			return std::string();
		}
		const std::vector<RunnerCommand> commands = GenerateRunnerCommands( seed, units, steps );
		std::string						 lines;
		size_t							 next = 0;
		for ( uint32_t done = 0; done < steps && game.Step(); done++ ) {
			char line[64];
			std::snprintf( line, sizeof( line ), "%u %016llx\n", game.GetStepNumber(), static_cast<unsigned long long>( game.GetStateHash() ) );
			lines += line;
			for ( ; next < commands.size() && commands[next].step <= game.GetStepNumber(); next++ ) {
				game.WriteCommand( commands[next] );
			}
		}
		game.Stop();
		return lines;
	}

	static std::string RunnerLines( const std::string &arguments ) {
		const std::string command = std::string( QZ_SKIRMISH_RUNNER ) + " --data " + data.string() + " " + arguments + " 2>/dev/null";
		std::string		  out;
		FILE			 *pipe = popen( command.c_str(), "r" );
		if ( pipe == nullptr ) {
			return out;
		}
		char buffer[4096];
		for ( size_t n; ( n = fread( buffer, 1, sizeof( buffer ), pipe ) ) > 0; ) {
			out.append( buffer, n );
		}
		const int status = pclose( pipe );
		EXPECT_TRUE( WIFEXITED( status ) && WEXITSTATUS( status ) == 0 ) << command;
		return out;
	}
};

TEST_F( HeadlessGameTest, AGameAfterOthersInOneProcessPrintsItsOwnLines ) {
	const std::string fresh = RunnerLines( "--players 2 --units 3 --steps 30 --seed 7" );
	ASSERT_FALSE( fresh.empty() );
	const std::string first = Play( 2, 3, 0, 7, 30 );
	EXPECT_EQ( first, fresh ) << "the harness in this process plays the runner's game";
	// a busier game between, then the first game again
	const std::string other = Play( 2, 2, 0, 8, 20 );
	EXPECT_FALSE( other.empty() );
	const std::string again = Play( 2, 3, 0, 7, 30 );
	EXPECT_EQ( again, first ) << "state of the earlier games reached the later one";
}

} // namespace
