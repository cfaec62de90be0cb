// Approaches to buildings and map objects, the attack on a map object, the attack-object and ram orders, the
// activation of an object and the walk that reveals a building site, on the walking fixture.

#include <gtest/gtest.h>

#include <vector>

#include "app/ObjectHandlePools.h"
#include "orders/AttackSupport.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderServices.h"
#include "orders/UnitSuborder.h"
#include "tests/orders/WalkingFixture.h"
#include "units/UnitCombatInternal.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "terrain/Q_Terrain.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SightOffsetTable.h"
#include "world/WorldModel.h"

namespace {

constexpr int32_t  ANIMATION_ATTACK = 12;
constexpr int32_t  CRATE = 3;
constexpr int32_t  CRATE_MODEL = 600;
constexpr uint32_t KEEP = 9u;
constexpr int32_t  WALL = 4;
constexpr int32_t  WALL_MODEL = 601;

// A keep of handle 9 at 20, 20 with four work slots 2 from its centre; the tests set its owner and state and
// read its attacker lists and work-slot claims.
class FakeKeep : public OrderBuildingInterface {
public:
	Q_Vector			  position{ 20.0f, 20.0f, 0.0f };
	int32_t				  owner = 1;
	bool				  destroyed = false;
	bool				  attackable = true;
	uint32_t			  slots = 4;
	std::vector<uint32_t> melee;
	std::vector<int32_t>  claims;

	static FakeKeep *&Current() {
		static FakeKeep *current = nullptr;
		return current;
	}
	static Building *Keep() { return reinterpret_cast<Building *>( 0x20 ); }
	Building		*Resolve( uint32_t handle ) override { return handle == KEEP ? Keep() : nullptr; }
	uint32_t		 GetHandle( const Building		   *) override { return KEEP; }
	bool			 IsDead( const Building				*) override { return destroyed; }
	bool			 IsAttackable( const Building			  *) override { return attackable; }
	int32_t			 GetOwner( const Building		   *) override { return owner; }
	void			 GetPosition( const Building *, Q_Vector &out ) override { out = position; }
	void			 AddMeleeAttacker( Building *, uint32_t a ) override { melee.push_back( a ); }
	void			 RemoveMeleeAttacker( Building *, uint32_t a ) override { std::erase( melee, a ); }
	void			 RemoveRangedAttacker( Building *, uint32_t ) override {}
	bool			 HasBuilder( const Building *, const Unit			  *) override { return false; }
	void			 RemoveBuilder( Building *, Unit			 *) override {}
	void			 ReleaseWorkSlots( Building *, Unit				*) override {}
	uint32_t		 GetObjectUnder( const Building			*) override { return 0xFFFFFFFFu; }
	// Building type 4's footprint point is 2.0 by 1.5; other types have none.
	bool			 GetTypeFootprint( int32_t type, Q_Vector &out ) override {
		out.Set( 2.0f, 1.5f, 1.0f );
		return type == 4;
	}
	Building *GetBuildingAt( float, float ) override { return nullptr; }
	void	  AttachToWorkSlot( Building *, int32_t slot, Unit		*) override { claims.push_back( slot ); }

	// The units' view of the keep: slot 0 of the building pool.
	static int32_t SlotOf( uint32_t handle ) { return handle == KEEP && Current() != nullptr ? 0 : -1; }
	static bool	   View( uint32_t slot, UnitBuildingView &out ) {
		   FakeKeep *k = Current();
		   if ( k == nullptr || slot != 0 ) {
			   return false;
		   }
		   out.handle = KEEP;
		   out.position = k->position;
		   out.owner = k->owner;
		   out.destroyed = k->destroyed;
		   out.attackable = k->attackable;
		   out.perimeterPointCount = k->slots;
		   return true;
	}
	// Work slots east, north, west and south of the centre.
	static bool Point( uint32_t slot, uint32_t index, Q_Vector &position, uint32_t &occupant ) {
		FakeKeep *k = Current();
		if ( k == nullptr || slot != 0 || index >= k->slots ) {
			return false;
		}
		const float dx[4] = { 2.0f, 0.0f, -2.0f, 0.0f };
		const float dy[4] = { 0.0f, 2.0f, 0.0f, -2.0f };
		position.Set( k->position.x + dx[index], k->position.y + dy[index], 0.0f );
		occupant = 0xFFFFFFFFu;
		return true;
	}
};

// A crate model: its gather box (kind 6) half a unit each way.
class CrateModel : public WorldModel {
public:
	bool GetAttachmentPoint( int32_t kind, int32_t entry, WorldModelPoint &out ) const override {
		if ( kind != 6 || entry != 0 ) {
			return false;
		}
		out.centre.Set( 0.0f, 0.0f, 0.5f );
		out.halfExtents.Set( 0.5f, 0.5f, 0.5f );
		return true;
	}
	uint32_t CountAttachmentPoints( int32_t kind ) const override { return kind == 6 ? 1u : 0u; }
};

// A wall model: its bounds and its hit box (kinds 0 and 4), 1 by 1 and 5 high, standing on the ground.
class WallModel : public WorldModel {
public:
	bool GetAttachmentPoint( int32_t kind, int32_t entry, WorldModelPoint &out ) const override {
		if ( ( kind != 0 && kind != 4 ) || entry != 0 ) {
			return false;
		}
		out.centre.Set( 0.0f, 0.0f, 2.5f );
		out.halfExtents.Set( 0.5f, 0.5f, 2.5f );
		return true;
	}
	uint32_t CountAttachmentPoints( int32_t kind ) const override { return kind == 0 || kind == 4 ? 1u : 0u; }
};

class ApproachFixture : public WalkingFixture {
protected:
	FakeKeep	 keep;
	UnitServices savedServices{};

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( WalkingFixture::SetUp() );
		g_OrderBuildings = &keep;
		FakeKeep::Current() = &keep;
		savedServices = g_UnitServices;
		g_UnitServices.getBuildingSlot = FakeKeep::SlotOf;
		g_UnitServices.getBuilding = FakeKeep::View;
		g_UnitServices.getPerimeterPoint = FakeKeep::Point;
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		g_WorldModelServices.createModel = []( int32_t r ) -> WorldModel * {
			if ( r == WALL_MODEL ) {
				return new WallModel();
			}
			return r == CRATE_MODEL ? new CrateModel() : nullptr;
		};
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		const ObjectModelSet set = { { CRATE_MODEL, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 0, &set );
		const ObjectModelSet walls = { { WALL_MODEL, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 1, &walls );
		ObjectTypeValues crate = MakeObjectTypeValues();
		crate.modelSet = 0;
		crate.gatherSlotCount = 4;
		crate.owned = true;
		DefineObjectType( CRATE, &crate );
		ObjectTypeValues wall = MakeObjectTypeValues();
		wall.modelSet = 1;
		wall.blocksShots = true;
		DefineObjectType( WALL, &wall );
	}

	void TearDown() override {
		WalkingFixture::TearDown();
		g_ObjectManager.Kill();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		g_WorldModelServices = {};
		g_UnitServices.getBuildingSlot = savedServices.getBuildingSlot;
		g_UnitServices.getBuilding = savedServices.getBuilding;
		g_UnitServices.getPerimeterPoint = savedServices.getPerimeterPoint;
		g_OrderServices = {};
		FakeKeep::Current() = nullptr;
	}

	static Object *Crate( float x, float y, int32_t owner ) {
		return g_ObjectManager.CreateObject( CRATE, owner, Q_Vector( x, y, 0.0f ), Q_Quaternion() );
	}
	static uint32_t ObjectWord( const Object *o ) { return o->GetHandle().word; }

	static void Ally( int32_t a, int32_t b ) {
		g_PlayerManager.GetPlayer( a )->SetAllianceOn( b );
		g_PlayerManager.GetPlayer( b )->SetAllianceOn( a );
	}

	// The approach of a melee soldier at x, y, issued and processed once.
	Unit *ApproachKeep( float x, float y ) {
		Unit *u = At( x, y );
		if ( u == nullptr ) {
			return nullptr;
		}
		u->usingMelee = 1;
		g_SuborderPool.IssueApproachBuildingSuborder( u, KEEP, false, false, ISSUE_REPLACE, false, -1 );
		State( u )->GetCurrentSuborder()->ProcessSuborder();
		return u;
	}
};

// ---- the building approach ----

// In reach the approach marks the spot and pushes the attack; farther away it walks to the work slot; standing on
// its mark it attacks at once from there; a guard whose point and spot both lie outside the guard area gives up;
// an invalid keep aborts before anything is claimed.
TEST_F( ApproachFixture, TheBuildingApproachAttacksInReachAndElseWalksToTheWorkSlot ) {
	struct Case {
		const char			*name;
		float				 x;
		bool				 onMark;
		bool				 guard; // guarding a point 12 east of the unit
		int32_t				 owner;
		std::vector<int32_t> suborders;
	};
	const Case cases[] = {
		{ "in reach", 23.0f, false, false, 1, { UNITSUBORDER_ATTACK_BUILDING, UNITSUBORDER_APPROACH_BUILDING } },
		{ "far", 28.0f, false, false, 1, { UNITSUBORDER_WALK_TO_BUILDING_POINT, UNITSUBORDER_APPROACH_BUILDING } },
		{ "on its mark", 28.0f, true, false, 1, { UNITSUBORDER_ATTACK_BUILDING, UNITSUBORDER_APPROACH_BUILDING } },
		{ "guard area left", 28.0f, false, true, 1, {} },
		{ "own keep", 23.0f, false, false, 0, {} },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		keep.owner = c.owner;
		keep.claims.clear();
		Unit *u = At( c.x, 20.0f );
		ASSERT_NE( nullptr, u );
		u->usingMelee = 1;
		if ( c.guard ) {
			g_OrderPool.IssueGuardLocation( u, Q_Vector( c.x + 12.0f, 20.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
			ASSERT_TRUE( u->IsGuarding() );
		}
		g_SuborderPool.IssueApproachBuildingSuborder( u, KEEP, false, false, ISSUE_REPLACE, false, -1 );
		if ( c.onMark ) {
			// Where a finished walk to the work slot leaves it.
			WalkSupport::SetAttackSpotMark( u, u->position );
		}
		State( u )->GetCurrentSuborder()->ProcessSuborder();
		ASSERT_EQ( c.suborders, Suborders( u ) );
		EXPECT_TRUE( keep.melee.empty() ) << "the attack registers when it runs";
		if ( c.suborders.empty() ) {
			EXPECT_TRUE( keep.claims.empty() );
		} else {
			UnitSuborder *front = State( u )->GetCurrentSuborder();
			EXPECT_EQ( KEEP, front->GetDataBuildingID() );
			EXPECT_EQ( std::vector<int32_t>{ 0 }, keep.claims ) << "the east slot";
			const Q_Vector point( front->GetDataX(), front->GetDataY(), 0.0f );
			if ( front->type == UNITSUBORDER_WALK_TO_BUILDING_POINT ) {
				EXPECT_EQ( 47, front->GetDataCollisionFlags() );
				EXPECT_EQ( 0, front->GetDataPerimeterPointIndex() );
				EXPECT_LT( point.Distance2D( Q_Vector( 22.0f, 20.0f, 0.0f ) ), 1.6f );
			} else if ( !c.onMark ) {
				Q_Vector mark;
				ASSERT_TRUE( WalkSupport::GetAttackSpotMark( u, mark ) );
				EXPECT_TRUE( mark.IsNear2D( point, 1e-4f ) );
			}
		}
		g_UnitManager.DeleteUnit( u );
	}
}

// An archer 4 east of the keep's east work slot stands in its bow's band. With a clear line it shoots from where it
// stands; with a wall on that line the spot search moves it a quarter unit round the slot, less than its radius,
// and it still walks there first: standing short of the spot it would shoot into the wall.
TEST_F( ApproachFixture, ARangedAttackerWithoutALineOfFireWalksToItsSpotFirst ) {
	for ( const bool walled : { false, true } ) {
		SCOPED_TRACE( walled ? "walled" : "open" );
		Object *wall = walled ? g_ObjectManager.CreateObject( WALL, -1, Q_Vector( 24.0f, 19.55f, 0.0f ), Q_Quaternion() ) : nullptr;
		ASSERT_EQ( walled, wall != nullptr );
		Unit *archer = At( 26.0f, 20.0f );
		ASSERT_NE( nullptr, archer );
		archer->SetGearRangedWeapon( BOW );
		EXPECT_EQ( !walled, AttackSupport::HasLineOfFireToBuilding( archer, KEEP ) );
		g_SuborderPool.IssueApproachBuildingSuborder( archer, KEEP, false, false, ISSUE_REPLACE, false, -1 );
		State( archer )->GetCurrentSuborder()->ProcessSuborder();
		EXPECT_EQ( 1, archer->usingRanged );
		UnitSuborder *front = State( archer )->GetCurrentSuborder();
		ASSERT_NE( nullptr, front );
		const Q_Vector spot( front->GetDataX(), front->GetDataY(), 0.0f );
		if ( !walled ) {
			EXPECT_EQ( UNITSUBORDER_ATTACK_BUILDING, front->type );
			EXPECT_TRUE( spot.IsNear2D( archer->position, 1e-4f ) );
		} else {
			ASSERT_EQ( UNITSUBORDER_WALK_TO_BUILDING_POINT, front->type ) << "no line of fire from where it stands";
			EXPECT_GT( spot.Distance2D( archer->position ), 0.0f );
			EXPECT_LT( spot.Distance2D( archer->position ), archer->GetRadius() ) << "a spot within its radius";
			EXPECT_EQ( -1, front->GetDataPerimeterPointIndex() ) << "a shooter claims no work slot";
			const Q_Vector from( spot.x, spot.y, archer->position.z + archer->GetFireHeight() );
			EXPECT_TRUE( IsLineOfFireClear( from, keep.position, KEEP ) );
		}
		State( archer )->AbortAllSuborders( 1 );
		g_UnitManager.DeleteUnit( archer );
		if ( wall != nullptr ) {
			g_ObjectManager.DeleteObject( wall );
		}
	}
}

// With no work slot to stand at, the unit walks to a clear point near the keep in place of the approach, and the
// attack order stops ignoring enemies on the way.
TEST_F( ApproachFixture, WithoutAnAttackPointTheApproachBecomesAWalk ) {
	keep.slots = 0;
	Unit *u = At( 28.0f, 20.0f );
	ASSERT_NE( nullptr, u );
	g_OrderPool.IssueAttackBuilding( u, KEEP, true, false, ISSUE_REPLACE, false );
	g_SuborderPool.IssueApproachBuildingSuborder( u, KEEP, true, false, ISSUE_REPLACE, false, State( u )->GetCurrentOrder()->poolIndex );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_MOVE }, Suborders( u ) );
	ASSERT_EQ( UNITORDER_ATTACK_BUILDING, OrderType( u ) );
	EXPECT_FALSE( State( u )->GetCurrentOrder()->ignoreEnemies );
	const Q_Vector goal( State( u )->GetCurrentSuborder()->GetDataX(), State( u )->GetCurrentSuborder()->GetDataY(), 0.0f );
	EXPECT_LE( goal.Distance2D( keep.position ), 8.0f + 1e-3f );
}

// The issuer lets go of the attack-spot mark and tells the computer opponent while the keep exists.
TEST_F( ApproachFixture, TheBuildingApproachIssuerReleasesTheMarkAndNotifies ) {
	static std::vector<uint32_t> notices;
	notices.clear();
	g_OrderServices.notifyPursuitStarted = []( Unit *, uint32_t target ) { notices.push_back( target ); };
	Unit *u = At( 28.0f, 20.0f );
	ASSERT_NE( nullptr, u );
	WalkSupport::SetAttackSpotMark( u, u->position );
	g_SuborderPool.IssueApproachBuildingSuborder( u, KEEP, false, false, ISSUE_REPLACE, false, -1 );
	Q_Vector mark;
	EXPECT_FALSE( WalkSupport::GetAttackSpotMark( u, mark ) );
	g_SuborderPool.IssueApproachBuildingSuborder( u, 77u, false, false, ISSUE_REPLACE, false, -1 );
	EXPECT_EQ( std::vector<uint32_t>{ KEEP }, notices );
}

// ---- map objects ----

// The object's owner is refused as an ally at the first processing only, by the approach and by the attack alike.
TEST_F( ApproachFixture, AnObjectsAllianceCountsOnlyAtTheFirstProcessing ) {
	Object *allied = Crate( 20.0f, 30.0f, 2 );
	ASSERT_NE( nullptr, allied );
	Unit *u = At( 21.5f, 30.0f );
	ASSERT_NE( nullptr, u );
	g_SuborderPool.IssueApproachObjectSuborder( u, ObjectWord( allied ), false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
	g_SuborderPool.IssueAttackObjectSuborder( u, allied, u->position, false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );

	Object *enemy = Crate( 20.0f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, enemy );
	Unit *w = At( 21.5f, 10.0f );
	ASSERT_NE( nullptr, w );
	g_SuborderPool.IssueAttackObjectSuborder( w, enemy, w->position, false, false, ISSUE_REPLACE, false, -1 );
	UnitSuborder *attack = State( w )->GetCurrentSuborder();
	attack->ProcessSuborder();
	ASSERT_EQ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_OBJECT }, Suborders( w ) );
	EXPECT_EQ( ANIMATION_ATTACK, w->currentAnimation );
	EXPECT_TRUE( w->engagementMarker.HasProximityEntry() );
	Ally( 0, ENEMY );
	w->currentAnimation = 35;
	attack->ProcessSuborder();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_OBJECT }, Suborders( w ) );
	EXPECT_EQ( ANIMATION_ATTACK, w->currentAnimation );

	g_SuborderPool.IssueApproachObjectSuborder( w, ObjectWord( enemy ), false, false, ISSUE_REPLACE, false, -1 );
	UnitSuborder *approach = State( w )->GetCurrentSuborder();
	approach->hasRun = true;
	approach->ProcessSuborder();
	ASSERT_FALSE( Suborders( w ).empty() );
	EXPECT_EQ( UNITSUBORDER_APPROACH_OBJECT, Suborders( w ).back() );
	EXPECT_NE( UNITSUBORDER_APPROACH_OBJECT, Suborders( w ).front() );
}

// The walk to an object's point ends at the point, having claimed the point and the object's slot once within
// 5 of it; a unit held in place waits before its goal is tested for clearance, a taken slot ends the walk and
// so does an object that is gone.
TEST_F( ApproachFixture, TheObjectPointWalkEndsAtThePointHoldingTheSlot ) {
	using WalkSupport::MASK_SOLID_DESTINATIONS;
	Object *crate = Crate( 20.0f, 10.0f, -1 );
	ASSERT_NE( nullptr, crate );
	Unit *u = At( 8.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	const Q_Vector goal( 18.0f, 10.0f, 0.0f );
	g_SuborderPool.IssueWalkToObjectPointSuborder( u, ObjectWord( crate ), goal, 2, MASK_SOLID_DESTINATIONS, false, false, ISSUE_REPLACE,
												   false, -1 );
	Run();
	ASSERT_EQ( std::vector<int32_t>{ UNITSUBORDER_WALK_TO_OBJECT_POINT }, Suborders( u ) );
	EXPECT_FALSE( crate->IsSlotOccupied( 2 ) ) << "too far to claim the slot";
	EXPECT_FALSE( u->approachMarker.HasProximityEntry() );
	ASSERT_TRUE( RunUntil( [&] { return crate->IsSlotOccupied( 2 ); }, 200 ) );
	EXPECT_LT( u->position.DistanceSquared( goal ), 25.0f );
	EXPECT_EQ( u->GetObjectHandle(), crate->GetSlotOccupant( 2 ) );
	EXPECT_TRUE( u->approachMarker.HasProximityEntry() ) << "the goal is claimed";
	EXPECT_EQ( UNITSUBORDER_WALK_TO_OBJECT_POINT, SuborderType( u ) );
	ASSERT_TRUE( RunUntil( [&] { return SuborderType( u ) != UNITSUBORDER_WALK_TO_OBJECT_POINT; }, 200 ) );
	EXPECT_LT( u->position.Distance2D( goal ), 0.5f );
	EXPECT_EQ( u->GetObjectHandle(), crate->GetSlotOccupant( 2 ) ) << "the slot stays the walker's";
	g_UnitManager.DeleteUnit( u );

	// Held with another unit on the goal: the walk waits, the clear test coming after the movability test.
	Unit *blocker = At( 18.0f, 10.0f );
	Unit *held = At( 12.0f, 10.0f );
	ASSERT_NE( nullptr, blocker );
	ASSERT_NE( nullptr, held );
	held->SetCanMove( false );
	g_SuborderPool.IssueWalkToObjectPointSuborder( held, ObjectWord( crate ), goal, 1, MASK_SOLID_DESTINATIONS, false, false, ISSUE_REPLACE,
												   false, -1 );
	Run( 3 );
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_WALK_TO_OBJECT_POINT }, Suborders( held ) );
	held->SetCanMove( true );
	Run();
	EXPECT_TRUE( Suborders( held ).empty() ) << "free to move, the occupied goal ends the walk";
	EXPECT_FALSE( crate->IsSlotOccupied( 1 ) );
	g_UnitManager.DeleteUnit( blocker );

	// A slot another unit holds, and an object that no longer lives, end the walk in its first step.
	crate->SetSlotOccupant( 3, ObjectHandle( 0x4242u ) );
	g_SuborderPool.IssueWalkToObjectPointSuborder( held, ObjectWord( crate ), goal, 3, MASK_SOLID_DESTINATIONS, false, false, ISSUE_REPLACE,
												   false, -1 );
	Run();
	EXPECT_TRUE( Suborders( held ).empty() ) << "taken slot";
	EXPECT_TRUE( held->position.IsNear2D( Q_Vector( 12.0f, 10.0f, 0.0f ), 1e-4f ) );
	crate->Kill();
	g_SuborderPool.IssueWalkToObjectPointSuborder( held, ObjectWord( crate ), goal, -1, MASK_SOLID_DESTINATIONS, false, false, ISSUE_REPLACE,
												   false, -1 );
	Run();
	EXPECT_TRUE( Suborders( held ).empty() ) << "dead object";
}

// The attack on an object ends once the stand point is out of the weapon's reach or the object is destroyed; a
// weapon of kind 2 swings animation 3 and builds no chain.
TEST_F( ApproachFixture, TheObjectAttackEndsOutOfReachAndOnADestroyedObject ) {
	Object *crate = Crate( 20.0f, 10.0f, -1 );
	ASSERT_NE( nullptr, crate );
	Unit *u = At( 21.5f, 10.0f );
	ASSERT_NE( nullptr, u );
	// Reach: the radius 0.5 plus the sword's 1 from the stand point.
	g_SuborderPool.IssueAttackObjectSuborder( u, crate, Q_Vector( 23.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_OBJECT }, Suborders( u ) );
	g_SuborderPool.IssueAttackObjectSuborder( u, crate, Q_Vector( 23.01f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
	EXPECT_EQ( 35, u->currentAnimation );
	EXPECT_FALSE( u->engagementMarker.HasProximityEntry() ) << "the finish releases the marks";

	sword.field5 = 2;
	g_SuborderPool.IssueAttackObjectSuborder( u, crate, u->position, false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_EQ( 3, u->currentAnimation );
	EXPECT_EQ( 0u, State( u )->GetChainCount() );
	crate->Kill();
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
}

// A destroyed object sends the unit to it in any step of the attack-object order; one that does not resolve
// finishes the order.
TEST_F( ApproachFixture, TheAttackObjectOrderWalksToAWreckInAnyStep ) {
	Object *crate = Crate( 20.0f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, crate );
	Unit *u = At( 26.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	g_OrderPool.IssueAttackObject( u, crate, false, false, ISSUE_REPLACE, false );
	Run();
	ASSERT_EQ( UNITORDER_ATTACK_OBJECT, OrderType( u ) );
	ASSERT_FALSE( Suborders( u ).empty() );
	EXPECT_EQ( UNITSUBORDER_APPROACH_OBJECT, Suborders( u ).back() );
	crate->Kill();
	State( u )->AbortAllSuborders( 1 );
	Run();
	EXPECT_EQ( UNITORDER_MOVE, OrderType( u ) );

	Unit *w = At( 26.0f, 14.0f );
	ASSERT_NE( nullptr, w );
	g_OrderPool.IssueAttackObject( w, 0x12345u, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_NE( UNITORDER_ATTACK_OBJECT, OrderType( w ) );
	EXPECT_NE( UNITORDER_MOVE, OrderType( w ) );
}

// The ram drives its own path to its attack point without a suborder, then batters the object ignoring enemies;
// the order's finish lets go of both marks and the path.
TEST_F( ApproachFixture, TheRamDrivesToItsAttackPointThenBatters ) {
	Object *gate = Crate( 20.0f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, gate );
	Unit *ram = At( 30.0f, 10.0f );
	ASSERT_NE( nullptr, ram );
	g_OrderPool.IssueRamAttack( ram, gate, false, true, ISSUE_REPLACE, false );
	Run();
	EXPECT_TRUE( Suborders( ram ).empty() );
	EXPECT_NE( nullptr, ram->path );
	Q_Vector mark;
	ASSERT_TRUE( WalkSupport::GetAttackSpotMark( ram, mark ) );
	EXPECT_LT( mark.Distance2D( gate->position ), 3.0f );
	ASSERT_TRUE( RunUntil( [&] { return SuborderType( ram ) == UNITSUBORDER_ATTACK_OBJECT; }, 100 ) );
	UnitSuborder *attack = State( ram )->GetCurrentSuborder();
	EXPECT_TRUE( attack->ignoreEnemies );
	EXPECT_FALSE( attack->run );
	EXPECT_LT( ram->position.Distance2D( mark ), 1.0f );
	State( ram )->AbortAllSuborders( 1 );
	State( ram )->FinishCurrentOrder( false );
	EXPECT_FALSE( WalkSupport::GetAttackSpotMark( ram, mark ) );
	EXPECT_FALSE( ram->engagementMarker.HasProximityEntry() );
	EXPECT_EQ( nullptr, ram->path );

	// A gate already gone ends the order in its first step.
	gate->Kill();
	g_OrderPool.IssueRamAttack( ram, gate, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_NE( UNITORDER_RAM_ATTACK, OrderType( ram ) );
}

// ---- activation ----

// At the use point and facing the object the unit activates it and finishes; facing away it asks for a
// face-position order and stays; an object another unit uses aborts; far away it walks to the use point.
TEST_F( ApproachFixture, AnObjectIsActivatedAtItsUsePointOnlyWhenFaced ) {
	struct Case {
		const char			*name;
		float				 x;
		float				 facingDegrees; // 90 faces the object north of the unit
		bool				 taken;
		bool				 activated;
		int32_t				 facePushes;
		std::vector<int32_t> suborders;
	};
	const Case cases[] = {
		{ "facing", 20.0f, 90.0f, false, true, 0, {} },
		{ "within five degrees", 20.0f, 94.0f, false, true, 0, {} },
		{ "facing away", 20.0f, 0.0f, false, false, 1, { UNITSUBORDER_ACTIVATE_OBJECT } },
		{ "another unit uses it", 20.0f, 90.0f, true, false, 0, {} },
		{ "far", 26.0f, 90.0f, false, false, 0, { UNITSUBORDER_WALK_TO_OBJECT_POINT, UNITSUBORDER_ACTIVATE_OBJECT } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		Object *shrine = Crate( 20.0f, 22.0f, -1 );
		ASSERT_NE( nullptr, shrine );
		if ( c.taken ) {
			for ( uint32_t i = 0; i < shrine->GetSlotCount(); i++ ) {
				shrine->SetSlotOccupant( i, ObjectHandle( 0x4242u ) );
			}
		}
		Unit *u = At( c.x, 20.0f );
		ASSERT_NE( nullptr, u );
		const float r = c.facingDegrees * 0.017453292f;
		u->TurnTowardDirection( Q_Vector( cosf( r ), sinf( r ), 0.0f ), false );
		g_OrderPool.IssueMove( u, Q_Vector( 20.0f, 20.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
		g_SuborderPool.IssueActivateObjectSuborder( u, ObjectWord( shrine ), Q_Vector( 20.0f, 20.5f, 0.0f ), false, false, ISSUE_REPLACE, false,
													State( u )->GetCurrentOrder()->poolIndex );
		State( u )->GetCurrentSuborder()->ProcessSuborder();
		EXPECT_EQ( c.activated, shrine->IsActivated() );
		EXPECT_EQ( c.facePushes == 1, OrderType( u ) == UNITORDER_FACE_POSITION ) << "a face-position order in front";
		EXPECT_EQ( c.suborders, Suborders( u ) );
		const bool moving = OrderType( u ) == UNITORDER_MOVE || OrderType( u ) == UNITORDER_FACE_POSITION;
		EXPECT_EQ( c.suborders.empty(), !moving ) << "the order ends with the suborder";
		g_UnitManager.DeleteUnit( u );
		g_ObjectManager.DeleteObject( shrine );
	}
}

// ---- the building site ----

// Fog on a terrain of quarter cells, so that a point counts as seen only within a quarter of the marks stamped
// for player 0; the building type's scaled footprint point is 2.0 by 1.5.
class SiteFixture : public ApproachFixture {
protected:
	Q_Terrain terrain;

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( ApproachFixture::SetUp() );
		ASSERT_TRUE( terrain.CreateVertices( 0.25f, 64.0f, 64.0f ) );
		g_LevelTerrain = &terrain;
		g_SightOffsetTable.Free();
		ASSERT_TRUE( g_FogOfWar.Init( g_SightOffsetTable ) );
		g_FogOfWar.EnableFog( true );
	}
	void TearDown() override {
		g_FogOfWar.Free();
		g_SightOffsetTable.Free();
		g_LevelTerrain = nullptr;
		ApproachFixture::TearDown();
	}
	static void Reveal( float x, float y ) {
		ASSERT_TRUE( g_FogOfWar.AddRevealCircle( 0, x, y, 0 ) );
		g_FogOfWar.MarkAllUnitSightDirty();
		g_FogOfWar.UpdateSight( 10 );
	}
};

// The site at 20, 20 of half size 2.5 (the larger of 2.0 and 1.5, plus 0.5) is seen only with all four corners
// 2.5 out in view; until then the builder walks toward it.
TEST_F( SiteFixture, ASiteIsSeenOnlyWithAllFourCornersInView ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	Q_Matrix placement;
	placement.SetRotationTranslation( Q_Quaternion(), Q_Vector( 20.0f, 20.0f, 0.0f ) );
	ASSERT_NO_FATAL_FAILURE( Reveal( 17.5f, 17.5f ) );
	ASSERT_NO_FATAL_FAILURE( Reveal( 22.5f, 22.5f ) );
	ASSERT_NO_FATAL_FAILURE( Reveal( 17.5f, 22.5f ) );
	ASSERT_FALSE( g_FogOfWar.IsPointVisible( 0, 22.5f, 17.5f ) );
	ASSERT_FALSE( g_FogOfWar.IsPointVisible( 0, 18.0f, 18.0f ) ) << "half a unit in is out of view";
	g_SuborderPool.IssueRevealBuildingSiteSuborder( u, 4, placement, false, false, ISSUE_REPLACE, false, -1 );
	UnitSuborder *walk = State( u )->GetCurrentSuborder();
	walk->ProcessSuborder();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_REVEAL_BUILDING_SITE }, Suborders( u ) );
	ASSERT_NE( nullptr, u->path );
	EXPECT_TRUE( u->path->GetLastWaypoint()->position.IsNear2D( Q_Vector( 20.0f, 20.0f, 0.0f ), 0.5f ) );

	u->SetCanMove( false );
	const Path *before = u->path;
	walk->ProcessSuborder();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_REVEAL_BUILDING_SITE }, Suborders( u ) );
	EXPECT_EQ( before, u->path );
	EXPECT_EQ( 35, u->currentAnimation );
	u->SetCanMove( true );

	ASSERT_NO_FATAL_FAILURE( Reveal( 22.5f, 17.5f ) );
	walk->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
	EXPECT_EQ( nullptr, u->path );
	EXPECT_EQ( 35, u->currentAnimation );
}

} // namespace
