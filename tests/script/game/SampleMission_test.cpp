// The sample mission as a player meets it, in a headless game: the opening cut-scene, the objectives it sets,
// a skip that cuts the cut-scene short, and the victory once the wave and the war party are beaten (the test
// removes them in the player's place).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "app/GameClock.h"
#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "hud/Objectives.h"
#include "hud/ScriptCamera.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/UnitManagerClass.h"

namespace {

constexpr int	   HOLD_GATE = 7400, WAVE = 7401, WAR_PARTY = 7402;
constexpr uint32_t MAX_STEPS = 1200; // 120 s of game time

class SampleMissionTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_sample_mission_" );
		std::filesystem::create_directories( data / "Scripts" );
		std::filesystem::copy_file( QZ_SAMPLE_MISSION, data / "Scripts" / "SampleMission_Demo.so" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.script = "SampleMission";
		o.players = 2;
		o.unitsPerPlayer = 3;
		o.seed = 11;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		g_TurnController.gameOver = false;
	}
	void TearDown() override {
		game.Stop();
		g_TurnController.gameOver = false;
	}

	BattleScriptInterface *Mission() const { return g_ScriptManager.GetScriptByIndex( 0 ); }

	// Steps until the condition holds, at most until MAX_STEPS steps have run.
	template <typename F>
	bool StepUntil( F done ) {
		while ( !done() ) {
			if ( game.GetStepNumber() >= MAX_STEPS || !game.Step() ) {
				return false;
			}
		}
		return true;
	}

	static uint32_t EnemyUnits() { return g_UnitManager.CountLivingPlayerUnits( 1 ); }

	HeadlessGame game;
};

TEST_F( SampleMissionTest, TheCutSceneLeadsToTheObjectivesAndBeatingBothAttacksWins ) {
	ASSERT_TRUE( StepUntil( [&] { return Mission() != nullptr && Mission()->IsCinematicMode(); } ) ) << "the cut-scene began";
	EXPECT_TRUE( Mission()->IsScriptCameraActive() );
	EXPECT_TRUE( g_ScriptCamera.IsEnabled() );
	EXPECT_EQ( g_Objectives.FindObjective( HOLD_GATE ), nullptr ) << "no objectives before the cut-scene ends";
	ASSERT_TRUE( StepUntil( [&] { return g_Objectives.FindObjective( HOLD_GATE ) != nullptr; } ) );
	EXPECT_GE( g_GameClock.GetGameTime(), 13000u ) << "4.5 s in, the 6 s flight, 2.5 s out";
	EXPECT_FALSE( Mission()->IsScriptCameraActive() );
	const Objective *hold = g_Objectives.FindObjective( HOLD_GATE );
	ASSERT_EQ( hold->childCount, 2u );
	EXPECT_EQ( hold->children[0]->id, WAVE );
	EXPECT_EQ( hold->children[1]->id, WAR_PARTY );
	EXPECT_FLOAT_EQ( hold->location.x, SAMPLE_BASE_GATE_X );

	// the computer player's own soldiers do not count; the wave (4), then the war party (3), each removed once
	// all of it is there
	BattleScriptInterface *mission = Mission();
	mission->KillAllUnitsForPlayer( 1 );
	ASSERT_TRUE( StepUntil( [&] { return EnemyUnits() == 0; } ) );
	for ( auto [objective, size] : { std::pair{ WAVE, 4u }, std::pair{ WAR_PARTY, 3u } } ) {
		ASSERT_TRUE( StepUntil( [&] { return EnemyUnits() == size; } ) ) << objective << " came";
		EXPECT_EQ( g_Objectives.FindObjective( objective )->complete, 0 );
		mission->KillAllUnitsForPlayer( 1 );
		ASSERT_TRUE( StepUntil( [&] { return g_Objectives.FindObjective( objective )->complete != 0; } ) ) << objective;
	}
	ASSERT_TRUE( StepUntil( [&] { return g_TurnController.gameOver; } ) );
	EXPECT_EQ( g_TurnController.localResult, 0 ) << "won";
	EXPECT_EQ( g_Objectives.FindObjective( HOLD_GATE )->complete, 1 ) << "the last child completed the main objective";
}

TEST_F( SampleMissionTest, ASkipCutsTheCutSceneShortInOneStep ) {
	ASSERT_TRUE( StepUntil( [&] { return Mission() != nullptr && Mission()->IsCinematicMode(); } ) );
	game.WriteCommand( { game.GetStepNumber(), RUNNER_SCRIPT_INPUT, RUNNER_QUEUE, 0, 0, 0.0f, 0.0f } );
	const uint32_t sent = game.GetStepNumber();
	ASSERT_TRUE( StepUntil( [&] { return g_Objectives.FindObjective( HOLD_GATE ) != nullptr; } ) );
	EXPECT_LE( game.GetStepNumber() - sent, 10u ) << "the skip is taken with the command's turn, then runs the rest at once";
	EXPECT_LT( g_GameClock.GetGameTime(), 13000u );
	EXPECT_FALSE( Mission()->IsScriptCameraActive() );
	EXPECT_FALSE( Mission()->AreAlliancesSaved() ) << "the alliances came back";
}

} // namespace
