// The sample mission as a player meets it, in a headless game: the opening cut-scene, the objectives it sets,
// a skip that cuts the cut-scene short, and the victory once the wave and the war party are beaten (the test
// removes them in the player's place).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/GameClock.h"
#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "base/Q_File.h"
#include "hud/Objectives.h"
#include "hud/ScriptCamera.h"
#include "powers/BattleGearManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptGroupTable.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "terrain/WeatherSystem.h"
#include "units/ScriptUnitGenerators.h"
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

	static uint32_t			   EnemyUnits() { return g_UnitManager.CountLivingPlayerUnits( 1 ); }
	// The living units of player 0 of a type.
	static std::vector<Unit *> PlayerUnits( uint32_t type ) {
		std::vector<Unit *> out;
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			if ( u->GetPlayer() == 0 && u->GetUnitType() == static_cast<int32_t>( type ) && !u->IsDeadOrIncapacitated() ) {
				out.push_back( u );
			}
		}
		return out;
	}
	static uint32_t ActiveGenerators() {
		int32_t ids[NUM_UNIT_GENERATORS];
		return GetActiveUnitGenerators( ids );
	}
	std::vector<uint8_t> SaveScripts() {
		char path[64];
		std::snprintf( path, sizeof( path ), "sample_mission_%d.bin", static_cast<int>( getpid() ) );
		Q_String name;
		name.AssignNarrow( path );
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( name ) );
		EXPECT_TRUE( g_ScriptManager.Save( file ) );
		EXPECT_TRUE( file.Close() );
		std::ifstream		 in( path, std::ios::binary );
		std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		std::remove( path );
		return bytes;
	}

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

	// the reinforcements marched to the gate as a group, the champion with the Stone Skin
	ASSERT_TRUE( StepUntil( [&] { return g_ScriptThreadScheduler.GetParkedCount() == 0; } ) ) << "the first of them arrived";
	EXPECT_EQ( Mission()->GetUnitGroupCount(), 3u );
	const std::vector<Unit *> heroes = PlayerUnits( 3 );
	ASSERT_FALSE( heroes.empty() );
	EXPECT_NE( g_BattleGearManager.FindUnitGear( heroes.back(), 13 ), nullptr );

	// the computer player's own soldiers do not count; the wave (4), then the war party (3), each removed once
	// all of it is there
	BattleScriptInterface *mission = Mission();
	mission->KillAllUnitsForPlayer( 1 );
	ASSERT_TRUE( StepUntil( [&] { return EnemyUnits() == 0; } ) );
	for ( auto [objective, size] : { std::pair{ WAVE, 4u }, std::pair{ WAR_PARTY, 3u } } ) {
		ASSERT_TRUE( StepUntil( [&] { return EnemyUnits() == size; } ) ) << objective << " came";
		EXPECT_EQ( g_Objectives.FindObjective( objective )->complete, 0 );
		ASSERT_EQ( g_ScriptGroups.groupCount, 1u ) << objective << ": the attackers are a script group";
		EXPECT_EQ( g_ScriptGroups.groups[0].memberCount, size );
		if ( objective == WAR_PARTY ) {
			EXPECT_EQ( ActiveGenerators(), 1u ) << "the brutes' generator runs with the war party";
			EXPECT_EQ( g_WeatherSystem.GetTargetHumidity(), std::min( 90.0f, g_WeatherSystem.GetMaxHumidity() ) ) << "rain";
		}
		mission->KillAllUnitsForPlayer( 1 );
		ASSERT_TRUE( StepUntil( [&] { return g_Objectives.FindObjective( objective )->complete != 0; } ) ) << objective;
		if ( objective == WAVE ) {
			EXPECT_EQ( g_ScriptManager.GetCountdownState(), ScriptManager::COUNTDOWN_RUNNING ) << "the countdown to the war party";
		}
	}
	EXPECT_EQ( ActiveGenerators(), 0u ) << "gone with the war party";
	EXPECT_EQ( g_ScriptGroups.groupCount, 0u );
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

// The scripts' section written with the war party out reads back into the library loaded afresh (without
// Setup) and writes the same bytes: the groups, the unit group and the mission's phase with them.
TEST_F( SampleMissionTest, TheSectionWrittenMidMissionReadsBackIntoAFreshLibrary ) {
	ASSERT_TRUE( StepUntil( [&] { return g_Objectives.FindObjective( HOLD_GATE ) != nullptr; } ) );
	ASSERT_TRUE( StepUntil( [&] { return g_ScriptGroups.groupCount == 1 && g_ScriptGroups.groups[0].memberCount == 4; } ) ) << "the wave came";
	ASSERT_TRUE( StepUntil( [&] { return g_ScriptThreadScheduler.GetParkedCount() == 0; } ) );
	const std::vector<uint8_t> saved = SaveScripts();
	const ScriptGroupTable	   groups = g_ScriptGroups;

	g_ScriptManager.Reset();
	g_ScriptThreadScheduler.ResetForNewGame();
	ResetScriptGroups();
	Q_String name;
	name.AssignNarrow( "SampleMission" );
	ASSERT_NE( g_ScriptManager.LoadScript( name, false ), nullptr );
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( saved.data(), static_cast<unsigned int>( saved.size() ), false ) );
	ASSERT_TRUE( g_ScriptManager.Load( file, ScriptManager::SECTION_VERSION ) );
	EXPECT_EQ( g_ScriptGroups.groupCount, groups.groupCount );
	EXPECT_EQ( g_ScriptGroups.idCounter, groups.idCounter );
	EXPECT_EQ( Mission()->GetUnitGroupCount(), 3u );
	EXPECT_EQ( SaveScripts(), saved );
}

} // namespace
