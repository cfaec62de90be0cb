#include <gtest/gtest.h>

#include <vector>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "tests/database/DbFixture.h"
#include "tools/DbWriter.h"
#include "world/FlammableObject.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Ray.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

namespace {

// A model with attachment points of kinds 0, 2 and 6 (entry 0), a fire bone of kind 8 and the animations
// 0, 5, 6 and 7; the last animation played and whether it has finished are the test's to set.
class FakeModel : public WorldModel {
public:
	int32_t resource;
	int32_t lastAnimation = -1;
	bool	finished = true;
	float	boneHeight = 5.0f;
	bool	hitBox = true;
	float	tint = 0.0f;

	explicit FakeModel( int32_t r ) : resource( r ) {}
	uint32_t GetBoneCount() const override { return 2; }
	uint32_t GetBoneFlags( uint32_t b ) const override { return b == 1 ? BONE_FIRE_MID : 0u; }
	bool	 GetBonePosition( uint32_t b, Q_Vector &out ) const override {
		out.Set( 0.0f, 0.0f, b == 0 ? boneHeight : 2.0f );
		return b < 2;
	}
	bool GetAttachmentPoint( int32_t kind, int32_t entry, WorldModelPoint &out ) const override {
		if ( entry != 0 || kind == 3 || kind == 5 || kind > 6 || ( kind == 4 && !hitBox ) ) {
			return false;
		}
		out.centre.Set( 0.0f, 0.0f, 1.0f );
		out.halfExtents.Set( kind == 2 ? 3.0f : 2.0f, 1.0f, 1.0f );
		return true;
	}
	uint32_t CountAttachmentPoints( int32_t kind ) const override {
		WorldModelPoint p;
		return GetAttachmentPoint( kind, 0, p ) ? 1u : 0u;
	}
	bool GetTintAlpha( float &a ) const override {
		a = tint;
		return true;
	}
	void SetTintAlpha( float a ) override { tint = a; }
	bool PlayAnimation( int32_t id, uint32_t, bool ) override {
		lastAnimation = id;
		return HasAnimation( id );
	}
	bool HasAnimation( int32_t id ) const override { return id == 0 || id == 5 || id == 6 || id == 7; }
	bool IsAnimationFinished( uint32_t ) const override { return finished; }
};

// A companion that records its highlight and whether it was drawn.
class FakeCompanion : public ObjectCompanion {
public:
	bool drawn = true;
	bool highlighted = false;
	bool detached = false;
	bool WasDrawn() const override { return drawn; }
	void SetHighlighted( bool on ) override { highlighted = on; }
	void Detach() override { detached = true; }
};

std::vector<FakeModel *>	 s_Models;
std::vector<FakeCompanion *> s_Companions;
int32_t						 s_Throws;

constexpr int32_t TREE = 3;
constexpr int32_t ROCK = 2;
constexpr int32_t BUSH = 0;
constexpr int32_t LIMITED = 10;

class Objects : public ::testing::Test {
protected:
	void SetUp() override {
		BuildSinCosTables();
		ResetPlayerConstants();
		g_PlayerServices = {};
		g_GameOptions.gameType = 2;
		g_GameSetup.ResetSlots();
		g_GameSetup.matchType = 0;
		for ( int32_t s : { 0, 1 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		s_Models.clear();
		s_Throws = 0;
		g_WorldModelServices.createModel = []( int32_t r ) -> WorldModel * {
			s_Models.push_back( new FakeModel( r ) );
			return s_Models.back();
		};
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete static_cast<FakeModel *>( m ); };
		g_FireServices = {};
		g_FireServices.launchProjectile = []( int32_t, const Q_Vector &, const Q_Vector &, int32_t, ObjectHandle, int32_t, int32_t, int32_t ) {
			s_Throws++;
			return ObjectHandle::None();
		};
		g_ObjectServices = {};
		s_Companions.clear();

		const ObjectModelSet set = { { 100, 101, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 3, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 0, &set );
		const ObjectModelSet zero = { { 100, 101, -1, -1, -1, -1, -1, -1, -1, -1 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 1, &zero );

		ObjectTypeValues tree = MakeObjectTypeValues();
		tree.modelSet = 0;
		tree.maxHealth = 100;
		tree.destroyable = true;
		tree.burnable = true;
		tree.armour = 2.0f;
		tree.fall = true;
		tree.removalTimeMs = 500;
		tree.radius = 1.5f;
		tree.radiusValue = 2.0f;
		DefineObjectType( TREE, &tree );
		ObjectTypeValues rock = MakeObjectTypeValues();
		rock.modelSet = 0;
		DefineObjectType( ROCK, &rock );
		ObjectTypeValues bush = MakeObjectTypeValues();
		bush.modelSet = 0;
		bush.resourceKind = 0;
		bush.initialResource = 50.0f;
		bush.maximumResource = 500.0f;
		bush.regrowth[0] = 10.0f;
		bush.gatherSlotCount = 20;
		DefineObjectType( BUSH, &bush );
		ObjectTypeValues limited = MakeObjectTypeValues();
		limited.limitPerPlayer = 2;
		DefineObjectType( LIMITED, &limited );
	}
	void TearDown() override {
		g_ObjectManager.Kill();
		ReleaseSpatialIndexes();
		for ( FakeCompanion *c : s_Companions ) {
			delete c;
		}
		s_Companions.clear();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		g_WorldModelServices = {};
		g_FireServices = {};
		g_ObjectServices = {};
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameSetup.matchType = 0;
		g_GameOptions.gameType = 0;
	}
	static Object *Make( int32_t type, float x = 10.0f, float y = 10.0f, int32_t player = 9 ) {
		return g_ObjectManager.CreateObject( type, player, Q_Vector( x, y, 0.0f ), Q_Quaternion() );
	}
	static FakeModel *ModelOf( const Object *o ) { return static_cast<FakeModel *>( o->GetModelInstance() ); }
};

} // namespace

// Init: a live handle that resolves, health at the maximum, extents from the attachment points, the
// radius, and gather slots cut to 16; types without values and bad variants give nothing.
TEST_F( Objects, InitRegistrationAndExtents ) {
	Object *o = Make( TREE );
	ASSERT_NE( o, nullptr );
	EXPECT_EQ( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_MAP_OBJECT, o->GetHandle() ), o );
	EXPECT_EQ( g_ObjectManager.Resolve( o->GetHandle() ), o );
	EXPECT_EQ( o->GetHealth(), 100.0f );
	EXPECT_EQ( o->GetDamageLevel(), 3 );
	EXPECT_EQ( o->extents.x, 2.0f );
	EXPECT_EQ( o->cullingExtents.x, 3.0f );
	EXPECT_EQ( o->GetEdgeDistance(), 2.0f );
	EXPECT_EQ( o->radius, 1.5f );
	EXPECT_EQ( o->GetEmitterCount(), 1u ) << "the model's fire bone";
	EXPECT_EQ( g_ObjectManager.GetLargestRadius(), 2.0f );
	Object *bush = Make( BUSH );
	ASSERT_NE( bush, nullptr );
	EXPECT_EQ( bush->GetSlotCount(), 16u );
	EXPECT_EQ( bush->GetContainedResource(), 50.0f );

	EXPECT_EQ( Make( 561 ), nullptr ) << "no row";
	EXPECT_EQ( Make( 562 ), nullptr );
	EXPECT_EQ( Make( -1 ), nullptr );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 2u );

	const ObjectHandle old = o->GetHandle();
	g_ObjectManager.DeleteObject( o );
	EXPECT_EQ( g_ObjectManager.Resolve( old ), nullptr );
	EXPECT_EQ( g_ObjectHandlePools.ResolveObject( OBJECT_KIND_MAP_OBJECT, old ), nullptr );
}

// Weights ( A, 1 ), ( B, 3 ): draws 0 and 1 choose A, 2 to 4 choose B; fixed variants; all weights 0: none.
TEST_F( Objects, ModelVariants ) {
	bool seen[5] = {};
	for ( uint32_t seed = 1; seed < 60; seed++ ) {
		Q_Random copy;
		copy.Seed( seed );
		g_ObjectRandom.Seed( seed );
		const int32_t r = copy.GetIntInRange( 0, 4 );
		Object		 *o = Make( ROCK );
		ASSERT_NE( o, nullptr );
		EXPECT_EQ( o->GetModelResource(), r <= 1 ? 100 : 101 ) << r;
		seen[r] = true;
		g_ObjectManager.DeleteObject( o );
	}
	for ( bool s : seen ) {
		EXPECT_TRUE( s );
	}
	Object *o = Make( ROCK );
	const struct {
		int32_t variant, model;
	} cases[] = { { 1, 100 }, { 2, 101 }, { 3, -1 }, { 0, -1 }, { 11, -1 } };
	for ( const auto &c : cases ) {
		o->ChooseModelVariant( c.variant );
		EXPECT_EQ( o->GetModelResource(), c.model ) << c.variant;
	}
	ObjectTypeValues none = *GetObjectTypeValues( ROCK );
	none.modelSet = 1;
	DefineObjectType( 20, &none );
	Object *bare = Make( 20 );
	ASSERT_NE( bare, nullptr );
	EXPECT_EQ( bare->GetModelResource(), -1 );
	EXPECT_EQ( bare->GetModelInstance(), nullptr );
}

// Regrowth, harvest rate and load take the second value of their pair while a building stands on the object
// and the first otherwise; the taken flag of a load picked up does not choose.
TEST_F( Objects, TheResourcePairsFollowTheHostBuilding ) {
	ObjectTypeValues v = *GetObjectTypeValues( BUSH );
	v.regrowth[0] = 10.0f;
	v.regrowth[1] = 0.0f;
	v.harvestRate[0] = 1.0f;
	v.harvestRate[1] = 1.5f;
	v.harvestLoad[0] = 10.0f;
	v.harvestLoad[1] = 15.0f;
	DefineObjectType( 22, &v );
	Object *o = Make( 22 );
	ASSERT_NE( o, nullptr );
	o->SetHarvested( true );
	EXPECT_EQ( o->GetHarvestRate(), 1.0f );
	EXPECT_EQ( o->GetHarvestLoad(), 10.0f );
	o->Regrow();
	EXPECT_FLOAT_EQ( o->GetContainedResource(), 51.0f ) << "10 a second over one step";

	o->SetHostBuilding( ObjectHandle( 0x00010001u ) );
	EXPECT_EQ( o->GetHarvestRate(), 1.5f );
	EXPECT_EQ( o->GetHarvestLoad(), 15.0f );
	o->Regrow();
	EXPECT_FLOAT_EQ( o->GetContainedResource(), 51.0f ) << "no regrowth under the building";
	o->SetHostBuilding( ObjectHandle::None() );
	EXPECT_EQ( o->GetRegrowthRate(), 10.0f );
}

// Lifetime 3 s: killed by the first step more than 3000 ms after creation; harvested objects stay.
TEST_F( Objects, Lifetime ) {
	ObjectTypeValues v = *GetObjectTypeValues( ROCK );
	v.lifetimeSeconds = 3;
	v.remains = true;
	DefineObjectType( 21, &v );
	Object *a = Make( 21 );
	Object *b = Make( 21 );
	b->SetHarvested( true );
	g_ObjectManager.Update( 3000 );
	EXPECT_FALSE( a->IsDead() );
	g_ObjectManager.Update( 3001 );
	EXPECT_TRUE( a->IsDead() );
	EXPECT_FALSE( b->IsDead() );
}

// Damage over time less the armour: below the armour nothing happens (it never heals); from 0.67 to 0.66
// of the maximum the level drops to 2 once, with animation 7 and two throws; death at 0.
TEST_F( Objects, DamageLevelsAndArmour ) {
	Object *o = Make( TREE );
	o->SetFireValue( 30.0f, -1 );
	ObjectAttacker none;
	o->TakeDamage( none, 1.0f, 1000, -1 );
	EXPECT_EQ( o->GetHealth(), 100.0f ) << "below the armour";
	o->SetHealth( 67.0f );
	EXPECT_EQ( o->GetDamageLevel(), 3 );
	o->TakeDamage( none, 3.0f, 1000, -1 );
	EXPECT_FLOAT_EQ( o->GetHealth(), 66.0f );
	EXPECT_EQ( o->GetDamageLevel(), 2 );
	EXPECT_EQ( ModelOf( o )->lastAnimation, 7 );
	EXPECT_EQ( s_Throws, 2 );
	o->TakeDamage( none, 12.0f, 1000, -1 );
	EXPECT_EQ( o->GetDamageLevel(), 2 );
	EXPECT_EQ( s_Throws, 2 ) << "no change in the band";
	o->TakeDamage( none, 100.0f, 1000, -1 );
	EXPECT_TRUE( o->IsDead() );
	EXPECT_EQ( ModelOf( o )->lastAnimation, 5 );
	EXPECT_EQ( o->GetHealth(), 0.0f );
}

// Who may attack: destroyable and alive; else the listed unit types; never a hidden object that a
// non-allied player does not see.
TEST_F( Objects, CanBeAttackedBy ) {
	ObjectTypeValues v = *GetObjectTypeValues( ROCK );
	v.hiddenUntilSeen = true;
	DefineObjectType( 22, &v );
	Object *rock = Make( ROCK, 10.0f, 10.0f, 0 );
	Object *hidden = Make( 22, 20.0f, 10.0f, 0 );
	rock->AddDestroyingUnitType( 4 );
	rock->AddDestroyingUnitType( 4 );
	hidden->AddDestroyingUnitType( 4 );
	const struct {
		Object *o;
		bool	destroyable;
		int32_t player, unitType;
		bool	seen, expected;
	} cases[] = {
		{ rock, false, 1, 3, false, false },
		{ rock, false, 1, 4, false, true },
		{ rock, true, 1, 3, false, true },
		{ hidden, true, 1, 4, false, false },
		{ hidden, true, 0, 3, false, true },
		{ hidden, false, 1, 4, true, true },
	};
	for ( const auto &c : cases ) {
		c.o->SetDestroyable( c.destroyable );
		c.o->BeginSeenStep();
		if ( c.seen ) {
			c.o->MarkSeenBy( c.player );
		}
		EXPECT_EQ( c.o->CanBeAttackedBy( c.player, c.unitType ), c.expected ) << c.player << " " << c.unitType;
	}
	ObjectAttacker unit;
	unit.unitPlayer = 1;
	unit.unitType = 3;
	rock->SetDestroyable( false );
	rock->TakeDamage( unit, 50.0f, 1000, -1 );
	EXPECT_EQ( rock->GetHealth(), 100.0f ) << "neither destroyable nor burnable, not a listed type";
}

// A falling tree whose first bone reaches the ground is removed once the time passes 1 ms + removal time.
TEST_F( Objects, FallRemoval ) {
	Object *o = Make( TREE );
	o->StartFalling();
	EXPECT_TRUE( o->IsFalling() );
	g_ObjectManager.Update( 100 );
	EXPECT_FALSE( o->IsDead() ) << "the bone is above the ground";
	ModelOf( o )->boneHeight = -0.5f;
	g_ObjectManager.Update( 200 );
	EXPECT_TRUE( o->IsDead() );
	EXPECT_EQ( o->GetDeathAnimationEnd(), 1u );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 1u ) << "199 ms of 500";
	g_ObjectManager.Update( 501 );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 0u );
}

// Nearest gather slot: ties to the lowest index; with every slot taken and free only asked, false and 16.
TEST_F( Objects, GatherSlots ) {
	ObjectTypeValues v = *GetObjectTypeValues( BUSH );
	v.gatherSlotCount = 4;
	DefineObjectType( 23, &v );
	Object *o = Make( 23, 50.0f, 50.0f );
	ASSERT_EQ( o->GetSlotCount(), 4u );
	Q_Vector p;
	o->GetSlotPosition( 0, p );
	EXPECT_FLOAT_EQ( p.y, 49.0f ) << "slot 0 on the box edge in -y";
	uint32_t slot;
	float	 d;
	ASSERT_TRUE( o->FindNearestSlot( Q_Vector( 50.0f, 50.0f, 0.0f ), slot, d, false ) );
	EXPECT_EQ( slot, 0u ) << "a tie goes to the lowest index";
	for ( uint32_t i = 0; i < 4; i++ ) {
		o->SetSlotOccupant( i, ObjectHandle( 100u + i ) );
	}
	EXPECT_TRUE( o->AreAllSlotsOccupied() );
	EXPECT_FALSE( o->FindNearestSlot( Q_Vector( 50.0f, 50.0f, 0.0f ), slot, d, true ) );
	EXPECT_EQ( slot, 16u );
	EXPECT_EQ( o->FindSlotOfUnit( ObjectHandle( 102u ) ), 2 );
	o->ClearOccupant( ObjectHandle( 102u ) );
	EXPECT_TRUE( o->FindNearestSlot( Q_Vector( 0.0f, 0.0f, 0.0f ), slot, d, true ) );
	EXPECT_EQ( slot, 2u );
	EXPECT_EQ( o->FindSlotOfUnit( ObjectHandle::None() ), -1 );
}

// From the minimum opacity a recovery reaches 1.0 after 1200 ms of game time.
TEST_F( Objects, OpacityRecovery ) {
	Object *o = Make( ROCK );
	for ( uint32_t t = 0; t <= 1200; t += 100 ) {
		o->FadeTowardMinimum( t );
	}
	EXPECT_FLOAT_EQ( o->GetOpacity(), 0.3f );
	o->Update( 1300 ); // the step of the last fade
	uint32_t t = 1400;
	o->Update( t ); // not faded this step: recovery starts
	for ( t += 100; t <= 1400 + 1200; t += 100 ) {
		o->Update( t );
	}
	EXPECT_NEAR( o->GetOpacity(), 0.99f, 1e-5f ) << "0.69 in 1200 ms";
	o->Update( t );
	o->Update( t + 100 );
	EXPECT_EQ( o->GetOpacity(), 1.0f ) << "snapped once at 0.99";
}

// Limits with and without replacement, the 2501st object, match type 2 and the random type.
TEST_F( Objects, ManagerLimitsAndPool ) {
	ASSERT_NE( Make( LIMITED, 1.0f, 1.0f, 0 ), nullptr );
	ASSERT_NE( Make( LIMITED, 2.0f, 1.0f, 0 ), nullptr );
	EXPECT_TRUE( g_ObjectManager.IsAtTypeLimit( 0, LIMITED ) );
	EXPECT_EQ( Make( LIMITED, 3.0f, 1.0f, 0 ), nullptr ) << "no replacement";
	EXPECT_NE( Make( LIMITED, 3.0f, 1.0f, 1 ), nullptr ) << "another player's count";
	EXPECT_EQ( g_ObjectManager.GetTypeLimit( 0, ROCK ), ObjectManager::NO_LIMIT );
	ObjectTypeValues v = *GetObjectTypeValues( LIMITED );
	v.limitReplacement = true;
	DefineObjectType( LIMITED, &v );
	Object *oldest = g_ObjectManager.GetFirst();
	ASSERT_NE( Make( LIMITED, 4.0f, 1.0f, 0 ), nullptr );
	EXPECT_TRUE( oldest->IsDead() ) << "the oldest dies for the new one";

	g_ObjectManager.Reset();
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 0u );
	for ( uint32_t i = 0; i < ObjectManager::POOL_SIZE; i++ ) {
		ASSERT_NE( Make( ROCK ), nullptr ) << i;
	}
	EXPECT_EQ( Make( ROCK ), nullptr ) << "the 2501st";
	g_ObjectManager.Reset();

	LevelObjectRecord record = {};
	record.type = BUSH;
	record.player = 0;
	record.modelVariant = 1;
	record.position.Set( 5.0f, 5.0f, 0.0f );
	record.scale.Set( 1.0f, 1.0f, 1.0f );
	record.resource = 70;
	g_GameSetup.matchType = 2;
	EXPECT_EQ( g_ObjectManager.CreatePlacedObject( record ), nullptr ) << "no placed resources";
	record.type = ROCK;
	Object *rock = g_ObjectManager.CreatePlacedObject( record );
	ASSERT_NE( rock, nullptr );
	EXPECT_EQ( rock->GetOwner(), 9 ) << "not an owned type";
	EXPECT_EQ( rock->GetModelResource(), 100 );
	g_GameSetup.matchType = 0;
	record.type = BUSH;
	Object *bush = g_ObjectManager.CreatePlacedObject( record );
	ASSERT_NE( bush, nullptr );
	EXPECT_EQ( bush->GetContainedResource(), 70.0f );
	record.type = ObjectManager::RANDOM_OBJECT_TYPE;
	EXPECT_EQ( g_ObjectManager.CreatePlacedObject( record ), nullptr ) << "no random types";
	const int32_t types[1] = { ROCK };
	g_ObjectManager.SetRandomObjectTypes( types, 1 );
	Object *random = g_ObjectManager.CreatePlacedObject( record );
	ASSERT_NE( random, nullptr );
	EXPECT_EQ( random->GetType(), ROCK );
}

// An object deleted by its own update does not end the pass: all five regrow in the step.
TEST_F( Objects, DeleteDuringUpdateKeepsThePass ) {
	Object *objects[5];
	for ( int32_t i = 0; i < 5; i++ ) {
		objects[i] = Make( BUSH, 10.0f + 10.0f * static_cast<float>( i ), 10.0f );
		ASSERT_NE( objects[i], nullptr );
	}
	objects[2]->Kill();
	g_ObjectManager.Update( 100 );
	EXPECT_EQ( g_ObjectManager.GetLiveCount(), 4u );
	EXPECT_FLOAT_EQ( objects[3]->GetContainedResource(), 51.0f );
	EXPECT_FLOAT_EQ( objects[4]->GetContainedResource(), 51.0f );
	EXPECT_FLOAT_EQ( objects[0]->GetContainedResource(), 51.0f );
}

// Objects are filed in the culler and index of their type and leave both when deleted; the point query
// asks the category indexes in order, then the secondary one, and passes over dead objects.
TEST_F( Objects, RegistrationAndFindObjectAt ) {
	ASSERT_TRUE( SetUpSpatialIndexes( 256.0f, 256.0f ) );
	ObjectTypeValues v = *GetObjectTypeValues( ROCK );
	v.proximityCategory = 1;
	DefineObjectType( 20, &v );
	v.secondaryCuller = true;
	DefineObjectType( 21, &v );
	v.secondaryCuller = false;
	v.proximityCategory = 3;
	DefineObjectType( 22, &v );

	Object *late = Make( 20, 10.0f, 10.0f );	// category 1
	Object *early = Make( ROCK, 11.0f, 10.0f ); // category 0: asked first
	Object *second = Make( 21, 40.0f, 40.0f );
	Object *none = Make( 22, 60.0f, 60.0f );
	ASSERT_TRUE( late && early && second && none );
	EXPECT_TRUE( early->IsInCullingGrid() && early->HasProximityEntry() );
	EXPECT_EQ( g_ObjectProximityIndexes[1].GetUsedSlots(), 1u );
	EXPECT_EQ( g_SecondaryObjectProximityIndex.GetUsedSlots(), 1u );
	EXPECT_EQ( g_SecondaryObjectCuller.GetCellHead( g_SecondaryObjectCuller.GetCellOfPoint( 40.0f, 40.0f ) ), second );
	EXPECT_TRUE( none->IsInCullingGrid() );
	EXPECT_FALSE( none->HasProximityEntry() ) << "no index for category 3";

	EXPECT_EQ( g_ObjectManager.FindObjectAt( 11.5f, 10.0f ), early );
	EXPECT_EQ( g_ObjectManager.FindObjectAt( 8.5f, 10.0f ), late );
	EXPECT_EQ( g_ObjectManager.FindObjectAt( 40.0f, 40.0f ), second );
	early->Kill();
	EXPECT_EQ( g_ObjectManager.FindObjectAt( 11.5f, 10.0f ), late );
	EXPECT_EQ( g_ObjectManager.FindObjectAt( 100.0f, 100.0f ), nullptr );

	early->SetGroundPosition( 100.0f, 100.0f, 0.0f );
	g_ObjectManager.DeleteObject( late );
	EXPECT_EQ( g_ObjectProximityIndexes[1].GetUsedSlots(), 0u );
	g_ObjectManager.Reset();
	EXPECT_EQ( g_ObjectProximityIndexes[0].GetUsedSlots(), 0u );
	EXPECT_EQ( g_SecondaryObjectProximityIndex.GetUsedSlots(), 0u );
	for ( uint32_t c = 0; c < g_ObjectVisibilityCuller.GetCellCount(); c++ ) {
		ASSERT_EQ( g_ObjectVisibilityCuller.GetCellHead( c ), nullptr ) << c;
	}
}

// Freeing the pool while objects stand in the cullers' cells (a level still loaded, as after a start that failed
// half-way) unlinks them first: the cells point at no freed object, and what is filed there later walks no freed
// chain.
TEST_F( Objects, KillingThePoolUnlinksItsObjectsFromTheCullers ) {
	ASSERT_TRUE( SetUpSpatialIndexes( 256.0f, 256.0f ) );
	ObjectTypeValues v = *GetObjectTypeValues( ROCK );
	v.secondaryCuller = true;
	DefineObjectType( 21, &v );
	ASSERT_NE( Make( ROCK, 10.0f, 10.0f ), nullptr );
	ASSERT_NE( Make( ROCK, 10.5f, 10.0f ), nullptr );
	ASSERT_NE( Make( 21, 40.0f, 40.0f ), nullptr );
	g_ObjectManager.Kill();
	for ( uint32_t c = 0; c < g_ObjectVisibilityCuller.GetCellCount(); c++ ) {
		ASSERT_EQ( g_ObjectVisibilityCuller.GetCellHead( c ), nullptr ) << c;
	}
	for ( uint32_t c = 0; c < g_SecondaryObjectCuller.GetCellCount(); c++ ) {
		ASSERT_EQ( g_SecondaryObjectCuller.GetCellHead( c ), nullptr ) << c;
	}
	ASSERT_TRUE( g_ObjectManager.Init() ) << "the fixture's tear-down kills it again";
}

// Tint cross-fade: kill fades to 1 over 5 s from the model's alpha; duration 0 runs none; corruption fades
// in and out but a dead object keeps its tint.
TEST_F( Objects, TintCrossFade ) {
	Object *o = Make( ROCK );
	o->Update( 0 );
	o->StartCrossFade( 0, 1.0f );
	o->Update( 100 );
	EXPECT_EQ( ModelOf( o )->tint, 0.0f ) << "duration 0: no fade";
	o->SetCorrupted( true );
	o->Update( 2600 );
	EXPECT_NEAR( ModelOf( o )->tint, 0.5f, 1e-5f );
	o->Update( 5200 );
	EXPECT_EQ( ModelOf( o )->tint, 1.0f );
	EXPECT_EQ( o->GetTintStrength(), 1.0f );
	o->SetCorrupted( true ); // unchanged: no new fade
	o->Update( 5300 );
	EXPECT_EQ( ModelOf( o )->tint, 1.0f );
	o->SetCorrupted( false );
	o->Update( 5300 + 5001 );
	EXPECT_EQ( ModelOf( o )->tint, 0.0f );
	o->SetCorrupted( true );
	o->Kill();
	o->SetCorrupted( false );
	o->Update( 20000 );
	EXPECT_EQ( ModelOf( o )->tint, 1.0f ) << "dead: stays tinted";
}

// Camera fade with a companion: at most the distance target, at once to the minimum when undrawn, none
// outside the radius (a camera on the radius still fades); highlight and hover keep the selected highlight.
TEST_F( Objects, CameraFadeAndHighlight ) {
	static Q_Vector s_Eye;
	g_ObjectServices.createCompanion = []( Object * ) -> ObjectCompanion * {
		s_Companions.push_back( new FakeCompanion );
		return s_Companions.back();
	};
	g_ObjectServices.getCameraEye = []( Q_Vector &eye ) {
		eye = s_Eye;
		return true;
	};
	ObjectTypeValues v = *GetObjectTypeValues( ROCK );
	v.cameraFade = true;
	v.cameraFadeRadius = 10;
	v.minimumOpacity = 0.3f;
	DefineObjectType( 23, &v );
	Object *o = Make( 23, 50.0f, 50.0f );
	ASSERT_EQ( s_Companions.size(), 1u );
	FakeCompanion *c = s_Companions[0];

	s_Eye.Set( 50.0f, 60.0f, 30.0f ); // d2 = R2
	o->Update( 0 );
	EXPECT_TRUE( o->IsFading() );
	o->Update( 600 );
	EXPECT_NEAR( o->GetOpacity(), 0.99f - 0.69f * 0.5f, 1e-5f ) << "half way at the fade rate";
	s_Eye.Set( 50.0f, 55.0f, 30.0f ); // target 0.25 x 0.69 + 0.3
	o->Update( 700 );
	EXPECT_NEAR( o->GetOpacity(), 0.25f * 0.69f + 0.3f, 1e-5f );
	c->drawn = false;
	o->Update( 800 );
	EXPECT_FLOAT_EQ( o->GetOpacity(), 0.3f ) << "undrawn: at once";
	s_Eye.Set( 50.0f, 70.0f, 30.0f );
	o->Update( 900 );
	EXPECT_NEAR( o->GetOpacity(), 0.3f + 0.69f / 12.0f, 1e-5f ) << "outside: recovering";

	o->SetSelected();
	o->SetHovered();
	o->ClearHovered();
	EXPECT_TRUE( c->highlighted ) << "still selected";
	o->UpdateHighlight( 0.6f );
	o->UpdateHighlight( 0.6f );
	EXPECT_EQ( o->GetHighlight(), 1.0f );
	o->ClearSelected();
	EXPECT_FALSE( c->highlighted );
	o->UpdateHighlight( 0.25f );
	EXPECT_FLOAT_EQ( o->GetHighlight(), 0.75f );
	g_ObjectManager.DeleteObject( o );
	EXPECT_TRUE( c->detached );
}

// Hidden-until-seen opacity: the own side at 0.5 after a one-second fade from 1; others fade in from 0
// when seen and out from 0.5 when lost, else 0.
TEST_F( Objects, HiddenUntilSeenFades ) {
	g_ObjectServices.createCompanion = []( Object * ) -> ObjectCompanion * {
		s_Companions.push_back( new FakeCompanion );
		return s_Companions.back();
	};
	ObjectTypeValues v = *GetObjectTypeValues( ROCK );
	v.hiddenUntilSeen = true;
	v.owned = true;
	DefineObjectType( 24, &v );
	g_PlayerManager.SetLocalPlayerSlot( 0 );
	g_GameClock.Clear();
	Object *own = Make( 24, 10.0f, 10.0f, 0 );
	Object *other = Make( 24, 20.0f, 10.0f, 1 );
	ASSERT_TRUE( own && other );
	struct Case {
		Object	*o;
		uint32_t t;
		float	 opacity;
	} cases[] = { { own, 500, 0.75f }, { own, 1500, 0.5f }, { other, 500, 0.5f }, { other, 1500, 0.0f } };
	for ( const Case &k : cases ) {
		k.o->UpdateHiddenFade( k.t );
		EXPECT_NEAR( k.o->GetOpacity(), k.opacity, 1e-5f ) << k.t;
	}
	other->BeginSeenStep();
	other->MarkSeenBy( 0 );
	other->StampSeenFades( 0, 2000 );
	other->UpdateHiddenFade( 2250 );
	EXPECT_NEAR( other->GetOpacity(), 0.125f, 1e-5f ) << "fading in";
	other->UpdateHiddenFade( 3100 );
	EXPECT_EQ( other->GetOpacity(), 0.5f );
	other->BeginSeenStep();
	other->StampSeenFades( 0, 4000 );
	other->UpdateHiddenFade( 4500 );
	EXPECT_NEAR( other->GetOpacity(), 0.25f, 1e-5f ) << "fading out";
	other->UpdateHiddenFade( 5100 );
	EXPECT_EQ( other->GetOpacity(), 0.0f );
}

// Ray tests against selection boxes (under the terrain: no pick; precise asks for a hit box); click
// selection over the visible set with the Shift rule.
TEST_F( Objects, PickingAndSelection ) {
	static std::vector<uint32_t> s_Selected;
	static bool					 s_Shift;
	static float				 s_Ground;
	s_Selected.clear();
	s_Shift = false;
	s_Ground = 0.0f;
	g_ObjectServices.getTerrainHeight = []( float, float ) { return s_Ground; };
	g_ObjectServices.selectObject = []( ObjectHandle h ) {
		s_Selected.push_back( h.word );
		g_ObjectManager.Resolve( h )->SetSelected();
	};
	g_ObjectServices.clearSelection = []( ObjectHandle h, bool ) { g_ObjectManager.Resolve( h )->ClearSelected(); };
	g_ObjectServices.hasSelectedObject = [] { return !s_Selected.empty(); };
	g_ObjectServices.isShiftDown = [] { return s_Shift; };
	Object	   *o = Make( ROCK, 10.0f, 10.0f );
	const Q_Ray down( Q_Vector( 10.0f, 10.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	const Q_Ray miss( Q_Vector( 30.0f, 10.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	EXPECT_TRUE( o->TestRay( down, false ) );
	EXPECT_TRUE( o->TestRay( down, true ) );
	EXPECT_FALSE( o->TestRay( miss, false ) );
	ModelOf( o )->hitBox = false;
	EXPECT_FALSE( o->TestRay( down, true ) ) << "precise without a hit box";
	s_Ground = 2.5f; // above the box top at 2
	EXPECT_FALSE( o->TestRay( down, false ) );
	s_Ground = 0.0f;

	ASSERT_TRUE( SetUpSpatialIndexes( 256.0f, 256.0f ) );
	Object		 *a = Make( ROCK, 40.0f, 40.0f );
	Object		 *b = Make( ROCK, 80.0f, 40.0f );
	Q_List<void> &visible = g_ObjectVisibilityCuller.GetVisibleList( OBJECT_KIND_MAP_OBJECT );
	visible.Append( static_cast<BaseObject *>( a ) );
	visible.Append( static_cast<BaseObject *>( b ) );
	const Q_Ray atA( Q_Vector( 40.0f, 40.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	const Q_Ray atB( Q_Vector( 80.0f, 40.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f, 0.0f ) );
	EXPECT_EQ( g_ObjectManager.PickObject( atB, false, false ), b );
	g_ObjectManager.ClickSelect( atA );
	EXPECT_TRUE( a->IsSelected() );
	s_Shift = true;
	g_ObjectManager.ClickSelect( atB );
	EXPECT_TRUE( a->IsSelected() ) << "Shift with a selection keeps it";
	EXPECT_FALSE( b->IsSelected() );
	s_Shift = false;
	g_ObjectManager.ClickSelect( atB );
	EXPECT_FALSE( a->IsSelected() );
	EXPECT_TRUE( b->IsSelected() );
	b->Kill();
	g_ObjectManager.ClickSelect( atB );
	EXPECT_EQ( s_Selected.size(), 2u ) << "dead objects are not selected";
	visible.RemoveAll();
}

// Places of power and battle gear through the managers' ids: no duplicates, the range is the largest
// radius, and release returns everything.
TEST_F( Objects, PlacesOfPowerAndBattleGear ) {
	static std::vector<uint32_t> s_Released;
	static uint32_t				 s_Next;
	s_Released.clear();
	s_Next = 1;
	g_ObjectServices.createPlaceOfPower = []( ObjectHandle, int32_t type ) { return type == 7 ? 0u : s_Next++; };
	g_ObjectServices.releasePlaceOfPower = []( uint32_t id ) { s_Released.push_back( id ); };
	g_ObjectServices.getPlaceOfPowerRadius = []( uint32_t id ) { return static_cast<float>( id ) * 2.0f; };
	g_ObjectServices.createBattleGear = []( ObjectHandle, int32_t, int32_t ) { return 100u + s_Next++; };
	g_ObjectServices.releaseBattleGear = []( uint32_t id ) { s_Released.push_back( id ); };
	ObjectTypeValues v = *GetObjectTypeValues( ROCK );
	v.placesOfPower[0] = 3;
	v.placesOfPower[1] = 7; // the manager gives none
	v.placesOfPower[2] = 4;
	v.startBattleGear = 5;
	DefineObjectType( 25, &v );
	Object *o = Make( 25 );
	ASSERT_NE( o, nullptr );
	EXPECT_EQ( o->GetPlaceOfPowerCount(), 2u );
	EXPECT_FALSE( o->AddPlaceOfPower( o->GetPlaceOfPower( 0 ) ) ) << "already held";
	EXPECT_EQ( o->GetPlaceOfPowerRange(), 4.0f );
	EXPECT_TRUE( o->HasBattleGear( 5 ) );
	EXPECT_FALSE( o->GiveBattleGear( 5 ) ) << "one item per type";
	EXPECT_FALSE( o->GiveBattleGear( -1 ) );
	EXPECT_TRUE( o->GiveBattleGear( 6 ) );
	o->SetActiveBattleGear( 6 );
	EXPECT_TRUE( o->RemoveBattleGear( 6 ) );
	EXPECT_EQ( o->GetActiveBattleGear(), 0u );
	g_ObjectManager.DeleteObject( o );
	EXPECT_EQ( s_Released.size(), 4u ) << "gear 6, then both places and gear 5";
}

// The sample database's object types read by name: the burnable, falling tree with two model variants,
// the rock, and the bush and vein with their resources and gather slots.
TEST( ObjectTypes, SampleDatabase ) {
	DbFixture	db;
	std::string error;
	ASSERT_TRUE( DbWriteDatabase( DbSampleFolder(), db.Folder() + "/Korvo.tzp", error ) ) << error;
	Q_String	   path;
	std::u16string wide;
	DbUtf8ToUtf16( db.MainPath(), wide );
	path.AssignWide( wide.c_str() );
	ASSERT_TRUE( DatLoader::Load( path ) );
	LoadObjectTypes();
	const ObjectTypeValues *tree = GetObjectTypeValues( 3 );
	const ObjectTypeValues *rock = GetObjectTypeValues( 2 );
	const ObjectTypeValues *bush = GetObjectTypeValues( 0 );
	const ObjectTypeValues *vein = GetObjectTypeValues( 1 );
	ASSERT_TRUE( tree && rock && bush && vein );
	EXPECT_EQ( GetObjectTypeValues( 4 ), nullptr ) << "absent row";
	EXPECT_TRUE( tree->burnable );
	EXPECT_TRUE( tree->fall );
	EXPECT_EQ( tree->fireThresholds[1], 0.5f );
	EXPECT_EQ( tree->radius, 1.0f );
	EXPECT_EQ( tree->proximityCategory, 1 );
	EXPECT_EQ( tree->removalTimeMs, 3000 );
	// The companions' columns: the tree sways and casts a shadow, the rock lies on a base decal.
	EXPECT_TRUE( tree->sway );
	EXPECT_EQ( tree->swayMass, 4.0f );
	EXPECT_EQ( tree->swayWindGain, 0.5f );
	EXPECT_EQ( tree->swaySpring, 6.0f );
	EXPECT_EQ( tree->swayDamping, 2.0f );
	EXPECT_TRUE( tree->shadow );
	EXPECT_EQ( tree->baseDecalType, -1 );
	EXPECT_EQ( rock->baseDecalType, 0 );
	EXPECT_FALSE( rock->sway );
	const ObjectModelSet *variants = GetObjectModelSet( tree->modelSet );
	ASSERT_NE( variants, nullptr );
	EXPECT_EQ( variants->models[0], 18 );
	EXPECT_EQ( variants->models[1], 19 );
	EXPECT_EQ( variants->models[2], -1 );
	EXPECT_EQ( bush->resourceKind, 0 );
	EXPECT_EQ( bush->initialResource, 500.0f );
	EXPECT_EQ( bush->regrowth[0], 0.5f );
	EXPECT_EQ( bush->gatherSlotCount, 4 );
	EXPECT_EQ( vein->resourceKind, 1 );
	EXPECT_EQ( vein->gatherSlotCount, 6 );
	EXPECT_EQ( rock->resourceKind, -1 );
	EXPECT_FALSE( rock->burnable );
	// The bridge: a walkable-mesh type whose route tables are lookup entry 0.
	const ObjectTypeValues *bridge = GetObjectTypeValues( 6 );
	ASSERT_NE( bridge, nullptr );
	EXPECT_TRUE( bridge->secondaryCuller );
	EXPECT_EQ( bridge->meshPathLookup, 0 );
	EXPECT_EQ( GetObjectModelSet( bridge->modelSet )->models[0], 30 );
	EXPECT_EQ( rock->meshPathLookup, -1 );
	// The shrine carries Healing Touch and names its card button image; no sample type has the object button.
	const ObjectTypeValues *shrine = GetObjectTypeValues( 10 );
	ASSERT_NE( shrine, nullptr );
	EXPECT_EQ( shrine->startBattleGear, 42 );
	EXPECT_EQ( shrine->buttonImage, 1151 );
	EXPECT_FALSE( shrine->objectButton );
	EXPECT_TRUE( shrine->owned );
	DatLoader::Unload();
	ClearObjectTypes();
}

// Column 30 is the object-button flag and 31 the card's button image; a type without them has neither.
TEST( ObjectTypes, ObjectButtonColumns ) {
	DbFixture db;
	db.Build( { { 33, DbTestCsv( "id,present,field29,field30,field31\n0,1,7,1,1501\n1,1,-1,0,-1\n" ) } } );
	Q_String	   path;
	std::u16string wide;
	DbUtf8ToUtf16( db.MainPath(), wide );
	path.AssignWide( wide.c_str() );
	ASSERT_TRUE( DatLoader::Load( path ) );
	LoadObjectTypes();
	const ObjectTypeValues *button = GetObjectTypeValues( 0 );
	const ObjectTypeValues *plain = GetObjectTypeValues( 1 );
	ASSERT_TRUE( button && plain );
	EXPECT_EQ( button->startBattleGear, 7 );
	EXPECT_TRUE( button->objectButton );
	EXPECT_EQ( button->buttonImage, 1501 );
	EXPECT_FALSE( plain->objectButton );
	EXPECT_EQ( plain->buttonImage, -1 );
	EXPECT_EQ( MakeObjectTypeValues().buttonImage, -1 );
	DatLoader::Unload();
	ClearObjectTypes();
}

// Column 11 is the lifetime of an ordinary type and the lookup entry of a walkable-mesh type, which then never
// expires.
TEST( ObjectTypes, LookupEntryOfWalkableTypes ) {
	DbFixture db;
	db.Build( { { 33, DbTestCsv( "id,present,field10,field11\n0,1,1,3\n1,1,0,3\n" ) } } );
	Q_String	   path;
	std::u16string wide;
	DbUtf8ToUtf16( db.MainPath(), wide );
	path.AssignWide( wide.c_str() );
	ASSERT_TRUE( DatLoader::Load( path ) );
	LoadObjectTypes();
	const ObjectTypeValues *walkable = GetObjectTypeValues( 0 );
	const ObjectTypeValues *plain = GetObjectTypeValues( 1 );
	ASSERT_TRUE( walkable && plain );
	EXPECT_EQ( walkable->meshPathLookup, 3 );
	EXPECT_EQ( walkable->lifetimeSeconds, 0 );
	EXPECT_EQ( plain->meshPathLookup, -1 );
	EXPECT_EQ( plain->lifetimeSeconds, 3 );
	DatLoader::Unload();
	ClearObjectTypes();
}
