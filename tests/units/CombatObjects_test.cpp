#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "CombatFixture.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tools/DbWriter.h"
#include "app/ObjectHandlePools.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/WorldModel.h"

namespace {

constexpr int32_t WALL_MODEL = 500;
constexpr int32_t WALL = 7;
constexpr int32_t ROCK = 2;
constexpr int32_t WATCHTOWER = 9;
constexpr int32_t SHRINE = 8;

// A wall model: its bounds (kind 0) and one kind-4 box, 1 thick, 6 long and 3 high, standing on the ground.
class WallModel : public WorldModel {
public:
	bool GetAttachmentPoint( int32_t kind, int32_t entry, WorldModelPoint &out ) const override {
		if ( ( kind != 0 && kind != 4 ) || entry != 0 ) {
			return false;
		}
		out.centre.Set( 0.0f, 0.0f, 1.5f );
		out.halfExtents.Set( 0.5f, 3.0f, 1.5f );
		return true;
	}
	uint32_t CountAttachmentPoints( int32_t kind ) const override { return kind == 0 || kind == 4 ? 1u : 0u; }
};

// The sample's stone wall model (content/models/stone_wall.txt): bounds and collision box 0.5 x 4 x 1.5.
class SampleWallModel : public WorldModel {
public:
	bool GetAttachmentPoint( int32_t kind, int32_t entry, WorldModelPoint &out ) const override {
		if ( ( kind != 0 && kind != 4 ) || entry != 0 ) {
			return false;
		}
		out.centre.Set( 0.0f, 0.0f, 1.5f );
		out.halfExtents.Set( 0.5f, 4.0f, 1.5f );
		return true;
	}
	uint32_t CountAttachmentPoints( int32_t kind ) const override { return kind == 0 || kind == 4 ? 1u : 0u; }
};

namespace fs = std::filesystem;

} // namespace

// Map objects on the combat world: walls that stop shots, a rock that does not, a watchtower that detects
// hidden units and a shrine hidden until seen.
class CombatObjectsFixture : public CombatFixture {
protected:
	void SetUp() override {
		CombatFixture::SetUp();
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		g_WorldModelServices.createModel = []( int32_t r ) -> WorldModel * { return r == WALL_MODEL ? new WallModel() : new WorldModel(); };
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		const ObjectModelSet set = { { WALL_MODEL, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 0, &set );
		ObjectTypeValues wall = MakeObjectTypeValues();
		wall.modelSet = 0;
		wall.blocksShots = true;
		DefineObjectType( WALL, &wall );
		ObjectTypeValues rock = wall;
		rock.blocksShots = false;
		DefineObjectType( ROCK, &rock );
		ObjectTypeValues tower = MakeObjectTypeValues();
		tower.detectsHidden = true;
		tower.radius = 6.0f;
		tower.categories[0] = 0;
		tower.owned = true;
		DefineObjectType( WATCHTOWER, &tower );
		ObjectTypeValues shrine = MakeObjectTypeValues();
		shrine.hiddenUntilSeen = true;
		shrine.categories[0] = 0;
		DefineObjectType( SHRINE, &shrine );
		types[SOLDIER].field6 = 0;
	}
	void TearDown() override {
		g_ObjectManager.Kill();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		CombatFixture::TearDown();
		g_WorldModelServices = {};
	}
	static Object *Place( int32_t type, float x, float y, int32_t owner = 9 ) {
		return g_ObjectManager.CreateObject( type, owner, Q_Vector( x, y, 0.0f ), Q_Quaternion() );
	}
};

TEST_F( CombatObjectsFixture, AShotBlockingWallMovesTheArcherAndARockDoesNot ) {
	Unit   *archer = Spawn( ARCHER, 0, 20.0f, 20.0f );
	Unit   *enemy = Spawn( SOLDIER, 1, 28.0f, 20.0f );
	Object *rock = Place( ROCK, 24.0f, 20.0f );
	ASSERT_NE( rock, nullptr );
	ASSERT_EQ( rock->GetHitBoxCount(), 1u );
	EXPECT_TRUE( archer->HasLineOfFireTo( *enemy ) ) << "the rock's type does not stop shots";
	Object *wall = Place( WALL, 24.0f, 21.0f );
	ASSERT_NE( wall, nullptr );
	EXPECT_FALSE( archer->HasLineOfFireTo( *enemy ) );
	Q_Vector spot;
	ASSERT_TRUE( archer->FindAttackPosition( *enemy, spot ) );
	EXPECT_FALSE( spot.x == 20.0f && spot.y == 20.0f );
	Q_Vector from( spot );
	from.z += archer->GetFireHeight();
	Q_Vector aim( enemy->position );
	aim.z += enemy->GetAimHeight();
	EXPECT_TRUE( IsLineOfFireClear( from, aim, Unit::NO_HANDLE ) );
	// a unit standing inside the wall's box is not in the open
	EXPECT_TRUE( enemy->IsInTheOpen() );
	enemy->SetPositionOnGround( Q_Vector( 24.0f, 21.0f, 0.0f ) );
	EXPECT_FALSE( enemy->IsInTheOpen() );
	// a destroyed wall stops nothing
	enemy->SetPositionOnGround( Q_Vector( 28.0f, 20.0f, 0.0f ) );
	wall->Kill();
	EXPECT_TRUE( archer->HasLineOfFireTo( *enemy ) );
}

TEST_F( CombatObjectsFixture, ADetectorObjectAndAHiddenObjectTakePartInDetection ) {
	Object *tower = Place( WATCHTOWER, 40.0f, 40.0f, 0 );
	ASSERT_NE( tower, nullptr );
	ASSERT_FLOAT_EQ( tower->radius, 6.0f );
	Unit *hidden = Spawn( SOLDIER, 1, 45.0f, 40.0f );
	hidden->SetVisible( false );
	g_UnitManager.UpdateDetection();
	EXPECT_TRUE( hidden->IsDetectedByPlayer( 0 ) );
	EXPECT_TRUE( hidden->IsDetectedByPlayer( 2 ) );
	hidden->SetPositionOnGround( Q_Vector( 46.5f, 40.0f, 0.0f ) );
	g_UnitManager.UpdateDetection();
	EXPECT_FALSE( hidden->IsDetectedByPlayer( 0 ) ) << "beyond the footprint radius";

	// a shrine hidden until seen: seen by the detecting unit's player within its sight radius
	Object *shrine = Place( SHRINE, 10.0f, 50.0f );
	ASSERT_NE( shrine, nullptr );
	Unit *scout = Spawn( SOLDIER, 1, 10.0f, 45.0f );
	scout->SetDetectsHiddenByTechnique( true );
	g_UnitManager.UpdateDetection();
	EXPECT_TRUE( shrine->IsSeenByPlayer( 1 ) );
	EXPECT_FALSE( shrine->IsSeenByPlayer( 0 ) );
	scout->SetPositionOnGround( Q_Vector( 10.0f, 30.0f, 0.0f ) );
	g_UnitManager.UpdateDetection();
	EXPECT_FALSE( shrine->IsSeenByPlayer( 1 ) );
	EXPECT_TRUE( shrine->WasSeenByPlayer( 1 ) );
}

TEST_F( CombatObjectsFixture, AnObjectsPerimeterWalkNeedsNoLineOfFire ) {
	constexpr int32_t STUMP = 9;
	ObjectTypeValues  stump = MakeObjectTypeValues();
	stump.gatherSlotCount = 2; // no box: both points at the object's position
	DefineObjectType( STUMP, &stump );
	Object *o = Place( STUMP, 30.0f, 30.0f );
	ASSERT_NE( o, nullptr );
	ASSERT_EQ( o->GetSlotCount(), 2u );
	Unit	*soldier = Spawn( SOLDIER, 0, 20.0f, 30.0f );
	int32_t	 index = -1;
	bool	 melee = false;
	Q_Vector spot;
	// a wall between stops no melee walk to an object
	Place( WALL, 25.0f, 30.0f );
	ASSERT_TRUE( soldier->FindObjectAttackPosition( *o, index, spot, melee, 63 ) );
	EXPECT_EQ( index, 0 );
	EXPECT_TRUE( melee );
	EXPECT_LE( spot.Distance2D( o->position ), 2.0f + 1e-3f );
	o->SetSlotOccupant( 0, ObjectHandle( 0x77u ) );
	o->SetSlotOccupant( 1, ObjectHandle( 0x78u ) );
	EXPECT_FALSE( soldier->FindObjectAttackPosition( *o, index, spot, melee, 63 ) ) << "every point taken";
	o->SetSlotOccupant( 1, soldier->GetObjectHandle() );
	ASSERT_TRUE( soldier->FindObjectAttackPosition( *o, index, spot, melee, 63 ) );
	EXPECT_EQ( index, 1 ) << "its own point";
	Object *bare = Place( ROCK, 40.0f, 40.0f );
	EXPECT_FALSE( soldier->FindObjectAttackPosition( *bare, index, spot, melee, 63 ) ) << "no points";
}

// The sample's stone wall (object type 7 of the rules database, model 26: a kind-4 box 1 x 8 x 3) with the
// sample level's archer 4 west of it: the archer's own spot has no line of fire to an enemy beyond the wall,
// and the position it finds has one.
TEST_F( CombatObjectsFixture, TheSampleWallSendsTheArcherToAClearShot ) {
	const fs::path dir = fs::temp_directory_path() / ( "qz_combat_wall_" + std::to_string( std::random_device{}() ) );
	fs::create_directories( dir );
	std::string error;
	ASSERT_TRUE( DbWriteDatabase( ( fs::path( QZ_SOURCE_DIR ) / "content" / "database" ).string(), ( dir / "Korvo.tzp" ).string(), error ) )
		<< error;
	// the loader frees whatever tables it finds: the test's own stand aside meanwhile
	g_DatabaseTables[24] = savedTable;
	g_DatabaseTableLengths[24] = savedLength;
	g_DatabaseTables[29] = savedWeapons;
	g_DatabaseTableLengths[29] = savedWeaponCount;
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Korvo.tzp" ) ) );
	ClearObjectTypes();
	LoadObjectTypes();
	DatLoader::Unload();
	g_DatabaseTables[24] = types;
	g_DatabaseTableLengths[24] = 80;
	g_DatabaseTables[29] = weapons;
	g_DatabaseTableLengths[29] = 4;
	const ObjectTypeValues *type = GetObjectTypeValues( WALL );
	ASSERT_NE( type, nullptr );
	ASSERT_TRUE( type->blocksShots );
	const ObjectModelSet *set = GetObjectModelSet( type->modelSet );
	ASSERT_NE( set, nullptr );
	EXPECT_EQ( set->models[0], 26 );
	g_WorldModelServices.createModel = []( int32_t r ) -> WorldModel * { return r == 26 ? new SampleWallModel() : new WorldModel(); };

	Object *wall = Place( WALL, 30.0f, 30.0f );
	ASSERT_NE( wall, nullptr );
	Unit *archer = Spawn( ARCHER, 0, 26.0f, 30.0f );
	Unit *enemy = Spawn( SOLDIER, 1, 36.0f, 30.0f );
	EXPECT_FALSE( archer->HasLineOfFireTo( *enemy ) );
	Q_Vector spot;
	ASSERT_TRUE( archer->FindAttackPosition( *enemy, spot ) );
	Q_Vector from( spot );
	from.z += archer->GetFireHeight();
	Q_Vector aim( enemy->position );
	aim.z += enemy->GetAimHeight();
	EXPECT_TRUE( IsLineOfFireClear( from, aim, Unit::NO_HANDLE ) );
	EXPECT_GT( fabsf( spot.y - 30.0f ), 4.0f - 1e-3f ) << "past the wall's end";

	g_ObjectManager.DeleteObject( wall );
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}
