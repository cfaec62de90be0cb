// The sample level's bases: each player's hall, farm, mine, barracks and tower are real buildings once the
// level's objects are set up, with their capacity, resource objects, script name and models.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/SampleDataSet.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "buildings/Building.h"
#include "buildings/BuildingGameSteps.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/CatapultManager.h"
#include "buildings/PlacementSearch.h"
#include "qz/SourceDir.h"
#include "render/animation/Q_ToolScriptExecutor.h"
#include "tests/tools/SampleLevelWorld.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t HALL = 0;
constexpr int32_t FARM = 2;
constexpr int32_t TOWER = 3;
constexpr int32_t BARRACKS = 6;
constexpr int32_t MINE = 9;

std::vector<std::pair<std::string, uint32_t>> g_Names;

class SampleLevelBuildings : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		BuildSampleDataSet( dir, "qz_sample_buildings_" );
	}
	static void TearDownTestSuite() {
		RemoveSampleDataSet( dir );
	}

	void Start( int32_t matchType, int32_t gameType = 3 ) {
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
		g_GameSetup.ResetSlots();
		for ( int32_t s : { 0, 1 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s;
		}
		g_GameSetup.matchType = matchType;
		g_GameOptions.gameType = gameType;
		ResetPlayerConstants();
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( int32_t s : { 0, 1 } ) {
			capacity[s] = g_PlayerManager.GetPlayer( s )->rawPopulationCapacity;
		}
		g_BuildingServices = {};
		BindLevelBuildings();
		g_Names.clear();
		g_BuildingServices.registerScriptName = []( const Q_String &name, uint32_t handle ) {
			g_Names.emplace_back( std::string( name.GetNarrow() ), handle );
		};
		started = true;
		ASSERT_TRUE( g_BuildingManager.Init() );
		ASSERT_NO_FATAL_FAILURE( world.Start() );
	}
	void TearDown() override {
		if ( started ) {
			g_BuildingManager.Kill();
			UnbindLevelBuildings();
			g_BuildingServices = {};
			g_PlayerManager.Kill();
			g_GameSetup.ResetSlots();
			g_GameSetup.matchType = 1;
			g_GameOptions.gameType = 0;
		}
		world.Stop();
	}
	static Building *Find( int32_t player, int32_t type ) {
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
			if ( b->GetType() == type ) {
				return b;
			}
		}
		return nullptr;
	}

	static fs::path	 dir;
	SampleLevelWorld world;
	bool			 started = false;
	uint32_t		 capacity[2] = {};
};

fs::path SampleLevelBuildings::dir;

} // namespace

TEST_F( SampleLevelBuildings, EachPlayerHasItsBase ) {
	ASSERT_NO_FATAL_FAILURE( Start( 1 ) );
	EXPECT_EQ( g_BuildingManager.CountLive(), 10u );
	for ( int32_t player : { 0, 1 } ) {
		EXPECT_EQ( g_BuildingManager.GetPlayerBuildingCount( player ), 5u );
		for ( int32_t type : { HALL, FARM, MINE, BARRACKS, TOWER } ) {
			const Building *b = Find( player, type );
			ASSERT_NE( b, nullptr ) << player << " " << type;
			EXPECT_TRUE( b->IsComplete() );
			EXPECT_FLOAT_EQ( b->GetHitPoints(), b->GetMaxHealth() );
			EXPECT_NE( dynamic_cast<WorldModelInstance *>( b->GetModelInstance() ), nullptr ) << "type " << type << " has its model file";
			EXPECT_EQ( g_BuildingManager.GetFirstBuildingOfType( player, type ), b );
		}
		// The hall's 10 and the farm's 5.
		EXPECT_EQ( g_PlayerManager.GetPlayer( player )->rawPopulationCapacity, capacity[player] + 15u );
		const Building *barracks = Find( player, BARRACKS );
		EXPECT_NE( barracks->GetDoorBone(), -1 );
		EXPECT_TRUE( barracks->CanHaveGatherPoints() );
		Q_Vector door;
		barracks->GetDoorPosition( door );
		EXPECT_LT( door.y, barracks->position.y ) << "the door faces -y";

		const Building *farm = Find( player, FARM );
		ASSERT_NE( farm->GetLinkedObject(), nullptr ) << "the farm's food field";
		EXPECT_TRUE( farm->GetLinkedObject()->IsFoodSource() );
		EXPECT_FLOAT_EQ( farm->GetLinkedObject()->GetContainedResource(), 400.0f );
		const Building *mine = Find( player, MINE );
		ASSERT_NE( mine->GetLinkedObject(), nullptr ) << "the mine over the ore vein";
		EXPECT_TRUE( mine->GetLinkedObject()->IsOreSource() );
	}
	// the mission names player 0's hall and barracks; the hall is placed first
	ASSERT_EQ( g_Names.size(), 2u );
	EXPECT_EQ( g_Names[0].first, "HALL_1" );
	EXPECT_EQ( g_Names[0].second, Find( 0, HALL )->GetHandleWord() );
	EXPECT_EQ( g_Names[1].first, "BARRACKS_1" );
	EXPECT_EQ( g_Names[1].second, Find( 0, BARRACKS )->GetHandleWord() );
}

// The tower is the sample's garrison building: its type takes five units, and its model's door bone is where they
// go in and come out, on the -y side at the footprint's edge; the hall, which takes none, answers no unit.
TEST_F( SampleLevelBuildings, TheTowerTakesAGarrisonThroughItsDoor ) {
	ASSERT_NO_FATAL_FAILURE( Start( 3 ) );
	for ( int32_t player : { 0, 1 } ) {
		const Building *tower = Find( player, TOWER );
		ASSERT_NE( tower, nullptr );
		ASSERT_NE( tower->GetTypeRecord(), nullptr );
		EXPECT_TRUE( BuildingTypeValue::TakesGarrison( *tower->GetTypeRecord() ) );
		EXPECT_EQ( BuildingTypeValue::GarrisonCapacity( *tower->GetTypeRecord() ), 5 );
		EXPECT_NE( tower->GetDoorBone(), -1 );
		Q_Vector door;
		tower->GetDoorPosition( door );
		EXPECT_NEAR( door.y, tower->position.y - 1.5f, 0.01f ) << "the door on the footprint's -y edge";
		EXPECT_NEAR( door.x, tower->position.x, 0.01f );
		EXPECT_EQ( tower->GetGarrisonCount(), 0u );
		EXPECT_FALSE( BuildingTypeValue::TakesGarrison( *Find( player, HALL )->GetTypeRecord() ) );
	}
}

// The setup's match type 2 places the buildings without their resource objects, whatever the game options' type.
TEST_F( SampleLevelBuildings, MatchTypeTwoMakesNoResourceObjects ) {
	ASSERT_NO_FATAL_FAILURE( Start( 2 ) );
	EXPECT_EQ( g_BuildingManager.CountLive(), 10u );
	EXPECT_EQ( Find( 0, FARM )->GetLinkedObject(), nullptr );
	EXPECT_EQ( Find( 0, MINE )->GetLinkedObject(), nullptr ) << "nor is the level's ore vein placed";
}

// A level named on the command line (match type 0) gets its farms' food fields, though the game options' type is 2.
TEST_F( SampleLevelBuildings, ACommandLineGamePlacesTheFoodFields ) {
	ASSERT_NO_FATAL_FAILURE( Start( 0, 2 ) );
	ASSERT_NE( Find( 0, FARM )->GetLinkedObject(), nullptr );
	EXPECT_TRUE( Find( 0, FARM )->GetLinkedObject()->IsFoodSource() );
}

// The placement test over the level's own grids, players and buildings: a hall's site is taken, a search from it
// finds a free site nearby, and the construct order's test agrees there.
TEST_F( SampleLevelBuildings, PlacementAroundTheHalls ) {
	ASSERT_NO_FATAL_FAILURE( Start( 1 ) );
	const PlacementSearchServices saved = g_PlacementSearchServices;
	InstallPlacementSearchServices();
	for ( int32_t player : { 0, 1 } ) {
		CreatePlacementSearch( player );
		const Building *hall = Find( player, HALL );
		ASSERT_NE( hall, nullptr );
		Q_OrientedBox box;
		ASSERT_TRUE( hall->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, box ) );
		PlacementRequest r;
		r.position = hall->position;
		r.footprint = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.0f ), box.extents );
		EXPECT_FALSE( CheckConstructionSite( player, r ) ) << player;

		PlacementSearch *search = GetPlacementSearch( player );
		ASSERT_NE( search, nullptr );
		EXPECT_GT( search->mapSide, 1 );
		Q_Vector p = hall->position + Q_Vector( 1.0f, 0.0f, 0.0f, 0.0f );
		float	 a = 0.0f;
		ASSERT_TRUE( search->FindPlacement( p, a, r, 50.0f, 0.5f, 0.05f ) ) << player;
		r.position = p;
		r.angle = a;
		EXPECT_TRUE( CheckConstructionSite( player, r ) ) << player;
		EXPECT_FALSE( box.Overlaps( search->footprint ) );
	}
	DestroyPlacementSearches();
	g_PlacementSearchServices = saved;
}

// The open ground near the first start tries the object rules of the placement test: the free ore vein takes a
// mine exactly at its position only, and never blocks a building (no-collision flag); the standing stone keeps a
// building 6 away (deleting it frees the spot).
TEST_F( SampleLevelBuildings, TheOpenGroundTriesTheObjectRules ) {
	ASSERT_NO_FATAL_FAILURE( Start( 1 ) );
	const PlacementSearchServices saved = g_PlacementSearchServices;
	InstallPlacementSearchServices();
	CreatePlacementSearch( 0 );
	Object *vein = nullptr;
	Object *stone = nullptr;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( o->GetType() == 1 && !o->HasHostBuilding() ) {
			vein = o;
		} else if ( o->GetType() == SAMPLE_STANDING_STONE_TYPE ) {
			stone = o;
		}
	}
	ASSERT_NE( vein, nullptr ) << "an ore vein without a mine on it";
	ASSERT_NE( stone, nullptr );
	EXPECT_TRUE( vein->IsOreSource() );
	EXPECT_FLOAT_EQ( vein->GetContainedResource(), 2000.0f );

	PlacementRequest mine;
	ASSERT_TRUE( MakeBuildingPlacementRequest( MINE, vein->position, 0.0f, mine ) );
	EXPECT_EQ( mine.siteObjectType, 1 );
	EXPECT_TRUE( CheckConstructionSite( 0, mine ) ) << "on the vein";
	mine.position = vein->position + Q_Vector( 0.5f, 0.0f, 0.0f, 0.0f );
	EXPECT_FALSE( CheckConstructionSite( 0, mine ) ) << "beside it";

	PlacementRequest hut;
	hut.footprint = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 0.5f ) );
	hut.position = vein->position + Q_Vector( 1.0f, 0.0f, 0.0f, 0.0f );
	EXPECT_TRUE( CheckConstructionSite( 0, hut ) ) << "over the vein";
	hut.position = stone->position + Q_Vector( 6.0f, 0.0f, 0.0f, 0.0f );
	EXPECT_FALSE( CheckConstructionSite( 0, hut ) ) << "its edge 5 from the stone, clear of its box";
	g_ObjectManager.DeleteObject( stone );
	EXPECT_TRUE( CheckConstructionSite( 0, hut ) ) << "the stone gone";
	DestroyPlacementSearches();
	g_PlacementSearchServices = saved;
}

namespace {

std::vector<int32_t> s_ReleaseBones;

int32_t RecordRelease( const uint8_t *operands, uint32_t bytes, void * ) {
	int32_t bone = -1;
	if ( bytes >= 8 ) {
		bone = static_cast<int32_t>( operands[0] | ( operands[1] << 8 ) | ( operands[2] << 16 ) | ( operands[3] << 24 ) );
	}
	s_ReleaseBones.push_back( bone );
	return 0;
}

} // namespace

// The sample catapult's model carries the cycle: it reloads to ready through its animations, and its throw
// lets the ball go from the bucket bone (opcode 34) before the launch stage ends.
TEST_F( SampleLevelBuildings, TheSampleCatapultReloadsAndThrows ) {
	ASSERT_NO_FATAL_FAILURE( Start( 1 ) );
	ASSERT_TRUE( g_CatapultManager.Init() );
	ASSERT_TRUE( g_ToolScriptExecutor.Init( 44 ) );
	ASSERT_TRUE( g_ToolScriptExecutor.RegisterHandler( RecordRelease, 34 ) );
	s_ReleaseBones.clear();
	const Building *hall = Find( 0, HALL );
	ASSERT_NE( hall, nullptr );
	g_GameClock.Start( 0, 100, false );
	Building *catapult = g_BuildingManager.CreateBuilding( CatapultManager::TYPE_GIANT, 0, hall->position + Q_Vector( 0.0f, 20.0f, 0.0f, 0.0f ),
														   Q_Quaternion(), Building::STATE_COMPLETE );
	ASSERT_NE( catapult, nullptr );
	ASSERT_NE( dynamic_cast<WorldModelInstance *>( catapult->GetModelInstance() ), nullptr );
	CatapultController *c = catapult->catapultController;
	ASSERT_NE( c, nullptr );
	auto step = [] {
		g_GameClock.Step( 0 );
		g_BuildingManager.Update( g_GameClock.GetGameTime() );
		g_CatapultManager.Update( g_GameClock.GetGameTime() );
	};
	for ( int32_t i = 0; i < 200 && !c->CanFire(); i++ ) {
		step();
	}
	ASSERT_TRUE( c->CanFire() );
	// 5000 ms of cooling, then the 2 s reload animation
	EXPECT_GE( g_GameClock.GetGameTime(), 7100u );
	EXPECT_LE( g_GameClock.GetGameTime(), 7400u );
	EXPECT_TRUE( g_CatapultManager.ScriptFire( catapult, hall->position, false ) );
	for ( int32_t i = 0; i < 50 && c->stage == CatapultController::STAGE_LAUNCH; i++ ) {
		step();
	}
	EXPECT_EQ( c->stage, CatapultController::STAGE_WARNING );
	ASSERT_EQ( s_ReleaseBones.size(), 1u );
	EXPECT_EQ( s_ReleaseBones[0], 2 ); // root, arm, bucket
	g_ToolScriptExecutor.Kill();
	g_CatapultManager.Kill();
}
