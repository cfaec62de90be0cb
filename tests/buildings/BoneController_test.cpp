/*
 * Checks how buildings take turret controllers from a shared pool, pick targets, turn, fire and
 * feed the state hash. The fixture fills the type tables and service hooks first, because a
 * building draws its controllers from the pool when it is created, using the types its record
 * names at that moment. Tests then place units, set the clock and run the pool's update through
 * one Step call, reading the results from the controller's fields. What a unit is doing comes from
 * a file-level map that the unit hooks read, so a test changes a unit's orders or state by writing
 * to that map. Teardown runs the other way round, buildings before the pool they return
 * controllers to.
 */
#include <cmath>
#include <map>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "app/StateHash.h"
#include "base/Q_Matrix.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingCombatServices.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "tests/buildings/BuildingFixture.h"
#include "units/UnitServices.h"
#include "world/SpatialIndexes.h"
#include "world/VisualModel.h"

namespace {

constexpr int32_t TURRET = 20; // building type with controller type 1
constexpr int32_t TRIPLE = 21; // controller types 1, 2 and 3
constexpr int32_t GAPPED = 22; // 1 and 3, the middle id -1
constexpr int32_t ENEMY_TOWER = 23;
constexpr int32_t MODEL_ANIMATED = 30;

constexpr int32_t FIXED = 1;  // does not aim: fires as soon as the interval has passed
constexpr int32_t AIMING = 2; // turns at the tracking rate
constexpr int32_t FAST = 3;	  // rate 3 shots per second
constexpr int32_t BOW = 1;	  // weapon: range 2 to 20

// Degrees to radians, pi / 180, so angles in the case tables can stay in degrees.
constexpr float DEG = 0.017453292f;

// The defaults describe a live unit with nothing to do: -1 stands for no order or suborder, and a
// handle word with all bits set points at nothing.
struct UnitFacts {
	int32_t	 state = 0;
	bool	 dead = false;
	int32_t	 orderType = -1;
	uint32_t orderTarget = 0xFFFFFFFFu;
	int32_t	 suborderType = -1;
	uint32_t suborderBuilding = 0xFFFFFFFFu;
};

// Keyed by address, and the hooks read it with operator[], so asking about an unlisted unit
// inserts the idle defaults. An entry left behind would apply to a later unit created at the same
// address.
std::map<const Unit *, UnitFacts> s_Facts;

// A building model with the three fire animations; finished tells whether the started one has run out.
class AnimatedModel : public FakeModel {
public:
	bool	finished = false;
	int32_t playing = -1;

	// The range covers the fire animations 3, 4 and 5 that the damage test expects.
	bool HasAnimation( int32_t id ) const override { return id >= 0 && id <= 9; }
	bool PlayAnimation( int32_t id, uint32_t, bool ) override {
		playing = id;
		return true;
	}
	bool  IsAnimationFinished( uint32_t ) const override { return finished; }
	float GetAnimationLength() const override { return 10.0f; }
};

// One entry in models and values per registration, at matching positions; removals carry no model
// of interest and are just counted.
struct CallbackLog {
	std::vector<VisualModel *> models;
	std::vector<uint32_t>	   values;
	uint32_t				   clears = 0;
};

CallbackLog s_Callbacks;

// Both kinds of model get the same bounds, footprint and bone, so a test that switches to the
// animated one changes nothing about range or muzzle position.
WorldModel *CreateModel( int32_t resource ) {
	FakeModel *m = resource == MODEL_ANIMATED ? new AnimatedModel : new FakeModel;
	m->Add( Building::POINT_BOUNDS, Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 2.0f, 2.0f, 4.0f ) );
	m->Add( Building::POINT_FOOTPRINT, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
	// 0x10 is 1 << 4, which matches field5 = 4 in the controller types below. Changing one without
	// the other leaves the shot without its muzzle bone.
	m->bones.push_back( { 0x10u, Q_Vector( 0.0f, 0.0f, 8.0f ) } ); // muzzle: bit 4
	return m;
}

// The lambdas capture nothing and therefore work on the file-level map rather than on fixture
// members. The order and suborder queries fill their outputs in every case and report through the
// return value whether there is an order at all.
void InstallUnitFacts() {
	UnitServices &s = g_UnitServices;
	s.isDead = []( const Unit *u ) { return s_Facts[u].dead; };
	s.isIncapacitated = []( const Unit * ) { return false; };
	s.getState = []( const Unit *u ) { return s_Facts[u].state; };
	s.getOrderType = []( const Unit *u ) { return s_Facts[u].orderType; };
	s.getSuborderType = []( const Unit *u ) { return s_Facts[u].suborderType; };
	s.getOrderTarget = []( const Unit *u, int32_t &kind, uint32_t &handle ) {
		kind = 1;
		handle = s_Facts[u].orderTarget;
		return s_Facts[u].orderType != -1;
	};
	s.getSuborderTargets = []( const Unit *u, uint32_t &unit, uint32_t &building ) {
		unit = 0xFFFFFFFFu;
		building = s_Facts[u].suborderBuilding;
		return s_Facts[u].suborderType != -1;
	};
}

} // namespace

class BoneControllers : public BuildingFixture {
protected:
	// Tests edit this table after Install and expect existing controllers to follow the change, so
	// it has to stay the live table and outlive the buildings. Each test gets a new fixture object
	// and thus a zeroed table.
	BoneControllerTypeRecord controllerTypes[4] = {};

	void SetUp() override {
		BuildingFixture::SetUp();
		s_Facts.clear();
		s_Callbacks = CallbackLog();
		InstallUnitFacts();
		g_WorldModelServices.createModel = CreateModel;
		g_BuildingServices.isDeadOrIncapacitated = nullptr;
		g_BoneControllerServices = {};
		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		// Runs through both directions and each player with itself. The assert below confirms the
		// result that the target tests rest on: players 0 and 1 are enemies.
		for ( int32_t a : { 0, 1 } ) {
			for ( int32_t b : { 0, 1 } ) {
				g_PlayerManager.GetPlayer( a )->SetNeutralOff( b );
			}
		}
		ASSERT_TRUE( g_PlayerManager.AreEnemies( 0, 1 ) );

		weaponTypes[BOW].field4 = 7.0f;
		// field20 is the nearest and field21 the farthest distance at which a target counts.
		// Weapon 2 further down reaches from 0 to 40 and serves the override test.
		weaponTypes[BOW].field20 = 2.0f;
		weaponTypes[BOW].field21 = 20.0f;
		weaponTypes[2].field20 = 0.0f;
		weaponTypes[2].field21 = 40.0f;

		for ( int32_t t = 0; t < 4; t++ ) {
			BoneControllerTypeRecord &r = controllerTypes[t];
			r.id = static_cast<uint32_t>( t );
			// Type 0 stays absent, so the usable controller types are 1 to 3.
			r.present = t != 0 ? 1 : 0;
			r.field4 = BOW;
			r.field5 = 4;
			// Shots per second, chosen by garrison size: field6 for an empty building up to
			// field10 for four or more. A rate of 2 gives an interval of 1000 / 2 = 500 ms.
			r.field6 = r.field7 = r.field8 = r.field9 = r.field10 = 2.0f;
			// Number of the flag bit that marks the bones to turn: bit 3, or 0x8.
			r.field12 = 3;
		}
		// field11 makes the controller aim before it fires, and field13 is its tracking rate in
		// degrees per second.
		controllerTypes[AIMING].field11 = 1;
		controllerTypes[AIMING].field13 = 90.0f;
		// Just the rate for an empty building changes; with a garrison this type falls back to 2
		// shots per second.
		controllerTypes[FAST].field6 = 3.0f;
		Install( 120, controllerTypes, 4 );

		for ( int32_t t : { TURRET, TRIPLE, GAPPED, ENEMY_TOWER } ) {
			BuildingTypeRecord &r = MakeType( t, 500 );
			r.field31 = 1; // garrison
			r.field35 = 6;
		}
		// field27, field28 and field29 name the controller types for the building's three places,
		// in that order.
		buildingTypes[TURRET].field27 = FIXED;
		buildingTypes[TRIPLE].field27 = FIXED;
		buildingTypes[TRIPLE].field28 = AIMING;
		buildingTypes[TRIPLE].field29 = FAST;
		buildingTypes[GAPPED].field27 = FIXED;
		buildingTypes[GAPPED].field29 = FAST;
		buildingTypes[ENEMY_TOWER].field27 = FIXED;

		ASSERT_TRUE( g_BoneControllerPool.Init() );
		SetTime( 0 );
	}
	// Deleting a building hands its controllers back, so the buildings go while the pool and the
	// spatial indexes still exist.
	void TearDown() override {
		g_BuildingManager.Kill();
		g_BoneControllerPool.Kill();
		ReleaseSpatialIndexes();
		g_BoneControllerServices = {};
		BuildingFixture::TearDown();
	}

	// The clock is rebuilt on each call rather than advanced, which lets a test jump straight to
	// any time. For 0 it is left cleared and not started.
	static void SetTime( uint32_t ms ) {
		g_GameClock.Clear();
		if ( ms != 0 ) {
			g_GameClock.Start( 0, static_cast<int32_t>( ms ), false );
			g_GameClock.Step( 0 );
		}
	}
	// One simulation step of the controllers at ms.
	static void Step( uint32_t ms ) {
		SetTime( ms );
		g_BoneControllerPool.Update( ms );
	}

	// Uses EXPECT because the ASSERT macros need a function that returns void. The building is
	// complete from the start, since controllers pick no target while it is under construction.
	Building *Turret( int32_t type = TURRET, int32_t owner = 0, float x = 50.0f, float y = 50.0f ) {
		Building *b = Create( type, owner, Building::STATE_COMPLETE, x, y );
		EXPECT_NE( b, nullptr );
		return b;
	}
	// Passing player 0 gives a unit on the turret's own side, which the tests use as an ally.
	Unit *Enemy( float x, float y, int32_t player = 1 ) {
		Unit *u = CreateUnit( SOLDIER, player );
		Place( u, x, y );
		return u;
	}
	// Without a terrain the unit's own setters clamp to an empty map.
	static void Place( Unit *u, float x, float y ) {
		u->position.Set( x, y, 0.0f );
		// The position was written directly, so the proximity entry has to be refreshed by hand or
		// the target search would still find the unit at its old place.
		u->UpdateProximityEntry();
	}
	// Null when the pool had no controller left for the building.
	static BoneController *First( const Building *b ) { return b->boneControllers[0]; }
};

// ---- pool ----

TEST_F( BoneControllers, FreedControllersAreReusedLastAndResetRestartsAtIndexZero ) {
	// Allocation takes the head of the free list and Release appends at the tail. With 0 to 7
	// taken and 5 given back, the next two are 8 and 9, and 5 waits behind 999.
	std::vector<BoneController *> taken;
	for ( int32_t i = 0; i < 8; i++ ) {
		taken.push_back( g_BoneControllerPool.Allocate( FIXED, nullptr ) );
		EXPECT_EQ( taken.back()->GetIndex(), static_cast<uint32_t>( i ) );
	}
	g_BoneControllerPool.Release( taken[5] );
	g_BoneControllerPool.Release( taken[5] ); // not in use: nothing
	// Eight taken and one returned leaves 1000 - 7 = 993. The second Release of the same
	// controller must not raise this to 994 or put it in the list twice.
	EXPECT_EQ( g_BoneControllerPool.GetFreeCount(), 993u );
	EXPECT_TRUE( taken[5]->IsFree() );
	EXPECT_EQ( g_BoneControllerPool.FindUsedByIndex( 5 ), nullptr );
	EXPECT_EQ( g_BoneControllerPool.FindUsedByIndex( 6 ), taken[6] );

	EXPECT_EQ( g_BoneControllerPool.Allocate( FIXED, nullptr )->GetIndex(), 8u );
	EXPECT_EQ( g_BoneControllerPool.Allocate( FIXED, nullptr )->GetIndex(), 9u );

	g_BoneControllerPool.Release( taken[3] );
	g_BoneControllerPool.Release( taken[1] );
	// The free list is out of order here, with 5, 3 and 1 at its end. Reset has to rebuild it in
	// index order, not just append what was in use.
	g_BoneControllerPool.Reset();
	EXPECT_EQ( g_BoneControllerPool.GetUsedCount(), 0u );
	uint32_t expected = 0;
	for ( auto *n = g_BoneControllerPool.GetFreeList().GetHeadNode(); n != nullptr; n = n->next ) {
		EXPECT_EQ( n->data->GetIndex(), expected++ );
	}
	EXPECT_EQ( expected, BoneControllerPool::NUM_CONTROLLERS );
	EXPECT_EQ( g_BoneControllerPool.Allocate( FIXED, nullptr )->GetIndex(), 0u );
}

TEST_F( BoneControllers, AFullPoolGivesNoneAndLoadingTakesAFreeIndex ) {
	// Takes indexes 0 to 998, so 999 is the one controller left for TakeByIndex.
	for ( uint32_t i = 0; i < BoneControllerPool::NUM_CONTROLLERS - 1; i++ ) {
		ASSERT_NE( g_BoneControllerPool.Allocate( FIXED, nullptr ), nullptr );
	}
	EXPECT_EQ( g_BoneControllerPool.TakeByIndex( 3 ), nullptr ); // in use
	BoneController *last = g_BoneControllerPool.TakeByIndex( 999 );
	ASSERT_NE( last, nullptr );
	EXPECT_EQ( g_BoneControllerPool.GetUsedList().GetTailNode()->data, last );
	EXPECT_EQ( g_BoneControllerPool.Allocate( FIXED, nullptr ), nullptr );

	// a building then simply has no controller
	Building *b = Turret();
	EXPECT_EQ( First( b ), nullptr );
}

TEST_F( BoneControllers, ABuildingTakesOneControllerPerNamedType ) {
	Building *triple = Turret( TRIPLE );
	Building *gapped = Turret( GAPPED, 0, 20.0f, 20.0f );
	// Three controllers for the first building and two for the second make five. The gap stays a
	// null in the middle place instead of the third moving up, so a place always matches its type
	// field.
	ASSERT_NE( triple->boneControllers[2], nullptr );
	EXPECT_EQ( triple->boneControllers[0]->GetType(), FIXED );
	EXPECT_EQ( triple->boneControllers[1]->GetType(), AIMING );
	EXPECT_EQ( triple->boneControllers[2]->GetType(), FAST );
	EXPECT_EQ( gapped->boneControllers[1], nullptr );
	EXPECT_EQ( g_BoneControllerPool.GetUsedCount(), 5u );

	g_BuildingManager.DeleteBuilding( triple );
	EXPECT_EQ( g_BoneControllerPool.GetUsedCount(), 2u );
}

// ---- valid targets ----

TEST_F( BoneControllers, RangeBoundsAreInclusive ) {
	Building	   *b = Turret();
	BoneController *c = First( b );
	const struct {
		float dx;
		bool  valid;
	} cases[] = { { 20.0f, true }, { 20.01f, false }, { 2.0f, true }, { 1.99f, false }, { 10.0f, true } };
	// The offset runs along x alone and so is the distance itself: 20.0 and 2.0 lie exactly on the
	// bow's limits and count, 20.01 and 1.99 do not.
	for ( const auto &k : cases ) {
		Unit *u = Enemy( 50.0f + k.dx, 50.0f );
		EXPECT_EQ( c->IsValidTarget( u ), k.valid ) << k.dx;
		u->Release();
	}
}

TEST_F( BoneControllers, TargetsMustBeLiveEnemiesInTheWorld ) {
	Building	   *b = Turret();
	BoneController *c = First( b );
	enum Change {
		NONE,
		ALLY,
		DEAD,
		SPAWNED,
		LIMBO,
		STUNNED,
		IN_TREE,
		HIDDEN,
		HIDDEN_DETECTED
	};
	const struct {
		Change change;
		bool   valid;
	} cases[] = { { NONE, true }, { ALLY, false }, { DEAD, false }, { SPAWNED, false }, { LIMBO, false }, { STUNNED, false }, { IN_TREE, false }, { HIDDEN, false }, { HIDDEN_DETECTED, true } };
	// Each round changes one thing about a unit 10 away, well inside the range, so a refusal can
	// come from nothing but that change.
	for ( const auto &k : cases ) {
		Unit *u = Enemy( 60.0f, 50.0f, k.change == ALLY ? 0 : 1 );
		switch ( k.change ) {
			case DEAD: s_Facts[u].dead = true; break;
			// This writes to the shared unit type, not the unit, and has to be undone below or
			// each later round would fail for the wrong reason.
			case SPAWNED: unitTypes[SOLDIER].field71 = 1; break;
			case LIMBO: g_Log.limboMode[u] = Building::LIMBO_GARRISON; break;
			case STUNNED: s_Facts[u].state = 5; break;
			case IN_TREE: s_Facts[u].state = 10; break;
			case HIDDEN: u->visible = 0; break;
			case HIDDEN_DETECTED:
				u->visible = 0;
				// Player 0 owns the turret; its detection is what makes the hidden unit a target
				// again.
				u->SetDetectedByPlayer( 0 );
				break;
			default: break;
		}
		EXPECT_EQ( c->IsValidTarget( u ), k.valid ) << k.change;
		unitTypes[SOLDIER].field71 = -1;
		g_Log.limboMode.erase( u );
		s_Facts.erase( u );
		u->Release();
		// The pointer is asked about after the release on purpose: a controller can still hold a
		// unit that has just left the world.
		EXPECT_FALSE( c->IsValidTarget( u ) ) << "released " << k.change;
	}

	// Both towers stand about 14.1 away on opposite corners, so ownership is the sole difference
	// between them.
	Building *enemy = Turret( ENEMY_TOWER, 1, 60.0f, 60.0f );
	Building *own = Turret( ENEMY_TOWER, 0, 40.0f, 40.0f );
	EXPECT_TRUE( c->IsValidTarget( enemy ) );
	EXPECT_FALSE( c->IsValidTarget( own ) );
	EXPECT_FALSE( c->IsValidTarget( nullptr ) );
}

TEST_F( BoneControllers, TheWeaponOverrideDecidesTheRangeAndNoWeaponFindsNothing ) {
	Building	   *b = Turret();
	BoneController *c = First( b );
	Unit		   *far = Enemy( 80.0f, 50.0f ); // 30 away: beyond the bow, within weapon 2
	EXPECT_FALSE( c->IsValidTarget( far ) );
	b->SetWeaponOverride( 2 );
	EXPECT_TRUE( c->IsValidTarget( far ) );
	// -1 removes the override and brings back the weapon of the controller type. The next line
	// sets that to -1 as well, so even a unit 5 away, in the bow's range, is refused.
	b->SetWeaponOverride( -1 );
	controllerTypes[FIXED].field4 = -1;
	EXPECT_FALSE( c->IsValidTarget( Enemy( 55.0f, 50.0f ) ) );
	Step( 1000 );
	EXPECT_EQ( c->GetCurrentTarget(), nullptr );
	EXPECT_EQ( c->lastFireTime, 0u );
}

// ---- target choice ----

TEST_F( BoneControllers, TiesGoToTheFirstCandidateTheQueryDelivers ) {
	// Both units are 10 away and score the same. The index is asked for its own order, because
	// creation order need not match it, and an equal score must not displace the earlier
	// candidate.
	Building *b = Turret();
	Unit	 *left = Enemy( 40.0f, 50.0f );
	Unit	 *right = Enemy( 60.0f, 50.0f );
	struct Order {
		std::vector<uint32_t> slots;
	} order;
	// The turret's position plus and minus the bow's range of 20.
	const float rect[4] = { 30.0f, 30.0f, 70.0f, 70.0f };
	g_UnitProximityIndex.QueryRect(
		[]( uint32_t id, void *data ) {
			static_cast<Order *>( data )->slots.push_back( id );
			return true;
		},
		&order, rect, false );
	ASSERT_EQ( order.slots.size(), 2u );
	Unit *first = order.slots[0] == left->GetSlot() ? left : right;

	First( b )->FindTarget();
	EXPECT_EQ( First( b )->GetCurrentTarget(), first );
}

TEST_F( BoneControllers, AnAttackerAtTheEdgeOutranksANearerIdleUnit ) {
	// B is the base score and d the distance. The idle unit at 2 scores B - 2 and the attacker at
	// 19.5 scores B - 19.5 plus its bonuses, so a single bonus of B decides as long as B exceeds
	// 17.5.
	const struct {
		int32_t suborder;
		int32_t order;
		bool	attackerChosen;
	} cases[] = {
		{ 10, -1, true },  // attacking the building: B - d + 2B beats B - d'
		{ 18, 7, true },   // walking to it under an attack order: + B + B
		{ 9, -1, true },   // approaching it: + B
		{ -1, 7, true },   // only the attack order: + B
		{ -1, -1, false }, // idle: the nearer unit
	};
	for ( const auto &k : cases ) {
		Building *b = Turret();
		Unit	 *idle = Enemy( 52.0f, 50.0f );
		Unit	 *attacker = Enemy( 50.0f, 69.5f );
		s_Facts[attacker].suborderType = k.suborder;
		s_Facts[attacker].suborderBuilding = b->GetHandleWord();
		s_Facts[attacker].orderType = k.order;
		s_Facts[attacker].orderTarget = b->GetHandleWord();
		First( b )->FindTarget();
		EXPECT_EQ( First( b )->GetCurrentTarget(), k.attackerChosen ? attacker : idle ) << k.suborder;
		// an attack on another building earns nothing
		s_Facts[attacker].suborderBuilding = b->GetHandleWord() + 1;
		s_Facts[attacker].orderTarget = b->GetHandleWord() + 1;
		// FindTarget called directly weighs all candidates afresh, even though the attacker is a
		// valid current target. Keeping a valid unit is the work of the update step, as the next
		// test shows.
		First( b )->FindTarget();
		EXPECT_EQ( First( b )->GetCurrentTarget(), idle ) << k.suborder;
		g_BuildingManager.DeleteBuilding( b );
		idle->Release();
		attacker->Release();
	}
}

TEST_F( BoneControllers, UnitsDisplaceABuildingTargetAndAreKeptWhileValid ) {
	Building *b = Turret();
	Building *enemy = Turret( ENEMY_TOWER, 1, 60.0f, 50.0f );
	// No unit is in range yet, so the building is taken; a building target does not stop later
	// steps from looking for units.
	Step( 100 );
	EXPECT_EQ( First( b )->GetCurrentTarget(), enemy );

	Unit *u = Enemy( 50.0f, 65.0f );
	Step( 200 );
	EXPECT_EQ( First( b )->GetCurrentTarget(), u );

	// a nearer unit does not take over from a unit target that stays valid
	Unit *nearer = Enemy( 50.0f, 45.0f );
	Step( 300 );
	EXPECT_EQ( First( b )->GetCurrentTarget(), u );

	// leaving range drops it for the best remaining candidate
	Place( u, 50.0f, 90.0f );
	// The unit is now 40 away, twice the bow's range.
	Step( 400 );
	EXPECT_EQ( First( b )->GetCurrentTarget(), nearer );

	// the enemy turret that targets this building earns its bonus among buildings
	nearer->Release();
	Building *other = Turret( ENEMY_TOWER, 1, 50.0f, 45.0f ); // nearer than enemy
	// Just the two towers remain in range, enemy at 10 and other at 5. Distance alone would choose
	// other, which is what happens once enemy's own target is cleared below.
	Step( 500 );
	ASSERT_EQ( First( enemy )->GetCurrentTarget(), b );
	EXPECT_EQ( First( b )->GetCurrentTarget(), enemy );
	First( enemy )->currentTarget.Clear();
	First( b )->FindTarget();
	EXPECT_EQ( First( b )->GetCurrentTarget(), other );
}

// The units' question "which buildings shoot at me": the controllers' walk answers as the walk over every slot.
TEST_F( BoneControllers, TheBuildingsAimingAtAUnitAreWalkedInSlotOrder ) {
	InstallBuildingCombatServices();
	Building *far = Turret( TURRET, 0, 20.0f, 20.0f );
	// This building has three controllers that can all aim at the same unit, yet the walk must
	// name its slot once.
	Building *a = Turret( TRIPLE, 0, 50.0f, 50.0f );
	Building *idle = Turret( TURRET, 0, 90.0f, 90.0f );
	Building *b = Turret( TURRET, 0, 55.0f, 50.0f );
	Unit	 *u = Enemy( 52.0f, 60.0f );
	Unit	 *v = Enemy( 20.0f, 30.0f );
	Step( 100 );
	ASSERT_EQ( First( a )->GetCurrentTarget(), u );
	ASSERT_EQ( First( b )->GetCurrentTarget(), u );
	ASSERT_EQ( First( far )->GetCurrentTarget(), v );
	ASSERT_EQ( First( idle )->GetCurrentTarget(), nullptr );

	const UnitServices &s = g_UnitServices;
	ASSERT_NE( s.isTargetingUnit, nullptr );
	ASSERT_NE( s.getNextBuildingTargetingUnit, nullptr );
	const auto slotOf = []( const Building *x ) { return static_cast<int32_t>( x->GetHandle().GetSlot() ); };
	EXPECT_TRUE( s.isTargetingUnit( static_cast<uint32_t>( slotOf( a ) ), u ) );
	EXPECT_FALSE( s.isTargetingUnit( static_cast<uint32_t>( slotOf( far ) ), u ) );
	EXPECT_FALSE( s.isTargetingUnit( static_cast<uint32_t>( slotOf( idle ) ), u ) );
	for ( const Unit *target : { u, v } ) {
		std::vector<int32_t> expected;
		// The reference answer: visit each building slot and ask whether it targets the unit. The
		// direct walk must give the same slots in the same order, since callers may depend on that
		// order.
		for ( int32_t slot = s.getNextBuilding( -1, -1 ); slot >= 0; slot = s.getNextBuilding( -1, slot ) ) {
			if ( s.isTargetingUnit( static_cast<uint32_t>( slot ), target ) ) {
				expected.push_back( slot );
			}
		}
		std::vector<int32_t> walked;
		for ( int32_t slot = s.getNextBuildingTargetingUnit( target, -1 ); slot >= 0;
			  slot = s.getNextBuildingTargetingUnit( target, slot ) ) {
			walked.push_back( slot );
		}
		EXPECT_EQ( walked, expected );
	}
	EXPECT_EQ( s.getNextBuildingTargetingUnit( u, -1 ), std::min( slotOf( a ), slotOf( b ) ) );
	EXPECT_EQ( s.getNextBuildingTargetingUnit( nullptr, -1 ), -1 );
	RemoveBuildingCombatServices();
	EXPECT_EQ( g_UnitServices.getNextBuildingTargetingUnit, nullptr );
}

TEST_F( BoneControllers, AForcedTargetHoldsWhileValid ) {
	Building *b = Turret();
	Unit	 *nearU = Enemy( 53.0f, 50.0f );
	Unit	 *farU = Enemy( 50.0f, 68.0f );
	// At 18 away this unit would lose to the one at 3, so holding it shows that the forced target
	// goes before the score.
	First( b )->SetForcedTarget( farU );
	Step( 100 );
	EXPECT_EQ( First( b )->GetCurrentTarget(), farU );
	Step( 200 );
	EXPECT_EQ( First( b )->GetCurrentTarget(), farU );

	s_Facts[farU].dead = true;
	Step( 300 );
	EXPECT_EQ( First( b )->GetForcedTarget(), nullptr );
	EXPECT_EQ( First( b )->GetCurrentTarget(), nearU );

	// an invalid target is never taken
	Unit *ally = Enemy( 55.0f, 55.0f, 0 );
	// The check happens in the call itself; no step is needed for the ally to be refused.
	First( b )->SetForcedTarget( ally );
	EXPECT_EQ( First( b )->GetForcedTarget(), nullptr );
}

// ---- rate of fire ----

TEST_F( BoneControllers, TheIntervalIsTruncatedAndAShotNeedsStrictlyMore ) {
	// 1000 / 3 is 333.33 and is cut to 333. After a shot at 1000, the step at 1333 does not fire
	// and the one at 1334 does.
	const struct {
		int32_t	 type;
		uint32_t interval;
	} cases[] = { { FIXED, 500 }, { FAST, 333 } };
	for ( const auto &k : cases ) {
		// Set before the building is created, because the controller takes its type then.
		buildingTypes[TURRET].field27 = k.type;
		Building	   *b = Turret();
		BoneController *c = First( b );
		Enemy( 60.0f, 50.0f );
		Step( 1000 );
		ASSERT_EQ( c->lastFireTime, 1000u ) << k.type;
		Step( 1000 + k.interval );
		EXPECT_EQ( c->lastFireTime, 1000u ) << k.type;
		Step( 1000 + k.interval + 1 );
		EXPECT_EQ( c->lastFireTime, 1000 + k.interval + 1 ) << k.type;
		g_BuildingManager.DeleteBuilding( b );
	}
}

TEST_F( BoneControllers, TheGarrisonChoosesTheRateAndSixStopTheFire ) {
	controllerTypes[FIXED].field6 = 1.0f;
	controllerTypes[FIXED].field7 = 2.0f;
	controllerTypes[FIXED].field8 = 3.0f;
	controllerTypes[FIXED].field9 = 4.0f;
	controllerTypes[FIXED].field10 = 5.0f;
	Building   *b = Turret();
	// Indexed by garrison size: four and five units share field10, and a full building of six
	// gives 0.
	const float expected[] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 5.0f, 0.0f };
	for ( uint32_t n = 0; n <= 6; n++ ) {
		EXPECT_EQ( b->GetGarrisonCount(), n );
		EXPECT_EQ( First( b )->GetRateOfFire(), expected[n] ) << n;
		if ( n < 6 ) {
			ASSERT_TRUE( b->GarrisonUnit( CreateUnit( SOLDIER, 0 ) ) );
		}
	}
	Enemy( 60.0f, 50.0f );
	// A target is still chosen, so the missing shot comes from the rate of 0, which must be caught
	// before it is used as a divisor for the interval.
	Step( 5000 );
	EXPECT_NE( First( b )->GetCurrentTarget(), nullptr );
	EXPECT_EQ( First( b )->lastFireTime, 0u );
}

TEST_F( BoneControllers, NothingHappensUnderConstructionOrWithoutATarget ) {
	Building *b = Create( TURRET, 0, Building::STATE_UNDER_CONSTRUCTION, 50.0f, 50.0f );
	Enemy( 60.0f, 50.0f );
	Step( 2000 );
	EXPECT_EQ( First( b )->GetCurrentTarget(), nullptr );
	// The step time advances even though nothing else happens, so building time does not later
	// count as time to turn.
	EXPECT_EQ( First( b )->lastStepTime, 2000u );
	EXPECT_EQ( First( b )->lastFireTime, 0u );

	Building *idle = Turret( TURRET, 0, 10.0f, 90.0f );
	Step( 3000 );
	EXPECT_EQ( First( idle )->GetCurrentTarget(), nullptr );
	EXPECT_EQ( First( idle )->lastFireTime, 0u );
}

// ---- aiming ----

TEST_F( BoneControllers, AnAimingTurretFiresOnlyWithinFiveDegrees ) {
	controllerTypes[AIMING].field13 = 0.0f; // no turning: the aim stays where the case puts it
	buildingTypes[TURRET].field27 = AIMING;
	const struct {
		float degreesOff;
		bool  fires;
	} cases[] = { { 6.0f, false }, { 4.9f, true }, { -6.0f, false }, { -4.9f, true } };
	for ( const auto &k : cases ) {
		Building	   *b = Turret();
		BoneController *c = First( b );
		Unit		   *target = Enemy( 60.0f, 50.0f ); // straight along +x
		c->aim = Q_Vector( std::cos( k.degreesOff * DEG ), std::sin( k.degreesOff * DEG ), 0.0f );
		Step( 1000 );
		EXPECT_EQ( c->lastFireTime != 0, k.fires ) << k.degreesOff;
		target->Release();
		g_BuildingManager.DeleteBuilding( b );
	}
}

TEST_F( BoneControllers, TheAimTurnsAtTheTrackingRateThenSnaps ) {
	buildingTypes[TURRET].field27 = AIMING;
	Building	   *b = Turret();
	BoneController *c = First( b );
	Unit		   *target = Enemy( 60.0f, 50.0f ); // +x, 90 degrees from the start aim (0, -1)
	// Turning covers the time since lastStepTime, so this makes the first step span the full 500
	// ms: 90 * 0.5 = 45 degrees, from -90 to -45.
	c->lastStepTime = 0;
	Step( 500 ); // 45 degrees at 90 per second
	EXPECT_NEAR( std::atan2( c->aim.y, c->aim.x ), -45.0f * DEG, 0.01f );
	EXPECT_FALSE( c->IsAimedAtTarget() );
	EXPECT_EQ( c->lastFireTime, 0u );
	EXPECT_EQ( c->displayedAim.x, c->aim.x );
	// 600 ms allow 54 degrees with 45 left. The turn stops on the target instead of passing it,
	// and the shot follows in the same step.
	Step( 1100 ); // 54 degrees more than the 45 left: snaps onto the target and fires
	EXPECT_NEAR( c->aim.x, 1.0f, 1e-5f );
	EXPECT_NEAR( c->aim.y, 0.0f, 1e-5f );
	EXPECT_EQ( c->lastFireTime, 1100u );

	// without a target the idle rate turns it; 0 leaves it
	target->Release();
	// From 0 degrees, 500 ms at 180 per second end at 90.
	controllerTypes[AIMING].field14 = 180.0f;
	Step( 1600 );
	EXPECT_EQ( c->GetCurrentTarget(), nullptr );
	EXPECT_NEAR( std::atan2( c->aim.y, c->aim.x ), 90.0f * DEG, 0.01f );
	controllerTypes[AIMING].field14 = 0.0f;
	const Q_Vector before = c->aim;
	Step( 2100 );
	EXPECT_EQ( c->aim.x, before.x );
	EXPECT_EQ( c->aim.y, before.y );
}

TEST_F( BoneControllers, TheFrameUpdateTurnsOnlyTheDisplayedAim ) {
	buildingTypes[TURRET].field27 = AIMING;
	Building	   *b = Turret();
	BoneController *c = First( b );
	Enemy( 60.0f, 50.0f );
	c->lastStepTime = 0;
	Step( 100 ); // 9 degrees
	const Q_Vector aim = c->aim;
	c->UpdateFrame( 200 );
	EXPECT_EQ( c->aim.x, aim.x );
	EXPECT_EQ( c->aim.y, aim.y );
	// The step leaves both aims at -81 degrees. The frame then adds 18, the turn for 200 ms,
	// because frames measure from lastFrameTime and not from the step at 100; the displayed aim
	// ends at -63.
	EXPECT_NEAR( std::atan2( c->displayedAim.y, c->displayedAim.x ), ( -90.0f + 9.0f + 18.0f ) * DEG, 0.01f );
	EXPECT_EQ( c->lastFrameTime, 200u );
}

// ---- firing ----

TEST_F( BoneControllers, TheFireAnimationEndsOnlyInTheStep ) {
	// field15 switches the fire animation on. The model resource below must be set before the
	// building is created, or the cast to AnimatedModel would be wrong.
	controllerTypes[FIXED].field15 = 1;
	buildingTypes[TURRET].field74 = MODEL_ANIMATED;
	Building	   *b = Turret();
	BoneController *c = First( b );
	AnimatedModel  *model = static_cast<AnimatedModel *>( b->GetModelInstance() );
	Enemy( 60.0f, 50.0f );
	Step( 1000 );
	ASSERT_EQ( c->lastFireTime, 1000u );
	EXPECT_TRUE( c->fireAnimationPlaying );
	EXPECT_EQ( b->GetCurrentAnimation(), BoneController::ANIM_FIRE_INTACT );

	// however many frames a machine draws, they never end it
	model->finished = true;
	StateHash before;
	// The hash is compared across nine frames because the number of frames differs between
	// machines, and anything they changed in it would break lockstep.
	g_BuildingManager.AddToStateHash( before );
	for ( uint32_t t = 1010; t < 1100; t += 10 ) {
		c->UpdateFrame( t );
	}
	StateHash after;
	g_BuildingManager.AddToStateHash( after );
	EXPECT_TRUE( c->fireAnimationPlaying );
	EXPECT_EQ( b->GetCurrentAnimation(), BoneController::ANIM_FIRE_INTACT );
	EXPECT_EQ( before.Get(), after.Get() );

	// 100 ms after the shot is less than the interval of 500, so no new shot restarts the
	// animation in the step that ends it.
	Step( 1100 );
	EXPECT_FALSE( c->fireAnimationPlaying );
	EXPECT_EQ( b->GetCurrentAnimation(), Building::WorkStateAnimation( Building::WORK_IDLE, 3 ) );
}

TEST_F( BoneControllers, TheDamageStateChoosesTheFireAnimation ) {
	controllerTypes[FIXED].field15 = 1;
	buildingTypes[TURRET].field74 = MODEL_ANIMATED;
	const struct {
		float	hitPoints;
		int32_t animation;
	} cases[] = { { 500.0f, 3 }, { 300.0f, 5 }, { 100.0f, 4 } };
	// The hit points are 100, 60 and 20 percent of 500. The animation numbers do not rise with the
	// damage: the middle state uses 5 and the worst uses 4.
	for ( const auto &k : cases ) {
		Building *b = Turret();
		b->SetHitPoints( k.hitPoints );
		// Called by hand because no step runs here, and Fire picks the animation from the damage
		// state. Fire also gets no target, so the animation must not depend on one.
		b->UpdateDamageState();
		First( b )->Fire( nullptr );
		EXPECT_EQ( b->GetCurrentAnimation(), k.animation ) << k.hitPoints;
		EXPECT_TRUE( First( b )->fireAnimationPlaying );
		g_BuildingManager.DeleteBuilding( b );
	}
}

// ---- bone callback ----

class TestVisualModel : public VisualModel {};

TEST_F( BoneControllers, TheAimingCallbackGoesOnlyOnTheImagesModel ) {
	// A null callback means removal. The value passed along is the controller's pool index, which
	// is enough to find the controller again from inside the callback.
	g_BoneControllerServices.setModelBoneCallback = []( VisualModel *m, BoneControllerCallback cb, uint32_t value ) {
		if ( cb == nullptr ) {
			s_Callbacks.clears++;
			return true;
		}
		s_Callbacks.models.push_back( m );
		s_Callbacks.values.push_back( value );
		return true;
	};
	// no image: the building's own model is never turned
	buildingTypes[TURRET].field27 = AIMING;
	Building *bare = Turret();
	EXPECT_TRUE( s_Callbacks.models.empty() );
	EXPECT_FALSE( First( bare )->hasCallback );

	g_ObjectHandlePools.Init();
	g_VisualModelServices.createModel = []( int32_t, int32_t, bool ) -> VisualModel * { return new TestVisualModel; };
	g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
	// The handle pools and model hooks have to be ready before the manager starts, and the manager
	// before the building is created, or the building gets no image to register on.
	ASSERT_TRUE( g_VisualBuildingManager.Init() );
	Building *shown = Turret( TURRET, 0, 20.0f, 20.0f );
	ASSERT_NE( shown->visualBuilding, nullptr );
	ASSERT_EQ( s_Callbacks.models.size(), 1u );
	EXPECT_EQ( s_Callbacks.models[0], shown->visualBuilding->GetModel() );
	EXPECT_EQ( s_Callbacks.values[0], First( shown )->GetIndex() );

	// a fixed controller registers none
	buildingTypes[TURRET].field27 = FIXED;
	Turret( TURRET, 0, 80.0f, 80.0f );
	EXPECT_EQ( s_Callbacks.models.size(), 1u );

	g_BuildingManager.DeleteBuilding( shown );
	// Deleting the building removes the registration, so the model does not call back with the
	// index of a controller that has returned to the pool.
	EXPECT_EQ( s_Callbacks.clears, 1u );
	// Done here rather than left to TearDown: the remaining buildings must go before the image
	// manager and handle pools set up in this test.
	g_BuildingManager.Kill();
	g_VisualBuildingManager.Kill();
	g_ObjectHandlePools.Kill();
	g_VisualModelServices = {};
}

TEST_F( BoneControllers, MarkedBonesTurnByTheDisplayedAimFromTheForward ) {
	buildingTypes[TURRET].field27 = AIMING;
	Building	   *b = Turret();
	BoneController *c = First( b );
	// The turn is the displayed aim minus the forward at -90 degrees: an aim of 0 gives 90, and
	// 180 gives 270. 0x8 is bit 3, the one field12 names.
	const struct {
		int32_t flags;
		float	aimDegrees; // of the displayed aim from +x
		bool	turned;
		float	turnDegrees;
	} cases[] = {
		{ 0x8, -90.0f, true, 0.0f }, // the forward: unrotated
		{ 0x8, 0.0f, true, 90.0f },
		{ 0x8, 180.0f, true, 270.0f },
		{ 0x4, 0.0f, false, 0.0f }, // lacks bit 3
	};
	for ( const auto &k : cases ) {
		c->displayedAim = Q_Vector( std::cos( k.aimDegrees * DEG ), std::sin( k.aimDegrees * DEG ), 0.0f );
		Q_Matrix m;
		m.SetIdentity();
		EXPECT_EQ( c->TurnBone( k.flags, m ), k.turned ) << k.aimDegrees;
		Q_Vector x( 1.0f, 0.0f, 0.0f );
		x.TransformPoint( m );
		// A bone without the bit must leave the matrix untouched, so the point stays at (1, 0, 0).
		const float turn = k.turned ? k.turnDegrees : 0.0f;
		EXPECT_NEAR( x.x, std::cos( turn * DEG ), 1e-4f ) << k.aimDegrees;
		EXPECT_NEAR( std::fabs( x.y ), std::fabs( std::sin( turn * DEG ) ), 1e-4f ) << k.aimDegrees;
	}
	// -1 names no bone, so nothing turns even with all flag bits set.
	controllerTypes[AIMING].field12 = -1;
	Q_Matrix m;
	m.SetIdentity();
	EXPECT_FALSE( c->TurnBone( -1, m ) );
}

TEST_F( BoneControllers, TheShotStartsAtTheMuzzleBoneOrAboveTheBuilding ) {
	Building *b = Turret();
	Q_Vector  muzzle;
	ASSERT_TRUE( b->GetBonePositionByFlag( 1u << 4, muzzle ) );
	EXPECT_NEAR( muzzle.z, 8.0f, 1e-5f );
	// a bit out of range names no bone; the shot still counts
	controllerTypes[FIXED].field5 = 40;
	First( b )->Fire( Enemy( 60.0f, 50.0f ) );
	EXPECT_EQ( First( b )->lastFireTime, g_GameClock.GetGameTime() );
}

// ---- determinism ----

TEST_F( BoneControllers, TheHashTakesTheSimulationFieldsNotTheDisplayedAim ) {
	buildingTypes[TURRET].field27 = AIMING;
	Building *b = Turret();
	Enemy( 60.0f, 50.0f );
	Step( 100 );
	auto hash = [] {
		StateHash h;
		g_BuildingManager.AddToStateHash( h );
		return h.Get();
	};
	// Taken after a step, so the aim and target are already in use when the fields are changed one
	// by one.
	const uint64_t base = hash();
	// Frame updates and the displayed aim depend on how often a machine draws, so they must stay
	// out of the hash. The aim and the time of the last shot drive the simulation and must be in
	// it.
	First( b )->UpdateFrame( 150 );
	First( b )->displayedAim = Q_Vector( 1.0f, 0.0f, 0.0f );
	EXPECT_EQ( hash(), base );
	First( b )->aim.x += 0.001f;
	EXPECT_NE( hash(), base );
	First( b )->aim.x -= 0.001f;
	First( b )->lastFireTime++;
	EXPECT_NE( hash(), base );
}
