// The computer player's think, request queue, attack plan and Armageddon, and its building planner, site search
// and build schedule over a world of the test's own.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "world/PlayerManager.h"

namespace {

// The fake world hands these two addresses out and ignores them when they come back. They point at
// no object, so they may be compared with null or each other but not dereferenced.
Unit *const WORKER = reinterpret_cast<Unit *>( 0x1000 );
Unit *const WARPOST_UNIT = reinterpret_cast<Unit *>( 0x2000 );

// A test sets the fields it needs before calling the player and reads the logs afterwards. By
// default a free worker exists but no site fits, so a test that wants a building placed must
// replace `fits` or `search`. The player argument is ignored throughout, so the one set of
// buildings and stock answers for every slot.
struct FakeWorld : ComputerWorld {
	// A map keeps references to its rows valid while others are inserted. Tests rely on this when
	// they hold the result of Type() and then register more types.
	std::map<int32_t, ComputerBuildingType>								 types;
	std::vector<ComputerBuildingView>									 buildings;
	ComputerStock														 stock;
	std::vector<int32_t>												 pending;
	int32_t																 workers = 3;
	int32_t																 buildersPlacing = 0;
	int32_t																 warpostPlacers = 0;
	bool																 haveWorker = true;
	bool																 haveWarpostUnit = true;
	std::function<bool( const PlacementRequest & )>						 fits = []( const PlacementRequest						&) { return false; };
	std::function<bool( const PlacementRequest &, ComputerObstacles & )> search = []( const PlacementRequest &, ComputerObstacles & ) {
		return false;
	};
	std::vector<ComputerObjectView> freeObjects, resources;
	// what the planner did
	std::vector<Q_Vector>			checked;
	int32_t							searches = 0;
	// Two entries per call, so one annulus search leaves a size of 2.
	std::vector<float>				around; // min, max of each annulus search
	std::vector<uint32_t>			upgraded;
	std::vector<int32_t>			constructed;
	Q_Vector						constructedAt;
	int32_t							warposts = 0;
	// Gets an entry for every builder lookup, even one that finds nobody, so its size tells how
	// often the planner got as far as looking for a builder.
	std::vector<bool>				builderUrgency;
	// Stays at -1 until SetStock is called, which tells "not written" from a written 0.
	int32_t							stockSets[3] = { -1, -1, -1 };

	// Null stands for an unregistered type. MakeRequest turns it into a refusal, so a type without
	// a row cannot be given a site.
	const ComputerBuildingType *GetBuildingType( int32_t type ) const override {
		auto it = types.find( type );
		return it != types.end() ? &it->second : nullptr;
	}
	void GetBuildings( int32_t, std::vector<ComputerBuildingView> &out ) const override { out = buildings; }
	bool GetStock( int32_t, ComputerStock &out ) const override {
		out = stock;
		return true;
	}
	// The values are logged without touching `stock`, so a top-up does not change what GetStock
	// reports later in the same test.
	void SetStock( int32_t, int32_t food, int32_t ore, int32_t power ) override {
		stockSets[0] = food;
		stockSets[1] = ore;
		stockSets[2] = power;
	}
	int32_t GetTechLevel( int32_t ) const override { return 5; }
	int32_t GetSide( int32_t ) const override { return 1; }
	bool	IsWorkerUnitType( int32_t t ) const override { return t == 7; }
	bool	IsBelowTypeLimit( int32_t, int32_t ) const override { return true; }
	void	GetPendingConstructions( int32_t, std::vector<int32_t> &out ) const override { out = pending; }
	int32_t CountBuildersForType( int32_t, int32_t ) const override { return 0; }
	int32_t CountBuildersPlacing( int32_t ) const override { return buildersPlacing; }
	int32_t CountWarpostPlacers( int32_t ) const override { return warpostPlacers; }
	int32_t CountWorkers( int32_t ) const override { return workers; }
	Unit   *FindFreeBuilder( int32_t, int32_t, const Q_Vector &, bool urgent ) const override {
		  // The interface makes this a const query, so the log has to be written through a cast.
		  // That is legal because the fixture's world is not itself a const object.
		  const_cast<FakeWorld *>( this )->builderUrgency.push_back( urgent );
		  return haveWorker ? WORKER : nullptr;
	}
	Unit *FindWarpostUnit( int32_t, int32_t, const Q_Vector & ) const override { return haveWarpostUnit ? WARPOST_UNIT : nullptr; }
	bool  IsEnemyNear( int32_t, const Q_Vector &, float ) const override { return false; }
	float GetTerrainHeight( float, float ) const override { return 2.0f; }
	bool  MakeRequest( int32_t type, const Q_Vector &position, PlacementRequest &out ) const override {
		 const ComputerBuildingType *row = GetBuildingType( type );
		 if ( row == nullptr ) {
			 return false;
		 }
		 out = PlacementRequest();
		 out.position = position;
		 // Every type gets the same footprint. Its x of 3 and z of 1 are what MakeSiteRequest
		 // squares to 3.5 by 3.5, the size behind the distances expected in the site tests.
		 out.footprint.extents = Q_Vector( 3.0f, 2.0f, 1.0f, 0.0f );
		 out.needsCorruptedLand = row->needsCorruptedLand ? 1 : 0;
		 out.siteObjectType = row->requiredObjectType;
		 return true;
	}
	bool CheckPlacement( int32_t, const PlacementRequest &request, ComputerObstacles & ) override {
		// Logged before the verdict, so refused positions appear too and tests can check the order
		// in which candidates were tried.
		checked.push_back( request.position );
		return fits( request );
	}
	bool FindPlacement( int32_t, const PlacementRequest &request, float, float, float, Q_Vector &position, float &rotation,
						ComputerObstacles &met ) override {
		searches++;
		// The result is cleared first, so an obstacle reported by an earlier search cannot leak
		// into this one. The callback then fills in only what it wants to report.
		met = ComputerObstacles();
		// The callback cannot move the site: a successful search places the building exactly where
		// it was requested, at the requested angle.
		position = request.position;
		rotation = request.angle;
		return search( request, met );
	}
	bool FindPlacementAround( int32_t, const PlacementRequest &request, float minRadius, float maxRadius, float, Q_Vector &position,
							  float &rotation ) override {
		around.push_back( minRadius );
		around.push_back( maxRadius );
		position = request.position;
		// Always succeeds at the inner edge of the annulus, along x, so a caller gets a position
		// that depends on the minimum radius alone.
		position.x += minRadius;
		rotation = 0.0f;
		return true;
	}
	// The type asked for is ignored, so a test must list only objects that suit the building it
	// requests.
	void GetFreeObjectsOfType( int32_t, std::vector<ComputerObjectView> &out ) const override { out = freeObjects; }
	void GetResourceObjects( std::vector<ComputerObjectView> &out ) const override { out = resources; }
	bool GetObjectPosition( uint32_t, Q_Vector & ) const override { return false; }
	bool QueueUpgrade( uint32_t building, int32_t ) override {
		// Logs which building was upgraded, not what it becomes.
		upgraded.push_back( building );
		return true;
	}
	bool IssueConstruction( Unit *, int32_t type, const Q_Vector &position, float ) override {
		constructed.push_back( type );
		constructedAt = position;
		return true;
	}
	bool IssueWarpost( Unit *, const Q_Vector &, float ) override {
		warposts++;
		return true;
	}
	// Adds the row or returns the existing one. A second call resets the six fields set here,
	// including `aiBuildable`, but keeps links such as `upgradesInto` and `prerequisites`. Unless
	// changed, a type costs 100 food and 50 ore and takes 10 seconds to build or 4 to upgrade.
	ComputerBuildingType &Type( int32_t t ) {
		ComputerBuildingType &row = types[t];
		row.side = 1;
		row.aiBuildable = true;
		row.buildTime = 10000;
		row.upgradeTime = 4000;
		row.food = 100;
		row.ore = 50;
		return row;
	}
	// The returned reference points into a vector, so it may dangle after the next Own(). Set its
	// fields first, or go through `buildings[i]`. Handles run from 500 by position and start again
	// after the list is cleared.
	ComputerBuildingView &Own( int32_t type, int32_t site = -1 ) {
		ComputerBuildingView b;
		b.handle = 500u + static_cast<uint32_t>( buildings.size() );
		b.type = type;
		b.site = site;
		buildings.push_back( b );
		return buildings.back();
	}
};

// Slot 0 is the player under test and the other three are its possible enemies. The match setup,
// the player manager and the installed world are globals, so SetUp fills them and TearDown puts
// them back for the next test.
class PlannerFixture : public ::testing::Test {
protected:
	void SetUp() override {
		g_GameOptions.gameType = 3;
		for ( int32_t s = 0; s < 4; s++ ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
			g_GameSetup.slots[s].takingPart = 1;
			// A team of its own for each slot, together with neutrality switched off below, leaves
			// the other slots open as attack targets.
			g_GameSetup.slots[s].team = s;
		}
		// Starts from an empty manager even if an earlier test left it initialised.
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( int32_t s = 0; s < 4; s++ ) {
			g_PlayerManager.SetPlayerActive( s, true );
			Player *p = g_PlayerManager.GetPlayer( s );
			p->present = true;
			// Slots stand at x = 0, 100, 200 and 300, so the nearest enemy of slot 0 is the active
			// one with the lowest number. The attack plan tests depend on this.
			p->startPosition = Q_Vector( 100.0f * static_cast<float>( s ), 0.0f, 0.0f, 1.0f );
			p->hasStartPosition = true;
			for ( int32_t q = 0; q < 4; q++ ) {
				p->SetNeutralOff( q );
			}
		}
		g_GameSetup.matchType = 0;
		world.stock.food = 1000;
		world.stock.ore = 1000;
		world.stock.powerLevels = 5;
		// Installed before the player is initialised, so that everything the player asks from then
		// on is answered by the fake.
		SetComputerWorld( &world );
		RegionSeed region;
		// Several tests pass this id 4 as the site of a request.
		region.id = 4;
		region.position = Q_Vector( 10.0f, 10.0f, 0.0f, 1.0f );
		region.area = 100.0f;
		ResourceSeed ore;
		ore.handle = 77;
		ore.position = Q_Vector( 20.0f, 10.0f, 0.0f, 1.0f );
		ore.startAmount = 500.0f;
		ASSERT_TRUE( player.InitWithSeeds( 0, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), { region }, { ore } ) );
		// The budget is worked out from the stock at the time of this call. A test that changes
		// the stock, the pending constructions or the queues has to call it again before checking
		// the result.
		player.UpdateBudget();
	}
	void TearDown() override {
		// The player is reset while the fake world and the player manager are still there, and the
		// world is detached before the fixture that owns it is destroyed.
		player.Reset();
		SetComputerWorld( nullptr );
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameSetup.matchType = 0;
		g_GameOptions.gameType = 0;
	}

	// The player started again on a row of regions 40 apart (ids 1, 2, ...) and no resources.
	bool InitWithRowOfRegions( size_t count ) {
		// SetUp has already initialised the player on its single region, so that state is dropped
		// first.
		player.Reset();
		std::vector<RegionSeed> seeds( count );
		for ( size_t i = 0; i < seeds.size(); i++ ) {
			// Ids start at 1 while GetRegion() counts from 0, so GetRegion( 0 ) is the region with
			// id 1, at x = 10, and GetRegion( 1 ) has id 2, at x = 50.
			seeds[i].id = static_cast<int32_t>( i + 1 );
			seeds[i].position = Q_Vector( 10.0f + 40.0f * static_cast<float>( i ), 10.0f, 0.0f, 1.0f );
			seeds[i].area = 100.0f;
		}
		return player.InitWithSeeds( 0, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), seeds, {} );
	}

	// Every player but slot 0 out of the game, then the given ones in.
	void Enemies( std::initializer_list<int32_t> slots ) {
		// Starts at 1 so that the player under test stays active.
		for ( int32_t s = 1; s < 4; s++ ) {
			g_PlayerManager.SetPlayerActive( s, false );
		}
		for ( int32_t s : slots ) {
			g_PlayerManager.SetPlayerActive( s, true );
		}
	}

	// Declared before the player and therefore destroyed after it, so the world outlives its user.
	FakeWorld	   world;
	ComputerPlayer player;
};

// ---- request queue ----

TEST_F( PlannerFixture, ASecondRequestOfOneTypeReplacesTheFirstOnlyWithAHigherPriority ) {
	// On a tie both priorities read 50, so only the reason can show which request survived: 0 for
	// the first, 1 for the second.
	const struct {
		float second;
		float kept;
	} cases[] = { { 60.0f, 60.0f }, { 50.0f, 50.0f }, { 40.0f, 50.0f } };
	for ( const auto &c : cases ) {
		player.ClearRequests();
		player.AddBuildingRequest( 3, 50.0f, -1, Q_Vector(), 0, -1, 0 );
		// At 70 this sorts ahead of the building request, which is why the checks below look at
		// index 1.
		player.AddUnitRequest( 3, 70.0f, -1, Q_Vector(), 0, -1, 0 ); // another kind, same type: its own entry
		player.AddBuildingRequest( 3, c.second, -1, Q_Vector(), 1, -1, 0 );
		ASSERT_EQ( player.GetRequests().size(), 2u ) << c.second;
		EXPECT_EQ( player.GetRequests()[1].priority, c.kept ) << c.second;
		EXPECT_EQ( player.GetRequests()[1].reason, c.second > 50.0f ? 1 : 0 ) << c.second;
	}
}

TEST_F( PlannerFixture, TheQueueStaysSortedAndAFullQueueTakesOnlyAHigherPriority ) {
	for ( int32_t t = 0; t < 25; t++ ) {
		// Priorities run from 10 to 14 with five types on each. The order becomes 4, 9, 14, 19, 24
		// at priority 14, down to 0, 5, 10, 15, 20 at priority 10.
		player.AddUnitRequest( t, 10.0f + static_cast<float>( t % 5 ), -1, Q_Vector(), t, -1, 0 );
	}
	// Bound once and read after later additions, so the checks need GetRequests() to return the
	// live queue and not a copy.
	const std::vector<ProductionRequest> &q = player.GetRequests();
	ASSERT_EQ( q.size(), 25u );
	for ( size_t i = 1; i < q.size(); i++ ) {
		ASSERT_GE( q[i - 1].priority, q[i].priority );
		if ( q[i - 1].priority == q[i].priority ) {
			EXPECT_LT( q[i - 1].type, q[i].type ) << "equal priorities keep their order";
		}
	}
	player.AddUnitRequest( 40, 10.0f, -1, Q_Vector(), 0, -1, 0 );
	EXPECT_EQ( q.size(), 25u );
	EXPECT_EQ( q.back().type, 20 ) << "a 26th at the lowest priority is dropped";
	// 10.5 pushes out type 20 at the end and lands behind the four groups of five at 14 to 11, at
	// index 20. Types 0, 5, 10 and 15 follow it, which leaves 15 last.
	player.AddUnitRequest( 41, 10.5f, -1, Q_Vector(), 0, -1, 0 );
	EXPECT_EQ( q.size(), 25u );
	EXPECT_EQ( q.back().type, 15 ) << "a higher one replaces the last";
	EXPECT_EQ( q[20].type, 41 ) << "ahead of the lower ones";
	// At 99 either request would go to the front if it were accepted, so type 4 still being first
	// proves both refusals.
	player.AddUnitRequest( 80, 99.0f, -1, Q_Vector(), 0, -1, 0 );
	player.AddTechniqueRequest( -1, 99.0f, 0, -1, 0 );
	EXPECT_EQ( q.front().type, 4 ) << "unit types from 80 and negative techniques are refused";
}

TEST_F( PlannerFixture, AfterTheFirstRequestNotCarriedOutOnlyItsPriorityOrHigherIsTried ) {
	// With a row the type can be built, but the fake's default finds no site. The request at 90
	// therefore gets as far as a builder and fails, and the requests at 85 and 40 lie below it and
	// must be left alone.
	world.Type( 2 );
	player.AddBuildingRequest( 2, 90.0f, -1, Q_Vector(), 0, -1, 0 );
	player.AddUnitRequest( 5, 85.0f, -1, Q_Vector(), 0, -1, 0 );
	player.AddUnitRequest( 6, 40.0f, -1, Q_Vector(), 0, -1, 0 );
	player.ProcessRequests();
	ASSERT_EQ( world.builderUrgency.size(), 1u );
	EXPECT_TRUE( world.builderUrgency[0] ) << "90 is urgent";
	EXPECT_EQ( player.GetRequests().size(), 3u ) << "a building request stays queued";
}

// ---- attack plan ----

TEST_F( PlannerFixture, ThePlanTakesTheNearestEnemyThenTheFirstInSlotOrderAndStopsWithNone ) {
	Enemies( { 2, 3 } );
	// From this state the plan picks by distance: slot 2 at x = 200 comes before slot 3 at x =
	// 300.
	player.GetAttackPlan().state = AttackPlan::NO_TARGET;
	player.UpdateAttackPlan();
	EXPECT_EQ( player.GetAttackPlan().state, AttackPlan::ATTACK_PLAYER );
	EXPECT_EQ( player.GetAttackPlan().targetPlayer, 2 );

	// Repeated because one draw could give slot 2 by luck. The state is set again each round so
	// that every update makes a new choice.
	for ( int32_t draw = 0; draw < 20; draw++ ) {
		player.GetAttackPlan().state = AttackPlan::CHOOSE_ENEMY;
		player.UpdateAttackPlan();
		ASSERT_EQ( player.GetAttackPlan().targetPlayer, 2 ) << "two enemies: the last is never drawn";
	}
	// The slot stays active, so the plan has to notice the flag itself to give up this target.
	g_PlayerManager.GetPlayer( 2 )->eliminated = true;
	player.UpdateAttackPlan();
	EXPECT_EQ( player.GetAttackPlan().targetPlayer, 3 ) << "a defeated target: another enemy";
	Enemies( {} );
	player.UpdateAttackPlan();
	EXPECT_EQ( player.GetAttackPlan().state, AttackPlan::NO_ENEMY_LEFT );
	EXPECT_EQ( player.GetAttackPlan().targetPlayer, -1 );

	g_GameSetup.matchType = 3;
	player.UpdateAttackPlan();
	EXPECT_EQ( player.GetAttackPlan().state, 9 ) << "game type 3 without places held";
}

// ---- think ----

TEST_F( PlannerFixture, FreeTrainingTopsUpAtEveryThinkOnlyWhenSwitchedOn ) {
	player.Update( 100 );
	// Still -1: with the switch off, a think must not write the stock at all.
	EXPECT_EQ( world.stockSets[0], -1 );
	player.SetSwitch( SWITCH_FREE_TRAINING, true );
	player.Update( 500 );
	EXPECT_EQ( world.stockSets[0], 1000 );
	EXPECT_EQ( world.stockSets[1], 1000 );
	EXPECT_EQ( world.stockSets[2], 10 );
	EXPECT_TRUE( player.HasThought() );

	// the game's world caps the stock at the player's capacities
	SetComputerWorld( nullptr );
	// With no world installed, GetComputerWorld() falls back to the game's own, which writes to
	// the real Player record instead of the fake's log.
	Player *p = g_PlayerManager.GetPlayer( 0 );
	// Food is capped at 400 and the ore capacity of 2000 lets the full 1000 through, so one call
	// covers both sides of the limit. The power levels go from 10 down to 4.
	p->foodCapacity = 400;
	p->oreCapacity = 2000;
	// A global that TearDown does not restore, so it is saved here. The checks in between are
	// EXPECTs, which do not leave the test early, so the restore is reached even when one fails.
	const uint32_t most = g_PlayerConstants.maxPowerLevels;
	g_PlayerConstants.maxPowerLevels = 4;
	GetComputerWorld().SetStock( 0, 1000, 1000, 10 );
	EXPECT_EQ( p->food, 400u );
	EXPECT_EQ( p->ore, 1000u );
	EXPECT_EQ( p->powerLevels, 4u );
	g_PlayerConstants.maxPowerLevels = most;
	// Puts the fake back so that TearDown resets the player against the same world it was started
	// with.
	SetComputerWorld( &world );
}

TEST_F( PlannerFixture, TheBaseIsTheNearestRegionsCentreOnTheTerrain ) {
	player.LocateBase();
	EXPECT_FLOAT_EQ( player.GetBasePosition().x, 10.0f );
	// The region was seeded at height 0, so the 2 can only come from the fake's terrain height.
	EXPECT_FLOAT_EQ( player.GetBasePosition().z, 2.0f );
	ASSERT_NE( player.GetBaseLevelRegion(), nullptr );
	EXPECT_EQ( player.GetBaseLevelRegion()->id, 4 );
}

// The attack target is the first front reported; a later, different front only becomes the current threat,
// while the same front moving carries the target with it.
TEST_F( PlannerFixture, TheFirstFrontFixesTheAttackTargetAndOnlyItsMoveShiftsIt ) {
	ASSERT_TRUE( InitWithRowOfRegions( 3 ) );
	RegionMap  &map = player.GetRegionMap();
	RegionNode *a = map.GetRegion( 0 ), *b = map.GetRegion( 1 ), *c = map.GetRegion( 2 );
	ASSERT_TRUE( a != nullptr && b != nullptr && c != nullptr );
	struct Report {
		RegionNode *from, *to; // from null: a new front
		RegionNode *front, *current;
	};
	// The rows run in sequence on one player and each builds on the state the last one left, so
	// their order matters.
	const Report reports[] = {
		{ nullptr, a, a, a }, // the first front is the target
		{ nullptr, b, a, b }, // another front: the target stays
		{ a, c, c, c },		  // the target's front moved
		{ c, c, c, c },		  // no move
	};
	for ( const Report &r : reports ) {
		if ( r.from == nullptr ) {
			player.OnNewThreat( r.to );
		} else {
			player.OnThreatMoved( r.from, r.to );
		}
		EXPECT_EQ( player.GetFrontNode(), r.front ) << "report to region " << r.to->id;
		EXPECT_EQ( player.GetCurrentThreatNode(), r.current ) << "report to region " << r.to->id;
	}
}

// Each deployed party moves the target on to the front reported last, so the next party goes there; a plan that
// attacks a player keeps its target, any other plan starts again from the nearest enemy.
TEST_F( PlannerFixture, ADeployedPartyMovesTheTargetToTheLastFrontAndKeepsAPlayersPlan ) {
	ASSERT_TRUE( InitWithRowOfRegions( 2 ) );
	RegionNode *a = player.GetRegionMap().GetRegion( 0 ), *b = player.GetRegionMap().GetRegion( 1 );
	ASSERT_TRUE( a != nullptr && b != nullptr );
	Enemies( { 2, 3 } );
	// The first report fixes the front at `a` and the second only moves the current threat to `b`,
	// so the two differ before a party deploys.
	player.OnNewThreat( a );
	player.OnNewThreat( b );
	ASSERT_EQ( player.GetFrontNode(), a );

	struct Case {
		int32_t state, targetPlayer, siteId; // the plan when the party deploys
		int32_t wantState, wantTarget, wantSite;
	};
	const Case cases[] = {
		{ AttackPlan::ATTACK_PLAYER, 3, -1, AttackPlan::ATTACK_PLAYER, 3, -1 }, // kept
		{ AttackPlan::SECURE_SITE, -1, 7, AttackPlan::ATTACK_PLAYER, 2, -1 },	// reset: the nearest enemy
		{ AttackPlan::NO_ENEMY_LEFT, -1, -1, AttackPlan::ATTACK_PLAYER, 2, -1 },
	};
	for ( const Case &c : cases ) {
		// Reported again every round, because the deployment of the previous round has already
		// moved the front. This makes `b` the last report each time.
		player.OnNewThreat( a );
		player.OnNewThreat( b );
		// The reference is read again after the deployment, so the plan has to be changed in
		// place.
		AttackPlan &plan = player.GetAttackPlan();
		plan.state = c.state;
		plan.targetPlayer = c.targetPlayer;
		plan.siteId = c.siteId;
		player.OnWarPartyDeployed();
		EXPECT_EQ( player.GetFrontNode(), b ) << "plan state " << c.state;
		EXPECT_EQ( plan.state, c.wantState ) << "plan state " << c.state;
		EXPECT_EQ( plan.targetPlayer, c.wantTarget ) << "plan state " << c.state;
		EXPECT_EQ( plan.siteId, c.wantSite ) << "plan state " << c.state;
	}
}

TEST_F( PlannerFixture, ArmageddonRunsOnlyWithATargetOutsideGameTypeTwoAndEachLatchHolds ) {
	RegionNode *front = player.GetRegionMap().GetRegion( 0 );
	world.Type( 9 ).trainsWorkers = true;
	world.Own( 9 );
	world.types[10] = world.Type( 10 );
	world.types[10].dropOff = true;
	world.Own( 10 );
	player.CheckArmageddon();
	EXPECT_FALSE( player.IsArmageddonActive() ) << "no target region yet";
	// Gives the player the target region that the check requires before it looks at the economy.
	player.OnNewThreat( front );

	g_GameSetup.matchType = 2;
	// No workers and no buildings would be enough to trigger Armageddon, so only the match type
	// can hold it back here. Switching that alone back to 0 below lets it start.
	world.workers = 0;
	world.buildings.clear();
	player.CheckArmageddon();
	EXPECT_FALSE( player.IsArmageddonActive() ) << "never in game type 2";

	g_GameSetup.matchType = 0;
	player.CheckArmageddon();
	EXPECT_TRUE( player.IsOreExhausted() && player.IsFoodExhausted() && player.IsArmageddonActive() )
		<< "no workers, none coming and nothing to train them";
	EXPECT_EQ( player.GetAttackPlan().state, AttackPlan::ATTACK_PLAYER ) << "the plan starts again";

	// with workers and buildings the economy lives while the map holds ore or food; this map holds none
	player.SetLatches( false, false, false );
	// Workers, a trainer and a drop-off are all there again, so only the lack of resources is left
	// as a cause. The fake lists no resource objects, and the 500 ore seeded in SetUp does not
	// keep the economy alive.
	world.workers = 3;
	world.Own( 9 );
	world.Own( 10 );
	player.CheckArmageddon();
	EXPECT_TRUE( player.IsOreExhausted() && player.IsFoodExhausted() && player.IsArmageddonActive() );
	// The latches stay set once tripped, so they are cleared to let the next check show the effect
	// of the switch.
	player.SetLatches( false, false, false );
	player.SetSwitch( SWITCH_ARMAGEDDON, false );
	player.CheckArmageddon();
	EXPECT_FALSE( player.IsOreExhausted() ) << "the switch off";
	player.OnNewThreat( player.GetRegionMap().GetRegion( 0 ) );
	player.SetLatches( true, true, true );
	// A move to null clears the front even with the latches set. The new report after it then has
	// an empty front to fill, which makes its being ignored visible.
	player.OnThreatMoved( front, nullptr );
	EXPECT_EQ( player.GetFrontNode(), nullptr );
	player.OnNewThreat( front );
	EXPECT_EQ( player.GetFrontNode(), nullptr ) << "reports are ignored during Armageddon";
}

// ---- building planner ----

TEST_F( PlannerFixture, AMissingPrerequisiteChainIsRequestedFromTheBottomAndAnOwnedTypeIsNot ) {
	// The reference stays usable while types 2 and 3 are added, because the rows live in a map.
	ComputerBuildingType &keep = world.Type( 5 );
	keep.prerequisites[0] = 2;
	keep.prerequisites[1] = 3;
	world.Type( 2 );
	world.Type( 3 );
	player.UpdateBudget();
	player.LocateBase();
	player.GetBuildPlanner().RequestBuilding( 5, 4, Q_Vector( 50.0f, 50.0f, 0.0f, 1.0f ), 70.0f, 1, 9, 9 );
	const std::vector<ProductionRequest> &q = player.GetRequests();
	ASSERT_EQ( q.size(), 2u );
	for ( size_t i = 0; i < 2; i++ ) {
		// Type 5 itself is not queued while its prerequisites are missing. They go to the base at
		// x = 10 with no site and with reason 6, and not to the requested x = 50 at site 4 with
		// the caller's reason 1.
		EXPECT_EQ( q[i].type, static_cast<int32_t>( i ) + 2 );
		EXPECT_EQ( q[i].reason, 6 );
		EXPECT_EQ( q[i].site, -1 );
		EXPECT_FLOAT_EQ( q[i].position.x, player.GetBasePosition().x );
	}
	player.ClearRequests();
	world.Own( 2 );
	world.Own( 3 );
	player.GetBuildPlanner().RequestBuilding( 5, 4, Q_Vector( 50.0f, 50.0f, 0.0f, 1.0f ), 70.0f, 1, 9, 9 );
	// With both prerequisites standing, the requested type is queued itself and now carries the
	// caller's reason.
	ASSERT_EQ( q.size(), 1u );
	EXPECT_EQ( q[0].type, 5 );
	EXPECT_EQ( q[0].reason, 1 );
	player.ClearRequests();
	world.Own( 5 );
	player.GetBuildPlanner().RequestBuilding( 5, 4, Q_Vector(), 70.0f, 1, 9, 9 );
	EXPECT_TRUE( q.empty() ) << "owned";
}

TEST_F( PlannerFixture, AnUpgradeWhosePredecessorStandsAtAnotherSiteRequestsThePredecessorHere ) {
	world.Type( 2 ).upgradesInto = 6;
	world.Type( 6 ).upgradesFrom = 2;
	// Stands at site 7 while the upgrade is requested for site 4. While it exists, nothing is
	// queued for site 4 either.
	world.Own( 2, 7 );
	player.GetBuildPlanner().RequestBuilding( 6, 4, Q_Vector( 5.0f, 5.0f, 0.0f, 1.0f ), 50.0f, 1, -1, 0 );
	ASSERT_EQ( player.GetRequests().size(), 0u ) << "the predecessor at site 7 counts as owned: its chain has type 6";
	world.buildings.clear();
	// An unrelated type, so nothing in the chain from 2 to 6 is owned any more and the walk has to
	// start from the predecessor.
	world.Own( 3, 7 );
	world.Type( 3 );
	player.GetBuildPlanner().RequestBuilding( 6, 4, Q_Vector( 5.0f, 5.0f, 0.0f, 1.0f ), 50.0f, 1, -1, 0 );
	ASSERT_EQ( player.GetRequests().size(), 1u );
	EXPECT_EQ( player.GetRequests()[0].type, 2 );
	// A prerequisite goes to the base with no site, but a predecessor keeps the requested site,
	// since the upgrade takes place where it stands.
	EXPECT_EQ( player.GetRequests()[0].site, 4 );
	EXPECT_EQ( player.GetRequests()[0].reason, 6 );
}

TEST_F( PlannerFixture, PendingConstructionsAndQueuedUpgradesLowerTheBudgetAndStopNewBuildings ) {
	world.Type( 2 );
	world.Type( 1 ).food = 10;
	world.pending = { 2, 1 };
	ComputerBuildingView &b = world.Own( 3 );
	b.queueCount = 2;
	// Both entries are upgrades to type 2, but the first is already in production and only the
	// second is still to be paid for.
	b.queueKind[0] = b.queueKind[1] = 3;
	b.queueId[0] = b.queueId[1] = 2;
	b.producing = true;
	player.UpdateBudget();
	// Pending types 2 and 1 take 100 and 10 food and the waiting upgrade takes 100, which leaves
	// 790. Each of the three takes 50 ore, which leaves 850.
	EXPECT_EQ( player.GetBudget().food, 1000 - 100 - 10 - 100 ) << "the upgrade in production is paid";
	EXPECT_EQ( player.GetBudget().ore, 1000 - 50 - 50 - 50 );
	// Affordable or not, a builder already on its way to place something stops the request before
	// another builder is looked for, as the empty log shows.
	world.buildersPlacing = 1;
	EXPECT_FALSE( player.GetBuildPlanner().ExecuteBuildRequest( 2, -1, Q_Vector(), 0, -1, 0, false ) );
	EXPECT_TRUE( world.builderUrgency.empty() ) << "one new building at a time";
}

TEST_F( PlannerFixture, OnlyAnIdlePredecessorOfTheSiteIsUpgraded ) {
	world.Type( 2 ).upgradesInto = 6;
	world.Type( 6 ).upgradesFrom = 2;
	ComputerBuildingView &busy = world.Own( 2 );
	// One queued item is enough to make this building unsuitable, although it comes first in the
	// list and has the right site.
	busy.queueCount = 1;
	busy.queueKind[0] = 1;
	busy.producing = true;
	// Idle, but it belongs to site 4 while the request is for site -1, so it must be passed over
	// as well.
	world.Own( 2, 4 );
	// Copies the handle and not the reference. It is 502, the third building, and the only one
	// that is both idle and at the requested site.
	const uint32_t idle = world.Own( 2 ).handle;
	player.UpdateBudget();
	EXPECT_TRUE( player.GetBuildPlanner().ExecuteBuildRequest( 6, -1, Q_Vector(), 0, -1, 0, false ) );
	EXPECT_EQ( world.upgraded, ( std::vector<uint32_t>{ idle } ) );
	EXPECT_TRUE( world.constructed.empty() );
}

TEST_F( PlannerFixture, BuildCostsAddPrerequisitesAndFailOnAnUnbuildableOne ) {
	world.Type( 2 ).prerequisites[0] = 3;
	world.Type( 3 ).population = 4;
	BuildCost cost;
	ASSERT_TRUE( player.GetBuildPlanner().GetBuildCost( 2, cost, false ) );
	// Own price plus that of the missing prerequisite: 100 + 100 food, and 10 + 10 seconds because
	// one has to stand before the other starts. The 4 population that type 3 provides is counted
	// as a negative cost.
	EXPECT_EQ( cost.food, 200 );
	EXPECT_EQ( cost.population, -4 );
	EXPECT_FLOAT_EQ( cost.seconds, 20.0f );
	world.Own( 2 );
	ASSERT_TRUE( player.GetBuildPlanner().GetBuildCost( 2, cost, false ) );
	EXPECT_EQ( cost.food, 0 ) << "an owned type costs nothing";
	world.buildings.clear();
	// Set on the row directly, since Type() would switch it back on. One unbuildable prerequisite
	// makes the whole chain fail, though type 2 itself is buildable.
	world.types[3].aiBuildable = false;
	EXPECT_FALSE( player.GetBuildPlanner().GetBuildCost( 2, cost, false ) );
	bool ore = false, food = false;
	EXPECT_FALSE( player.GetBuildPlanner().CanAffordBuilding( 2, &ore, &food ) );
	world.types[3].aiBuildable = true;
	// The chain needs 200 food and 100 ore. 150 food falls short while 1000 ore is plenty, so the
	// two flags have to come out different.
	world.stock.food = 150;
	player.UpdateBudget();
	EXPECT_FALSE( player.GetBuildPlanner().CanAffordBuilding( 2, &ore, &food ) );
	EXPECT_TRUE( ore );
	EXPECT_FALSE( food ) << "the stock, not the budget";
}

TEST_F( PlannerFixture, LinkCyclesEndEveryWalk ) {
	// Types 2 and 3 require each other, and types 4 and 5 upgrade from and into each other. A walk
	// without a guard would not return from either ring, so the planner must report failure or
	// stop.
	world.Type( 2 ).prerequisites[0] = 3;
	world.Type( 3 ).prerequisites[0] = 2;
	world.Type( 4 ).upgradesFrom = 5;
	world.Type( 5 ).upgradesFrom = 4;
	world.types[4].upgradesInto = 5;
	world.types[5].upgradesInto = 4;
	BuildCost		cost;
	BuildSchedule	schedule;
	AIBuildPlanner &planner = player.GetBuildPlanner();
	EXPECT_FALSE( planner.GetBuildCost( 2, cost, false ) );
	EXPECT_FALSE( planner.EstimateBuild( 4, schedule, cost, false ) );
	EXPECT_FALSE( planner.ScheduleBuilding( 2, schedule ) );
	planner.RequestBuilding( 2, -1, Q_Vector(), 50.0f, 0, -1, 0 );
	EXPECT_TRUE( player.GetRequests().empty() );
	EXPECT_FALSE( planner.IsScheduledWithUpgrades( 4, schedule ) );
	world.Own( 5 );
	schedule.clear();
	planner.ScheduleExistingBuildings( schedule );
	// Type 5 brings in its predecessor 4, whose own predecessor is 5 again, and the walk ends
	// there instead of adding more entries.
	EXPECT_EQ( schedule.size(), 2u ) << "the building and its one predecessor";
	// Type 4 upgrades into type 5, which stands and is idle, so following upgrades gives a free
	// time of 0.
	EXPECT_EQ( planner.GetEarliestFreeTimeWithUpgrades( 4, schedule ), 0u );
}

TEST_F( PlannerFixture, ASiteFailingForLackOfCorruptedLandOrdersAWarpostBesideIt ) {
	world.Type( 2 ).needsCorruptedLand = true;
	// The warpost needs a row of its own, because MakeRequest refuses a type without one and no
	// site could be searched for it.
	world.Type( 1 ).food = 10;
	world.search = []( const PlacementRequest &r, ComputerObstacles &met ) {
		met.corruption = true;
		met.corruptionPosition = r.position;
		return false;
	};
	player.UpdateBudget();
	// The result is false although a warpost was ordered: the requested building itself has not
	// been started.
	EXPECT_FALSE( player.GetBuildPlanner().ExecuteBuildRequest( 2, -1, Q_Vector( 30.0f, 0.0f, 0.0f, 1.0f ), 0, -1, 0, false ) );
	EXPECT_EQ( world.warposts, 1 );
	// 3.5 is the squared side of the fake's footprint, which makes h about 2.475. Both types share
	// that footprint, so the inner radius is 2h, about 4.95, and the outer one 16 - 1.237, about
	// 14.76.
	const float h = 3.5f / std::sqrt( 2.0f );
	ASSERT_EQ( world.around.size(), 2u );
	EXPECT_NEAR( world.around[0], 2.0f * h, 1e-4f ) << "the warpost's h plus the clearance";
	EXPECT_NEAR( world.around[1], 16.0f - h / 2.0f, 1e-4f );
	EXPECT_EQ( world.searches, 1 ) << "an obstacle met: no wide fallbacks";
	EXPECT_TRUE( player.GetBuildPlanner().GetObstacles().corruption );
}

// ---- site search ----

TEST_F( PlannerFixture, TheFootprintIsSquaredFromTheLargerGroundExtent ) {
	world.Type( 2 );
	PlacementRequest request;
	float			 h = 0.0f;
	ASSERT_TRUE( player.GetBuildPlanner().MakeSiteRequest( 2, Q_Vector(), request, h ) );
	// The larger of x = 3 and z = 1 plus a margin of 0.5 gives 3.5 on both axes, and h is 3.5
	// divided by the square root of 2.
	EXPECT_FLOAT_EQ( request.footprint.extents.x, 3.5f );
	EXPECT_FLOAT_EQ( request.footprint.extents.z, 3.5f );
	EXPECT_NEAR( h, 2.4748737f, 1e-5f );
	EXPECT_FALSE( player.GetBuildPlanner().MakeSiteRequest( 30, Q_Vector(), request, h ) ) << "a type without a model has no site";
}

TEST_F( PlannerFixture, ATypeOnAnObjectTriesOnlyObjectsWithinOneAndAHalfTimesTheNearest ) {
	world.Type( 2 ).requiredObjectType = 12;
	// Listed out of order on purpose. The nearest is 10 away, so the limit is 15: 10 and 14 are
	// tried in that order and 16 is left out.
	for ( float d : { 16.0f, 10.0f, 14.0f } ) {
		ComputerObjectView o;
		o.position = Q_Vector( d, 0.0f, 0.0f, 1.0f );
		world.freeObjects.push_back( o );
	}
	player.UpdateBudget();
	EXPECT_FALSE( player.GetBuildPlanner().ExecuteBuildRequest( 2, -1, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), 0, -1, 0, false ) );
	ASSERT_EQ( world.checked.size(), 2u );
	EXPECT_FLOAT_EQ( world.checked[0].x, 10.0f );
	EXPECT_FLOAT_EQ( world.checked[1].x, 14.0f );
	EXPECT_EQ( world.searches, 2 ) << "never the requested position; the two wide fallbacks";
	world.checked.clear();
	// Turns down the object at 10 and accepts the one at 14, so the planner must go on to the next
	// object after a refusal.
	world.fits = []( const PlacementRequest &r ) { return r.position.x > 12.0f; };
	EXPECT_TRUE( player.GetBuildPlanner().ExecuteBuildRequest( 2, -1, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), 0, -1, 0, false ) );
	EXPECT_FLOAT_EQ( world.constructedAt.x, 14.0f );
	EXPECT_FLOAT_EQ( world.constructedAt.z, 2.0f ) << "the terrain height";
}

TEST_F( PlannerFixture, CandidatesRoundAnAnchorStartOnTheLineAndAlternateSides ) {
	std::vector<Q_Vector> c;
	AIBuildPlanner::GetCandidatesAround( Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Vector( 0.0f, -10.0f, 0.0f, 1.0f ), 4.0f, c );
	// One candidate on the line to the requested position and seven pairs beside it, in steps of
	// 22.5 degrees.
	ASSERT_EQ( c.size(), 15u );
	EXPECT_NEAR( c[0].x, 0.0f, 1e-5f );
	EXPECT_NEAR( c[0].y, -4.0f, 1e-5f );
	const float pi = 3.14159265f;
	for ( int32_t i = 1; i <= 7; i++ ) {
		for ( int32_t side = 0; side < 2; side++ ) {
			const float		a = ( side == 0 ? -1.0f : 1.0f ) * static_cast<float>( i ) * pi / 8.0f;
			// Pair i takes indices 2i - 1 and 2i, with the negative angle first: pair 1 is at 1
			// and 2, pair 7 at 13 and 14.
			const Q_Vector &p = c[static_cast<size_t>( 2 * i - 1 + side )];
			EXPECT_NEAR( p.x, 4.0f * std::sin( a ), 1e-4f ) << i << " " << side;
			EXPECT_NEAR( p.y, -4.0f * std::cos( a ), 1e-4f ) << i << " " << side;
		}
	}
	// the 15th lies 157.5 degrees from the first: the direction straight away is never tried
	EXPECT_NEAR( c[14].y, -4.0f * std::cos( 7.0f * pi / 8.0f ), 1e-4f );
}

TEST_F( PlannerFixture, ADefensiveBuildingKeepsAwayFromAimingBuildingsAndSkipsTheFallbacks ) {
	world.Type( 2 ).defensive = true;
	ComputerBuildingView &tower = world.Own( 3 );
	tower.position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	tower.anchorRadius = 2.0f;
	tower.aiming = true;
	// 0.8 times 100 bars everything within 80 of the tower, far beyond any candidate round it.
	// They are dropped before CheckPlacement is asked, which is why the log stays empty.
	tower.weaponRange = 100.0f;
	player.UpdateBudget();
	EXPECT_FALSE( player.GetBuildPlanner().ExecuteBuildRequest( 2, -1, Q_Vector( 0.0f, -1.0f, 0.0f, 1.0f ), 0, -1, 0, false ) );
	EXPECT_TRUE( world.checked.empty() ) << "every candidate within 0.8 weapon ranges";
	EXPECT_EQ( world.searches, 0 ) << "neither the requested position nor the fallbacks";
	// The barred radius shrinks to 4, so the first candidate, about 9.97 away, is now allowed.
	world.buildings[0].weaponRange = 5.0f;
	world.fits = []( const PlacementRequest & ) { return true; };
	EXPECT_TRUE( player.GetBuildPlanner().ExecuteBuildRequest( 2, -1, Q_Vector( 0.0f, -1.0f, 0.0f, 1.0f ), 0, -1, 0, false ) );
	const float h = 3.5f / std::sqrt( 2.0f );
	// h of about 2.475, the tower's radius 2, a clearance of 0.5 and the gap of 5 add up to about
	// 9.97, on the side of the requested position.
	EXPECT_NEAR( world.constructedAt.y, -( h + 2.0f + 0.5f + 5.0f ), 1e-4f ) << "gap 5 first";
}

TEST_F( PlannerFixture, WithoutOwnBuildingsNearTheWideFallbacksRun ) {
	world.Type( 2 );
	int32_t calls = 0;
	// Fails at the first two calls and succeeds at the third, so the building is placed only if
	// the planner goes through the requested position and both wide fallbacks.
	world.search = [&]( const PlacementRequest &, ComputerObstacles & ) { return ++calls == 3; };
	player.UpdateBudget();
	EXPECT_TRUE( player.GetBuildPlanner().ExecuteBuildRequest( 2, -1, Q_Vector( 1.0f, 1.0f, 0.0f, 1.0f ), 0, -1, 0, false ) );
	EXPECT_EQ( calls, 3 );
	EXPECT_EQ( world.constructed, ( std::vector<int32_t>{ 2 } ) );
}

// ---- build schedule ----

TEST_F( PlannerFixture, TheScheduleFollowsConstructionQueuesUpgradesAndPredecessors ) {
	AIBuildPlanner &planner = player.GetBuildPlanner();
	world.Type( 2 ).upgradesInto = 6;
	world.Type( 6 ).upgradesFrom = 2;
	world.Type( 3 ).buildTime = 3000;
	world.Type( 4 ).buildTime = 8000;
	ComputerBuildingType &keep = world.Type( 5 );
	keep.prerequisites[0] = 3;
	keep.prerequisites[1] = 4;
	world.Own( 3 );
	ComputerBuildingView &upgrading = world.Own( 2 );
	upgrading.queueCount = 2;
	upgrading.queueKind[0] = 3;
	upgrading.queueId[0] = 6;
	upgrading.queueTime[0] = 4000;
	upgrading.producing = true;
	// A quarter of the 4000 is done, so the upgrade completes at 3000. The 500 item waiting behind
	// it keeps the building busy until 3500.
	upgrading.progress = 0.25f;
	upgrading.queueKind[1] = 1;
	upgrading.queueTime[1] = 500;
	BuildSchedule s;
	planner.ScheduleExistingBuildings( s );
	ASSERT_EQ( s.size(), 3u );
	EXPECT_TRUE( s[0].available );
	EXPECT_EQ( s[0].completionTime, 0u );
	EXPECT_FALSE( s[1].available ) << "being upgraded away";
	EXPECT_EQ( s[2].type, 6 );
	EXPECT_EQ( s[2].completionTime, 3000u );
	EXPECT_EQ( s[2].freeTime, 3500u );

	// two missing prerequisites in parallel: own time plus the longer
	ASSERT_TRUE( planner.ScheduleBuilding( 5, s ) );
	// Type 3 already stands and counts as 0, so the 8000 of type 4 decides when type 5 can start:
	// 8000 + 10000 = 18000, which the estimate returns as 18 seconds.
	EXPECT_EQ( planner.GetScheduledCompletion( 5, s ), 10000u + 8000u );
	EXPECT_EQ( planner.GetScheduledCompletion( 4, s ), 8000u );
	BuildCost cost;
	ASSERT_TRUE( planner.EstimateBuild( 5, s, cost, false ) );
	EXPECT_FLOAT_EQ( cost.seconds, 18.0f );

	// upgrades consume the predecessor complete soonest, then the next
	world.buildings.clear();
	world.Own( 2 ).underConstruction = true;
	world.buildings[0].hitPointsMax = 100.0f;
	world.buildings[0].hitPointsStart = 10.0f;
	// Health grows from 10 to 100 during construction, so 55 is half way and 5000 of the 10000
	// build time remain.
	world.buildings[0].hitPointsNow = 55.0f;
	world.Own( 2 );
	planner.ScheduleExistingBuildings( s );
	// The schedule still held the entries of the part before. A size of 2 shows that they were
	// replaced and not added to.
	ASSERT_EQ( s.size(), 2u );
	EXPECT_EQ( s[0].completionTime, 5000u );
	ASSERT_TRUE( planner.ScheduleBuilding( 6, s ) );
	// The second building stands already, at 0, and is used before the one that needs 5000 more.
	// Its upgrade therefore ends at 4000, and the second upgrade has to take the unfinished
	// building.
	EXPECT_FALSE( s[1].available );
	EXPECT_TRUE( s[0].available );
	EXPECT_EQ( planner.GetScheduledCompletion( 6, s ), 4000u ) << "the upgrade time";
	ASSERT_TRUE( planner.ScheduleBuilding( 6, s ) );
	EXPECT_FALSE( s[0].available );

	// an upgraded building counts its predecessors, complete at 0 but never free
	world.buildings.clear();
	world.Own( 6 );
	planner.ScheduleExistingBuildings( s );
	EXPECT_TRUE( planner.IsScheduled( 2, s ) );
	EXPECT_EQ( planner.GetScheduledCompletion( 2, s ), 0u );
	// A type 2 that has become type 6 satisfies a prerequisite, but it can neither produce nor be
	// upgraded again as a type 2. Its free time is found only by following the upgrade to type 6.
	EXPECT_EQ( planner.GetEarliestFreeTime( 2, s ), AIBuildPlanner::NO_TIME );
	EXPECT_EQ( planner.GetEarliestFreeTimeWithUpgrades( 2, s ), 0u );
}

TEST_F( PlannerFixture, ABuildingPlacedAtFullHealthAndDamagedHasNoTimeLeftAndSumsSaturate ) {
	AIBuildPlanner &planner = player.GetBuildPlanner();
	world.Type( 2 );
	ComputerBuildingView &b = world.Own( 2 );
	b.underConstruction = true;
	// Start and maximum health are equal, so there is no growth to measure progress by and
	// dividing by their difference would be dividing by zero. The expected remaining time is 0,
	// whatever the damage.
	b.hitPointsMax = b.hitPointsStart = 100.0f;
	b.hitPointsNow = 40.0f;
	b.queueCount = 3;
	b.queueKind[0] = b.queueKind[1] = b.queueKind[2] = 1;
	// Three times 2147483647 is more than 32 unsigned bits can hold. The sum has to stop one below
	// NO_TIME, or wrapping would make a busy building look free early, and NO_TIME itself would
	// read as no such building.
	b.queueTime[0] = b.queueTime[1] = b.queueTime[2] = 0x7FFFFFFFu;
	BuildSchedule s;
	planner.ScheduleExistingBuildings( s );
	ASSERT_EQ( s.size(), 1u );
	EXPECT_EQ( s[0].completionTime, 0u );
	EXPECT_EQ( s[0].freeTime, AIBuildPlanner::NO_TIME - 1u ) << "saturated below none";
	EXPECT_EQ( planner.GetEarliestFreeTime( 2, s ), AIBuildPlanner::NO_TIME - 1u );
}

// ---- profile copy ----

TEST_F( PlannerFixture, TheDefaultProfilesIntelligenceComesFromTheMatchNotTheLocalOption ) {
	g_ComputerProfileList.Clear();
	// A folder that does not exist loads no files, so index 0 has to be the built-in default
	// profile.
	g_ComputerProfileList.LoadFolder( "/nonexistent" );
	g_GameSetup.difficultyLevel = 1;
	// The match says 1 while the local option says 2, so the value of 30 shows which of them was
	// used.
	g_ComputerProfileList.ApplyDifficulty( 2 );
	// Takes the player's copy of the profile. Changing the list afterwards, as below, must not
	// reach a player that already has its copy.
	player.SetProfileIndex( 0 );
	ASSERT_NE( player.GetProfile(), nullptr );
	EXPECT_FLOAT_EQ( player.GetProfile()->values[PROFILE_INTELLIGENCE], 30.0f );
	g_ComputerProfileList.ApplyDifficulty( 0 );
	EXPECT_FLOAT_EQ( player.GetProfile()->values[PROFILE_INTELLIGENCE], 30.0f ) << "a running game keeps its copy";
	// TearDown touches neither the profile list nor the difficulty, so both are put back here.
	g_ComputerProfileList.Clear();
	g_GameSetup.difficultyLevel = 0;
}

} // namespace

// The main base wants no aiming building up to 3 other standing buildings, one for 4 or 5, two for 6 or 7; the
// warpost chain and unfinished buildings do not count, and an expansion wants one. A missing one is requested for the
// side's type at the base; one standing is enough.
TEST_F( PlannerFixture, DefensiveBuildingsFollowTheBaseCount ) {
	// Links types 1 and 26 into one chain, so that the upgraded form is left out of the count as
	// well as the basic one.
	world.Type( 1 ).upgradesInto = 26;
	world.Type( 26 ).upgradesFrom = 1;
	world.Type( 2 );
	// The fake answers side 1 for every player, so this is the type the defence asks for.
	world.Type( AIDefence::SIDE1_DEFENCE_TYPE ).defensive = true;
	struct Case {
		int		finished, unfinished, warposts, unfinishedWarposts, aiming;
		int32_t wanted;
	};
	// For n counted buildings the wanted number is n / 2 - 1 rounded down, so 5 gives 1 and 8
	// gives 3. In the last case one finished warpost less two warposts of either state makes n =
	// -1, which must give 0 and not a negative number.
	const Case cases[] = {
		{ 3, 0, 0, 0, 0, 0 }, { 4, 0, 0, 0, 0, 1 }, { 5, 0, 0, 0, 0, 1 }, { 6, 0, 0, 0, 0, 2 }, { 7, 0, 0, 0, 0, 2 }, { 8, 0, 0, 0, 0, 3 }, { 5, 3, 0, 0, 2, 1 }, { 6, 0, 2, 0, 0, 2 }, { 0, 0, 1, 1, 0, 0 }, // n = 1 - 2
	};
	AIDefence &defence = player.GetDefence();
	for ( const Case &c : cases ) {
		world.buildings.clear();
		for ( int i = 0; i < c.finished; i++ ) {
			world.Own( 2 );
		}
		for ( int i = 0; i < c.unfinished; i++ ) {
			world.Own( 2 ).underConstruction = true;
		}
		for ( int i = 0; i < c.warposts; i++ ) {
			// Alternates the basic and the upgraded warpost, so the case with two covers both ends
			// of the chain.
			world.Own( i % 2 == 0 ? 1 : 26 );
		}
		for ( int i = 0; i < c.unfinishedWarposts; i++ ) {
			world.Own( 1 ).underConstruction = true;
		}
		for ( int i = 0; i < c.aiming; i++ ) {
			world.Own( AIDefence::SIDE1_DEFENCE_TYPE );
		}
		EXPECT_EQ( defence.DesiredDefensiveBuildings( -1 ), c.wanted ) << c.finished << " finished, " << c.warposts << " warposts";
		// Asked for site 4 with the same buildings, to show that the number at the main base has
		// no influence on an expansion.
		EXPECT_EQ( defence.DesiredDefensiveBuildings( 4 ), 1 );
	}
	world.buildings.clear();
	// Five standing buildings want one defensive building and none exists, so the update has to
	// ask for it.
	for ( int i = 0; i < 5; i++ ) {
		world.Own( 2 );
	}
	player.UpdateBudget();
	player.LocateBase();
	defence.Update( 0 );
	bool asked = false;
	// The update may queue other requests too, so the wanted one is searched for by type and
	// reason instead of being expected at a fixed place.
	for ( const ProductionRequest &r : player.GetRequests() ) {
		asked = asked || ( r.type == AIDefence::SIDE1_DEFENCE_TYPE && r.reason == 8 );
	}
	EXPECT_TRUE( asked );
	player.ClearRequests();
	// An unfinished building is left out when the wanted number is worked out, but an unfinished
	// defensive one does count as present. Otherwise a second would be requested while the first
	// is being built.
	world.Own( AIDefence::SIDE1_DEFENCE_TYPE ).underConstruction = true;
	defence.Update( 0 );
	for ( const ProductionRequest &r : player.GetRequests() ) {
		EXPECT_NE( r.type, AIDefence::SIDE1_DEFENCE_TYPE ) << "a placed one counts";
	}
	EXPECT_TRUE( defence.GetDefenders().empty() );
}
