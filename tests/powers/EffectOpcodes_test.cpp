#include <cmath>
#include <utility>
#include <vector>

#include "EffectFixture.h"
#include "app/StateHash.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "world/WorldModel.h"

// One activation chain on a unit owner, its target the owner too (so that to target reaches it as well).
class OpcodeFixture : public EffectFixture {
protected:
	Unit *owner = nullptr;

	void SetUp() override {
		EffectFixture::SetUp();
		owner = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	}

	GameplayEffect *RunOnOwner( std::initializer_list<int32_t> chain ) {
		const int32_t rules = fx.Rules();
		fx.Type( 0, rules );
		fx.Trigger( 0, 0, fx.Chain( chain ) );
		Build();
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
		e->AttachToUnit( owner );
		e->ActivateOnUnit( owner );
		return e;
	}
};

TEST_F( OpcodeFixture, PairedModifiersRestoreAndZeroValuesAreRefused ) {
	RunOnOwner( { fx.Action( 33 ).ToOwner().Value( 2.0f ).Index(), fx.Action( 34 ).ToOwner().Value( 2.0f ).Index(),
				  fx.Action( 56 ).ToOwner().Value( 2.0f ).Index(), fx.Action( 57 ).ToOwner().Value( 2.0f ).Index(),
				  // every dividing opcode and its partner with value 0: nothing
				  fx.Action( 25 ).ToOwner().Value( 0.0f ).Index(), fx.Action( 30 ).ToOwner().Value( 0.0f ).Index(),
				  fx.Action( 39 ).ToOwner().Value( 0.0f ).Index(), fx.Action( 57 ).ToOwner().Value( 0.0f ).Index(),
				  fx.Action( 91 ).ToOwner().Value( 0.0f ).Index(), fx.Action( 24 ).ToOwner().Value( 0.0f ).Index() } );
	EXPECT_FLOAT_EQ( owner->weaponDamageFactor, 1.0f );
	EXPECT_FLOAT_EQ( owner->healthFactor, 1.0f );
	EXPECT_FLOAT_EQ( owner->GetHealth(), 100.0f );
	EXPECT_FLOAT_EQ( owner->buildingDamageFactor, 1.0f );
	EXPECT_FLOAT_EQ( owner->meleeDamageTakenFactor, 1.0f );
	EXPECT_FLOAT_EQ( owner->damageDealtFactor, 1.0f );
	EXPECT_FLOAT_EQ( owner->animationSpeedFactorA, 1.0f );
}

TEST_F( OpcodeFixture, SlowImmuneUnitRefusesSlowingOnly ) {
	owner->SetSlowImmune( true );
	RunOnOwner( { fx.Action( 24 ).ToOwner().Value( 0.5f ).Index(), fx.Action( 25 ).ToOwner().Value( 0.5f ).Index(),
				  fx.Action( 24 ).ToOwner().Value( 2.0f ).Index() } );
	EXPECT_FLOAT_EQ( owner->animationSpeedFactorA, 2.0f );
	EXPECT_FLOAT_EQ( owner->weaponDamageFactor, 2.0f );
}

TEST_F( OpcodeFixture, NeverKillDrainLeavesATenth ) {
	owner->health = 5.0f;
	const int32_t rules = fx.Rules();
	fx.Type( 0, rules );
	fx.Trigger( 0, 15, fx.Action( 26 ).ToOwner().Switch( true ).Value( -100.0f ).Index() );
	Build();
	Start( 0, owner );
	StepEffects(); // the first update only notes the time
	StepEffects();
	const float left = owner->GetHealth();
	EXPECT_NEAR( left, 0.1f, 1e-5f );
	StepEffects();
	EXPECT_EQ( owner->GetHealth(), left );
}

TEST_F( OpcodeFixture, OwnerThatIsAlsoTargetAndInTheAreaIsHitThreeTimes ) {
	const int32_t area = fx.Rules();
	RunOnOwner( { fx.Action( 41 ).ToOwner().ToTarget().InArea( 5.0f, area ).Value( -1.0f ).Index() } );
	EXPECT_FLOAT_EQ( owner->GetHealth(), 97.0f );
}

TEST_F( OpcodeFixture, ConeOfNinetyDegreesTakesUnitsWithinFortyFiveOfTheFacing ) {
	Q_Vector f;
	owner->GetFacingDirection( f, false );
	const Q_Vector side( -f.y, f.x, 0.0f );
	const auto	   at = [&]( float ahead, float across ) {
		return Spawn( SOLDIER, 1, 20.0f + f.x * ahead + side.x * across, 20.0f + f.y * ahead + side.y * across );
	};
	Unit		 *front = at( 4.0f, 0.0f );
	Unit		 *within = at( 4.0f, 3.0f );  // about 37 degrees
	Unit		 *outside = at( 3.0f, 4.0f ); // about 53 degrees
	Unit		 *behind = at( -4.0f, 0.0f );
	const int32_t area = fx.Rules();
	fx.RulesRow( area ).field18 = 0; // not the owner
	RunOnOwner( { fx.Action( 41 ).InArea( 6.0f, area, 90.0f ).Value( -1.0f ).Index() } );
	EXPECT_FLOAT_EQ( front->GetHealth(), 99.0f );
	EXPECT_FLOAT_EQ( within->GetHealth(), 99.0f );
	EXPECT_FLOAT_EQ( outside->GetHealth(), 100.0f );
	EXPECT_FLOAT_EQ( behind->GetHealth(), 100.0f );
	EXPECT_FLOAT_EQ( owner->GetHealth(), 100.0f );
}

TEST_F( OpcodeFixture, KnockBackDrawsDistanceThenAngleWithinTheSpreads ) {
	Unit		 *t = Spawn( SOLDIER, 1, 22.0f, 20.0f );
	const int32_t area = fx.Rules();
	fx.RulesRow( area ).field18 = 0;
	RunOnOwner( { fx.Action( 15 ).InArea( 5.0f, area ).Push( 6, 2, 80.0f, 30.0f ).Index() } );
	ASSERT_EQ( health.Count( 100 ), 1u );
	const HealthCall &c = health.calls.back();
	EXPECT_EQ( c.slot, t->GetSlot() );
	EXPECT_GE( c.a, 4.0f );
	EXPECT_LE( c.a, 8.0f );
	EXPECT_GE( c.b, 50.0f );
	EXPECT_LE( c.b, 90.0f ); // clamped
}

TEST_F( EffectFixture, SpawnRespectsStackingAndPlayerLimits ) {
	Unit		 *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	const int32_t rules = fx.Rules();
	// 0 spawns 1 (not stackable), 2 (stack limit 2) and 3 (one per player, replacing) on its target
	fx.Type( 0, rules );
	fx.Type( 1, rules );
	fx.Type( 2, rules );
	fx.Type( 3, rules );
	fx.Type( 4 ); // no targeting rules: never spawned on an object
	fx.SetLimits( 1, false, 0, -1, false );
	fx.SetLimits( 2, true, 2, -1, false );
	fx.SetLimits( 3, true, 0, 1, true );
	fx.Trigger( 0, 0,
				fx.Chain( { fx.Action( 22 ).ToTarget().Spawn( 1, false ).Index(), fx.Action( 22 ).ToTarget().Spawn( 2, false ).Index(),
							fx.Action( 22 ).ToTarget().Spawn( 3, false ).Index(), fx.Action( 22 ).ToTarget().Spawn( 4, false ).Index() } ) );
	Build();
	std::vector<GameplayEffect *> spawners;
	for ( int32_t i = 0; i < 3; i++ ) {
		StepEffects(); // distinct activation times
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
		e->AttachToPosition( Q_Vector( 10.0f, 10.0f, 0.0f ), 0 );
		e->owningPlayer = 0;
		ASSERT_TRUE( e->ActivateOnUnit( u ) );
		spawners.push_back( e );
	}
	EXPECT_EQ( g_GameplayEffectManager.CountEffectsOfUnit( u, 1 ), 1u );
	EXPECT_EQ( g_GameplayEffectManager.CountEffectsOfUnit( u, 2 ), 2u );
	EXPECT_EQ( g_GameplayEffectManager.CountEffectsOfUnit( u, 3 ), 1u );
	EXPECT_EQ( g_GameplayEffectManager.CountEffects( 3, 0 ), 1u );
	EXPECT_EQ( g_GameplayEffectManager.CountEffectsOfUnit( u, 4 ), 0u );
	// the newest of type 2 survives: the one spawned first went
	uint32_t newest = 0;
	for ( GameplayEffect *e = g_GameplayEffectManager.GetFirstActive(); e != nullptr; e = g_GameplayEffectManager.GetNextActive( e ) ) {
		if ( e->typeId == 2 ) {
			newest = std::max( newest, e->activationTime );
		}
	}
	EXPECT_EQ( newest, g_GameClock.GetGameTime() );
}

TEST_F( EffectFixture, ReleaseChildTakesOnlyTheRunningEffectsOwnChild ) {
	Unit		 *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	const int32_t rules = fx.Rules();
	fx.Type( 0, rules );
	fx.Type( 1, rules );
	fx.Trigger( 0, 0, fx.Action( 22 ).ToTarget().Spawn( 1, true ).Index() );
	fx.Trigger( 0, 1, fx.Action( 23 ).ToTarget().Spawn( 1, false ).Index() );
	Build();
	GameplayEffect *a = g_GameplayEffectManager.CreateEffect( 0 );
	GameplayEffect *b = g_GameplayEffectManager.CreateEffect( 0 );
	for ( GameplayEffect *e : { a, b } ) {
		e->AttachToPosition( Q_Vector( 10.0f, 10.0f, 0.0f ), -1 );
		ASSERT_TRUE( e->ActivateOnUnit( u ) );
	}
	ASSERT_EQ( g_GameplayEffectManager.CountEffectsOfUnit( u, 1 ), 2u );
	GameplayEffect *childOfB = g_GameplayEffectManager.GetEffect( b->children.GetHeadNode()->data );
	a->FireDeactivationTriggers(); // its target still set: opcode 23 on u
	EXPECT_EQ( g_GameplayEffectManager.CountEffectsOfUnit( u, 1 ), 1u );
	EXPECT_EQ( childOfB->typeId, 1 );
	EXPECT_EQ( childOfB->parent, b );
}

static std::vector<uint32_t> s_Killed;
static std::vector<uint32_t> s_Started;

TEST_F( OpcodeFixture, KeptVisualSlotOverwrittenTwiceKillsOnlyTheSecond ) {
	s_Killed.clear();
	s_Started.clear();
	g_PowersServices.startVisualEffect = []( int32_t, const Q_Vector &, const Q_Quaternion & ) {
		s_Started.push_back( static_cast<uint32_t>( s_Started.size() ) + 1u );
		return s_Started.back();
	};
	g_PowersServices.killVisualEffect = []( uint32_t h ) { s_Killed.push_back( h ); };
	GameplayEffect *e = RunOnOwner( { fx.Action( 7 ).ToOwner().Visual( 3, 0, false, false ).Index(),
									  fx.Action( 7 ).ToOwner().Visual( 3, 0, false, false ).Index(), fx.Action( 44 ).Index() } );
	ASSERT_EQ( s_Started.size(), 2u );
	EXPECT_EQ( s_Killed, std::vector<uint32_t>{ s_Started[1] } ); // the first runs on untracked
	EXPECT_EQ( e->keptEffects[0], 0u );
}

// A loaded effect has no kept visuals: the activation chain's kept visuals on the owner start again in their
// empty slots and nothing else runs (the modifier stays as it was, the one-shot visual is not played, a slot
// killed later in the chain stays empty); a second call, or an effect that is off, starts none.
TEST_F( OpcodeFixture, KeptVisualsStartAgainAfterALoadAndNothingElseRuns ) {
	static uint32_t s_Played = 0;
	s_Killed.clear();
	s_Started.clear();
	s_Played = 0;
	g_PowersServices.startVisualEffect = []( int32_t, const Q_Vector &, const Q_Quaternion & ) {
		s_Started.push_back( static_cast<uint32_t>( s_Started.size() ) + 1u );
		return s_Started.back();
	};
	g_PowersServices.playVisualEffect = []( int32_t, const Q_Vector &, const Q_Quaternion & ) { s_Played++; };
	g_PowersServices.killVisualEffect = []( uint32_t h ) { s_Killed.push_back( h ); };
	GameplayEffect *e = RunOnOwner( { fx.Action( 7 ).ToOwner().Visual( 3, 0, false, false ).Index(),
									  fx.Action( 33 ).ToOwner().Value( 2.0f ).Index(), fx.Action( 7 ).ToOwner().Visual( 4, 0, true, false ).Index(),
									  fx.Action( 7 ).ToOwner().Visual( 5, 2, false, false ).Index(), fx.Action( 44 ).Visual( -1, 2, false, false ).Index() } );
	ASSERT_EQ( s_Started.size(), 2u );
	ASSERT_EQ( s_Played, 1u );
	ASSERT_FLOAT_EQ( owner->weaponDamageFactor, 2.0f );
	const uint32_t activated = e->activationTime;
	for ( uint32_t &h : e->keptEffects ) {
		h = 0; // as a saved game reads them
	}
	s_Started.clear();
	s_Killed.clear();
	EXPECT_EQ( e->RestartKeptVisuals(), 1u );
	EXPECT_EQ( s_Started.size(), 2u );
	EXPECT_EQ( s_Killed, std::vector<uint32_t>{ 2u } );
	EXPECT_EQ( e->keptEffects[0], 1u );
	EXPECT_EQ( e->keptEffects[2], 0u );
	EXPECT_EQ( s_Played, 1u );
	EXPECT_FLOAT_EQ( owner->weaponDamageFactor, 2.0f );
	EXPECT_EQ( e->activationTime, activated );
	EXPECT_EQ( e->RestartKeptVisuals(), 0u ) << "slot 0 is taken";
	ASSERT_TRUE( e->Deactivate() );
	EXPECT_EQ( e->RestartKeptVisuals(), 0u ) << "off";
	EXPECT_EQ( e->keptEffects[0], 0u );
}

// ---- faults mended ----

TEST_F( OpcodeFixture, ActionCycleRunsEachRowOnceThenStops ) {
	const int32_t a = Probe( -1.0f, true );
	const int32_t b = Probe( -2.0f, true );
	fx.Chain( { a, b, a } );
	RunOnOwner( { a } );
	EXPECT_FLOAT_EQ( owner->GetHealth(), 97.0f );
}

TEST_F( OpcodeFixture, ChainStopsOnceItsEffectIsReleased ) {
	// after 97 the rest would run on a cleared effect: opcode 10 writing into its enable bits, the probe
	GameplayEffect *e = RunOnOwner( { fx.Action( 97 ).Index(), fx.Action( 10 ).Trigger( 5 ).Switch( false ).Index(), Probe( -1.0f, true ) } );
	EXPECT_EQ( e->typeId, -1 );
	EXPECT_FLOAT_EQ( owner->GetHealth(), 100.0f );
	EXPECT_EQ( g_GameplayEffectManager.GetActiveCount(), 0u );
}

TEST_F( OpcodeFixture, OutOfRangeIdsAndOpcodesDoNothing ) {
	GameplayEffect *e = RunOnOwner( { fx.Action( 10 ).Trigger( 321 ).Switch( false ).Index(), fx.Action( 100 ).ToOwner().Index(),
									  fx.Action( -3 ).ToOwner().Index(), fx.Action( 19 ).Timer( 3 ).Index(),
									  fx.Action( 61 ).ToOwner().Value( 50.0f ).Index(), Probe( -1.0f, true ) } );
	EXPECT_TRUE( e->IsActive() );
	for ( uint32_t id = 0; id < EFFECT_TRIGGER_BITS; id++ ) {
		ASSERT_TRUE( e->IsEnabled( id ) ) << id;
	}
	EXPECT_FLOAT_EQ( owner->GetHealth(), 99.0f ); // the chain went on to the probe
}

// The unit states reached through the order adapter, as in the game.
class ForcedAttackFixture : public OpcodeFixture {
protected:
	OrderUnitInterface *installed = nullptr;

	void SetUp() override {
		OpcodeFixture::SetUp();
		installed = g_OrderUnits;
		g_OrderUnits = &g_UnitOrderAdapter;
		GetUnitState( owner )->ClearForcedAttackTarget();
	}
	void TearDown() override {
		GetUnitState( owner )->ClearForcedAttackTarget();
		g_OrderUnits = installed;
		OpcodeFixture::TearDown();
	}
	uint64_t StateHashOf( const UnitState &s ) {
		StateHash hash;
		s.AddToStateHash( hash );
		return hash.Get();
	}
};

// 9 gives the effect's target unit with the unit's ranged weapon, a later 9 at a position replaces it, 60 clears;
// only a state that holds a forced attack hashes differently.
TEST_F( ForcedAttackFixture, ForcedAttackTargetPositionAndClear ) {
	owner->SetGearRangedWeapon( BOW );
	owner->SetGearForcesRanged( true );
	UnitState	  &s = *GetUnitState( owner );
	const uint64_t before = StateHashOf( s );
	RunOnOwner( { fx.Action( 9 ).ToOwner().Index() } );
	EXPECT_EQ( s.forcedTarget, owner->GetObjectHandle().word );
	EXPECT_EQ( s.forcedWeapon, BOW );
	EXPECT_FALSE( s.forcedAtPosition );
	EXPECT_NE( StateHashOf( s ), before );

	GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
	e->AttachToUnit( owner );
	e->ClearTarget();
	e->targetIsPosition = 1;
	e->targetPosition.Set( 30.0f, 25.0f, 0.0f );
	e->ExecuteEffectRecord( fx.ActionRow( fx.Action( 9 ).ToOwner().Index() ) );
	EXPECT_TRUE( s.forcedAtPosition );
	EXPECT_EQ( s.forcedTarget, ObjectHandle::NONE );
	EXPECT_FLOAT_EQ( s.forcedPosition.x, 30.0f );
	EXPECT_FLOAT_EQ( s.forcedPosition.y, 25.0f );

	e->ExecuteEffectRecord( fx.ActionRow( fx.Action( 60 ).ToOwner().Index() ) );
	EXPECT_FALSE( s.HasForcedAttack() );
	EXPECT_EQ( StateHashOf( s ), before );

	// without a target nothing is forced
	e->ClearTarget();
	e->ExecuteEffectRecord( fx.ActionRow( fx.Action( 9 ).ToOwner().Index() ) );
	EXPECT_FALSE( s.HasForcedAttack() );
}

// A model that records the effect-attachment switches it is given.
struct AttachmentSwitches : WorldModel {
	std::vector<std::pair<uint32_t, bool>> calls;
	void								   EnableEffectAttachments( uint32_t groups, bool on ) override { calls.push_back( { groups, on } ); }
};

// 12 switches the group's bit on the unit's model; a group outside the mask's 32 bits is refused.
TEST_F( OpcodeFixture, EffectAttachmentGroupsSwitchTheirBit ) {
	AttachmentSwitches model;
	WorldModel		  *kept = owner->model;
	owner->model = &model;
	const int32_t on = fx.Action( 12 ).ToOwner().Switch( true ).Index();
	fx.ActionRow( on ).field20 = 3;
	const int32_t off = fx.Action( 12 ).ToOwner().Switch( false ).Index();
	fx.ActionRow( off ).field20 = 0;
	const int32_t wide = fx.Action( 12 ).ToOwner().Switch( true ).Index();
	fx.ActionRow( wide ).field20 = 32;
	const int32_t negative = fx.Action( 12 ).ToOwner().Switch( true ).Index();
	fx.ActionRow( negative ).field20 = -1;
	RunOnOwner( { on, off, wide, negative } );
	owner->model = kept;
	ASSERT_EQ( model.calls.size(), 2u );
	EXPECT_EQ( model.calls[0], std::make_pair( 8u, true ) );
	EXPECT_EQ( model.calls[1], std::make_pair( 1u, false ) );
}

// 45 takes a melee-preferring unit off the melee slots, 81 spares a blinded unit the short sight, 98 drops the
// custom link; the two flags join the unit's hash only once moved off their defaults.
TEST_F( OpcodeFixture, AttackFlagsAndCustomLink ) {
	Unit *brute = Spawn( BRUTE, 0, 22.0f, 20.0f );
	ASSERT_TRUE( brute->UsesMeleeSlots() );
	const auto hashOf = [brute] {
		StateHash hash;
		brute->AddStateToHash( hash );
		return hash.Get();
	};
	const uint64_t before = hashOf();
	int			   link = 0;
	brute->SetCustomLink( &link );
	const int32_t rules = fx.Rules();
	fx.Type( 0, rules );
	fx.Trigger( 0, 0, fx.Chain( { fx.Action( 45 ).ToTarget().Switch( false ).Index(), fx.Action( 81 ).ToTarget().Switch( true ).Index(), fx.Action( 98 ).ToTarget().Index(), fx.Action( 35 ).ToTarget().Switch( true ).Index() } ) );
	fx.Trigger( 0, 1, fx.Chain( { fx.Action( 45 ).ToTarget().Switch( true ).Index(), fx.Action( 81 ).ToTarget().Switch( false ).Index(), fx.Action( 35 ).ToTarget().Switch( false ).Index() } ) );
	Build();
	const float		sight = brute->GetSightRadius();
	GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
	e->AttachToUnit( owner );
	ASSERT_TRUE( e->ActivateOnUnit( brute ) );
	EXPECT_FALSE( brute->UsesMeleeSlots() );
	EXPECT_TRUE( brute->IsBlindImmune() );
	EXPECT_EQ( brute->GetCustomLink(), nullptr );
	EXPECT_FLOAT_EQ( brute->radius, sight ); // blinded, but immune: the sight stays
	EXPECT_NE( hashOf(), before );
	e->FireDeactivationTriggers();
	EXPECT_TRUE( brute->UsesMeleeSlots() );
	EXPECT_FALSE( brute->IsBlindImmune() );
	EXPECT_EQ( hashOf(), before );
}
