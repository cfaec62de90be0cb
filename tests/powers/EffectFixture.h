#ifndef TESTS_POWERS_EFFECTFIXTURE_H
#define TESTS_POWERS_EFFECTFIXTURE_H

// Gameplay effects on the units' health world: three players (0 and 2 allied, 1 their enemy), units that take
// damage, die and are knocked back by the fake orders, the effect tables composed by the tools' builder, the
// trigger tables and a set-up effect manager. Build installs the builder's rows; Step advances the clock and
// updates the effects.

#include "powers/EffectTriggerTables.h"
#include "powers/GameplayEffectManager.h"
#include "powers/PowersServices.h"
#include "tests/units/HealthFixture.h"
#include "tools/EffectBuilder.h"
#include "units/UnitLinkServices.h"

class EffectFixture : public HealthFixture {
protected:
	EffectBuilder fx;

	void SetUp() override {
		HealthFixture::SetUp();
		g_PowersServices = {};
		g_UnitLinkServices.removeFromGameplayEffects = []( Unit *u ) { g_GameplayEffectManager.UnitRemoved( u ); };
		g_UnitLinkServices.releaseGameplayEffects = []( Unit *u ) { g_GameplayEffectManager.ReleaseEffectsOfUnit( u ); };
		g_EffectArmourBonus.Clear();
	}

	void TearDown() override {
		g_GameplayEffectManager.Free();
		g_EffectTriggerTables.Clear();
		g_UnitLinkServices.removeFromGameplayEffects = nullptr;
		g_UnitLinkServices.releaseGameplayEffects = nullptr;
		g_PowersServices = {};
		HealthFixture::TearDown();
		fx.Uninstall();
	}

	// The builder's rows in place, the trigger tables built and the manager set up.
	void Build() {
		fx.Install();
		ASSERT_TRUE( g_EffectTriggerTables.Build() );
		ASSERT_TRUE( g_GameplayEffectManager.Init() );
	}

	void StepEffects( int32_t steps = 1 ) {
		for ( int32_t i = 0; i < steps; i++ ) {
			Step();
			g_GameplayEffectManager.Update( g_GameClock.GetGameTime() );
		}
	}

	// A live effect of the type attached to the unit (or at a position of player 0 when unit is null), activated.
	GameplayEffect *Start( int32_t type, Unit *owner, int32_t owningPlayer = -1 ) {
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( type );
		if ( e == nullptr ) {
			return nullptr;
		}
		if ( owner != nullptr ) {
			e->AttachToUnit( owner );
		} else {
			e->AttachToPosition( Q_Vector( 10.0f, 10.0f, 0.0f ), 0 );
		}
		e->owningPlayer = owningPlayer;
		e->Activate();
		return e;
	}

	// An action that changes its target's health by delta (opcode 41): a probe of how often a chain runs.
	int32_t Probe( float delta, bool toOwner = false ) {
		return fx.Action( 41 ).ToTarget( !toOwner ).ToOwner( toOwner ).Value( delta ).Index();
	}
};

#endif
