// The attack suborders and orders on the walking fixture: registries, reach, animation requests, the ends
// and the hand-back to pursuit. The hits are the attack animations' events; the fight below deals them
// itself on every swing the suborders request.

#include <gtest/gtest.h>

#include <vector>

#include "app/GameRandom.h"
#include "app/StateHash.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/UnitSuborder.h"
#include "tests/orders/WalkingFixture.h"
#include "terrain/Q_Terrain.h"
#include "units/UnitManagerClass.h"
#include "world/Level.h"

namespace {

constexpr int32_t ANIMATION_ATTACK = 12;

// One building of handle 9 whose owner, state and attacker lists the tests set and read.
class FakeKeep : public OrderBuildingInterface {
public:
	Q_Vector			  position{ 20.0f, 20.0f, 0.0f };
	int32_t				  owner = 1;
	bool				  destroyed = false;
	bool				  attackable = true;
	std::vector<uint32_t> melee;
	std::vector<uint32_t> ranged;

	static Building *Keep() { return reinterpret_cast<Building *>( 0x20 ); }
	Building		*Resolve( uint32_t handle ) override { return handle == 9u ? Keep() : nullptr; }
	uint32_t		 GetHandle( const Building		   *) override { return 9u; }
	bool			 IsDead( const Building				*) override { return destroyed; }
	bool			 IsAttackable( const Building			  *) override { return attackable; }
	int32_t			 GetOwner( const Building		   *) override { return owner; }
	void			 GetPosition( const Building *, Q_Vector &out ) override { out = position; }
	void			 AddMeleeAttacker( Building *, uint32_t a ) override { melee.push_back( a ); }
	void			 AddRangedAttacker( Building *, uint32_t a ) override { ranged.push_back( a ); }
	void			 RemoveMeleeAttacker( Building *, uint32_t a ) override { std::erase( melee, a ); }
	void			 RemoveRangedAttacker( Building *, uint32_t a ) override { std::erase( ranged, a ); }
	bool			 HasBuilder( const Building *, const Unit			  *) override { return false; }
	void			 RemoveBuilder( Building *, Unit			 *) override {}
	void			 ReleaseWorkSlots( Building *, Unit				*) override {}
	uint32_t		 GetObjectUnder( const Building			*) override { return 0xFFFFFFFFu; }
	Building		*GetBuildingAt( float, float ) override { return nullptr; }
};

class AttackFixture : public WalkingFixture {
protected:
	FakeKeep keep;

	void TearDown() override {
		WalkingFixture::TearDown();
		g_OrderBuildings = nullptr;
	}

	// A melee attack on the keep from beside it, issued and run once.
	Unit *AttackKeep( int32_t player ) {
		g_OrderBuildings = &keep;
		Unit *u = At( 21.5f, 20.0f, player );
		if ( u == nullptr ) {
			return nullptr;
		}
		u->usingMelee = 1;
		g_SuborderPool.IssueAttackBuildingSuborder( u, 9u, u->position, false, false, ISSUE_REPLACE, false, -1 );
		State( u )->GetCurrentSuborder()->ProcessSuborder();
		return u;
	}

	// The state of the units and the orders after a step.
	static uint64_t Hash() {
		StateHash hash;
		g_UnitManager.AddToStateHash( hash );
		g_OrderPool.AddToStateHash( hash );
		g_SuborderPool.AddToStateHash( hash );
		return hash.Get();
	}

	struct FightResult {
		std::vector<uint64_t> hashes;
		int32_t				  standing[2] = {};
		int32_t				  swings = 0;
	};

	// Three soldiers of player 0 against two of player 1, a row apart; every requested swing of an attack on a
	// unit lands a hit on its target.
	void Fight( FightResult &out ) {
		std::vector<Unit *> side[2];
		for ( int32_t i = 0; i < 3; i++ ) {
			side[0].push_back( At( 20.0f + 1.5f * static_cast<float>( i ), 20.0f ) );
		}
		for ( int32_t i = 0; i < 2; i++ ) {
			side[1].push_back( At( 20.5f + 1.5f * static_cast<float>( i ), 21.8f, ENEMY ) );
		}
		for ( int32_t step = 0; step < 600; step++ ) {
			Run();
			for ( int32_t p : { 0, 1 } ) {
				for ( Unit *u : side[p] ) {
					UnitState *state = State( u );
					if ( u->IsDeadOrIncapacitated() || state->GetCurrentSuborder() == nullptr ||
						 state->GetCurrentSuborderType() != UNITSUBORDER_ATTACK_UNIT || u->currentAnimation != ANIMATION_ATTACK ) {
						continue;
					}
					Unit *target = g_UnitOrderAdapter.GetUnitByHandle( state->GetCurrentSuborder()->GetDataUnitID() );
					ASSERT_NE( nullptr, target );
					EXPECT_NE( u->GetPlayer(), target->GetPlayer() );
					target->ApplyDamage( u, 20.0f, 100, 0, false, false );
					out.swings++;
				}
			}
			out.hashes.push_back( Hash() );
			for ( int32_t p : { 0, 1 } ) {
				out.standing[p] = 0;
				for ( Unit *u : side[p] ) {
					out.standing[p] += u->IsDeadOrIncapacitated() ? 0 : 1;
				}
			}
			if ( out.standing[0] == 0 || out.standing[1] == 0 ) {
				return;
			}
		}
	}
};

TEST_F( AttackFixture, TwoGroupsFightUntilOneSideIsDownTheSameWayTwice ) {
	FightResult first;
	FightResult second;
	ASSERT_NO_FATAL_FAILURE( Fight( first ) );
	TearDown();
	ASSERT_NO_FATAL_FAILURE( SetUp() );
	ASSERT_NO_FATAL_FAILURE( Fight( second ) );
	EXPECT_GT( first.swings, 0 );
	EXPECT_TRUE( first.standing[0] == 0 || first.standing[1] == 0 );
	EXPECT_EQ( first.standing[0], second.standing[0] );
	EXPECT_EQ( first.standing[1], second.standing[1] );
	ASSERT_EQ( first.hashes.size(), second.hashes.size() );
	for ( size_t i = 0; i < first.hashes.size(); i++ ) {
		ASSERT_EQ( first.hashes[i], second.hashes[i] ) << "step " << i;
	}
}

// Own, allied and unattackable buildings end the attack at its first processing before any list entry; an
// enemy's building takes the unit into its melee attackers and lets go of it when the attack ends.
TEST_F( AttackFixture, AnAttackOnABuildingRegistersOnlyAgainstAnEnemy ) {
	struct Case {
		const char *name;
		int32_t		owner;
		bool		attackable;
		bool		runs;
	};
	const Case cases[] = {
		{ "own", 0, true, false },
		{ "allied", 2, true, false },
		{ "not attackable", 1, false, false },
		{ "enemy", 1, true, true },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		keep.owner = c.owner;
		keep.attackable = c.attackable;
		Unit *u = AttackKeep( 0 );
		ASSERT_NE( nullptr, u );
		if ( !c.runs ) {
			EXPECT_TRUE( Suborders( u ).empty() );
			EXPECT_TRUE( keep.melee.empty() );
		} else {
			ASSERT_EQ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_BUILDING }, Suborders( u ) );
			EXPECT_EQ( 1, State( u )->GetCurrentSuborder()->phase );
			EXPECT_EQ( std::vector<uint32_t>{ Handle( u ) }, keep.melee );
			EXPECT_EQ( ANIMATION_ATTACK, u->currentAnimation );
			keep.destroyed = true;
			State( u )->GetCurrentSuborder()->ProcessSuborder();
			EXPECT_TRUE( Suborders( u ).empty() );
			EXPECT_TRUE( keep.melee.empty() );
			EXPECT_EQ( 35, u->currentAnimation );
			keep.destroyed = false;
		}
		g_UnitManager.DeleteUnit( u );
	}
}

// A weapon of kind 2 swings animation 2 at a unit and animation 3 at a building, where no chain is built.
TEST_F( AttackFixture, AWeaponOfKindTwoSwingsItsOwnAnimations ) {
	sword.field5 = 2;
	Unit *u = At( 10.0f, 10.0f );
	Unit *enemy = At( 11.5f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, enemy );
	g_SuborderPool.IssueAttackUnitSuborder( u, Handle( enemy ), false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_EQ( 2, u->currentAnimation );
	EXPECT_EQ( 1u, enemy->GetMeleeAttackerListCount() );
	State( u )->FinishSuborder( nullptr );
	EXPECT_EQ( 0u, enemy->GetMeleeAttackerListCount() );

	Unit *w = AttackKeep( 0 );
	ASSERT_NE( nullptr, w );
	EXPECT_EQ( 3, w->currentAnimation );
	EXPECT_EQ( 0u, State( w )->GetChainCount() );
}

// The target stepping out of reach ends the attack, and the pursuit behind it walks after it in the same step.
TEST_F( AttackFixture, ATargetOutOfReachHandsBackToPursuitInTheSameStep ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *enemy = At( 11.5f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, enemy );
	g_OrderPool.IssueAttackUnit( u, enemy, false, false, ISSUE_REPLACE, false );
	ASSERT_TRUE( RunUntil( [&] { return !Suborders( u ).empty() && SuborderType( u ) == UNITSUBORDER_ATTACK_UNIT; }, 10 ) );
	EXPECT_EQ( UNITSUBORDER_PURSUE_UNIT, Suborders( u ).back() );
	EXPECT_EQ( 1u, enemy->GetMeleeAttackerListCount() );
	enemy->SetPositionXYZ( 16.0f, 10.0f, 0.0f );
	Run();
	const std::vector<int32_t> after = Suborders( u );
	ASSERT_FALSE( after.empty() );
	EXPECT_NE( UNITSUBORDER_ATTACK_UNIT, after.front() );
	EXPECT_EQ( UNITSUBORDER_PURSUE_UNIT, after.back() );
	EXPECT_NE( nullptr, u->path );
	EXPECT_EQ( 0u, enemy->GetMeleeAttackerListCount() );
}

// A dead, allied or vanished target ends the attack-unit order; a live enemy keeps it.
TEST_F( AttackFixture, TheAttackUnitOrderEndsOnATargetItMayNotFight ) {
	Unit *u = At( 10.0f, 10.0f );
	Unit *ally = At( 12.0f, 10.0f, 2 );
	ASSERT_NE( nullptr, ally );
	g_OrderPool.IssueAttackUnit( u, ally, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_NE( UNITORDER_ATTACK_UNIT, OrderType( u ) );

	Unit *enemy = At( 12.0f, 12.0f, ENEMY );
	ASSERT_NE( nullptr, enemy );
	g_OrderPool.IssueAttackUnit( u, enemy, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( UNITORDER_ATTACK_UNIT, OrderType( u ) );
	g_UnitManager.DeleteUnit( enemy );
	Run( 2 );
	EXPECT_NE( UNITORDER_ATTACK_UNIT, OrderType( u ) );
}

// A unit without a ranged weapon turns an attack on the ground into a move there in its first step.
TEST_F( AttackFixture, AMeleeOnlyAttackOnTheGroundBecomesAMove ) {
	Unit *u = At( 10.0f, 10.0f );
	g_OrderPool.IssueAttackGround( u, Q_Vector( 20.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( UNITORDER_MOVE, OrderType( u ) );
}

// The ground attack of a unit without a ranged weapon ends at once unless the point is where it stands.
TEST_F( AttackFixture, AGroundAttackWithoutRangeEndsAtItsFirstProcessing ) {
	Unit *u = At( 10.0f, 10.0f );
	g_SuborderPool.IssueAttackGroundSuborder( u, Q_Vector( 12.0f, 10.0f, 0.0f ), false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
	g_SuborderPool.IssueAttackGroundSuborder( u, u->position, false, false, ISSUE_REPLACE, false, -1 );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_GROUND }, Suborders( u ) );
	EXPECT_EQ( ANIMATION_ATTACK, u->currentAnimation );
	EXPECT_TRUE( State( u )->animationLocked );
	EXPECT_EQ( -1, State( u )->lockSuborderIndex );
}

// A guarding unit keeps striking a target beyond the guard radius while its own spot lies inside; once both lie
// outside the attack ends.
TEST_F( AttackFixture, AGuardKeepsAttackingWhileItStandsInsideTheGuardRadius ) {
	const Q_Vector guardPoint( 10.0f, 10.0f, 0.0f );
	Unit		  *u = At( 17.5f, 10.0f );
	Unit		  *enemy = At( 19.0f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, enemy );
	g_OrderPool.IssueGuardLocation( u, guardPoint, false, false, ISSUE_REPLACE, false );
	ASSERT_TRUE( u->IsGuarding() );
	g_SuborderPool.IssueAttackUnitSuborder( u, Handle( enemy ), false, false, ISSUE_REPLACE, false, -1 );
	for ( int32_t i = 0; i < 3; i++ ) {
		State( u )->GetCurrentSuborder()->ProcessSuborder();
		ASSERT_EQ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_UNIT }, Suborders( u ) ) << i;
		EXPECT_EQ( ANIMATION_ATTACK, u->currentAnimation );
	}
	u->SetPositionXYZ( 18.2f, 10.0f, 0.0f );
	WalkSupport::SetBuildingSpotMark( u, u->position );
	State( u )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_TRUE( Suborders( u ).empty() );
	EXPECT_EQ( 0u, enemy->GetMeleeAttackerListCount() );
}

// The attack-ground order fires from where the unit stands only strictly inside its band; at the maximum range
// the first spot search runs (from the outermost circle), closer than the minimum the second (from the innermost).
TEST_F( AttackFixture, TheGroundAttackFiresInsideItsBandAndElseWalksToAShootingSpot ) {
	WeaponTypeRecord weapons[2] = { sword, sword };
	weapons[1].field20 = 2.0f;
	weapons[1].field21 = 6.0f;
	g_DatabaseTables[29] = weapons;
	g_DatabaseTableLengths[29] = 2;
	struct Case {
		float	x;
		int32_t suborder;
		float	spotFromTarget;
	};
	const Case cases[] = {
		{ 14.0f, UNITSUBORDER_ATTACK_GROUND, 0.0f },
		{ 16.0f, UNITSUBORDER_WALK_TO_CLEAR_POINT, 5.5f },
		{ 11.0f, UNITSUBORDER_WALK_TO_CLEAR_POINT, 2.0f },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.x );
		Unit *u = At( 10.0f, 10.0f );
		ASSERT_NE( nullptr, u );
		u->SetGearRangedWeapon( 1 );
		const Q_Vector target( c.x, 10.0f, 0.0f );
		g_OrderPool.IssueAttackGround( u, target, false, false, ISSUE_REPLACE, false );
		State( u )->GetCurrentOrder()->ProcessOrder();
		ASSERT_FALSE( Suborders( u ).empty() );
		UnitSuborder *sub = State( u )->GetCurrentSuborder();
		EXPECT_EQ( c.suborder, sub->type );
		if ( c.suborder == UNITSUBORDER_WALK_TO_CLEAR_POINT ) {
			const Q_Vector spot( sub->GetDataX(), sub->GetDataY(), 0.0f );
			EXPECT_NEAR( c.spotFromTarget, spot.Distance( target ), 0.3f );
		}
		g_UnitManager.DeleteUnit( u );
	}
}

// A phase above the ended one is fatal for both state machines; the unused phases 2 and 3 only wait.
TEST_F( AttackFixture, AnAttackPhaseAboveFourIsFatal ) {
	GTEST_FLAG_SET( death_test_style, "threadsafe" );
	Unit *u = At( 10.0f, 10.0f );
	Unit *enemy = At( 11.5f, 10.0f, ENEMY );
	ASSERT_NE( nullptr, enemy );
	UnitSuborder *sub = g_SuborderPool.IssueAttackUnitSuborder( u, Handle( enemy ), false, false, ISSUE_REPLACE, false, -1 );
	ASSERT_NE( nullptr, sub );
	sub->phase = 2;
	sub->ProcessSuborder();
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_ATTACK_UNIT }, Suborders( u ) );
	EXPECT_EQ( 0u, enemy->GetMeleeAttackerListCount() );
	sub->phase = 5;
	EXPECT_DEATH( sub->ProcessSuborder(), "INVALID ATTACK STATE!!!" );
	State( u )->FinishSuborder( nullptr );
	keep.owner = 1;
	Unit *w = AttackKeep( 0 );
	ASSERT_NE( nullptr, w );
	State( w )->GetCurrentSuborder()->phase = 5;
	EXPECT_DEATH( State( w )->GetCurrentSuborder()->ProcessSuborder(), "INVALID ATTACK STATE!!!" );
}

// A ruin found in the first step of an attack-building order is walked to; found later it only ends the order.
TEST_F( AttackFixture, ARuinIsWalkedToOnlyWhenFoundInTheFirstStep ) {
	g_OrderBuildings = &keep;
	keep.destroyed = true;
	Unit *u = At( 10.0f, 10.0f );
	g_OrderPool.IssueAttackBuilding( u, 9u, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( UNITORDER_MOVE, OrderType( u ) );

	Unit *w = At( 10.0f, 14.0f );
	keep.destroyed = false;
	g_OrderPool.IssueAttackBuilding( w, 9u, false, false, ISSUE_REPLACE, false );
	Run();
	ASSERT_EQ( UNITORDER_ATTACK_BUILDING, OrderType( w ) );
	// The fake keep has no work slots: the approach walks toward it in its place.
	EXPECT_EQ( std::vector<int32_t>{ UNITSUBORDER_MOVE }, Suborders( w ) );
	keep.destroyed = true;
	State( w )->FinishSuborder( nullptr );
	Run();
	EXPECT_NE( UNITORDER_ATTACK_BUILDING, OrderType( w ) );
	EXPECT_NE( UNITORDER_MOVE, OrderType( w ) );
}

} // namespace

namespace {

// A bombarding soldier with a bow (0 to 30) at 10, 10 on a flat 64 x 64 terrain, and a bombard suborder on an area.
class BombardFixture : public AttackFixture {
protected:
	WeaponTypeRecord weapons[2]{};
	Q_Terrain		 terrain;
	Unit			*gunner = nullptr;

	void TearDown() override {
		g_LevelTerrain = nullptr;
		AttackFixture::TearDown();
	}

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( AttackFixture::SetUp() );
		ASSERT_TRUE( terrain.CreateVertices( 1.0f, 64.0f, 64.0f ) );
		g_LevelTerrain = &terrain;
		weapons[0] = sword;
		weapons[1] = sword;
		weapons[1].field21 = 30.0f;
		g_DatabaseTables[29] = weapons;
		g_DatabaseTableLengths[29] = 2;
		gunner = At( 10.0f, 10.0f );
		ASSERT_NE( nullptr, gunner );
		gunner->SetGearRangedWeapon( 1 );
	}

	UnitSuborder *Bombard( float x, float y, float radius ) {
		return g_SuborderPool.IssueBombardSuborder( gunner, x, y, radius, false, false, ISSUE_REPLACE, false, -1 );
	}
};

TEST_F( BombardFixture, TheTargetIsTheNearestEnemyWithinTheRadius ) {
	struct Case {
		const char		  *name;
		std::vector<float> enemyX; // enemies at these x on the centre's row, created in this order
		int32_t			   player;
		int32_t			   expected; // index of the target, -1 none
	};
	const Case cases[] = {
		{ "at the radius", { 34.0f }, ENEMY, 0 },
		{ "just beyond", { 34.001f }, ENEMY, -1 },
		{ "the nearer of two", { 33.0f, 32.0f }, ENEMY, 1 },
		{ "an ally", { 31.0f }, 2, -1 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		std::vector<Unit *> enemies;
		for ( float x : c.enemyX ) {
			enemies.push_back( At( x, 30.0f, c.player ) );
			ASSERT_NE( nullptr, enemies.back() );
		}
		UnitSuborder *sub = Bombard( 30.0f, 30.0f, 4.0f );
		ASSERT_NE( nullptr, sub );
		EXPECT_EQ( c.expected < 0 ? nullptr : enemies[static_cast<size_t>( c.expected )], sub->FindBombardTarget() );
		sub->ProcessSuborder();
		EXPECT_EQ( ANIMATION_ATTACK, gunner->currentAnimation );
		EXPECT_EQ( c.expected < 0 ? 0u : 1u, State( gunner )->GetChainCount() );
		State( gunner )->FinishSuborder( nullptr );
		for ( Unit *e : enemies ) {
			g_UnitManager.DeleteUnit( e );
		}
	}
}

// Without a target a volley draws the distance and then the angle from stream 7, also for a radius of 0 or less,
// where the point is the centre.
TEST_F( BombardFixture, AnEmptyAreaDrawsTwiceAndARadiusBelowZeroIsTheCentre ) {
	for ( float radius : { 0.0f, -3.0f } ) {
		SCOPED_TRACE( radius );
		Q_Random expected = g_GameRandomStreams[7];
		expected.Next();
		expected.Next();
		UnitSuborder *sub = Bombard( 20.0f, 25.0f, radius );
		ASSERT_NE( nullptr, sub );
		sub->ProcessSuborder();
		EXPECT_TRUE( State( gunner )->chainPosition.IsNear2D( Q_Vector( 20.0f, 25.0f, 0.0f ), 1e-5f ) );
		EXPECT_EQ( expected.Next(), Q_Random( g_GameRandomStreams[7] ).Next() );
		State( gunner )->FinishSuborder( nullptr );
	}
}

// Random points beyond the map are pulled back to its edges, width and depth less 0.01.
TEST_F( BombardFixture, RandomPointsStayOnTheMap ) {
	ASSERT_NE( nullptr, g_LevelTerrain );
	const float	  width = g_LevelTerrain->GetWorldWidth();
	const float	  depth = g_LevelTerrain->GetWorldHeight();
	UnitSuborder *sub = Bombard( width - 1.0f, depth - 1.0f, 200.0f );
	ASSERT_NE( nullptr, sub );
	bool clamped = false;
	for ( int32_t i = 0; i < 20; i++ ) {
		sub->ProcessSuborder();
		const Q_Vector &p = State( gunner )->chainPosition;
		EXPECT_GE( p.x, 0.0f );
		EXPECT_GE( p.y, 0.0f );
		EXPECT_LE( p.x, width - 0.01f );
		EXPECT_LE( p.y, depth - 0.01f );
		clamped = clamped || p.x == width - 0.01f || p.y == depth - 0.01f || p.x == 0.0f || p.y == 0.0f;
	}
	EXPECT_TRUE( clamped );
	State( gunner )->FinishSuborder( nullptr );
}

// A unit without a ranged weapon ends its bombardment at once, standing.
TEST_F( BombardFixture, AUnitWithoutARangedWeaponStopsBombarding ) {
	gunner->SetGearRangedWeapon( -1 );
	UnitSuborder *sub = Bombard( 20.0f, 20.0f, 3.0f );
	ASSERT_NE( nullptr, sub );
	sub->ProcessSuborder();
	EXPECT_TRUE( Suborders( gunner ).empty() );
	EXPECT_EQ( 35, gunner->currentAnimation );
}

} // namespace

namespace {

// The bombard order keeps a volley suborder on the area for as long as it runs.
TEST_F( BombardFixture, TheBombardOrderKeepsAVolleySuborderOnItsArea ) {
	g_OrderPool.IssueBombard( gunner, 20.0f, 22.0f, 3.0f, false, false, ISSUE_REPLACE, false );
	for ( int32_t i = 0; i < 3; i++ ) {
		Run();
		ASSERT_EQ( UNITORDER_BOMBARD, OrderType( gunner ) );
		ASSERT_EQ( UNITSUBORDER_BOMBARD, SuborderType( gunner ) );
		EXPECT_FLOAT_EQ( 3.0f, State( gunner )->GetCurrentSuborder()->GetDataRadius() );
	}
}

} // namespace
