// The campaign's second mission in a headless game: the raiders are the computer player's only units and guard
// their camp; the objective stands at once; beating them wins, losing the hall loses; the script's section
// written mid-mission reads back into the library loaded afresh.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "buildings/BuildingManager.h"
#include "hud/Objectives.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/CrossingLevel.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "app/ObjectHandle.h"

namespace {

constexpr int	   CROSSING = 7410, RAIDERS = 7411;
constexpr uint32_t MAX_STEPS = 300;
constexpr uint32_t COMPUTER = 1, RAIDER_COUNT = 4, RAIDER_TYPE = 5;

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

class CrossingMissionTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_crossing_mission_" );
		std::filesystem::create_directories( data / "Scripts" );
		std::filesystem::copy_file( QZ_CROSSING_MISSION, data / "Scripts" / "CrossingMission_Demo.so" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = CROSSING_LEVEL_NAME;
		o.script = "CrossingMission";
		o.players = 2;
		o.unitsPerPlayer = 0;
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

	template <typename F>
	bool StepUntil( F done ) {
		while ( !done() ) {
			if ( game.GetStepNumber() >= MAX_STEPS || !game.Step() ) {
				return false;
			}
		}
		return true;
	}
	bool Started() {
		return StepUntil( [] { return g_Objectives.FindObjective( CROSSING ) != nullptr; } );
	}

	static std::vector<Unit *> ComputerUnits() {
		std::vector<Unit *> out;
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			if ( u->GetPlayer() == static_cast<int32_t>( COMPUTER ) && !u->IsDeadOrIncapacitated() && u->isAmbient == 0 ) {
				out.push_back( u );
			}
		}
		return out;
	}
	std::vector<uint8_t> SaveScripts() {
		char path[64];
		std::snprintf( path, sizeof( path ), "crossing_mission_%d.bin", static_cast<int>( getpid() ) );
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( Name( path ) ) );
		EXPECT_TRUE( g_ScriptManager.Save( file ) );
		EXPECT_TRUE( file.Close() );
		std::ifstream		 in( path, std::ios::binary );
		std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		std::remove( path );
		return bytes;
	}

	HeadlessGame game;
};

TEST_F( CrossingMissionTest, TheRaidersHoldTheirCampAndBeatingThemWins ) {
	ASSERT_TRUE( Started() ) << "the objective stands within the first steps";
	const Objective *crossing = g_Objectives.FindObjective( CROSSING );
	ASSERT_EQ( crossing->childCount, 1u );
	EXPECT_EQ( crossing->children[0]->id, RAIDERS );
	EXPECT_FLOAT_EQ( crossing->location.x, SAMPLE_WAVE_SPAWN_X );
	const std::vector<Unit *> raiders = ComputerUnits();
	ASSERT_EQ( raiders.size(), RAIDER_COUNT ) << "the level brings no units of the computer player";
	for ( const Unit *u : raiders ) {
		EXPECT_EQ( u->GetUnitType(), static_cast<int32_t>( RAIDER_TYPE ) );
		EXPECT_LT( std::hypot( u->position.x - SAMPLE_WAVE_SPAWN_X, u->position.y - SAMPLE_WAVE_SPAWN_Y ), 12.0f ) << "at their camp";
	}
	EXPECT_FALSE( Mission()->IsAIBuildingEnabled( COMPUTER ) );
	EXPECT_FALSE( Mission()->IsAITrainingEnabled( COMPUTER ) );
	// a while later they still stand at the camp, and the game goes on without its own end check
	for ( int i = 0; i < 100; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_FALSE( g_TurnController.gameOver );
	for ( const Unit *u : raiders ) {
		EXPECT_LT( std::hypot( u->position.x - SAMPLE_WAVE_SPAWN_X, u->position.y - SAMPLE_WAVE_SPAWN_Y ), 12.0f ) << "guarding";
	}

	// one beaten: not yet; the rest end it in victory with the objective complete
	Mission()->UnitKill( static_cast<unsigned int>( raiders[0]->GetHandle() ) );
	ASSERT_TRUE( StepUntil( [&] { return Mission()->GetScriptStatus() == 1; } ) ) << "the script counted it";
	for ( int i = 0; i < 5; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_FALSE( g_TurnController.gameOver );
	EXPECT_EQ( Mission()->GetScriptStatus(), 1 );
	Mission()->KillAllUnitsForPlayer( COMPUTER );
	ASSERT_TRUE( StepUntil( [] { return g_TurnController.gameOver; } ) );
	EXPECT_EQ( g_TurnController.localResult, 0 ) << "won";
	EXPECT_EQ( g_Objectives.FindObjective( RAIDERS )->complete, 1 );
	EXPECT_EQ( g_Objectives.FindObjective( CROSSING )->complete, 1 );
	EXPECT_EQ( Mission()->GetScriptStatus(), static_cast<int>( RAIDER_COUNT ) );
}

TEST_F( CrossingMissionTest, LosingTheHallLosesTheMission ) {
	ASSERT_TRUE( Started() );
	unsigned int hall = 0xFFFFFFFFu;
	Mission()->GetObjectID( Name( "HALL_1" ), hall );
	ASSERT_NE( g_BuildingManager.Resolve( ObjectHandle( hall ) ), nullptr ) << "the level keeps the named hall";
	Mission()->BuildingDeleteBuilding( hall );
	ASSERT_TRUE( StepUntil( [] { return g_TurnController.gameOver; } ) );
	EXPECT_EQ( g_TurnController.localResult, 1 ) << "lost";
}

TEST_F( CrossingMissionTest, TheSectionWrittenMidMissionReadsBackIntoAFreshLibrary ) {
	ASSERT_TRUE( Started() );
	Mission()->UnitKill( static_cast<unsigned int>( ComputerUnits()[0]->GetHandle() ) );
	ASSERT_TRUE( StepUntil( [&] { return Mission()->GetScriptStatus() == 1; } ) );
	ASSERT_TRUE( StepUntil( [] { return g_ScriptThreadScheduler.GetParkedCount() == 0; } ) );
	const std::vector<uint8_t> saved = SaveScripts();

	g_ScriptManager.Reset();
	g_ScriptThreadScheduler.ResetForNewGame();
	ASSERT_NE( g_ScriptManager.LoadScript( Name( "CrossingMission" ), false ), nullptr );
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( saved.data(), static_cast<unsigned int>( saved.size() ), false ) );
	ASSERT_TRUE( g_ScriptManager.Load( file, ScriptManager::SECTION_VERSION ) );
	EXPECT_EQ( SaveScripts(), saved );
	// the loaded script still counts the raiders killed before the save: the last three win
	Mission()->KillAllUnitsForPlayer( COMPUTER );
	ASSERT_TRUE( StepUntil( [] { return g_TurnController.gameOver; } ) );
	EXPECT_EQ( g_TurnController.localResult, 0 );
}

} // namespace
