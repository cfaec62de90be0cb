// The sample level's bridge: the level-object step builds its walkable deck from the model's flagged mesh and the
// lookup archive's route tables, and paths cross the lake over it while it is switched on.

#include <gtest/gtest.h>

#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"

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
		ASSERT_TRUE( BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}

	// The game's order: database and object types, archives, models, the level with its pathing data and indexes,
	// pathing's game set-up, then the level-object step.
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
		LoadObjectTypes();
		const resourceArchive_t kinds[] = { ARCHIVE_LEVELS, ARCHIVE_MODELS, ARCHIVE_SKELETONS,
											ARCHIVE_MESHES, ARCHIVE_WEIGHTS, ARCHIVE_MESH_PATH_LOOKUPS };
		for ( const resourceArchive_t kind : kinds ) {
			const std::string name = std::string( "Archives/" ) + g_ResourceArchiveInfo[kind].kind + "_Demo.ZAR";
			g_ResourceArchives[kind] = OpenArchive( EnginePathOf( dir / name ), false );
			ASSERT_NE( g_ResourceArchives[kind], nullptr ) << name;
		}
		const Q_ArchiveHandle models[NUM_MODEL_ARCHIVES] = { g_ResourceArchives[ARCHIVE_MODELS], g_ResourceArchives[ARCHIVE_SKELETONS],
															 g_ResourceArchives[ARCHIVE_MESHES], g_ResourceArchives[ARCHIVE_WEIGHTS] };
		ASSERT_TRUE( manager.Init( models, { 530, 6100, 1 }, &random, &random, &random, false ) );
		BindWorldModels( &manager, 0 );
		// The sample's trees, rocks and sources have no model files yet; they stand without a model.
		s_CreateModel = g_WorldModelServices.createModel;
		g_WorldModelServices.createModel = []( int32_t resource ) {
			WorldModel *m = s_CreateModel( resource );
			return m != nullptr ? m : new WorldModel();
		};

		g_TerrainList.Init( nullptr );
		g_WaterList.Init( nullptr, nullptr );
		g_LevelServices.readWaterSurface = ReadLevelWaterSurface;
		g_LevelServices.releaseWaterSurface = ReleaseLevelWaterSurface;
		g_LevelServices.loadRegions = []( Regions &regions, Q_ByteReader &reader ) { return regions.Load( reader ); };
		Q_String name;
		name.AssignNarrow( SAMPLE_LEVEL_NAME );
		Q_File file;
		ASSERT_TRUE( file.OpenReadFrom( name, g_ResourceArchives[ARCHIVE_LEVELS] ) );
		ASSERT_TRUE( g_Level.LoadFromFile( file ) );
		file.Close();
		ASSERT_TRUE( SetUpSpatialIndexes( g_LevelTerrain->GetWorldWidth(), g_LevelTerrain->GetWorldHeight() ) );
		HandLevelPathingOn( g_Level );

		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		g_StaticObstacleManager.Init();
		GameInit_Pathing();

		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		BindWorldObjects();
		g_GameInitServices.setUpLevelObstacles = GameInit_LevelObstacles;
		g_GameInitServices.setUpLevelObjects( true );
		started = true;
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( o->GetType() == SAMPLE_BRIDGE_TYPE ) {
				bridge = o;
			}
		}
		ASSERT_NE( bridge, nullptr );
	}

	void TearDown() override {
		if ( started ) {
			g_ObjectManager.Reset();
			UnbindWorldObjects();
			g_GameInitServices.setUpLevelObstacles = nullptr;
			g_ObjectManager.Kill();
			g_ObjectHandlePools.Kill();
		}
		GameReset_Pathing();
		g_StaticObstacleManager.Kill();
		DeletePathManagerAndGraphs();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		UnloadGameLevel();
		ReleaseSpatialIndexes();
		g_WaterList.Clear();
		g_TerrainList.Clear();
		g_LevelServices.readWaterSurface = nullptr;
		g_LevelServices.releaseWaterSurface = nullptr;
		g_LevelServices.loadRegions = nullptr;
		UnbindWorldModels();
		manager.Kill();
		ClearObjectTypes();
		ShutdownTextTables();
		InitTextTablePool();
		DatLoader::Unload();
		CloseAllArchives();
		for ( Q_ArchiveHandle &handle : g_ResourceArchives ) {
			handle = nullptr;
		}
	}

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

	static fs::path dir;
	static WorldModel *( *s_CreateModel )( int32_t );
	Q_Random	   random;
	Q_ModelManager manager;
	Object		  *bridge = nullptr;
	bool		   started = false;
};

fs::path SampleBridgeLevelTest::dir;
WorldModel *( *SampleBridgeLevelTest::s_CreateModel )( int32_t ) = nullptr;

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
