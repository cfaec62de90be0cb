/*
 * Drives triggers by both of their routes: StepEffects for kinds polled at every step, and calls
 * on the manager for events. Health is the counter, since probe actions change it by known amounts
 * and the total tells which chains ran and how often. A chain that should act on the effect
 * instead starts a timer, whose running flag is then read. Rows have to be complete before Build,
 * and effects are started after it.
 */
#include "EffectFixture.h"

// ---- per-step kinds ----

TEST_F( EffectFixture, KindEightRunsWhileTheAnimationIsOffAndWhenAnyUnitFinishesIt ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *w = Spawn( SOLDIER, 0, 14.0f, 10.0f );
	fx.Type( 0 );
	// value6 names the animation the trigger watches, for the step check and the finish event
	// alike.
	fx.TriggerRow( fx.Trigger( 0, 8, Probe( -1.0f, true ) ) ).value6 = 12;
	Build();
	Start( 0, u );
	Start( 0, w );
	u->currentAnimation = 0;
	w->currentAnimation = 12;
	StepEffects( 2 );
	// Two steps without animation 12 cost u 2 points, while w, playing it, lost none.
	EXPECT_FLOAT_EQ( u->GetHealth(), 98.0f );
	EXPECT_FLOAT_EQ( w->GetHealth(), 100.0f );
	// the event compares no unit: both effects run once
	g_GameplayEffectManager.OnAnimationFinished( 12 );
	g_GameplayEffectManager.OnAnimationFinished( 13 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 97.0f );
	EXPECT_FLOAT_EQ( w->GetHealth(), 99.0f );
}

// Kind 13 runs for units in range, kind 14 for one that leaves, and kind 17 when the tracked list
// becomes empty. Their amounts of 1 and 10 keep the first two apart in the health totals.
TEST_F( EffectFixture, RangeTriggersTrackEnterStayAndLeaveAndDropTheDead ) {
	const int32_t rules = fx.Rules();
	fx.RulesRow( rules ).field27 = 4; // within 5
	fx.RulesRow( rules ).field29 = 5.0f;
	fx.Type( 0, rules );
	fx.Trigger( 0, 13, Probe( -1.0f ), rules );
	fx.Trigger( 0, 14, Probe( -10.0f ) );
	// The timer is only a marker: if it runs, kind 17 has fired.
	fx.Trigger( 0, 17, fx.Action( 20 ).Timer( 0 ).Value( 9.0f ).Index() );
	Build();
	Unit		   *a = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	Unit		   *b = Spawn( SOLDIER, 1, 13.0f, 10.0f );
	Unit		   *far = Spawn( SOLDIER, 1, 18.0f, 10.0f );
	GameplayEffect *e = Start( 0, nullptr );
	StepEffects();
	EXPECT_FLOAT_EQ( a->GetHealth(), 99.0f );
	EXPECT_FLOAT_EQ( b->GetHealth(), 99.0f );
	EXPECT_FLOAT_EQ( far->GetHealth(), 100.0f );
	// b walks out: kind 13 runs for it once more, then kind 14 lets it go
	b->position.Set( 17.0f, 10.0f, 0.0f );
	// The position was written directly, so the unit's proximity entry has to be brought up to
	// date by hand.
	b->UpdateProximityEntry();
	StepEffects();
	// 99 less 1 for the last run of kind 13, less 10 for kind 14.
	EXPECT_FLOAT_EQ( b->GetHealth(), 88.0f );
	EXPECT_FALSE( e->IsTracking( b->GetHandleWord() ) );
	// a is still tracked, so the list is not empty and kind 17 has to wait.
	EXPECT_EQ( e->timers[0].running, 0u );
	// a dies: dropped at the next step, the emptied list fires kind 17
	Behaviour( a ).dead = true;
	StepEffects();
	// The two steps it was alive for cost 2. Death adds neither another aura run, which would give
	// 97, nor the leaving chain, which would take 10 more.
	EXPECT_FLOAT_EQ( a->GetHealth(), 98.0f );
	EXPECT_FALSE( e->IsTracking( a->GetHandleWord() ) );
	EXPECT_EQ( e->timers[0].running, 1u );
	Behaviour( a ).dead = false;
}

TEST_F( EffectFixture, RangeTriggersLetGoOfAUnitThatChangesSides ) {
	const int32_t allies = fx.Rules();
	fx.RulesRow( allies ).field7 = 0; // not the enemies
	fx.RulesRow( allies ).field27 = 4;
	fx.RulesRow( allies ).field29 = 5.0f;
	fx.Type( 0, allies );
	fx.Trigger( 0, 13, Probe( -1.0f ), allies );
	fx.Trigger( 0, 14, Probe( -10.0f ) );
	Build();
	Unit		   *a = Spawn( SOLDIER, 0, 12.0f, 10.0f );
	GameplayEffect *e = Start( 0, nullptr ); // at a position of player 0
	StepEffects();
	ASSERT_TRUE( e->IsTracking( a->GetHandleWord() ) );
	// The unit does not move, so only the rules' refusal of enemies can make the effect let go of
	// it.
	g_UnitManager.ChangeUnitPlayer( a, 1 );
	StepEffects();
	EXPECT_FLOAT_EQ( a->GetHealth(), 89.0f ); // no aura once it is an enemy, the leaving chain once
	EXPECT_FALSE( e->IsTracking( a->GetHandleWord() ) );
	StepEffects();
	// The leaving chain does not repeat, because the unit was no longer tracked when this step
	// began.
	EXPECT_FLOAT_EQ( a->GetHealth(), 89.0f );
}

// A row of -1 and one past the table both count as no rules. The type has a valid row of its own,
// but the triggers do not fall back on it.
TEST_F( EffectFixture, RangeTriggerWithoutRulesScansNothing ) {
	const int32_t rules = fx.Rules();
	fx.Type( 0, rules );
	fx.Trigger( 0, 13, Probe( -1.0f ), -1 );
	fx.Trigger( 0, 5, Probe( -1.0f ), 99 ); // a row past the table
	Build();
	Unit		   *a = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	GameplayEffect *e = Start( 0, nullptr );
	StepEffects( 2 );
	EXPECT_FLOAT_EQ( a->GetHealth(), 100.0f );
	EXPECT_EQ( e->trackedUnits.GetCount(), 0u );
}

// ---- events ----

TEST_F( EffectFixture, ProjectileTriggerNeedsTheOwnersShotOnTheTarget ) {
	Unit		 *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit		 *t = Spawn( SOLDIER, 1, 14.0f, 10.0f );
	Unit		 *other = Spawn( SOLDIER, 0, 8.0f, 10.0f );
	const int32_t rules = fx.Rules();
	fx.Type( 0, rules );
	fx.TriggerRow( fx.Trigger( 0, 6, Probe( -1.0f, true ) ) ).value8 = 1; // weapon 1 only
	Build();
	// Built by hand because the trigger compares the hit unit with the effect's target, which
	// ActivateOnUnit sets.
	GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
	e->AttachToUnit( u );
	ASSERT_TRUE( e->ActivateOnUnit( t ) );
	const int32_t mine = static_cast<int32_t>( u->GetHandleWord() );
	const int32_t theirs = static_cast<int32_t>( other->GetHandleWord() );
	g_GameplayEffectManager.OnProjectileHit( theirs, 1, false, t, nullptr ); // another launcher
	g_GameplayEffectManager.OnProjectileHit( theirs, 1, true, nullptr, nullptr );
	g_GameplayEffectManager.OnProjectileHit( mine, 1, false, other, nullptr ); // not the target
	g_GameplayEffectManager.OnProjectileHit( mine, 2, false, t, nullptr );	   // another weapon
	// Each call above fails at least one condition: launcher, target or weapon.
	EXPECT_FLOAT_EQ( u->GetHealth(), 100.0f );
	g_GameplayEffectManager.OnProjectileHit( mine, 1, false, t, nullptr );
	g_GameplayEffectManager.OnProjectileHit( mine, 1, true, nullptr, nullptr ); // ended without a target
	// Both of the last calls count. A shot that ended has no unit to compare, so launcher and
	// weapon are enough.
	EXPECT_FLOAT_EQ( u->GetHealth(), 98.0f );
}

// value4 picks whose death counts: 0 the owner, 1 the target, 2 the source. The probes take 1, 2
// and 4, so any mix of chains gives a different total.
TEST_F( EffectFixture, DeathTriggerSelectorsNameOwnerTargetOrSource ) {
	Unit		 *owner = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit		 *target = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	Unit		 *source = Spawn( HERO, 0, 14.0f, 10.0f );
	const int32_t rules = fx.Rules();
	fx.Type( 0, rules );
	fx.TriggerRow( fx.Trigger( 0, 16, Probe( -1.0f, true ) ) ).value4 = 0;
	fx.TriggerRow( fx.Trigger( 0, 16, Probe( -2.0f, true ) ) ).value4 = 1;
	fx.TriggerRow( fx.Trigger( 0, 16, Probe( -4.0f, true ) ) ).value4 = 2;
	Build();
	GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
	e->AttachToUnit( owner );
	e->sourceUnit = source->GetHandleWord();
	ASSERT_TRUE( e->ActivateOnUnit( target ) );
	g_GameplayEffectManager.OnUnitDied( source );
	// Only selector 2 matched: 100 - 4 = 96. The next two deaths take 2 and then 1.
	EXPECT_FLOAT_EQ( owner->GetHealth(), 96.0f );
	g_GameplayEffectManager.OnUnitDied( target );
	EXPECT_FLOAT_EQ( owner->GetHealth(), 94.0f );
	g_GameplayEffectManager.OnUnitDied( owner );
	EXPECT_FLOAT_EQ( owner->GetHealth(), 93.0f );
}

TEST_F( EffectFixture, LimboTriggerRunsThenTheChildLetsGoOfItsParent ) {
	Unit		 *v = Spawn( SOLDIER, 1, 12.0f, 10.0f );
	const int32_t rules = fx.Rules();
	// Below full health, so that the healing of 5 can show.
	v->health = 50.0f;
	fx.Type( 0, rules );
	fx.Type( 1, rules );
	// Opcode 62 makes the parent track the target and opcode 22 gives that unit a child effect of
	// type 1, so storing the unit has two ties to undo.
	fx.Trigger( 0, 0, fx.Chain( { fx.Action( 62 ).ToTarget().Index(), fx.Action( 22 ).ToTarget().Spawn( 1, true ).Index() } ) );
	fx.Trigger( 0, 17, fx.Action( 20 ).Timer( 1 ).Value( 9.0f ).Index() );
	fx.Trigger( 1, 24, Probe( 5.0f, true ) );
	Build();
	GameplayEffect *p = g_GameplayEffectManager.CreateEffect( 0 );
	p->AttachToPosition( Q_Vector( 10.0f, 10.0f, 0.0f ), -1 );
	ASSERT_TRUE( p->ActivateOnUnit( v ) );
	GameplayEffect *c = g_GameplayEffectManager.FindEffectOfUnit( v, 1, true );
	ASSERT_NE( c, nullptr );
	g_GameplayEffectManager.UnitStored( v );
	// The child's own chain healed its owner, so it ran before the child was released; typeId -1
	// below marks the freed slot.
	EXPECT_FLOAT_EQ( v->GetHealth(), 55.0f );
	EXPECT_EQ( c->typeId, -1 );
	// The parent also dropped the stored unit from its list, and the emptied list fired kind 17.
	EXPECT_EQ( p->timers[1].running, 1u );
	EXPECT_EQ( p->children.GetCount(), 0u );
	EXPECT_EQ( g_GameplayEffectManager.FindEffectOfUnit( v, 1, false ), nullptr );
}

TEST_F( EffectFixture, AttackChainThatDealsDamageStopsAtTheNestingLimit ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Unit *t = Spawn( SOLDIER, 1, 11.0f, 10.0f );
	fx.Type( 0 );
	// The probe comes before the damage, so each nested run is counted on u before it starts the
	// next one.
	fx.Trigger( 0, 2, fx.Chain( { Probe( -1.0f, true ), fx.Action( 14 ).ToTarget().Damage( 1 ).Index() } ) );
	Build();
	// This closes the loop: the chain's damage reports an attack, which runs the chain again. Only
	// the nesting limit ends it.
	g_UnitServices.notifyBeforeHit = []( Unit *a, Unit *v ) { g_GameplayEffectManager.OnUnitAttacks( a, v ); };
	GameplayEffect *e = Start( 0, u );
	e->sourceUnit = u->GetHandleWord();
	g_GameplayEffectManager.OnUnitAttacks( u, t );
	// eight nested broadcasts ran, each with its hit on the victim
	EXPECT_FLOAT_EQ( u->GetHealth(), 92.0f );
	EXPECT_LT( t->GetHealth(), 100.0f );
	EXPECT_EQ( e->targetUnit, t->GetHandleWord() ); // kind 2 keeps the attacked unit as target
	// The hook is global, so it is cleared rather than left for later tests.
	g_UnitServices.notifyBeforeHit = nullptr;
}
