// Pursuit, moves into range, keeping in range and walks to a unit's point on the walled fixture map; two
// soldiers' reach band is [1, 2].

#include "WalkingFixture.h"

namespace {

class PursuitFixture : public WalkingFixture {
protected:
	// A pursuit pushed in front of the unit's suborders under its current order.
	void Pursue( Unit *u, Unit *target ) {
		UnitOrder *order = State( u )->GetCurrentOrder();
		g_SuborderPool.IssuePursueUnitSuborder( u, target, false, false, ISSUE_FRONT, false, order != nullptr ? order->poolIndex : -1 );
	}
};

// The pursuit's reach band counts its edges as in reach: at exactly the inner or the outer distance the
// attack is pushed; farther the unit walks into range instead.
TEST_F( PursuitFixture, PursuitReachIsInclusive ) {
	struct Case {
		float distance;
		bool  attacks;
	};
	for ( const Case c : { Case{ 1.0f, true }, Case{ 2.0f, true }, Case{ 4.0f, false } } ) {
		Unit *u = At( 10.0f, 10.0f );
		Unit *enemy = At( 10.0f + c.distance, 10.0f, ENEMY );
		ASSERT_NE( nullptr, u );
		ASSERT_NE( nullptr, enemy );
		Pursue( u, enemy );
		Run();
		const std::vector<int32_t> in = { UNITSUBORDER_ATTACK_UNIT, UNITSUBORDER_PURSUE_UNIT };
		const std::vector<int32_t> out = { UNITSUBORDER_MOVE_INTO_RANGE_OF_UNIT, UNITSUBORDER_PURSUE_UNIT };
		EXPECT_EQ( c.attacks ? in : out, Suborders( u ) ) << c.distance;
		EXPECT_EQ( Handle( enemy ), State( u )->GetCurrentSuborder()->GetDataUnitID() ) << c.distance;
		g_UnitManager.DeleteUnit( u );
		g_UnitManager.DeleteUnit( enemy );
	}
}

// A move into range counts only the open band: at exactly its inner or outer distance the unit walks on,
// just inside it the walk ends.
TEST_F( PursuitFixture, MoveIntoRangeIsExclusive ) {
	struct Case {
		const char *name;
		float		minRadius, maxRadius;
		bool		inRange;
	};
	// d = 4; inner = 1 + MinRadius, outer = 1 + MaxRadius.
	const Case cases[] = {
		{ "at the outer edge", 0.0f, 3.0f, false },
		{ "at the inner edge", 3.0f, 10.0f, false },
		{ "inside", 0.0f, 3.01f, true },
	};
	for ( const Case &c : cases ) {
		Unit *u = At( 10.0f, 10.0f );
		Unit *enemy = At( 14.0f, 10.0f, ENEMY );
		ASSERT_NE( nullptr, u );
		ASSERT_NE( nullptr, enemy );
		g_SuborderPool.IssueMoveIntoRangeSuborder( u, Handle( enemy ), 14.0f, 10.0f, c.minRadius, c.maxRadius, false, false, ISSUE_REPLACE,
												   false, -1 );
		Run();
		EXPECT_EQ( !c.inRange, State( u )->HasSuborderOfType( UNITSUBORDER_MOVE_INTO_RANGE_OF_UNIT ) ) << c.name;
		EXPECT_EQ( !c.inRange, u->path != nullptr ) << c.name;
		g_UnitManager.DeleteUnit( u );
		g_UnitManager.DeleteUnit( enemy );
	}
}

// A guarding pursuer stops the chase only when both it and the target lie beyond the guard radius of the
// guard point; the chase goes on while either is within it.
TEST_F( PursuitFixture, AGuardingPursuerStopsOnlyWhenBothAreOutsideTheGuardArea ) {
	const Q_Vector guard( 10.0f, 30.0f, 0.0f );
	struct Case {
		const char *name;
		Q_Vector	unit, enemy;
		bool		chases;
	};
	const Case cases[] = {
		{ "unit inside, target outside", Q_Vector( 10.0f, 36.0f, 0.0f ), Q_Vector( 10.0f, 40.0f, 0.0f ), true },
		{ "unit outside, target inside", Q_Vector( 10.0f, 40.0f, 0.0f ), Q_Vector( 10.0f, 36.0f, 0.0f ), true },
		{ "both outside", Q_Vector( 10.0f, 40.0f, 0.0f ), Q_Vector( 12.0f, 42.0f, 0.0f ), false },
	};
	for ( const Case &c : cases ) {
		Unit *u = At( c.unit.x, c.unit.y );
		Unit *enemy = At( c.enemy.x, c.enemy.y, ENEMY );
		ASSERT_NE( nullptr, u );
		ASSERT_NE( nullptr, enemy );
		g_OrderPool.IssueGuardLocation( u, guard, true, false, ISSUE_REPLACE, false );
		Run();
		ASSERT_TRUE( State( u )->HasSuborderOfType( UNITSUBORDER_GUARD_LOCATION ) ) << c.name;
		Pursue( u, enemy );
		Run();
		EXPECT_EQ( c.chases, State( u )->HasSuborderOfType( UNITSUBORDER_PURSUE_UNIT ) ) << c.name;
		EXPECT_TRUE( State( u )->HasSuborderOfType( UNITSUBORDER_GUARD_LOCATION ) ) << c.name;
		g_UnitManager.DeleteUnit( u );
		g_UnitManager.DeleteUnit( enemy );
	}
}

// With no approach spot (the target's melee slots are full) and no clear point nearer than the unit
// already stands, the pursuit waits and the attack order on that target may take other targets.
TEST_F( PursuitFixture, PursuitWithoutAnApproachSpotClearsTheAttackOrdersIgnoreEnemies ) {
	types[SOLDIER].field48 = 1; // fights in melee slots; the limit (field 47) is 0
	Unit *u = At( 10.0f, 10.0f );
	Unit *enemy = At( 11.5f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, enemy );
	u->SetUsesMeleeSlots( true );
	g_OrderPool.IssueAttackUnit( u, enemy, true, false, ISSUE_REPLACE, false );
	ASSERT_EQ( UNITORDER_ATTACK_UNIT, OrderType( u ) );
	ASSERT_TRUE( State( u )->GetCurrentOrder()->ignoreEnemies );
	Pursue( u, enemy );
	Run();
	EXPECT_EQ( UNITSUBORDER_PURSUE_UNIT, SuborderType( u ) ) << "the pursuit stays";
	EXPECT_FALSE( State( u )->GetCurrentOrder()->ignoreEnemies );
}

// A pursuer whose attack order's target dies walks on to its marked spot.
TEST_F( PursuitFixture, APursuerWhoseTargetDiesWalksToItsMarkedSpot ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *enemy = At( 20.0f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, enemy );
	g_OrderPool.IssueAttackUnit( u, enemy, true, false, ISSUE_REPLACE, false );
	Pursue( u, enemy );
	const Q_Vector spot( 15.0f, 12.0f, 0.0f );
	WalkSupport::SetAttackSpotMark( u, spot );
	State( enemy )->EnterState( 3, 0 );
	Run();
	ASSERT_EQ( UNITSUBORDER_MOVE, SuborderType( u ) );
	UnitSuborder *move = State( u )->GetCurrentSuborder();
	EXPECT_TRUE( Q_Vector( move->GetDataX(), move->GetDataY(), 0.0f ).IsNear2D( spot, 1e-4f ) );
	EXPECT_FALSE( State( u )->HasSuborderOfType( UNITSUBORDER_PURSUE_UNIT ) );
}

// A pursuit of a target that is gone, outside an attack order on it, finishes with the stand animation.
TEST_F( PursuitFixture, APursuitOfAGoneTargetFinishes ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *enemy = At( 20.0f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, enemy );
	Pursue( u, enemy );
	g_UnitManager.DeleteUnit( enemy );
	u->currentAnimation = 96;
	Run();
	EXPECT_FALSE( State( u )->HasSuborderOfType( UNITSUBORDER_PURSUE_UNIT ) );
	EXPECT_EQ( 35, u->currentAnimation );
}

// ---- walk to a unit's point ----

// Two workers sent to one egg sac: the first within squared 25 of its point claims it; the second ends its
// walk when it finds the sac attended by the other and leaves the first one's claim alone.
TEST_F( PursuitFixture, OnlyTheFirstOfTwoWorkersClaimsTheEggSac ) {
	Unit *sac = At( 20.0f, 20.0f );
	Unit *first = At( 12.0f, 20.0f );
	Unit *second = At( 20.0f, 8.0f );
	ASSERT_NE( nullptr, sac );
	ASSERT_NE( nullptr, first );
	ASSERT_NE( nullptr, second );
	g_SuborderPool.IssueWalkToUnitPointSuborder( first, Handle( sac ), Q_Vector( 19.0f, 20.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	g_SuborderPool.IssueWalkToUnitPointSuborder( second, Handle( sac ), Q_Vector( 20.0f, 19.0f, 0.0f ), false, false, ISSUE_REPLACE, false,
												 -1 );
	const int32_t firstHandle = first->GetHandle();
	ASSERT_TRUE( RunUntil( [&] { return sac->IsClaimedBy( -1 ); }, 200 ) );
	EXPECT_TRUE( sac->IsClaimedBy( firstHandle ) );
	ASSERT_TRUE( RunUntil( [&] { return !State( second )->HasSuborderOfType( UNITSUBORDER_WALK_TO_UNIT_POINT ); }, 50 ) );
	EXPECT_TRUE( State( first )->HasSuborderOfType( UNITSUBORDER_WALK_TO_UNIT_POINT ) ) << "the first is still on its way";
	EXPECT_TRUE( sac->IsClaimedBy( firstHandle ) ) << "the second's end kept the first one's claim";
	EXPECT_GT( second->position.DistanceSquared( Q_Vector( 20.0f, 19.0f, 0.0f ) ), 25.0f );
	ASSERT_TRUE( RunUntil( [&] { return !State( first )->HasSuborderOfType( UNITSUBORDER_WALK_TO_UNIT_POINT ); }, 200 ) );
	EXPECT_LT( first->position.Distance2D( Q_Vector( 19.0f, 20.0f, 0.0f ) ), 0.5f );
	EXPECT_FALSE( sac->IsClaimedBy( -1 ) ) << "the walk's end drops its own claim";
}

// ---- keep in range ----

// Too close to the target the unit walks out into the band and ends there.
TEST_F( PursuitFixture, KeepInRangeWalksIntoTheBand ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *other = At( 12.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, other );
	g_SuborderPool.IssueKeepInRangeSuborder( u, Handle( other ), 4.0f, 6.0f, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	ASSERT_EQ( UNITSUBORDER_KEEP_IN_RANGE_OF_UNIT, SuborderType( u ) );
	EXPECT_TRUE( u->destinationMarker.HasProximityEntry() );
	ASSERT_TRUE( RunUntil( [&] { return !State( u )->HasSuborderOfType( UNITSUBORDER_KEEP_IN_RANGE_OF_UNIT ); }, 200 ) );
	const float d = u->position.Distance( other->position );
	EXPECT_GE( d, 4.0f - 0.3f );
	EXPECT_LE( d, 6.0f + 0.3f );
}

// ---- walk toward a unit ----

TEST_F( PursuitFixture, AWalkTowardAUnitEndsOnAClearSpotAndItsTargetGoneEndsIt ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *other = At( 20.0f, 10.0f );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, other );
	g_SuborderPool.IssueWalkTowardUnitSuborder( u, Handle( other ), Q_Vector( 18.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	ASSERT_TRUE( RunUntil( [&] { return !State( u )->HasSuborderOfType( UNITSUBORDER_WALK_TOWARD_UNIT ); }, 200 ) );
	EXPECT_LT( u->position.Distance2D( Q_Vector( 18.0f, 10.0f, 0.0f ) ), 1.0f );
	EXPECT_FALSE( u->destinationMarker.HasProximityEntry() );

	g_SuborderPool.IssueWalkTowardUnitSuborder( u, Handle( other ), Q_Vector( 5.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	g_UnitManager.DeleteUnit( other );
	Run();
	EXPECT_FALSE( State( u )->HasSuborderOfType( UNITSUBORDER_WALK_TOWARD_UNIT ) );
}

} // namespace
