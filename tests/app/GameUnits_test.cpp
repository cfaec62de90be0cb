// The sample level's units in a game started headless on the executable's bindings: placed for their players,
// filed in the proximity index, stepped, and seeing through the fog of war.

#include "AppShellFixture.h"

#include "app/TurnController.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"
#include "world/ProximityIndex.h"
#include "world/SpatialIndexes.h"

#include <chrono>
#include <thread>

namespace {

bool CollectId( uint32_t id, void *ids ) {
	static_cast<std::vector<uint32_t> *>( ids )->push_back( id );
	return true;
}

// The unit is filed in the unit proximity index at its position.
bool IsIndexedAt( const Unit *u ) {
	std::vector<uint32_t> ids;
	g_UnitProximityIndex.QueryPoint( CollectId, &ids, u->position.x, u->position.y, false );
	for ( uint32_t id : ids ) {
		if ( id == ( u->GetObjectHandle().word & 0xFFFFu ) ) {
			return true;
		}
	}
	return false;
}

} // namespace

class GameUnitsTest : public AppShellTest {
protected:
	void TearDown() override {
		g_GameInitServices.countStartPositions = nullptr;
		AppShellTest::TearDown();
	}

	// "-map Glade" up to the running game.
	void StartGame() {
		WriteData();
		EnterFolder();
		SetArguments( { "-map", "Glade" } );
		ASSERT_TRUE( Startup() );
		ASSERT_NO_FATAL_FAILURE( EnterLocalGame() );
	}

	// Frames until the turn controller has run the steps; false when it does not within 30 s.
	static bool RunSteps( uint32_t steps ) {
		const uint32_t target = g_TurnController.GetTurnNumber() + steps;
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( g_TurnController.GetTurnNumber() < target && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return g_TurnController.GetTurnNumber() >= target;
	}
};

// Ten units for each player (the first's four workers and four archers among them, the second's four workers, two of
// them beyond the wall) and three creatures (two spiders and a wolf), where the level puts them; the unit step runs, and each
// player sees around its units while the land far from every unit stays fogged.
TEST_F( GameUnitsTest, TheLevelsUnitsArePlacedSteppedAndSeeThroughTheFog ) {
	StartGame();
	ASSERT_TRUE( g_UnitManager.IsInitialised() );
	// the level's 23 and the skirmish start's: four settlers each (in the workers' group), a scout for side 2
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 23u + 9u );
	EXPECT_EQ( g_UnitManager.GetPlayerUnitCount( 0 ), 10u + 4u );
	EXPECT_EQ( g_UnitManager.GetPlayerUnitCount( 1 ), 10u + 5u );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, 0 ), 4u + 4u );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 0, 2 ), 4u );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 1, 0 ), 6u + 4u ); // the type's group: its four workers, the two drudges, the settlers
	for ( int32_t p = 2; p < UnitManagerClass::NUM_PLAYERS; p++ ) {
		EXPECT_EQ( g_UnitManager.GetPlayerUnitCount( p ), p == 9 ? 3u : 0u ) << p;
	}
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 9, 10 ), 2u );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	ASSERT_NE( archer, nullptr );
	EXPECT_NEAR( archer->position.x, 56.0f, 0.01f ); // 16 east of the first start
	EXPECT_NEAR( archer->position.y, 40.0f, 0.01f );

	const uint32_t group = g_UnitManager.GetStepGroup();
	ASSERT_TRUE( RunSteps( 6 ) );
	EXPECT_NE( g_UnitManager.GetStepGroup(), group ) << "the unit step runs in the game";

	ASSERT_TRUE( g_FogOfWar.IsFogEnabled() );
	// the units stand near (40, 40) and (216, 216); these points are far from all of them
	const float far[2][2] = { { 128.0f, 240.0f }, { 240.0f, 20.0f } };
	for ( int32_t p = 0; p < 2; p++ ) {
		SCOPED_TRACE( p );
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( p, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( p, &it ) ) {
			// a worker the computer player sent into a building to gather is out of the index while inside
			EXPECT_TRUE( u->GetLimboMode() != 0 || IsIndexedAt( u ) ) << u->GetSlot();
			EXPECT_TRUE( g_FogOfWar.IsPointVisible( p, u->position.x, u->position.y ) ) << u->GetSlot();
			EXPECT_TRUE( g_FogOfWar.IsPointVisible( p, u->position.x + 4.0f, u->position.y + 4.0f ) ) << u->GetSlot();
		}
		for ( const float *point : far ) {
			EXPECT_FALSE( g_FogOfWar.IsPointVisible( p, point[0], point[1] ) ) << point[0] << ", " << point[1];
		}
	}
}
