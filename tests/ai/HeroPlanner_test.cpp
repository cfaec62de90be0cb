// The computer player's hero planner over rules tables of the test's own: the hero draw and its weight rules,
// the gear choice by class rank, carrying a gear choice out, and dropping it when its hero is gone.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "database/ValueRecords.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t SLOT = 0;
constexpr int32_t BARRACKS = 6;

// The census the planner sees: SetUp registers Living and Producing, which look a type up in these
// sets and ignore the player argument. A test puts heroes in hand by assigning to the sets before
// it plans.
std::set<int32_t> g_Living, g_Producing;

bool Living( int32_t, int32_t type ) {
	return g_Living.count( type ) != 0;
}
bool Producing( int32_t, int32_t type ) {
	return g_Producing.count( type ) != 0;
}

// Swaps five global rules tables for vectors owned by the fixture and sets up one computer player
// in SLOT. A test describes heroes and gear with Hero, Gear and Profile, sets the census and the
// power levels, calls PlanHeroes or UpdateHeroTraining and reads GetHeroChoice. What SetUp
// replaces in global state, TearDown has to put back.
class HeroPlannerTest : public ::testing::Test {
protected:
	// Saved pointers and lengths share this array's index, not the table number: saved[2] belongs
	// to table 26.
	static constexpr int TABLES[5] = { 24, 25, 26, 125, 145 };

	void SetUp() override {
		for ( int i = 0; i < 5; i++ ) {
			saved[i] = g_DatabaseTables[TABLES[i]];
			savedLength[i] = g_DatabaseTableLengths[TABLES[i]];
		}
		// The sizes bound the type numbers a test may use, since Hero and Gear index the vectors
		// unchecked: units below 80, gear below 60. The loop over stored records in TearDown
		// repeats the 80.
		units.assign( 80, UnitTypeRecord() );
		buildings.assign( 42, BuildingTypeRecord() );
		gear.assign( 60, BattleGearTypeRecord() );
		kinds.assign( 20, ThreeValueRecord() );
		ranks.assign( 4, OneValueRecord() );
		for ( auto *list : { &units } ) {
			for ( size_t i = 0; i < list->size(); i++ ) {
				( *list )[i].id = static_cast<uint32_t>( i );
				( *list )[i].present = 0;
			}
		}
		for ( size_t i = 0; i < buildings.size(); i++ ) {
			buildings[i].id = static_cast<uint32_t>( i );
			buildings[i].present = 0;
		}
		for ( size_t i = 0; i < gear.size(); i++ ) {
			gear[i].id = static_cast<uint32_t>( i );
			gear[i].present = 0;
		}
		// the barracks trains every hero below
		BuildingTypeRecord &b = buildings[BARRACKS];
		b.present = 1;
		// -1 marks a free training field. Hero claims these one by one, so one test can have six
		// different heroes trained here.
		b.field56 = b.field57 = b.field58 = b.field59 = b.field60 = b.field61 = -1;
		// class ranks: class 0 rank 1, class 1 rank 2, class 2 rank 5, class 3 rank 5
		const int32_t r[4] = { 1, 2, 5, 5 };
		// Two classes share rank 5 on purpose: the tests of equal ranks need gear of different
		// classes that compares as equal.
		for ( int i = 0; i < 4; i++ ) {
			ranks[i].id = static_cast<uint32_t>( i );
			ranks[i].present = 1;
			ranks[i].value1 = r[i];
		}
		for ( size_t i = 0; i < kinds.size(); i++ ) {
			kinds[i].id = static_cast<uint32_t>( i );
			kinds[i].present = 1;
			kinds[i].value1 = static_cast<int32_t>( i ); // kind k has kind type k
			kinds[i].value2 = kinds[i].value3 = -1;
		}
		Install();
		// Profile appends to the global list, so the whole list is copied here and put back at the
		// end.
		savedProfiles = g_ComputerProfileList;

		g_GameOptions.gameType = 3;
		g_GameSetup.slots[SLOT].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
		g_GameSetup.slots[SLOT].takingPart = 1;
		g_GameSetup.matchType = 0;
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		// From here on Me() is used, which dereferences GetPlayer without a check, so the manager
		// has to be initialised first.
		g_PlayerManager.SetPlayerActive( SLOT, true );
		Me().present = true;
		Me().side = 1;
		Me().powerLevels = 0;
		ASSERT_TRUE( player.InitWithSeeds( SLOT, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), {}, {} ) );
		player.SetSwitch( SWITCH_TRAINING, true );
		SetHeroCensus( Living, Producing );
		g_Living.clear();
		g_Producing.clear();
		// A fixed seed makes the random hero draw the same on each run.
		g_AIRandom.Seed( 3 );
	}
	void TearDown() override {
		SetHeroCensus( nullptr, nullptr );
		// Stored records live in the global unit manager and would reach the next test. Each one
		// found is overwritten with experience 0, which the planner does not count; types without
		// a record are skipped so that none is created.
		for ( int32_t t = 0; t < 80; t++ ) {
			StoredTypeRecord none;
			none.type = t;
			none.experience = 0.0f;
			if ( g_UnitManager.FindStoredTypeRecord( SLOT, t ) != nullptr ) {
				g_UnitManager.AddStoredTypeRecord( SLOT, none );
			}
		}
		player.Reset();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameSetup.matchType = 0;
		g_GameOptions.gameType = 0;
		// The tables still point into this fixture's vectors, which die with it, so the old
		// pointers must be back before then.
		for ( int i = 0; i < 5; i++ ) {
			g_DatabaseTables[TABLES[i]] = saved[i];
			g_DatabaseTableLengths[TABLES[i]] = savedLength[i];
		}
		g_ComputerProfileList = savedProfiles;
	}

	// The tables hold raw pointers to the vectors' storage. Editing a record in place, such as a
	// new cost in units[12].field37, shows at once, but growing or reassigning a vector would
	// leave the old pointer behind until this runs again.
	void Install() {
		g_DatabaseTables[24] = units.data();
		g_DatabaseTableLengths[24] = static_cast<uint32_t>( units.size() );
		g_DatabaseTables[25] = buildings.data();
		g_DatabaseTableLengths[25] = static_cast<uint32_t>( buildings.size() );
		g_DatabaseTables[26] = gear.data();
		g_DatabaseTableLengths[26] = static_cast<uint32_t>( gear.size() );
		g_DatabaseTables[125] = kinds.data();
		g_DatabaseTableLengths[125] = static_cast<uint32_t>( kinds.size() );
		g_DatabaseTables[145] = ranks.data();
		g_DatabaseTableLengths[145] = static_cast<uint32_t>( ranks.size() );
	}

	Player &Me() { return *g_PlayerManager.GetPlayer( SLOT ); }

	// A trainable hero of side 1 (power cost 5), trained in the barracks, with its gear slots.
	void Hero( int32_t type, std::vector<int32_t> slots = {}, int32_t strength = 1 ) {
		UnitTypeRecord &u = units[type];
		u.present = 1;
		u.field3 = 1;
		u.field8 = 1;
		u.field14 = strength;
		u.field15 = 1;
		u.field16 = 0;
		u.field94 = 0;
		u.field37 = 5;
		u.field9 = u.field10 = u.field11 = u.field12 = -1;
		// Gear slots not given become -1, and entries past the fourth are ignored: { 22, 20 }
		// gives 22, 20, -1, -1.
		int32_t *s[4] = { &u.field27, &u.field28, &u.field29, &u.field30 };
		for ( int i = 0; i < 4; i++ ) {
			*s[i] = i < static_cast<int>( slots.size() ) ? slots[i] : -1;
		}
		int32_t *t[6] = { &buildings[BARRACKS].field56, &buildings[BARRACKS].field57, &buildings[BARRACKS].field58,
						  &buildings[BARRACKS].field59, &buildings[BARRACKS].field60, &buildings[BARRACKS].field61 };
		// Takes the first field that is free or already holds this type. The second condition lets
		// a loop declare the same hero again without using up another of the six fields.
		for ( int32_t *f : t ) {
			if ( *f == -1 || *f == type ) {
				*f = type;
				break;
			}
		}
		g_UnitManager.SetTypeEnabled( type, true );
		g_UnitManager.SetTypeAvailable( SLOT, type, true );
	}
	// A gear type that must be bought, of a class and a power cost.
	void Gear( int32_t type, int32_t gearClass, int32_t power ) {
		BattleGearTypeRecord &g = gear[type];
		g.present = 1;
		g.field13 = -1;
		g.field14 = g.field17 = 0;
		g.field16 = power;
		g.field20 = 1;
		// The class selects a row of ranks, whose value1 is what gets compared: class 1 has rank
		// 2, class 3 rank 5. Class -1 has no row and ranks below the others.
		g.field21 = gearClass;
	}
	// Values not passed in stay at 50, where the weight cases below show no profile rule taking
	// effect. Each call appends a profile and selects it, so a later call in the same test
	// replaces the earlier choice.
	void Profile( float aggressiveness, float exploration, float harassment, float healers ) {
		float values[NUM_PROFILE_VALUES];
		for ( float &v : values ) {
			v = 50.0f;
		}
		values[PROFILE_AGGRESSIVENESS] = aggressiveness;
		values[PROFILE_EXPLORATION] = exploration;
		values[PROFILE_HARASSMENT] = harassment;
		values[PROFILE_HEALER_USAGE] = healers;
		const int32_t index = g_ComputerProfileList.AddProfile( "test", values );
		player.SetProfileIndex( index );
	}

	ComputerPlayer					  player;
	std::vector<UnitTypeRecord>		  units;
	std::vector<BuildingTypeRecord>	  buildings;
	std::vector<BattleGearTypeRecord> gear;
	std::vector<ThreeValueRecord>	  kinds;
	std::vector<OneValueRecord>		  ranks;
	ComputerProfileList				  savedProfiles;
	DatabaseRecord					 *saved[5] = {};
	uint32_t						  savedLength[5] = {};
};

TEST_F( HeroPlannerTest, WithTrainingOffNoHeroIsChosen ) {
	Hero( 11 );
	player.SetSwitch( SWITCH_TRAINING, false );
	player.PlanHeroes( -1 );
	EXPECT_TRUE( player.GetHeroChoice().IsEmpty() );
	player.SetSwitch( SWITCH_TRAINING, true );
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().heroType, 11 );
	EXPECT_EQ( player.GetHeroChoice().cost, 5 );
}

TEST_F( HeroPlannerTest, AHeroAboveThePlayersTechLevelIsNoCandidate ) {
	Hero( 11 );
	// field22 is the tech level the hero asks for; a player at exactly that level qualifies.
	units[11].field22 = 2;
	Install();
	Me().techLevel = 1;
	player.PlanHeroes( -1 );
	EXPECT_TRUE( player.GetHeroChoice().IsEmpty() ) << "level 2 asked, 1 held";
	Me().techLevel = 2;
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().heroType, 11 ) << "the level reached";
}

// A factor of 1.5 or more always wins the draw (0.8 x 1.5 > 1.2), so each rule shows in the winner.
TEST_F( HeroPlannerTest, TheWeightRulesDecideTheDraw ) {
	struct Case {
		const char *name;
		float		values[4]; // aggressiveness, exploration, harassment, healer use
		int32_t		matchType;
		int32_t		tactic;
		int32_t		launched;
		int32_t		expected;
	};
	const Case cases[] = {
		{ "exploration", { 50, 80, 50, 50 }, 0, -1, 0, 12 },
		{ "healers", { 50, 50, 50, 60 }, 0, -1, 0, 16 },
		{ "harassment", { 50, 50, 60, 50 }, 0, -1, 0, 14 },
		{ "match type 1", { 50, 50, 50, 50 }, 1, -1, 0, 15 },
		{ "tactic type 11", { 50, 50, 50, 50 }, 0, 11, 0, 12 },
		{ "tactic type 14", { 50, 50, 50, 50 }, 0, 14, 0, 12 },
		{ "tactic type 15", { 50, 50, 50, 50 }, 0, 15, 0, 15 },
		{ "five parties out and exploring", { 50, 80, 50, 50 }, 0, 11, 5, 16 },
	};
	// The cases share one fixture, so what a case changes on the player or in the match setup has
	// to be set again for the next one.
	for ( const Case &c : cases ) {
		for ( int32_t t : { 11, 12, 14, 15, 16 } ) {
			Hero( t );
		}
		Profile( c.values[0], c.values[1], c.values[2], c.values[3] );
		g_GameSetup.matchType = c.matchType;
		for ( int32_t i = 0; i < c.launched; i++ ) {
			player.GetWarParties().OnPartyLaunched();
		}
		// This replaces the table's aggressiveness of 50 with 40. At the worst draw 16 has 2 x 0.8
		// = 1.6, above 12's best of 0.6 x 1.2 = 0.72 and above the 1.2 a hero of weight 1 can
		// reach.
		if ( c.launched > 0 ) {
			// 12: 2 (exploration) x 3 (tactic) x 0.1 = 0.6; 16: 2 (aggressiveness below 50)
			Profile( 40.0f, c.values[1], c.values[2], c.values[3] );
		}
		player.PlanHeroes( c.tactic );
		EXPECT_EQ( player.GetHeroChoice().heroType, c.expected ) << c.name;
		// The hero choice and the party count hang on the player, so it is rebuilt for the next
		// case. The training switch must then be turned on again, as in SetUp, or no hero would be
		// chosen.
		player.Reset();
		ASSERT_TRUE( player.InitWithSeeds( SLOT, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), {}, {} ) );
		player.SetSwitch( SWITCH_TRAINING, true );
	}
}

TEST_F( HeroPlannerTest, ALostExperiencedHeroOutweighsTheProfileAndAShortfallLowersTheWeight ) {
	Hero( 11 );
	Hero( 12 );
	Profile( 50, 80, 50, 50 ); // 12 x 2
	StoredTypeRecord lost;
	lost.type = 11;
	lost.experience = 40.0f;
	lost.level = 3;
	ASSERT_TRUE( g_UnitManager.AddStoredTypeRecord( SLOT, lost ) );
	// Even the worst draw for 11, 200 x 0.8 = 160, is far above the best for 12, 2 x 1.2 = 2.4, so
	// the result does not depend on the seed.
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().heroType, 11 ) << "x 200 against x 2";
	// without experience the record does not count
	lost.experience = 0.0f;
	// Adding a record for a type that already has one replaces it; TearDown relies on the same.
	g_UnitManager.AddStoredTypeRecord( SLOT, lost );
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().heroType, 12 );
	// the shortfall of 10 or more keeps 80 %: 12's 2 x 0.8 = 1.6 still beats 11's 1
	units[12].field37 = 20;
	// The player has 0 power levels, so 12 is 20 short and 11 only 5, below the 10 that counts.
	// The worst draw for 12 is 1.6 x 0.8 = 1.28, just above 11's best of 1.2.
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().heroType, 12 );
	EXPECT_EQ( player.GetHeroChoice().cost, 20 );
}

TEST_F( HeroPlannerTest, ACandidateCarriesItsUnboughtClassOneGearAndItsCost ) {
	Gear( 20, 1, 3 );
	Gear( 21, 2, 4 );
	Gear( 22, 1, 2 );
	Hero( 11, { 20, 21, 22, -1 } );
	Me().PurchaseBattleGear( 22, true );
	player.PlanHeroes( -1 );
	const HeroChoice &c = player.GetHeroChoice();
	EXPECT_EQ( c.heroType, 11 );
	// Chosen gear keeps the index of the hero's slot, and a slot left out reads -1 instead of
	// closing up.
	EXPECT_EQ( c.gear[0], 20 );
	EXPECT_EQ( c.gear[1], -1 ) << "class 2";
	EXPECT_EQ( c.gear[2], -1 ) << "bought";
	EXPECT_EQ( c.cost, 5 + 3 );
}

TEST_F( HeroPlannerTest, WithOneOrTwoHeroesWithoutHighClassGearAHeroIsDrawnAndWithThreeOnlyGear ) {
	Gear( 20, 1, 3 ); // rank 2, below class 2's 5
	Gear( 21, 3, 4 ); // rank 5, as high as class 2
	Hero( 11, { 20, -1, -1, -1 } );
	Hero( 12, { 20, -1, -1, -1 } );
	Hero( 14, { 20, -1, -1, -1 } );
	Hero( 15 );
	// One hero in hand, whose gear 20 has rank 2. That is below the rank 5 of class 2, so a second
	// hero comes before the gear.
	g_Living = { 11 };
	player.PlanHeroes( -1 );
	EXPECT_NE( player.GetHeroChoice().heroType, -1 ) << "low-class gear only: a hero";
	EXPECT_NE( player.GetHeroChoice().heroType, 11 ) << "not one in hand";
	g_Living = { 11, 12 };
	// 12 is in hand now, and its second slot offers rank 5, so gear wins over a third hero. With 0
	// power levels the price of 4 cannot be paid, which is why the choice is still there to read.
	units[12].field28 = 21;
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().heroType, -1 );
	EXPECT_EQ( player.GetHeroChoice().gear[0], 21 );
	EXPECT_EQ( player.GetHeroChoice().cost, 4 );
	// Living heroes and those in training count together: 2 + 1 = 3. 12 is no longer in hand, so
	// its gear 21 drops out and 20 is what remains.
	g_Living = { 11, 14 };
	g_Producing = { 15 };
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().heroType, -1 ) << "three in hand: gear only, whatever its class";
	EXPECT_EQ( player.GetHeroChoice().gear[0], 20 );
	Me().PurchaseBattleGear( 20, true );
	player.PlanHeroes( -1 );
	EXPECT_TRUE( player.GetHeroChoice().IsEmpty() ) << "all gear bought";
}

TEST_F( HeroPlannerTest, EqualRanksKeepTheFirstGearUnlessALaterHeroIsStronger ) {
	Gear( 20, 2, 1 );
	Gear( 21, 3, 1 ); // the same rank as class 2
	Gear( 22, -1, 1 );
	// Slot order matters here: 22, of class -1, is met first and must give way to 20 with rank 5.
	// Hero 12's gear 21 then ties with 20, and at equal strength 2 the earlier find stays.
	Hero( 11, { 22, 20 }, 2 );
	Hero( 12, { 21 }, 2 );
	Hero( 14, { 22 }, 1 );
	g_Living = { 11, 12, 14 };
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().gear[0], 20 );
	// Strength 3 against 2 now breaks the tie for the later hero.
	units[12].field14 = 3;
	player.PlanHeroes( -1 );
	EXPECT_EQ( player.GetHeroChoice().gear[0], 21 );
	EXPECT_EQ( CompareBattleGearRank( 20, 21 ), 0 );
	EXPECT_EQ( CompareBattleGearRank( 22, 20 ), -1 ) << "class -1 ranks below all";
	EXPECT_EQ( CompareBattleGearRank( 20, 59 ), 1 ) << "a type without a row";
	// Both 11 and 14 carry 22; the lower type is found first.
	EXPECT_EQ( FindHeroTypeForBattleGear( 22 ), 11 );
	EXPECT_EQ( FindHeroTypeForBattleGear( 30 ), -1 );
}

TEST_F( HeroPlannerTest, GearForAHeroInTrainingIsPaidOnceAndAGoneHeroDropsTheChoice ) {
	Gear( 21, 3, 2 );
	Hero( 11, { 21 } );
	Hero( 12, { 21 } );
	Hero( 14 );
	// Three in hand restricts the planner to gear, so no hero draw interferes with the payment
	// checked here.
	g_Producing = { 11, 12, 14 };
	Me().SetPowerLevels( 5, false );
	// With enough power the plan is carried out in the same call: 5 - 2 = 3 levels are left, the
	// gear is bought and the choice is cleared. The update further down finds nothing to pay.
	player.PlanHeroes( -1 );
	EXPECT_TRUE( Me().HasPurchasedBattleGear( 21 ) );
	EXPECT_EQ( Me().powerLevels, 3u ) << "paid in the think, once";
	EXPECT_TRUE( player.GetHeroChoice().IsEmpty() );
	player.UpdateHeroTraining( -1 );
	EXPECT_EQ( Me().powerLevels, 3u );
	// a gear choice whose hero is neither alive nor in training is dropped for a new decision
	Gear( 22, 3, 50 );
	units[11].field28 = 22;
	g_Producing = { 11, 12, 14 };
	player.PlanHeroes( -1 );
	ASSERT_EQ( player.GetHeroChoice().gear[0], 22 ) << "too dear: the choice waits";
	// Neither owner of the waiting choice's gear is in hand any more. The update has to notice
	// that itself, drop gear 22 and decide again in the same call.
	g_Producing.clear();
	Me().SetPowerLevels( 0, false );
	player.UpdateHeroTraining( -1 );
	EXPECT_NE( player.GetHeroChoice().gear[0], 22 );
	EXPECT_NE( player.GetHeroChoice().heroType, -1 ) << "none in hand: a hero is drawn";
}

// Both sides' heroes carry the gear and the list's first is the other side's: the gear is bought for the hero in
// hand (once), and the choice is not dropped at the next think for want of the other side's hero.
TEST_F( HeroPlannerTest, GearSharedWithAnotherSidesHeroIsBoughtForTheHeroInHand ) {
	Gear( 21, 3, 2 );
	Hero( 11, { 21 } );
	Hero( 12, { 21 } );
	// The player is side 1, so 11 can no longer be its hero, yet it still comes first in a search
	// by type.
	units[11].field8 = 2;
	Install();
	g_Producing = { 12 };
	// One level against a price of 2 keeps the choice waiting through the first update; 3 levels
	// later pay for it and leave 1.
	Me().SetPowerLevels( 1, false );
	player.PlanHeroes( -1 );
	ASSERT_EQ( player.GetHeroChoice().gear[0], 21 ) << "too dear: the choice waits";
	player.UpdateHeroTraining( -1 );
	EXPECT_EQ( player.GetHeroChoice().gear[0], 21 ) << "kept while its hero is in training";
	Me().SetPowerLevels( 3, false );
	player.UpdateHeroTraining( -1 );
	EXPECT_TRUE( Me().HasPurchasedBattleGear( 21 ) );
	EXPECT_EQ( Me().powerLevels, 1u );
	EXPECT_TRUE( player.GetHeroChoice().IsEmpty() );
	EXPECT_EQ( FindHeroTypeForBattleGear( 21 ), 11 ) << "without a player: the first hero type";
}

} // namespace
