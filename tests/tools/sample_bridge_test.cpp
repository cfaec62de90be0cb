// The sample level's bridge: the level-object step builds its walkable deck from the model's flagged mesh and the
// lookup archive's route tables, and paths cross the lake over it while it is switched on.

#include <gtest/gtest.h>

#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tests/tools/SampleLevelWorld.h"

#include "app/GameInitialize.h"
#include "app/ObjectHandlePools.h"
#include "app/ResourceArchives.h"
#include "app/SimulationStep.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/LevelObstacles.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"
#include "pathing/PathingSystem.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/Regions.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tools/SampleBridge.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModelInstance.h"
#include "tests/tools/SampleDataSet.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SampleBridgeLevelTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_sample_bridge_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}

	// The game's order: database and object types, archives, models, the level with its pathing data and indexes,
	// pathing's game set-up, then the level-object step.
	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
		ASSERT_NO_FATAL_FAILURE( world.Start() );
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( o->GetType() == SAMPLE_BRIDGE_TYPE ) {
				bridge = o;
			}
		}
		ASSERT_NE( bridge, nullptr );
	}

	void TearDown() override { world.Stop(); }

	StaticObstacle *Deck() const { return static_cast<StaticObstacle *>( bridge->GetWalkableMesh() ); }

	// Whether the path climbs onto the deck and leaves it, every top waypoint on the bridge at deck height.
	bool CrossesTheDeck( const Path *path ) const {
		bool entered = false, left = false;
		for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			if ( w->kind >= WAYPOINT_ENTER_TOP ) {
				EXPECT_EQ( Deck()->id, w->obstacleId );
				EXPECT_NEAR( SAMPLE_BRIDGE_Z, w->position.z, 0.001f );
				entered = entered || w->kind == WAYPOINT_ENTER_TOP;
				left = left || ( entered && w->kind == WAYPOINT_LEAVE_TOP );
			}
		}
		return entered && left;
	}

	static fs::path	 dir;
	SampleLevelWorld world;
	Object			*bridge = nullptr;
};

fs::path SampleBridgeLevelTest::dir;

} // namespace

// The deck of the bridge's model, moved to the object, with both end lines as exits on the banks.
TEST_F( SampleBridgeLevelTest, TheLevelObjectStepBuildsTheBridgeDeck ) {
	StaticObstacle *deck = Deck();
	ASSERT_NE( deck, nullptr );
	EXPECT_EQ( static_cast<const void *>( bridge ), deck->object );
	EXPECT_EQ( 1u, g_StaticObstacleManager.GetActiveList().size() ) << "one walkable mesh in the level";
	EXPECT_EQ( 10u, deck->triangleCount );
	EXPECT_EQ( 2u, deck->lineCount );
	ASSERT_NE( nullptr, deck->GetRouteTable( 0 ) );
	EXPECT_TRUE( deck->GetRouteTable( 0 )->valid );
	EXPECT_TRUE( deck->GetRouteTable( 1 )->valid );
	const Q_Vector middle( SAMPLE_BRIDGE_X, SAMPLE_BRIDGE_Y, SAMPLE_BRIDGE_Z, 1.0f );
	EXPECT_EQ( deck, g_StaticObstacleManager.FindObstacleAt( middle, 9 ) );
	EXPECT_FLOAT_EQ( SAMPLE_BRIDGE_Z, deck->GetHeightAt( middle.x + 20.0f, middle.y, nullptr, 9 ) );
	ObstacleArea *area = g_ObstacleAreaManager.FindArea( static_cast<uint32_t>( deck->footprintId ) );
	ASSERT_NE( nullptr, area );
	ASSERT_EQ( 2u, area->exitCount );
	EXPECT_FLOAT_EQ( SAMPLE_BRIDGE_X - SAMPLE_BRIDGE_LENGTH * 0.5f, area->exits[0]->firstEnd.x );
	EXPECT_FLOAT_EQ( SAMPLE_BRIDGE_X + SAMPLE_BRIDGE_LENGTH * 0.5f, area->exits[1]->firstEnd.x );
	EXPECT_TRUE( area->AreExitsConnected( 0, 1, 0 ) );
	// Over the lake the ground refuses the point; on the deck it is walkable.
	EXPECT_TRUE( g_PathManager->IsPositionWalkable( middle, 9 ) );
	EXPECT_FALSE( g_PathManager->IsPositionWalkable( Q_Vector( SAMPLE_BRIDGE_X, SAMPLE_BRIDGE_Y + 10.0f, 0.0f, 1.0f ), 9 ) );
}

// Bank to bank over the deck; switched off, the deck is refused and the way goes round the lake; on again, the
// crossing is back.
TEST_F( SampleBridgeLevelTest, PathsCrossTheLakeOverTheDeckWhileItIsSwitchedOn ) {
	const Q_Vector	   west( 36.0f, SAMPLE_BRIDGE_Y, 0.0f, 1.0f ), east( 126.0f, SAMPLE_BRIDGE_Y, 0.0f, 1.0f );
	const Q_Vector	   onDeck( SAMPLE_BRIDGE_X, SAMPLE_BRIDGE_Y, SAMPLE_BRIDGE_Z, 1.0f );
	const PathRequest &request = GetDefaultPathRequest();
	ASSERT_TRUE( g_PathManager->IsReachable( west, east, request ) );
	Path *path = g_PathManager->FindPath( west, east, request, true );
	ASSERT_NE( nullptr, path );
	EXPECT_TRUE( CrossesTheDeck( path ) );
	// Straight across: onto the deck at the west exit, off at the east one, over the ground to the goal.
	std::vector<int32_t> kinds;
	for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		kinds.push_back( w->kind );
	}
	EXPECT_EQ( ( std::vector<int32_t>{ WAYPOINT_ENTER_TOP, WAYPOINT_LEAVE_TOP, 1 } ), kinds );
	EXPECT_EQ( SAMPLE_BRIDGE_X - SAMPLE_BRIDGE_LENGTH * 0.5f, path->GetFirstWaypoint()->position.x );
	EXPECT_EQ( east.x, path->GetLastWaypoint()->position.x );
	const float across = path->length;
	g_PathPool.FreePath( path );

	ASSERT_TRUE( ObjectEnableWalkableMesh( bridge, false ) );
	EXPECT_FALSE( Deck()->active );
	EXPECT_EQ( nullptr, g_StaticObstacleManager.FindObstacleAt( onDeck, 9 ) );
	EXPECT_FALSE( g_PathManager->IsReachable( west, onDeck, request ) );
	EXPECT_EQ( nullptr, g_PathManager->FindPath( west, onDeck, request, true ) );
	path = g_PathManager->FindPath( west, east, request, true );
	ASSERT_NE( nullptr, path ) << "round the lake";
	for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		EXPECT_LT( w->kind, WAYPOINT_ENTER_TOP );
	}
	EXPECT_GT( path->length, across ) << "the bridge is the short way";
	g_PathPool.FreePath( path );

	ASSERT_TRUE( ObjectEnableWalkableMesh( bridge, true ) );
	path = g_PathManager->FindPath( west, east, request, true );
	ASSERT_NE( nullptr, path );
	EXPECT_TRUE( CrossesTheDeck( path ) );
	g_PathPool.FreePath( path );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}
