// The models of the unit types the sample level places, made by the unit's model layer over the built
// sample data's model archives (headless).

#include <gtest/gtest.h>

#include <filesystem>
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

namespace {

namespace fs = std::filesystem;

constexpr int32_t SUNFOLK_WORKER = 0;
constexpr int32_t ARCHER = 2;
constexpr int32_t NIGHTKIN_DRUDGE = 4;
constexpr int32_t WILD_WOLF = 9;
constexpr int32_t FOREST_SPIDER = 10;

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
	return type == NIGHTKIN_DRUDGE ? 1 : 0;
}

// Every unit type the level places, the wolf its spawner brings and the second side's worker: each unit's
// InitModel makes its type's model, with a top bone; the idle and death ids, and but for the spider (which
// plays its own states) the walk, run and attack ids, answer an animation of the model.
TEST_F( SampleUnitModelsTest, EveryPlacedUnitTypeGetsItsModel ) {
	std::set<int32_t> types;
	for ( const LevelPlacedRecord &r : g_Level.GetPlacedRecords() ) {
		if ( r.kind == 0 ) {
			types.insert( r.type );
		}
	}
	EXPECT_EQ( types, ( std::set<int32_t>{ SUNFOLK_WORKER, ARCHER, FOREST_SPIDER } ) );
	types.insert( { WILD_WOLF, NIGHTKIN_DRUDGE } );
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
		std::set<int32_t> ids = { 35, 26 };
		if ( type != FOREST_SPIDER ) {
			ids.insert( { 96, 87, 12 } );
		}
		for ( const int32_t id : ids ) {
			const int32_t mapped = unit->MapAnimationId( id );
			EXPECT_NE( mapped, -1 ) << "animation " << id;
			EXPECT_TRUE( mapped == -1 || model->HasAnimation( mapped ) ) << "animation " << id;
		}
		if ( type != FOREST_SPIDER ) {
			EXPECT_GT( g_UnitManager.GetWalkAnimationSpeed( unit ), 0.0f ) << "the walk moves the root";
			EXPECT_GT( g_UnitManager.GetRunAnimationSpeed( unit ), 0.0f ) << "the run falls back to the walk";
		}
	}
}

} // namespace
