// Idle, move, group move, patrol, guard and exit orders and their walking suborders on the walled fixture map.

#include "WalkingFixture.h"
#include "app/StateHash.h"
#include "orders/PatrolRoutes.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"

namespace {

using WalkSupport::MASK_SOLID_DESTINATIONS;

// ---- move ----

// The move suborder spares its walkability test of a goal its order found clear that step where no obstacle lies
// over it: there a clear point is always walkable ground under no building. Over a fine lattice of the map, its
// edges, the wall and the building, both tests answer alike.
TEST_F( WalkingFixture, AClearPointOffObstacleTopsIsWalkableGround ) {
	Unit *u = At( 5.0f, 5.0f );
	ASSERT_NE( nullptr, u );
	uint32_t clear = 0;
	uint32_t unwalkable = 0;
	for ( float y = -0.75f; y < 65.0f; y += 0.375f ) {
		for ( float x = -0.75f; x < 65.0f; x += 0.375f ) {
			const Q_Vector	   p( x, y, 0.0f );
			CollisionTriangle *triangle = nullptr;
			bool			   over = true;
			g_StaticObstacleManager.FindObstacleAt( p, &triangle, u->pathRequest.passMask, over );
			const bool walkable = WalkSupport::IsWalkableForWalkers( p );
			unwalkable += walkable ? 0u : 1u;
			if ( !over && WalkSupport::IsClear( u, p, MASK_SOLID_DESTINATIONS ) ) {
				clear++;
				ASSERT_TRUE( walkable ) << x << ", " << y;
			}
		}
	}
	EXPECT_GT( clear, 20000u );
	EXPECT_GT( unwalkable, 1000u );
}


// A move to the unit's own spot, or to a point off the walkable ground, ends in its first step with the
// stand animation and leaves the unit where it stood.
TEST_F( WalkingFixture, MovesThatEndInTheirFirstStep ) {
	struct Case {
		const char *name;
		Q_Vector	target;
	};
	const Case cases[] = {
		{ "own position", Q_Vector( 10.0f, 10.0f, 0.0f ) },
		{ "inside the wall", Q_Vector( 31.5f, 30.0f, 0.0f ) },
		{ "off the map", Q_Vector( 80.0f, 10.0f, 0.0f ) },
	};
	for ( const Case &c : cases ) {
		Unit *u = At( 10.0f, 10.0f );
		ASSERT_NE( nullptr, u );
		u->currentAnimation = 96;
		g_OrderPool.IssueMove( u, c.target, false, false, ISSUE_REPLACE, false );
		ASSERT_EQ( UNITORDER_MOVE, OrderType( u ) ) << c.name;
		Run();
		EXPECT_EQ( std::vector<int32_t>{ UNITORDER_IDLE }, Orders( u ) ) << c.name;
		EXPECT_EQ( nullptr, u->path ) << c.name;
		EXPECT_TRUE( u->position.IsNear2D( Q_Vector( 10.0f, 10.0f, 0.0f ), 1e-4f ) ) << c.name;
		g_UnitManager.DeleteUnit( u );
	}
}

// Around the wall to a point on its far side: the move suborder walks, the order ends on arrival and the
// idle order's suborder takes over.
TEST_F( WalkingFixture, AMoveWalksAroundTheWallAndEndsOnArrival ) {
	Unit *u = At( 20.0f, 30.0f );
	ASSERT_NE( nullptr, u );
	const Q_Vector goal( 44.0f, 30.0f, 0.0f );
	g_OrderPool.IssueMove( u, goal, true, false, ISSUE_REPLACE, false );
	Run();
	ASSERT_EQ( ( std::vector<int32_t>{ UNITSUBORDER_MOVE } ), Suborders( u ) );
	EXPECT_TRUE( State( u )->GetCurrentSuborder()->ignoreEnemies ) << "the order's flags go with the suborder";
	EXPECT_TRUE( RunUntil( [&] { return OrderType( u ) == UNITORDER_IDLE; }, 600 ) );
	EXPECT_LT( u->position.Distance2D( goal ), 1.5f );
	Run();
	EXPECT_EQ( ( std::vector<int32_t>{ UNITSUBORDER_IDLE } ), Suborders( u ) );
	EXPECT_EQ( 35, u->currentAnimation );
}

// A destination that another unit stands on: the order's point is rewritten to a clear spot near it.
TEST_F( WalkingFixture, AnOccupiedDestinationMovesTheOrderToAClearSpot ) {
	Unit *blocker = At( 15.0f, 10.0f );
	Unit *u = At( 5.0f, 10.0f );
	ASSERT_NE( nullptr, blocker );
	ASSERT_NE( nullptr, u );
	g_OrderPool.IssueMove( u, blocker->position, true, false, ISSUE_REPLACE, false );
	Run();
	UnitOrder *move = State( u )->GetCurrentOrder();
	ASSERT_EQ( UNITORDER_MOVE, move->type );
	const Q_Vector spot( move->GetDataX(), move->GetDataY(), move->GetDataZ() );
	EXPECT_GE( spot.Distance2D( blocker->position ), 1.0f - 1e-4f );
	EXPECT_LE( spot.Distance2D( blocker->position ), u->GetRadius() * u->GetSightRadius() );
	EXPECT_EQ( UNITSUBORDER_MOVE, SuborderType( u ) );
	EXPECT_TRUE( RunUntil( [&] { return OrderType( u ) == UNITORDER_IDLE; }, 200 ) );
	EXPECT_GE( u->position.Distance2D( blocker->position ), 0.9f );
}

// A destination under the building with no clear spot within radius x sight radius: the order stays,
// without a suborder, and searches again every step.
TEST_F( WalkingFixture, ABlockedDestinationWithoutAClearSpotKeepsTheOrderWaiting ) {
	types[SOLDIER].field13 = 3.0f; // search radius 0.5 x 3
	Unit *u = At( 40.0f, 50.0f );
	ASSERT_NE( nullptr, u );
	g_OrderPool.IssueMove( u, Q_Vector( 50.0f, 50.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
	Run( 5 );
	EXPECT_EQ( ( std::vector<int32_t>{ UNITORDER_MOVE, UNITORDER_IDLE } ), Orders( u ) );
	EXPECT_TRUE( Suborders( u ).empty() );
	EXPECT_FLOAT_EQ( 50.0f, State( u )->GetCurrentOrder()->GetDataX() );
	EXPECT_EQ( 35, u->currentAnimation );
}

// ---- group move ----

// Without the group flag the first step does nothing; from the next the order walks alone to a clear spot.
TEST_F( WalkingFixture, AGroupMoveWithoutTheGroupFlagWaitsOneStepThenWalksAlone ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	g_OrderPool.IssueGroupMove( u, 0, Q_Vector( 20.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( ( std::vector<int32_t>{ UNITORDER_GROUP_MOVE, UNITORDER_IDLE } ), Orders( u ) );
	EXPECT_TRUE( Suborders( u ).empty() );
	EXPECT_TRUE( u->position.IsNear2D( Q_Vector( 10.0f, 10.0f, 0.0f ), 1e-4f ) );
	Run();
	EXPECT_EQ( ( std::vector<int32_t>{ UNITSUBORDER_MOVE } ), Suborders( u ) );
	EXPECT_TRUE( RunUntil( [&] { return OrderType( u ) == UNITORDER_IDLE; }, 200 ) );
	EXPECT_LT( u->position.Distance2D( Q_Vector( 20.0f, 10.0f, 0.0f ) ), 1.5f );
}

// The leader without a formation falls back to a plain move at once.
TEST_F( WalkingFixture, AGroupLeaderWithoutAFormationGetsAPlainMove ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	u->groupMoveFlags[0] = 1;
	g_OrderPool.IssueGroupMove( u, 0, Q_Vector( 20.0f, 12.0f, 0.0f ), true, true, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( ( std::vector<int32_t>{ UNITORDER_MOVE, UNITORDER_IDLE } ), Orders( u ) );
	const UnitOrder *move = State( u )->GetCurrentOrder();
	EXPECT_FLOAT_EQ( 20.0f, move->GetDataX() );
	EXPECT_TRUE( move->ignoreEnemies );
	EXPECT_TRUE( move->run );
}

// ---- patrol ----

// A patrol issued once walks to its point, back to the start and to the point again; its end empties the
// route.
TEST_F( WalkingFixture, APatrolWalksPointStartPoint ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	const Q_Vector start = u->position, point( 20.0f, 14.0f, 0.0f );
	g_OrderPool.IssuePatrol( u, point, false, false, ISSUE_REPLACE, false );
	Q_ValueList<Q_Vector> *route = GetPatrolRoute( u );
	ASSERT_EQ( 2u, route->GetCount() );
	std::vector<Q_Vector> goals;
	for ( int32_t i = 0; i < 600 && goals.size() < 3; i++ ) {
		Run();
		UnitSuborder *s = State( u )->GetCurrentSuborder();
		if ( s != nullptr && s->type == UNITSUBORDER_MOVE ) {
			const Q_Vector g( s->GetDataX(), s->GetDataY(), s->GetDataZ() );
			if ( goals.empty() || !goals.back().IsNear2D( g, 1e-4f ) ) {
				goals.push_back( g );
			}
		}
	}
	ASSERT_EQ( 3u, goals.size() );
	EXPECT_TRUE( goals[0].IsNear2D( point, 1e-4f ) );
	EXPECT_TRUE( goals[1].IsNear2D( start, 1e-4f ) );
	EXPECT_TRUE( goals[2].IsNear2D( point, 1e-4f ) );
	EXPECT_EQ( UNITORDER_PATROL, OrderType( u ) );
	g_OrderPool.IssueIdle( u );
	EXPECT_TRUE( route->IsEmpty() );
	EXPECT_EQ( -1, GetPatrolCursorIndex( *route ) );
}

// The route's positions and its cursor are simulation state: moving the cursor changes the orders' hash.
TEST_F( WalkingFixture, ThePatrolRouteAndCursorEnterTheOrdersHash ) {
	ASSERT_TRUE( RegisterOrdersStateHash() );
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	g_OrderPool.IssuePatrol( u, Q_Vector( 20.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
	Q_ValueList<Q_Vector> *route = GetPatrolRoute( u );
	const uint64_t		   before = g_StateHashRegistry.Compute();
	EXPECT_EQ( 0, GetPatrolCursorIndex( *route ) );
	route->SetCursor( route->GetTailNode() );
	EXPECT_EQ( 1, GetPatrolCursorIndex( *route ) );
	EXPECT_NE( before, g_StateHashRegistry.Compute() );
	route->SetCursor( route->GetHeadNode() );
	EXPECT_EQ( before, g_StateHashRegistry.Compute() );
	route->GetTailNode()->data.x += 1.0f;
	EXPECT_NE( before, g_StateHashRegistry.Compute() );
	UnregisterOrdersStateHash();
}

TEST_F( WalkingFixture, APatrolWithoutARouteEnds ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	g_OrderPool.IssuePatrol( u, Q_Vector( 20.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
	GetPatrolRoute( u )->RemoveFirst();
	Run();
	EXPECT_EQ( std::vector<int32_t>{ UNITORDER_IDLE }, Orders( u ) );
}

// ---- guard ----

// The issuer's ignoreEnemies goes to the first guard suborder only; the order's flag is false afterwards.
TEST_F( WalkingFixture, AGuardOrderPassesIgnoreEnemiesToItsFirstSuborderOnly ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *ward = At( 14.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, ward );
	struct Case {
		const char *name;
		bool		location;
	};
	for ( const Case c : { Case{ "location", true }, Case{ "target", false } } ) {
		if ( c.location ) {
			g_OrderPool.IssueGuardLocation( u, Q_Vector( 12.0f, 10.0f, 0.0f ), true, false, ISSUE_REPLACE, false );
		} else {
			g_OrderPool.IssueGuardTarget( u, ward, true, false, ISSUE_REPLACE, false );
		}
		Run();
		UnitSuborder *first = State( u )->GetCurrentSuborder();
		ASSERT_NE( nullptr, first ) << c.name;
		EXPECT_EQ( c.location ? UNITSUBORDER_GUARD_LOCATION : UNITSUBORDER_GUARD_TARGET, first->type ) << c.name;
		EXPECT_TRUE( first->ignoreEnemies ) << c.name;
		EXPECT_FALSE( State( u )->GetCurrentOrder()->ignoreEnemies ) << c.name;
		State( u )->FinishSuborder( nullptr );
		Run();
		UnitSuborder *second = State( u )->GetCurrentSuborder();
		ASSERT_NE( nullptr, second ) << c.name;
		EXPECT_FALSE( second->ignoreEnemies ) << c.name;
	}
}

// A guard on a unit follows it when it walks off and finishes when it dies, without the stand request.
TEST_F( WalkingFixture, AGuardOnAUnitFollowsItAndEndsWhenItDies ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *ward = At( 12.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, ward );
	g_OrderPool.IssueGuardTarget( u, ward, true, false, ISSUE_REPLACE, false );
	Run( 3 );
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_GUARD_TARGET }, Suborders( u ) ) << "within the guard radius it stands";
	ward->SetPositionOnGround( Q_Vector( 25.0f, 10.0f, 0.0f ) );
	Run();
	EXPECT_EQ( ( std::vector<int32_t>{ UNITSUBORDER_FOLLOW_UNIT, UNITSUBORDER_GUARD_TARGET } ), Suborders( u ) );
	EXPECT_TRUE( RunUntil( [&] { return u->position.Distance( ward->position ) <= GUARD_RADIUS && SuborderType( u ) != UNITSUBORDER_FOLLOW_UNIT; },
						   300 ) );
	u->currentAnimation = 96;
	State( ward )->EnterState( 3, 0 );
	Run();
	EXPECT_EQ( std::vector<int32_t>{ UNITORDER_IDLE }, Orders( u ) ) << "the guard order ends with its ward";
}

// A guard-location unit stands still while an attackable enemy in its sight is near the guard point, even
// when the unit itself stands outside the guard radius.
TEST_F( WalkingFixture, AGuardLocationHoldsWhileAnEnemyIsNearThePoint ) {
	const Q_Vector point( 10.0f, 40.0f, 0.0f );
	Unit		  *u = At( 10.0f, 31.0f );
	ASSERT_NE( nullptr, u );
	g_SuborderPool.IssueGuardLocationSuborder( u, point, true, false, ISSUE_REPLACE, false, -1 );
	Unit *enemy = At( 11.0f, 40.0f, ENEMY );
	ASSERT_NE( nullptr, enemy );
	Run();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_GUARD_LOCATION }, Suborders( u ) ) << "no walk while the enemy is there";
	g_UnitManager.DeleteUnit( enemy );
	Run();
	EXPECT_EQ( ( std::vector<int32_t>{ UNITSUBORDER_MOVE, UNITSUBORDER_GUARD_LOCATION } ), Suborders( u ) );
	EXPECT_TRUE( RunUntil( [&] { return SuborderType( u ) == UNITSUBORDER_GUARD_LOCATION; }, 300 ) );
	EXPECT_LE( u->position.Distance( point ), GUARD_RADIUS + 0.01f );
}

// ---- exit building ----

// The exit order walks its own path, without a suborder, to a spot near the exit point marked as its
// building spot, and ends there with the mark released.
TEST_F( WalkingFixture, AnExitOrderWalksItsOwnPathToTheSpotAndReleasesTheMark ) {
	Unit *u = At( 45.0f, 45.0f );
	ASSERT_NE( nullptr, u );
	const Q_Vector exit( 40.0f, 44.0f, 0.0f );
	g_OrderPool.IssueExitBuilding( u, exit, true, false, ISSUE_REPLACE, false );
	Run();
	ASSERT_EQ( UNITORDER_EXIT_BUILDING, OrderType( u ) );
	EXPECT_TRUE( Suborders( u ).empty() );
	ASSERT_NE( nullptr, u->path );
	EXPECT_TRUE( u->engagementMarker.HasProximityEntry() );
	EXPECT_TRUE( RunUntil( [&] { return OrderType( u ) == UNITORDER_IDLE; }, 300 ) );
	EXPECT_LT( u->position.Distance2D( exit ), 1.5f );
	EXPECT_FALSE( u->engagementMarker.HasProximityEntry() );
}

// ---- garrison ----

// One building that takes every unit in; its exit position is given.
class FakeTower : public OrderBuildingInterface {
public:
	Q_Vector			entrance{ 20.0f, 20.0f, 0.0f };
	bool				destroyed = false;
	std::vector<Unit *> garrison;

	static Building *Tower() { return reinterpret_cast<Building *>( 0x10 ); }
	Building		*Resolve( uint32_t handle ) override { return handle == 7u ? Tower() : nullptr; }
	uint32_t		 GetHandle( const Building		   *) override { return 7u; }
	bool			 IsDead( const Building				*) override { return destroyed; }
	bool			 IsAttackable( const Building			  *) override { return true; }
	int32_t			 GetOwner( const Building		   *) override { return 0; }
	void			 GetPosition( const Building *, Q_Vector &out ) override { out = entrance; }
	void			 RemoveMeleeAttacker( Building *, uint32_t ) override {}
	void			 RemoveRangedAttacker( Building *, uint32_t ) override {}
	bool			 HasBuilder( const Building *, const Unit			  *) override { return false; }
	void			 RemoveBuilder( Building *, Unit			 *) override {}
	void			 ReleaseWorkSlots( Building *, Unit				*) override {}
	uint32_t		 GetObjectUnder( const Building			*) override { return 0xFFFFFFFFu; }
	Building		*GetBuildingAt( float, float ) override { return nullptr; }
	bool			 CanGarrison( const Building *, const Unit			   *) override { return true; }
	bool			 GarrisonUnit( Building *, Unit *unit ) override {
		garrison.push_back( unit );
		return true;
	}
	void GetExitPosition( const Building *, float, Q_Vector &out ) override { out = entrance; }
};

// Within 4.0 of the entrance the unit enters at once and the idle order replaces everything; farther away it
// walks to a clear spot near the entrance first; a destroyed building ends the walk.
TEST_F( WalkingFixture, TheGarrisonWalkEntersWithinFourOfTheEntrance ) {
	FakeTower tower;
	g_OrderBuildings = &tower;
	Unit *near = At( 23.0f, 21.0f );
	Unit *far = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, near );
	ASSERT_NE( nullptr, far );
	for ( Unit *u : { near, far } ) {
		g_OrderPool.IssueGuardLocation( u, u->position, false, false, ISSUE_REPLACE, false );
	}
	Run();
	for ( Unit *u : { near, far } ) {
		ASSERT_EQ( std::vector<int32_t>{ UNITSUBORDER_GUARD_LOCATION }, Suborders( u ) );
		g_SuborderPool.IssueEnterGarrisonSuborder( u, 7u, false, false, ISSUE_FRONT, false, -1 );
	}
	Run();
	EXPECT_EQ( std::vector<Unit *>{ near }, tower.garrison );
	EXPECT_EQ( std::vector<int32_t>{ UNITORDER_IDLE }, Orders( near ) );
	EXPECT_TRUE( near->position.IsNear2D( Q_Vector( 23.0f, 21.0f, 0.0f ), 1e-4f ) ) << "entered without walking";
	EXPECT_TRUE( Suborders( near ).empty() || Suborders( near ) == std::vector<int32_t>{ UNITSUBORDER_IDLE } );
	EXPECT_EQ( ( std::vector<int32_t>{ UNITSUBORDER_MOVE, UNITSUBORDER_ENTER_GARRISON, UNITSUBORDER_GUARD_LOCATION } ), Suborders( far ) );
	EXPECT_TRUE( RunUntil( [&] { return tower.garrison.size() == 2u; }, 300 ) );
	EXPECT_LT( far->position.DistanceSquared( tower.entrance ), 16.0f );

	Unit *late = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, late );
	g_SuborderPool.IssueEnterGarrisonSuborder( late, 7u, false, false, ISSUE_REPLACE, false, -1 );
	tower.destroyed = true;
	Run();
	EXPECT_TRUE( Suborders( late ).empty() );
	EXPECT_EQ( 2u, tower.garrison.size() );
}

// ---- follow ----

// The follow walk plans anew when the followed unit walked off so far that the path's goal lies outside the
// radius, and ends standing within the radius.
TEST_F( WalkingFixture, TheFollowWalkReplansWhenItsGoalLeavesTheRadius ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *leader = At( 20.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, leader );
	g_SuborderPool.IssueFollowUnitSuborder( u, Handle( leader ), 3.0f, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	ASSERT_NE( nullptr, u->path );
	const Q_Vector firstGoal = u->path->GetLastWaypoint()->position;
	EXPECT_LE( firstGoal.Distance( leader->position ), 3.0f );
	leader->SetPositionOnGround( Q_Vector( 20.0f, 4.0f, 0.0f ) );
	Run();
	ASSERT_NE( nullptr, u->path );
	const Q_Vector newGoal = u->path->GetLastWaypoint()->position;
	EXPECT_FALSE( newGoal.IsNear2D( firstGoal, 0.5f ) );
	EXPECT_LE( newGoal.Distance( leader->position ), 3.0f );
	EXPECT_TRUE( RunUntil( [&] { return Suborders( u ).empty() || SuborderType( u ) == UNITSUBORDER_IDLE; }, 300 ) );
	EXPECT_LE( u->position.Distance( leader->position ), 3.0f + 0.01f );
}

// ---- exact walks ----

// A walk to a clear point under a unit held in place waits, turning, and walks once it may move; on arrival
// it has released its attack-spot mark.
TEST_F( WalkingFixture, AWalkToAClearPointWaitsWhileTheUnitIsHeld ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	const Q_Vector goal( 10.0f, 18.0f, 0.0f );
	u->SetCanMove( false );
	g_SuborderPool.IssueWalkToClearPointSuborder( u, goal, false, false, ISSUE_REPLACE, false, -1 );
	Run( 10 );
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_WALK_TO_CLEAR_POINT }, Suborders( u ) );
	EXPECT_TRUE( u->position.IsNear2D( Q_Vector( 10.0f, 10.0f, 0.0f ), 1e-4f ) );
	Q_Vector facing;
	u->GetFacingDirection( facing, false );
	EXPECT_GT( facing.y, 0.9f ) << "turned toward the goal";
	u->SetCanMove( true );
	Run();
	EXPECT_TRUE( u->approachMarker.HasProximityEntry() ) << "the goal is claimed";
	EXPECT_TRUE( RunUntil( [&] { return SuborderType( u ) != UNITSUBORDER_WALK_TO_CLEAR_POINT; }, 200 ) );
	EXPECT_LT( u->position.Distance2D( goal ), 0.5f );
	EXPECT_FALSE( u->approachMarker.HasProximityEntry() );
}

// A move to a point inside the building's footprint ends at once, even under an order that keeps waiting.
TEST_F( WalkingFixture, AMoveSuborderIntoTheBuildingEndsOnItsFirstStep ) {
	Unit *u = At( 40.0f, 50.0f );
	ASSERT_NE( nullptr, u );
	g_SuborderPool.IssueMoveSuborder( u, Q_Vector( 50.0f, 50.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	u->currentAnimation = 96;
	Run();
	EXPECT_NE( UNITSUBORDER_MOVE, SuborderType( u ) );
	EXPECT_EQ( nullptr, u->path );
}

// ---- idle, stand ground, held units ----

// The idle suborder shows the scripted idle animation when the unit has one, else its resolved stand
// animation; under a non-idle order it finishes on its first step after setting the animation.
TEST_F( WalkingFixture, TheIdleSuborderSetsTheWantedAnimation ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	u->currentAnimation = 96;
	Run();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_IDLE }, Suborders( u ) );
	EXPECT_EQ( 35, u->currentAnimation );
	u->idleAnimation = 40;
	Run();
	EXPECT_EQ( 40, u->currentAnimation );
	g_OrderPool.IssueGuardLocation( u, u->position, false, false, ISSUE_QUEUE, false );
	g_SuborderPool.IssueIdleSuborder( u, false, false, ISSUE_REPLACE, false, -1 );
	u->currentAnimation = 96;
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
	EXPECT_EQ( 40, u->currentAnimation );
}

// A held unit keeps a move and turns toward its goal; a group move to an unwalkable goal ends even so.
TEST_F( WalkingFixture, AHeldUnitKeepsItsMoveButNotAnUnwalkableGroupMove ) {
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	u->SetCanMove( false );
	g_SuborderPool.IssueMoveSuborder( u, Q_Vector( 10.0f, 20.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	Run( 5 );
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_MOVE }, Suborders( u ) );
	Q_Vector facing;
	u->GetFacingDirection( facing, false );
	EXPECT_GT( facing.y, 0.9f );
	g_SuborderPool.IssueGroupMoveSuborder( u, 10.0f, 20.0f, 0.0f, false, false, ISSUE_REPLACE, false, -1 );
	EXPECT_TRUE( u->IsMoving() ) << "the issuer sets the moving flag";
	Run();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_GROUP_MOVE }, Suborders( u ) );
	g_SuborderPool.IssueGroupMoveSuborder( u, 31.5f, 30.0f, 0.0f, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	EXPECT_NE( UNITSUBORDER_GROUP_MOVE, SuborderType( u ) );
	u->SetCanMove( true );
	g_SuborderPool.IssueMoveSuborder( u, Q_Vector( 10.0f, 20.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	EXPECT_TRUE( RunUntil( [&] { return SuborderType( u ) != UNITSUBORDER_MOVE; }, 200 ) );
	EXPECT_LT( u->position.Distance2D( Q_Vector( 10.0f, 20.0f, 0.0f ) ), 1.5f );
}

// Stand ground pushes an attack on an enemy in reach, at the unit's own spot; a dead unit drops it.
TEST_F( WalkingFixture, StandGroundStrikesFromItsSpot ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *enemy = At( 11.5f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, enemy );
	g_SuborderPool.IssueStandGroundSuborder( u, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	ASSERT_EQ( ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_UNIT, UNITSUBORDER_STAND_GROUND } ), Suborders( u ) );
	EXPECT_EQ( Handle( enemy ), State( u )->GetCurrentSuborder()->GetDataUnitID() );
	EXPECT_TRUE( u->position.IsNear2D( Q_Vector( 10.0f, 10.0f, 0.0f ), 1e-4f ) );
	State( u )->FinishSuborder( nullptr );
	State( u )->EnterState( 3, 0 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
}

// A worker's first idle step files it under activity 0.
TEST_F( WalkingFixture, AWorkersIdleOrderFilesItUnderActivityZero ) {
	Unit *u = Create( WORKER, 0, 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	u->taskSlot = 3;
	Run();
	EXPECT_EQ( 0u, u->taskSlot );
}

// A walk to a building's work slot gives up when another unit holds the slot; without a slot the test is
// skipped, and the walk claims its goal once within 5 of it.
TEST_F( WalkingFixture, AWalkToAnOccupiedWorkSlotGivesUp ) {
	struct SlotTower : public FakeTower {
		bool occupied = true;
		bool IsWorkSlotOccupied( const Building *, int32_t ) override { return occupied; }
	} tower;
	g_OrderBuildings = &tower;
	Unit *u = At( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	const Q_Vector goal( 14.0f, 10.0f, 0.0f );
	g_SuborderPool.IssueWalkToBuildingPointSuborder( u, 7u, goal, 2, MASK_SOLID_DESTINATIONS, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	EXPECT_TRUE( Suborders( u ).empty() );
	g_SuborderPool.IssueWalkToBuildingPointSuborder( u, 7u, goal, -1, MASK_SOLID_DESTINATIONS, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_WALK_TO_BUILDING_POINT }, Suborders( u ) );
	EXPECT_TRUE( u->approachMarker.HasProximityEntry() );
	EXPECT_TRUE( RunUntil( [&] { return Suborders( u ).empty() || SuborderType( u ) == UNITSUBORDER_IDLE; }, 100 ) );
	EXPECT_LT( u->position.Distance2D( goal ), 0.5f );
}

} // namespace
