// The sample mission as a player meets it, in a headless game: the opening cut-scene, the objectives it sets,
// a skip that cuts the cut-scene short, the computer player's war party at 90 s, the victory once the wave and
// the war party are beaten (the test removes them in the player's place), and the defeat when the hall falls.

#include <gtest/gtest.h>

#include "tests/script/game/MissionGameFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/warparty/WarParty.h"
#include "app/GameClock.h"
#include "app/TurnController.h"
#include "base/Q_String.h"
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
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/ProductionRequirements.h"
#include "world/PlayerManager.h"
#include "script/ScriptEvent.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

namespace {

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

constexpr int	   HOLD_GATE = 7400, WAVE = 7401, WAR_PARTY = 7402;
constexpr uint32_t MAX_STEPS = 1300; // 130 s of game time
constexpr uint32_t WAR_PARTY_STEP = 900;
constexpr uint32_t COMPUTER = 1;

class SampleMissionTest : public MissionGameTest {
protected:
	static void SetUpTestSuite() { BuildData( "qz_sample_mission_", QZ_SAMPLE_MISSION, "SampleMission" ); }
	void		SetUp() override { ASSERT_NO_FATAL_FAILURE( StartGame( SAMPLE_LEVEL_NAME, "SampleMission", 3, MAX_STEPS ) ); }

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
	// the barracks trains from the start: 400 food and 300 ore, the costs of six swordsmen (60 and 20 each) and
	// more, less what the game's generated commands spent
	const Player *local = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( local, nullptr );
	EXPECT_GE( local->food, 360u );
	EXPECT_GE( local->ore, 120u );
	EXPECT_TRUE( CanTrainUnit( 1, 0 ) ) << "the swordsman";

	// the reinforcements marched to the gate as a group, the champion with the Stone Skin
	ASSERT_TRUE( StepUntil( [&] { return g_ScriptThreadScheduler.GetParkedCount() == 0; } ) ) << "the first of them arrived";
	EXPECT_EQ( Mission()->GetUnitGroupCount(), 3u );
	const std::vector<Unit *> heroes = PlayerUnits( 3 );
	ASSERT_FALSE( heroes.empty() );
	EXPECT_NE( g_BattleGearManager.FindUnitGear( heroes.back(), 13 ), nullptr );

	// the computer player's own soldiers do not count: the wave (4) comes at 20 s; once it is removed, the war
	// party comes at 90 s with four new soldiers (no survivors of the wave to take); each is a script group
	BattleScriptInterface *mission = Mission();
	mission->KillAllUnitsForPlayer( COMPUTER );
	ASSERT_TRUE( StepUntil( [&] { return EnemyUnits() == 0; } ) );
	ASSERT_TRUE( StepUntil( [&] { return EnemyUnits() == 4u; } ) ) << "the wave came";
	EXPECT_EQ( g_Objectives.FindObjective( WAVE )->complete, 0 );
	ASSERT_EQ( g_ScriptGroups.groupCount, 1u ) << "the wave is a script group";
	EXPECT_EQ( g_ScriptGroups.groups[0].memberCount, 4u );
	mission->KillAllUnitsForPlayer( COMPUTER );
	ASSERT_TRUE( StepUntil( [&] { return g_Objectives.FindObjective( WAVE )->complete != 0; } ) );
	EXPECT_EQ( g_ScriptManager.GetCountdownState(), ScriptManager::COUNTDOWN_RUNNING ) << "the countdown to the war party";
	ASSERT_TRUE( StepUntil( [&] { return EnemyUnits() == 4u; } ) ) << "the war party came";
	EXPECT_GE( game.GetStepNumber(), WAR_PARTY_STEP );
	EXPECT_EQ( g_Objectives.FindObjective( WAR_PARTY )->complete, 0 );
	ASSERT_EQ( g_ScriptGroups.groupCount, 1u ) << "the war party is a script group";
	EXPECT_EQ( g_ScriptGroups.groups[0].memberCount, 4u );
	EXPECT_EQ( ActiveGenerators(), 1u ) << "the brutes' generator runs with the war party";
	EXPECT_EQ( g_WeatherSystem.GetTargetHumidity(), std::min( 90.0f, g_WeatherSystem.GetMaxHumidity() ) ) << "rain";
	mission->KillAllUnitsForPlayer( COMPUTER );
	ASSERT_TRUE( StepUntil( [&] { return g_Objectives.FindObjective( WAR_PARTY )->complete != 0; } ) ) << "the war party beaten";
	EXPECT_EQ( ActiveGenerators(), 0u ) << "gone with the war party";
	EXPECT_EQ( g_ScriptGroups.groupCount, 0u );
	ASSERT_TRUE( StepUntil( [&] { return g_TurnController.gameOver; } ) );
	EXPECT_EQ( g_TurnController.localResult, 0 ) << "won";
	EXPECT_EQ( g_Objectives.FindObjective( HOLD_GATE )->complete, 1 ) << "the last child completed the main objective";
}

TEST_F( SampleMissionTest, TheComputerPlayerBuildsNothingAndItsWarPartyMarchesOnTheGate ) {
	ASSERT_TRUE( StepUntil( [&] { return Mission() != nullptr; } ) );
	BattleScriptInterface *mission = Mission();
	EXPECT_FALSE( mission->IsAIBuildingEnabled( COMPUTER ) );
	EXPECT_FALSE( mission->IsAITrainingEnabled( COMPUTER ) );
	EXPECT_TRUE( mission->IsAIFightingEnabled( COMPUTER ) );
	EXPECT_EQ( g_BuildingManager.GetAIBuildingLimit( static_cast<int32_t>( COMPUTER ), 7 ), 1u ) << "the towers capped";
	unsigned int vein = 0xFFFFFFFFu;
	mission->GetObjectID( Name( "VEIN_1" ), vein );
	Object *o = g_ObjectManager.Resolve( ObjectHandle( vein ) );
	ASSERT_NE( o, nullptr ) << "the level names its free ore vein";
	o->SetContainedResource( 100.0f );
	// the cut-scene's event call, then the wait for the reinforcements' arrival, hold the countdown back
	ASSERT_TRUE( StepUntil( [&] { return game.GetStepNumber() >= 160 && g_ScriptThreadScheduler.GetParkedCount() == 0; } ) );
	ASSERT_TRUE( StepUntil( [&] { return o->GetContainedResource() == 2000.0f; } ) ) << "refilled at the countdown";
	EXPECT_LT( game.GetStepNumber(), WAR_PARTY_STEP );
	const uint32_t buildings = g_BuildingManager.GetPlayerBuildingCount( static_cast<int32_t>( COMPUTER ) );

	ComputerPlayer *computer = g_ComputerOpponentManager.FindAIPlayer( static_cast<int32_t>( COMPUTER ) );
	ASSERT_NE( computer, nullptr );
	const WarParty *party = nullptr;
	ASSERT_TRUE( StepUntil( [&] {
		for ( const WarParty *p : computer->GetWarParties().GetActiveList() ) {
			if ( p->GetMission().purpose == 2 && p->IsLaunched() ) {
				party = p;
			}
		}
		return party != nullptr;
	} ) )
		<< "the script's war party was launched";
	EXPECT_GE( game.GetStepNumber(), WAR_PARTY_STEP );
	uint32_t members = 0;
	party->GetNumUnits( members );
	EXPECT_GE( members, 4u ) << "four new soldiers and the wave's survivors";
	EXPECT_LE( members, 8u );

	// the members march on the gate: their mean distance shrinks within 20 s
	const auto distance = [&] {
		float	 sum = 0.0f;
		uint32_t n = 0;
		for ( const WarPartyUnitRequest &r : party->GetRequests() ) {
			if ( const Unit *u = WarParty::GetLiveUnit( r ) ) {
				sum += std::hypot( u->position.x - SAMPLE_BASE_GATE_X, u->position.y - SAMPLE_BASE_GATE_Y );
				n++;
			}
		}
		return n != 0 ? sum / static_cast<float>( n ) : -1.0f;
	};
	const float before = distance();
	ASSERT_GT( before, 0.0f );
	const uint32_t until = game.GetStepNumber() + 200;
	ASSERT_TRUE( StepUntil( [&] { return game.GetStepNumber() >= until; } ) );
	EXPECT_LT( distance(), before - 10.0f ) << "the war party moves toward BaseGate";
	EXPECT_EQ( g_BuildingManager.GetPlayerBuildingCount( static_cast<int32_t>( COMPUTER ) ), buildings ) << "the computer player built nothing";
}

TEST_F( SampleMissionTest, LosingTheHallLosesTheMission ) {
	ASSERT_TRUE( StepUntil( [&] { return Mission() != nullptr && !Mission()->GetEvents().empty(); } ) );
	unsigned int hall = 0xFFFFFFFFu;
	Mission()->GetObjectID( Name( "HALL_1" ), hall );
	ASSERT_NE( g_BuildingManager.Resolve( ObjectHandle( hall ) ), nullptr );
	const uint32_t lost = game.GetStepNumber();
	Mission()->BuildingDeleteBuilding( hall );
	ASSERT_TRUE( StepUntil( [&] { return g_TurnController.gameOver; } ) );
	EXPECT_LE( game.GetStepNumber() - lost, 3u ) << "the building event fires at the next pass";
	EXPECT_EQ( g_TurnController.localResult, 1 ) << "lost";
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
	const std::vector<uint8_t> saved = SaveScripts( "sample_mission" );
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
	EXPECT_EQ( SaveScripts( "sample_mission" ), saved );
}

} // namespace
