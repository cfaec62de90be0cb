// The campaign's second mission in a headless game: the raiders are the computer player's only units and guard
// their camp; the objective stands at once; beating them wins, losing the hall loses; the script's section
// written mid-mission reads back into the library loaded afresh.

#include <gtest/gtest.h>

#include "tests/script/game/MissionGameFixture.h"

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

// Plays the campaign's crossing level in short headless games and checks how the mission script
// reacts to events on the map. A test waits until the script has set its objective, acts on the
// world through the script's own interface, then steps until a global manager shows the result.
// Because the fixture's stepping gives up at the step limit, a result that does not arrive fails
// the test instead of hanging it. The data set is shared by the suite, but each test starts its
// own game.
constexpr int	   CROSSING = 7410, RAIDERS = 7411;
constexpr uint32_t MAX_STEPS = 300;
constexpr uint32_t COMPUTER = 1, RAIDER_COUNT = 4, RAIDER_TYPE = 5;

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

class CrossingMissionTest : public MissionGameTest {
protected:
	static void SetUpTestSuite() { BuildData( "qz_crossing_mission_", QZ_CROSSING_MISSION, "CrossingMission" ); }
	// Zero generated units per player keeps strangers out of the raider count. The wrapper is
	// needed because a failed ASSERT inside StartGame leaves only StartGame, not SetUp.
	void		SetUp() override { ASSERT_NO_FATAL_FAILURE( StartGame( CROSSING_LEVEL_NAME, "CrossingMission", 0, MAX_STEPS ) ); }
	bool		Started() {
			   return StepUntil( [] { return g_Objectives.FindObjective( CROSSING ) != nullptr; } );
	}

	static std::vector<Unit *> ComputerUnits() {
		std::vector<Unit *> out;
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			// Dying units still stand in the active list, so they are left out here together with
			// ambient ones; what remains is what the raider count is compared with.
			if ( u->GetPlayer() == static_cast<int32_t>( COMPUTER ) && !u->IsDeadOrIncapacitated() && u->isAmbient == 0 ) {
				out.push_back( u );
			}
		}
		return out;
	}
};

TEST_F( CrossingMissionTest, TheRaidersHoldTheirCampAndBeatingThemWins ) {
	ASSERT_TRUE( Started() ) << "the objective stands within the first steps";
	const Objective *crossing = g_Objectives.FindObjective( CROSSING );
	ASSERT_EQ( crossing->childCount, 1u );
	EXPECT_EQ( crossing->children[0]->id, RAIDERS );
	EXPECT_FLOAT_EQ( crossing->location.x, SAMPLE_WAVE_SPAWN_X );
	const std::vector<Unit *> raiders = ComputerUnits();
	// An ASSERT, because raiders[0] is read further down and must exist.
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
	// The pointers taken before the 100 steps are read again, which holds only while no raider has
	// been removed in between.
	for ( const Unit *u : raiders ) {
		EXPECT_LT( std::hypot( u->position.x - SAMPLE_WAVE_SPAWN_X, u->position.y - SAMPLE_WAVE_SPAWN_Y ), 12.0f ) << "guarding";
	}

	// one beaten: not yet; the rest end it in victory with the objective complete
	Mission()->UnitKill( static_cast<unsigned int>( raiders[0]->GetHandle() ) );
	ASSERT_TRUE( StepUntil( [&] { return Mission()->GetScriptStatus() == 1; } ) ) << "the script counted it";
	// Five more steps give a victory declared too early the time to show itself.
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
	// The script's status serves as its count of beaten raiders: 1 after the single kill, 4 once
	// the other three are gone.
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
	// The section is written only once no script call is parked, so the bytes describe a script at
	// rest.
	ASSERT_TRUE( StepUntil( [] { return g_ScriptThreadScheduler.GetParkedCount() == 0; } ) );
	const std::vector<uint8_t> saved = SaveScripts( "crossing_mission" );

	// The order matters: the old state is dropped first, then the library is loaded, and only then
	// is there a script for the saved section to be read into.
	g_ScriptManager.Reset();
	g_ScriptThreadScheduler.ResetForNewGame();
	ASSERT_NE( g_ScriptManager.LoadScript( Name( "CrossingMission" ), false ), nullptr );
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( saved.data(), static_cast<unsigned int>( saved.size() ), false ) );
	ASSERT_TRUE( g_ScriptManager.Load( file, ScriptManager::SECTION_VERSION ) );
	// Writing the section again straight after loading must give the same bytes, before any step
	// can change the state.
	EXPECT_EQ( SaveScripts( "crossing_mission" ), saved );
	// the loaded script still counts the raiders killed before the save: the last three win
	Mission()->KillAllUnitsForPlayer( COMPUTER );
	// The count of 1 from before the save and the three kills here add up to the 4 seen at
	// victory.
	ASSERT_TRUE( StepUntil( [] { return g_TurnController.gameOver; } ) );
	EXPECT_EQ( g_TurnController.localResult, 0 );
}

} // namespace
