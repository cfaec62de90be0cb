// The computer player's war parties in the field and its defence on the sample level.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "ai/ComputerOpponentManager.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t HUMAN = 0;
constexpr int32_t COMPUTER = 1;

class WarfareGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_warfare_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	HeadlessGame game;

	void Start( uint32_t units ) {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = units;
		o.seed = 11;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_NE( g_ComputerOpponentManager.FindAIPlayer( COMPUTER ), nullptr );
	}
	static ComputerPlayer &Computer() { return *g_ComputerOpponentManager.FindAIPlayer( COMPUTER ); }
	static uint32_t		   CountBuildings( int32_t player ) {
			   uint32_t				   n = 0;
			   Q_List<Building>::Node *it = nullptr;
			   for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
				 b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
				   n += b->IsDestroyed() ? 0u : 1u;
		   }
			   return n;
	}
};

TEST_F( WarfareGameTest, TheComputersFirstPartyMarchesAttacksAndDestroysABuilding ) {
	Start( 3 );
	const uint32_t humanBuildings = CountBuildings( HUMAN );
	for ( int i = 0; i < 60; i++ ) {
		for ( int k = 0; k < 100; k++ ) {
			ASSERT_TRUE( game.Step() );
		}
		std::printf( "t=%d human buildings %u computer units %u pop %u/%u\n", ( i + 1 ) * 100, CountBuildings( HUMAN ),
					 g_UnitManager.CountLivingPlayerUnits( COMPUTER ), g_PlayerManager.GetPlayer( COMPUTER )->populationUsed,
					 g_PlayerManager.GetPlayer( COMPUTER )->populationCapacity );
		for ( const WarParty *w : Computer().GetWarParties().GetActiveList() ) {
			std::printf( "  party %u kind %d launched %d state %d requests %zu route %zu target %d head %d\n", w->GetId(), w->GetKind(),
						 w->IsLaunched(), w->GetMission().state, w->GetRequests().size(), const_cast<WarParty *>( w )->GetRoute().size(),
						 w->GetMission().targetRegion != nullptr ? w->GetMission().targetRegion->index : -1,
						 const_cast<WarParty *>( w )->GetOrderQueue().GetHeadOrderKind() );
		}
	}
	EXPECT_LT( CountBuildings( HUMAN ), humanBuildings );
}

} // namespace
