// The unit step, path following, the position corrections, building detours and local steering.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "MovementFixture.h"
#include "app/StateHash.h"
#include "pathing/PathManager.h"
#include "pathing/data/CollisionMesh.h"
#include "tools/RouteTableWriter.h"
#include "units/UnitFootprintReach.h"
#include "units/UnitPlacement.h"

namespace {

float FacingDegrees( const Unit &u ) {
	Q_Vector f;
	u.GetFacingDirection( f, false );
	return atan2f( f.y, f.x ) * 57.29578f;
}

Q_Vector Direction( float degrees ) {
	const float r = degrees * 0.017453292f;
	return Q_Vector( cosf( r ), sinf( r ), 0.0f );
}

// ---- turning ----

TEST_F( MovementFixture, LimitedTurningStepsTowardTheTarget ) {
	types[SOLDIER].field111 = 15.0f;
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	ASSERT_NEAR( 90.0f, FacingDegrees( *u ), 1e-3f );
	// 40 degrees to the left: 15, 15, then the last 10.
	const float expected[3] = { 105.0f, 120.0f, 130.0f };
	for ( const float e : expected ) {
		u->TurnTowardDirection( Direction( 130.0f ), true );
		EXPECT_NEAR( e, FacingDegrees( *u ), 0.05f );
	}
	// A target exactly behind turns one full step in the positive sense.
	u->TurnTowardDirection( Direction( 130.0f - 180.0f ), true );
	EXPECT_NEAR( 145.0f, FacingDegrees( *u ), 0.05f );
	// Unlimited turns all the way; the point under the unit (any z) leaves it.
	u->TurnTowardDirection( Direction( 0.0f ), false );
	EXPECT_NEAR( 0.0f, FacingDegrees( *u ), 0.05f );
	u->TurnTowardPoint( u->position.x, u->position.y, 5.0f, true );
	EXPECT_NEAR( 0.0f, FacingDegrees( *u ), 0.05f );
	EXPECT_EQ( u->orientation, u->renderOrientation );
}

TEST_F( MovementFixture, ATurnStepOfZeroTurnsOnlyTheLastHundredth ) {
	types[SOLDIER].field111 = 0.0f;
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	// 0.005 rad away: turned by 0.01 (past the target); 0.5 rad away: not at all.
	u->TurnTowardDirection( Direction( 90.0f + 0.2864789f ), true );
	EXPECT_NEAR( 90.0f + 0.5729578f, FacingDegrees( *u ), 0.06f );
	const float before = FacingDegrees( *u );
	u->TurnTowardDirection( Direction( before + 28.64789f ), true );
	EXPECT_NEAR( before, FacingDegrees( *u ), 0.02f );
}

// ---- slides, flight, gait ----

TEST_F( MovementFixture, SlideSpreadsOverItsDurationAndFinishesWhenShorterThanTheStep ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	u->slideDisplacement.remaining.Set( 3.0f, 0.0f, 0.0f );
	u->slideDisplacement.duration = 300;
	u->slideDisplacement.lastUpdate = g_GameClock.GetGameTime();
	for ( int32_t i = 1; i <= 3; i++ ) {
		Step();
		u->UpdateMovement( g_GameClock.GetGameTime() );
		EXPECT_NEAR( 10.0f + static_cast<float>( i ), u->position.x, 1e-4f ) << i;
	}
	EXPECT_EQ( 0u, u->GetSlideTimeLeft() );
	u->slideDisplacement.remaining.Set( 0.0f, 2.0f, 0.0f );
	u->slideDisplacement.duration = 50;
	u->slideDisplacement.lastUpdate = g_GameClock.GetGameTime();
	Step();
	u->UpdateMovement( g_GameClock.GetGameTime() );
	EXPECT_NEAR( 12.0f, u->position.y, 1e-4f );
	EXPECT_EQ( 0u, u->GetSlideTimeLeft() );
	// Knock-back slides move the sync position of a unit held in melee; nothing else does.
	u->meleeAttackerCount = 1;
	const Q_Vector sync = u->syncPosition;
	u->StartKnockBackFlight( Q_Vector( 10.0f, 0.0f, 0.0f ), 100, g_GameClock.GetGameTime() );
	Step();
	u->UpdateMovement( g_GameClock.GetGameTime() );
	EXPECT_NEAR( sync.x + 1.0f, u->syncPosition.x, 1e-4f );
}

TEST_F( MovementFixture, FlightKeepsTheArcHeightOverWalkableGroundUntilItEnds ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	const uint32_t start = g_GameClock.GetGameTime();
	u->StartKnockBackFlight( Q_Vector( 0.0f, 0.0f, 10.0f ), 1000, start );
	for ( int32_t i = 1; i <= 12; i++ ) {
		Step();
		u->UpdateMovement( g_GameClock.GetGameTime() );
		const float t = static_cast<float>( i ) * 0.1f;
		const float expected = i < 10 ? 10.0f * t - 4.9f * t * t : 0.0f;
		EXPECT_NEAR( expected, u->position.z, 1e-4f ) << i;
	}
	// A launch steps 100 ms at a time until the ground meets the arc: 4.9 t - 4.9 t^2 reaches 0 at 1 s.
	u->Launch( Q_Vector( 1.0f, 0.0f, 4.9f ), g_GameClock.GetGameTime() );
	EXPECT_EQ( 1000u, u->ballisticArc.duration );
	EXPECT_EQ( 1000u, u->GetSlideTimeLeft() );
	EXPECT_FLOAT_EQ( 1.0f, u->slideDisplacement.remaining.x );
}

TEST_F( MovementFixture, GaitSwitchesAtFortyAndTenPercentOfTheSpan ) {
	g_UnitManager.SetAnimationSpeed( UnitManagerClass::SPEED_WALK, SOLDIER, 2.0f );
	g_UnitManager.SetAnimationSpeed( UnitManagerClass::SPEED_RUN, SOLDIER, 4.0f );
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	g_UnitManager.SetAnimationSpeed( UnitManagerClass::SPEED_WALK, SOLDIER, 2.0f );
	g_UnitManager.SetAnimationSpeed( UnitManagerClass::SPEED_RUN, SOLDIER, 4.0f );
	// up = 2 + 2 x 0.39999998, down = 2 + 2 x 0.100000024.
	const float up = 2.0f + 2.0f * ( 1.4f - 1.0f );
	const float down = 2.0f + 2.0f * ( 1.1f - 1.0f );
	struct Case {
		int32_t playing;
		float	speed;
		int32_t chosen;
	};
	const Case cases[] = {
		{ 96, up, 87 },
		{ 96, std::nextafter( up, 0.0f ), 96 },
		{ 87, down, 96 },
		{ 87, std::nextafter( down, 10.0f ), 87 },
		{ 35, up, 87 },
		{ 35, 2.5f, 96 },
	};
	for ( const Case &c : cases ) {
		u->currentAnimation = c.playing;
		u->steering.speed = c.speed;
		u->ChooseGaitAnimation( *u );
		EXPECT_EQ( c.chosen, u->currentAnimation ) << c.playing << " at " << c.speed;
	}
	// Walking close to the goal keeps walking; a run near the goal without a chained order walks.
	u->steering.maxSpeed = 2.0f;
	EXPECT_EQ( 2.0f, u->ChooseStepSpeed( true, false, 9.0f ) );
	u->steering.maxSpeed = 3.0f;
	EXPECT_EQ( 0.0f, u->ChooseStepSpeed( true, false, 9.0f ) );
	EXPECT_EQ( 4.0f, u->steering.maxSpeed );
	EXPECT_EQ( 2.0f, u->ChooseStepSpeed( false, true, 0.5f ) );
	u->steering.speed = 3.0f;
	u->UpdateGaitPlayback( *u );
	EXPECT_EQ( 1.0f, u->animationSpeedBase ); // no natural speed measured
}

// ---- path following ----

struct OrderLog {
	int32_t	 orderType = 4;
	int32_t	 suborderType = 4;
	bool	 chained = false;
	int32_t	 finished = 0;
	int32_t	 aborted = 0;
	Q_Vector orderPoint;
};
OrderLog s_Orders;

void InstallOrders() {
	s_Orders = OrderLog();
	g_UnitServices.getOrderType = []( const Unit * ) { return s_Orders.orderType; };
	g_UnitServices.getSuborderType = []( const Unit * ) { return s_Orders.suborderType; };
	g_UnitServices.isNextOrderChained = []( const Unit * ) { return s_Orders.chained; };
	g_UnitServices.finishSuborder = []( Unit * ) { s_Orders.finished++; };
	g_UnitServices.abortOrder = []( Unit *, int32_t ) { s_Orders.aborted++; };
	g_UnitServices.setMoveOrderPoint = []( Unit *, const Q_Vector &p ) { s_Orders.orderPoint = p; };
}

TEST_F( MovementFixture, AnOccupiedGoalMovesToTheNearestClearSpot ) {
	InstallOrders();
	Unit *mover = Soldier( 10.0f, 10.0f );
	Unit *blocker = Soldier( 20.0f, 10.0f );
	ASSERT_NE( nullptr, mover );
	ASSERT_NE( nullptr, blocker );
	ASSERT_NE( nullptr, mover->RequestPath( mover->position, Q_Vector( 20.0f, 10.0f, 0.0f ) ) );
	mover->MoveAlongPath( false, false, false );
	ASSERT_NE( nullptr, mover->path );
	const Q_Vector goal = mover->path->GetLastWaypoint()->position;
	EXPECT_GE( goal.Distance2D( blocker->position ), 1.0f );
	EXPECT_LE( goal.Distance2D( blocker->position ), 2.0f );
	EXPECT_TRUE( goal.IsNear2D( s_Orders.orderPoint, 1e-5f ) );
	EXPECT_TRUE( mover->destinationMarker.HasProximityEntry() );
	EXPECT_TRUE( mover->destinationMarker.position.IsNear2D( goal, 1e-5f ) );
	// In a group move the goal is kept.
	blocker->SetPositionOnGround( goal );
	mover->formationHandle = 7;
	mover->MoveAlongPath( false, false, false );
	EXPECT_TRUE( mover->path->GetLastWaypoint()->position.IsNear2D( goal, 1e-5f ) );
}

TEST_F( MovementFixture, DestinationMarkerWithinTwelveOrOnTheLastLeg ) {
	InstallOrders();
	struct Case {
		const char *name;
		float		distance;
		bool		twoWaypoints, approaching;
		int32_t		orderType;
		bool		filed;
	};
	const Case cases[] = {
		{ "far, two legs", 20.0f, true, false, 4, false },
		{ "within 12, two legs", 11.9f, true, false, 4, true },
		{ "exactly 12", 12.0f, true, false, 4, false },
		{ "far, last leg", 20.0f, false, false, 4, true },
		{ "order type 12", 11.0f, false, false, 12, false },
		{ "approaching", 11.0f, false, true, 4, false },
	};
	for ( const Case &c : cases ) {
		Unit *u = Soldier( 10.0f, 10.0f );
		ASSERT_NE( nullptr, u );
		s_Orders.orderType = c.orderType;
		const Q_Vector goal( 10.0f + c.distance, 10.0f, 0.0f );
		if ( c.twoWaypoints ) {
			GivePath( u, { Q_Vector( 10.0f + c.distance * 0.5f, 10.0f, 0.0f ), goal } );
		} else {
			GivePath( u, { goal } );
		}
		u->MoveAlongPath( c.approaching, false, false );
		EXPECT_EQ( c.filed, u->destinationMarker.HasProximityEntry() ) << c.name;
		g_UnitManager.DeleteUnit( u );
	}
}

TEST_F( MovementFixture, LegRecheckRulesAreStrict ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	GivePath( u, { Q_Vector( 30.0f, 10.0f, 0.0f ) } );
	for ( int32_t i = 0; i < 25; i++ ) {
		Step();
	}
	const uint32_t now = g_GameClock.GetGameTime();
	struct Case {
		float	 moved;
		uint32_t age;
		bool	 force, checked;
	};
	const Case cases[] = {
		{ 2.0f, 0, false, false },
		{ 2.01f, 0, false, true },
		{ 2.0f, 2000, false, false },
		{ 2.0f, 2100, false, true },
		{ 3.0f, 0, true, false },
		{ 3.0f, 2100, true, true },
	};
	for ( const Case &c : cases ) {
		u->recheckPosition.Set( u->position.x - c.moved, u->position.y, u->position.z );
		u->recheckTime = now - c.age;
		u->RecheckLegIfDue( c.force );
		EXPECT_EQ( c.checked, u->recheckPosition.IsNear( u->position, 0.0f ) ) << c.moved << " " << c.age;
		EXPECT_EQ( c.checked ? now : now - c.age, u->recheckTime ) << c.moved << " " << c.age;
	}
}

class DeckMovementFixture : public MovementFixture {
protected:
	StaticObstacle *deck = nullptr;

	void SetUp() override {
		MovementFixture::SetUp();
		const CollisionMeshSource mesh = MakeDeckMesh( 20.0f, 8.0f, 28.0f, 12.0f, 1.0f, 4, FACE_FLAG_SURFACE_9, 0 );
		deck = g_StaticObstacleManager.AddObstacle( mesh, nullptr, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
		ASSERT_NE( nullptr, deck );
	}
};

// A kind-8 waypoint puts the unit on the top only with the obstacle and a triangle under it; kind 10 takes
// it off; a unit flagged on a top without a triangle keeps its height.
TEST_F( DeckMovementFixture, StepsOntoAndOffTheTopByKindsEightAndTen ) {
	InstallOrders();
	s_Orders.chained = true;
	Unit *u = Soldier( 21.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	Path *p = GivePath( u, { Q_Vector( 20.5f, 10.0f, 1.0f ), Q_Vector( 26.0f, 10.0f, 1.0f ) } );
	p->UpdateLegDirections( Q_Vector( 19.0f, 10.0f, 1.0f ) );
	p->GetFirstWaypoint()->SetKind( WAYPOINT_ENTER_TOP );
	p->GetFirstWaypoint()->obstacleId = deck->id;
	u->position.z = 1.0f;
	u->MoveAlongPath( false, false, false );
	EXPECT_TRUE( u->IsOnObstacle() );
	EXPECT_EQ( deck, u->pathRequest.obstacle );
	ASSERT_NE( nullptr, u->pathRequest.surfaceTriangle );
	EXPECT_EQ( u->pathRequest.surfaceTriangle, u->currentTriangle );
	// The step off.
	p = GivePath( u, { Q_Vector( 20.5f, 10.0f, 1.0f ), Q_Vector( 10.0f, 10.0f, 0.0f ) } );
	p->GetFirstWaypoint()->SetKind( WAYPOINT_LEAVE_TOP );
	u->SetPositionOnGround( Q_Vector( 20.0f, 10.0f, 1.0f ) );
	u->SetOnObstacle( true );
	u->MoveAlongPath( false, false, false );
	EXPECT_FALSE( u->IsOnObstacle() );
	EXPECT_EQ( nullptr, u->currentTriangle );
	// A step onto an obstacle that is gone leaves the unit on the ground.
	Unit *v = Soldier( 21.0f, 10.0f );
	ASSERT_NE( nullptr, v );
	p = GivePath( v, { Q_Vector( 20.5f, 10.0f, 1.0f ), Q_Vector( 26.0f, 10.0f, 1.0f ) } );
	p->UpdateLegDirections( Q_Vector( 19.0f, 10.0f, 1.0f ) );
	p->GetFirstWaypoint()->SetKind( WAYPOINT_ENTER_TOP );
	p->GetFirstWaypoint()->obstacleId = 49;
	v->MoveAlongPath( false, false, false );
	EXPECT_FALSE( v->IsOnObstacle() );
	// Flagged on the top with no triangle: the step runs and keeps z.
	v->FreePath();
	v->SetPositionOnGround( Q_Vector( 5.0f, 5.0f, 3.0f ) );
	v->SetOnObstacle( true );
	v->pathRequest.obstacle = deck;
	Step();
	v->UpdateMovement( g_GameClock.GetGameTime() );
	EXPECT_FLOAT_EQ( 3.0f, v->position.z );
}

// A clear spot on the deck puts the unit on the top with the record's triangle; a crowded spot moves it aside.
TEST_F( DeckMovementFixture, PlaceUnitNearPositionStepsOntoTheTop ) {
	Unit *u = Soldier( 5.0f, 5.0f );
	ASSERT_NE( nullptr, u );
	ASSERT_TRUE( PlaceUnitNearPosition( *u, Q_Vector( 24.0f, 10.0f, 1.0f ), 5.0f ) );
	EXPECT_TRUE( u->IsOnObstacle() );
	EXPECT_EQ( deck, u->pathRequest.obstacle );
	EXPECT_NE( nullptr, u->currentTriangle );
	EXPECT_NEAR( 24.0f, u->position.x, 1e-4f );
	Unit *v = Soldier( 5.0f, 5.0f );
	ASSERT_NE( nullptr, v );
	ASSERT_TRUE( PlaceUnitNearPosition( *v, Q_Vector( 40.0f, 40.0f, 0.0f ), 5.0f ) );
	Unit *w = Soldier( 5.0f, 5.0f );
	ASSERT_NE( nullptr, w );
	ASSERT_TRUE( PlaceUnitNearPosition( *w, Q_Vector( 40.0f, 40.0f, 0.0f ), 5.0f ) );
	EXPECT_GE( w->position.Distance2D( v->position ), 1.0f );
	EXPECT_FALSE( w->IsOnObstacle() );
}

// ---- corrections ----

TEST_F( MovementFixture, PushOutOfBuildingsCases ) {
	AddBuilding( Q_Vector( 30.0f, 30.0f, 0.0f ), 2.0f, 2.0f );
	AddBuilding( Q_Vector( 40.0f, 30.0f, 5.01f ), 2.0f, 2.0f );
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	struct Case {
		const char *name;
		Q_Vector	previous, moved, expected;
	};
	const Case cases[] = {
		{ "entering from the left", Q_Vector( 27.0f, 30.0f, 0.0f ), Q_Vector( 28.5f, 30.0f, 0.0f ), Q_Vector( 27.999f, 30.0f, 0.0f ) },
		{ "entering from below", Q_Vector( 30.5f, 27.0f, 0.0f ), Q_Vector( 30.5f, 28.2f, 0.0f ), Q_Vector( 30.5f, 27.999f, 0.0f ) },
		{ "moving inside crosses no edge", Q_Vector( 29.0f, 30.0f, 0.0f ), Q_Vector( 29.5f, 30.0f, 0.0f ), Q_Vector( 29.5f, 30.0f, 0.0f ) },
		{ "more than 5 below the building", Q_Vector( 37.0f, 30.0f, 0.0f ), Q_Vector( 38.5f, 30.0f, 0.0f ), Q_Vector( 38.5f, 30.0f, 0.0f ) },
		{ "past the map edge", Q_Vector( 63.0f, 10.0f, 0.0f ), Q_Vector( 64.5f, -1.0f, 0.0f ), Q_Vector( 63.99f, 0.0f, 0.0f ) },
	};
	for ( const Case &c : cases ) {
		Q_Vector p = c.moved;
		u->PushOutOfBuildings( p, c.previous );
		EXPECT_NEAR( c.expected.x, p.x, 1e-4f ) << c.name;
		EXPECT_NEAR( c.expected.y, p.y, 1e-4f ) << c.name;
	}
	// Heading for a kind-3 waypoint (inside a building) is never pushed out.
	GivePath( u, { Q_Vector( 30.0f, 30.0f, 0.0f ) }, WAYPOINT_GROUND_OTHER );
	Q_Vector p( 28.5f, 30.0f, 0.0f );
	u->PushOutOfBuildings( p, Q_Vector( 27.0f, 30.0f, 0.0f ) );
	EXPECT_EQ( 28.5f, p.x );
}

TEST_F( MovementFixture, KeepInsideMapAcceptsTheMarginExactly ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	Q_Vector p( 64.0f - 0.1f, 10.0f, 0.0f );
	u->KeepInsideMap( p, u->position );
	EXPECT_EQ( 64.0f - 0.1f, p.x );
	p.x = 65.0f;
	p.z = 4.0f;
	u->KeepInsideMap( p, u->position );
	EXPECT_LT( p.x, 64.0f );
	EXPECT_GE( p.x, 63.0f );
	EXPECT_EQ( 4.0f, p.z );
}

class WallFixture : public MovementFixture {
protected:
	// A wall along x = 32 with a gap at y 28..35.
	HeightGridForm Grid() override {
		HeightGridForm grid = PathingWorld::Flat( 64, 64, 1.0f );
		for ( uint32_t y = 0; y < 64; y++ ) {
			if ( y < 28 || y > 35 ) {
				PathingWorld::Block( grid, 32, y );
			}
		}
		return grid;
	}
};

// Into the wall: the move stops at the crossed edge. With the render flag the search state, the request and
// the unit's records are left as they were; only the position handed in changes.
TEST_F( WallFixture, KeepOnWalkableGroundClipsAndLeavesStateWithTheRenderFlag ) {
	Unit *u = Soldier( 30.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	Q_Vector p( 32.5f, 10.5f, 0.0f );
	u->KeepOnWalkableGround( p, Q_Vector( 31.5f, 10.0f, 0.0f ), false );
	EXPECT_FLOAT_EQ( 31.995f, p.x );
	EXPECT_FLOAT_EQ( 10.25f, p.y );
	// Deep inside the wall with no edge crossed: the searches run on copies.
	g_ClearPositionResult.point.Set( 1.0f, 2.0f, 3.0f );
	g_ClearPositionResult.obstacleId = 5;
	const PathRequest request = g_PathManager->GetRequest();
	const Q_Vector	  before = u->position;
	Q_Vector		  q( 32.5f, 5.5f, 0.0f );
	u->KeepOnWalkableGround( q, Q_Vector( 32.5f, 5.4f, 0.0f ), false, true );
	EXPECT_FALSE( q.IsNear2D( Q_Vector( 32.5f, 5.5f, 0.0f ), 0.0f ) );
	EXPECT_EQ( 1.0f, g_ClearPositionResult.point.x );
	EXPECT_EQ( 5, g_ClearPositionResult.obstacleId );
	EXPECT_EQ( request.passMask, g_PathManager->GetRequest().passMask );
	EXPECT_TRUE( before.IsNear( u->position, 0.0f ) );
	EXPECT_FALSE( u->IsOnObstacle() );
}

// ---- detours around buildings ----

TEST_F( MovementFixture, BuildingDetoursByOneCornerOrAnAdjacentPair ) {
	AddBuilding( Q_Vector( 30.0f, 30.0f, 0.0f ), 2.0f, 2.0f );
	const float g = 2.0f + 0.02f * 1.4142135f; // corners grown by 0.02 x sqrt( 2 ) on each axis
	// One corner sees both ends.
	Unit	   *u = Soldier( 26.0f, 26.5f );
	ASSERT_NE( nullptr, u );
	GivePath( u, { Q_Vector( 34.0f, 29.5f, 0.0f ) } );
	u->CheckBuildingsAhead();
	ASSERT_EQ( 2u, u->path->GetWaypointCount() );
	const Waypoint *c = u->path->GetFirstWaypoint();
	EXPECT_EQ( WAYPOINT_UNIT_MOVE, c->kind );
	EXPECT_EQ( 0, c->tag );
	EXPECT_NEAR( 30.0f + g, c->position.x, 1e-3f );
	EXPECT_NEAR( 30.0f - g, c->position.y, 1e-3f );
	// Straight through the middle: two corners of one side.
	Unit *v = Soldier( 24.0f, 30.0f );
	ASSERT_NE( nullptr, v );
	GivePath( v, { Q_Vector( 36.0f, 30.0f, 0.0f ) } );
	EXPECT_EQ( 2, v->InsertBuildingDetour( 0, false, false ) );
	ASSERT_EQ( 3u, v->path->GetWaypointCount() );
	const Waypoint *a = v->path->GetFirstWaypoint();
	const Waypoint *b = a->next;
	EXPECT_EQ( WAYPOINT_UNIT_MOVE, a->kind );
	EXPECT_EQ( WAYPOINT_UNIT_MOVE, b->kind );
	EXPECT_NEAR( 30.0f - g, a->position.x, 1e-3f );
	EXPECT_NEAR( 30.0f + g, b->position.x, 1e-3f );
	EXPECT_NEAR( a->position.y, b->position.y, 1e-3f );
	EXPECT_NEAR( 2.0f * g, fabsf( a->position.y - 30.0f ) * 2.0f, 1e-3f );
	// Standing inside the nearest box: no detour.
	Unit *w = Soldier( 29.0f, 29.0f );
	ASSERT_NE( nullptr, w );
	GivePath( w, { Q_Vector( 36.0f, 30.0f, 0.0f ) } );
	w->CheckBuildingsAhead();
	EXPECT_EQ( 1u, w->path->GetWaypointCount() );
	// A leg ending inside the box gets no detour: every corner's leg to it meets the box. (A corner that only
	// entered the box was taken before; where that waypoint was another building's corner, the unit was sent back
	// to the corner it had just passed, for ever.)
	Unit *x = Soldier( 22.0f, 30.5f );
	ASSERT_NE( nullptr, x );
	GivePath( x, { Q_Vector( 31.0f, 30.5f, 0.0f ) } );
	x->CheckBuildingsAhead();
	EXPECT_EQ( 1u, x->path->GetWaypointCount() );
	EXPECT_EQ( 0, x->InsertBuildingDetour( 0, false, true ) );
	EXPECT_TRUE( x->IsPointInBuilding( Q_Vector( 31.0f, 30.5f, 0.0f ) ) );
	EXPECT_FALSE( x->IsPointInBuilding( Q_Vector( 30.0f - g, 30.0f - g, 0.0f ) ) );
	EXPECT_TRUE( x->DoesLegCrossBuilding( Q_Vector( 24.0f, 30.0f, 0.0f ), Q_Vector( 36.0f, 31.0f, 0.0f ) ) );
	EXPECT_FALSE( x->DoesLegCrossBuilding( Q_Vector( 24.0f, 24.0f, 0.0f ), Q_Vector( 36.0f, 25.0f, 0.0f ) ) );
}

// ---- steering ----

TEST( SteeringScaleTest, FacingForceScale ) {
	struct Case {
		float dot;
		bool  corner;
		float scale;
	};
	const Case cases[] = {
		{ 1.0f, false, 0.2f },
		{ -1.0f, false, 0.2f },
		{ NAN, false, 0.2f },
		{ 0.99999f, false, 1.0f },
		{ 0.71f, false, 1.0f },
		{ 0.70f, false, 0.4f },
		{ 0.70f, true, 0.9f },
		{ -0.99f, false, 0.4f },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.scale, Unit::GetFacingForceScale( c.dot, c.corner ) ) << c.dot << " " << c.corner;
	}
}

TEST_F( MovementFixture, AvoidanceOnlyAfterMovingMoreThanFiveHundredths ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	Unit *other = Soldier( 10.0f, 11.2f );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, other );
	GivePath( u, { Q_Vector( 10.0f, 20.0f, 0.0f ) } );
	u->steering.maxSpeed = 2.0f;
	u->steering.velocity.Set( 0.0f, 1.0f, 0.0f );
	u->steering.speed = 1.0f;
	u->stepStartPosition.Set( 10.0f, 9.96f, 0.0f );
	u->SteerStep();
	EXPECT_EQ( 0, u->avoiding );
	EXPECT_TRUE( u->avoidanceForce.IsZero() );
	u->stepStartPosition.Set( 10.0f, 9.9f, 0.0f );
	u->SteerStep();
	EXPECT_EQ( 1, u->avoiding );
	EXPECT_FALSE( u->avoidanceForce.IsZero() );
}

TEST_F( WallFixture, BrakeBehindOverlappingMovers ) {
	Unit *u = Soldier( 20.0f, 10.0f );
	Unit *a = Soldier( 20.6f, 10.0f ); // overlap 0.4 of 1.0
	Unit *b = Soldier( 20.7f, 10.4f ); // overlap about 0.19
	Unit *behind = Soldier( 19.5f, 10.0f );
	ASSERT_TRUE( u != nullptr && a != nullptr && b != nullptr && behind != nullptr );
	for ( Unit *n : { a, b, behind } ) {
		n->SetMoving( true );
		n->steering.velocity.Set( 1.0f, 0.0f, 0.0f );
	}
	u->steering.speed = 2.0f;
	const Q_Vector next( 60.0f, 10.0f, 0.0f );
	auto		   brakeWith = [&]( std::initializer_list<Unit *> list ) {
		  u->neighbourCount = 0;
		  for ( Unit *n : list ) {
			  u->neighbours[u->neighbourCount++] = n->GetObjectHandle().word;
		  }
		  float brake = 0.0f;
		  u->ComputeBrake( next, brake );
		  return brake;
	};
	// Two counted: the largest ratio, whatever lies around.
	EXPECT_NEAR( 0.4f, brakeWith( { a, b, behind } ), 1e-5f );
	// One counted with walkable probes: no brake; none counted: unchanged.
	EXPECT_EQ( 0.0f, brakeWith( { a, behind } ) );
	EXPECT_EQ( 0.0f, brakeWith( { behind } ) );
	// One counted with the wall (x = 32) in the probes: 0.8 of the ratio.
	u->SetPositionOnGround( Q_Vector( 30.5f, 10.0f, 0.0f ) );
	a->SetPositionOnGround( Q_Vector( 31.1f, 10.0f, 0.0f ) );
	EXPECT_NEAR( 0.32f, brakeWith( { a } ), 1e-5f );
	// A mover heading away (its velocity more than 90 degrees off) is not counted.
	a->steering.velocity.Set( -1.0f, 0.0f, 0.0f );
	EXPECT_EQ( 0.0f, brakeWith( { a } ) );
}

// ---- the whole step ----

void FollowPath( Unit *u, uint32_t ) {
	if ( u->path != nullptr ) {
		u->MoveAlongPath( false, false, true );
	}
}

TEST_F( WallFixture, AUnitFollowsItsPathThroughTheGapToItsGoal ) {
	g_UnitServices.processState = FollowPath;
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	const Q_Vector goal( 50.0f, 12.0f, 0.0f );
	ASSERT_NE( nullptr, u->RequestPath( u->position, goal ) );
	const float	  pathLength = u->path->length > 0.0f ? u->path->length : u->position.Distance2D( goal );
	const int32_t limit = static_cast<int32_t>( 1.5f * pathLength / ( WALK * 0.1f ) );
	int32_t		  steps = 0;
	while ( u->path != nullptr && steps <= limit ) {
		Step();
		g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
		steps++;
	}
	EXPECT_EQ( nullptr, u->path );
	EXPECT_LE( steps, limit );
	EXPECT_LT( u->position.Distance2D( goal ), 2.0f );
}

TEST_F( WallFixture, ACrowdThroughTheGapEndsWithoutDeepOverlaps ) {
	g_UnitServices.processState = FollowPath;
	std::vector<Unit *> crowd;
	for ( int32_t i = 0; i < 50; i++ ) {
		Unit *u = Soldier( 8.0f + static_cast<float>( i % 10 ) * 1.5f, 20.0f + static_cast<float>( i / 10 ) * 1.5f );
		ASSERT_NE( nullptr, u );
		const Q_Vector goal( 44.0f + static_cast<float>( i % 10 ) * 1.5f, 26.0f + static_cast<float>( i / 10 ) * 1.5f, 0.0f );
		u->RequestPath( u->position, goal );
		crowd.push_back( u );
	}
	for ( int32_t s = 0; s < 600; s++ ) {
		Step();
		g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
	}
	for ( size_t i = 0; i < crowd.size(); i++ ) {
		for ( size_t j = i + 1; j < crowd.size(); j++ ) {
			const float d = crowd[i]->position.Distance2D( crowd[j]->position );
			EXPECT_GT( d, 1.0f - 0.25f ) << i << " " << j;
		}
	}
}

// Equal runs hash equal; the movement state enters the hash, the debug vectors do not.
TEST_F( MovementFixture, MovementStateEntersTheHash ) {
	Unit *u = Soldier( 10.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	auto hashOf = [&]() {
		StateHash h;
		u->AddStateToHash( h );
		return h.Get();
	};
	const uint64_t h0 = hashOf();
	u->seekForce.Set( 1.0f, 2.0f, 3.0f );
	u->queueMarkerCount = 3;
	EXPECT_EQ( h0, hashOf() );
	u->steering.velocity.x = 0.5f;
	EXPECT_NE( h0, hashOf() );
	u->steering.velocity.x = 0.0f;
	u->recheckTime++;
	EXPECT_NE( h0, hashOf() );
}

} // namespace

// The footprint reach used to skip the exact containment test rejects only points the exact test rejects:
// boxes turned about z by quaternions slightly off unit length, thin and wide, near the origin and far out,
// with points around the reach's edge; and it leaves to the exact test the boxes it cannot bound.
TEST( FootprintReach, RejectsOnlyPointsTheExactTestRejects ) {
	std::mt19937						  random( 7 );
	std::uniform_real_distribution<float> unit( 0.0f, 1.0f );
	uint32_t							  rejected = 0;
	for ( uint32_t i = 0; i < 20000; i++ ) {
		Q_OrientedBox box;
		const float	  angle = unit( random ) * 6.2831853f;
		const float	  length = 0.995f + 0.01f * unit( random );
		box.orientation = Q_Quaternion( cosf( angle * 0.5f ) * length, 0.0f, 0.0f, sinf( angle * 0.5f ) * length );
		const float thin = i % 3 == 0 ? 0.01f + 0.05f * unit( random ) : 0.5f + 20.0f * unit( random );
		box.extents = Q_Vector( i % 2 == 0 ? thin : 0.5f + 20.0f * unit( random ), i % 2 == 0 ? 0.5f + 20.0f * unit( random ) : thin, 2.0f );
		const float far = i % 4 == 0 ? 2000.0f : 40.0f;
		box.center = Q_Vector( far * unit( random ), far * unit( random ), 0.0f );
		const float half = sqrtf( box.extents.x * box.extents.x + box.extents.y * box.extents.y );
		for ( uint32_t k = 0; k < 8; k++ ) {
			const float d = half * ( 0.9f + 0.3f * unit( random ) ) + ( k == 0 ? 0.05f : 0.0f );
			const float a = unit( random ) * 6.2831853f;
			const float x = box.center.x + d * cosf( a );
			const float y = box.center.y + d * sinf( a );
			if ( OutsideFootprintReach( box, x, y ) ) {
				rejected++;
				ASSERT_FALSE( box.ContainsPoint2D( x, y, 0.0f, false ) ) << i << " " << k;
			}
		}
	}
	EXPECT_GT( rejected, 20000u ); // the bound is not empty
	struct Case {
		const char	 *name;
		Q_OrientedBox box;
	};
	Q_OrientedBox tilted( Q_Vector( 10.0f, 10.0f, 0.0f ), Q_Vector( 2.0f, 3.0f, 1.0f ) );
	tilted.orientation = Q_Quaternion( 0.7071068f, 0.7071068f, 0.0f, 0.0f ); // its ground footprint is a line
	Q_OrientedBox flat( Q_Vector( 10.0f, 10.0f, 0.0f ), Q_Vector( 0.0f, 3.0f, 1.0f ) );
	Q_OrientedBox stretched( Q_Vector( 10.0f, 10.0f, 0.0f ), Q_Vector( 2.0f, 3.0f, 1.0f ) );
	stretched.orientation = Q_Quaternion( 1.2f, 0.0f, 0.0f, 0.0f );
	Q_OrientedBox unknown( Q_Vector( NAN, 10.0f, 0.0f ), Q_Vector( 2.0f, 3.0f, 1.0f ) );
	for ( const Case &c : { Case{ "tilted", tilted }, Case{ "no width", flat }, Case{ "long quaternion", stretched },
							Case{ "centre not a number", unknown } } ) {
		EXPECT_FALSE( OutsideFootprintReach( c.box, 10.0f, 60.0f ) ) << c.name;
		EXPECT_FALSE( OutsideFootprintReach( c.box, 60.0f, 10.0f ) ) << c.name;
	}
	EXPECT_TRUE( OutsideFootprintReach( Q_OrientedBox( Q_Vector( 10.0f, 10.0f, 0.0f ), Q_Vector( 2.0f, 3.0f, 1.0f ) ), 10.0f, 60.0f ) );
}
