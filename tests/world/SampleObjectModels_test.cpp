#include <gtest/gtest.h>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_File.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Random.h"
#include "base/Q_Ray.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "qz/SourceDir.h"
#include "pathing/data/Regions.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "world/FlammableObject.h"
#include "world/Level.h"
#include "app/StateHash.h"
#include "render/cloth/Q_ClothManager.h"
#include "world/LevelSetUp.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModelInstance.h"
#include "tests/tools/SampleDataSet.h"

#include <cmath>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr int32_t BUSH = 0;
constexpr int32_t VEIN = 1;
constexpr int32_t ROCK = 2;
constexpr int32_t TREE = 3;
constexpr int32_t WALL = 7;
constexpr int32_t GATE = 8;

// The built sample data: its database's object types and model sets, and map objects whose models come from
// a model manager over its model archives (headless).
class SampleObjectModels : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_object_models_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
		LoadObjectTypes();
		g_GameOptions.gameType = 2;
		g_GameSetup.ResetSlots();
		for ( int32_t s : { 0, 1 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		g_ObjectServices = {};
		g_FireServices = {};
		BindWorldModels( &manager, 0 );
		Q_ClothManager::InstallServices(); // the banner pole's cloth and collider records
	}
	void TearDown() override {
		if ( levelLists ) {
			g_Level.Unload();
			g_LevelServices = LevelServices();
			g_WaterList.Clear();
			g_TerrainList.Clear();
		}
		g_ObjectManager.Kill();
		ReleaseSpatialIndexes();
		UnbindWorldModels();
		Q_ClothManager::UninstallServices();
		g_ObjectHandlePools.Kill();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		ClearObjectTypes();
		DatLoader::Unload();
		manager.Kill();
		CloseAllArchives();
	}
	// An object of nature at ( 10, 10 ) with the model variant (1..10) of its type's set.
	static Object *Make( int32_t type, int32_t variant ) {
		LevelObjectRecord r = {};
		r.type = type;
		r.player = ObjectManager::NATURE_SLOT;
		r.modelVariant = variant;
		r.position = Q_Vector( 10.0f, 10.0f, 0.0f, 1.0f );
		r.scale = Q_Vector( 1.0f, 1.0f, 1.0f, 0.0f );
		return g_ObjectManager.CreatePlacedObject( r );
	}

	static fs::path dir;
	Q_Random		random;
	Q_ModelManager	manager;
	bool			levelLists = false;
};

fs::path SampleObjectModels::dir;

// Every model of every sample object type is made, at both ends of the detail range, with the extents of its
// points 0 and 2, the fire emitters of its fire bones (in bone order, at the bones) and its gather slots.
TEST_F( SampleObjectModels, EveryTypeMakesItsModelsWithTheirBonesAndPoints ) {
	struct Emitter {
		int32_t kind;
		float	x, z;
	};
	const struct {
		int32_t				 type, variant, model;
		Q_Vector			 extents, culling;
		std::vector<Emitter> emitters;
		uint32_t			 slots;
	} cases[] = {
		{ BUSH, 1, 21, { 1.0f, 1.0f, 0.7f }, { 1.5f, 1.5f, 1.0f }, {}, 4 },
		{ VEIN, 1, 22, { 2.0f, 1.5f, 0.6f }, { 2.5f, 2.0f, 1.0f }, {}, 6 },
		{ ROCK, 1, 20, { 1.5f, 1.2f, 1.0f }, { 2.0f, 2.0f, 1.5f }, {}, 0 },
		{ TREE,
		  1,
		  18,
		  { 0.8f, 0.8f, 3.0f },
		  { 2.0f, 2.0f, 3.5f },
		  { { FlammableObject::KIND_HIGH, 0.0f, 6.0f }, { FlammableObject::KIND_MID, 0.0f, 3.0f }, { FlammableObject::KIND_LOW, 0.0f, 0.0f } },
		  0 },
		{ TREE,
		  2,
		  19,
		  { 1.0f, 1.0f, 2.5f },
		  { 2.5f, 2.5f, 3.0f },
		  { { FlammableObject::KIND_HIGH, 0.0f, 5.0f },
			{ FlammableObject::KIND_MID, 0.0f, 2.5f },
			{ FlammableObject::KIND_LOW, 0.0f, 0.0f },
			{ FlammableObject::KIND_MID, -1.5f, 4.2f } },
		  0 },
		{ 7, 1, 26, { 0.5f, 4.0f, 1.5f }, { 0.0f, 0.0f, 0.0f }, {}, 0 }, // the stone wall: no culling or gather box
		{ GATE, 1, 31, { 0.4f, 3.0f, 1.5f }, { 1.0f, 3.5f, 2.0f }, {}, 0 },
	};
	for ( int32_t detail : { 0, 2 } ) {
		BindWorldModels( &manager, detail );
		for ( const auto &c : cases ) {
			SCOPED_TRACE( testing::Message() << "type " << c.type << " variant " << c.variant << " detail " << detail );
			Object *o = Make( c.type, c.variant );
			ASSERT_NE( o, nullptr );
			EXPECT_EQ( o->GetModelResource(), c.model );
			ASSERT_NE( o->GetModelInstance(), nullptr );
			EXPECT_FLOAT_EQ( o->extents.x, c.extents.x );
			EXPECT_FLOAT_EQ( o->extents.y, c.extents.y );
			EXPECT_FLOAT_EQ( o->extents.z, c.extents.z );
			EXPECT_FLOAT_EQ( o->GetEdgeDistance(), c.extents.x );
			if ( c.culling.x > 0.0f ) {
				EXPECT_FLOAT_EQ( o->cullingExtents.x, c.culling.x );
				EXPECT_FLOAT_EQ( o->cullingExtents.y, c.culling.y );
				EXPECT_FLOAT_EQ( o->cullingExtents.z, c.culling.z );
			}
			ASSERT_EQ( o->GetEmitterCount(), c.emitters.size() );
			for ( size_t i = 0; i < c.emitters.size(); i++ ) {
				const FireEmitter &e = o->GetEmitters()[i];
				EXPECT_EQ( e.kind, c.emitters[i].kind ) << i;
				EXPECT_NEAR( e.position.x, 10.0f + c.emitters[i].x, 1e-4f ) << i;
				EXPECT_NEAR( e.position.z, c.emitters[i].z, 1e-4f ) << i;
			}
			ASSERT_EQ( o->GetSlotCount(), c.slots );
			// Each slot on the edge of the gather box (kind 6, centred at the origin), no two alike.
			WorldModelPoint box;
			ASSERT_EQ( o->GetModelInstance()->GetAttachmentPoint( 6, 0, box ), c.type != 7 );
			for ( uint32_t s = 0; s < c.slots; s++ ) {
				Q_Vector p;
				o->GetSlotPosition( s, p );
				const float edge = std::fmax( std::fabs( p.x - 10.0f ) / box.halfExtents.x, std::fabs( p.y - 10.0f ) / box.halfExtents.y );
				EXPECT_NEAR( edge, 1.0f, 1e-4f ) << s;
				for ( uint32_t t = 0; t < s; t++ ) {
					Q_Vector q;
					o->GetSlotPosition( t, q );
					EXPECT_GT( std::fabs( p.x - q.x ) + std::fabs( p.y - q.y ), 0.1f ) << s << " and " << t;
				}
			}
			if ( c.slots > 0 ) {
				Q_Vector first;
				o->GetSlotPosition( 0, first );
				EXPECT_NEAR( first.x, 10.0f, 1e-4f );
				EXPECT_NEAR( first.y, 10.0f - box.halfExtents.y, 1e-4f ) << "slot 0 toward -y";
			}
			g_ObjectManager.DeleteObject( o );
		}
	}
}

// The tree's selection boxes follow its trunk and crown; only the trunk is a hit box, so a precise test of a
// ray through the crown fails.
TEST_F( SampleObjectModels, TreeHitTestsFollowTrunkAndCrown ) {
	Object *tree = Make( TREE, 1 );
	ASSERT_NE( tree, nullptr );
	const struct {
		float height;
		bool  hit, precise;
	} cases[] = { { 1.0f, true, true }, { 5.0f, true, false }, { 7.0f, false, false } };
	for ( const auto &c : cases ) {
		const Q_Ray ray( Q_Vector( 0.0f, 10.0f, c.height, 1.0f ), Q_Vector( 1.0f, 0.0f, 0.0f, 0.0f ) );
		EXPECT_EQ( tree->TestRay( ray, false ), c.hit ) << c.height;
		EXPECT_EQ( tree->TestRay( ray, true ), c.precise ) << c.height;
	}
	const Q_Ray beside( Q_Vector( 0.0f, 12.0f, 1.0f, 1.0f ), Q_Vector( 1.0f, 0.0f, 0.0f, 0.0f ) );
	EXPECT_FALSE( tree->TestRay( beside, false ) ) << "the trunk box is 0.4 wide";
}

// Damage levels play the damage looks (the emitters move with the drooping crown); the death plays the fall,
// which lays the crown on the ground, and the removal time runs from its end.
TEST_F( SampleObjectModels, TreeDamageLooksAndFall ) {
	Object *tree = Make( TREE, 1 );
	ASSERT_NE( tree, nullptr );
	WorldModel *model = tree->GetModelInstance();
	ASSERT_NE( model, nullptr );
	for ( int32_t id : { 0, 5, 6, 7 } ) {
		EXPECT_TRUE( model->HasAnimation( id ) ) << id;
	}
	g_ObjectManager.Update( 100 );
	tree->SetHealth( 60.0f ); // level 2: scorched, the crown at 5.8
	EXPECT_EQ( tree->GetDamageLevel(), 2 );
	ASSERT_EQ( tree->GetEmitterCount(), 3u );
	EXPECT_NEAR( tree->GetEmitters()[0].position.z, 5.8f, 1e-4f );
	tree->SetHealth( 30.0f ); // level 1: charred, the crown at 5.4 and the trunk 2.7 below it
	EXPECT_NEAR( tree->GetEmitters()[0].position.z, 5.4f, 1e-4f );
	EXPECT_NEAR( tree->GetEmitters()[1].position.z, 2.7f, 1e-4f );

	tree->Kill(); // at 100 ms: the 2 s fall
	g_ObjectManager.Update( 1100 );
	EXPECT_EQ( tree->GetDeathAnimationEnd(), 0u ) << "still falling";
	Q_Vector crown;
	ASSERT_TRUE( model->GetBonePosition( 0, crown ) );
	EXPECT_GT( crown.z, 1.0f );
	EXPECT_LT( crown.z, 5.0f );
	g_ObjectManager.Update( 2200 );
	EXPECT_EQ( tree->GetDeathAnimationEnd(), 2200u );
	ASSERT_TRUE( model->GetBonePosition( 0, crown ) );
	EXPECT_NEAR( crown.x, 6.0f, 1e-4f );
	EXPECT_NEAR( crown.z, 0.0f, 1e-4f );
	Q_Vector base;
	ASSERT_TRUE( model->GetBonePosition( 2, base ) );
	EXPECT_NEAR( base.x, 0.0f, 1e-4f ) << "the base stays put";
	EXPECT_NEAR( base.z, 0.0f, 1e-4f );
	g_ObjectManager.Update( 5100 );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 1u ) << "2900 ms of 3000";
	g_ObjectManager.Update( 5300 );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 0u );
}

// Felling restarts what the tree plays from where it stands: the fall started at 100 ms and felled at
// 1100 ms goes on and lands at 2100 ms, and the impact removes the tree once the removal time has run from 1 ms.
TEST_F( SampleObjectModels, AFelledTreeKeepsFallingAndIsRemovedOnImpact ) {
	Object *tree = Make( TREE, 1 );
	ASSERT_NE( tree, nullptr );
	WorldModel *model = tree->GetModelInstance();
	ASSERT_NE( model, nullptr );
	g_ObjectManager.Update( 100 );
	ASSERT_TRUE( model->PlayAnimation( Object::ANIM_DEATH, 100, false ) );
	g_ObjectManager.Update( 1100 );
	tree->StartFalling();
	EXPECT_TRUE( tree->IsFalling() );
	g_ObjectManager.Update( 1600 );
	Q_Vector crown;
	ASSERT_TRUE( model->GetBonePosition( 0, crown ) );
	EXPECT_GT( crown.z, 0.5f ) << "1.5 s into the 2 s fall";
	EXPECT_FALSE( tree->IsDead() );
	g_ObjectManager.Update( 2200 );
	EXPECT_TRUE( tree->IsDead() ) << "the crown is on the ground";
	EXPECT_FALSE( tree->IsFalling() );
	EXPECT_EQ( tree->GetDeathAnimationEnd(), 1u );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 1u );
	g_ObjectManager.Update( 3200 );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 0u ) << "3200 ms is past 1 ms + 3000 ms";
}

// A map object's hash follows what its model plays.
TEST_F( SampleObjectModels, AnObjectsHashFollowsItsModelsAnimation ) {
	Object *tree = Make( TREE, 1 );
	ASSERT_NE( tree, nullptr );
	g_ObjectManager.Update( 100 );
	StateHash before;
	tree->AddToStateHash( before );
	ASSERT_TRUE( tree->GetModelInstance()->PlayAnimation( Object::ANIM_DAMAGE, 100, false ) );
	StateHash after;
	tree->AddToStateHash( after );
	EXPECT_NE( before.Get(), after.Get() );
}

// The sample level's placed map objects, made at game start with the world models bound: every one is made
// and has its model (a model that cannot be made would end the process on the fatal path).
TEST_F( SampleObjectModels, SampleLevelObjectsAllGetTheirModels ) {
	std::vector<uint8_t> bytes;
	std::string			 error;
	ASSERT_TRUE( BuildSampleLevel( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), bytes, error ) ) << error;
	g_TerrainList.Init( nullptr );
	g_WaterList.Init( nullptr, nullptr );
	g_LevelServices.prepareTerrain = PrepareLevelTerrain; // no device: the terrain keeps no material source
	g_LevelServices.readWaterSurface = ReadLevelWaterSurface;
	g_LevelServices.releaseWaterSurface = ReleaseLevelWaterSurface;
	g_LevelServices.loadRegions = []( Regions &regions, Q_ByteReader &reader ) { return regions.Load( reader ); };
	levelLists = true;
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
	ASSERT_TRUE( g_Level.LoadFromFile( file ) );
	uint32_t placed = 0;
	for ( const LevelPlacedRecord &p : g_Level.GetPlacedRecords() ) {
		placed += p.kind == 2 ? 1u : 0u; // map objects
	}
	EXPECT_EQ( placed, 19u ) << "six around each start, the free vein, the standing stone, the shrine, the bridge, the wall, "
								"the gate and the banner pole";
	EXPECT_EQ( CreateLevelMapObjects(), placed );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), placed );
	uint32_t trees[2] = {};
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		SCOPED_TRACE( testing::Message() << "type " << o->GetType() );
		EXPECT_NE( o->GetModelResource(), -1 );
		EXPECT_NE( o->GetModelInstance(), nullptr );
		if ( o->GetType() == TREE ) {
			trees[o->GetModelResource() == 19 ? 1 : 0]++;
			EXPECT_GE( o->GetEmitterCount(), 3u );
		}
	}
	EXPECT_EQ( trees[0], 2u ) << "one tree of each model by each start";
	EXPECT_EQ( trees[1], 2u );
	g_ObjectManager.Update( 100 );
}

// The gate is there to be battered down: any unit may attack it until it is destroyed, and its 300 hit points go
// with the damage; the stone wall, which only stops shots, can be attacked by none.
TEST_F( SampleObjectModels, TheGateCanBeBatteredDownTheWallCannot ) {
	Object *gate = Make( GATE, 1 );
	Object *wall = Make( WALL, 1 );
	ASSERT_NE( gate, nullptr );
	ASSERT_NE( wall, nullptr );
	const int32_t RAM = 11;
	for ( int32_t player : { 0, 1 } ) {
		EXPECT_TRUE( gate->CanBeAttackedBy( player, RAM ) ) << player;
		EXPECT_TRUE( gate->CanBeAttackedBy( player, 0 ) ) << player;
		EXPECT_FALSE( wall->CanBeAttackedBy( player, RAM ) ) << player;
	}
	EXPECT_FLOAT_EQ( gate->GetHealth(), 300.0f );
	EXPECT_FALSE( gate->IsDestroyed() );
}

// The gate's box mesh becomes its collision mesh (cell size 8, placed at the gate): a shot dropping onto it from
// above hits the top of the box; the wall, without mesh, and the rock, without the flag, hold none.
TEST_F( SampleObjectModels, TheGateHasACollisionMeshFromItsBox ) {
	Object *gate = Make( GATE, 1 );
	Object *wall = Make( WALL, 1 );
	Object *rock = Make( ROCK, 1 );
	ASSERT_NE( gate, nullptr );
	ASSERT_NE( wall, nullptr );
	ASSERT_NE( rock, nullptr );
	ASSERT_EQ( gate->GetCollisionMeshCount(), 1u );
	EXPECT_TRUE( gate->HasCollisionMesh( 0 ) );
	EXPECT_FALSE( wall->HasCollisionMesh( 0 ) );
	EXPECT_EQ( rock->GetCollisionMeshCount(), 0u );
	Q_OrientedBox box;
	ASSERT_TRUE( gate->GetAttachmentBox( 0, 0, box ) );
	const float top = box.center.z + box.extents.z;
	Q_Vector	point, normal;
	int32_t		surface = 0;
	ASSERT_TRUE( gate->TestSegmentMeshes( Q_Vector( 10.0f, 10.0f, 50.0f ), Q_Vector( 10.0f, 10.0f, -5.0f ), point, normal, surface ) );
	EXPECT_NEAR( point.z, top, 0.05f ) << "the top face of the gate's box";
	EXPECT_FALSE( gate->TestSegmentMeshes( Q_Vector( 40.0f, 40.0f, 50.0f ), Q_Vector( 40.0f, 40.0f, -5.0f ), point, normal, surface ) );
}

// The model's animation events find the object through the instance's owner.
TEST_F( SampleObjectModels, TheModelNamesItsObjectAsOwner ) {
	Object *o = Make( ROCK, 1 );
	ASSERT_NE( o, nullptr );
	WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( o->GetModelInstance() );
	ASSERT_NE( m, nullptr );
	EXPECT_EQ( m->GetInstance().GetOwner(), static_cast<void *>( static_cast<BaseObject *>( o ) ) );
}

} // namespace
