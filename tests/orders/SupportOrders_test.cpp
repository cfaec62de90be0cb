// The battle-gear, garrison, heal, rescue, stand, face, warpost, load, hold and activate orders on real units.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "database/NamedRecords.h"
#include "orders/OrderPool.h"
#include "orders/SupportServices.h"
#include "orders/WorkerServices.h"
#include "orders/UnitState.h"
#include "tests/orders/WalkingFixture.h"
#include "terrain/Q_Terrain.h"
#include "units/UnitManagerClass.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SightOffsetTable.h"

namespace {

// What the powers, the cost rule and the buildings answer, and what the orders asked of them.
struct FakeSupport {
	// The owned gear is matched by plain equality, so a test that leaves this at -1 owns no gear
	// numbered from 0 up.
	int32_t	  ownedGear = -1;
	float	  minRange = 0.0f;
	float	  maxRange = 0.0f;
	bool	  gearRefuses = false;
	// Counts calls, not successes: a refused use is counted too, which is why a refusing gear
	// still expects 1.
	int32_t	  uses = 0;
	Unit	 *usedOnUnit = nullptr;
	bool	  costRule = false;
	bool	  warpostStands = false;
	Building *foodDropOff = nullptr;

	// The hooks below capture nothing, so they reach the installed fake through this static.
	// Returning a reference to the pointer lets Install and TearDown assign it. It is null before
	// the first Install and after each TearDown, so no hook may run then.
	static FakeSupport *&Current() {
		static FakeSupport *current = nullptr;
		return current;
	}
	// Every gear hook ends here, so one counter serves units, buildings, objects, locations and
	// switching alike. The count goes up before the refusal is read.
	static bool Use() {
		Current()->uses++;
		return !Current()->gearRefuses;
	}
	void Install() {
		Current() = this;
		SupportOrderServices &s = g_SupportOrderServices;
		// Empties the whole table first, so a hook that is not set below stays empty rather than
		// keeping an earlier test's function.
		s = {};
		s.hasBattleGear = []( const Unit *, int32_t gear ) { return gear == Current()->ownedGear; };
		// Answers the same range for any gear. With the defaults both bounds are 0, so a test that
		// wants a target in range sets maxRange itself.
		s.getBattleGearRange = []( const Unit *, int32_t, float &lo, float &hi ) {
			lo = Current()->minRange;
			hi = Current()->maxRange;
			return true;
		};
		s.activateBattleGear = []( Unit *, int32_t ) { return Use(); };
		s.deactivateBattleGear = []( Unit *, int32_t ) { return Use(); };
		s.useBattleGearOnUnit = []( Unit *, int32_t, Unit *t ) {
			Current()->usedOnUnit = t;
			return Use();
		};
		s.useBattleGearOnBuilding = []( Unit *, int32_t, Building * ) { return Use(); };
		s.useBattleGearOnObject = []( Unit *, int32_t, Object * ) { return Use(); };
		s.useBattleGearOnLocation = []( Unit *, int32_t, const Q_Vector & ) { return Use(); };
		// This hook belongs to the worker services, not the table cleared above, so only this one
		// member is replaced and TearDown has to reset it by itself.
		g_WorkerServices.isCostRuleOn = [] { return Current()->costRule; };
		// Only building type 1 has costs, though the amounts are written for any type. The warpost
		// tests count on these numbers: 300 food becomes 200, 300 ore becomes 250, and power drops
		// by 1.
		s.getBuildingCosts = []( int32_t type, uint32_t &food, uint32_t &ore, uint32_t &power ) {
			food = 100;
			ore = 50;
			power = 1;
			return type == 1;
		};
		// Ignores type and place: the flag alone decides whether an ending warpost order finds its
		// building standing, and so whether it refunds.
		s.isBuildingOfTypeAt = []( int32_t, const Q_Vector & ) { return Current()->warpostStands; };
		// This reach of 1.0 enters the clearing distance that the site-clearing test works out.
		s.getWarpostReach = []( float &reach ) {
			reach = 1.0f;
			return true;
		};
		s.findFoodDropOff = []( Unit * ) { return Current()->foodDropOff; };
	}
};

// One building that takes a garrison while it has room.
struct FakeBuildings : OrderBuildingInterface {
	Q_Vector position{ 50.0f, 50.0f, 0.0f };
	bool	 destroyed = false;
	bool	 full = false;

	// Only handle 7 resolves. The fake passes itself off as a Building, so the pointer serves as
	// an identity only; reading it as a real Building would be undefined. The methods of this fake
	// ignore the pointer they are given and answer from its own fields.
	Building *Resolve( uint32_t handle ) override { return handle == 7u ? reinterpret_cast<Building *>( this ) : nullptr; }
	uint32_t  GetHandle( const Building	 *) override { return 7u; }
	bool	  IsDead( const Building	  *) override { return destroyed; }
	bool	  IsAttackable( const Building		*) override { return true; }
	int32_t	  GetOwner( const Building	 *) override { return 0; }
	void	  GetPosition( const Building *, Q_Vector &out ) override { out = position; }
	void	  RemoveMeleeAttacker( Building *, uint32_t ) override {}
	void	  RemoveRangedAttacker( Building *, uint32_t ) override {}
	bool	  HasBuilder( const Building *, const Unit		*) override { return false; }
	void	  RemoveBuilder( Building *, Unit	   *) override {}
	void	  ReleaseWorkSlots( Building *, Unit	  *) override {}
	uint32_t  GetObjectUnder( const Building  *) override { return 0xFFFFFFFFu; }
	Building *GetBuildingAt( float, float ) override { return nullptr; }
	// Room is the only condition; the unit is not looked at, so clearing or setting full switches
	// the answer for everyone.
	bool	  CanGarrison( const Building *, const Unit		 *) override { return !full; }
};

constexpr int32_t GEAR = 4;
constexpr int32_t PLACER = 50;
constexpr int32_t FOOD_LOAD = 33;
constexpr int32_t ORE_LOAD = 286;

} // namespace

// Adds objects, loads and the two fakes to the walking world of the base fixture. Each test gets
// its own fixture object, so the fakes start from their defaults. The global hooks point into that
// object, which is why TearDown has to unhook support before it goes away.
class SupportFixture : public WalkingFixture {
protected:
	FakeSupport	  support;
	FakeBuildings hall;

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( WalkingFixture::SetUp() );
		MakeType( PLACER, 60, 10.0f );
		// Gives both types the same walk fields, since the placer and the worker have to walk in
		// some of the tests.
		for ( int32_t t : { PLACER, WORKER } ) {
			types[t].field93 = WALK;
			types[t].field111 = 30.0f;
		}
		// Comes after the type fields are set, so that the statistics are taken over the final
		// values.
		g_UnitManager.ComputeMoveSpeedStatistics();
		// The handle pools come up before the object manager and go down after it, in the reverse
		// order in TearDown.
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		for ( int32_t t : { 33, 34, 286, 287 } ) {
			ObjectTypeValues v = MakeObjectTypeValues();
			// Types 33 and 34 get resource kind 0 and types 286 and 287 kind 1, matching the food
			// and ore load constants above.
			v.resourceKind = t >= 286 ? 1 : 0;
			v.maximumResource = 100.0f;
			v.lifetimeSeconds = 600;
			v.proximityCategory = 0;
			DefineObjectType( t, &v );
		}
		support.Install();
		g_OrderBuildings = &hall;
	}

	// Takes things down from the outside in: first the hooks, so that orders ended by the state
	// resets no longer reach the fake, then the orders, the objects, the object manager and its
	// handle pools, and last the base fixture with the units.
	void TearDown() override {
		g_SupportOrderServices = {};
		g_WorkerServices.isCostRuleOn = nullptr;
		FakeSupport::Current() = nullptr;
		for ( int32_t i = 0; i < static_cast<int32_t>( UnitManagerClass::NUM_UNITS ); i++ ) {
			// Walks all unit slots, used or not; a slot without a unit has no behaviour to reset
			// and is skipped.
			if ( UnitState *s = &g_UnitStates[i]; s->unit != nullptr ) {
				s->Reset();
			}
		}
		// Asks for the head anew on each pass, because the deletion removes the object that was
		// just the head.
		while ( g_ObjectManager.GetFirst() != nullptr ) {
			g_ObjectManager.DeleteObject( g_ObjectManager.GetFirst() );
		}
		g_ObjectManager.Kill();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		WalkingFixture::TearDown();
	}

	// Fixes the radius at 0.5 so that distances in the tests can be worked out by hand. A refused
	// creation is passed on as null.
	Unit *Make( int32_t type, float x, float y, int32_t player = 0 ) {
		Unit *u = Create( type, player, x, y );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
		}
		return u;
	}

	Object *Place( int32_t type, float x, float y, int32_t owner = 0 ) {
		return g_ObjectManager.CreateObject( type, owner, Q_Vector( x, y, 0.0f, 1.0f ), Q_Quaternion() );
	}

	static Q_Matrix Site( float x, float y ) {
		Q_Matrix m;
		m.SetTranslationXYZ( x, y, 0.0f );
		return m;
	}

	// True only if the queue is exactly one idle order. An idle order waiting behind another one,
	// as in move then idle, does not count.
	static bool OnlyResting( const Unit *u ) { return Orders( u ) == std::vector<int32_t>{ UNITORDER_IDLE }; }
};

// ---- battle gear ----

// Both bounds of the range are inclusive; outside it a target unit is kept in range by a suborder.
TEST_F( SupportFixture, GearOnAUnitIsUsedOnlyWithinItsInclusiveRange ) {
	support.ownedGear = GEAR;
	support.minRange = 2.0f;
	support.maxRange = 5.0f;
	// The distances are exact in floating point, so the cases at 2.0 and 5.0 hit the bounds
	// themselves and not a rounded neighbour. The misses lie half a unit outside on either side.
	const struct {
		float distance;
		bool  used;
	} cases[] = { { 2.0f, true }, { 5.0f, true }, { 3.5f, true }, { 1.5f, false }, { 5.5f, false } };
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.distance );
		support.uses = 0;
		Unit *user = At( 10.0f, 10.0f );
		Unit *target = At( 10.0f + c.distance, 10.0f, 2 );
		ASSERT_NE( nullptr, target );
		g_OrderPool.IssueBattleGearTargetUnit( user, target, GEAR, false, false, ISSUE_REPLACE, false );
		Run();
		EXPECT_EQ( c.used ? 1 : 0, support.uses );
		if ( c.used ) {
			EXPECT_EQ( target, support.usedOnUnit );
			EXPECT_TRUE( OnlyResting( user ) ) << "done after the use";
		} else {
			EXPECT_EQ( UNITORDER_BATTLE_GEAR_TARGET_UNIT, OrderType( user ) );
			EXPECT_TRUE( State( user )->HasSuborderOfType( UNITSUBORDER_KEEP_IN_RANGE_OF_UNIT ) );
		}
		// Both units go before the next case, or the leftovers would crowd the spot where the next
		// user is created.
		g_UnitManager.DeleteUnit( user );
		g_UnitManager.DeleteUnit( target );
	}
}

// A target the owner cannot see ends the order without the gear; the owner's own fog decides.
TEST_F( SupportFixture, GearOnAnInvisibleUnitEndsTheOrderUnused ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 1.0f, 64.0f, 64.0f ) );
	// The level terrain points at a local object for the length of this test, so the old pointer
	// is kept and put back at the end.
	Q_Terrain *savedTerrain = g_LevelTerrain;
	g_LevelTerrain = &terrain;
	g_SightOffsetTable.Free();
	ASSERT_TRUE( g_FogOfWar.Init( g_SightOffsetTable ) );
	g_FogOfWar.EnableFog( true );
	support.ownedGear = GEAR;
	// The enemy stands 3 away, well within 0 to 10, so range cannot be what ends the order.
	support.maxRange = 10.0f;
	Unit *user = At( 10.0f, 10.0f );
	Unit *enemy = At( 13.0f, 10.0f, ENEMY );
	// Checks the premise: if player 0 saw this point, the zero uses below would prove nothing
	// about fog.
	ASSERT_FALSE( g_FogOfWar.IsPointVisible( 0, enemy->position.x, enemy->position.y ) );
	g_OrderPool.IssueBattleGearTargetUnit( user, enemy, GEAR, true, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( 0, support.uses );
	EXPECT_TRUE( OnlyResting( user ) );
	// The same order at the same distance is issued again with only the fog changed, which pins
	// the earlier ending on visibility.
	g_FogOfWar.EnableFog( false );
	g_OrderPool.IssueBattleGearTargetUnit( user, enemy, GEAR, true, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( 1, support.uses ) << "seen once the fog is off";
	g_FogOfWar.Free();
	g_SightOffsetTable.Free();
	g_LevelTerrain = savedTerrain;
}

// An unlimited gear in range but on a crowded spot steps aside first and is used from the clear spot.
TEST_F( SupportFixture, AnUnlimitedGearStepsOffACrowdedSpotBeforeUse ) {
	support.ownedGear = GEAR;
	// The largest finite float stands for an unlimited range.
	support.maxRange = 3.4028235e38f;
	Unit *user = At( 20.0f, 20.0f );
	// At 0.3 apart the two are closer than the clearance of 1.0 checked at the end, so the spot
	// counts as crowded.
	Unit *crowd = At( 20.3f, 20.0f );
	ASSERT_NE( nullptr, crowd );
	// Handle 7 is the hall at (50, 50), about 42 away. With an unlimited range the user has no
	// need to walk there, so any move comes from the crowding.
	g_OrderPool.IssueBattleGearTargetBuilding( user, 7u, GEAR, true, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( 0, support.uses );
	EXPECT_EQ( UNITSUBORDER_MOVE, SuborderType( user ) );
	EXPECT_TRUE( user->destinationMarker.HasProximityEntry() ) << "the spot is marked";
	ASSERT_TRUE( RunUntil( [&] { return support.uses == 1; }, 40 ) );
	EXPECT_TRUE( OnlyResting( user ) );
	// The slack of a thousandth absorbs rounding when the user stops right at the clearance.
	EXPECT_GT( user->position.Distance2D( crowd->position ), 1.0f - 1e-3f );
}

// Switching a gear: used once when owned, else the order just ends; a refusal ends it too.
TEST_F( SupportFixture, SwitchingGearEndsTheOrderInItsStep ) {
	const struct {
		int32_t gear;
		bool	refuses;
		int32_t uses;
	} cases[] = { { GEAR, false, 1 }, { GEAR, true, 1 }, { GEAR + 1, false, 0 }, { -1, false, 0 } };
	support.ownedGear = GEAR;
	Unit *user = At( 10.0f, 10.0f );
	for ( const auto &c : cases ) {
		for ( bool on : { true, false } ) {
			// Packs gear and direction into one number for the failure message: gear 4 gives 41
			// for on and 40 for off, and gear -1 gives -9 and -10.
			SCOPED_TRACE( c.gear * 10 + ( on ? 1 : 0 ) );
			support.uses = 0;
			support.gearRefuses = c.refuses;
			if ( on ) {
				g_OrderPool.IssueBattleGearActivate( user, c.gear, ISSUE_REPLACE, false );
			} else {
				g_OrderPool.IssueBattleGearDeactivate( user, c.gear, ISSUE_REPLACE, false );
			}
			Run();
			EXPECT_EQ( c.uses, support.uses );
			EXPECT_TRUE( OnlyResting( user ) );
		}
	}
}

// ---- garrison, heal, hatch and rescue ----

TEST_F( SupportFixture, AGarrisonOrderOnAFullOrDestroyedBuildingEndsAtOnce ) {
	Unit *u = At( 10.0f, 10.0f );
	// The accepted case comes first, so the endings below can be put down to the refusal and not
	// to an order that never works.
	g_OrderPool.IssueGarrisonBuilding( u, 7u, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( UNITORDER_GARRISON_BUILDING, OrderType( u ) );
	EXPECT_TRUE( State( u )->HasSuborderOfType( UNITSUBORDER_ENTER_GARRISON ) );
	for ( int32_t refusal = 0; refusal < 2; refusal++ ) {
		// One reason at a time: pass 0 is full but standing, pass 1 is destroyed but has room.
		hall.full = refusal == 0;
		hall.destroyed = refusal == 1;
		g_OrderPool.IssueGarrisonBuilding( u, 7u, false, false, ISSUE_REPLACE, false );
		Run();
		EXPECT_TRUE( OnlyResting( u ) ) << refusal;
	}
}

// A healer heals until its patient is whole; a whole patient or a unit that cannot heal ends the order.
TEST_F( SupportFixture, AHealOrderEndsOnAWholePatientOrAHealerThatCannotHeal ) {
	types[SOLDIER].field65 = 1; // heals
	types[SOLDIER].field53 = 1; // every second
	Unit *healer = At( 10.0f, 10.0f );
	Unit *patient = At( 11.5f, 10.0f );
	// The patient has to be marked as healable, so that its health alone decides the outcome of
	// the first two orders.
	patient->SetCanBeHealed( true );
	ASSERT_TRUE( healer->CanHeal() );
	g_OrderPool.IssueHealUnit( healer, patient, true, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_TRUE( OnlyResting( healer ) ) << "whole";
	patient->SetHealth( patient->GetMaxHealth() * 0.5f );
	g_OrderPool.IssueHealUnit( healer, patient, true, false, ISSUE_REPLACE, false );
	Run();
	// The order is kept while the healer waits: no suborder is running yet, and the heal suborder
	// appears within the next 12 steps.
	EXPECT_EQ( -1, SuborderType( healer ) ) << "a second since the last heal has not passed";
	ASSERT_TRUE( RunUntil( [&] { return SuborderType( healer ) == UNITSUBORDER_HEAL_UNIT; }, 12 ) );
	EXPECT_EQ( UNITORDER_HEAL_UNIT, OrderType( healer ) );
	// Changes the type, so the healer loses the ability at once; the patient is still hurt, which
	// leaves the healer as the only reason to end.
	types[SOLDIER].field65 = 0;
	g_OrderPool.IssueHealUnit( healer, patient, true, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_TRUE( OnlyResting( healer ) ) << "cannot heal";
}

// The captive next to the rescuer is released: whole again, out of its web; the order then ends, and the
// rescuer's order on a unit that is gone ends at once.
TEST_F( SupportFixture, FreeingAWebbedUnitMakesItWholeAndEndsOnAVanishedUnit ) {
	Unit *rescuer = At( 10.0f, 10.0f );
	Unit *captive = At( 11.2f, 10.0f );
	captive->SetHealth( 10.0f );
	State( captive )->SetCaughtInWeb();
	// 13 is the state a webbed unit is in; the check after the release expects it to have been
	// left.
	ASSERT_EQ( 13, State( captive )->state );
	g_OrderPool.IssueFreeFromWeb( rescuer, captive, true, false, ISSUE_REPLACE, false );
	ASSERT_EQ( UNITORDER_FREE_FROM_WEB, OrderType( rescuer ) );
	ASSERT_TRUE( RunUntil( [&] { return captive->GetHealth() == captive->GetMaxHealth(); }, 5 ) );
	ASSERT_TRUE( RunUntil( [&] { return OnlyResting( rescuer ); }, 20 ) );
	EXPECT_NE( 13, State( captive )->state );

	// About 28 away from the first spot, so the rescuer cannot reach this unit before it is
	// deleted.
	Unit *second = At( 30.0f, 30.0f );
	State( second )->SetCaughtInWeb();
	g_OrderPool.IssueFreeFromWeb( rescuer, second, true, false, ISSUE_REPLACE, false );
	ASSERT_EQ( UNITORDER_FREE_FROM_WEB, OrderType( rescuer ) );
	// Deleted after the order was accepted, so the order has to notice the loss in its own step
	// and not when it is issued.
	g_UnitManager.DeleteUnit( second );
	Run();
	EXPECT_TRUE( OnlyResting( rescuer ) ) << "the unit of the order no longer resolves";
}

// ---- stand, face, hold ----

TEST_F( SupportFixture, StandGroundQueuedTwiceIsQueuedOnce ) {
	Unit *u = At( 10.0f, 10.0f );
	g_OrderPool.IssueMove( u, Q_Vector( 20.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueStandGround( u, false, false, ISSUE_QUEUE, false );
	g_OrderPool.IssueStandGround( u, false, false, ISSUE_QUEUE, false );
	// The second stand order adds no entry, and the resting order stays last behind the queued
	// ones.
	EXPECT_EQ( ( std::vector<int32_t>{ UNITORDER_MOVE, UNITORDER_STAND_GROUND, UNITORDER_IDLE } ), Orders( u ) );
	g_OrderPool.IssueStandGround( u, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( ( std::vector<int32_t>{ UNITORDER_STAND_GROUND, UNITORDER_IDLE } ), Orders( u ) );
	EXPECT_EQ( UNITSUBORDER_STAND_GROUND, SuborderType( u ) );
	Run( 5 );
	EXPECT_EQ( UNITORDER_STAND_GROUND, OrderType( u ) ) << "never ends by itself";
}

// Facing a point turns a step at a time and ends once faced; facing the own position never ends and leaves
// the orientation finite.
TEST_F( SupportFixture, FacingEndsWhenFacedAndFacingTheOwnSpotKeepsTheOrder ) {
	types[SOLDIER].field17 = 30; // turn step, degrees
	Unit *u = At( 10.0f, 10.0f );
	g_OrderPool.IssueFacePositionTo( u, 10.0f, 20.0f, ISSUE_REPLACE, false );
	// At 30 degrees a step even a half turn takes 6 steps, so 20 leave ample room.
	ASSERT_TRUE( RunUntil( [&] { return OnlyResting( u ); }, 20 ) );
	Q_Vector facing;
	u->GetFacingDirection( facing, false );
	// From (10, 10) to (10, 20) the direction is (0, 1), so the y part of the facing must be close
	// to 1.
	EXPECT_NEAR( 1.0f, facing.y, 0.01f );
	// The direction to the own position has length zero; normalizing it carelessly would put NaN
	// into the orientation, which the finite check below would catch.
	g_OrderPool.IssueFacePosition( u, u->position, ISSUE_REPLACE, false );
	Run( 3 );
	EXPECT_EQ( UNITORDER_FACE_POSITION, OrderType( u ) );
	u->GetFacingDirection( facing, false );
	EXPECT_TRUE( std::isfinite( facing.x ) && std::isfinite( facing.y ) );
}

TEST_F( SupportFixture, AScriptedHoldFinishesEverySuborderAndIsReplacedByTheNext ) {
	Unit *u = At( 10.0f, 10.0f );
	g_OrderPool.IssueScriptedHold( u );
	// A walk of 10 could not be over in 3 steps, so the empty suborder list below shows that the
	// hold finished it early.
	g_SuborderPool.IssueMoveSuborder( u, Q_Vector( 20.0f, 10.0f, 0.0f ), false, false, ISSUE_QUEUE, false, -1 );
	g_SuborderPool.IssueIdleSuborder( u, false, false, ISSUE_QUEUE, false, -1 );
	// Kept to tell the two holds apart: their type is the same, so only a different pool record
	// proves that the second replaced the first.
	const uint32_t first = State( u )->GetCurrentOrder()->poolIndex;
	Run( 3 );
	EXPECT_EQ( 0u, State( u )->GetSuborderCount() );
	EXPECT_EQ( UNITORDER_SCRIPTED_HOLD, OrderType( u ) );
	g_OrderPool.IssueScriptedHold( u );
	EXPECT_EQ( ( std::vector<int32_t>{ UNITORDER_SCRIPTED_HOLD, UNITORDER_IDLE } ), Orders( u ) );
	EXPECT_NE( first, static_cast<uint32_t>( State( u )->GetCurrentOrder()->poolIndex ) );
}

// ---- warposts ----

TEST_F( SupportFixture, WarpostSitesNearerThanAHundredthAreOneClick ) {
	const struct {
		float dx, dz;
		bool  same;
	} cases[] = { { 0.005f, 0.0f, true }, { 0.0f, 0.0f, true }, { 0.01f, 0.0f, false }, { 0.0f, 0.02f, false }, { -0.009f, 0.009f, true } };
	for ( const auto &c : cases ) {
		Q_Matrix b;
		b.SetTranslationXYZ( 10.0f + c.dx, 10.0f, c.dz );
		EXPECT_EQ( c.same, OrderPool::IsSameWarpostSite( Site( 10.0f, 10.0f ), b ) ) << c.dx << " " << c.dz;
	}
}

// Only unit type 50 places warposts; a second click on the site replaces the first order.
TEST_F( SupportFixture, OnlyThePlacerTypeTakesAWarpostOrder ) {
	Unit *soldier = At( 10.0f, 10.0f );
	g_OrderPool.IssuePlaceWarpost( soldier, Site( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	EXPECT_TRUE( OnlyResting( soldier ) );
	Unit *placer = Make( PLACER, 10.0f, 12.0f );
	g_OrderPool.IssuePlaceWarpost( placer, Site( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssuePlaceWarpost( placer, Site( 20.005f, 20.0f ), false, false, ISSUE_REPLACE, false );
	ASSERT_EQ( ( std::vector<int32_t>{ UNITORDER_PLACE_WARPOST, UNITORDER_IDLE } ), Orders( placer ) );
	Q_Vector site;
	State( placer )->GetCurrentOrder()->GetDataMatrix().GetTranslation( site );
	// The later click wins: one order is left and it carries the new x of 20.005, not the old 20.
	EXPECT_FLOAT_EQ( 20.005f, site.x );
	Q_Matrix bad = Site( 20.0f, 20.0f );
	// One NaN in the matrix is enough to have the placement rejected, and the rejection comes
	// before the replacing, so the earlier order keeps its site.
	bad.m[12] = std::nanf( "" );
	g_OrderPool.IssuePlaceWarpost( placer, bad, false, false, ISSUE_REPLACE, false );
	State( placer )->GetCurrentOrder()->GetDataMatrix().GetTranslation( site );
	EXPECT_FLOAT_EQ( 20.005f, site.x ) << "a non-finite placement issues nothing";
}

// The placer pays once however long its place animation is refused, and gets the costs back when the order
// ends without a warpost standing; with one standing, nothing comes back.
TEST_F( SupportFixture, AWarpostIsPaidOnceAndRefundedWhenNoneStands ) {
	support.costRule = true;
	Player *owner = g_PlayerManager.GetPlayer( 0 );
	// The capacity of 1000 leaves room for the starting 300 and for the refund.
	owner->SetFoodCapacity( 1000 );
	owner->SetOreCapacity( 1000 );
	owner->SetFood( 300 );
	owner->SetOre( 300 );
	owner->SetPowerLevels( 3, false );
	// Remembered rather than written as a number, so the checks compare only the change of 1 that
	// the warpost costs.
	const uint32_t					 power = owner->powerLevels;
	// The place animation never lasts: its record resets the order's animation to the stand each step.
	std::vector<NameNineValueRecord> animations( 100 );
	animations[90].present = 1;
	animations[90].value9 = 1;
	// The global table is pointed at a local vector, so the old pointer and length are saved to be
	// put back before the vector dies.
	DatabaseRecord *savedAnimations = g_DatabaseTables[57];
	const uint32_t	savedAnimationCount = g_DatabaseTableLengths[57];
	g_DatabaseTables[57] = animations.data();
	g_DatabaseTableLengths[57] = 100;
	// The placer starts 1.4 from the site, inside the reach of 1.0 plus its radius of 0.5, so the
	// steps below go to placing and not to walking.
	Unit *placer = Make( PLACER, 20.0f, 18.6f );
	g_OrderPool.IssuePlaceWarpost( placer, Site( 20.0f, 20.0f ), true, false, ISSUE_REPLACE, false );
	Run( 6 );
	// Put back before the assertions, since a failing ASSERT leaves the test and would keep the
	// global pointing into the destroyed vector.
	g_DatabaseTables[57] = savedAnimations;
	g_DatabaseTableLengths[57] = savedAnimationCount;
	ASSERT_EQ( UNITORDER_PLACE_WARPOST, OrderType( placer ) );
	EXPECT_EQ( 200u, owner->food ) << "charged once";
	EXPECT_EQ( 250u, owner->ore );
	EXPECT_EQ( power - 1, owner->powerLevels );
	// Replacing the order ends it on the spot, so the refund is checked without running another
	// step.
	g_OrderPool.IssueStandGround( placer, false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( 300u, owner->food ) << "refunded: no warpost stands";
	EXPECT_EQ( 300u, owner->ore );
	EXPECT_EQ( power, owner->powerLevels );

	// The place animation plays out and its event has raised the warpost.
	support.warpostStands = true;
	// Starts from the refunded 300 again with the real animation table. The costs are taken a
	// second time and stay gone, because the fake now reports a standing warpost.
	g_OrderPool.IssuePlaceWarpost( placer, Site( 20.0f, 20.0f ), true, false, ISSUE_REPLACE, false );
	ASSERT_TRUE( RunUntil( [&] { return OnlyResting( placer ); }, 5 ) );
	EXPECT_EQ( 200u, owner->food ) << "a warpost stands: no refund";
	EXPECT_EQ( 250u, owner->ore );
}

TEST_F( SupportFixture, AWarpostWithoutTheCostsIsAbortedUnpaid ) {
	support.costRule = true;
	Player *owner = g_PlayerManager.GetPlayer( 0 );
	// No food against a cost of 100 is enough to fail; the food must stay at 0 and not wrap below
	// it, as the amount is unsigned.
	owner->SetFood( 0 );
	Unit *placer = Make( PLACER, 20.0f, 18.6f );
	g_OrderPool.IssuePlaceWarpost( placer, Site( 20.0f, 20.0f ), true, false, ISSUE_REPLACE, false );
	Run( 3 );
	EXPECT_TRUE( OnlyResting( placer ) );
	EXPECT_EQ( 0u, owner->food );
}

// The first step sends other units off the site.
TEST_F( SupportFixture, AWarpostSiteIsClearedOfOtherUnits ) {
	Unit *placer = Make( PLACER, 10.0f, 10.0f );
	Unit *standing = At( 20.5f, 20.0f );
	g_OrderPool.IssuePlaceWarpost( placer, Site( 20.0f, 20.0f ), true, false, ISSUE_REPLACE, false );
	Run();
	ASSERT_EQ( UNITSUBORDER_MOVE, SuborderType( standing ) );
	const UnitSuborder *move = State( standing )->GetCurrentSuborder();
	const Q_Vector		goal( move->GetDataX(), move->GetDataY(), 0.0f );
	// Radius 0.5 plus reach 1.0, doubled, gives 3.0: the standing unit is sent at least that far
	// from the centre of the site, less a little for rounding.
	EXPECT_GE( goal.Distance2D( Q_Vector( 20.0f, 20.0f, 0.0f ) ), 2.0f * ( 0.5f + 1.0f ) - 1e-3f );
}

// ---- loads ----

// A worker carrying food is sent to deliver instead of picking up a food load; carrying ore it drops the ore
// first; a handle that no longer resolves issues nothing.
TEST_F( SupportFixture, PickingUpALoadDependsOnWhatTheWorkerCarries ) {
	types[WORKER].field8 = 1; // side 1: drops food 33 and ore 286
	Unit   *worker = Make( WORKER, 10.0f, 10.0f );
	Object *food = Place( FOOD_LOAD, 14.0f, 10.0f );
	ASSERT_NE( nullptr, food );
	// The handle is kept apart from the pointer, because it is used again after the object has
	// been deleted.
	const uint32_t foodHandle = food->GetHandleWord();

	worker->SetCarriedFood( 5.0f );
	g_OrderPool.IssuePickUpLoad( worker, foodHandle, false, false, ISSUE_REPLACE, false );
	EXPECT_TRUE( OnlyResting( worker ) ) << "no drop-off: nothing";
	support.foodDropOff = reinterpret_cast<Building *>( &hall );
	g_OrderPool.IssuePickUpLoad( worker, foodHandle, false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( UNITORDER_HARVEST, OrderType( worker ) );
	EXPECT_FALSE( State( worker )->HasOrderOfType( UNITORDER_PICK_UP_LOAD ) );

	worker->SetCarriedFood( 0.0f );
	worker->SetCarriedOre( 5.0f );
	// The drop happens while the order is issued, so the live count is compared without running a
	// step: one more object, and no ore left on the worker.
	const uint32_t before = g_ObjectManager.GetLiveCount();
	g_OrderPool.IssuePickUpLoad( worker, foodHandle, false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( 0.0f, worker->GetCarriedOre() );
	EXPECT_EQ( before + 1, g_ObjectManager.GetLiveCount() ) << "the ore dropped as a load";
	EXPECT_EQ( UNITORDER_PICK_UP_LOAD, OrderType( worker ) );

	// Back to resting first; otherwise the pick-up order from above would still be queued and the
	// stale handle could not be seen to issue nothing.
	g_OrderPool.IssueIdle( worker );
	g_ObjectManager.DeleteObject( food );
	g_OrderPool.IssuePickUpLoad( worker, foodHandle, false, false, ISSUE_REPLACE, false );
	EXPECT_TRUE( OnlyResting( worker ) ) << "a stale handle";
	Unit   *soldier = At( 12.0f, 12.0f );
	Object *ore = Place( ORE_LOAD, 13.0f, 13.0f );
	g_OrderPool.IssuePickUpLoad( soldier, ore->GetHandleWord(), false, false, ISSUE_REPLACE, false );
	EXPECT_TRUE( OnlyResting( soldier ) ) << "only workers gather";
}

// The worker walks onto the load and hands over to the harvest order; a vanished load ends the order.
TEST_F( SupportFixture, AWorkerWalksOntoALoadThenDeliversIt ) {
	support.foodDropOff = reinterpret_cast<Building *>( &hall );
	Unit   *worker = Make( WORKER, 10.0f, 10.0f );
	Object *food = Place( FOOD_LOAD, 13.0f, 10.0f );
	// Gives the load something to carry, so that the worker has food to deliver once it stands on
	// it.
	food->SetContainedResource( 10.0f );
	g_OrderPool.IssuePickUpLoad( worker, food->GetHandleWord(), false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( UNITSUBORDER_WALK_TO_CLEAR_POINT, SuborderType( worker ) );
	ASSERT_TRUE( RunUntil( [&] { return OrderType( worker ) == UNITORDER_HARVEST; }, 40 ) )
		<< OrderType( worker ) << " " << SuborderType( worker ) << " " << worker->position.x << " " << worker->position.y;

	Object *other = Place( FOOD_LOAD, 20.0f, 10.0f );
	g_OrderPool.IssuePickUpLoad( worker, other->GetHandleWord(), false, false, ISSUE_REPLACE, false );
	ASSERT_EQ( UNITORDER_PICK_UP_LOAD, OrderType( worker ) );
	// Deleted before any step has run for this order, so the order itself has to find that its
	// load is gone.
	g_ObjectManager.DeleteObject( other );
	// the harvest's finish leaves an idle suborder, which runs first
	EXPECT_TRUE( RunUntil( [&] { return OrderType( worker ) != UNITORDER_PICK_UP_LOAD; }, 3 ) ) << SuborderType( worker );
}
