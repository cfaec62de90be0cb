// The tutorial and duel levels of the sample data set: the tutorial level is the sample level under its own name;
// the duel level lies in the multiplayer folder and in the levels archive, and its four swordsmen end the lone
// enemy worker within seconds.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ResourceArchives.h"
#include "app/TurnController.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "tests/tools/EnginePath.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/DuelLevel.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "buildings/BuildingManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

namespace {

namespace fs = std::filesystem;

class TutorialDuelLevelsTest : public testing::Test {
protected:
	static inline fs::path dir;

	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE( BuildSampleDataSet( dir, "qz_tutorial_duel_" ) ); }
	static void TearDownTestSuite() { RemoveSampleDataSet( dir ); }

	// An entry of the built levels archive; empty when it is not there.
	static std::vector<uint8_t> ArchiveEntry( const char *name ) {
		std::vector<uint8_t> bytes;
		Q_ArchiveHandle		 archive = OpenArchive( EnginePathOf( dir / "Archives" / "Levels_Demo.ZAR" ), false );
		if ( archive == nullptr ) {
			ADD_FAILURE() << "no levels archive";
			return bytes;
		}
		Q_File	 file;
		Q_String entry;
		entry.AssignNarrow( name );
		if ( file.OpenReadFrom( entry, archive ) ) {
			uint32_t size = 0;
			file.GetSize( &size );
			bytes.resize( size );
			if ( !bytes.empty() && !file.Read( bytes.data(), 1, size ) ) {
				bytes.clear();
			}
			file.Close();
		}
		CloseArchive( archive );
		return bytes;
	}
	static std::vector<uint8_t> FileBytes( const fs::path &path ) {
		std::ifstream in( path, std::ios::binary );
		return std::vector<uint8_t>( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
};

} // namespace

TEST_F( TutorialDuelLevelsTest, TheTutorialLevelIsTheSampleLevelAndTheDuelShipsTwice ) {
	const std::vector<uint8_t> sample = ArchiveEntry( SAMPLE_LEVEL_NAME );
	ASSERT_FALSE( sample.empty() );
	EXPECT_EQ( ArchiveEntry( TUTORIAL_LEVEL_NAME ), sample );
	const std::vector<uint8_t> duel = ArchiveEntry( DUEL_LEVEL_NAME );
	ASSERT_FALSE( duel.empty() );
	EXPECT_NE( duel, sample );
	EXPECT_EQ( FileBytes( dir / "Levels" / "MultiPlayer" / DUEL_LEVEL_NAME ), duel ) << "the skirmish set-up lists the folder's file";
}

// The level's own units only (no extra units, the computer's planning off): four swordsmen, one enemy worker,
// no building; the swordsmen told to attack kill the worker within ten seconds of game time.
TEST_F( TutorialDuelLevelsTest, FourSwordsmenEndTheLoneWorkerInSeconds ) {
	HeadlessGameOptions o;
	o.dataDir = dir.string();
	o.level = DUEL_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 0;
	o.aiOff = true;
	o.onFatal = []( const std::string &message ) { std::fprintf( stderr, "the game ended: %s\n", message.c_str() ); };
	HeadlessGame game;
	std::string	 error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, DUEL_SWORDSMAN_TYPE ), static_cast<uint32_t>( DUEL_SWORDSMEN ) );
	EXPECT_EQ( g_UnitManager.CountLivingPlayerUnits( 0 ), static_cast<uint32_t>( DUEL_SWORDSMEN ) );
	EXPECT_EQ( g_UnitManager.CountLivingPlayerUnits( 1 ), 1u );
	EXPECT_EQ( g_BuildingManager.GetPlayerBuildingCount( 0 ), 0u );
	EXPECT_EQ( g_BuildingManager.GetPlayerBuildingCount( 1 ), 0u );
	const Unit *worker = g_UnitManager.GetFirstUnitOfType( 1, DUEL_WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	const uint32_t handle = static_cast<uint32_t>( worker->GetHandle() );
	Unit		  *iterator = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &iterator ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 0, &iterator ) ) {
		g_OrderPool.IssueAttackUnit( u, handle, false, false, ISSUE_REPLACE, false );
	}
	const uint32_t steps = 10000u / static_cast<uint32_t>( TurnController::GetNominalStepMilliseconds() ); // ten seconds
	uint32_t	   done = 0;
	for ( ; done < steps && game.Step(); done++ ) {
		const Unit *target = g_UnitManager.GetUnitByHandleWord( handle );
		if ( target == nullptr || target->GetHealth() <= 0.0f ) {
			break;
		}
	}
	EXPECT_LT( done, steps ) << "the worker still stands";
	EXPECT_EQ( g_UnitManager.CountLivingPlayerUnits( 0 ), static_cast<uint32_t>( DUEL_SWORDSMEN ) );
	game.Stop();
}
