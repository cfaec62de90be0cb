/*
 * Checks how trigger rows become a table for each effect type, and how area rules accept or refuse
 * a unit. A test adds its rows through the fixture, then calls Build, and only then asks the
 * tables or a created effect. Rules rows are the exception: the target tests rewrite them after
 * Build, and the effect sees the change because it reads its type's row at the time of the call.
 */
#include <functional>

#include "EffectFixture.h"

// ---- trigger tables ----

TEST_F( EffectFixture, TriggerTableKeepsChainOrderPerKindAndLeavesOutUnknownKinds ) {
	fx.Type( 3 );
	const int32_t a = fx.Trigger( 3, 15, -1 );
	const int32_t b = fx.Trigger( 3, 0, -1 );
	fx.Trigger( 3, 40, -1 ); // no such kind
	const int32_t c = fx.Trigger( 3, 15, -1 );
	Build();

	const EffectTriggerTable *t = g_EffectTriggerTables.Get( 3 );
	ASSERT_NE( t, nullptr );
	// Four rows were added, but the one of kind 40 gets no slot. Table positions therefore differ
	// from row numbers: c was added fourth and sits at position 2, which is why the checks compare
	// the stored row.
	ASSERT_EQ( t->GetTriggerCount(), 3u );
	EXPECT_EQ( t->GetTrigger( 0 )->row, a );
	EXPECT_EQ( t->GetTrigger( 1 )->row, b );
	EXPECT_EQ( t->GetTrigger( 2 )->row, c );
	EXPECT_TRUE( t->HasKind( 0 ) );
	EXPECT_TRUE( t->HasKind( 15 ) );
	EXPECT_FALSE( t->HasKind( 1 ) );
	// The search returns a table position, not a row. For kind 15 it gives 0, then 2, stepping
	// over b at position 1, then -1 as the end mark.
	const int32_t first = t->FirstOfKind( 15 );
	EXPECT_EQ( t->GetTrigger( static_cast<uint32_t>( first ) )->row, a );
	const int32_t second = t->NextOfKind( 15, first );
	EXPECT_EQ( t->GetTrigger( static_cast<uint32_t>( second ) )->row, c );
	EXPECT_EQ( t->NextOfKind( 15, second ), -1 );
}

TEST_F( EffectFixture, TypeIdsOutsideTheTablesHaveNoTableAndSetUpFails ) {
	fx.Type( 0 );
	Build();
	for ( int32_t id : { -1, 125, 1000 } ) {
		EXPECT_EQ( g_EffectTriggerTables.Get( id ), nullptr ) << id;
		EXPECT_EQ( g_GameplayEffectManager.CreateEffect( id ), nullptr ) << id;
	}
	EXPECT_EQ( g_GameplayEffectManager.CreateEffect( 7 ), nullptr ); // absent row
	EXPECT_NE( g_GameplayEffectManager.CreateEffect( 0 ), nullptr );
	// Of the five creations tried only the one for type 0 took a slot, so a failed set-up must not
	// leave its effect counted as active.
	EXPECT_EQ( g_GameplayEffectManager.GetActiveCount(), 1u );
}

TEST_F( EffectFixture, TriggerCycleOrIdPastTheEnableArrayLeavesTheTypeNoTriggers ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	// 1: a chain back to its first trigger; 2: an id of 321; 5: the largest id, 320, is kept
	fx.Type( 1 );
	const int32_t first = fx.Trigger( 1, 15, Probe( -1.0f, true ) );
	const int32_t back = fx.Trigger( 1, 15, -1 );
	// value1 links a trigger row to the next one in its chain. Writing the first row here closes a
	// loop of two, which a plain walk along the links would never finish.
	fx.TriggerRow( back ).value1 = first;
	fx.Type( 2 );
	// The id is stored apart from the row's position, so it can be set past the limit without
	// adding hundreds of rows.
	fx.SetTriggerId( fx.Trigger( 2, 15, Probe( -1.0f, true ) ), 321 );
	fx.Type( 5 );
	fx.SetTriggerId( fx.Trigger( 5, 15, -1 ), 320 );
	Build();

	// The table still exists but is empty, so callers get a valid pointer. One bad trigger costs
	// the type its whole chain: even the sound first row of type 1 is gone.
	EXPECT_EQ( g_EffectTriggerTables.Get( 1 )->GetTriggerCount(), 0u );
	EXPECT_EQ( g_EffectTriggerTables.Get( 2 )->GetTriggerCount(), 0u );
	EXPECT_EQ( g_EffectTriggerTables.Get( 5 )->GetTriggerCount(), 1u );
	// such a type still sets up and activates, and runs nothing
	GameplayEffect *e1 = Start( 1, u );
	GameplayEffect *e2 = Start( 2, u );
	ASSERT_NE( e1, nullptr );
	ASSERT_NE( e2, nullptr );
	EXPECT_TRUE( e1->IsActive() );
	StepEffects( 3 );
	// Kind 15 runs at each step, so a probe left in either table would have taken 3 points by now.
	EXPECT_FLOAT_EQ( u->GetHealth(), 100.0f );
}

// ---- target tests ----

struct TargetCase {
	const char								 *name;
	// Changes a fresh copy of the default rules, so a case spells out only what differs from them.
	std::function<void( EffectAreaRecord & )> rules;
	int32_t									  type;	  // of the candidate
	int32_t									  player; // of the candidate
	float									  health; // fraction of the candidate's maximum
	bool									  dead;
	float									  distance; // from the owner, along x
	// When set, type, player and distance go unused and the owner itself is tested; health and
	// dead still apply to it.
	bool									  ownerIsCandidate;
	bool									  positionOwner; // the effect sits at a position of player -1
	bool									  expected;
};

// Each case starts from default rules with one soldier of player 0 as owner, and changes just
// enough to make one rule decide the result.
TEST_F( EffectFixture, UnitTargetTestTakesEachRuleInItsOrder ) {
	const auto		 none = []( EffectAreaRecord	   &) {};
	const TargetCase cases[] = {
		{ "plain enemy", none, SOLDIER, 1, 1.0f, false, 3.0f, false, false, true },
		{ "units off", []( EffectAreaRecord &r ) { r.field3 = 0; }, SOLDIER, 1, 1.0f, false, 3.0f, false, false, false },
		{ "count limit reached",
		  []( EffectAreaRecord &r ) {
			  // field31 is the limit and field32 the unit type it counts. With the same two
			  // soldiers on the map, a limit of 1 refuses and the next case's limit of 2 accepts.
			  r.field31 = 1;
			  r.field32 = SOLDIER;
		  },
		  SOLDIER, 1, 1.0f, false, 3.0f, false, false, false },
		{ "count limit not reached",
		  []( EffectAreaRecord &r ) {
			  r.field31 = 2;
			  r.field32 = SOLDIER;
		  },
		  SOLDIER, 1, 1.0f, false, 3.0f, false, false, true },
		{ "dead refused", none, SOLDIER, 1, 1.0f, true, 3.0f, false, false, false },
		{ "dead allowed, living not",
		  []( EffectAreaRecord &r ) {
			  // field12 admits the dead and field13 the living. Turning the second off shows that
			  // a dead candidate does not need both.
			  r.field12 = 1;
			  r.field13 = 0;
		  },
		  SOLDIER, 1, 1.0f, true, 3.0f, false, false, true },
		{ "living refused", []( EffectAreaRecord &r ) { r.field13 = 0; }, SOLDIER, 1, 1.0f, false, 3.0f, false, false, false },
		{ "enemies off", []( EffectAreaRecord &r ) { r.field7 = 0; }, SOLDIER, 1, 1.0f, false, 3.0f, false, false, false },
		{ "allies off: an ally", []( EffectAreaRecord &r ) { r.field8 = 0; }, SOLDIER, 2, 1.0f, false, 3.0f, false, false, false },
		{ "allies off: the own side", []( EffectAreaRecord &r ) { r.field8 = 0; }, SOLDIER, 0, 1.0f, false, 3.0f, false, false, false },
		{ "every alliance off, owner player -1",
		  []( EffectAreaRecord &r ) { r.field7 = r.field8 = r.field9 = 0; }, SOLDIER, 1, 1.0f, false, 3.0f, false, true, true },
		{ "health window [0, 0.5]: full", []( EffectAreaRecord &r ) { r.field11 = 0.5f; }, SOLDIER, 1, 1.0f, false, 3.0f, false, false,
		  false },
		{ "health window [0, 0.5]: 0.4", []( EffectAreaRecord &r ) { r.field11 = 0.5f; }, SOLDIER, 1, 0.4f, false, 3.0f, false, false,
		  true },
		{ "range kind 4 [0, 5] at 8",
		  []( EffectAreaRecord &r ) {
			  // field29 is the far end of the range. The candidate stands 8 away with a limit of
			  // 5, so only distance refuses it.
			  r.field27 = 4;
			  r.field29 = 5.0f;
		  },
		  SOLDIER, 1, 1.0f, false, 8.0f, false, false, false },
		{ "range kind 0: within the owner's sight", []( EffectAreaRecord &r ) { r.field27 = 0; }, SOLDIER, 1, 1.0f, false, 8.0f, false,
		  false, true },
		{ "range kind 0: past the owner's sight", []( EffectAreaRecord &r ) { r.field27 = 0; }, SOLDIER, 1, 1.0f, false, 12.0f, false,
		  false, false },
		{ "range kind 9: never", []( EffectAreaRecord &r ) { r.field27 = 9; }, SOLDIER, 1, 1.0f, false, 1.0f, false, false, false },
		{ "no list: the owner refused", []( EffectAreaRecord &r ) { r.field18 = 0; }, SOLDIER, 0, 1.0f, false, 0.0f, true, false, false },
		{ "no list: workers off", []( EffectAreaRecord &r ) { r.field14 = 0; }, WORKER, 1, 1.0f, false, 3.0f, false, false, false },
		{ "no list: experienced off", []( EffectAreaRecord &r ) { r.field16 = 0; }, HERO, 1, 1.0f, false, 3.0f, false, false, false },
		{ "no list: others off", []( EffectAreaRecord &r ) { r.field17 = 0; }, SOLDIER, 1, 1.0f, false, 3.0f, false, false, false },
		{ "list: a listed type", []( EffectAreaRecord &r ) { r.field19 = BIG; }, BIG, 1, 1.0f, false, 3.0f, false, false, true },
		{ "list: unlisted plain unit refused whatever the flags", []( EffectAreaRecord &r ) { r.field19 = BIG; }, SOLDIER, 1, 1.0f,
		  false, 3.0f, false, false, false },
		{ "list: a worker", []( EffectAreaRecord &r ) { r.field19 = BIG; }, WORKER, 1, 1.0f, false, 3.0f, false, false, true },
		{ "list: a hero", []( EffectAreaRecord &r ) { r.field19 = BIG; }, HERO, 1, 1.0f, false, 3.0f, false, false, true },
		{ "list: the owner", []( EffectAreaRecord &r ) { r.field19 = BIG; }, SOLDIER, 0, 1.0f, false, 0.0f, true, false, true },
	};
	// Two rows are needed: the effect type points at the first, which the cases change, while the
	// second stays untouched as the source for resetting it.
	const int32_t rules = fx.Rules();
	const int32_t defaults = fx.Rules();
	fx.Type( 0, rules );
	Build();
	for ( const TargetCase &c : cases ) {
		// Without this reset a flag cleared by one case, such as field7, would still be off in the
		// next and could refuse the unit for the wrong reason.
		fx.RulesRow( rules ) = fx.RulesRow( defaults );
		c.rules( fx.RulesRow( rules ) );
		Unit *owner = Spawn( SOLDIER, 0, 20.0f, 20.0f );
		Unit *candidate = c.ownerIsCandidate ? owner : Spawn( c.type, c.player, 20.0f + c.distance, 20.0f );
		ASSERT_NE( candidate, nullptr ) << c.name;
		// The fraction is scaled by the unit's own maximum because candidate types differ. At 0.4
		// it falls inside the [0, 0.5] window, at 1.0 outside.
		candidate->health = candidate->GetMaxHealth() * c.health;
		Behaviour( candidate ).dead = c.dead;
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
		ASSERT_NE( e, nullptr );
		if ( c.positionOwner ) {
			e->AttachToPosition( owner->position, -1 );
		} else {
			e->AttachToUnit( owner );
		}
		// The same question is asked twice, once with the row passed in and once through the
		// effect's own type. Both must agree, since they end at the same rules.
		EXPECT_EQ( e->IsValidUnitTarget( candidate, &fx.RulesRow( rules ), true ), c.expected ) << c.name;
		EXPECT_EQ( e->CanTargetUnit( candidate, true ), c.expected ) << c.name;
		// Effects go before the units they are attached to, so that deleting a unit here finds no
		// effect still bound to it and the next case starts with an empty pool.
		g_GameplayEffectManager.ReleaseAll();
		Behaviour( candidate ).dead = false;
		g_UnitManager.DeleteUnit( candidate );
		// When the owner was the candidate it is already deleted, and a second deletion would use
		// a dead pointer.
		if ( candidate != owner ) {
			g_UnitManager.DeleteUnit( owner );
		}
	}
}

TEST_F( EffectFixture, RangeKindsMeasureHorizontallyFromTheOwner ) {
	const int32_t rules = fx.Rules();
	fx.Type( 0, rules );
	Build();
	Unit		   *owner = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
	e->AttachToUnit( owner );
	// Measured flat, this point is 4 away and the next one 11. With height included it would be
	// about 50 away and fall outside both the sight of 10 and the [2, 6] window.
	const Q_Vector	  near( 24.0f, 20.0f, 50.0f ); // height is not measured
	const Q_Vector	  far( 31.0f, 20.0f, 0.0f );
	EffectAreaRecord &r = fx.RulesRow( rules );
	// For each range kind: whether the two points are inside, and the reach reported. Kind 3 has
	// no limit and reports the largest float; kind 5 without a weapon reports 0.
	struct {
		int32_t kind;
		bool	nearIn, farIn;
		float	reach;
	} kinds[] = { { 0, true, false, 10.0f }, { 3, true, true, 3.4028235e38f }, { 4, true, false, 6.0f }, { 5, false, false, 0.0f } };
	for ( const auto &k : kinds ) {
		r.field27 = k.kind;
		r.field28 = 2.0f;
		r.field29 = 6.0f;
		r.field30 = -1; // kind 5 without a weapon type: never
		EXPECT_EQ( e->IsInRange( near, &r ), k.nearIn ) << k.kind;
		EXPECT_EQ( e->IsInRange( far, &r ), k.farIn ) << k.kind;
		// No row is passed here, so the reach comes from the type's own rules, which are the row
		// being changed.
		EXPECT_FLOAT_EQ( e->GetRange(), k.reach ) << k.kind;
	}
	// a missing owner: unit kinds are never in range
	r.field27 = 0;
	// The kind was put back to 0, for which the near point was accepted in the loop. The refusal
	// below therefore comes from the lost owner and not from kind 5, which the loop left behind.
	e->Detach();
	EXPECT_FALSE( e->IsInRange( near, &r ) );
}
