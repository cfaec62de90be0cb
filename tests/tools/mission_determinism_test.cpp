// The sample mission in the headless game: its library runs in the step (its countdown re-registered every
// 10 s; at 20 s a wave of four soldiers of the computer player walks from "WaveSpawn" to "BaseGate" and attacks
// the hall "HALL_1"), and the game with it, recorded twice and played back from its replay, gives the same
// state hash after every step; a player's skip command joins the game in the same step in the recording and
// in its playback.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_Engine.h"
#include "net/CommandServices.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

namespace {

constexpr uint32_t STEPS = 600;
constexpr uint32_t WAVE_STEP = 200;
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
		std::vector<uint32_t> scripted;		 // the computer player's units under a script's order after each step
		uint32_t			  attacking = 0; // the most of the wave's units past the gate attacking the hall in one step
		std::string			  wave;			 // at the end: where the wave's units stand and what they do
	};

	static std::string DescribeWave() {
		std::string out;
		Unit	   *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 1, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 1, &it ) ) {
			UnitState *state = GetUnitState( u );
			if ( state != nullptr && state->IsScripted() ) {
				out += " (" + std::to_string( u->position.x ) + ", " + std::to_string( u->position.y ) + ") order " +
					   std::to_string( state->GetCurrentOrderType() ) + " suborder " + std::to_string( state->GetCurrentSuborderType() );
			}
		}
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			if ( u->position.Distance2D( Q_Vector( SAMPLE_BASE_GATE_X, SAMPLE_BASE_GATE_Y, 0.0f ) ) < 4.0f ) {
				out += " near: player " + std::to_string( u->GetPlayer() ) + " type " + std::to_string( u->GetUnitType() ) + " (" +
					   std::to_string( u->position.x ) + ", " + std::to_string( u->position.y ) + ") path " + std::to_string( u->path != nullptr );
			}
		}
		return out;
	}

	static uint32_t CountScriptedUnits( bool attacking ) {
		uint32_t n = 0;
		Unit	*it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 1, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 1, &it ) ) {
			UnitState *state = GetUnitState( u );
			if ( state == nullptr || u->IsDeadOrIncapacitated() || !state->IsScripted() ) {
				if ( attacking && state != nullptr && u->GetUnitType() == 5 && state->HasOrderOfType( UNITORDER_ATTACK_BUILDING ) ) {
					std::fprintf( stderr, "type 5 with attack: order %d scripted %d\n", state->GetCurrentOrderType(), state->IsScripted() );
				}
				continue;
			}
			if ( !attacking ) {
				n++;
			} else if ( state->GetCurrentOrderType() == UNITORDER_ATTACK_BUILDING ) {
				n++;
			}
		}
		return n;
	}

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
			out.scripted.push_back( CountScriptedUnits( false ) );
			out.attacking = std::max( out.attacking, CountScriptedUnits( true ) );
			for ( const RunnerCommand &c : commands ) {
				if ( c.step == game.GetStepNumber() ) {
					game.WriteCommand( c );
				}
			}
		}
		out.skips = s_SkipSteps;
		out.wave = DescribeWave();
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
	EXPECT_GE( first.status.back() % 1000, 2 ) << "countdowns of 10 s ended in 60 s";
	// the wave: nothing of the script's before 20 s, four soldiers from then on, past the gate attacking the hall
	EXPECT_EQ( first.scripted[WAVE_STEP - 10], 0u );
	EXPECT_EQ( first.scripted[WAVE_STEP + 5], 4u ) << "the wave spawns at 20 s";
	EXPECT_GT( first.attacking, 0u ) << "the wave passed the gate and attacks the hall (status " << first.status.back() << "):" << first.wave;
	ASSERT_EQ( first.skips.size(), 1u ) << "the skip command was taken";
	const Played second = Play( "SampleMission", "", "" );
	EXPECT_EQ( second.hashes, first.hashes );
	const Played played = Play( "", "", replay );
	std::remove( replay.c_str() );
	EXPECT_EQ( played.status, first.status ) << "the replay loads the recorded game's script";
	EXPECT_EQ( played.hashes, first.hashes );
	EXPECT_EQ( played.scripted, first.scripted );
	EXPECT_EQ( played.skips, first.skips ) << "the skip is taken in the same step in the playback";
	const Played without = Play( "", "", "" );
	ASSERT_EQ( without.hashes.size(), STEPS );
	EXPECT_NE( without.hashes.back(), first.hashes.back() ) << "the mission's state is in the hash";
}

} // namespace
