#include <vector>

#include "EffectFixture.h"

// ---- recharge and timers ----

static std::vector<uint32_t> s_Recharges;

TEST_F( EffectFixture, RechargeOfZeroSecondsEndsAtTheNextStepWithoutCallback ) {
	fx.Type( 0 );
	fx.Type( 1 );
	fx.SetRecharge( 1, 0.5f );
	Build();
	s_Recharges.clear();
	for ( int32_t type : { 0, 1 } ) {
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( type );
		ASSERT_NE( e, nullptr );
		e->SetRechargeCallback( []( uint32_t ms, void * ) { s_Recharges.push_back( ms ); }, nullptr );
		e->StartRecharge();
		EXPECT_TRUE( e->IsBlocked() );
		EXPECT_FALSE( e->Activate() );
	}
	GameplayEffect *quick = g_GameplayEffectManager.GetEffect( 0 );
	GameplayEffect *slow = g_GameplayEffectManager.GetEffect( 1 );
	ASSERT_EQ( s_Recharges, std::vector<uint32_t>{ 500u } );
	StepEffects();
	EXPECT_FALSE( quick->IsBlocked() );
	EXPECT_TRUE( slow->IsBlocked() );
	// 500 ms at 100 ms a step: blocked until the fifth step after the first
	int32_t steps = 0;
	while ( slow->IsBlocked() && steps < 20 ) {
		EXPECT_FALSE( slow->Activate() );
		StepEffects();
		steps++;
	}
	EXPECT_EQ( steps, 5 );
	EXPECT_GE( slow->GetRechargeProgress(), 1.0f );
	EXPECT_TRUE( slow->Activate() );
}

TEST_F( EffectFixture, StartTimerOnARunningTimerChangesOnlyItsInterval ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	fx.Type( 0 );
	fx.Trigger( 0, 9, Probe( -1.0f, true ) ); // timer 0
	Build();
	GameplayEffect *e = Start( 0, u );
	e->StartTimer( 0, 1000 );
	StepEffects( 2 );
	e->StartTimer( 0, 300 ); // measured from the first start: due at the next step
	EXPECT_FLOAT_EQ( u->GetHealth(), 100.0f );
	StepEffects();
	EXPECT_FLOAT_EQ( u->GetHealth(), 99.0f );
	StepEffects( 2 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 99.0f );
	StepEffects();
	EXPECT_FLOAT_EQ( u->GetHealth(), 98.0f );
}

TEST_F( EffectFixture, DeactivateEnablesEveryTriggerAgain ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	fx.Type( 0 );
	const int32_t off = fx.Action( 10 ).Switch( false ).Index();
	const int32_t every = fx.Trigger( 0, 15, fx.Chain( { Probe( -1.0f, true ), off } ) );
	fx.ActionRow( off ).field32 = every; // switches its own trigger off
	Build();
	GameplayEffect *e = Start( 0, u );
	StepEffects( 3 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 99.0f );
	EXPECT_TRUE( e->Deactivate() );
	EXPECT_FALSE( e->Deactivate() );
	EXPECT_TRUE( e->Activate() );
	StepEffects( 3 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 98.0f );
}

// ---- release ----

TEST_F( EffectFixture, SpawnedEffectsReleaseThemselvesOnlyWithoutParent ) {
	// type 0 spawns type 1 at its position as a child on activation; type 2 is spawned parentless
	fx.Type( 0 );
	fx.Type( 1 );
	fx.Type( 2 );
	fx.Trigger( 0, 0, fx.Chain( { fx.Action( 22 ).ToOwner().Spawn( 1, true ).Index(), fx.Action( 22 ).ToOwner().Spawn( 2, false ).Index() } ) );
	Build();
	GameplayEffect *parent = Start( 0, nullptr );
	ASSERT_EQ( g_GameplayEffectManager.GetActiveCount(), 3u );
	GameplayEffect *child = g_GameplayEffectManager.GetEffect( 1 );
	GameplayEffect *loose = g_GameplayEffectManager.GetEffect( 2 );
	EXPECT_EQ( child->parent, parent );
	EXPECT_EQ( loose->parent, nullptr );
	EXPECT_TRUE( child->IsActive() );
	EXPECT_EQ( child->releaseWhenDone, 1u );

	EXPECT_TRUE( child->Deactivate() );
	EXPECT_EQ( child->typeId, 1 ); // a child stays until its parent lets it go
	EXPECT_TRUE( loose->Deactivate() );
	EXPECT_EQ( loose->typeId, -1 );
	EXPECT_TRUE( parent->Deactivate() );
	EXPECT_EQ( child->typeId, -1 );
	EXPECT_EQ( g_GameplayEffectManager.GetActiveCount(), 1u );
}

TEST_F( EffectFixture, DyingOwnerRunsDeathTriggersThenReleasesItsEffects ) {
	Unit *v = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	v->health = 50.0f;
	const int32_t rules = fx.Rules();
	// 0: at a position, tracks v and gives it a child of type 1; when its list empties it starts timer 0
	fx.Type( 0, rules );
	fx.Type( 1, rules );
	fx.Trigger( 0, 0, fx.Chain( { fx.Action( 62 ).ToTarget().Index(), fx.Action( 22 ).ToTarget().Spawn( 1, true ).Index() } ) );
	fx.Trigger( 0, 17, fx.Action( 20 ).Timer( 0 ).Value( 5.0f ).Index() );
	// 1: when its owner dies it heals it by 5 (opcode 41 reaches the dead)
	fx.Trigger( 1, 16, Probe( 5.0f, true ) );
	Build();
	GameplayEffect *p = g_GameplayEffectManager.CreateEffect( 0 );
	p->AttachToPosition( Q_Vector( 10.0f, 10.0f, 0.0f ), -1 );
	ASSERT_TRUE( p->ActivateOnUnit( v ) ); // the target stays set for the activation chain
	GameplayEffect *c = g_GameplayEffectManager.GetEffect( 1 );
	ASSERT_EQ( c->parent, p );
	ASSERT_TRUE( p->IsTracking( v->GetHandleWord() ) );

	Behaviour( v ).dead = true;
	v->DetachAll();
	EXPECT_FLOAT_EQ( v->GetHealth(), 55.0f ); // the death trigger ran while the child was alive
	EXPECT_FALSE( p->IsTracking( v->GetHandleWord() ) );
	EXPECT_EQ( p->timers[0].running, 1u ); // kind 17: the list emptied
	EXPECT_EQ( c->typeId, -1 );
	EXPECT_EQ( p->children.GetCount(), 0u );
	Behaviour( v ).dead = false;
}

// ---- the manager ----

TEST_F( EffectFixture, PoolHandsOutFreeSlotsHeadFirstAndReleasedOnesLast ) {
	fx.Type( 0 );
	Build();
	for ( uint32_t i = 0; i < GameplayEffectManager::POOL_SIZE; i++ ) {
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
		ASSERT_NE( e, nullptr );
		ASSERT_EQ( e->poolIndex, i );
	}
	EXPECT_EQ( g_GameplayEffectManager.CreateEffect( 0 ), nullptr );
	g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.GetEffect( 7 ) );
	g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.GetEffect( 7 ) ); // a second release is ignored
	EXPECT_EQ( g_GameplayEffectManager.CreateEffect( 0 )->poolIndex, 7u );
	g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.GetEffect( 5 ) );
	g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.GetEffect( 2 ) );
	EXPECT_EQ( g_GameplayEffectManager.CreateEffect( 0 )->poolIndex, 5u );
	EXPECT_EQ( g_GameplayEffectManager.CreateEffect( 0 )->poolIndex, 2u );

	for ( uint32_t i : { 9u, 400u, 3u } ) {
		g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.GetEffect( i ) );
	}
	g_GameplayEffectManager.ReleaseAll();
	EXPECT_EQ( g_GameplayEffectManager.GetActiveCount(), 0u );
	for ( uint32_t i = 0; i < 3; i++ ) {
		EXPECT_EQ( g_GameplayEffectManager.CreateEffect( 0 )->poolIndex, i );
	}
	EXPECT_EQ( g_GameplayEffectManager.GetEffect( 500 ), nullptr );
}

TEST_F( EffectFixture, WalksVisitEachLiveEffectOnceWhileEffectsAreReleasedOrCreated ) {
	fx.Type( 0 );
	Build();
	for ( int32_t i = 0; i < 5; i++ ) {
		g_GameplayEffectManager.CreateEffect( 0 );
	}
	std::vector<uint32_t> seen;
	g_GameplayEffectManager.Walk( [&]( GameplayEffect &e ) {
		seen.push_back( e.poolIndex );
		if ( e.poolIndex == 1 ) { // releases the one after it, then itself, and creates one
			g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.GetEffect( 2 ) );
			g_GameplayEffectManager.ReleaseEffect( &e );
			g_GameplayEffectManager.CreateEffect( 0 );
		}
		if ( e.poolIndex == 4 ) { // releases one already visited
			g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.GetEffect( 0 ) );
		}
	} );
	// 5 was free at the head: the new effect joins the tail and is visited
	EXPECT_EQ( seen, ( std::vector<uint32_t>{ 0, 1, 3, 4, 5 } ) );
}

TEST_F( EffectFixture, EffectReleasingItselfInUpdateLeavesTheOthersUpdated ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	fx.Type( 0 );
	fx.Type( 1 );
	fx.Trigger( 0, 15, fx.Chain( { Probe( -1.0f, true ), fx.Action( 97 ).Index(), Probe( -10.0f, true ) } ) );
	fx.Trigger( 1, 15, Probe( -1.0f, true ) );
	Build();
	Start( 1, u );
	Start( 0, u );
	Start( 1, u );
	StepEffects();
	// each of the three ran its first action once; the released one ran nothing after opcode 97
	EXPECT_FLOAT_EQ( u->GetHealth(), 97.0f );
	EXPECT_EQ( g_GameplayEffectManager.GetActiveCount(), 2u );
	StepEffects();
	EXPECT_FLOAT_EQ( u->GetHealth(), 95.0f );
}
