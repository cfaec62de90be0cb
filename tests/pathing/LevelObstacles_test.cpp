// The level-object step's walkable tops: which meshes of which objects become obstacles, in what order they read
// their route tables from the type's lookup entry, and what a missing entry leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "PathingFixture.h"
#include "app/ObjectHandlePools.h"
#include "app/ResourceArchives.h"
#include "base/Q_ArchiveList.h"
#include "pathing/LevelObstacles.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/StaticObstacleManager.h"
#include "render/modeldata/Q_Mesh.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/MeshWriters.h"
#include "tools/RouteTableWriter.h"
#include "tools/SampleBridge.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/WorldModel.h"

namespace {

namespace fs = std::filesystem;

const int32_t BRIDGE_TYPE = 6; // lookup entry 0: two decks' tables, one after the other
const int32_t LOST_TYPE = 7;   // lookup entry 5, which the archive lacks
const int32_t PLAIN_TYPE = 8;  // the same model, no walkable-mesh flag
const int32_t TWO_DECKS = 100; // the model resource

// Two decks across the river of the test map, one 4 units north of the other.
CollisionMeshSource Deck( float y ) {
	return MakeDeckMesh( 12.0f, y, 20.0f, y + 2.0f, 1.0f, 4, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 );
}

std::unique_ptr<Q_Mesh> ReadMesh( const MeshForm &form ) {
	ByteSink sink;
	WriteMesh( sink, form );
	Q_ByteReader			reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	std::unique_ptr<Q_Mesh> mesh = std::make_unique<Q_Mesh>();
	EXPECT_TRUE( mesh->ReadChunk( reader ) );
	return mesh;
}

// A model of two walkable decks with a plain mesh between them.
class MeshModel : public WorldModel {
public:
	MeshModel() {
		meshes.push_back( ReadMesh( BridgeMeshForm( Deck( 4.0f ), "south" ) ) );
		MeshForm plain = BridgeMeshForm( Deck( 0.0f ), "railing" );
		plain.flags = 0;
		meshes.push_back( ReadMesh( plain ) );
		meshes.push_back( ReadMesh( BridgeMeshForm( Deck( 8.0f ), "north" ) ) );
	}
	uint32_t	  GetMeshCount() const override { return static_cast<uint32_t>( meshes.size() ); }
	const Q_Mesh *GetMesh( uint32_t i ) const override { return i < meshes.size() ? meshes[i].get() : nullptr; }

	std::vector<std::unique_ptr<Q_Mesh>> meshes;
};

class LevelObstaclesTest : public PathingTest {
protected:
	void SetUp() override {
		PathingTest::SetUp();
		g_StaticObstacleManager.Init();
		HeightGridForm grid = PathingWorld::Flat( 32, 16, 1.0f );
		for ( uint32_t y = 0; y < 16; y++ ) {
			for ( uint32_t x = 14; x <= 17; x++ ) {
				PathingWorld::Block( grid, x, y );
			}
		}
		ASSERT_TRUE( StartGame( grid, PathingSettings() ) );

		dir = fs::temp_directory_path() / ( "qz_level_obstacles_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		ByteSink tables;
		WriteRouteTables( tables, BuildRouteTables( Deck( 4.0f ) ) );
		WriteRouteTables( tables, BuildRouteTables( Deck( 8.0f ) ) );
		ArchiveWriter writer;
		writer.AddEntry( "Bridge.lkp", tables.bytes.data(), tables.bytes.size() );
		ASSERT_TRUE( writer.Write( ( dir / "MeshPathLookups.ZAR" ).string() ) );
		g_ResourceArchives[ARCHIVE_MESH_PATH_LOOKUPS] = OpenArchive( EnginePathOf( dir / "MeshPathLookups.ZAR" ), false );
		ASSERT_NE( nullptr, g_ResourceArchives[ARCHIVE_MESH_PATH_LOOKUPS] );

		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() ); // the types come after: it reads the database's
		g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new MeshModel(); };
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		const struct {
			int32_t type, set, model, lookup;
			bool	walkable;
		} types[] = { { BRIDGE_TYPE, 0, TWO_DECKS, 0, true }, { LOST_TYPE, 1, TWO_DECKS, 5, true }, { PLAIN_TYPE, 0, TWO_DECKS, -1, false } };
		for ( const auto &t : types ) {
			const ObjectModelSet set = { { t.model, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
			DefineObjectModelSet( t.set, &set );
			ObjectTypeValues values = MakeObjectTypeValues();
			values.modelSet = t.set;
			values.secondaryCuller = t.walkable;
			values.meshPathLookup = t.lookup;
			DefineObjectType( t.type, &values );
		}
	}
	void TearDown() override {
		g_ObjectManager.Kill();
		g_ObjectHandlePools.Kill();
		ClearObjectTypes();
		g_WorldModelServices = {};
		PathingTest::TearDown();
		g_StaticObstacleManager.Kill();
		CloseAllArchives();
		g_ResourceArchives[ARCHIVE_MESH_PATH_LOOKUPS] = nullptr;
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}

	static Object *Place( int32_t type ) {
		return g_ObjectManager.CreateObject( type, ObjectManager::NATURE_SLOT, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Quaternion() );
	}
	static std::vector<StaticObstacle *> ObstaclesOf( const Object *o ) {
		std::vector<StaticObstacle *> out;
		for ( StaticObstacle *s : g_StaticObstacleManager.GetActiveList() ) {
			if ( s->object == o ) {
				out.insert( out.begin(), s ); // the list holds the newest first
			}
		}
		return out;
	}

	fs::path dir;
};

} // namespace

// Only the flagged meshes of walkable-mesh types become tops, in slot order, each reading the tables after the
// ones before it; the object keeps the last; each is joined to the ground by its exits.
TEST_F( LevelObstaclesTest, FlaggedMeshesReadTheirTablesInTurn ) {
	Object *bridge = Place( BRIDGE_TYPE );
	Object *plain = Place( PLAIN_TYPE );
	ASSERT_TRUE( bridge != nullptr && plain != nullptr );
	GameInit_LevelObstacles();
	const std::vector<StaticObstacle *> decks = ObstaclesOf( bridge );
	ASSERT_EQ( 2u, decks.size() ) << "the railing has no flag";
	EXPECT_TRUE( ObstaclesOf( plain ).empty() );
	EXPECT_EQ( nullptr, plain->GetWalkableMesh() );
	EXPECT_EQ( decks[1], bridge->GetWalkableMesh() );
	for ( size_t i = 0; i < 2; i++ ) {
		const StaticObstacle &d = *decks[i];
		EXPECT_FLOAT_EQ( i == 0 ? 4.0f : 8.0f, d.vertices[0].y ) << i;
		for ( uint32_t m = 0; m < 2; m++ ) {
			ASSERT_NE( nullptr, d.GetRouteTable( m ) ) << i;
			EXPECT_TRUE( d.GetRouteTable( m )->valid ) << i << "," << m;
		}
		const ObstacleArea *area = g_ObstacleAreaManager.FindArea( static_cast<uint32_t>( d.footprintId ) );
		ASSERT_NE( nullptr, area ) << i;
		EXPECT_TRUE( area->AreExitsConnected( 0, 1, 0 ) ) << i;
	}
	const Q_Vector west( 3.0f, 9.0f, 0.0f, 1.0f ), east( 28.0f, 9.0f, 0.0f, 1.0f );
	EXPECT_TRUE( g_PathManager->IsReachable( west, east, GetDefaultPathRequest() ) );
}

// A lookup entry the archive lacks: the tops are built and joined, but nothing is reached on them, so the river
// stays uncrossed.
TEST_F( LevelObstaclesTest, MissingTablesReachNothing ) {
	Object *lost = Place( LOST_TYPE );
	ASSERT_NE( nullptr, lost );
	GameInit_LevelObstacles();
	const std::vector<StaticObstacle *> decks = ObstaclesOf( lost );
	ASSERT_EQ( 2u, decks.size() );
	for ( const StaticObstacle *d : decks ) {
		EXPECT_EQ( nullptr, d->GetRouteTable( 0 ) );
		EXPECT_GT( d->footprintId, 0 );
	}
	const Q_Vector west( 3.0f, 9.0f, 0.0f, 1.0f ), east( 28.0f, 9.0f, 0.0f, 1.0f );
	EXPECT_FALSE( g_PathManager->IsReachable( west, east, GetDefaultPathRequest() ) );
	EXPECT_EQ( nullptr, g_PathManager->FindPath( west, east, GetDefaultPathRequest(), true ) );
}
