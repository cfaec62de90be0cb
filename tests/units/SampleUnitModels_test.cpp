// The models of the unit types the sample level places, made by the unit's model layer over the built
// sample data's model archives (headless).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>

#include "tests/tools/SampleDataSet.h"
#include "qz/SourceDir.h"
#include "tests/tools/SampleLevelWorld.h"

#include "app/GameRandom.h"
#include "tools/SampleData.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t SUNFOLK_WORKER = 0;
constexpr int32_t ARCHER = 2;
constexpr int32_t SUN_CHAMPION = 3;
constexpr int32_t NIGHTKIN_DRUDGE = 4;
constexpr int32_t BRUTE = 5;
constexpr int32_t SPEAR_THROWER = 6;
constexpr int32_t NIGHT_WARLORD = 7;
constexpr int32_t WILD_WOLF = 9;
constexpr int32_t FOREST_SPIDER = 10;
constexpr int32_t BATTERING_RAM = 11;
constexpr int32_t SUN_SCOUT = 50;

class SampleUnitModelsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		BuildSampleDataSet( dir, "qz_sample_unit_models_" );
	}
	static void TearDownTestSuite() {
		RemoveSampleDataSet( dir );
	}

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
		// the model layer as the game binds it: a type without model data makes no model
		BindWorldModels( &world.manager, 0 );
		g_UnitServices = {};
		ReseedGameRandom( 5 );
		ASSERT_TRUE( g_UnitManager.Init() );
		started = true;
	}
	void TearDown() override {
		if ( started ) {
			g_UnitManager.Kill();
		}
		world.Stop();
	}

	static fs::path	 dir;
	SampleLevelWorld world;
	bool			 started = false;
};

fs::path SampleUnitModelsTest::dir;

int32_t PlayerOf( int32_t type ) {
	if ( type == WILD_WOLF || type == FOREST_SPIDER ) {
		return 9; // the creatures' slot
	}
	return DatLoader::GetUnitType( type )->field8 == 2 ? 1 : 0; // the second side's types go to the second player
}

// Every unit type the level places: each unit's
// InitModel makes its type's model, with a top bone; the idle, death, walk, run and attack ids answer an
// animation of the model.
TEST_F( SampleUnitModelsTest, EveryPlacedUnitTypeGetsItsModel ) {
	std::set<int32_t> types;
	for ( const LevelPlacedRecord &r : g_Level.GetPlacedRecords() ) {
		if ( r.kind == 0 ) {
			types.insert( r.type );
		}
	}
	EXPECT_EQ( types, ( std::set<int32_t>{ SUNFOLK_WORKER, ARCHER, SUN_CHAMPION, NIGHTKIN_DRUDGE, BRUTE, SPEAR_THROWER,
										   NIGHT_WARLORD, WILD_WOLF, FOREST_SPIDER, BATTERING_RAM, SUN_SCOUT } ) );
	float x = 20.0f;
	for ( const int32_t type : types ) {
		SCOPED_TRACE( testing::Message() << "type " << type );
		Q_Matrix at;
		at.SetTranslationXYZ( x, 20.0f, 0.0f );
		x += 4.0f;
		Unit *unit = g_UnitManager.CreateUnit( type, PlayerOf( type ), at, 1.0f, -1, true );
		ASSERT_NE( unit, nullptr );
		ASSERT_TRUE( unit->HasModel() ) << "the unit's InitModel made its type's model";
		const WorldModel *model = unit->GetModel();
		EXPECT_GT( model->GetBoneCount(), 1u );
		EXPECT_NE( unit->topBone, -1 ) << "a bone flagged as the top";
		std::set<int32_t>						   ids = { 35, 26, 96, 87, 12 };
		// what the orders play on each: the worker rounds and freeing a captive, the heal, the kind-2 swings,
		// the ram's attack stances, the warpost's placing and getting up from a web, hatching
		const std::map<int32_t, std::set<int32_t>> more = { { SUNFOLK_WORKER, { 2, 67, 78, 80, 81, 82, 83, 85, 86 } },
															{ NIGHTKIN_DRUDGE, { 2, 67, 78, 80, 81, 82, 83, 85, 86 } },
															{ SUN_CHAMPION, { 2, 3, 22, 23, 24, 36, 91 } },
															{ NIGHT_WARLORD, { 2, 3, 23, 24 } },
															{ BATTERING_RAM, { 23, 24 } },
															{ SUN_SCOUT, { 2, 34, 90 } },
															{ FOREST_SPIDER, { 91, 92 } } };
		if ( more.count( type ) != 0 ) {
			ids.insert( more.at( type ).begin(), more.at( type ).end() );
		}
		for ( const int32_t id : ids ) {
			const int32_t mapped = unit->MapAnimationId( id );
			EXPECT_NE( mapped, -1 ) << "animation " << id;
			EXPECT_TRUE( mapped == -1 || model->HasAnimation( mapped ) ) << "animation " << id;
		}
		EXPECT_GT( g_UnitManager.GetWalkAnimationSpeed( unit ), 0.0f ) << "the walk moves the root";
		EXPECT_GT( g_UnitManager.GetRunAnimationSpeed( unit ), 0.0f ) << "the run falls back to the walk";
	}
}

// The level's census once its units are placed: ten for each player, one hero each (the type with experience
// levels), and three creatures in the creatures' slot; every other slot stays empty.
TEST_F( SampleUnitModelsTest, TheLevelPlacesTenUnitsForEachPlayerAndThreeCreatures ) {
	EXPECT_EQ( g_UnitManager.PlaceLevelUnits(), 23u );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 23u );
	const struct {
		int32_t	 player, type;
		uint32_t count;
	} census[] = { { 0, SUNFOLK_WORKER, 4 }, { 0, ARCHER, 4 }, { 0, SUN_CHAMPION, 1 }, { 0, SUN_SCOUT, 1 }, { 1, SUNFOLK_WORKER, 4 }, { 1, NIGHTKIN_DRUDGE, 2 }, { 1, BRUTE, 1 }, { 1, SPEAR_THROWER, 1 }, { 1, NIGHT_WARLORD, 1 }, { 1, BATTERING_RAM, 1 }, { 9, FOREST_SPIDER, 2 }, { 9, WILD_WOLF, 1 } };
	// counted by walking each player's units: the type counts file the grouped workers of both sides together
	std::map<std::pair<int32_t, int32_t>, uint32_t> counted;
	for ( int32_t p = 0; p < UnitManagerClass::NUM_PLAYERS; p++ ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( p, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( p, &it ) ) {
			counted[{ p, u->unitType }]++;
		}
	}
	uint32_t sum[UnitManagerClass::NUM_PLAYERS] = {};
	for ( const auto &c : census ) {
		EXPECT_EQ( ( counted[{ c.player, c.type }] ), c.count ) << "player " << c.player << " type " << c.type;
		sum[c.player] += c.count;
	}
	for ( int32_t p = 0; p < UnitManagerClass::NUM_PLAYERS; p++ ) {
		EXPECT_EQ( g_UnitManager.GetPlayerUnitCount( p ), sum[p] ) << "no unit outside the census, player " << p;
	}
	EXPECT_EQ( sum[0], 10u );
	EXPECT_EQ( sum[1], 10u );
	EXPECT_EQ( sum[9], 3u );
	for ( int32_t p : { 0, 1 } ) {
		uint32_t heroes = 0;
		Unit	*it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( p, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( p, &it ) ) {
			heroes += UnitTypeValue::IsHero( *u->GetTypeRecord() ) ? 1u : 0u;
			EXPECT_TRUE( u->HasModel() ) << "type " << u->unitType;
		}
		EXPECT_EQ( heroes, 1u ) << "player " << p;
	}
}

} // namespace
