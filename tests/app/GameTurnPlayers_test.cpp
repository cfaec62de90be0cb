// The end of a skirmish in the running sample game: who is eliminated by the standard and the buildings rules,
// the victory that follows, its end screen and the winners' victory animation, through the executable's bindings.

#include "SampleGameFixture.h"

#include <vector>

#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/ProductionQueue.h"
#include "hud/GameInterface.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t WARPOST_TYPE = 1;
constexpr int32_t TOWER_TYPE = 3;
constexpr int32_t BARRACKS_TYPE = 6;
constexpr int32_t SWORDSMAN_TYPE = 1;
constexpr int32_t ARCHER_TYPE = 2;
constexpr int32_t STANDARD_MATCH = 0;
constexpr int32_t BUILDINGS_MATCH = 1;
constexpr int32_t OBSERVER_TEAM = 10;
constexpr int32_t VICTORY_ANIMATION = 99;
constexpr int32_t LOOPED_ANIMATION = 5;

class GameTurnPlayersTest : public SampleGameTest {
protected:
	void SetUp() override {
		SampleGameTest::SetUp();
		ASSERT_NO_FATAL_FAILURE( StartGame() );
		players = g_TurnController.GetPlayers();
		ASSERT_NE( players, nullptr ) << "the game's players are bound into the turn controller";
		ASSERT_EQ( g_PlayerManager.GetLocalPlayerSlot(), 0 );
		ASSERT_TRUE( players->IsActive( 0 ) && players->IsActive( 1 ) );
		ASSERT_FALSE( g_TurnController.gameOver );
	}

	// Everything of player 1 taken away; the player record stays.
	static void ClearPlayer( int32_t player ) {
		std::vector<Building *> buildings;
		Q_List<Building>::Node *n = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &n ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &n ) ) {
			buildings.push_back( b );
		}
		for ( Building *b : buildings ) {
			b->DropGarrison();
			g_BuildingManager.DeleteBuilding( b );
		}
		std::vector<Unit *> units;
		Unit			   *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			units.push_back( u );
		}
		for ( Unit *u : units ) {
			g_UnitManager.DeleteUnit( u );
		}
	}

	// At the player's start, on the ground.
	static Q_Vector Beside( int32_t player, float dx, float dy ) {
		const Q_Vector &s = g_PlayerManager.GetPlayer( player )->startPosition;
		return Q_Vector( s.x + dx, s.y + dy, g_LevelTerrain->GetHeightAt( s.x + dx, s.y + dy ) );
	}
	static Unit *CreateUnit( int32_t player, int32_t type, float dx, float dy ) {
		const Q_Vector p = Beside( player, dx, dy );
		Q_Matrix	   at;
		at.SetTranslationXYZ( p.x, p.y, p.z );
		return g_UnitManager.CreateUnit( type, player, at, 1.0f, -1, true );
	}
	static Building *CreateBuilding( int32_t player, int32_t type, float dx, float dy ) {
		return g_BuildingManager.CreateBuilding( type, player, Beside( player, dx, dy ), Q_Quaternion(), Building::STATE_COMPLETE );
	}
	// The stock, with the population of the units taken away given back.
	static void SetStock( int32_t player, uint32_t food, uint32_t ore ) {
		Player *p = g_PlayerManager.GetPlayer( player );
		p->food = food;
		p->ore = ore;
		p->populationUsed = 0;
		p->populationCapacity = 10;
	}

	TurnPlayers *players = nullptr;
};

// The last unit of player 1 dies: at the next turn it is defeated, its slot goes to the observers and the game
// ends with the local player's victory, whose screen follows 50 steps later.
TEST_F( GameTurnPlayersTest, APlayerWhoseLastUnitDiesIsDefeatedAndTheOtherWins ) {
	g_GameSetup.matchType = STANDARD_MATCH;
	ClearPlayer( 1 );
	Unit *last = CreateUnit( 1, SWORDSMAN_TYPE, 10.0f, 0.0f );
	ASSERT_NE( last, nullptr );
	ASSERT_TRUE( RunSteps( 10 ) );
	EXPECT_FALSE( players->IsDefeated( 1 ) ) << "a unit able to fight keeps its player in";
	EXPECT_FALSE( g_TurnController.gameOver );

	last->ApplyLethalDamage();
	for ( int i = 0; i < 10 && !g_TurnController.gameOver; i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	EXPECT_TRUE( players->IsDefeated( 1 ) );
	EXPECT_EQ( g_GameSetup.slots[1].team, OBSERVER_TEAM );
	EXPECT_FALSE( players->IsDefeated( 0 ) );
	ASSERT_TRUE( g_TurnController.gameOver );
	EXPECT_EQ( g_TurnController.localResult, 0 ) << "the local player won";
	const uint32_t endStep = g_TurnController.GetEndStep();
	EXPECT_GT( endStep, g_TurnController.GetTurnNumber() + TurnController::END_SCREEN_DELAY - 5 );

	RunSteps( TurnController::END_SCREEN_DELAY - 5 );
	EXPECT_EQ( g_TurnController.GetEndStep(), endStep ) << "no end screen yet";
	RunSteps( 7 );
	EXPECT_EQ( g_TurnController.GetEndStep(), 0u ) << "the end screen was shown";
	const int32_t id = g_GameInterface.GetLastEndTextId();
	EXPECT_GE( id, 4600 ) << "the victory screen";
	EXPECT_LE( id, 4602 );
}

// The local player loses in the same way: its result is the defeat, and its screen the defeat screen.
TEST_F( GameTurnPlayersTest, TheLocalPlayerDefeatedSeesTheDefeatScreen ) {
	g_GameSetup.matchType = STANDARD_MATCH;
	ClearPlayer( 0 );
	for ( int i = 0; i < 10 && !g_TurnController.gameOver; i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	ASSERT_TRUE( g_TurnController.gameOver );
	EXPECT_TRUE( players->IsDefeated( 0 ) );
	EXPECT_EQ( g_TurnController.localResult, 1 );
	RunSteps( TurnController::END_SCREEN_DELAY + 2 );
	const int32_t id = g_GameInterface.GetLastEndTextId();
	EXPECT_GE( id, 4700 ) << "the defeat screen";
	EXPECT_LE( id, 4702 );
}

// Units inside a building keep nobody in: a player left with a garrisoned archer in a tower is eliminated, and
// its defeat takes the tower and the archer with it. The same archer outside keeps the player in.
TEST_F( GameTurnPlayersTest, AGarrisonedOnlyPlayerIsEliminated ) {
	g_GameSetup.matchType = STANDARD_MATCH;
	ClearPlayer( 1 );
	Building *tower = CreateBuilding( 1, TOWER_TYPE, 15.0f, 15.0f );
	Unit	 *archer = CreateUnit( 1, ARCHER_TYPE, 0.0f, 12.0f );
	ASSERT_TRUE( tower != nullptr && archer != nullptr );
	EXPECT_TRUE( players->SurvivesStandardRule( 1 ) );

	ASSERT_TRUE( tower->GarrisonUnit( archer ) );
	ASSERT_EQ( archer->GetLimboMode(), 1 );
	EXPECT_FALSE( players->SurvivesStandardRule( 1 ) ) << "neither the archer inside nor the tower, which trains nothing";
	for ( int i = 0; i < 10 && !g_TurnController.gameOver; i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	EXPECT_TRUE( players->IsDefeated( 1 ) );
	EXPECT_TRUE( g_TurnController.gameOver );
	EXPECT_TRUE( tower->IsDead() ) << "the defeat destroys its buildings";
	EXPECT_TRUE( archer->IsDeadOrIncapacitated() ) << "and kills its units, inside or not";
}

// A building keeps its player in while it trains a unit or offers one the player could train now; the buildings
// match counts every standing building but the warpost, and no unit.
TEST_F( GameTurnPlayersTest, BuildingsKeepAPlayerInByTheMatchTypesRule ) {
	ClearPlayer( 1 );
	Building *barracks = CreateBuilding( 1, BARRACKS_TYPE, 15.0f, 15.0f );
	ASSERT_NE( barracks, nullptr );
	SetStock( 1, 10000, 10000 );
	EXPECT_TRUE( players->SurvivesStandardRule( 1 ) ) << "a barracks offering a swordsman the player can pay for";
	SetStock( 1, 0, 0 );
	EXPECT_FALSE( players->SurvivesStandardRule( 1 ) ) << "nothing it offers can be paid for";
	SetStock( 1, 10000, 10000 );
	ASSERT_TRUE( barracks->Enqueue( ProductionQueue::KIND_UNIT, SWORDSMAN_TYPE, 0, 0, 0 ) );
	ASSERT_TRUE( RunSteps( 1 ) );
	ASSERT_TRUE( barracks->IsProducing() );
	SetStock( 1, 0, 0 );
	EXPECT_TRUE( players->SurvivesStandardRule( 1 ) ) << "a swordsman in training";

	EXPECT_TRUE( players->SurvivesBuildingsRule( 1 ) );
	g_BuildingManager.DeleteBuilding( barracks );
	Building *warpost = CreateBuilding( 1, WARPOST_TYPE, 15.0f, 15.0f );
	ASSERT_NE( warpost, nullptr );
	CreateUnit( 1, SWORDSMAN_TYPE, 0.0f, 12.0f );
	EXPECT_FALSE( players->SurvivesBuildingsRule( 1 ) ) << "a warpost and a swordsman";
	EXPECT_TRUE( players->SurvivesStandardRule( 1 ) );

	g_GameSetup.matchType = BUILDINGS_MATCH;
	for ( int i = 0; i < 10 && !g_TurnController.gameOver; i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	EXPECT_TRUE( players->IsDefeated( 1 ) );
	EXPECT_TRUE( g_TurnController.gameOver );
	EXPECT_EQ( g_TurnController.localResult, 0 );
}

// The winner's units in the plain order state play the victory animation once; a unit held in another state (a
// looped animation) and the loser's units do not.
TEST_F( GameTurnPlayersTest, OnlyTheWinnersUnitsInTheOrderStatePlayTheVictoryAnimation ) {
	g_GameSetup.matchType = STANDARD_MATCH;
	Unit *idle = CreateUnit( 0, SWORDSMAN_TYPE, 8.0f, 8.0f );
	Unit *held = CreateUnit( 0, SWORDSMAN_TYPE, -8.0f, 8.0f );
	ASSERT_TRUE( idle != nullptr && held != nullptr );
	ClearPlayer( 1 );
	Unit *loser = CreateUnit( 1, SWORDSMAN_TYPE, 0.0f, 12.0f );
	ASSERT_NE( loser, nullptr );
	ASSERT_TRUE( RunSteps( 2 ) );
	ASSERT_NE( GetUnitState( idle )->animationId, VICTORY_ANIMATION );
	ASSERT_TRUE( GetUnitState( held )->PlayAnimationLooped( LOOPED_ANIMATION, -1 ) );
	ASSERT_EQ( idle->GetBehaviourState(), 0 );
	ASSERT_NE( held->GetBehaviourState(), 0 );

	loser->ApplyLethalDamage();
	for ( int i = 0; i < 10 && !g_TurnController.gameOver; i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	ASSERT_TRUE( g_TurnController.gameOver );
	// the sample's short animation may be over by now: the animation the state last played tells
	EXPECT_EQ( GetUnitState( idle )->animationId, VICTORY_ANIMATION );
	EXPECT_EQ( GetUnitState( held )->animationId, LOOPED_ANIMATION );
	EXPECT_NE( GetUnitState( loser )->animationId, VICTORY_ANIMATION );
}

// With the end checks off (as a mission or "NoEndOfGame" has them) a player without anything stays in the game.
TEST_F( GameTurnPlayersTest, EndChecksOffKeepEveryoneIn ) {
	g_GameSetup.matchType = STANDARD_MATCH;
	g_TurnController.endChecksEnabled = false;
	ClearPlayer( 1 );
	ASSERT_TRUE( RunSteps( 10 ) );
	EXPECT_FALSE( players->IsDefeated( 1 ) );
	EXPECT_FALSE( g_TurnController.gameOver );
	g_TurnController.endChecksEnabled = true;
}

} // namespace
