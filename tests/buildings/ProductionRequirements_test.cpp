// The lockstep requirement tests of training, research, building and upgrading, for two players in different
// states: they read only the player asked about and the game, never the local player; with the requirement
// switch off only the cost tests pass, the required buildings still count; rows outside the tables fail.

#include "buildings/BuildingManager.h"
#include "buildings/ProductionRequirements.h"
#include "tests/buildings/BuildingFixture.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t TECHNIQUE = 1;
constexpr int32_t TARGET = 7; // a building type with costs, requiring the big building

class ProductionRequirements : public BuildingFixture {
protected:
	void SetUp() override {
		BuildingFixture::SetUp();
		UnitTypeRecord &soldier = unitTypes[SOLDIER];
		soldier.field34 = 0;   // no population
		soldier.field35 = 100; // food
		soldier.field36 = 50;  // ore
		soldier.field37 = 0;   // power
		soldier.field41 = BIG;
		soldier.field42 = soldier.field43 = -1;
		TechniqueTypeRecord &t = techniqueTypes[TECHNIQUE];
		t.field11 = 200; // food
		t.field13 = 0;
		t.field12 = 2; // power levels
		t.field38 = BIG;
		BuildingTypeRecord &target = buildingTypes[TARGET];
		target.field20 = 300; // food, ore, power to build
		target.field21 = 0;
		target.field22 = 0;
		target.field75 = 150; // to upgrade into it
		target.field76 = target.field77 = 0;
		target.field53 = BIG;
		target.field54 = target.field55 = -1;
		rich = g_PlayerManager.GetPlayer( 0 );
		poor = g_PlayerManager.GetPlayer( 1 );
		ASSERT_NE( rich, nullptr );
		ASSERT_NE( poor, nullptr );
		for ( Player *p : { rich, poor } ) {
			p->SetFoodCapacity( 100000 );
			p->SetOreCapacity( 100000 );
		}
		rich->SetFood( 1000 );
		rich->SetOre( 1000 );
		rich->powerLevels = 5;
		poor->SetFood( 10 );
		poor->SetOre( 0 );
		poor->powerLevels = 0;
	}
	void TearDown() override {
		g_PlayerManager.SetCostsEnabled( true );
		BuildingFixture::TearDown();
	}
	// The four tests of (soldier, technique, target to build, target to upgrade into) for a player.
	static std::vector<bool> All( int32_t player ) {
		return { CanTrainUnit( SOLDIER, player ), CanResearchTechnique( TECHNIQUE, player ), CanBuildBuilding( TARGET, player ),
				 CanUpgradeBuilding( TARGET, player ) };
	}

	Player *rich = nullptr;
	Player *poor = nullptr;
};

TEST_F( ProductionRequirements, CostsAndRequiredBuildingsOfEachPlayerAndTheSwitch ) {
	const std::vector<bool> none( 4, false ), every( 4, true );
	g_PlayerManager.SetCostsEnabled( true );
	EXPECT_EQ( All( 0 ), none ) << "rich, but without the big building";
	ASSERT_NE( Create( BIG, 0, 1 ), nullptr );
	EXPECT_EQ( All( 0 ), every ) << "rich with the big building";
	EXPECT_EQ( All( 1 ), none ) << "the other player's state is its own";
	ASSERT_NE( Create( BIG, 1, 1, 80.0f, 80.0f ), nullptr );
	EXPECT_EQ( All( 1 ), none ) << "poor with the big building";

	// switched off: the costs pass, the required buildings still count
	g_PlayerManager.SetCostsEnabled( false );
	EXPECT_EQ( All( 1 ), every );
	g_BuildingManager.Kill();
	ASSERT_TRUE( g_BuildingManager.Init() );
	EXPECT_EQ( All( 1 ), none ) << "the switch does not pass a missing building";

	// the local player does not enter: the same answers whoever is local
	g_PlayerManager.SetCostsEnabled( true );
	ASSERT_NE( Create( BIG, 0, 1 ), nullptr );
	for ( int32_t local : { 0, 1 } ) {
		g_PlayerManager.SetLocalPlayerSlot( local );
		EXPECT_EQ( All( 0 ), every ) << local;
		EXPECT_EQ( All( 1 ), none ) << local;
	}
	g_PlayerManager.SetLocalPlayerSlot( 0 );

	// each cost on its own: the technique's power levels
	rich->powerLevels = 1;
	EXPECT_FALSE( CanResearchTechnique( TECHNIQUE, 0 ) );
	rich->powerLevels = 2;
	EXPECT_TRUE( CanResearchTechnique( TECHNIQUE, 0 ) );
}

TEST_F( ProductionRequirements, TypesAndPlayersOutsideTheTablesFailEveryTest ) {
	ASSERT_NE( Create( BIG, 0, 1 ), nullptr );
	g_PlayerManager.SetCostsEnabled( false );
	unitTypes[5].present = 0;
	for ( int32_t bad : { -1, 80, 1000, 5 } ) {
		EXPECT_FALSE( CanTrainUnit( bad, 0 ) ) << bad;
	}
	for ( int32_t bad : { -1, 69, 60 } ) {
		EXPECT_FALSE( CanResearchTechnique( bad, 0 ) ) << bad;
	}
	for ( int32_t bad : { -1, 42, 99 } ) {
		EXPECT_FALSE( CanBuildBuilding( bad, 0 ) ) << bad;
		EXPECT_FALSE( CanUpgradeBuilding( bad, 0 ) ) << bad;
	}
	for ( int32_t player : { -1, 10, 1000 } ) {
		EXPECT_EQ( All( player ), std::vector<bool>( 4, false ) ) << player;
	}
}


// What the card's help says a player lacks: each short cost by its amount, the missing building, no population
// room; nothing lacking exactly when the lockstep test passes, in every state the test walks through.
TEST_F( ProductionRequirements, TheShortfallNamesWhatTheTrainingTestLacks ) {
	g_PlayerManager.SetCostsEnabled( true );
	TrainShortfall s;
	ASSERT_TRUE( GetTrainShortfall( SOLDIER, 1, s ) );
	EXPECT_EQ( s.food, 90u );
	EXPECT_EQ( s.ore, 50u );
	EXPECT_EQ( s.power, 0u );
	EXPECT_EQ( s.building, BIG );
	EXPECT_FALSE( s.atLimit );
	EXPECT_FALSE( s.noRoom );

	const auto agrees = [&]( const char *state ) {
		for ( int32_t player : { 0, 1 } ) {
			TrainShortfall t;
			ASSERT_TRUE( GetTrainShortfall( SOLDIER, player, t ) ) << state;
			EXPECT_EQ( t.Any(), !CanTrainUnit( SOLDIER, player ) ) << state << ", player " << player;
		}
	};
	agrees( "no big building" );
	ASSERT_NE( Create( BIG, 0, 1 ), nullptr );
	ASSERT_NE( Create( BIG, 1, 1, 80.0f, 80.0f ), nullptr );
	agrees( "both with the big building" );
	ASSERT_TRUE( GetTrainShortfall( SOLDIER, 0, s ) );
	EXPECT_FALSE( s.Any() );

	// population: one a soldier, none room left
	unitTypes[SOLDIER].field34 = 1;
	rich->SetPopulationCapacity( 4 );
	rich->populationUsed = 4;
	ASSERT_TRUE( GetTrainShortfall( SOLDIER, 0, s ) );
	EXPECT_TRUE( s.noRoom );
	agrees( "the rich player's population full" );
	rich->populationUsed = 3;
	agrees( "room for one" );

	// costs switched off lack nothing of the stock
	g_PlayerManager.SetCostsEnabled( false );
	ASSERT_TRUE( GetTrainShortfall( SOLDIER, 1, s ) );
	EXPECT_EQ( s.food + s.ore + s.power, 0u );
	agrees( "costs off" );

	for ( int32_t bad : { -1, 80 } ) {
		EXPECT_FALSE( GetTrainShortfall( bad, 0, s ) ) << bad;
	}
	EXPECT_FALSE( GetTrainShortfall( SOLDIER, 10, s ) );
}

// The research and build help: the short costs and the missing building, agreeing with the lockstep tests.
TEST_F( ProductionRequirements, TheResearchAndBuildShortfallsAgreeWithTheirTests ) {
	g_PlayerManager.SetCostsEnabled( true );
	TrainShortfall s;
	ASSERT_TRUE( GetResearchShortfall( TECHNIQUE, 1, s ) );
	EXPECT_EQ( s.food, 190u );
	EXPECT_EQ( s.power, 2u );
	EXPECT_EQ( s.building, BIG );
	ASSERT_TRUE( GetBuildShortfall( TARGET, 1, s ) );
	EXPECT_EQ( s.food, 290u );
	EXPECT_EQ( s.ore + s.power, 0u );
	EXPECT_EQ( s.building, BIG );
	const auto agrees = [&]( const char *state ) {
		for ( int32_t player : { 0, 1 } ) {
			TrainShortfall r, b;
			ASSERT_TRUE( GetResearchShortfall( TECHNIQUE, player, r ) ) << state;
			ASSERT_TRUE( GetBuildShortfall( TARGET, player, b ) ) << state;
			EXPECT_EQ( r.Any(), !CanResearchTechnique( TECHNIQUE, player ) ) << state << ", player " << player;
			EXPECT_EQ( b.Any(), !CanBuildBuilding( TARGET, player ) ) << state << ", player " << player;
		}
	};
	agrees( "no big building" );
	ASSERT_NE( Create( BIG, 0, 1 ), nullptr );
	ASSERT_NE( Create( BIG, 1, 1, 80.0f, 80.0f ), nullptr );
	agrees( "both with the big building" );
	g_PlayerManager.SetCostsEnabled( false );
	agrees( "costs off" );
	EXPECT_FALSE( GetResearchShortfall( -1, 0, s ) );
	EXPECT_FALSE( GetResearchShortfall( 69, 0, s ) );
	EXPECT_FALSE( GetBuildShortfall( 42, 0, s ) );
	EXPECT_FALSE( GetBuildShortfall( TARGET, 10, s ) );
}

} // namespace
