/*
 * Checks how a unit picks whom to attack or heal. FindTarget gathers enemies near the searcher
 * into g_UnitCandidates and g_BuildingCandidates, both sorted by a key made from squared distance
 * and corrected for current targets, orders and fire, and then answers the first candidate it can
 * attack. The lists keep their content after the call, which lets the tests inspect keys and order
 * even when no target is answered. Orders, suborders and unit states are written straight into the
 * behaviour data, and the world is built from units and fake buildings at hand-picked distances.
 * In these tests player 1 is the enemy of player 0 and player 2 its ally.
 */
#include <algorithm>
#include <cmath>

#include "CombatFixture.h"

// Slots 1 and 3 share key 5 and slots 2 and 4 share key 2, so the result 2, 4, 1, 3 shows both the
// sorting and that equal keys stay in order of arrival. The fifth entry has the smallest key yet
// is refused, because a full list does not push out a worse one.
TEST( TargetCandidateList, KeepsAscendingKeysEqualKeysInOrderAndRefusesWhenFull ) {
	TargetCandidateList list( 4 );
	EXPECT_TRUE( list.InsertSorted( 5.0f, 1 ) );
	EXPECT_TRUE( list.InsertSorted( 2.0f, 2 ) );
	EXPECT_TRUE( list.InsertSorted( 5.0f, 3 ) );
	EXPECT_TRUE( list.InsertSorted( 2.0f, 4 ) );
	EXPECT_FALSE( list.InsertSorted( 0.0f, 5 ) ) << "full: dropped whatever its key";
	const uint32_t order[4] = { 2, 4, 1, 3 };
	ASSERT_EQ( list.GetCount(), 4u );
	for ( uint32_t i = 0; i < 4; i++ ) {
		EXPECT_EQ( list[i].slot, order[i] ) << i;
	}
	// A requested capacity above the maximum is cut down to it.
	EXPECT_EQ( TargetCandidateList( 100 ).GetCapacity(), TargetCandidateList::MAX_CAPACITY );
}

namespace {

// Where RecordReport writes. It has to point to a living vector before each query that uses the
// callback.
std::vector<uint32_t> *g_Reported = nullptr;

// Records every id in the order the index reports it, whoever owns the unit; the caller picks out
// the enemies.
bool RecordReport( uint32_t id, void * ) {
	g_Reported->push_back( id );
	return true;
}

} // namespace

TEST_F( CombatFixture, OnlyTheFirstTwentyFourReportedEnemiesAreCandidates ) {
	Unit *archer = Spawn( ARCHER, 0, 32.0f, 32.0f );
	// search radius: the rules' standing value 12, raised to the bow's 14
	ASSERT_FLOAT_EQ( archer->GetTargetSearchRadius(), 14.0f );
	std::vector<uint32_t> enemies;
	for ( int32_t i = 0; i < 30; i++ ) {
		// The angle step is a thirtieth of a full circle, and the distances cycle through 6, 7.5,
		// 9, 10.5 and 12. All 30 enemies thus lie within the radius of 14, so only the limit of 24
		// can leave any out.
		const float a = static_cast<float>( i ) * 0.2094395f;
		const float r = 6.0f + static_cast<float>( i % 5 ) * 1.5f;
		enemies.push_back( Spawn( SOLDIER, 1, 32.0f + r * cosf( a ), 32.0f + r * sinf( a ) )->GetSlot() );
	}
	// At about 2.2 it is nearer than any enemy, so it would head the list if allies were let in.
	Spawn( SOLDIER, 2, 33.0f, 34.0f ); // an ally: never a candidate
	std::vector<uint32_t> reported;
	g_Reported = &reported;
	// The square round the archer, 32 - 14 to 32 + 14. It must match the area FindTarget asks for,
	// since the order of reports decides which enemies make the first 24.
	const float rect[4] = { 18.0f, 18.0f, 46.0f, 46.0f };
	g_UnitProximityIndex.QueryRect( RecordReport, nullptr, rect, false );
	std::vector<uint32_t> firstEnemies;
	for ( uint32_t id : reported ) {
		if ( firstEnemies.size() < 24 && std::find( enemies.begin(), enemies.end(), id ) != enemies.end() ) {
			firstEnemies.push_back( id );
		}
	}
	uint32_t handle = 0;
	// Starts as true so that the check below proves that FindTarget writes it for a unit target.
	bool	 isBuilding = true;
	ASSERT_TRUE( archer->FindTarget( handle, isBuilding ) );
	EXPECT_FALSE( isBuilding );
	ASSERT_EQ( g_UnitCandidates.GetCount(), 24u );
	std::vector<uint32_t> kept;
	for ( uint32_t i = 0; i < 24; i++ ) {
		kept.push_back( g_UnitCandidates[i].slot );
		if ( i > 0 ) {
			EXPECT_LE( g_UnitCandidates[i - 1].key, g_UnitCandidates[i].key );
		}
	}
	// The candidates stand in key order and the reports in index order, so both are sorted to
	// compare them as sets.
	std::sort( kept.begin(), kept.end() );
	std::sort( firstEnemies.begin(), firstEnemies.end() );
	EXPECT_EQ( kept, firstEnemies );
	// The nearest of the kept 24 is answered; one of the six left out may be nearer.
	EXPECT_EQ( handle, g_UnitManager.GetUnit( g_UnitCandidates[0].slot )->GetObjectHandle().word );
}

// The index answers the square round the searcher; only enemies within the radius itself are candidates.
TEST_F( CombatFixture, EnemiesInTheSquaresCornersBeyondTheRadiusAreNoCandidates ) {
	for ( int32_t type : { SOLDIER, ARCHER } ) {
		SCOPED_TRACE( type == SOLDIER ? "sword" : "bow" );
		Unit *searcher = Spawn( type, 0, 30.0f, 30.0f );
		ASSERT_NE( searcher, nullptr );
		const float r = searcher->GetTargetSearchRadius();
		// With the sword's radius of 10 both offsets are 8, which puts the unit about 11.3 away. A
		// test against the square alone would accept it.
		Unit	   *corner = Spawn( SOLDIER, 1, 30.0f + 0.8f * r, 30.0f - 0.8f * r ); // 1.13 r away, inside the square
		uint32_t	handle = 0;
		bool		isBuilding = false;
		EXPECT_FALSE( searcher->FindTarget( handle, isBuilding ) );
		EXPECT_EQ( g_UnitCandidates.GetCount(), 0u );
		Unit *inside = Spawn( SOLDIER, 1, 30.0f - 0.95f * r, 30.0f );
		ASSERT_TRUE( searcher->FindTarget( handle, isBuilding ) );
		EXPECT_EQ( handle, inside->GetObjectHandle().word );
		EXPECT_EQ( g_UnitCandidates.GetCount(), 1u );
		// All three go before the next type is tried, or they would be found by its search.
		g_UnitManager.DeleteUnit( inside );
		g_UnitManager.DeleteUnit( corner );
		g_UnitManager.DeleteUnit( searcher );
	}
}

// The bonus is taken from the squared distance: 20 - 4 = 16 comes before 17, although the current
// target is farther away. It is worth less than one unit of distance here.
TEST_F( CombatFixture, TheCurrentTargetCountsFourNearer ) {
	Unit *archer = Spawn( ARCHER, 0, 20.0f, 20.0f );
	Unit *current = Spawn( SOLDIER, 1, 20.0f + sqrtf( 20.0f ), 20.0f ); // key 20 - 4
	Unit *other = Spawn( SOLDIER, 1, 20.0f, 20.0f + sqrtf( 17.0f ) );	// key 17
	// Suborder type and unit handle together mark the current target for the search.
	Behaviour( archer ).suborderType = 12;
	Behaviour( archer ).suborderUnit = current->GetObjectHandle().word;
	uint32_t handle = 0;
	bool	 isBuilding = false;
	ASSERT_TRUE( archer->FindTarget( handle, isBuilding ) );
	ASSERT_EQ( g_UnitCandidates.GetCount(), 2u );
	EXPECT_EQ( g_UnitCandidates[0].slot, current->GetSlot() );
	EXPECT_NEAR( g_UnitCandidates[0].key, 16.0f, 1e-3f );
	EXPECT_EQ( g_UnitCandidates[1].slot, other->GetSlot() );
	EXPECT_EQ( handle, current->GetObjectHandle().word );
}

// Keys start from the squared distance to the building's position. The ordered one gets 49 - 25 -
// 25 = -1, which is held at 0, so a key never goes negative here. The burning one doubles from 36
// to 72 and still stays ahead of the plain one at 98.
TEST_F( CombatFixture, BuildingKeysDoubleWhenBurningAndDropTwentyFiveTwiceWhenOrdered ) {
	Unit		 *soldier = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	FakeBuilding &burning = AddCombatBuilding( 1, Q_Vector( 16.0f, 10.0f, 0.0f ), 1.0f, 1.0f ); // 36 x 2
	burning.view.fireValue = 1.0f;
	FakeBuilding &ordered = AddCombatBuilding( 1, Q_Vector( 10.0f, 17.0f, 0.0f ), 1.0f, 1.0f ); // 49 - 25 - 25
	FakeBuilding &plain = AddCombatBuilding( 1, Q_Vector( 17.0f, 17.0f, 0.0f ), 1.0f, 1.0f );	// 98
	AddCombatBuilding( 2, Q_Vector( 12.0f, 12.0f, 0.0f ), 1.0f, 1.0f );							// an ally's
	const uint32_t orderedHandle = ordered.view.handle;
	const uint32_t plainHandle = plain.view.handle;
	// One 25 comes from the order's target and the other from the suborder's building, so both
	// must name the same building for the full drop.
	Behaviour( soldier ).orderType = 7;
	Behaviour( soldier ).orderKind = 1;
	Behaviour( soldier ).orderTarget = orderedHandle;
	Behaviour( soldier ).suborderType = 9;
	Behaviour( soldier ).suborderBuilding = orderedHandle;
	uint32_t handle = 0;
	bool	 isBuilding = false;
	// The search fails only after the candidates have been collected, which is why the keys can
	// still be checked below.
	EXPECT_FALSE( soldier->FindTarget( handle, isBuilding ) ) << "no perimeter points: no attack position";
	ASSERT_EQ( g_BuildingCandidates.GetCount(), 3u );
	EXPECT_EQ( g_BuildingCandidates[0].slot, 1u );
	EXPECT_EQ( g_BuildingCandidates[0].key, 0.0f );
	EXPECT_EQ( g_BuildingCandidates[1].slot, 0u );
	EXPECT_NEAR( g_BuildingCandidates[1].key, 72.0f, 1e-3f );
	EXPECT_EQ( g_BuildingCandidates[2].slot, 2u );
	EXPECT_NEAR( g_BuildingCandidates[2].key, 98.0f, 1e-3f );

	// with perimeter points the first in key order that has a position is answered
	AddPerimeterPoint( combat.buildings[2], Q_Vector( 16.0f, 16.0f, 0.0f ) );
	ASSERT_TRUE( soldier->FindTarget( handle, isBuilding ) );
	EXPECT_TRUE( isBuilding );
	EXPECT_EQ( handle, plainHandle );
}

// Buildings beyond the search radius that shoot at the unit: the nearest one that passes, by slot order among
// equals; destroyed, unattackable and idle ones never answer, whoever owns them.
TEST_F( CombatFixture, TheNearestBuildingShootingAtTheUnitIsAnswered ) {
	Unit		  *soldier = Spawn( SOLDIER, 0, 10.0f, 32.0f );
	const uint32_t me = soldier->GetObjectHandle().word;
	struct Case {
		float	distance;
		int32_t owner;
		bool	targets, destroyed, attackable;
	};
	const Case cases[] = {
		{ 20.0f, 1, true, false, true },  // 0: valid, farther
		{ 15.0f, 1, true, true, true },	  // 1: destroyed
		{ 14.5f, 1, false, false, true }, // 2: idle
		{ 15.5f, 1, true, false, false }, // 3: not attackable
		{ 17.0f, 2, true, false, true },  // 4: valid, nearest (an ally's building is no exception)
		{ 17.0f, 1, true, false, true },  // 5: as near as 4, later in slot order
	};
	// y runs from 22 to 42 in steps of 4, and dx is solved so that each centre lies at exactly the
	// distance its case names. For case 4, y is 38, and dx is the root of 289 - 36, about 15.9.
	// All distances exceed the soldier's radius of 10, so the ordinary search finds none of them.
	for ( size_t i = 0; i < sizeof( cases ) / sizeof( cases[0] ); i++ ) {
		const Case	 &c = cases[i];
		const float	  y = 22.0f + 4.0f * static_cast<float>( i ); // 10 to 2 from the soldier's line, both sides
		const float	  dx = sqrtf( c.distance * c.distance - ( y - 32.0f ) * ( y - 32.0f ) );
		FakeBuilding &b = AddCombatBuilding( c.owner, Q_Vector( 10.0f + dx, y, 0.0f ), 0.5f, 0.5f );
		b.view.destroyed = c.destroyed;
		b.view.attackable = c.attackable;
		b.targeting = c.targets ? me : 0xFFFFFFFFu;
		// Each building gets a place to attack from, on the soldier's side, so a rejected case
		// fails by its flags and not for want of a position.
		AddPerimeterPoint( b, Q_Vector( 10.0f + dx - 1.5f, y, 0.0f ) );
	}
	uint32_t handle = 0;
	bool	 isBuilding = false;
	ASSERT_TRUE( soldier->FindTarget( handle, isBuilding ) );
	EXPECT_TRUE( isBuilding );
	EXPECT_EQ( handle, combat.buildings[4].view.handle );

	// Once building 4 no longer targets the soldier, its equal in distance, building 5, takes
	// over.
	combat.buildings[4].targeting = 0xFFFFFFFFu;
	ASSERT_TRUE( soldier->FindTarget( handle, isBuilding ) );
	EXPECT_EQ( handle, combat.buildings[5].view.handle );

	// without a targeting answer no building shoots, and none lies within the search radius
	const auto targeting = g_UnitServices.isTargetingUnit;
	// The service may be null. The table is global, so the old pointer is put back; EXPECT_FALSE
	// lets the test run on to that line even when it fails.
	g_UnitServices.isTargetingUnit = nullptr;
	EXPECT_FALSE( soldier->FindTarget( handle, isBuilding ) );
	g_UnitServices.isTargetingUnit = targeting;
}

// An enemy 1.5 away is ignored until it is recorded as a melee attacker. The record alone is not
// enough: when the attacker dies it is still listed, but no longer answered.
TEST_F( CombatFixture, AHealerAnswersOnlyItsMeleeAttackers ) {
	Unit	*healer = Spawn( HEALER, 0, 20.0f, 20.0f );
	Unit	*enemy = Spawn( SOLDIER, 1, 21.5f, 20.0f );
	uint32_t handle = 0;
	bool	 isBuilding = false;
	EXPECT_FALSE( healer->FindTarget( handle, isBuilding ) );
	healer->AddMeleeAttacker( enemy->GetObjectHandle().word );
	ASSERT_TRUE( healer->FindTarget( handle, isBuilding ) );
	EXPECT_EQ( handle, enemy->GetObjectHandle().word );
	Behaviour( enemy ).dead = true;
	EXPECT_FALSE( healer->FindTarget( handle, isBuilding ) ) << "the attacker test";
}

TEST_F( CombatFixture, AChasedUnitStaysTheAnswerWithinTheRadiusPlusTwo ) {
	Unit *soldier = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	ASSERT_FLOAT_EQ( soldier->GetTargetSearchRadius(), 10.0f );
	// At 11.5 the unit is outside the radius of 10 but inside 12. The move to 12.5 ends the chase.
	Unit *chased = Spawn( SOLDIER, 1, 21.5f, 10.0f );
	Behaviour( soldier ).suborderType = 6;
	Behaviour( soldier ).suborderUnit = chased->GetObjectHandle().word;
	uint32_t handle = 0;
	bool	 isBuilding = false;
	ASSERT_TRUE( soldier->FindTarget( handle, isBuilding ) );
	EXPECT_EQ( handle, chased->GetObjectHandle().word );
	chased->SetPositionOnGround( Q_Vector( 22.5f, 10.0f, 0.0f ) );
	EXPECT_FALSE( soldier->FindTarget( handle, isBuilding ) );
	// the guard-position order also holds the chase to its leash
	chased->SetPositionOnGround( Q_Vector( 21.5f, 10.0f, 0.0f ) );
	Behaviour( soldier ).orderType = 3;
	// The unit is 11.5 from the guarded point as well, so a leash of 5 refuses it and one of 12
	// allows it, although the chase distance alone would pass both times.
	EXPECT_FALSE( soldier->FindTargetNear( handle, isBuilding, Q_Vector( 10.0f, 10.0f, 0.0f ), 5.0f ) );
	EXPECT_TRUE( soldier->FindTargetNear( handle, isBuilding, Q_Vector( 10.0f, 10.0f, 0.0f ), 12.0f ) );
}

TEST_F( CombatFixture, PassiveAndNoAutoTargetUnitsDoNotSearch ) {
	Unit *soldier = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Spawn( SOLDIER, 1, 14.0f, 10.0f );
	// Here field44 set to 3 makes the type a fixture. At distance 3 the unit would come before the
	// soldier at 4 if it counted.
	types[BIG].field44 = 3;
	Spawn( BIG, 1, 10.0f, 13.0f );
	uint32_t handle = 0;
	bool	 isBuilding = false;
	ASSERT_TRUE( soldier->FindTarget( handle, isBuilding ) );
	EXPECT_EQ( g_UnitCandidates.GetCount(), 1u ) << "a fixture is never a candidate";
	soldier->SetPassive( true );
	EXPECT_FALSE( soldier->FindTarget( handle, isBuilding ) );
	soldier->SetPassive( false );
	// Set on the type after the soldier was spawned, and it still stops the search, so the value
	// is not fixed at spawning.
	types[SOLDIER].field74 = 1;
	EXPECT_FALSE( soldier->FindTarget( handle, isBuilding ) );
}

// From 26.5 the perimeter point at 27.5 is 1 away and the building can be attacked on the spot.
// From 24 it is 3.5 away, which would need a walk, and this search does not answer such targets.
TEST_F( CombatFixture, FindTargetInRangeTakesABuildingOnlyFromTheSpotItStandsOn ) {
	Unit		 *soldier = Spawn( SOLDIER, 0, 26.5f, 30.0f );
	FakeBuilding &b = AddCombatBuilding( 1, Q_Vector( 30.0f, 30.0f, 0.0f ), 2.0f, 2.0f );
	AddPerimeterPoint( b, Q_Vector( 27.5f, 30.0f, 0.0f ) );
	const uint32_t buildingHandle = b.view.handle;
	uint32_t	   handle = 0;
	bool		   isBuilding = false;
	ASSERT_TRUE( soldier->FindTargetInRange( handle, isBuilding ) );
	EXPECT_TRUE( isBuilding );
	EXPECT_EQ( handle, buildingHandle );
	soldier->SetPositionOnGround( Q_Vector( 24.0f, 30.0f, 0.0f ) );
	EXPECT_FALSE( soldier->FindTargetInRange( handle, isBuilding ) ) << "it would have to move";
}

TEST_F( CombatFixture, FindTargetInRangeAnswersUnitsInReachOnly ) {
	Unit	*archer = Spawn( ARCHER, 0, 20.0f, 20.0f );
	Unit	*near = Spawn( SOLDIER, 1, 21.5f, 20.0f ); // sword reach: radii 1 to 2.5
	Unit	*far = Spawn( SOLDIER, 1, 30.0f, 20.0f );  // bow: 3 to 14
	uint32_t handle = 0;
	bool	 isBuilding = true;
	ASSERT_TRUE( archer->FindTargetInRange( handle, isBuilding ) );
	EXPECT_EQ( handle, near->GetObjectHandle().word );
	EXPECT_FALSE( isBuilding );
	// 2.8 is past the sword's 2.5 and short of the bow's 3. The unit falls into the gap between
	// the weapons, and the farther one at 10 is answered instead.
	near->SetPositionOnGround( Q_Vector( 22.8f, 20.0f, 0.0f ) ); // out of both
	ASSERT_TRUE( archer->FindTargetInRange( handle, isBuilding ) );
	EXPECT_EQ( handle, far->GetObjectHandle().word );
	// The wall belongs to the archer's own player, so it is no target itself. It covers y 17 to 23
	// across the straight line to the far unit, and the near one is still in the gap.
	AddCombatBuilding( 0, Q_Vector( 25.0f, 20.0f, 0.0f ), 0.5f, 3.0f ); // a wall before the far one
	EXPECT_FALSE( archer->FindTargetInRange( handle, isBuilding ) );
}

TEST_F( CombatFixture, HealTargetsTheHealerFirstThenItsOwnPlayerThenAllies ) {
	Unit	*healer = Spawn( HEALER, 0, 20.0f, 20.0f );
	Unit	*ally = Spawn( SOLDIER, 2, 22.0f, 20.0f );
	Unit	*own = Spawn( SOLDIER, 0, 26.0f, 20.0f );
	Unit	*enemy = Spawn( SOLDIER, 1, 21.0f, 21.0f );
	uint32_t handle = 0;
	EXPECT_FALSE( healer->FindHealTarget( handle ) ) << "nobody hurt";
	// All three are hurt equally, so only owner and distance can decide. The enemy is the nearest
	// at about 1.4 and is still never answered.
	for ( Unit *u : { ally, own, enemy } ) {
		u->SetHealth( u->GetMaxHealth() * 0.5f );
	}
	ASSERT_TRUE( healer->FindHealTarget( handle ) );
	EXPECT_EQ( handle, own->GetObjectHandle().word ) << "the own player's before a nearer ally";
	own->SetHealth( own->GetMaxHealth() );
	ASSERT_TRUE( healer->FindHealTarget( handle ) );
	EXPECT_EQ( handle, ally->GetObjectHandle().word );
	// The healer has lost less than the ally, 30 percent against 50, yet it comes first: the rank
	// goes before the size of the wound.
	healer->SetHealth( healer->GetMaxHealth() * 0.7f );
	ASSERT_TRUE( healer->FindHealTarget( handle ) );
	EXPECT_EQ( handle, healer->GetObjectHandle().word );
	Unit *soldier = Spawn( SOLDIER, 0, 40.0f, 40.0f );
	EXPECT_FALSE( soldier->FindHealTarget( handle ) ) << "not a healer";
}

TEST_F( CombatFixture, NearestUnitNearAPointLeavesOutTheSearcherAndFixtures ) {
	Unit *tower = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *a = Spawn( SOLDIER, 1, 24.0f, 20.0f );
	Spawn( SOLDIER, 1, 27.0f, 20.0f );
	uint32_t handle = 0;
	// The point is the searcher's own position, so without the exclusion it would find itself at
	// distance 0. The units at 4 and 7 remain, and the nearer one is answered.
	ASSERT_TRUE( tower->FindNearestUnitNear( handle, tower->position, 10.0f ) );
	EXPECT_EQ( handle, a->GetObjectHandle().word );
	// State 10 makes this single unit count as a fixture, without a change to its type.
	Behaviour( a ).state = 10;
	ASSERT_TRUE( tower->FindNearestUnitNear( handle, tower->position, 10.0f ) );
	EXPECT_NE( handle, a->GetObjectHandle().word );
	EXPECT_FALSE( tower->FindNearestUnitNear( handle, tower->position, 3.0f ) );
}

TEST_F( CombatFixture, AGuardAnswersTheAttackersOfTheUnitItGuards ) {
	Unit *guard = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *guarded = Spawn( SOLDIER, 0, 24.0f, 20.0f );
	Unit *attacker = Spawn( SOLDIER, 1, 26.0f, 20.0f );
	Unit *passer = Spawn( SOLDIER, 1, 20.0f, 23.0f );
	Behaviour( guard ).orderType = 2;
	// Kind 0 goes with a unit handle in orderTarget; the building order earlier uses kind 1.
	Behaviour( guard ).orderKind = 0;
	Behaviour( guard ).orderTarget = guarded->GetObjectHandle().word;
	guarded->AddRangedAttacker( attacker->GetObjectHandle().word );
	uint32_t handle = 0;
	bool	 isBuilding = true;
	// The attacker is 6 from the guard and the passer only 3, so plain distance would choose the
	// passer. Both lie within 8 of the guarded unit, at 2 and 5.
	ASSERT_TRUE( guard->FindTargetForGuard( handle, isBuilding, guarded->position, 8.0f ) );
	EXPECT_EQ( handle, attacker->GetObjectHandle().word ) << "before the nearer passer";
	EXPECT_FALSE( isBuilding );
	// The attacker stays where it is but becomes an ordinary enemy, so distance from the guard
	// decides again.
	guarded->RemoveRangedAttacker( attacker->GetObjectHandle().word );
	ASSERT_TRUE( guard->FindTargetForGuard( handle, isBuilding, guarded->position, 8.0f ) );
	EXPECT_EQ( handle, passer->GetObjectHandle().word ) << "the leashed search";
}
