// The computer player's battle-gear use and hero planner over the game's own units, gear and managers on the
// skirmish level.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "base/Q_Engine.h"
#include "orders/OrderTypes.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffect.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t HUMAN = 0;
constexpr int32_t COMPUTER = 1;
constexpr int32_t STONE_SKIN = 13;

class TacticsGameTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_ai_tactics_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SKIRMISH_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 3;
		o.seed = 11;
		o.stateHashing = false; // nothing here reads the state hash: not computed after every step
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_NE( g_ComputerOpponentManager.FindAIPlayer( COMPUTER ), nullptr );
		ASSERT_TRUE( game.Step() );
	}
	void TearDown() override { game.Stop(); }

	static ComputerPlayer &Computer() { return *g_ComputerOpponentManager.FindAIPlayer( COMPUTER ); }
	static Unit			  *FirstUnit( int32_t player ) {
				  Unit *it = nullptr;
				  for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
					  if ( !u->IsDeadOrIncapacitated() && !u->IsWorkerType() ) {
						  return u;
			  }
		  }
				  for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
					  if ( !u->IsDeadOrIncapacitated() ) {
						  return u;
			  }
		  }
				  return nullptr;
	}

	HeadlessGame game;
};

// The attacked notice switches on the unit's Stone Skin by the switch-on order, which the unit then carries out;
// with the usage switch off nothing is ordered.
TEST_F( TacticsGameTest, AnAttackedComputerUnitSwitchesItsGearOnThroughTheOrder ) {
	Unit *unit = FirstUnit( COMPUTER );
	Unit *enemy = FirstUnit( HUMAN );
	ASSERT_NE( unit, nullptr );
	ASSERT_NE( enemy, nullptr );
	ASSERT_TRUE( g_BattleGearManager.GiveToUnit( unit, STONE_SKIN, false ) );
	BattleGear *gear = g_BattleGearManager.FindUnitGear( unit, STONE_SKIN );
	ASSERT_NE( gear, nullptr );
	ASSERT_EQ( gear->GetActivationKind(), 2 );
	AIBattleGearPlanner &planner = Computer().GetBattleGearPlanner();
	Computer().SetSwitch( SWITCH_BATTLE_GEAR_USAGE, false );
	planner.NotifyAttacked( unit, enemy );
	EXPECT_NE( GetUnitState( unit )->GetCurrentOrderType(), UNITORDER_BATTLE_GEAR_ACTIVATE );
	Computer().SetSwitch( SWITCH_BATTLE_GEAR_USAGE, true );
	planner.NotifyAttacked( unit, enemy );
	EXPECT_EQ( GetUnitState( unit )->GetCurrentOrderType(), UNITORDER_BATTLE_GEAR_ACTIVATE );
	for ( int i = 0; i < 20 && !gear->IsActive(); i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_TRUE( gear->IsActive() );
	// a unit whose gear runs is offered nothing more: the scan leaves it as it is
	planner.NotifyAttacked( unit, enemy );
	EXPECT_NE( GetUnitState( unit )->GetCurrentOrderType(), UNITORDER_BATTLE_GEAR_ACTIVATE );
}

// A war party planned hands its kind to the hero planner, which chooses a hero of the computer's side (or
// nothing when none can be trained) and keeps the choice through the thinks while it cannot pay.
TEST_F( TacticsGameTest, APlannedPartyStartsAHeroDecisionThatWaitsForItsPower ) {
	Computer().PlanHeroes( 0 );
	const HeroChoice choice = Computer().GetHeroChoice();
	if ( !choice.IsEmpty() ) {
		const UnitTypeRecord *row = DbRowChecked<UnitTypeRecord>( 24, choice.heroType );
		ASSERT_NE( row, nullptr );
		EXPECT_TRUE( UnitTypeValue::IsHero( *row ) );
		EXPECT_EQ( row->field8, g_PlayerManager.GetPlayer( COMPUTER )->side );
		EXPECT_GT( choice.cost, static_cast<int32_t>( g_PlayerManager.GetPlayer( COMPUTER )->powerLevels ) );
	}
	for ( int i = 0; i < 10; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_EQ( Computer().GetHeroChoice().heroType, choice.heroType );
	EXPECT_EQ( Computer().GetHeroChoice().cost, choice.cost );
}

} // namespace
