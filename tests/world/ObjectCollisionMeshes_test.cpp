// Map objects' collision meshes: which objects get them, one entry per model mesh, and the segment and ray tests
// against them in world space (nearest hit, disabled meshes skipped, the face's surface type).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "base/Q_ByteReader.h"
#include "base/Q_Ray.h"
#include "database/DatLoader.h"
#include "render/modeldata/Q_Mesh.h"
#include "tests/database/DbFixture.h"
#include "tools/MeshWriters.h"
#include "tools/RouteTableWriter.h"
#include "tools/SampleBridge.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

namespace {

constexpr int32_t SOLID = 3; // collision-mesh flag
constexpr int32_t PLAIN = 4; // the same model without it

// Surface type that table 43 gives face flag bit 9.
constexpr int32_t DECK_SURFACE = 6;

std::unique_ptr<Q_Mesh> ReadMesh( const MeshForm &form ) {
	ByteSink sink;
	WriteMesh( sink, form );
	Q_ByteReader			reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	std::unique_ptr<Q_Mesh> mesh = std::make_unique<Q_Mesh>();
	EXPECT_TRUE( mesh->ReadChunk( reader ) );
	return mesh;
}

// Mesh 0: a deck at height 1 from (-4, -2) to (4, 2); slot 1: none; mesh 2: the same deck at height 3.
class DeckModel : public WorldModel {
public:
	DeckModel() {
		meshes.push_back( ReadMesh( BridgeMeshForm( MakeDeckMesh( -4.0f, -2.0f, 4.0f, 2.0f, 1.0f, 2, 1u << 9, 0 ), "low" ) ) );
		meshes.push_back( nullptr );
		meshes.push_back( ReadMesh( BridgeMeshForm( MakeDeckMesh( -4.0f, -2.0f, 4.0f, 2.0f, 3.0f, 2, 1u << 9, 0 ), "high" ) ) );
	}
	uint32_t	  GetMeshCount() const override { return static_cast<uint32_t>( meshes.size() ); }
	const Q_Mesh *GetMesh( uint32_t i ) const override { return i < meshes.size() ? meshes[i].get() : nullptr; }
	bool		  IsMeshEnabled( uint32_t i ) const override { return i != disabled; }

	std::vector<std::unique_ptr<Q_Mesh>> meshes;
	uint32_t							 disabled = 99;
};

class ObjectCollisionMeshes : public ::testing::Test {
protected:
	void SetUp() override {
		std::string csv = "id,present,value2\n";
		for ( int i = 0; i < 32; i++ ) {
			csv += std::to_string( i ) + ",1," + std::to_string( i == 9 ? DECK_SURFACE : -1 ) + "\n";
		}
		db.Build( { { 43, DbTestCsv( csv ) } } );
		Q_String	   path;
		std::u16string wide;
		DbUtf8ToUtf16( db.MainPath(), wide );
		path.AssignWide( wide.c_str() );
		ASSERT_TRUE( DatLoader::Load( path ) );

		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new DeckModel(); };
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		const ObjectModelSet set = { { 100, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 0, &set );
		for ( int32_t type : { SOLID, PLAIN } ) {
			ObjectTypeValues values = MakeObjectTypeValues();
			values.modelSet = 0;
			values.collisionMesh = type == SOLID;
			DefineObjectType( type, &values );
		}
	}
	void TearDown() override {
		g_ObjectManager.Kill();
		ReleaseSpatialIndexes();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		g_WorldModelServices = {};
		DatLoader::Unload();
	}
	static Object *Make( int32_t type, const Q_Vector &at, const Q_Quaternion &q = Q_Quaternion() ) {
		return g_ObjectManager.CreateObject( type, ObjectManager::NATURE_SLOT, at, q );
	}

	DbFixture db;
};

TEST_F( ObjectCollisionMeshes, OnlyFlaggedTypesGetOneEntryPerMeshWithGeometry ) {
	Object *solid = Make( SOLID, Q_Vector( 20.0f, 20.0f, 0.0f ) );
	Object *plain = Make( PLAIN, Q_Vector( 40.0f, 20.0f, 0.0f ) );
	ASSERT_NE( nullptr, solid );
	ASSERT_NE( nullptr, plain );
	EXPECT_EQ( 3u, solid->GetCollisionMeshCount() );
	EXPECT_TRUE( solid->HasCollisionMesh( 0 ) );
	EXPECT_FALSE( solid->HasCollisionMesh( 1 ) ) << "a slot without a mesh stays empty";
	EXPECT_TRUE( solid->HasCollisionMesh( 2 ) );
	EXPECT_FALSE( solid->HasCollisionMesh( 3 ) );
	EXPECT_EQ( 0u, plain->GetCollisionMeshCount() );

	Q_Vector point, normal;
	int32_t	 surface = 0;
	EXPECT_FALSE( plain->TestSegmentMeshes( Q_Vector( 40.0f, 20.0f, 10.0f ), Q_Vector( 40.0f, 20.0f, -1.0f ), point, normal, surface ) );

	// A freed slot reused by a plain object holds no meshes of the old one.
	g_ObjectManager.DeleteObject( solid );
	EXPECT_EQ( 0u, solid->GetCollisionMeshCount() );
	Object *again = Make( PLAIN, Q_Vector( 20.0f, 20.0f, 0.0f ) );
	ASSERT_NE( nullptr, again );
	EXPECT_EQ( 0u, again->GetCollisionMeshCount() );
}

TEST_F( ObjectCollisionMeshes, SegmentsAndRaysHitTheNearestEnabledMeshInTheWorld ) {
	// Turned a quarter about z: the decks run 4 along y and 2 along x around (20, 30).
	const float s = std::sqrt( 0.5f );
	Object	   *o = Make( SOLID, Q_Vector( 20.0f, 30.0f, 0.0f ), Q_Quaternion( s, 0.0f, 0.0f, s ) );
	ASSERT_NE( nullptr, o );
	DeckModel *model = static_cast<DeckModel *>( o->GetModelInstance() );

	const struct {
		const char *what;
		Q_Vector	start, end;
		uint32_t	disabled;
		bool		hit;
		float		z;
	} cases[] = {
		{ "from above: the upper deck", Q_Vector( 20.5f, 33.0f, 10.0f ), Q_Vector( 20.5f, 33.0f, -5.0f ), 99, true, 3.0f },
		{ "from below: the lower deck", Q_Vector( 20.5f, 33.0f, -5.0f ), Q_Vector( 20.5f, 33.0f, 10.0f ), 99, true, 1.0f },
		{ "upper deck switched off", Q_Vector( 20.5f, 33.0f, 10.0f ), Q_Vector( 20.5f, 33.0f, -5.0f ), 2, true, 1.0f },
		{ "between the decks", Q_Vector( 20.5f, 33.0f, 2.5f ), Q_Vector( 20.5f, 33.0f, 1.5f ), 99, false, 0.0f },
		{ "outside the turned deck", Q_Vector( 23.5f, 30.0f, 10.0f ), Q_Vector( 23.5f, 30.0f, -5.0f ), 99, false, 0.0f },
		{ "inside the unturned one only", Q_Vector( 23.5f, 30.5f, 10.0f ), Q_Vector( 23.5f, 30.5f, -5.0f ), 99, false, 0.0f },
	};
	for ( const auto &c : cases ) {
		model->disabled = c.disabled;
		Q_Vector point, normal;
		int32_t	 surface = -7;
		ASSERT_EQ( c.hit, o->TestSegmentMeshes( c.start, c.end, point, normal, surface ) ) << c.what;
		Q_Vector rayPoint, rayNormal;
		int32_t	 raySurface = -7;
		EXPECT_EQ( c.hit, o->TestPointMeshes( Q_Ray( c.start, c.end - c.start ), rayPoint, rayNormal, raySurface ) ) << c.what;
		if ( !c.hit ) {
			EXPECT_EQ( -7, surface ) << c.what << ": outputs untouched";
			continue;
		}
		EXPECT_NEAR( c.start.x, point.x, 1e-4f ) << c.what;
		EXPECT_NEAR( c.start.y, point.y, 1e-4f ) << c.what;
		EXPECT_NEAR( c.z, point.z, 1e-4f ) << c.what;
		EXPECT_NEAR( 1.0f, std::fabs( normal.z ), 1e-4f ) << c.what;
		EXPECT_EQ( DECK_SURFACE, surface ) << c.what;
		EXPECT_NEAR( c.z, rayPoint.z, 1e-4f ) << c.what;
		EXPECT_EQ( DECK_SURFACE, raySurface ) << c.what;
	}
}


// The probe of falling and dying units: from below, the lowest deck of the objects over the point, the object's up
// axis with it; a switched-off mesh, a deleted object, an object without collision meshes and a point beside every
// deck give nothing.
TEST_F( ObjectCollisionMeshes, TheUpwardProbeMeetsTheLowestDeckOverThePoint ) {
	Object *tilted = Make( SOLID, Q_Vector( 20.0f, 20.0f, 0.0f ), Q_Quaternion( std::cos( 0.1f ), std::sin( 0.1f ), 0.0f, 0.0f ) );
	Object *level = Make( SOLID, Q_Vector( 60.0f, 20.0f, 0.0f ) );
	ASSERT_NE( nullptr, Make( PLAIN, Q_Vector( 100.0f, 20.0f, 0.0f ) ) );
	ASSERT_NE( nullptr, tilted );
	ASSERT_NE( nullptr, level );
	float	 height = -1.0f;
	Q_Vector up;
	ASSERT_TRUE( g_ObjectManager.ProbeCollisionObjects( 60.5f, 20.5f, height, up ) );
	EXPECT_NEAR( level->position.z + 1.0f, height, 1e-4f ) << "the lower deck, under the upper one";
	EXPECT_NEAR( 1.0f, up.z, 1e-4f );

	static_cast<DeckModel *>( level->GetModelInstance() )->disabled = 0;
	ASSERT_TRUE( g_ObjectManager.ProbeCollisionObjects( 60.5f, 20.5f, height, up ) );
	EXPECT_NEAR( level->position.z + 3.0f, height, 1e-4f ) << "the upper deck once the lower one is off";
	g_ObjectManager.DeleteObject( level );
	EXPECT_FALSE( g_ObjectManager.ProbeCollisionObjects( 60.5f, 20.5f, height, up ) ) << "a deleted object is met no more";

	// tilted by 0.2 about x: the lower deck, 1 from the origin along its normal, is met over the centre at 1 / cos 0.2, and the up axis is the tilted one
	Q_Vector ax, ay, az;
	tilted->orientation.GetAxes( ax, ay, az );
	ASSERT_GT( std::fabs( az.y ), 0.15f );
	ASSERT_TRUE( g_ObjectManager.ProbeCollisionObjects( 20.0f, 20.0f, height, up ) );
	EXPECT_NEAR( tilted->position.z + 1.0f / std::cos( 0.2f ), height, 1e-3f );
	EXPECT_NEAR( az.x, up.x, 1e-5f );
	EXPECT_NEAR( az.y, up.y, 1e-5f );
	EXPECT_NEAR( az.z, up.z, 1e-5f );

	height = -1.0f;
	EXPECT_FALSE( g_ObjectManager.ProbeCollisionObjects( 100.0f, 20.0f, height, up ) ) << "no collision meshes";
	EXPECT_FALSE( g_ObjectManager.ProbeCollisionObjects( 80.0f, 40.0f, height, up ) ) << "beside every deck";
	EXPECT_EQ( -1.0f, height ) << "outputs untouched";
}

} // namespace
