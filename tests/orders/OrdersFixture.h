/*
 * Runs unit states, orders and suborders against a fake unit core held in memory. A FakeUnit
 * travels through the tested code cast to a Unit pointer, and FakeUnits casts it back to answer
 * each OrderUnitInterface call from plain fields. Tests set those fields to steer targets, loads
 * and animations, then read the counters and logs the calls leave behind. SetUp installs the fake
 * and creates both pools before MakeUnit may be used, and TearDown resets the unit states while
 * the pools still exist. Game time stands still unless a test calls SetTime.
 */
#ifndef TESTS_ORDERS_ORDERSFIXTURE_H
#define TESTS_ORDERS_ORDERSFIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "app/GameClock.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"

// A unit of the fake unit core.
struct FakeUnit {
	// MakeUnit gives slot i the handle 100 + i, clear of the small numbers tests use for handles
	// that no unit has.
	uint32_t			  handle = 0;
	int32_t				  slot = 0;
	int32_t				  player = 0;
	Q_Vector			  position{ 0.0f, 0.0f, 0.0f };
	bool				  worker = false;
	bool				  spawner = false;
	bool				  healer = false;
	bool				  alive = true;
	bool				  hasPath = false;
	int32_t				  checkSlot = 0;
	int32_t				  animation = 35;
	// Set by tests to end the running animation; PlayAnimation clears it again.
	bool				  animationFinished = false;
	float				  food = 0.0f;
	float				  ore = 0.0f;
	int32_t				  activity = -1;
	int32_t				  drops = 0;
	// One counter for the attack, building and destination marks together, so a full release of
	// all three adds 3.
	int32_t				  markReleases = 0;
	// 0xFFFFFFFF means none, here and in target; the search methods then return false.
	uint32_t			  threat = 0xFFFFFFFFu;
	uint32_t			  target = 0xFFFFFFFFu;
	bool				  targetIsBuilding = false;
	Q_ValueList<Q_Vector> route;
	std::vector<int32_t>  played;
};

// Answers are fixed or read straight from the unit's fields, so a result does not depend on
// geometry except in ForEachUnitInRect.
class FakeUnits : public OrderUnitInterface {
public:
	// Not owned; MakeUnit adds pointers into the fixture's storage without looking for duplicates.
	// After making a slot twice, ForEachUnitInRect visits that unit twice unless the list was
	// cleared in between.
	std::vector<FakeUnit *> units;
	int32_t					stepCounter = 0;
	std::vector<int32_t>	resetAnimations;
	std::vector<int32_t>	activityLog;		// activity filed, then -1 per order-finished notice
	float					groundWidth = 0.0f; // no level unless a test gives the ground a size
	float					groundHeight = 0.0f;

	// The result is a Unit in type only. It may go back through F or be passed along, but reading
	// a Unit member through it would read FakeUnit memory.
	static Unit		*AsUnit( FakeUnit *u ) { return reinterpret_cast<Unit *>( u ); }
	static FakeUnit *F( const Unit *u ) { return reinterpret_cast<FakeUnit *>( const_cast<Unit *>( u ) ); }

	uint32_t GetHandle( const Unit *u ) override { return F( u )->handle; }
	int32_t	 GetSlot( const Unit *u ) override { return F( u )->slot; }
	Unit	*GetUnitByHandle( uint32_t h ) override {
		   for ( FakeUnit *u : units ) {
			   // A unit marked as not alive is not found, so its handle looks just like one that
			   // was never given out.
			   if ( u->handle == h && u->alive ) {
				   return AsUnit( u );
			   }
		   }
		   return nullptr;
	}
	int32_t GetPlayer( const Unit *u ) override { return F( u )->player; }
	void	GetPosition( const Unit *u, Q_Vector &out ) override { out = F( u )->position; }
	bool	IsWorkerType( const Unit *u ) override { return F( u )->worker; }
	bool	HasSpawnerKind( const Unit *u ) override { return F( u )->spawner; }
	bool	CanHeal( const Unit *u ) override { return F( u )->healer; }
	int32_t GetCheckSlot( const Unit *u ) override { return F( u )->checkSlot; }
	int32_t GetStepCounter() override { return stepCounter; }
	int32_t GetCurrentAnimation( const Unit *u ) override { return F( u )->animation; }
	bool	AnimationResetsOrder( int32_t a ) override {
		   for ( int32_t r : resetAnimations ) {
			   if ( r == a ) {
				   return true;
			   }
		   }
		   return false;
	}
	// Each call is logged, even when the animation is already the current one, and the new
	// animation counts as running until a test says otherwise.
	void PlayAnimation( Unit *u, int32_t a, int32_t, bool ) override {
		F( u )->animation = a;
		F( u )->animationFinished = false;
		F( u )->played.push_back( a );
	}
	bool  IsAnimationFinished( const Unit *u ) override { return F( u )->animationFinished; }
	bool  IsAnimationLoopFinished( const Unit  *) override { return false; }
	float GetAnimationSpeed( const Unit * ) override { return 1.0f; }
	void  SetMoving( Unit *, bool ) override {}
	bool  HasPath( const Unit *u ) override { return F( u )->hasPath; }
	float ComputeRemainingPathLength( Unit * ) override { return 10.0f; }
	float GetPathLengthTo( Unit *, const Q_Vector & ) override { return 5.0f; }
	void  ClearPath( Unit *u ) override { F( u )->hasPath = false; }
	bool  IsInMoveGroup( const Unit	 *) override { return false; }
	void  LeaveMoveGroup( Unit	*) override {}
	void  SetSightStationary( Unit *, bool ) override {}
	float GetGroundHeight( float, float ) override { return 2.0f; }
	// The sizes are written in either case; the default width of 0 makes the result false, which
	// stands for no level.
	bool  GetGroundSize( float &w, float &h ) override {
		 w = groundWidth;
		 h = groundHeight;
		 return groundWidth > 0.0f;
	}
	void  ReleaseAttackSpotMark( Unit *u ) override { F( u )->markReleases++; }
	void  ReleaseBuildingSpotMark( Unit *u ) override { F( u )->markReleases++; }
	void  ReleaseDestinationMark( Unit *u ) override { F( u )->markReleases++; }
	void  DetachFromBuilding( Unit	*) override {}
	void  DetachFromObject( Unit  *) override {}
	void  RemoveMeleeAttacker( Unit *, uint32_t ) override {}
	void  RemoveRangedAttacker( Unit *, uint32_t ) override {}
	void  ClearForcedRanged( Unit  *) override {}
	float GetCarriedFood( const Unit *u ) override { return F( u )->food; }
	float GetCarriedOre( const Unit *u ) override { return F( u )->ore; }
	void  DropCarriedLoad( Unit *u ) override {
		 FakeUnit *f = F( u );
		 f->drops++;
		 // One call drops one kind of load, food first: food 2 and ore 3 become food 0 and ore 3.
		 if ( f->food > 0.0f ) {
			 f->food = 0.0f;
		 } else {
			 f->ore = 0.0f;
		 }
	}
	void RemoveFromTypeList( Unit * ) override {}
	void AddToTypeList( Unit * ) override {}
	void SetActivity( Unit *u, int32_t a ) override {
		F( u )->activity = a;
		activityLog.push_back( a );
	}
	// Position and radius are ignored: the threat a test has set is found at any distance.
	bool FindNearestThreat( Unit *u, uint32_t &h, const Q_Vector &, float ) override {
		h = F( u )->threat;
		return h != 0xFFFFFFFFu;
	}
	// The other target searches end up here too, so one pair of fields steers them all, whatever
	// position or radius they pass.
	bool ChooseTarget( Unit *u, uint32_t &h, bool &b ) override {
		h = F( u )->target;
		b = F( u )->targetIsBuilding;
		return h != 0xFFFFFFFFu;
	}
	bool ChooseTargetNearPosition( Unit *u, uint32_t &h, bool &b, const Q_Vector &, float ) override { return ChooseTarget( u, h, b ); }
	bool ChooseTargetNearGuarded( Unit *u, uint32_t &h, bool &b, const Q_Vector &, float ) override { return ChooseTarget( u, h, b ); }
	bool ChooseStandGroundTarget( Unit *u, uint32_t &h, int32_t &k ) override {
		bool b = false;
		bool r = ChooseTarget( u, h, b );
		k = b ? 1 : 0;
		return r;
	}
	bool  ChooseHealTarget( Unit *, uint32_t  &) override { return false; }
	bool  FindAttackPosition( Unit *, Unit *, Q_Vector	&) override { return true; }
	bool  FindAttackPositionNear( Unit *, Unit *, Q_Vector &, const Q_Vector &, float ) override { return true; }
	void  CallForHelp( Unit *, uint32_t, int32_t ) override {}
	float GetGuardRadius() override { return 8.0f; }
	bool  IsHidden( const Unit	*) override { return false; }
	bool  IsDetectedByPlayer( const Unit *, int32_t ) override { return true; }
	bool  AreEnemies( int32_t a, int32_t b ) override { return a != b; }
	// The rect is min x, min y, max x, max y with its edges included. Owner and alive are not
	// looked at, so the callback has to filter.
	void  ForEachUnitInRect( const float rect[4], void ( *cb )( Unit *, void  *), void *user ) override {
		 for ( FakeUnit *u : units ) {
			 if ( u->position.x >= rect[0] && u->position.x <= rect[2] && u->position.y >= rect[1] && u->position.y <= rect[3] ) {
				 cb( AsUnit( u ), user );
			 }
		 }
	}
	// These three are handed to GetWeaponChain for whatever weapon is asked about.
	int32_t chainCount = 0;
	float	chainReach = 0.0f;
	float	chainHop = 0.0f;
	bool	GetWeaponChain( int32_t, int32_t &c, float &r, float &h ) override {
		   c = chainCount;
		   r = chainReach;
		   h = chainHop;
		   return true;
	}
	uint32_t			   GetObjectHandle( const Object			   *) override { return 0xFFFFFFFFu; }
	// 777 is the one object handle that counts as alive.
	bool				   IsObjectAlive( uint32_t h ) override { return h == 777u; }
	Q_ValueList<Q_Vector> *GetPatrolRoute( Unit *u ) override { return &F( u )->route; }
	void				   SetPatrolCursor( Unit *, Q_ValueList<Q_Vector>::Node					  *) override {}
};

// Pools, a fake unit core and a settable game clock.
class OrdersTest : public ::testing::Test {
protected:
	FakeUnits			  fake;
	// Units are handed out as pointers into this vector, so it must not grow or shrink during a
	// test, and slots run from 0 to 15.
	std::vector<FakeUnit> storage = std::vector<FakeUnit>( 16 );

	void SetUp() override {
		g_OrderUnits = &fake;
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		SetTime( 0 );
	}
	void TearDown() override {
		// The states hold pool records and may call the unit core, so they are reset before the
		// pools are destroyed and g_OrderUnits is set to null.
		ResetAllUnitStates();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		g_OrderUnits = nullptr;
		g_GameClock.Clear();
	}
	static void SetTime( uint32_t ms ) {
		// Clearing first lets a test set an earlier time than the current one. Time 0 is the
		// cleared clock itself; another time is given as the start value and taken over by a step.
		g_GameClock.Clear();
		if ( ms != 0 ) {
			g_GameClock.Start( 0, static_cast<int32_t>( ms ), false );
			g_GameClock.Step( 0 );
		}
		ASSERT_EQ( g_GameClock.GetGameTime(), ms );
	}
	// A unit in slot i, initialised with its resting order.
	Unit *MakeUnit( int32_t i, int32_t player = 0 ) {
		FakeUnit &u = storage[i];
		u.handle = 100u + static_cast<uint32_t>( i );
		u.slot = i;
		u.player = player;
		fake.units.push_back( &u );
		Unit *unit = FakeUnits::AsUnit( &u );
		// Init picks the resting order, so a field that decides it, such as spawner, takes effect
		// only when set before Init; a test that sets it later must initialise the unit again.
		EXPECT_TRUE( State( unit )->Init( unit ) );
		return unit;
	}
	static UnitState		   *State( Unit *unit ) { return GetUnitState( unit ); }
	static FakeUnit			   *F( Unit *unit ) { return FakeUnits::F( unit ); }
	// Types of the order queue, head first.
	static std::vector<int32_t> Types( Unit *unit ) {
		std::vector<int32_t> types;
		for ( auto *n = State( unit )->orders.GetHeadNode(); n != nullptr; n = n->next ) {
			types.push_back( n->data->type );
		}
		return types;
	}
	// The head of this queue is the suborder that runs next.
	static std::vector<int32_t> SuborderTypes( Unit *unit ) {
		std::vector<int32_t> types;
		for ( auto *n = State( unit )->suborders.GetHeadNode(); n != nullptr; n = n->next ) {
			types.push_back( n->data->type );
		}
		return types;
	}
};

#endif
