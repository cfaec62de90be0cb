/*
 * Launches projectiles through the global manager, steps them against the deterministic test
 * engine and checks slots, damage and events. A launch links two records: the manager's slot holds
 * owner, weapon and damage, while the engine's projectile, found through the id kept in the slot,
 * holds target and flight. A step advances the game clock and then updates the manager, which is
 * when a finished projectile gives its slot back. The chain tests step the engine alone, so that a
 * queued jump can be examined before it is launched.
 */
#include "ProjectileFixture.h"
#include "app/StateHash.h"
#include "units/ProjectileBehaviors.h"

using ProjectileManagerTest = ProjectileFixture;

// Follows the links from the head of the free list and stops after n entries, so a test can
// compare just the part its launches and releases changed. The result is shorter than n if the
// list ends first.
static std::vector<uint32_t> FreeOrder( uint32_t n ) {
	std::vector<uint32_t> out;
	for ( Projectile *s = g_ProjectileManager.GetFirstFree(); s != nullptr && out.size() < n; s = g_ProjectileManager.GetNext( s ) ) {
		out.push_back( s->index );
	}
	return out;
}

// Needs no unit on the map: the start point is fixed and the owner is null unless given. Tests
// about slots use it so that target leading and alliances play no part.
static Projectile *LaunchAt( int32_t weapon, const Q_Vector &target, int32_t player = 0, BaseObject *owner = nullptr ) {
	return g_ProjectileManager.LaunchProjectile( weapon, target, Q_Vector( 10.0f, 10.0f, 1.0f ), player, owner, 5.0f, 1000, false );
}

// The order of the free list decides which slot the next launch gets, so the two ways of giving a
// slot back are told apart here: a finished projectile goes to the head, a removed one to the
// tail.
TEST_F( ProjectileManagerTest, SlotsAreReusedLastFreedFirstAndResetSortsTheFreeList ) {
	Projectile *a = LaunchAt( ARROW, Q_Vector( 20.0f, 10.0f, 1.0f ) );
	Projectile *b = LaunchAt( ARROW, Q_Vector( 20.0f, 12.0f, 1.0f ) );
	Projectile *c = LaunchAt( ARROW, Q_Vector( 20.0f, 14.0f, 1.0f ) );
	ASSERT_NE( c, nullptr );
	EXPECT_EQ( a->index, 0u );
	EXPECT_EQ( b->index, 1u );
	EXPECT_EQ( c->index, 2u );
	// the engine ends b, then a: both go to the head of the free list, a (freed last) first
	b->finished = 1;
	StepProjectiles();
	a->finished = 1;
	StepProjectiles();
	// Slot 2 is missing because c is still flying, so the untouched part of the pool begins at 3.
	EXPECT_EQ( FreeOrder( 3 ), ( std::vector<uint32_t>{ 0, 1, 3 } ) );
	EXPECT_EQ( LaunchAt( ARROW, Q_Vector( 20.0f, 10.0f, 1.0f ) )->index, 0u );
	// a removal goes to the tail
	g_ProjectileManager.RemoveProjectile( c );
	// Walks the whole free list, since the tail is reached here by following the links from the
	// head.
	Projectile *last = g_ProjectileManager.GetFirstFree();
	while ( g_ProjectileManager.GetNext( last ) != nullptr ) {
		last = g_ProjectileManager.GetNext( last );
	}
	EXPECT_EQ( last->index, 2u );
	EXPECT_EQ( g_ProjectileManager.FindUsedNode( c ), nullptr );
	// after a reset: index order, the first launch takes slot 0
	g_ProjectileManager.Reset();
	EXPECT_EQ( FreeOrder( 4 ), ( std::vector<uint32_t>{ 0, 1, 2, 3 } ) );
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 0u );
	EXPECT_TRUE( engine.live.empty() );
	EXPECT_EQ( LaunchAt( ARROW, Q_Vector( 20.0f, 10.0f, 1.0f ) )->index, 0u );
}

// A launch can fail at several stages, and each failure must return null with slot 0 still at the
// head of the free list. A slot taken before the failure and not given back would show up in the
// used count.
TEST_F( ProjectileManagerTest, ALaunchThatFiresNothingLeavesTheSlotFree ) {
	struct Case {
		const char *name;
		int32_t		weapon;
		uint32_t	engineCapacity;
	};
	const Case cases[] = {
		{ "no weapon row", 99, 1024 },
		{ "a definition the engine does not have", STAFF, 1024 },
		{ "a full engine pool", ARROW, 0 },
	};
	for ( const Case &c : cases ) {
		engine.capacity = c.engineCapacity;
		EXPECT_EQ( LaunchAt( c.weapon, Q_Vector( 20.0f, 10.0f, 1.0f ) ), nullptr ) << c.name;
		EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 0u ) << c.name;
		EXPECT_EQ( g_ProjectileManager.GetFirstFree()->index, 0u ) << c.name;
	}
	// a full slot pool
	engine.capacity = 2048;
	// The engine's capacity is raised first so that the manager's own pool is the limit reached.
	// The live count afterwards shows that the refused launch left no extra projectile in the
	// engine.
	for ( uint32_t i = 0; i < ProjectileManager::NUM_SLOTS; i++ ) {
		ASSERT_NE( LaunchAt( ARROW, Q_Vector( 20.0f, 10.0f, 1.0f ) ), nullptr );
	}
	EXPECT_EQ( LaunchAt( ARROW, Q_Vector( 20.0f, 10.0f, 1.0f ) ), nullptr );
	EXPECT_EQ( engine.live.size(), ProjectileManager::NUM_SLOTS );
}

TEST_F( ProjectileManagerTest, LaunchStoresTheSlotFieldsAndClaimForLoadTakesOnlyFreeSlots ) {
	Unit	   *archer = Place( 0, 10.0f, 10.0f );
	Unit	   *target = Place( 1, 20.0f, 10.0f );
	// Takes slot 0, and the scripted launch below takes slot 1, which the index lookups further
	// down rely on.
	Projectile *owned = Shoot( ARROW, archer, target, 6.0f, 500 );
	Projectile *scripted = LaunchAt( ARROW, Q_Vector( 10.0f, 20.0f, 1.0f ), 1 );
	ASSERT_NE( owned, nullptr );
	ASSERT_NE( scripted, nullptr );
	EXPECT_EQ( owned->owner, archer->GetHandleWord() );
	EXPECT_EQ( owned->ownerKind, 0u );
	EXPECT_EQ( owned->weapon, ARROW );
	EXPECT_EQ( owned->damage, 6.0f );
	EXPECT_EQ( owned->elapsed, 500u );
	const EngineProjectile *p = engine.Find( owned->engine );
	ASSERT_NE( p, nullptr );
	// The link runs both ways: the slot stores the engine id, and the engine projectile points
	// back to its slot.
	EXPECT_EQ( p->gameSlot, owned );
	EXPECT_EQ( p->targetHandle, target->GetHandleWord() );
	EXPECT_EQ( p->tinted, 1 );
	// a scripted launch: no owner, kind 0, no target handle and no lead
	EXPECT_EQ( scripted->owner, 0xFFFFFFFFu );
	EXPECT_EQ( scripted->ownerKind, 0u );
	const EngineProjectile *q = engine.Find( scripted->engine );
	ASSERT_NE( q, nullptr );
	EXPECT_EQ( q->targetHandle, 0xFFFFFFFFu );
	EXPECT_EQ( q->target.x, 10.0f );
	EXPECT_EQ( q->target.y, 20.0f );
	// the launch context lives only during the launch
	EXPECT_EQ( g_ProjectileManager.GetLaunchContext().target, nullptr );
	// A weapon of -1 and a null target mean that no launch is running; a context left over from
	// one shot could be read during the next.
	EXPECT_EQ( g_ProjectileManager.GetLaunchContext().weapon, -1 );
	// lookups and loading
	EXPECT_EQ( g_ProjectileManager.FindSlotByIndex( 1 ), scripted );
	EXPECT_EQ( g_ProjectileManager.FindSlotByIndex( -1 ), nullptr );
	EXPECT_EQ( g_ProjectileManager.FindSlotByIndex( 5 ), nullptr );
	// Index 1 is in flight, and -1 and 1000 lie outside the pool, so none of the three can be
	// claimed.
	EXPECT_EQ( g_ProjectileManager.ClaimSlotForLoad( 1 ), nullptr );
	EXPECT_EQ( g_ProjectileManager.ClaimSlotForLoad( -1 ), nullptr );
	EXPECT_EQ( g_ProjectileManager.ClaimSlotForLoad( 1000 ), nullptr );
	// Slot 7 is taken out of the middle of the free list. Its neighbours must be joined again
	// without changing the order, which is why 8 follows 6 in the check below.
	Projectile *loaded = g_ProjectileManager.ClaimSlotForLoad( 7 );
	ASSERT_NE( loaded, nullptr );
	EXPECT_EQ( loaded->index, 7u );
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 3u );
	EXPECT_EQ( FreeOrder( 6 ), ( std::vector<uint32_t>{ 2, 3, 4, 5, 6, 8 } ) );
}

TEST_F( ProjectileManagerTest, AnArcherKillsATargetInRangeByDirectHits ) {
	Unit *archer = Place( 0, 10.0f, 10.0f );
	Unit *target = Place( 1, 22.0f, 10.0f );
	float last = target->GetHealth();
	ASSERT_GT( last, 0.0f );
	uint32_t shots = 0;
	// Each arrow is flown to its end before the next is fired, so a miss shows up at the shot that
	// caused it. The limit of 20 ends the loop if the target never dies.
	while ( !target->IsDead() && shots < 20 ) {
		ASSERT_NE( Shoot( ARROW, archer, target, 30.0f ), nullptr );
		shots++;
		StepUntilIdle();
		EXPECT_LT( target->GetHealth(), last ) << "shot " << shots;
		last = target->GetHealth();
	}
	EXPECT_TRUE( target->IsDead() );
	// Health goes 100, 70, 40, 10 and then -20, so the fourth hit is the first to bring it to zero
	// or below.
	EXPECT_EQ( shots, 4u ); // 100 health, 30 a hit
	// the killing hit is not cut at 0
	EXPECT_FLOAT_EQ( target->GetHealth(), -20.0f );
	EXPECT_EQ( archer->GetHealth(), archer->GetMaxHealth() );
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 0u );
}

TEST_F( ProjectileManagerTest, NeverTheOwnerNorItsAlliesUnlessTheShotHasNoOwner ) {
	// All four units stand on one line of fire, so the arrow must pass the two friendly ones at 13
	// and 16 to reach the enemy at 19.
	Unit	   *archer = Place( 0, 10.0f, 10.0f );
	Unit	   *own = Place( 0, 13.0f, 10.0f );
	Unit	   *ally = Place( 2, 16.0f, 10.0f );
	Unit	   *enemy = Place( 1, 19.0f, 10.0f );
	const float full = own->GetHealth();
	ASSERT_NE( Shoot( ARROW, archer, enemy, 10.0f ), nullptr );
	StepUntilIdle();
	EXPECT_EQ( archer->GetHealth(), full );
	EXPECT_EQ( own->GetHealth(), full );
	EXPECT_EQ( ally->GetHealth(), full );
	EXPECT_LT( enemy->GetHealth(), full );
	// without an owner the kind stays 0 (unit), so the player's allies are still spared; with no player
	// either, the first unit on the line is hit
	Q_Vector start;
	archer->GetTargetPoint( start );
	// Moves the start one unit past the archer, so that in the shot without a player the first
	// unit on the line is the one at 13 and not the archer.
	start.x += 1.0f;
	Q_Vector aim;
	enemy->GetTargetPoint( aim );
	const float enemyBefore = enemy->GetHealth();
	ASSERT_NE( g_ProjectileManager.LaunchProjectile( ARROW, aim, start, 0, nullptr, 10.0f, 1000, false ), nullptr );
	StepUntilIdle();
	EXPECT_EQ( own->GetHealth(), full );
	EXPECT_EQ( ally->GetHealth(), full );
	EXPECT_LT( enemy->GetHealth(), enemyBefore );
	// Player -1 has no allies, so nobody is spared. The arrow does not pierce and ends at x 13,
	// which leaves the ally at 16 unhurt.
	ASSERT_NE( g_ProjectileManager.LaunchProjectile( ARROW, aim, start, -1, nullptr, 10.0f, 1000, false ), nullptr );
	StepUntilIdle();
	EXPECT_LT( own->GetHealth(), full );
	EXPECT_EQ( ally->GetHealth(), full );
}

TEST_F( ProjectileManagerTest, APiercingShotHitsThreeDifferentUnitsAndStopsAtTheThird ) {
	Unit *archer = Place( 0, 10.0f, 10.0f );
	Unit *line[4];
	for ( int32_t i = 0; i < 4; i++ ) {
		// The units stand at x 13, 15, 17 and 19. The shot is aimed at the last one, so only the
		// pierce count of 3 can stop it at 17.
		line[i] = Place( 1, 13.0f + 2.0f * static_cast<float>( i ), 10.0f );
	}
	const float full = line[0]->GetHealth();
	Projectile *s = Shoot( PIERCER, archer, line[3], 10.0f );
	ASSERT_NE( s, nullptr );
	// The engine id is copied now because the slot is given back when the shot ends, and the last
	// check needs the id to prove that the engine projectile is gone.
	const int32_t id = s->engine;
	StepUntilIdle();
	for ( int32_t i = 0; i < 3; i++ ) {
		EXPECT_EQ( line[i]->GetHealth(), full - 10.0f ) << "unit " << i << " is hit exactly once";
	}
	EXPECT_EQ( line[3]->GetHealth(), full );
	EXPECT_EQ( engine.Find( id ), nullptr );
}

TEST_F( ProjectileManagerTest, AStandingTargetKeepsTheAimPointAndALeadBeyondRangeIsPulledBackToTheGround ) {
	Unit	*archer = Place( 0, 10.0f, 10.0f );
	Unit	*target = Place( 1, 20.0f, 10.0f );
	Q_Vector aim;
	target->GetTargetPoint( aim );
	// standing: the launch aim point
	target->velocity.Set( 0.0f, 0.0f, 0.0f );
	// The target is read before any step, so it is the point chosen at launch and not one changed
	// in flight.
	const EngineProjectile *p = engine.Find( Shoot( ARROW, archer, target, 1.0f )->engine );
	EXPECT_EQ( p->target.x, aim.x );
	EXPECT_EQ( p->target.y, aim.y );
	EXPECT_EQ( p->target.z, aim.z );
	// moving across: led ahead of it, at the aim height above the ground
	target->velocity.Set( 0.0f, 2.0f, 0.0f );
	p = engine.Find( Shoot( ARROW, archer, target, 1.0f )->engine );
	EXPECT_GT( p->target.y, aim.y );
	EXPECT_FLOAT_EQ( p->target.z, aim.z );
	EXPECT_EQ( p->homingTurnRate, 0.0f ); // the arrow's table-11 row holds none
	// moving away fast, with the bow's short reach: pulled back onto the maximum range at ground level
	rows[ARROW].field21 = 11.0f;
	target->velocity.Set( 15.0f, 0.0f, 0.0f );
	Q_Vector start;
	archer->GetTargetPoint( start );
	p = engine.Find( Shoot( ARROW, archer, target, 1.0f )->engine );
	EXPECT_EQ( p->target.z, 0.0f );
	const float dx = p->target.x - start.x;
	const float dy = p->target.y - start.y;
	EXPECT_NEAR( SquareRoot( dx * dx + dy * dy ), 11.0f, 1e-3f ); // the lead's height equals the start's
}

TEST_F( ProjectileManagerTest, TheHomingBoltTakesTheTurnRateAndRangeOfItsRow ) {
	Unit				   *archer = Place( 0, 10.0f, 10.0f );
	Unit				   *target = Place( 1, 20.0f, 10.0f );
	const EngineProjectile *p = engine.Find( Shoot( CHAIN, archer, target, 1.0f )->engine );
	EXPECT_EQ( p->homingTurnRate, 180.0f );
	EXPECT_EQ( p->homingRange, 4.0f );
	// the homing bolt follows its target as it moves
	target->position.y = 14.0f;
	StepProjectiles();
	p = engine.Find( p->id );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->target.y, 14.0f );
}

TEST_F( ProjectileManagerTest, ChainDamageFallsOffByChainCountNeverBelowZero ) {
	const struct {
		uint32_t chainCount;
		float	 factor;
	} cases[] = { { 0, 0.75f }, { 1, 0.5f }, { 2, 0.25f }, { 3, 0.0f }, { 6, 0.0f } };
	Unit *archer = Place( 0, 10.0f, 10.0f );
	Unit *first = Place( 1, 16.0f, 10.0f );
	Unit *second = Place( 1, 16.0f, 16.0f );
	Unit *third = Place( 1, 22.0f, 16.0f );
	for ( const auto &c : cases ) {
		Projectile *s = Shoot( CHAIN, archer, first, 20.0f );
		ASSERT_NE( s, nullptr );
		EngineProjectile *p = engine.Find( s->engine );
		// The list is cleared so that it holds exactly the three handles appended below, whatever
		// the launch put there.
		p->furtherTargets.Clear();
		for ( Unit *u : { first, second, third } ) {
			p->furtherTargets.Append( u->GetHandleWord() );
		}
		p->chainCount = c.chainCount;
		// fly until the first hit queues the jump
		for ( int32_t i = 0; i < 20 && g_ProjectileManager.GetPendingCount() == 0 && engine.Find( s->engine ) != nullptr; i++ ) {
			Step();
			engine.Update( g_GameClock.GetGameTime() );
		}
		ASSERT_EQ( g_ProjectileManager.GetPendingCount(), 1u ) << "chain count " << c.chainCount;
		g_ProjectileManager.LaunchPendingChains();
		// the jump flies from the hit to the next target, ignoring the one just hit
		Projectile *jump = nullptr;
		// The first bolt still holds its slot, as no manager update has run since the hit, so the
		// other used slot must be the jump.
		for ( Projectile *u = g_ProjectileManager.GetFirstUsed(); u != nullptr; u = g_ProjectileManager.GetNext( u ) ) {
			if ( u != s ) {
				jump = u;
			}
		}
		ASSERT_NE( jump, nullptr );
		EXPECT_FLOAT_EQ( jump->damage, 20.0f * c.factor ) << "chain count " << c.chainCount;
		EXPECT_EQ( jump->ignoredObject, first->GetHandleWord() );
		const EngineProjectile *q = engine.Find( jump->engine );
		EXPECT_EQ( q->targetHandle, second->GetHandleWord() );
		EXPECT_EQ( q->chainCount, c.chainCount + 1 );
		// The unit just hit has been taken off the front of the list, and the new target is now
		// its first entry.
		ASSERT_EQ( q->furtherTargets.count, 2u );
		EXPECT_EQ( q->furtherTargets.handles[0], second->GetHandleWord() );
		EXPECT_EQ( q->furtherTargets.handles[1], third->GetHandleWord() );
		// Both bolts are cleared and the health restored, so that the next case starts with slot 0
		// free and hits from earlier cases do not add up.
		g_ProjectileManager.Reset();
		for ( Unit *u : { first, second, third } ) {
			u->SetHealth( u->GetMaxHealth() );
		}
	}
}

TEST_F( ProjectileManagerTest, AChainJumpWhoseNextTargetIsGoneIsDropped ) {
	Unit			 *archer = Place( 0, 10.0f, 10.0f );
	Unit			 *first = Place( 1, 16.0f, 10.0f );
	Unit			 *second = Place( 1, 16.0f, 16.0f );
	const uint32_t	  secondHandle = second->GetHandleWord();
	Projectile		 *s = Shoot( CHAIN, archer, first, 20.0f );
	EngineProjectile *p = engine.Find( s->engine );
	p->furtherTargets.Append( first->GetHandleWord() );
	p->furtherTargets.Append( secondHandle );
	for ( int32_t i = 0; i < 20 && g_ProjectileManager.GetPendingCount() == 0; i++ ) {
		Step();
		engine.Update( g_GameClock.GetGameTime() );
	}
	ASSERT_EQ( g_ProjectileManager.GetPendingCount(), 1u );
	// The queued jump names its target by handle, so the unit can disappear between the hit and
	// the launch. The launch must then use up the queue entry without taking a slot.
	g_UnitManager.DeleteUnit( second );
	g_ProjectileManager.LaunchPendingChains();
	EXPECT_EQ( g_ProjectileManager.GetPendingCount(), 0u );
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 1u ); // only the first shot
}

TEST_F( ProjectileManagerTest, LeavingTheMapMarginFreesTheSlotAndFiresTheTriggerWithNoObject ) {
	// The arrow starts at x 1 and flies towards negative x at height 5, so neither a unit nor the
	// ground ends it, and one step is enough to take it out.
	Projectile *s = g_ProjectileManager.LaunchProjectile( ARROW, Q_Vector( -40.0f, 10.0f, 5.0f ), Q_Vector( 1.0f, 10.0f, 5.0f ), 0, nullptr,
														  5.0f, 1000, false );
	ASSERT_NE( s, nullptr );
	StepProjectiles();
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 0u );
	EXPECT_EQ( g_ProjectileManager.GetFirstFree()->index, 0u );
	ASSERT_FALSE( recorder.events.empty() );
	EXPECT_EQ( recorder.events.front().hit, nullptr );
	EXPECT_FALSE( recorder.events.front().hasPoint );
}

TEST_F( ProjectileManagerTest, ABoulderStrikingTheGroundSpreadsItsDamageByDistance ) {
	Unit	   *at0 = Place( 1, 30.0f, 30.0f );
	Unit	   *at2 = Place( 1, 32.0f, 30.0f );
	Unit	   *at4 = Place( 1, 34.0f, 30.0f );
	Unit	   *catapult = Place( 0, 10.0f, 30.0f );
	const float full = at0->GetHealth();
	// a boulder dropped onto the ground at the first unit's feet, 20 damage over a second
	Q_Vector	start( 30.0f, 30.0f, 5.0f );
	ASSERT_NE( g_ProjectileManager.LaunchProjectile( BOULDER, Q_Vector( 30.0f, 30.0f, 0.0f ), start, 0, catapult, 20.0f, 1000, false ),
			   nullptr );
	for ( int32_t i = 0; i < 40 && g_ProjectileManager.GetUsedCount() > 0; i++ ) {
		StepProjectiles();
	}
	// factors 1, 0.75 and 0: a ground impact spreads the projectile's own damage; the unit on the radius
	// still takes the least damage of a hit, 1 a second
	EXPECT_FLOAT_EQ( full - at0->GetHealth(), 20.0f );
	// The distance is 2 in a radius of 4, and the factor fits 1 - (2 / 4)² = 0.75, giving 15. A
	// linear falloff would give 10.
	EXPECT_FLOAT_EQ( full - at2->GetHealth(), 15.0f );
	EXPECT_FLOAT_EQ( full - at4->GetHealth(), 1.0f );
	EXPECT_EQ( catapult->GetHealth(), full );
	ASSERT_EQ( recorder.events.size(), 2u ); // the ground hit with its point, then the release
	EXPECT_TRUE( recorder.events[0].hasPoint );
}

TEST_F( ProjectileManagerTest, TheStateHashFollowsSlotsPendingShotsAndTheEngine ) {
	auto hashNow = [] {
		StateHash h;
		g_ProjectileManager.AddToStateHash( h );
		return h.Get();
	};
	const uint64_t empty = hashNow();
	Projectile	  *s = LaunchAt( ARROW, Q_Vector( 40.0f, 10.0f, 1.0f ) );
	const uint64_t launched = hashNow();
	EXPECT_NE( launched, empty );
	engine.Interpolate( g_GameClock.GetGameTime() + 50 );
	EXPECT_EQ( hashNow(), launched ) << "drawing changes no simulation state";
	StepProjectiles();
	EXPECT_NE( hashNow(), launched );
	g_ProjectileManager.RemoveProjectile( s );
	// The removal put slot 0 at the tail of the free list; the reset restores index order, so the
	// pool is again as it was when the first hash was taken.
	g_ProjectileManager.Reset();
	EXPECT_EQ( hashNow(), empty );
}

TEST_F( ProjectileManagerTest, DrawingTouchesOnlyThePresentationRecord ) {
	// Static, so that the lambda below can read it without a capture and the test can switch the
	// view on later.
	static bool inView = false;
	g_ProjectileServices.isInCameraView = []( const Q_Vector & ) { return inView; };
	g_ProjectileServices.getLocalFogLevel = []( float, float ) { return 0.5f; };
	Projectile *s = LaunchAt( ARROW, Q_Vector( 40.0f, 10.0f, 1.0f ) );
	StepProjectiles();
	const TestProjectileEngine::Record &r = *engine.FindRecord( s->engine );
	// A copy of the simulation record, whereas r keeps referring to the live one, so changes made
	// by drawing would show as a difference.
	const EngineProjectile				before = r.sim;
	engine.Interpolate( g_GameClock.GetGameTime() + 50 );
	EXPECT_EQ( r.sim.visible, 1 );
	EXPECT_EQ( r.sim.fadeAlpha, 1.0f );
	EXPECT_EQ( r.sim.position.x, before.position.x );
	EXPECT_EQ( r.sim.groundHeight, before.groundHeight );
	// Out of view the drawn record is hidden, yet its position still moves ahead of the last
	// simulated step.
	EXPECT_EQ( r.view.visible, 0 );
	EXPECT_GT( r.view.position.x, before.position.x );
	inView = true;
	engine.Interpolate( g_GameClock.GetGameTime() + 80 );
	EXPECT_EQ( r.view.visible, 1 );
	// The 0.5 comes from the fog service set above and reaches the drawn record alone; the
	// simulated alpha stays at 1.
	EXPECT_EQ( r.view.fadeAlpha, 0.5f );
	EXPECT_EQ( r.sim.fadeAlpha, 1.0f );
}
