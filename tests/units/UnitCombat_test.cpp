/*
 * Tests the decisions units make in combat: whom they may attack, who gets a melee slot, which
 * weapon suits a distance, what a guard order points at and which units can be claimed.
 * CombatFixture supplies spawned units and a scripted behaviour for each, so a test sets the state
 * or order directly and then asks the unit. Attacker lists hold handle words, not pointers, so
 * several tests use words that no unit has. The last fixture adds real terrain and fog to check
 * the sight rule.
 */
#include <functional>

#include "CombatFixture.h"
#include "terrain/Q_Terrain.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/SightOffsetTable.h"

// ---- may attack, melee slots, weapon choice ----

TEST_F( CombatFixture, CanAttackUnitRunsItsTestsInOrder ) {
	struct Case {
		const char							 *name;
		std::function<void( Unit *, Unit * )> set;
		bool								  expected;
	};
	// Each row starts from the same pair, a soldier of player 0 and one of player 1 two units
	// apart, and set changes just what the row names. Player 2 serves as the ally.
	const Case cases[] = {
		{ "plain enemy", []( Unit *, Unit * ) {}, true },
		{ "dead target", []( Unit *, Unit *t ) { CombatWorld::Of( t ).dead = true; }, false },
		{ "hidden, not detected", []( Unit *, Unit *t ) { t->SetVisible( false ); }, false },
		{ "hidden, detected by the attacker's player",
		  []( Unit *, Unit *t ) {
			  t->SetVisible( false );
			  // Bit 0 stands for player 0, the attacker's player; one bit per player lets a hidden
			  // unit be seen by some and not by others.
			  t->detectedBy = 1u << 0;
		  },
		  true },
		{ "stored", []( Unit *, Unit *t ) { t->storedMode = 1; }, false },
		{ "state 13, enemy", []( Unit *, Unit *t ) { CombatWorld::Of( t ).state = 13; }, true },
		{ "state 13, ally",
		  []( Unit *, Unit *t ) {
			  CombatWorld::Of( t ).state = 13;
			  t->player = 2;
		  },
		  false },
		{ "state 12 substate 2, ally",
		  []( Unit *, Unit *t ) {
			  CombatWorld::Of( t ) = InState( 12, 2 );
			  t->player = 2;
		  },
		  false },
		{ "state 12 substate 1, ally",
		  []( Unit *, Unit *t ) {
			  // The substate decides here: an ally in state 12 is refused in substate 2 and
			  // allowed in substate 1.
			  CombatWorld::Of( t ) = InState( 12, 1 );
			  t->player = 2;
		  },
		  true },
		{ "state 10", []( Unit *, Unit *t ) { CombatWorld::Of( t ).state = 10; }, false },
		{ "state 5", []( Unit *, Unit *t ) { CombatWorld::Of( t ).state = 5; }, false },
		{ "type 12 against type 12",
		  []( Unit *a, Unit *t ) {
			  a->unitType = SPECIAL;
			  t->unitType = SPECIAL;
		  },
		  false },
		{ "type 12 against another type", []( Unit *a, Unit * ) { a->unitType = SPECIAL; }, true },
		{ "type 12 target of another type", []( Unit *, Unit *t ) { t->unitType = SPECIAL; }, true },
	};
	for ( const Case &c : cases ) {
		Unit *a = Spawn( SOLDIER, 0, 10.0f, 10.0f );
		Unit *t = Spawn( SOLDIER, 1, 12.0f, 10.0f );
		ASSERT_NE( a, nullptr );
		ASSERT_NE( t, nullptr );
		c.set( a, t );
		EXPECT_EQ( a->CanAttackUnit( *t ), c.expected ) << c.name;
		// Both units go after each row, so changed states, players and types do not leak into the
		// next.
		g_UnitManager.DeleteUnit( a );
		g_UnitManager.DeleteUnit( t );
	}
}

TEST_F( CombatFixture, MeleeSlotLimitCountsTheTargetsMeleeAttackers ) {
	struct Case {
		uint32_t attackers;
		bool	 member;
		bool	 usesSlots;
		// A unit gets a slot when the attackers other than itself number fewer than the limit of
		// 2. As one of two it has 1 other and passes; as one of three it has 2 others and is
		// refused. A unit that does not use slots passes whatever the count.
		bool	 expected;
	} cases[] = {
		{ 0, false, true, true },
		{ 1, false, true, true },
		{ 2, false, true, false },
		{ 2, true, true, true },
		{ 3, true, true, false },
		{ 3, false, true, false },
		{ 3, false, false, true },
	};
	for ( const Case &c : cases ) {
		Unit *brute = Spawn( BRUTE, 0, 10.0f, 10.0f );
		Unit *target = Spawn( BRUTE, 1, 12.0f, 10.0f );
		brute->SetUsesMeleeSlots( c.usesSlots );
		ASSERT_EQ( target->GetMeleeSlotLimit(), 2u );
		for ( uint32_t i = 0; i < c.attackers; i++ ) {
			// The words from 0x100 up only fill the list. In the member rows the first entry is
			// the brute's own handle.
			target->AddMeleeAttacker( c.member && i == 0 ? brute->GetObjectHandle().word : 0x100u + i );
		}
		EXPECT_EQ( brute->HasFreeMeleeSlotOn( *target ), c.expected ) << c.attackers << " member " << c.member;
		g_UnitManager.DeleteUnit( brute );
		g_UnitManager.DeleteUnit( target );
	}
}

TEST_F( CombatFixture, WeaponChoiceByDistanceSetsTheModeFlags ) {
	Unit *archer = Spawn( ARCHER, 0, 10.0f, 10.0f );
	// inside the bow's minimum range (radius 0.5 + 3): the sword
	EXPECT_EQ( archer->SelectWeaponByDistance( 3.4f ), SWORD );
	// The choice also sets the two mode flags, and just one of them may be on.
	EXPECT_EQ( archer->usingMelee, 1 );
	EXPECT_EQ( archer->usingRanged, 0 );
	// The bow starts at 0.5 + 3 = 3.5, so 3.6 is just far enough.
	EXPECT_EQ( archer->SelectWeaponByDistance( 3.6f ), BOW );
	EXPECT_EQ( archer->usingMelee, 0 );
	EXPECT_EQ( archer->usingRanged, 1 );
	// forced ranged at any distance
	archer->ForceRanged();
	EXPECT_EQ( archer->SelectWeaponByDistance( 0.1f ), BOW );
	EXPECT_EQ( archer->usingRanged, 1 );
	EXPECT_EQ( archer->usingMelee, 0 );
	archer->ClearForceRanged();
	EXPECT_EQ( archer->SelectWeaponByDistance( 0.1f ), SWORD );
	// a type that prefers melee keeps the sword at range
	types[ARCHER].field48 = 1;
	// The type was changed after the archer was spawned, so the preference must be read from the
	// type at each choice.
	EXPECT_EQ( archer->SelectWeaponByDistance( 10.0f ), SWORD );
	EXPECT_EQ( archer->usingMelee, 1 );
	// no ranged weapon: the sword
	Unit *soldier = Spawn( SOLDIER, 0, 20.0f, 10.0f );
	EXPECT_EQ( soldier->SelectWeaponByDistance( 10.0f ), SWORD );
}

TEST_F( CombatFixture, WeaponAgainstATargetInAStandGroundOrderUsesTheMeleeBand ) {
	Unit *archer = Spawn( ARCHER, 0, 10.0f, 10.0f );
	Unit *near = Spawn( SOLDIER, 1, 11.5f, 10.0f );
	Unit *far = Spawn( SOLDIER, 1, 20.0f, 10.0f );
	Behaviour( archer ).orderType = 1;
	// radii 0.5 + 0.5, sword 0 to 1.5: melee strictly between 1 and 2.5
	EXPECT_EQ( archer->SelectWeaponAgainst( *near ), SWORD );
	// The centres are 10 apart, far outside the band, so the bow is used.
	EXPECT_EQ( archer->SelectWeaponAgainst( *far ), BOW );
	// outside the order: by the distance less the target's radius
	Behaviour( archer ).orderType = 0;
	EXPECT_EQ( archer->SelectWeaponAgainst( *near ), SWORD );
	// The distances less the radius are 1.5 - 0.5 = 1 and 10 - 0.5 = 9.5, on either side of the
	// bow's minimum of 3.5.
	EXPECT_EQ( archer->SelectWeaponAgainst( *far ), BOW );
}

// ---- attacker lists ----

TEST_F( CombatFixture, HandleZeroIsALiveAttackerAndOnlyTheNoObjectWordIsIgnored ) {
	// slot 0's generation wraps from 14 back to 0: its unit's handle word becomes 0
	Unit *zero = nullptr;
	// Each round takes slot 0 again and frees it, which moves its generation on. Fifteen
	// generations exist, so 20 rounds are enough to reach the word 0.
	for ( int32_t i = 0; i < 20 && zero == nullptr; i++ ) {
		Unit *u = Create( BRUTE, 0, 10.0f, 10.0f, 0 );
		ASSERT_NE( u, nullptr );
		ASSERT_EQ( u->GetSlot(), 0u );
		if ( u->GetObjectHandle().word == 0u ) {
			zero = u;
		} else {
			g_UnitManager.DeleteUnit( u );
		}
	}
	ASSERT_NE( zero, nullptr );
	ASSERT_EQ( g_UnitManager.GetUnitByHandleWord( 0u ), zero );
	Unit *target = Spawn( BRUTE, 1, 12.0f, 10.0f );
	// Lowers the type's melee slot limit to one, so a single list entry decides the checks below.
	types[BRUTE].field47 = 1;

	// Adding the same word twice must leave one entry. Zero is a real handle, so a list that used
	// it as its empty mark would lose this unit.
	target->AddMeleeAttacker( 0u );
	target->AddMeleeAttacker( 0u );
	target->AddMeleeAttacker( Unit::NO_HANDLE );
	target->AddRangedAttacker( 0u );
	target->AddRangedAttacker( Unit::NO_HANDLE );
	EXPECT_EQ( target->GetMeleeAttackerListCount(), 1u );
	EXPECT_EQ( target->GetRangedAttackerListCount(), 1u );
	EXPECT_TRUE( target->HasMeleeAttacker( *zero ) );
	// the limit of one holds: the unit of handle 0 keeps its slot, another is refused
	Unit *other = Spawn( BRUTE, 0, 14.0f, 10.0f );
	EXPECT_TRUE( zero->HasFreeMeleeSlotOn( *target ) );
	// The only slot is held by zero, so other finds one attacker against a limit of one.
	EXPECT_FALSE( other->HasFreeMeleeSlotOn( *target ) );
	target->RemoveMeleeAttacker( 0u );
	EXPECT_EQ( target->GetMeleeAttackerListCount(), 0u );
	EXPECT_TRUE( other->HasFreeMeleeSlotOn( *target ) );
}

TEST_F( CombatFixture, AttackerListsKeepInsertionOrderAndClearingLeavesTheTargetsLists ) {
	Unit *a = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *t1 = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	Unit *t2 = Spawn( SOLDIER, 1, 14.0f, 10.0f );
	// The second 3 is a duplicate and is dropped, so 3 keeps its first place and the order is 7,
	// 3, 9.
	for ( uint32_t h : { 7u, 3u, 9u, 3u } ) {
		a->AddMeleeAttacker( h );
	}
	Unit::AttackerIterator it;
	std::vector<uint32_t>  seen;
	// The walk ends on NO_HANDLE and not on 0, which may be a live unit.
	for ( uint32_t h = a->GetFirstMeleeAttacker( it ); h != Unit::NO_HANDLE; h = a->GetNextMeleeAttacker( it ) ) {
		seen.push_back( h );
	}
	EXPECT_EQ( seen, ( std::vector<uint32_t>{ 7u, 3u, 9u } ) );

	// a attacks t1 and t2 through queued attack-unit suborders
	t1->AddMeleeAttacker( a->GetObjectHandle().word );
	t2->AddMeleeAttacker( a->GetObjectHandle().word );
	t2->AddMeleeAttacker( 0x55u );
	t1->AddRangedAttacker( a->GetObjectHandle().word );
	// The clears use the queued targets to find the lists that hold a. The last word belongs to
	// none of the units spawned here and must be passed over.
	Behaviour( a ).queuedAttackTargets = { t1->GetObjectHandle().word, t2->GetObjectHandle().word, 0x12345u };
	// Empties a's own melee list and takes a out of the targets' melee lists, leaving their other
	// entries alone.
	a->ClearMeleeAttackers();
	EXPECT_EQ( a->GetMeleeAttackerListCount(), 0u );
	EXPECT_EQ( t1->GetMeleeAttackerListCount(), 0u );
	EXPECT_EQ( t2->GetMeleeAttackerListCount(), 1u ) << "the other attacker stays";
	EXPECT_EQ( t1->GetRangedAttackerListCount(), 1u ) << "the ranged list is the other clear's";
	a->ClearRangedAttackers();
	EXPECT_EQ( t1->GetRangedAttackerListCount(), 0u );
}

TEST_F( CombatFixture, AttackerListsJoinTheStateHash ) {
	Unit	 *a = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	StateHash before;
	a->AddStateToHash( before );
	a->AddMeleeAttacker( 5u );
	a->AddMeleeAttacker( 6u );
	StateHash one;
	a->AddStateToHash( one );
	// Takes both entries out and puts them back the other way round: the same members, now 6
	// before 5.
	a->RemoveMeleeAttacker( 5u );
	a->RemoveMeleeAttacker( 6u );
	a->AddMeleeAttacker( 6u );
	a->AddMeleeAttacker( 5u );
	StateHash other;
	a->AddStateToHash( other );
	EXPECT_NE( before.Get(), one.Get() );
	EXPECT_NE( one.Get(), other.Get() ) << "the order counts";
}

// ---- guard point, claims, stay-out ----

TEST_F( CombatFixture, GuardPointFollowsTheGuardOrder ) {
	Unit	*g = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit	*guarded = Spawn( SOLDIER, 0, 20.0f, 15.0f );
	Q_Vector p;
	EXPECT_FALSE( g->GetGuardPoint( p ) );
	// Order type 3 guards a fixed point, taken from the order itself.
	Behaviour( g ).orderType = 3;
	Behaviour( g ).orderPoint.Set( 5.0f, 6.0f, 0.0f );
	ASSERT_TRUE( g->GetGuardPoint( p ) );
	EXPECT_EQ( p.x, 5.0f );
	Behaviour( g ).orderType = 2;
	Behaviour( g ).orderKind = 0;
	// Order type 2 guards an object: kind 0 is a unit and kind 1 a building, named by handle, and
	// the point is where that object stands.
	Behaviour( g ).orderTarget = guarded->GetObjectHandle().word;
	ASSERT_TRUE( g->GetGuardPoint( p ) );
	EXPECT_EQ( p.x, 20.0f );
	g_UnitManager.DeleteUnit( guarded );
	// The order still holds the handle, but it no longer finds a unit, so there is no point to
	// give.
	EXPECT_FALSE( g->GetGuardPoint( p ) ) << "a vanished unit";
	FakeBuilding &b = AddCombatBuilding( 0, Q_Vector( 30.0f, 30.0f, 0.0f ), 2.0f, 2.0f );
	Behaviour( g ).orderKind = 1;
	Behaviour( g ).orderTarget = b.view.handle;
	ASSERT_TRUE( g->GetGuardPoint( p ) );
	EXPECT_EQ( p.x, 30.0f );
	Behaviour( g ).orderKind = 2;
	EXPECT_FALSE( g->GetGuardPoint( p ) );
}

TEST_F( CombatFixture, ClaimableUnitsInTheSpecialStates ) {
	Unit *s = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *n = Spawn( SOLDIER, 1, 20.0f, 10.0f );
	Unit *far13 = Spawn( SOLDIER, 1, 25.0f, 10.0f );
	Unit *near13 = Spawn( SOLDIER, 1, 16.0f, 10.0f );
	Unit *outside = Spawn( SOLDIER, 1, 33.0f, 10.0f ); // more than 12 from n
	// Without a near unit there is no square to search, and -1 means nothing found.
	EXPECT_EQ( s->FindClaimableInState13( nullptr ), -1 );
	EXPECT_FALSE( s->IsClaimedBy( -1 ) );
	Behaviour( n ).state = 13;
	EXPECT_EQ( s->FindClaimableInState13( n ), n->GetHandle() ) << "the near unit itself";
	n->SetClaim( true, 777 );
	// Asking with -1 means claimed by anyone; asking with a handle means claimed by that one.
	EXPECT_TRUE( n->IsClaimedBy( -1 ) );
	EXPECT_TRUE( n->IsClaimedBy( 777 ) );
	EXPECT_FALSE( n->IsClaimedBy( 778 ) );
	Behaviour( far13 ).state = 13;
	Behaviour( near13 ).state = 13;
	Behaviour( outside ).state = 13;
	// near13 and far13 lie 4 and 5 from n, inside the 12, and 6 and 15 from s, so near13 wins.
	// outside is 13 from n and does not count.
	EXPECT_EQ( s->FindClaimableInState13( n ), near13->GetHandle() ) << "the nearest to the searcher in the square";
	near13->SetClaim( true, 5 );
	// n is only 10 from s but is claimed by 777, so the choice falls on far13 at 15.
	EXPECT_EQ( s->FindClaimableInState13( n ), far13->GetHandle() ) << "claimed by another";
	near13->SetClaim( true, s->GetHandle() );
	EXPECT_EQ( s->FindClaimableInState13( n ), near13->GetHandle() ) << "claimed by the searcher";
	// The two searches do not mix: units in state 13 are not found by the search for state 12.
	EXPECT_EQ( s->FindClaimableInState12( n ), -1 );
	Behaviour( far13 ) = InState( 12, 2 );
	EXPECT_EQ( s->FindClaimableInState12( n ), far13->GetHandle() );
	EXPECT_TRUE( s->IsStartingToDie() == false );
	Behaviour( s ) = InState( 3, 0 );
	EXPECT_TRUE( s->IsStartingToDie() );
	Behaviour( s ) = InState( 1, 0 );
	EXPECT_TRUE( s->StaysOutOfCalls() );
}

// ---- the fog: human players attack only what they see, computer players see into it ----

class CombatFogFixture : public CombatFixture {
protected:
	Q_Terrain terrain;

	void SetUp() override {
		CombatFixture::SetUp();
		ASSERT_TRUE( terrain.CreateVertices( 1.0f, 64.0f, 64.0f ) );
		// The global points at a member of the fixture, so TearDown clears it before the fixture
		// is destroyed.
		g_LevelTerrain = &terrain;
		g_SightOffsetTable.Free();
		ASSERT_TRUE( g_FogOfWar.Init( g_SightOffsetTable ) );
		g_FogOfWar.EnableFog( true );
	}
	void TearDown() override {
		// The fog goes before the sight table it was initialised with.
		g_FogOfWar.Free();
		g_SightOffsetTable.Free();
		g_LevelTerrain = nullptr;
		CombatFixture::TearDown();
	}
};

TEST_F( CombatFogFixture, AComputerPlayersUnitAttacksIntoTheFog ) {
	Unit *a = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *t = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	ASSERT_FALSE( g_FogOfWar.IsPointVisible( 0, t->position.x, t->position.y ) ) << "no sight stamped";
	EXPECT_FALSE( a->CanAttackUnit( *t ) );
	// Only the player's flag changes between the two checks, so the fog alone was what refused the
	// attack.
	g_PlayerManager.GetPlayer( 0 )->computer = true;
	EXPECT_TRUE( a->CanAttackUnit( *t ) );
	// Back to a human player, so that the last check passes because of the fog switch and not the
	// computer flag.
	g_PlayerManager.GetPlayer( 0 )->computer = false;
	g_FogOfWar.EnableFog( false );
	EXPECT_TRUE( a->CanAttackUnit( *t ) ) << "without the fog everything is seen";
}
