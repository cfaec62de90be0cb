// The tutorial and duel levels of the sample data set: the tutorial level is the sample level under its own name;
// the duel level lies in the multiplayer folder and in the levels archive and holds four swordsmen and a lone enemy
// worker.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ResourceArchives.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "tests/tools/EnginePath.h"
#include "tests/tools/SampleDataSet.h"
#include "tests/tools/SampleLevelWorld.h"
#include "tools/DuelLevel.h"
#include "tools/SampleLevel.h"

namespace {

namespace fs = std::filesystem;

class TutorialDuelLevelsTest : public testing::Test {
protected:
	static inline fs::path dir;

	static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE( BuildSampleDataSet( dir, "qz_tutorial_duel_" ) ); }
	static void TearDownTestSuite() { RemoveSampleDataSet( dir ); }
	void		TearDown() override { world.Stop(); }

	SampleLevelWorld world;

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

// The duel level's own records, read as the game reads them: four swordsmen of player 0, one worker of player 1, no
// building, no creature, no spawner; two players and game types 0 and 2 in the header.
TEST_F( TutorialDuelLevelsTest, TheDuelLevelHoldsFourSwordsmenAndALoneWorker ) {
	ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir, DUEL_LEVEL_NAME ) );
	EXPECT_STREQ( g_Level.GetLevelName().GetNarrow(), DUEL_LEVEL_TITLE );
	EXPECT_EQ( g_Level.GetMaxPlayers(), 2 );
	uint32_t swordsmen = 0, workers = 0, others = 0, buildings = 0;
	for ( const LevelPlacedRecord &p : g_Level.GetPlacedRecords() ) {
		if ( p.kind == 1 ) {
			buildings++;
		} else if ( p.kind == 0 && p.player == 0 && p.type == DUEL_SWORDSMAN_TYPE ) {
			swordsmen++;
		} else if ( p.kind == 0 && p.player == 1 && p.type == DUEL_WORKER_TYPE ) {
			workers++;
		} else if ( p.kind == 0 || p.player != 9 ) {
			others++;
		}
	}
	EXPECT_EQ( swordsmen, static_cast<uint32_t>( DUEL_SWORDSMEN ) );
	EXPECT_EQ( workers, 1u );
	EXPECT_EQ( buildings, 0u );
	EXPECT_EQ( others, 0u ) << "no other unit, creature or owned object";
	// a start without a script adds nothing to player 1: its start marker lies more than the start units' 35 off
	// the map, and no resource object gives a start building
	std::vector<Q_Vector> starts;
	for ( const auto &m : g_Level.GetMarkers() ) {
		EXPECT_NE( m.kind, 2 ) << "no spawner";
		if ( m.kind == 1 ) {
			starts.push_back( m.position );
		}
	}
	ASSERT_EQ( starts.size(), 2u );
	EXPECT_GT( starts[0].x, 0.0f );
	EXPECT_GT( starts[0].y, 0.0f );
	EXPECT_LT( std::max( starts[1].x, starts[1].y ), -35.0f );
	for ( const LevelPlacedRecord &p : g_Level.GetPlacedRecords() ) {
		if ( p.kind == 2 ) {
			EXPECT_EQ( std::count( std::begin( DUEL_RESOURCE_OBJECT_TYPES ), std::end( DUEL_RESOURCE_OBJECT_TYPES ), p.type ), 0 )
				<< "resource object of type " << p.type;
		}
	}
}
