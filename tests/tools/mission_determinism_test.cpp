// The sample mission in the headless game: its library runs in the step (its countdown re-registered every
// 10 s), and the game with it, recorded twice and played back from its replay, gives the same state hash
// after every step; a player's skip command joins the game in the same step in the recording and in its
// playback.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_Engine.h"
#include "net/CommandServices.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"

namespace {

constexpr uint32_t STEPS = 230;
constexpr uint32_t SKIP_STEP = 50;

// The script inputs the game took, by the step they were taken in.
bool ( *s_RunScriptInput )( int32_t, uint8_t, int32_t, float, float, float ) = nullptr;
uint32_t			  s_Step = 0;
std::vector<uint32_t> s_SkipSteps;

bool CountScriptInput( int32_t sender, uint8_t kind, int32_t value, float x, float y, float z ) {
	const bool taken = s_RunScriptInput( sender, kind, value, x, y, z );
	if ( taken ) {
		s_SkipSteps.push_back( s_Step );
	}
	return taken;
}

class MissionDeterminismTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_mission_data_" );
		std::filesystem::create_directories( data / "Scripts" );
		std::filesystem::copy_file( QZ_SAMPLE_MISSION, data / "Scripts" / "SampleMission_Demo.so" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	struct Played {
		std::vector<uint64_t> hashes;
		std::vector<int32_t>  status; // the mission's count after each step
		std::vector<uint32_t> skips;
	};

	static Played Play( const std::string &script, const std::string &record, const std::string &play ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.script = script;
		o.players = 2;
		o.unitsPerPlayer = 3;
		o.seed = 11;
		o.recordReplay = record;
		o.playReplay = play;
		o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
		Played		 out;
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( o, error ) ) {
			ADD_FAILURE() << error;
			return out;
		}
		s_RunScriptInput = g_CommandServices.runScriptInput;
		g_CommandServices.runScriptInput = s_RunScriptInput != nullptr ? CountScriptInput : nullptr;
		s_SkipSteps.clear();
		std::vector<RunnerCommand> commands;
		if ( play.empty() ) {
			commands = GenerateRunnerCommands( 11, 3, STEPS );
			commands.push_back( { SKIP_STEP, RUNNER_SCRIPT_INPUT, RUNNER_QUEUE, 0, 0, 0.0f, 0.0f } );
		}
		for ( uint32_t done = 0; done < STEPS && ( s_Step = done, game.Step() ); done++ ) {
			out.hashes.push_back( game.GetStateHash() );
			const BattleScriptInterface *s = g_ScriptManager.GetScriptByIndex( 0 );
			out.status.push_back( s != nullptr ? s->GetScriptStatus() : -2 );
			for ( const RunnerCommand &c : commands ) {
				if ( c.step == game.GetStepNumber() ) {
					game.WriteCommand( c );
				}
			}
		}
		out.skips = s_SkipSteps;
		if ( g_CommandServices.runScriptInput == CountScriptInput ) {
			g_CommandServices.runScriptInput = s_RunScriptInput;
		}
		game.Stop();
		return out;
	}
};

TEST_F( MissionDeterminismTest, TheMissionRunsAlikeTwiceAndInItsReplay ) {
	const std::string replay = ( std::filesystem::temp_directory_path() / ( "qz_mission_" + std::to_string( std::random_device{}() ) + ".rpl" ) ).string();
	const Played	  first = Play( "SampleMission", replay, "" );
	ASSERT_EQ( first.hashes.size(), STEPS );
	EXPECT_EQ( first.status.front(), 0 );
	EXPECT_EQ( first.status.back(), 2 ) << "two countdowns of 10 s ended in 23 s";
	ASSERT_EQ( first.skips.size(), 1u ) << "the skip command was taken";
	const Played second = Play( "SampleMission", "", "" );
	EXPECT_EQ( second.hashes, first.hashes );
	const Played played = Play( "", "", replay );
	std::remove( replay.c_str() );
	EXPECT_EQ( played.status, first.status ) << "the replay loads the recorded game's script";
	EXPECT_EQ( played.hashes, first.hashes );
	EXPECT_EQ( played.skips, first.skips ) << "the skip is taken in the same step in the playback";
	const Played without = Play( "", "", "" );
	ASSERT_EQ( without.hashes.size(), STEPS );
	EXPECT_NE( without.hashes.back(), first.hashes.back() ) << "the mission's state is in the hash";
}

} // namespace
