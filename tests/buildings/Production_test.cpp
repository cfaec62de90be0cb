/*
 * Drives buildings through creation, construction, production queues, gather points, level
 * loading, picking and site clearing, and checks the resulting state of the building, its owner
 * and the managers. Most suites are aliases of one fixture, Production, so they start from the
 * same type rows, pools, indexes and a player 0 with 1000 food. Time is passed in by hand: a test
 * calls Update with chosen milliseconds, either on one building's queue or on the whole manager,
 * and the first call that reaches an item starts it. Services are replaced by lambdas that capture
 * nothing, so what they record lands in globals that have to be reset before use. SiteClearing has
 * its own fixture, because it needs map objects and their types instead of units and orders.
 */
#include <limits>
#include <set>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "app/StateHash.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "terrain/Q_Terrain.h"
#include "tests/buildings/BuildingFixture.h"
#include "units/Unit.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SpatialIndexes.h"

namespace {

// A fixed model that also answers which animations it has and records what plays.
class AnimatedModel : public FakeModel {
public:
	// Hands the wanted animations to models that the building code creates itself, where a test
	// has no chance to pass an argument.
	static std::set<int32_t> s_Animations;
	// Copied when the model is built, so a later UseAnimatedModels changes only buildings created
	// after it; existing ones keep their set.
	std::set<int32_t>		 animations = s_Animations;
	int32_t					 playing = -1;
	float					 progress = 0.0f;

	bool HasAnimation( int32_t id ) const override { return animations.count( id ) != 0; }
	// An animation the model lacks is refused and leaves the playing id as it was, which is how
	// the building code learns that it must fall back.
	bool PlayAnimation( int32_t id, uint32_t, bool ) override {
		if ( !HasAnimation( id ) ) {
			return false;
		}
		playing = id;
		return true;
	}
	void SetAnimationProgress( float p ) override { progress = p; }
};
std::set<int32_t> AnimatedModel::s_Animations;

// Filled by the playNotice lambda in the order the notices sound, so a test can check both how
// many there were and which.
std::vector<int32_t> g_Notices;

constexpr int32_t BARRACKS = 10;
constexpr int32_t FARM = 11;
constexpr int32_t UPGRADED = 12;
constexpr int32_t BLOCKED_NOTICE = 77;
constexpr int32_t COMPLETE_NOTICE = 78;

class Production : public BuildingFixture {
protected:
	// A member and not a local of SetUp, so the installed rows last as long as the test and its
	// TearDown.
	SideRecord sides[3] = {};

	// Builds on the base fixture's tables, then adds the barracks, its upgrade and a farm, and
	// only then the indexes and pools that rely on them.
	void SetUp() override {
		BuildingFixture::SetUp();
		// The real queue answers for itself.
		g_BuildingServices.getQueueLength = nullptr;
		g_BuildingServices.refundQueueItem = nullptr;
		g_BuildingServices.clearQueue = nullptr;
		g_BuildingServices.playNotice = []( int32_t s ) { g_Notices.push_back( s ); };
		// The two records are static data that outlive a test, so leftovers of the previous one
		// are dropped here.
		g_Notices.clear();
		AnimatedModel::s_Animations.clear();

		for ( int32_t s = 0; s < 3; s++ ) {
			sides[s].id = static_cast<uint32_t>( s );
			sides[s].present = 1;
			sides[s].field51 = COMPLETE_NOTICE;
			sides[s].field58 = -1;
			sides[s].field59 = BLOCKED_NOTICE;
		}
		Install( 19, sides, 3 );

		BuildingTypeRecord &barracks = MakeType( BARRACKS, 1000 );
		barracks.field34 = 1; // gather points
		barracks.field40 = 1; // trains units
		// The two types name each other: field32 of the barracks is the type it becomes, and
		// field33 of that type leads back to the barracks.
		barracks.field32 = UPGRADED;
		barracks.field51 = -1;
		BuildingTypeRecord &upgraded = MakeType( UPGRADED, 2000 );
		upgraded.field33 = BARRACKS;
		// Milliseconds the upgrade takes: started at 2000, it is finished by an update at 4001.
		upgraded.field18 = 2000;
		// Population capacity the finished type gives its owner, against the 10 that the barracks
		// stands for in the upgrade test.
		upgraded.field47 = 30;
		upgraded.field32 = -1;
		upgraded.field51 = -1;
		BuildingTypeRecord &farm = MakeType( FARM, 600 );
		farm.field38 = 1; // harvest
		farm.field32 = -1;
		farm.field51 = -1;
		for ( int32_t t : { HALL, BIG, TOWER, MINE } ) {
			buildingTypes[t].field32 = -1;
			buildingTypes[t].field51 = -1;
		}
		// Runs after the MakeType calls so that the three new rows get these values too. A test
		// that wants a resource object sets field69 again itself, as CreateLevelBuildings does.
		for ( BuildingTypeRecord &t : buildingTypes ) {
			t.field69 = -1;		// no resource object
			t.field14 = 100.0f; // maximum fire value
		}
		for ( int32_t t : { SOLDIER, WORKER } ) {
			// Milliseconds. A soldier started at 100 is still in training at 5100 and comes out
			// with the update at 5200.
			unitTypes[t].field38 = 5000; // training time
			unitTypes[t].field21 = -1;	 // no maximum
			unitTypes[t].field32 = -1;	 // no allowance category
			// Taken by ChargeProductionCost, not by Enqueue: one charge brings the 1000 food below
			// to 970, while queuing with costs of 0 leaves the stock alone.
			unitTypes[t].field35 = 30;	 // food
		}
		unitTypes[WORKER].field70 = 1;

		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		// The pool again, now that the indexes and the extra types exist.
		ASSERT_TRUE( g_BuildingManager.Init() );
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
		Player *p = g_PlayerManager.GetPlayer( 0 );
		p->SetPopulationCapacity( 50 );
		p->SetFoodCapacity( 5000 );
		p->SetFood( 1000 );
	}
	// Empties the managers while the adapter, the order pools and the spatial indexes still exist,
	// so whatever a unit or building touches on its way out is still there. The indexes go last,
	// after the base fixture.
	void TearDown() override {
		g_BuildingManager.Kill();
		g_UnitManager.Kill();
		UninstallUnitOrderAdapter();
		ResetAllUnitStates();
		ResetUnitOrderHandlers();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
		BuildingFixture::TearDown();
		ReleaseSpatialIndexes();
	}
	// Makes buildings created from here on use AnimatedModel with the given set. The model id is
	// ignored, so all types get the same bounds and the same footprint; call it before Create, not
	// after.
	static void UseAnimatedModels( std::set<int32_t> animations ) {
		AnimatedModel::s_Animations = animations;
		g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * {
			AnimatedModel *m = new AnimatedModel;
			m->Add( Building::POINT_BOUNDS, Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 2.0f, 3.0f, 4.0f ) );
			m->Add( Building::POINT_CULLING, Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 2.5f, 3.5f, 2.0f ) );
			m->Add( Building::POINT_FOOTPRINT, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 2.0f, 3.0f, 1.0f ) );
			return m;
		};
	}
	// Lists the order types from the head of the unit's queue, the order being carried out first,
	// so an expectation reads in the sequence the unit will follow.
	static std::vector<int32_t> Orders( const Unit *unit ) {
		std::vector<int32_t> types;
		for ( auto *n = GetUnitState( unit )->orders.GetHeadNode(); n != nullptr; n = n->next ) {
			types.push_back( n->data->type );
		}
		return types;
	}
	// Sets the global game clock for code that reads the time itself instead of taking it as an
	// argument, such as Kill. Zero leaves the clock cleared.
	static void Time( uint32_t ms ) {
		g_GameClock.Clear();
		if ( ms != 0 ) {
			g_GameClock.Start( 0, static_cast<int32_t>( ms ), false );
			g_GameClock.Step( 0 );
		}
	}
};

using Manager = Production;
using Construction = Production;
using Queue = Production;
using GatherPoints = Production;

} // namespace

// The 501st building is refused and every list stays as it was.
TEST_F( Manager, PoolOf500 ) {
	// Lays the halls out in 20 columns and 25 rows, the last at ( 81, 89 ), so they all stand
	// inside the 100 x 100 level. Owners alternate, which gives each player the 250 checked at the
	// end.
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		ASSERT_NE( Create( HALL, static_cast<int32_t>( i % 2 ), 1, 5.0f + static_cast<float>( i % 20 ) * 4.0f, 5.0f + static_cast<float>( i / 20 ) * 3.5f ), nullptr ) << i;
	}
	// Hashing on both sides of the refused creation catches a change to hashed state that the
	// counts below would not show.
	StateHash before;
	g_BuildingManager.AddToStateHash( before );
	EXPECT_EQ( Create( HALL, 0, 1 ), nullptr );
	StateHash after;
	g_BuildingManager.AddToStateHash( after );
	EXPECT_EQ( before.Get(), after.Get() );
	EXPECT_EQ( g_BuildingManager.CountLive(), 500u );
	EXPECT_EQ( g_BuildingManager.CountFree(), 0u );
	EXPECT_EQ( g_BuildingManager.GetPlayerBuildingCount( 0 ) + g_BuildingManager.GetPlayerBuildingCount( 1 ), 500u );
	EXPECT_EQ( g_BuildingManager.GetCompleteBuildingCount( 0, HALL ), 250u );
}

// A destroyed building is updated up to 4000 ms after its destruction, removed by the next pass and its slot handed out last.
TEST_F( Manager, DestroyedBuildingStaysThenFreesToTheTail ) {
	// Kill takes the moment of destruction from the clock, so 1000 here makes 5000 exactly 4000 ms
	// later and 5001 the first time past the limit.
	Time( 1000 );
	Building *b = Create( HALL, 0, 1 );
	// A second, living building, so that the count falls from 2 to 1 and the removal is seen to
	// take only the destroyed one.
	Create( HALL, 1, 1, 20.0f, 20.0f );
	ASSERT_NE( b, nullptr );
	b->Kill();
	ASSERT_TRUE( b->IsDestroyed() );
	g_BuildingManager.Update( 5000 );
	EXPECT_EQ( b->lastProgressTime, 5000u ) << "updated at exactly 4000 ms";
	EXPECT_EQ( g_BuildingManager.CountLive(), 2u );
	g_BuildingManager.Update( 5001 );
	EXPECT_EQ( g_BuildingManager.CountLive(), 1u );
	// The pointer may still be read after the release, because a building is a slot of the pool
	// and not memory of its own.
	EXPECT_TRUE( b->IsReleased() );
	EXPECT_EQ( g_BuildingManager.GetLastFreeBuilding(), b );
	EXPECT_EQ( g_BuildingManager.GetPlayerBuildingCount( 0 ), 0u );
	EXPECT_EQ( g_BuildingManager.GetFirstBuildingOfType( 0, HALL ), nullptr );
}

// The pass updates in ascending time of the last finished production; never-producing buildings come first.
TEST_F( Manager, PassSortsByLastProduction ) {
	// Unsorted, with two ties. The halls queue nothing, so the pass reorders them without changing
	// these times.
	const uint32_t			times[] = { 300, 0, 100, 300, 0 };
	std::vector<Building *> made;
	for ( uint32_t t : times ) {
		made.push_back( Create( HALL, 0, 1, 10.0f + static_cast<float>( made.size() ) * 10.0f, 50.0f ) );
		made.back()->lastProductionTime = t;
	}
	g_BuildingManager.Update( 100 );
	// Walks the list as the pass left it. Only the times are compared, so the order among
	// buildings with equal times is not fixed by this test.
	std::vector<uint32_t>	order;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		order.push_back( b->lastProductionTime );
	}
	EXPECT_EQ( order, ( std::vector<uint32_t>{ 0, 0, 100, 300, 300 } ) );
}

// A fixed slot is taken from a released handle whose building is free; a live slot is refused.
TEST_F( Manager, FixedSlotCreation ) {
	Building *live = Create( HALL, 0, 1 );
	ASSERT_NE( live, nullptr );
	// Slot 7 holds no building yet, but its handle word already names it. Passing that word to
	// CreateBuilding asks for this slot instead of the next free one.
	const uint32_t freeHandle = g_BuildingManager.GetBuilding( 7 )->GetHandleWord();
	Building	  *b = g_BuildingManager.CreateBuilding( HALL, 1, Q_Vector( 30.0f, 30.0f, 0.0f ), Q_Quaternion(), 1, freeHandle );
	ASSERT_NE( b, nullptr );
	EXPECT_EQ( b->GetHandle().GetSlot(), 7u );
	// The handle of a building in use must not be reused: the call answers null and the live count
	// stays at 2.
	EXPECT_EQ( g_BuildingManager.CreateBuilding( HALL, 1, Q_Vector( 40.0f, 40.0f, 0.0f ), Q_Quaternion(), 1, live->GetHandleWord() ), nullptr );
	EXPECT_EQ( g_BuildingManager.CountLive(), 2u );
}

// Deleting a complete building returns its capacity; changing one under construction moves none.
TEST_F( Manager, CapacityOnDeleteAndChange ) {
	Player		  *p = g_PlayerManager.GetPlayer( 0 );
	// Player 1's starting capacity is not set by this test, so the gain is measured against what
	// it was.
	const uint32_t other = g_PlayerManager.GetPlayer( 1 )->rawPopulationCapacity;
	p->SetPopulationCapacity( 0 );
	Building *complete = Create( HALL, 0, 1 );
	// Create with the complete flag gives the owner no capacity, so the hall's 10 is added by
	// hand. Deleting takes it back: 0 + 10 - 10 = 0.
	p->AddPopulationCapacity( 10 );
	g_BuildingManager.DeleteBuilding( complete );
	EXPECT_EQ( p->rawPopulationCapacity, 0u );

	Building *site = Create( HALL, 0, 0 );
	ASSERT_NE( g_BuildingManager.ChangeBuilding( site, UPGRADED, 0, false ), nullptr );
	EXPECT_EQ( p->rawPopulationCapacity, 0u ) << "a site gave no capacity and takes none";
	// Type and owner change together: player 0 loses the 10 of the hall, player 1 gains the 30 of
	// the upgraded type, and the same building object moves to player 1's list.
	Building *done = Create( HALL, 0, 1, 80.0f, 80.0f );
	p->AddPopulationCapacity( 10 );
	g_BuildingManager.ChangeBuilding( done, UPGRADED, 1, false );
	EXPECT_EQ( p->rawPopulationCapacity, 0u );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 1 )->rawPopulationCapacity, other + 30u );
	EXPECT_EQ( g_BuildingManager.GetFirstBuildingOfType( 1, UPGRADED ), done );
}

// Three buildings of a granting type grant once; units and units in production take one each, down to 0.
TEST_F( Manager, Allowances ) {
	// Halls grant 3 units of allowance category 0, and soldiers are made to draw on that category.
	// A category of -1 takes a type out of the count.
	buildingTypes[HALL].field51 = 0;
	buildingTypes[HALL].field52 = 3;
	unitTypes[SOLDIER].field32 = 0;
	for ( int32_t i = 0; i < 3; i++ ) {
		Create( HALL, 0, 1, 10.0f + static_cast<float>( i ) * 15.0f, 20.0f );
	}
	g_BuildingManager.RecountUnitAllowances();
	EXPECT_EQ( g_BuildingManager.GetUnitAllowance( 0, 0 ), 3u );
	CreateUnit( SOLDIER, 0 );
	// One living soldier and one in the queue use two of the allowance: 3 - 2 = 1. Three halls
	// granting separately would have left 7.
	Building *barracks = Create( BARRACKS, 0, 1, 70.0f, 70.0f );
	ASSERT_TRUE( barracks->Enqueue( 1, SOLDIER, 0, 0, 0 ) );
	g_BuildingManager.RecountUnitAllowances();
	EXPECT_EQ( g_BuildingManager.GetUnitAllowance( 0, 0 ), 1u );
	// Now three soldiers live and one is queued, four against a grant of 3. The unsigned result
	// has to stop at 0 instead of wrapping round.
	CreateUnit( SOLDIER, 0 );
	CreateUnit( SOLDIER, 0 );
	g_BuildingManager.RecountUnitAllowances();
	EXPECT_EQ( g_BuildingManager.GetUnitAllowance( 0, 0 ), 0u );
	// Player 1 owns no hall and so has nothing granted.
	EXPECT_EQ( g_BuildingManager.GetUnitAllowance( 1, 0 ), 0u );
}

// Construction time by builders: one 30000 ms, three 30000 x 0.75 x 0.75; the first step adds nothing; damage lengthens it.
TEST_F( Construction, BuildersShortenTheTime ) {
	buildingTypes[HALL].field18 = 30000;
	// Elapsed time counts from the first step. Each extra builder multiplies the time by 0.75: two
	// need 22500 ms, three need 16875, so 16874 is still short. With 50 hit points of damage the
	// full 30000 ms of one builder no longer suffices.
	struct Case {
		int32_t	 builders;
		uint32_t elapsed;
		float	 damage;
		bool	 complete;
	} cases[] = {
		{ 1, 29999, 0.0f, false },
		{ 1, 30000, 0.0f, true },
		{ 3, 16874, 0.0f, false },
		{ 3, 16875, 0.0f, true },
		{ 1, 30000, 50.0f, false },
		{ 2, 22500, 0.0f, true },
	};
	for ( const Case &c : cases ) {
		Building *b = Create( HALL, 0, 0 );
		ASSERT_NE( b, nullptr );
		for ( int32_t i = 0; i < c.builders; i++ ) {
			b->AddBuilder( CreateUnit( WORKER, 0 ) );
		}
		// The first step only marks the start time, so the hit points must still be the starting
		// ones. Without it the elapsed time of the case would have nothing to count from.
		b->UpdateConstructionProgress( 1000 );
		EXPECT_FLOAT_EQ( b->GetHitPoints(), b->GetStartHitPoints() ) << "first step";
		// Damage goes in after the start and before the decisive step; the cases with 0 damage
		// pass through here unchanged.
		b->AddHitPoints( -c.damage, false );
		b->UpdateConstructionProgress( 1000 + c.elapsed );
		EXPECT_EQ( b->IsComplete(), c.complete ) << c.builders << " builders, " << c.elapsed << " ms";
		g_BuildingManager.DeleteBuilding( b );
	}
}

// Completion: capacity, the local owner's notice, the complete-building list; instant build needs a builder.
TEST_F( Construction, CompletionAndInstantBuild ) {
	g_BuildingServices.isInstantBuild = [] { return true; };
	Player		  *p = g_PlayerManager.GetPlayer( 0 );
	const uint32_t capacity = p->rawPopulationCapacity;
	Building	  *b = Create( HALL, 0, 0 );
	// Two steps are needed to prove the point: the first adds nothing even with a builder, so only
	// the second shows that instant building without one stays at a standstill.
	b->UpdateConstructionProgress( 100 );
	b->UpdateConstructionProgress( 200 );
	EXPECT_TRUE( b->IsUnderConstruction() ) << "no builder, no progress";
	// A site is missing from the list by type until it is complete; the same query finds it at the
	// end.
	EXPECT_EQ( g_BuildingManager.GetFirstBuildingOfType( 0, HALL ), nullptr );
	b->AddBuilder( CreateUnit( WORKER, 0 ) );
	// One step with one builder is enough, with no regard to the construction time of the type.
	b->UpdateConstructionProgress( 300 );
	EXPECT_TRUE( b->IsComplete() );
	EXPECT_EQ( p->rawPopulationCapacity, capacity + 10 );
	EXPECT_EQ( g_Notices, std::vector<int32_t>{ COMPLETE_NOTICE } );
	EXPECT_EQ( g_BuildingManager.GetFirstBuildingOfType( 0, HALL ), b );
}

// Stages by health fraction: 17 at 0.65, 18 at 0.66 (damage state still 2); without stages, fifths.
TEST_F( Construction, StageAnimations ) {
	UseAnimatedModels( { 17, 18, 19 } );
	Building *b = Create( HALL, 0, 0 );
	// Adding the difference reaches exactly 650 of 1000 hit points whatever the site started with.
	b->AddHitPoints( 650.0f - b->GetHitPoints(), false );
	EXPECT_EQ( b->GetCurrentAnimation(), 17 );
	// 660 of 1000 crosses into the second stage while the damage state does not move, so the two
	// follow different thresholds.
	b->AddHitPoints( 10.0f, false );
	EXPECT_EQ( b->GetCurrentAnimation(), 18 );
	EXPECT_EQ( b->GetDamageState(), 2 );

	// With no stage animations the site shows its growth as progress in steps of a fifth: 0.65
	// lies between 3/5 and 4/5 and gives 0.6. The first building keeps its own stages.
	UseAnimatedModels( {} );
	Building *plain = Create( HALL, 0, 0, 80.0f, 80.0f );
	plain->AddHitPoints( 650.0f - plain->GetHitPoints(), false );
	EXPECT_FLOAT_EQ( plain->GetAnimationProgress(), 0.6f );
}

// Work-state transitions: (current, request) to the state applied.
TEST_F( Construction, WorkStateTransitions ) {
	UseAnimatedModels( { 0, 3, 6, 11, 14, 20, 23 } );
	// A request is not always applied as asked. Going to 4 from 0 or 1 first gives 5, and only
	// asking again from 5 gives 4. Leaving 4 or 5 for 0 goes through 6, leaving 1 goes through 3,
	// and from 3 or 6 the request for 0 is met.
	struct Case {
		int32_t current;
		int32_t request;
		int32_t expected;
	} cases[] = {
		{ 0, 4, 5 },
		{ 1, 4, 5 },
		{ 5, 4, 4 },
		{ 0, 1, 2 },
		{ 4, 0, 6 },
		{ 5, 0, 6 },
		{ 1, 0, 3 },
		{ 6, 0, 0 },
		{ 3, 0, 0 },
	};
	for ( const Case &c : cases ) {
		Building *b = Create( HALL, 0, 1 );
		// The true flag puts the building into the state directly, without a transition, so that
		// each case can start anywhere; the call under test passes false.
		b->SetWorkState( c.current, true );
		ASSERT_EQ( b->GetWorkState(), c.current );
		b->SetWorkState( c.request, false );
		EXPECT_EQ( b->GetWorkState(), c.expected ) << c.current << " -> " << c.request;
		g_BuildingManager.DeleteBuilding( b );
	}
	// The set now lacks the animations of the in-between states, so the request for 4 is met at
	// once where the first case above gave 5.
	UseAnimatedModels( { 0, 3 } );
	Building *b = Create( HALL, 0, 1 );
	b->SetWorkState( 4, false );
	EXPECT_EQ( b->GetWorkState(), 4 ) << "no transition animation: straight in";
}

// An item of duration d started at t completes in the first update after t + d; quick production takes 1000 ms.
TEST_F( Queue, TimingAndQuickProduction ) {
	for ( bool quick : { false, true } ) {
		// The unary plus turns the lambda into a function pointer, which gives both arms of the
		// conditional a common type. A null service counts as quick production being off.
		g_BuildingServices.isQuickProduction = quick ? +[] { return true; } : nullptr;
		Building		*b = Create( HALL, 0, 1 );
		ProductionQueue &q = b->GetQueue();
		ASSERT_TRUE( b->Enqueue( 2, 1, 0, 0, 0 ) );
		// Set after Enqueue but before the first Update, which is the call that starts the item
		// and its time.
		techniqueTypes[1].field14 = 5000;
		EXPECT_FALSE( q.Update( 1000, 0 ) );
		ASSERT_TRUE( q.IsBusy() );
		// With 5000 ms the item starts at 1000, is half done at 3500, still unfinished at 6000 and
		// finished at 6001. Quick production gives 1500, 2000 and 2001.
		const uint32_t d = quick ? 1000 : 5000;
		EXPECT_FALSE( q.Update( 1000 + d / 2, 0 ) );
		EXPECT_FLOAT_EQ( q.GetProgress(), 0.5f );
		EXPECT_FALSE( q.Update( 1000 + d, 0 ) );
		EXPECT_TRUE( q.Update( 1000 + d + 1, 0 ) );
		// The item has already left the queue when Update answers true, so the finished one is
		// read through GetFinishedItem.
		EXPECT_EQ( q.GetFinishedItem().kind, 2u );
		EXPECT_EQ( q.GetCount(), 0u );
		g_BuildingManager.DeleteBuilding( b );
	}
}

// The blocked notice sounds on the change to blocked only; population cost 0 never blocks.
TEST_F( Queue, BlockedNoticeOnce ) {
	unitTypes[SOLDIER].field34 = 5;
	Player *p = g_PlayerManager.GetPlayer( 0 );
	p->SetPopulationCapacity( 0 );
	Building *b = Create( BARRACKS, 0, 1 );
	ASSERT_TRUE( b->Enqueue( 1, SOLDIER, 0, 0, 0 ) );
	ASSERT_TRUE( b->Enqueue( 1, SOLDIER, 0, 0, 0 ) );
	// Five updates find the soldier blocked, as it needs 5 population of 0, yet only the first may
	// sound the notice.
	for ( uint32_t t = 100; t <= 500; t += 100 ) {
		b->GetQueue().Update( t, 0 );
	}
	EXPECT_TRUE( b->GetQueue().IsBlocked() );
	EXPECT_EQ( g_Notices, std::vector<int32_t>{ BLOCKED_NOTICE } );
	// Exactly enough room for one soldier. It starts at 600 and takes its 5 population at the
	// start, not when it leaves.
	p->SetPopulationCapacity( 5 );
	b->GetQueue().Update( 600, 0 );
	EXPECT_TRUE( b->IsProducing() );
	EXPECT_EQ( p->populationUsed, 5u );
	// The first soldier is done after 5600, so this update finishes it. The next one turns to the
	// second soldier, finds 5 of 5 population used and blocks again, which is a new change and
	// sounds a second notice.
	b->GetQueue().Update( 5700, 0 );
	b->GetQueue().Update( 5800, 0 );
	EXPECT_EQ( g_Notices, ( std::vector<int32_t>{ BLOCKED_NOTICE, BLOCKED_NOTICE } ) );

	// The population is still full at this point, so only the cost of 0 lets the worker start.
	unitTypes[WORKER].field34 = 0;
	Building *free = Create( BARRACKS, 0, 1, 80.0f, 80.0f );
	free->Enqueue( 1, WORKER, 0, 0, 0 );
	free->GetQueue().Update( 100, 0 );
	EXPECT_TRUE( free->IsProducing() );
}

// Bad items are refused with nothing queued; a full queue ignores the eighth.
TEST_F( Queue, BadItemsAndFullQueue ) {
	Building *b = Create( BARRACKS, 0, 1 );
	// Kinds 0 and 4 lie outside the three kinds of item, unit, technique and upgrade. The other
	// rows pair a good kind with an id that has no usable type, whether negative, past the table's
	// end or inside it.
	struct Case {
		uint32_t kind;
		int32_t	 id;
	} bad[] = { { 0, SOLDIER }, { 4, SOLDIER }, { 1, 79 }, { 1, -1 }, { 2, 69 }, { 2, 50 }, { 3, 42 }, { 3, 30 } };
	for ( const Case &c : bad ) {
		EXPECT_FALSE( b->Enqueue( c.kind, c.id, 1, 1, 1 ) ) << c.kind << " " << c.id;
	}
	// Starts at 9 to show that a refused charge writes all three costs as 0, so a caller that goes
	// on to queue or refund them moves nothing.
	uint32_t food = 9;
	uint32_t ore = 9;
	uint32_t power = 9;
	b->ChargeProductionCost( 79, 1, food, ore, power );
	EXPECT_EQ( food + ore + power, 0u );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->food, 1000u );
	// The queue holds seven items, counting the one at the head.
	for ( int32_t i = 0; i < 7; i++ ) {
		EXPECT_TRUE( b->Enqueue( 1, SOLDIER, 0, 0, 0 ) );
	}
	EXPECT_FALSE( b->Enqueue( 1, SOLDIER, 0, 0, 0 ) );
	EXPECT_EQ( b->GetQueueLength(), 7u );
}

// Refunds: every cost back; the population only for the busy head unit.
TEST_F( Queue, RefundsOfBusyAndWaitingUnits ) {
	unitTypes[SOLDIER].field34 = 2;
	Player	 *p = g_PlayerManager.GetPlayer( 0 );
	Building *b = Create( BARRACKS, 0, 1 );
	uint32_t  food;
	uint32_t  ore;
	uint32_t  power;
	// Charges one soldier only: 1000 - 30 = 970. Both items below carry that cost, and refunds pay
	// back what the item carries, so the end is 970 + 30 + 30 = 1030.
	b->ChargeProductionCost( SOLDIER, 1, food, ore, power );
	EXPECT_EQ( p->food, 970u );
	b->Enqueue( 1, SOLDIER, food, ore, power );
	b->Enqueue( 1, SOLDIER, food, ore, power );
	// Starts the head item, which takes its 2 population; the second item waits and holds none.
	b->GetQueue().Update( 100, 0 );
	ASSERT_EQ( p->populationUsed, 2u );
	// Refunded from the back, so that index 0 still means the busy unit in the call after it.
	b->RefundQueueItem( 1 );
	EXPECT_EQ( p->populationUsed, 2u ) << "a waiting unit holds no population";
	b->RefundQueueItem( 0 );
	EXPECT_EQ( p->populationUsed, 0u );
	EXPECT_EQ( p->food, 1030u );
}

// An upgrade shows the target at once, counts for the earlier type only, reverts on cancel and moves capacity on finish.
TEST_F( Queue, UpgradeStartCancelFinish ) {
	Player	 *p = g_PlayerManager.GetPlayer( 0 );
	Building *b = Create( BARRACKS, 0, 1 );
	// Set after the creation to the 10 that this one barracks accounts for, so the capacity checks
	// below start from a known sum.
	p->SetPopulationCapacity( 10 );
	b->SetHitPoints( 500.0f );
	ASSERT_TRUE( b->Enqueue( 3, UPGRADED, 0, 0, 0 ) );
	// The start already changes the type shown, but neither the capacity nor the type the player
	// counts as owning, so an unfinished upgrade cannot satisfy a requirement for the new type.
	b->GetQueue().Update( 1000, 0 );
	EXPECT_EQ( b->GetType(), UPGRADED );
	EXPECT_TRUE( b->IsUpgrading() );
	EXPECT_EQ( p->rawPopulationCapacity, 10u );
	EXPECT_TRUE( g_BuildingManager.PlayerHasBuildingOfType( 0, BARRACKS ) );
	EXPECT_FALSE( g_BuildingManager.PlayerHasBuildingOfType( 0, UPGRADED ) );

	// Cancelling the running item has to put the earlier type back; capacity was not moved at the
	// start, so there is none to return.
	b->GetQueue().RemoveItem( 0, 0, false );
	EXPECT_EQ( b->GetType(), BARRACKS );
	EXPECT_FALSE( b->IsUpgrading() );
	EXPECT_EQ( p->rawPopulationCapacity, 10u );

	ASSERT_TRUE( b->Enqueue( 3, UPGRADED, 0, 0, 0 ) );
	b->GetQueue().Update( 2000, 0 );
	// Past 2000 + 2000 the upgrade finishes and capacity moves: 10 - 10 + 30 = 30. The health
	// fraction is kept, so 500 of 1000 becomes 1000 of 2000.
	EXPECT_TRUE( b->GetQueue().Update( 4001, 0 ) );
	EXPECT_EQ( b->GetType(), UPGRADED );
	EXPECT_EQ( p->rawPopulationCapacity, 30u );
	EXPECT_FLOAT_EQ( b->GetHitPoints(), 1000.0f ) << "half of the new maximum";
	// Once finished, the building counts for the earlier type as well as the new one, so
	// requirements met by the barracks stay met.
	EXPECT_TRUE( g_BuildingManager.PlayerHasBuildingOfType( 0, BARRACKS ) );
	EXPECT_TRUE( g_BuildingManager.PlayerHasBuildingOfType( 0, UPGRADED ) );
}

// Removing index 3 of 5 keeps the order of the rest and clears the freed slot.
TEST_F( Queue, RemoveMiddleItem ) {
	Building	 *b = Create( BARRACKS, 0, 1 );
	// The ids after the removal are 1, 2, 3, 1: the last item moves from index 4 to 3. The
	// repeated 1 is allowed, as the queue does not refuse duplicates.
	const int32_t ids[] = { 1, 2, 3, 4, 1 };
	for ( int32_t id : ids ) {
		b->Enqueue( 2, id, 0, 0, 0 );
	}
	b->GetQueue().RemoveItem( 3, 0, false );
	EXPECT_EQ( b->GetQueueLength(), 4u );
	EXPECT_EQ( b->GetQueueItemType( 3 ), 1 );
	EXPECT_EQ( b->GetQueueItemType( 2 ), 3 );
	// An empty slot reads as kind 0 and id -1, and asking for an index past the length is answered
	// with these.
	EXPECT_EQ( b->GetQueueItemKind( 4 ), 0u );
	EXPECT_EQ( b->GetQueueItemType( 4 ), -1 );
}

// Appending is capped at four after pruning points of dead units; a plain set leaves one.
TEST_F( GatherPoints, AppendPruneReplace ) {
	Building *b = Create( BARRACKS, 0, 1 );
	Unit	 *followed = CreateUnit( SOLDIER, 0 );
	for ( int32_t i = 0; i < 3; i++ ) {
		b->AddGatherPoint( Q_Vector( 10.0f + static_cast<float>( i ), 10.0f, 0.0f ), 0xFFFFFFFFu, false, false, true );
	}
	// The handle makes this point follow the unit. It is the fourth point, so the append after it
	// is dropped and the count stays at 4.
	b->AddGatherPoint( Q_Vector(), followed->GetObjectHandle().word, false, false, true );
	b->AddGatherPoint( Q_Vector( 90.0f, 90.0f, 0.0f ), 0xFFFFFFFFu, false, false, true );
	EXPECT_EQ( b->GetGatherPointCount(), 4 );
	Q_Vector p;
	EXPECT_TRUE( b->GetGatherPointPosition( 3, p ) );
	// The followed unit's point dies with it. The next append prunes that point first, which
	// leaves three, and so the new one fits at index 3, where x = 90 proves it was taken.
	g_UnitManager.DeleteUnit( followed );
	b->AddGatherPoint( Q_Vector( 90.0f, 90.0f, 0.0f ), 0xFFFFFFFFu, false, false, true );
	ASSERT_EQ( b->GetGatherPointCount(), 4 );
	ASSERT_TRUE( b->GetGatherPointPosition( 3, p ) );
	EXPECT_EQ( p.x, 90.0f );
	b->AddGatherPoint( Q_Vector( 5.0f, 5.0f, 0.0f ), 0xFFFFFFFFu, false, false, false );
	EXPECT_EQ( b->GetGatherPointCount(), 1 );
	Building *hall = Create( HALL, 0, 1, 80.0f, 20.0f );
	hall->AddGatherPoint( Q_Vector( 5.0f, 5.0f, 0.0f ), 0xFFFFFFFFu, false, false, false );
	EXPECT_EQ( hall->GetGatherPointCount(), 0 ) << "a type without gather points keeps none";
}

// A point with a coordinate that is not a finite number changes nothing, a followed unit's point included; one far
// off the ground is kept within one ground's size of it, as an order's point is.
TEST_F( GatherPoints, APointIsTakenAsAnOrdersPointIs ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.CreateVertices( 1.0f, 100.0f, 100.0f ) );
	// The global points to a local of this test, so it has to be cleared again before the terrain
	// goes out of scope.
	g_LevelTerrain = &terrain;
	Building   *b = Create( BARRACKS, 0, 1 );
	Unit	   *followed = CreateUnit( SOLDIER, 0 );
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// The point that must survive each refused call below, unchanged in all three coordinates.
	b->AddGatherPoint( Q_Vector( 10.0f, 12.0f, 0.0f ), 0xFFFFFFFFu, false, false, false );
	struct Case {
		Q_Vector point;
		uint32_t target;
		bool	 append;
	};
	// Covers each coordinate, both NaN and infinity, and both modes. In replacing mode the check
	// has to come before the old points are dropped, or the refusal would leave the building with
	// none. The last row has a live unit to follow and is refused all the same.
	const Case refused[] = {
		{ Q_Vector( nan, 10.0f, 0.0f ), 0xFFFFFFFFu, false },
		{ Q_Vector( 10.0f, -inf, 0.0f ), 0xFFFFFFFFu, true },
		{ Q_Vector( 10.0f, 10.0f, nan ), 0xFFFFFFFFu, false },
		{ Q_Vector( inf, 10.0f, 0.0f ), followed->GetObjectHandle().word, false },
	};
	for ( const Case &c : refused ) {
		SCOPED_TRACE( c.point.x );
		b->AddGatherPoint( c.point, c.target, false, false, c.append );
		ASSERT_EQ( b->GetGatherPointCount(), 1 );
		Q_Vector p;
		ASSERT_TRUE( b->GetGatherPointPosition( 0, p ) );
		EXPECT_TRUE( p.x == 10.0f && p.y == 12.0f && p.z == 0.0f );
	}
	// The ground runs from 0 to 100, so one ground's size beyond it allows -100 to 200: x = 1e30
	// becomes 200 and y = -1e30 becomes -100.
	b->AddGatherPoint( Q_Vector( 1e30f, -1e30f, 0.0f ), 0xFFFFFFFFu, false, false, true );
	ASSERT_EQ( b->GetGatherPointCount(), 2 );
	Q_Vector far;
	ASSERT_TRUE( b->GetGatherPointPosition( 1, far ) );
	EXPECT_EQ( far.x, 200.0f );
	EXPECT_EQ( far.y, -100.0f );
	// Looking up a building at such a point, off the ground, has to answer null like an empty
	// spot.
	EXPECT_EQ( nullptr, g_BuildingManager.GetBuildingAtPoint( far.x, far.y ) );
	g_LevelTerrain = nullptr;
}

// A trained unit walks out, then takes the order of what lies at each point.
TEST_F( GatherPoints, TrainedUnitOrders ) {
	Building *barracks = Create( BARRACKS, 0, 1, 50.0f, 50.0f );
	Building *damaged = Create( HALL, 0, 1, 20.0f, 20.0f );
	// Half health gives the hall something to repair, which is why the worker below gets a
	// construction order there while the soldier merely moves.
	damaged->SetHitPoints( 500.0f );
	Create( FARM, 0, 1, 80.0f, 20.0f );
	Create( TOWER, 0, 1, 80.0f, 80.0f );
	Unit *leader = CreateUnit( SOLDIER, 0 );
	// The order after the exit depends on both the unit and what stands at the point. With follow
	// set the point is left at its default, because the leader's handle decides and the new unit
	// guards it.
	struct Case {
		int32_t				 unitType;
		Q_Vector			 point;
		bool				 follow;
		std::vector<int32_t> orders;
	} cases[] = {
		{ WORKER, Q_Vector( 20.0f, 20.0f, 0.0f ), false, { UNITORDER_EXIT_BUILDING, UNITORDER_CONSTRUCT_BUILDING, UNITORDER_IDLE } },
		{ SOLDIER, Q_Vector( 20.0f, 20.0f, 0.0f ), false, { UNITORDER_EXIT_BUILDING, UNITORDER_MOVE, UNITORDER_IDLE } },
		{ WORKER, Q_Vector( 80.0f, 20.0f, 0.0f ), false, { UNITORDER_EXIT_BUILDING, UNITORDER_HARVEST, UNITORDER_IDLE } },
		{ SOLDIER, Q_Vector( 80.0f, 80.0f, 0.0f ), false, { UNITORDER_EXIT_BUILDING, UNITORDER_GARRISON_BUILDING, UNITORDER_IDLE } },
		{ SOLDIER, Q_Vector(), true, { UNITORDER_EXIT_BUILDING, UNITORDER_GUARD_TARGET, UNITORDER_IDLE } },
	};
	for ( const Case &c : cases ) {
		// The last argument is false, so each case replaces the point of the one before and the
		// unit sees a single target.
		barracks->AddGatherPoint( c.point, c.follow ? leader->GetObjectHandle().word : 0xFFFFFFFFu, false, false, false );
		const uint32_t before = g_UnitManager.GetActiveUnits().count;
		// Calls the completion directly with an item made by hand, which leaves out the queue, its
		// timing and its costs.
		ProductionItem item;
		item.kind = 1;
		item.id = c.unitType;
		barracks->OnProductionComplete( item );
		ASSERT_EQ( g_UnitManager.GetActiveUnits().count, before + 1 );
		// New units join at the tail of the active list, so this is the one just made.
		Unit *made = g_UnitManager.GetActiveUnits().tail;
		ASSERT_NE( made, nullptr );
		EXPECT_EQ( made->GetUnitType(), c.unitType );
		EXPECT_EQ( Orders( made ), c.orders ) << c.unitType << " at " << c.point.x << "," << c.point.y;
	}
}

// The whole path: a queued unit trains through the building pass, comes out of the door and walks out.
TEST_F( GatherPoints, TrainedUnitWalksOut ) {
	Building *barracks = Create( BARRACKS, 0, 1, 50.0f, 50.0f );
	// The fourth argument asks for running; it shows up as the run flag of the move order checked
	// at the end.
	barracks->AddGatherPoint( Q_Vector( 70.0f, 50.0f, 0.0f ), 0xFFFFFFFFu, false, true, false );
	ASSERT_TRUE( barracks->Enqueue( 1, SOLDIER, 0, 0, 0 ) );
	// Starts the soldier at 100. The pass at 5100 is exactly 5000 ms later and not yet enough, so
	// the unit appears with the one at 5200, which is also noted as the last production time.
	g_BuildingManager.Update( 100 );
	EXPECT_EQ( barracks->GetRequestedWorkState(), Building::WORK_TRAINING );
	g_BuildingManager.Update( 5100 );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 0u );
	g_BuildingManager.Update( 5200 );
	ASSERT_EQ( g_UnitManager.GetActiveUnits().count, 1u );
	EXPECT_EQ( barracks->lastProductionTime, 5200u );
	Unit	*u = g_UnitManager.GetActiveUnits().tail;
	Q_Vector door;
	barracks->GetDoorPosition( door );
	EXPECT_FLOAT_EQ( u->position.x, door.x );
	EXPECT_FLOAT_EQ( u->position.y, door.y );
	EXPECT_EQ( Orders( u ), ( std::vector<int32_t>{ UNITORDER_EXIT_BUILDING, UNITORDER_MOVE, UNITORDER_IDLE } ) );
	// The head is the exit order, so its successor is the move to the gather point.
	UnitOrder *move = GetUnitState( u )->orders.GetHeadNode()->next->data;
	EXPECT_FLOAT_EQ( move->GetDataX(), 70.0f );
	EXPECT_TRUE( move->run );
	EXPECT_EQ( barracks->GetQueueLength(), 0u );
}

namespace {

// Written by the service lambdas of the tests below. They keep their values from one test to the
// next, so each test resets what it uses.
std::vector<uint8_t> g_SyncBytes;
int32_t				 g_ResourceObjects = 0;
int32_t				 g_ClearPositions = 0;
Building			*g_Selected = nullptr;
bool				 g_Shift = false;

using Queries = Production;
using LevelRecords = Production;
using Picks = Production;

// Describes a building for the level loader: kind 1, unnamed, with health in percent. Fields not
// set here keep the defaults of LevelPlacedRecord, and tests change the odd one afterwards.
LevelPlacedRecord Record( int32_t type, int32_t player, float x, float y, uint32_t health ) {
	LevelPlacedRecord r;
	r.kind = 1;
	r.type = type;
	r.player = player;
	r.position = Q_Vector( x, y, 0.0f, 1.0f );
	r.healthPercent = health;
	r.nameIndex = -1;
	return r;
}

} // namespace

// The burning walk cycles through the player's list; with nothing burning it answers null and the cursor moves on.
TEST_F( Queries, BurningWalk ) {
	Building *a = Create( HALL, 0, 1, 10.0f, 10.0f );
	Building *b = Create( HALL, 0, 1, 30.0f, 10.0f );
	Building *c = Create( HALL, 0, 1, 50.0f, 10.0f );
	// Asked before anything burns, so that both calls have to end after a full round of the list
	// instead of searching on.
	EXPECT_EQ( g_BuildingManager.GetFirstBurningBuilding( 0 ), nullptr );
	EXPECT_EQ( g_BuildingManager.GetNextBurningBuilding( 0 ), nullptr );
	b->SetFireValue( 5.0f, -1 );
	c->SetFireValue( 5.0f, -1 );
	EXPECT_EQ( g_BuildingManager.GetFirstBurningBuilding( 0 ), b );
	std::vector<Building *> walk;
	for ( int32_t i = 0; i < 4; i++ ) {
		walk.push_back( g_BuildingManager.GetNextBurningBuilding( 0 ) );
	}
	// Continues after b, passes the unburnt a on the way round and comes back to b, so a caller
	// that loops until null would not stop while a building burns.
	EXPECT_EQ( walk, ( std::vector<Building *>{ c, b, c, b } ) );
	(void)a;
}

// Point and nearest queries: the dead are skipped at a point but not by the nearest search; owner and type filter.
TEST_F( Queries, PointAndNearest ) {
	// Seen from ( 28, 20 ) this hall is 2 away and the tower 8, both within the radius of 15.
	// Asking for TOWER therefore has to pass over the nearer hall.
	Building *near = Create( HALL, 0, 1, 30.0f, 20.0f );
	Building *far = Create( TOWER, 0, 1, 20.0f, 20.0f );
	Create( HALL, 1, 1, 29.0f, 30.0f );
	EXPECT_EQ( g_BuildingManager.GetBuildingAtPoint( 30.5f, 20.5f ), near );
	EXPECT_EQ( g_BuildingManager.GetBuildingAtPoint( 60.0f, 60.0f ), nullptr );
	EXPECT_EQ( g_BuildingManager.FindNearestBuilding( 0, -1, Q_Vector( 28.0f, 20.0f, 0.0f ), 15.0f ), near );
	EXPECT_EQ( g_BuildingManager.FindNearestBuilding( 0, TOWER, Q_Vector( 28.0f, 20.0f, 0.0f ), 15.0f ), far );
	EXPECT_EQ( g_BuildingManager.FindNearestBuilding( 0, -1, Q_Vector( 80.0f, 80.0f, 0.0f ), 5.0f ), nullptr );
	// The same two queries on the destroyed hall now differ. A caller of the nearest search has to
	// check for itself whether the result still stands.
	near->Kill();
	EXPECT_EQ( g_BuildingManager.GetBuildingAtPoint( 30.5f, 20.5f ), nullptr );
	EXPECT_EQ( g_BuildingManager.FindNearestBuilding( 0, -1, Q_Vector( 28.0f, 20.0f, 0.0f ), 15.0f ), near );
}

// Defeat destroys every building of the player through the normal path; null and dead buildings change nothing.
TEST_F( Queries, DestroyPlayerBuildingsAndRefusedChanges ) {
	Building *mine = Create( HALL, 0, 1, 10.0f, 10.0f );
	Building *site = Create( HALL, 0, 0, 30.0f, 10.0f );
	Building *theirs = Create( HALL, 1, 1, 50.0f, 10.0f );
	g_BuildingManager.DestroyPlayerBuildings( 0 );
	EXPECT_TRUE( mine->IsDestroyed() );
	EXPECT_TRUE( site->IsDestroyed() );
	EXPECT_TRUE( theirs->IsComplete() );
	EXPECT_EQ( g_BuildingManager.ChangeBuilding( nullptr, BIG, 0, false ), nullptr );
	// This building was destroyed just above, which is reason enough to refuse; the two calls on
	// player 1's living hall fail for a bad type and a bad owner.
	EXPECT_EQ( g_BuildingManager.ChangeBuilding( mine, BIG, 0, false ), nullptr );
	EXPECT_EQ( mine->GetType(), HALL );
	EXPECT_EQ( g_BuildingManager.ChangeBuilding( theirs, 42, 0, false ), nullptr );
	EXPECT_EQ( g_BuildingManager.ChangeBuilding( theirs, BIG, 10, false ), nullptr );
	EXPECT_EQ( theirs->GetOwner(), 1 );
}

// Destruction refunds every item of the real queue, the busy unit's population too, and empties it.
TEST_F( Queries, DestructionRefundsTheQueue ) {
	unitTypes[SOLDIER].field34 = 3;
	Player	 *p = g_PlayerManager.GetPlayer( 0 );
	Building *b = Create( BARRACKS, 0, 1 );
	// Queued with 30 food each but not charged, so the refund shows as a plain gain: 1000 + 30 +
	// 30 = 1060.
	b->Enqueue( 1, SOLDIER, 30, 0, 0 );
	b->Enqueue( 1, SOLDIER, 30, 0, 0 );
	b->GetQueue().Update( 100, 0 );
	ASSERT_EQ( p->populationUsed, 3u );
	b->Kill();
	EXPECT_EQ( p->food, 1060u );
	EXPECT_EQ( p->populationUsed, 0u );
	EXPECT_EQ( b->GetQueueLength(), 0u );
}

// Sync bytes: each building's 4 hit-point bytes, only on turns 20 modulo 40 of a checking networked game.
TEST_F( Queries, SyncData ) {
	Create( HALL, 0, 1, 10.0f, 10.0f );
	Create( HALL, 1, 1, 30.0f, 10.0f );
	g_SyncDataSink = []( const void *bytes, uint32_t n ) {
		g_SyncBytes.insert( g_SyncBytes.end(), static_cast<const uint8_t *>( bytes ), static_cast<const uint8_t *>( bytes ) + n );
	};
	// Two buildings give 8 bytes. Turns 20 and 60 both leave 20 modulo 40; the other rows each
	// break one condition: the turn, the checking or the mode, where 0 sends nothing.
	struct Case {
		uint32_t turn;
		bool	 checking;
		int32_t	 mode;
		size_t	 bytes;
	} cases[] = { { 20, true, 1, 8 }, { 60, true, 2, 8 }, { 21, true, 1, 0 }, { 20, false, 1, 0 }, { 20, true, 0, 0 } };
	for ( const Case &c : cases ) {
		g_SyncBytes.clear();
		g_BuildingManager.AppendSyncData( c.turn, c.checking, c.mode );
		EXPECT_EQ( g_SyncBytes.size(), c.bytes ) << c.turn << " " << c.checking << " " << c.mode;
	}
	// The sink is global and would go on collecting in later tests.
	g_SyncDataSink = nullptr;
}

// The state hash follows the queue and the lists, not the frame's visible slots or fade step.
TEST_F( Queries, StateHashCoversTheQueue ) {
	Building *b = Create( BARRACKS, 0, 1 );
	auto	  hash = [] {
		 StateHash h;
		 g_BuildingManager.AddToStateHash( h );
		 return h.Get();
	};
	const uint64_t start = hash();
	// What is on screen can differ between the machines of a networked game, so it must not enter
	// a hash that they compare.
	g_BuildingManager.MarkVisible( b );
	g_BuildingManager.UpdateFrame( 500 );
	EXPECT_EQ( hash(), start );
	b->Enqueue( 1, SOLDIER, 5, 0, 0 );
	const uint64_t queued = hash();
	EXPECT_NE( queued, start );
	// Starting the item changes the hash once more, though the queue still holds the same single
	// item.
	b->GetQueue().Update( 100, 0 );
	EXPECT_NE( hash(), queued );
}

// A researched technique goes to the owner; a first gather point no spot can be found for leaves the unit
// to step clear, with its exit walk only.
TEST_F( Queries, TechniqueAndUnreachablePoint ) {
	Building	  *b = Create( BARRACKS, 0, 1 );
	ProductionItem technique;
	technique.kind = 2;
	technique.id = 4;
	b->OnProductionComplete( technique );
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 0 )->HasTechnique( 4 ) );

	// Fails for any point, which stands for a gather point that is blocked all round.
	g_BuildingServices.findClearPosition = []( const Unit *, const Q_Vector &, float, Q_Vector & ) { return false; };
	g_BuildingServices.ensureClearPosition = []( Unit * ) { g_ClearPositions++; };
	g_ClearPositions = 0;
	b->AddGatherPoint( Q_Vector( 90.0f, 90.0f, 0.0f ), 0xFFFFFFFFu, false, false, false );
	ProductionItem unit;
	unit.kind = 1;
	unit.id = SOLDIER;
	b->OnProductionComplete( unit );
	Unit *u = g_UnitManager.GetActiveUnits().tail;
	ASSERT_NE( u, nullptr );
	// The fallback runs once for the new unit, in place of the move order that is missing from the
	// list below.
	EXPECT_EQ( g_ClearPositions, 1 );
	EXPECT_EQ( Orders( u ), ( std::vector<int32_t>{ UNITORDER_EXIT_BUILDING, UNITORDER_IDLE } ) );
}

// Level records: refused types and owners are skipped, health is clamped to 100 percent, the rotation is
// x then y then z, and a record the full pool refuses makes no resource object.
TEST_F( LevelRecords, CreateLevelBuildings ) {
	// Gives the farm a resource object. The service counts the requests and answers null, so the
	// loader must also cope with getting none back.
	buildingTypes[FARM].field69 = 7;
	g_ResourceObjects = 0;
	g_BuildingServices.createResourceObject = []( int32_t, int32_t, const Q_Vector &, const Q_Quaternion & ) -> Object * {
		g_ResourceObjects++;
		return nullptr;
	};
	// The first is refused for its type and the second for its owner. The halls load at 1000 hit
	// points, clamped from 150 percent, and at 500. With the farm, three of the six records become
	// buildings.
	std::vector<LevelPlacedRecord> records = { Record( 42, 0, 10.0f, 10.0f, 100 ), Record( HALL, 10, 10.0f, 10.0f, 100 ),
											   Record( HALL, 0, 20.0f, 20.0f, 150 ), Record( HALL, 1, 40.0f, 20.0f, 50 ),
											   Record( FARM, 0, 60.0f, 60.0f, 100 ) };
	// Degrees: a quarter turn about z gives a quaternion whose w and z are both the cosine of 45
	// degrees, 0.7071.
	records[2].rotation[2] = 90.0f;
	records[3].fireValue = 7;
	LevelPlacedRecord object = Record( HALL, 0, 80.0f, 80.0f, 100 );
	// Kind 2 is not a building, so the loader has to pass over it even though the rest of the
	// record would be valid.
	object.kind = 2;
	records.push_back( object );
	const uint32_t before = g_PlayerManager.GetPlayer( 0 )->rawPopulationCapacity;
	g_BuildingManager.CreateLevelBuildings( records.data(), static_cast<uint32_t>( records.size() ), 3 );
	EXPECT_EQ( g_BuildingManager.CountLive(), 3u );
	EXPECT_EQ( g_ResourceObjects, 1 );
	Building *full = g_BuildingManager.GetBuildingAtPoint( 20.0f, 20.0f );
	ASSERT_NE( full, nullptr );
	EXPECT_FLOAT_EQ( full->GetHitPoints(), 1000.0f );
	EXPECT_NEAR( full->orientation.w, 0.70710677f, 1e-5f );
	EXPECT_NEAR( full->orientation.z, 0.70710677f, 1e-5f );
	Building *half = g_BuildingManager.GetBuildingAtPoint( 40.0f, 20.0f );
	ASSERT_NE( half, nullptr );
	EXPECT_FLOAT_EQ( half->GetHitPoints(), 500.0f );
	EXPECT_FLOAT_EQ( half->GetFireValue(), 7.0f );
	// Unlike Create, the loader grants capacity itself: 10 for the hall and 10 for the farm of
	// player 0.
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->rawPopulationCapacity, before + 20u );

	g_BuildingManager.CreateLevelBuildings( records.data(), static_cast<uint32_t>( records.size() ), 2 );
	EXPECT_EQ( g_ResourceObjects, 1 ) << "game type 2 makes none";
	// Uses up the rest of the pool, so that the farm record loaded next, in a game type that would
	// make its resource object, fails for want of a slot.
	while ( g_BuildingManager.CountFree() != 0 ) {
		ASSERT_NE( Create( HALL, 1, 1, 5.0f, 5.0f ), nullptr );
	}
	g_BuildingManager.CreateLevelBuildings( records.data() + 4, 1, 3 );
	EXPECT_EQ( g_ResourceObjects, 1 ) << "no building, no resource object";
}

// Picks test the visible buildings only; a click selects the first hit, Shift keeps a selection.
TEST_F( Picks, SelectAndHover ) {
	g_Selected = nullptr;
	g_Shift = false;
	g_BuildingServices.getSelectedBuilding = [] { return g_Selected; };
	g_BuildingServices.setSelectedBuilding = []( Building *b ) {
		g_Selected = b;
		b->SetSelected();
	};
	g_BuildingServices.clearSelectedBuilding = []( Building *b ) {
		b->ClearSelected();
		g_Selected = nullptr;
	};
	g_BuildingServices.setHoverBuilding = []( Building *b ) { b->SetHovered(); };
	g_BuildingServices.clearHoverBuilding = []( Building *b ) { b->ClearHovered(); };
	g_BuildingServices.isShiftHeld = [] { return g_Shift; };
	Building *hidden = Create( HALL, 0, 1, 30.0f, 30.0f );
	Building *shown = Create( HALL, 0, 1, 30.0f, 60.0f );
	// Only one of the two halls is marked, so a ray that goes straight through the other must
	// still find nothing.
	g_BuildingManager.ClearVisibleSlots();
	g_BuildingManager.MarkVisible( shown );
	const Q_Ray atHidden( Q_Vector( 30.0f, 30.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	const Q_Ray atShown( Q_Vector( 30.0f, 60.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	EXPECT_EQ( g_BuildingManager.PickBuilding( atHidden, false ), nullptr );
	EXPECT_EQ( g_BuildingManager.PickBuilding( atShown, false ), shown );
	g_BuildingManager.UpdateHoverBuilding( atShown );
	EXPECT_TRUE( shown->IsHovered() );
	// Pointing at something that cannot be picked ends the hover of the previous building.
	g_BuildingManager.UpdateHoverBuilding( atHidden );
	EXPECT_FALSE( shown->IsHovered() );
	g_BuildingManager.SelectBuildingAtRay( atShown );
	EXPECT_EQ( g_Selected, shown );
	g_Shift = true;
	g_BuildingManager.SelectBuildingAtRay( atHidden );
	EXPECT_EQ( g_Selected, shown ) << "Shift keeps the selection";
	g_Shift = false;
	// The same miss without Shift clears the selection.
	g_BuildingManager.SelectBuildingAtRay( atHidden );
	EXPECT_EQ( g_Selected, nullptr );
	EXPECT_FALSE( hidden->IsSelected() );
}

// The highlight of a visible building rises by the frame time over 250 ms while selected and falls back after.
TEST_F( Picks, HighlightFollowsTheFrameTime ) {
	Building *b = Create( HALL, 0, 1 );
	g_BuildingManager.MarkVisible( b );
	// Gives the highlight a frame time to count from; without it the first step below would not be
	// 125 ms.
	g_BuildingManager.UpdateFrame( 1000 );
	b->SetSelected();
	// Steps of 125 ms move the highlight by 125 / 250 = 0.5. The steps of 375 ms would move it by
	// 1.5 and show that it stops at 1 and at 0.
	const struct {
		uint32_t frame;
		bool	 selected;
		float	 highlight;
	} frames[] = { { 1125, true, 0.5f }, { 1500, true, 1.0f }, { 1625, false, 0.5f }, { 2000, false, 0.0f } };
	for ( const auto &f : frames ) {
		if ( !f.selected ) {
			b->ClearSelected();
		}
		g_BuildingManager.UpdateFrame( f.frame );
		EXPECT_FLOAT_EQ( b->highlight, f.highlight ) << f.frame;
	}
}

// Loading takes a free slot by its handle only; computer limits count complete and in-progress buildings,
// compared unsigned, and other slots have none.
TEST_F( Queries, TakeSlotAndComputerLimits ) {
	// A free slot already has a handle, which is how a loaded game can put a building back into
	// the slot it had.
	const ObjectHandle freeHandle = g_BuildingManager.GetBuilding( 3 )->GetHandle();
	Building		  *taken = g_BuildingManager.TakeSlot( freeHandle );
	ASSERT_EQ( taken, g_BuildingManager.GetBuilding( 3 ) );
	EXPECT_EQ( g_BuildingManager.CountLive(), 1u );
	EXPECT_EQ( g_BuildingManager.TakeSlot( freeHandle ), nullptr ) << "no longer free";
	EXPECT_EQ( g_BuildingManager.CountFree(), BuildingManager::POOL_SIZE - 1 );

	g_PlayerManager.GetPlayer( 1 )->computer = true;
	EXPECT_EQ( g_BuildingManager.GetAIBuildingLimit( 0, HALL ), BuildingManager::NO_LIMIT );
	// With no hall yet the player is below 2. One complete hall and one site make 2, which is no
	// longer below the limit.
	g_BuildingManager.SetAIBuildingLimit( 1, HALL, 2 );
	EXPECT_TRUE( g_BuildingManager.MayAIBuild( 1, HALL ) );
	Create( HALL, 1, 1, 10.0f, 10.0f );
	Create( HALL, 1, 0, 30.0f, 10.0f );
	EXPECT_FALSE( g_BuildingManager.MayAIBuild( 1, HALL ) ) << "one complete and one in progress";
	g_BuildingManager.SetAIBuildingLimit( 1, HALL, BuildingManager::NO_LIMIT );
	EXPECT_TRUE( g_BuildingManager.MayAIBuild( 1, HALL ) );
}

namespace {

// Map objects and their types set up, for the site clearing of a new building.
class SiteClearing : public BuildingFixture {
protected:
	static constexpr int32_t TREE = 30;
	static constexpr int32_t BUSH = 31;
	static constexpr int32_t ROCK = 32;

	// The types are defined last; the objects that use them are made by the tests through Place.
	void SetUp() override {
		BuildingFixture::SetUp();
		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		ObjectTypeValues tree = MakeObjectTypeValues();
		tree.proximityCategory = 0;
		tree.clearedByBuildings = true;
		DefineObjectType( TREE, &tree );
		// Copies the tree and adds a resource, so the resource alone explains why a building
		// leaves it standing. The rock likewise differs in one flag.
		ObjectTypeValues bush = tree;
		bush.resourceKind = 0;
		DefineObjectType( BUSH, &bush );
		ObjectTypeValues rock = tree;
		rock.clearedByBuildings = false;
		DefineObjectType( ROCK, &rock );
	}
	// Buildings and objects go while the indexes and object types they belong to still exist.
	void TearDown() override {
		g_BuildingManager.Kill();
		g_ObjectManager.Kill();
		ReleaseSpatialIndexes();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		BuildingFixture::TearDown();
	}
	// Makes an object with a known box. The index is told after the extents change, since site
	// clearing would otherwise search with the old box. Null on failure, which the caller checks.
	static Object *Place( int32_t type, float x, float y ) {
		Object *o = g_ObjectManager.CreateObject( type, 9, Q_Vector( x, y, 0.0f ), Q_Quaternion() );
		if ( o != nullptr ) {
			o->extents = Q_Vector( 0.5f, 0.5f, 1.0f );
			o->GetProximityIndex()->Update( o );
		}
		return o;
	}
};

} // namespace

// Only clear-on-build objects without resources whose box meets the footprint are killed.
TEST_F( SiteClearing, NewBuildingClearsItsFootprint ) {
	// The tree, bush and rock all touch the footprint, so only their types tell them apart; the
	// other tree stands 8 away and is spared by its place alone.
	Object *inside = Place( TREE, 51.0f, 51.0f );
	Object *outside = Place( TREE, 58.0f, 50.0f );
	Object *bush = Place( BUSH, 49.0f, 49.0f );
	Object *rock = Place( ROCK, 50.0f, 52.0f );
	ASSERT_TRUE( inside && outside && bush && rock );
	// Made as a site still to be built, so the ground is cleared when building begins and not on
	// completion.
	ASSERT_NE( Create( HALL, 0, 0 ), nullptr ); // footprint 2 x 3 at ( 50, 50 )
	EXPECT_TRUE( inside->IsDead() );
	EXPECT_FALSE( outside->IsDead() );
	EXPECT_FALSE( bush->IsDead() );
	EXPECT_FALSE( rock->IsDead() );
}
