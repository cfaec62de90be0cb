#include "HealthFixture.h"
#include "world/FogOfWar.h"

namespace {

class UnitHealth : public HealthFixture {};

} // namespace

// One hit against a soldier of 100: health lost and the result, by resistance, shield and taken factor.
TEST_F( UnitHealth, DamageTable ) {
	struct Case {
		const char *name;
		float		resistance;
		float		shield;
		float		takenFactor;
		float		rate;
		uint32_t	ms;
		float		lost;
		float		result;
		float		shieldAfter;
	};
	const Case cases[] = {
		{ "plain", 0.0f, 0.0f, 1.0f, 20.0f, 1000, 20.0f, 20.0f, 0.0f },
		{ "resistance above the rate: net 1", 5.0f, 0.0f, 1.0f, 3.0f, 500, 0.5f, 1.0f, 0.0f },
		{ "resistance subtracted", 5.0f, 0.0f, 1.0f, 25.0f, 500, 10.0f, 10.0f, 0.0f },
		{ "shield takes all: minimum 1", 0.0f, 100.0f, 1.0f, 50.0f, 1000, 0.0f, 1.0f, 50.0f },
		{ "shield breaks", 0.0f, 30.0f, 1.0f, 50.0f, 1000, 20.0f, 20.0f, 0.0f },
		{ "taken factor", 0.0f, 0.0f, 0.5f, 40.0f, 1000, 20.0f, 20.0f, 0.0f },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		Unit *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
		ASSERT_NE( u, nullptr );
		u->SetResistanceBonus( c.resistance );
		u->SetShieldPoints( c.shield );
		u->SetDamageTakenFactor( c.takenFactor );
		const float result = u->ApplyDamage( nullptr, c.rate, c.ms, -1, false, false );
		EXPECT_FLOAT_EQ( 100.0f - u->GetHealth(), c.lost );
		EXPECT_FLOAT_EQ( result, c.result );
		EXPECT_FLOAT_EQ( u->shieldPoints, c.shieldAfter );
		g_UnitManager.DeleteUnit( u );
	}
}

// Losses and kills count once, when the hit takes the unit from above 0 to 0 or below.
TEST_F( UnitHealth, StatisticsCountOnlyTheKillingHit ) {
	Unit *attacker = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *victim = Spawn( SOLDIER, 1, 21.0f, 20.0f );
	ASSERT_NE( victim, nullptr );
	PlayerStatistics &lost = g_PlayerManager.GetPlayer( 1 )->statistics;
	PlayerStatistics &won = g_PlayerManager.GetPlayer( 0 )->statistics;
	victim->health = 10.0f;
	victim->SetShieldPoints( 100.0f );
	victim->ApplyDamage( attacker, 50.0f, 1000, -1, false, false );
	victim->SetShieldPoints( 0.0f );
	victim->SetDamageTakenFactor( 0.1f );
	victim->ApplyDamage( attacker, 50.0f, 1000, -1, false, false );
	EXPECT_FLOAT_EQ( victim->GetHealth(), 5.0f );
	EXPECT_EQ( lost.unitsLost, 0u );
	EXPECT_EQ( won.unitsKilled, 0u );
	EXPECT_EQ( attacker->kills, 0u );
	victim->ApplyDamage( attacker, 100.0f, 1000, -1, false, false );
	EXPECT_TRUE( victim->IsIncapacitated() );
	victim->ApplyDamage( attacker, 100.0f, 1000, -1, false, false );
	EXPECT_EQ( lost.unitsLost, 1u );
	EXPECT_EQ( lost.GetUnitsLostTo( 0 ), 1u );
	EXPECT_EQ( won.unitsKilled, 1u );
	EXPECT_EQ( attacker->kills, 1u );
}

// Invincibility holds back negative AddHealth; SetHealth ignores it and kills at 0.
// Every unit made counts once for its player: a worker, another unit, and a hero also as a special unit.
TEST_F( UnitHealth, StatisticsCountTheUnitsCreated ) {
	types[SOLDIER].field70 = 1; // a worker type
	Spawn( SOLDIER, 0, 20.0f, 20.0f );
	types[SOLDIER].field70 = 0;
	Spawn( SOLDIER, 0, 22.0f, 20.0f );
	Spawn( HERO, 0, 24.0f, 20.0f );
	Spawn( SOLDIER, 1, 26.0f, 20.0f );
	const PlayerStatistics &s = g_PlayerManager.GetPlayer( 0 )->statistics;
	EXPECT_EQ( s.workersCreated, 1u );
	EXPECT_EQ( s.unitsCreated, 2u );
	EXPECT_EQ( s.specialUnitsCreated, 1u );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 1 )->statistics.unitsCreated, 1u );
}

TEST_F( UnitHealth, InvincibleUnitDiesOnlyThroughSetHealth ) {
	Unit *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	u->invincible = 1;
	u->AddHealth( -50.0f );
	EXPECT_FLOAT_EQ( u->GetHealth(), 100.0f );
	u->AddHealth( 500.0f );
	EXPECT_FLOAT_EQ( u->GetHealth(), 100.0f );
	u->SetHealth( 0.0f );
	EXPECT_TRUE( u->IsIncapacitated() );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 1 )->statistics.unitsLost, 1u );
	Unit *w = Spawn( SOLDIER, 1, 24.0f, 20.0f );
	w->SetHealth( -5.0f );
	EXPECT_TRUE( w->IsIncapacitated() );
	g_UnitManager.SetUnitDamageEnabled( false );
	Unit *v = Spawn( SOLDIER, 1, 22.0f, 20.0f );
	v->AddHealth( -50.0f );
	EXPECT_FLOAT_EQ( v->GetHealth(), 100.0f );
	g_UnitManager.SetUnitDamageEnabled( true );
}

// The attacker's player gains power for the health the hit really took, times the weapon's factor.
TEST_F( UnitHealth, PowerForTheHealthTaken ) {
	weapons[SWORD].field15 = 2.0f;
	Unit   *attacker = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit   *victim = Spawn( SOLDIER, 1, 21.0f, 20.0f );
	Player *p = g_PlayerManager.GetPlayer( 0 );
	p->powerPoints = 0.0f;
	p->AccumulatePower( 10.0f * 0.5f * 2.0f, attacker->position, false );
	const float expected = Power( 0 );
	ASSERT_GT( expected, 0.0f );
	p->powerPoints = 0.0f;
	victim->health = 10.0f;
	victim->ApplyDamage( attacker, 50.0f, 1000, SWORD, false, false );
	EXPECT_FLOAT_EQ( Power( 0 ), expected );
}

// A knock-back happens in state 0, or when the blow leaves the unit incapacitated; distance and angle are
// the weapon's (the spreads 0, the angle clamped to 90).
TEST_F( UnitHealth, KnockBackOnlyInStateZeroOrWhenTheBlowIncapacitates ) {
	weapons[SWORD].field11 = 1;
	weapons[SWORD].field12 = 4;
	const float angle = 120.0f;
	std::memcpy( &weapons[SWORD].field17, &angle, 4 );
	struct Case {
		int32_t state;
		float	rate;
		bool	thrown;
	};
	const Case cases[] = { { 0, 10.0f, true }, { 5, 10.0f, false }, { 5, 500.0f, true } };
	for ( const Case &c : cases ) {
		health.calls.clear();
		Unit *attacker = Spawn( SOLDIER, 0, 20.0f, 20.0f );
		Unit *victim = Spawn( SOLDIER, 1, 21.0f, 20.0f );
		Behaviour( victim ).state = c.state;
		victim->ApplyDamage( attacker, c.rate, 1000, SWORD, false, false );
		ASSERT_EQ( health.Count( 100 ), c.thrown ? 1u : 0u ) << c.state << " " << c.rate;
		if ( c.thrown ) {
			EXPECT_FLOAT_EQ( health.calls[0].a, 4.0f );
			EXPECT_FLOAT_EQ( health.calls[0].b, 90.0f );
		}
	}
	// knock-back immune: never
	types[SOLDIER].field49 = 1;
	health.calls.clear();
	Unit *attacker = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Spawn( SOLDIER, 1, 21.0f, 20.0f )->ApplyDamage( attacker, 10.0f, 1000, SWORD, false, false );
	EXPECT_EQ( health.Count( 100 ), 0u );
}

// Kill deals twice health plus resistance; a gibbable unit below -30 is blown apart unless asked not to.
TEST_F( UnitHealth, KillGibsOnlyWhenAllowed ) {
	types[SOLDIER].field57 = 1;
	types[SOLDIER].field58 = 7;
	Unit *kept = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	kept->health = 40.0f;
	kept->Kill( true );
	EXPECT_FLOAT_EQ( kept->GetHealth(), -40.0f );
	EXPECT_FALSE( kept->IsReleased() );
	EXPECT_TRUE( health.effects.empty() );

	Unit *gibbed = Spawn( SOLDIER, 1, 22.0f, 20.0f );
	gibbed->health = 40.0f;
	gibbed->Kill( false );
	EXPECT_TRUE( gibbed->IsReleased() );
	ASSERT_EQ( health.effects.size(), 1u );
	EXPECT_EQ( health.effects[0], 7 );

	types[SOLDIER].field57 = 0;
	Unit *plain = Spawn( SOLDIER, 1, 24.0f, 20.0f );
	plain->health = 40.0f;
	plain->Kill( false );
	EXPECT_FLOAT_EQ( plain->GetHealth(), -40.0f );
	EXPECT_FALSE( plain->IsReleased() );
}

// Stun in whole seconds; none for a stun-immune type.
TEST_F( UnitHealth, StunInWholeSeconds ) {
	const float seconds = 2.7f;
	std::memcpy( &weapons[SWORD].field7, &seconds, 4 );
	Unit *attacker = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Spawn( SOLDIER, 1, 21.0f, 20.0f )->ApplyDamage( attacker, 1.0f, 100, SWORD, false, false );
	ASSERT_EQ( health.Count( 101 ), 1u );
	EXPECT_FLOAT_EQ( health.calls[0].a, 2000.0f );
	types[SOLDIER].field60 = 1;
	Spawn( SOLDIER, 1, 22.0f, 20.0f )->ApplyDamage( attacker, 1.0f, 100, SWORD, false, false );
	EXPECT_EQ( health.Count( 101 ), 1u );
}

// Regeneration: 0.1 s of the rate per step, never while an order runs, and a stored unit at its stored rate.
TEST_F( UnitHealth, RegenerationStopsWhileAnOrderRuns ) {
	types[SOLDIER].field66 = 5.0f;
	types[SOLDIER].field69 = 20.0f;
	Unit *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	Behaviour( u ).suborderType = 0;
	u->health = 50.0f;
	u->Regenerate();
	EXPECT_FLOAT_EQ( u->GetHealth(), 50.5f );
	health.running[u->GetSlot()] = true;
	u->Regenerate();
	EXPECT_FLOAT_EQ( u->GetHealth(), 50.5f );
	u->storedMode = 1;
	u->UpdateStored( 0 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 52.5f );
	u->storedMode = 2;
	u->UpdateStored( 0 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 52.5f );
	u->health = 99.99f;
	u->storedMode = 1;
	u->UpdateStored( 0 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 100.0f );
}

// ---- experience ----

// A large gain raises one level per call; the health fraction is kept across the level.
TEST_F( UnitHealth, ExperienceRisesOneLevelPerCall ) {
	Unit *hero = Spawn( HERO, 0, 20.0f, 20.0f );
	ASSERT_FLOAT_EQ( hero->nextThreshold, 100.0f );
	hero->health = 50.0f;
	hero->AddExperience( 250.0f );
	EXPECT_EQ( hero->level, 2u );
	EXPECT_FLOAT_EQ( hero->previousThreshold, 100.0f );
	EXPECT_FLOAT_EQ( hero->nextThreshold, 250.0f );
	EXPECT_FLOAT_EQ( hero->GetMaxHealth(), 120.0f );
	EXPECT_FLOAT_EQ( hero->GetHealth(), 60.0f );
	hero->AddExperience( 0.001f );
	EXPECT_EQ( hero->level, 3u );
	EXPECT_FLOAT_EQ( hero->nextThreshold, 450.0f );
	EXPECT_EQ( hero->GetDisplayLevel(), 3u );
	Q_String text;
	hero->GetLevelText( text );
	EXPECT_STREQ( text.GetNarrow(), "Level 3" );

	Unit *plain = Spawn( SOLDIER, 0, 22.0f, 20.0f );
	plain->AddExperience( 500.0f );
	EXPECT_FLOAT_EQ( plain->GetExperience(), 0.0f );
	EXPECT_EQ( plain->GetDisplayLevel(), 0u );
	EXPECT_FLOAT_EQ( plain->GetExperienceProgress(), 0.0f );
}

// Experience that lands exactly on the threshold raises the level; just short of it does not.
TEST_F( UnitHealth, ExperienceExactlyAtTheThresholdRaisesTheLevel ) {
	Unit *hero = Spawn( HERO, 0, 20.0f, 20.0f );
	ASSERT_FLOAT_EQ( hero->nextThreshold, 100.0f );
	hero->AddExperience( 99.5f );
	EXPECT_EQ( hero->level, 1u );
	hero->AddExperience( 0.5f );
	EXPECT_EQ( hero->level, 2u ) << "100 of 100";
	ASSERT_FLOAT_EQ( hero->nextThreshold, 250.0f );
	hero->AddExperience( 150.0f );
	EXPECT_EQ( hero->level, 3u ) << "250 of 250";
}

// Reaching the top level sets the experience to the previous threshold plus the step before.
TEST_F( UnitHealth, TopLevelFixesTheExperience ) {
	types[HERO].field157 = 2;
	Unit *hero = Spawn( HERO, 0, 20.0f, 20.0f );
	hero->AddExperience( 120.0f );
	EXPECT_EQ( hero->level, 2u );
	EXPECT_FLOAT_EQ( hero->GetExperience(), 200.0f );
	EXPECT_FLOAT_EQ( hero->GetExperienceProgress(), 1.0f );
	hero->AddExperience( 50.0f );
	EXPECT_FLOAT_EQ( hero->GetExperience(), 200.0f );
}

// Either switch off: no experience.
TEST_F( UnitHealth, ExperienceNeedsBothSwitches ) {
	Unit *hero = Spawn( HERO, 0, 20.0f, 20.0f );
	g_GameSetup.experienceAllowed = 0;
	hero->AddExperience( 50.0f );
	g_GameSetup.experienceAllowed = 1;
	g_GameOptions.experienceAccumulation = false;
	hero->AddExperience( 50.0f );
	g_GameOptions.experienceAccumulation = true;
	EXPECT_FLOAT_EQ( hero->GetExperience(), 0.0f );
	hero->AddExperience( 50.0f );
	EXPECT_FLOAT_EQ( hero->GetExperience(), 50.0f );
	EXPECT_FLOAT_EQ( hero->GetExperienceProgress(), 0.5f );
}

// A hero's damage earns it experience; its record round-trips.
TEST_F( UnitHealth, HeroGainsFromItsHitsAndKeepsItsRecord ) {
	Unit *hero = Spawn( HERO, 0, 20.0f, 20.0f );
	Unit *victim = Spawn( SOLDIER, 1, 21.0f, 20.0f );
	victim->ApplyDamage( hero, 30.0f, 1000, -1, false, false );
	EXPECT_FLOAT_EQ( hero->GetExperience(), 30.0f );
	hero->SetExperienceLevel( 3 );
	StoredTypeRecord r;
	hero->WriteTypeRecord( r );
	Unit *next = Spawn( HERO, 0, 24.0f, 20.0f );
	next->ReadTypeRecord( r );
	EXPECT_EQ( next->level, 3u );
	EXPECT_EQ( next->levelHealthBonus, 50u );
	EXPECT_FLOAT_EQ( next->GetExperience(), 30.0f );
}

// ---- damage over time ----

// 10 per second for 3000 ms: 1 per step through T + 3000, gone at T + 3100, 30 in all.
TEST_F( UnitHealth, DamageOverTimeRunsItsDuration ) {
	Unit		  *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	const uint32_t t0 = g_GameClock.GetGameTime();
	ASSERT_NE( u->ApplyWeaponEffect( POISON, nullptr ), nullptr );
	float total = 0.0f;
	while ( u->HasDamageOverTime() ) {
		const float before = u->GetHealth();
		u->UpdateDamageOverTime();
		total += before - u->GetHealth();
		if ( u->HasDamageOverTime() ) {
			Step();
		}
		ASSERT_LT( g_GameClock.GetGameTime(), t0 + 10000 );
	}
	EXPECT_EQ( g_GameClock.GetGameTime(), t0 + 3100 );
	EXPECT_NEAR( total, 30.0f, 0.01f );
}

// A stored unit ticks in stored mode 1 only.
TEST_F( UnitHealth, StoredUnitTicksOnlyInModeOne ) {
	Unit *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	u->ApplyWeaponEffect( POISON, nullptr );
	u->UpdateStored( 0 );
	Step();
	u->storedMode = 2;
	u->UpdateStored( 0 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 100.0f );
	Step();
	u->storedMode = 1;
	u->UpdateStored( 0 );
	EXPECT_FLOAT_EQ( u->GetHealth(), 98.0f );
}

// A decaying entry deals about half.
TEST_F( UnitHealth, DecayingDamageOverTimeDealsAboutHalf ) {
	SetDot( 0, 10.0f, 3000.0f, true, 1 );
	Unit *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	u->ApplyWeaponEffect( POISON, nullptr );
	while ( u->HasDamageOverTime() ) {
		u->UpdateDamageOverTime();
		Step();
	}
	EXPECT_NEAR( 100.0f - u->GetHealth(), 15.0f, 1.0f );
}

// Mode 0 queues entries back to back; mode 2 keeps only the newer; a duration of 0 decays by nothing.
TEST_F( UnitHealth, StackingModes ) {
	SetDot( 0, 10.0f, 3000.0f, false, 0 );
	Unit		  *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	const uint32_t t0 = g_GameClock.GetGameTime();
	for ( int i = 0; i < 3; i++ ) {
		u->ApplyWeaponEffect( POISON, nullptr );
	}
	const DamageOverTimeEntry *last = u->FindLastDamageOverTime( 0 );
	ASSERT_NE( last, nullptr );
	EXPECT_EQ( last->start + last->duration, t0 + 9000 );
	EXPECT_EQ( u->FindFirstDamageOverTime( 0 )->start, t0 );
	EXPECT_EQ( u->damageOverTime.GetCount(), 3u );

	SetDot( 0, 10.0f, 3000.0f, false, 2 );
	Unit *v = Spawn( SOLDIER, 1, 22.0f, 20.0f );
	v->ApplyWeaponEffect( POISON, nullptr )->rate = 99.0f;
	v->ApplyWeaponEffect( POISON, nullptr );
	EXPECT_EQ( v->damageOverTime.GetCount(), 1u );
	EXPECT_FLOAT_EQ( v->FindFirstDamageOverTime( 0 )->rate, 10.0f );

	SetDot( 0, 10.0f, 0.0f, true, 1 );
	Unit *w = Spawn( SOLDIER, 1, 24.0f, 20.0f );
	EXPECT_FLOAT_EQ( w->ApplyWeaponEffect( POISON, nullptr )->decay, 0.0f );
	w->UpdateDamageOverTime();
	Step();
	w->UpdateDamageOverTime();
	EXPECT_FALSE( w->HasDamageOverTime() );
}

// An entry queued behind an endless one never starts (and never expires).
TEST_F( UnitHealth, EntryBehindAnEndlessOneNeverStarts ) {
	SetDot( 0, 10.0f, -1.0f, false, 0 );
	Unit *u = Spawn( SOLDIER, 1, 20.0f, 20.0f );
	u->ApplyWeaponEffect( POISON, nullptr );
	const DamageOverTimeEntry *queued = u->ApplyWeaponEffect( POISON, nullptr );
	ASSERT_NE( queued, nullptr );
	EXPECT_EQ( queued->start, DamageOverTimeEntry::ENDLESS );
	for ( int i = 0; i < 5; i++ ) {
		Step();
		u->UpdateDamageOverTime();
	}
	EXPECT_EQ( u->damageOverTime.GetCount(), 2u );
	EXPECT_NEAR( 100.0f - u->GetHealth(), 5.0f, 0.01f );
}

// A tick of 1.5 on a unit at 1: the source's player gets power for 1, a living source unit one kill.
TEST_F( UnitHealth, DamageOverTimeCreditsItsSource ) {
	SetDot( 0, 15.0f, 3000.0f, false, 1 );
	Unit *source = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	Unit *u = Spawn( SOLDIER, 1, 21.0f, 20.0f );
	u->ApplyWeaponEffect( POISON, source );
	u->ApplyWeaponEffect( POISON, source );
	Player *p = g_PlayerManager.GetPlayer( 0 );
	p->powerPoints = 0.0f;
	p->AccumulatePower( 1.0f * 0.5f, u->position, false );
	const float expected = Power( 0 );
	p->powerPoints = 0.0f;
	u->health = 1.0f;
	Step();
	u->UpdateDamageOverTime();
	EXPECT_TRUE( u->IsIncapacitated() );
	EXPECT_EQ( source->kills, 1u );
	EXPECT_FLOAT_EQ( Power( 0 ), expected );
}

// ---- rally cry ----

// Window 2..6 s, boost count 3, limit 5, the last cry long ago.
TEST_F( UnitHealth, RallyCryWorkedExample ) {
	UnitHealthRules &r = g_UnitHealthRules;
	r.cryWindowStart = 2;
	r.cryWindowEnd = 6;
	r.cryBoostCount = 3;
	r.cryChainLimit = 5;
	r.cryFactorAtBoost = 1.2f;
	r.cryFactorAtLimit = 2.0f;
	while ( g_GameClock.GetGameTime() < 20000 ) {
		Step();
	}
	Unit		  *u = Spawn( SOLDIER, 0, 20.0f, 20.0f );
	const uint32_t t0 = g_GameClock.GetGameTime();
	Behaviour( u ).suborderType = 0;
	auto until = [&]( uint32_t s ) {
		while ( g_GameClock.GetGameTime() < t0 + s * 1000 ) {
			Step();
			u->UpdateRallyCry();
		}
	};
	auto at = [&]( uint32_t s ) {
		until( s );
		return u->RallyCry();
	};
	const uint32_t revealed = g_FogOfWar.GetGlobalUnitCount();
	EXPECT_TRUE( at( 0 ) );
	EXPECT_EQ( u->canCry, 0 );
	EXPECT_EQ( g_FogOfWar.GetGlobalUnitCount(), revealed + 1 ); // the line of sight opens
	Step();
	u->UpdateRallyCry();
	EXPECT_EQ( u->cryCount, 0u );
	EXPECT_TRUE( at( 3 ) );
	EXPECT_EQ( u->cryCount, 1u );
	EXPECT_FALSE( at( 4 ) );
	EXPECT_TRUE( at( 6 ) );
	EXPECT_EQ( u->cryCount, 2u );
	EXPECT_FLOAT_EQ( u->weaponDamageFactor, 1.0f );
	const float	   factors[3] = { 1.2f + 0.8f / 3.0f, 1.2f + 1.6f / 3.0f, 2.0f };
	const uint32_t times[3] = { 9, 12, 15 };
	for ( int i = 0; i < 3; i++ ) {
		EXPECT_TRUE( at( times[i] ) );
		EXPECT_EQ( u->cryCount, 3u + i );
		EXPECT_NEAR( u->cryDamageFactor, factors[i], 1e-5f );
		EXPECT_NEAR( u->weaponDamageFactor, factors[i], 1e-5f );
	}
	EXPECT_EQ( u->canCry, 0 );
	EXPECT_FALSE( at( 18 ) );
	// the boost ends boost time after the last cry; crying again waits for the cooldown too
	until( 15 + r.cryBoostTime );
	EXPECT_NEAR( u->weaponDamageFactor, 1.0f, 1e-6f );
	EXPECT_EQ( u->cryBoostActive, 0 );
	EXPECT_EQ( u->canCry, 0 );
	until( 15 + r.cryBoostTime + r.cryCooldown - 1 );
	EXPECT_EQ( u->canCry, 0 );
	until( 15 + r.cryBoostTime + r.cryCooldown );
	EXPECT_EQ( u->canCry, 1 );
	EXPECT_EQ( u->cryCount, 0u );
	EXPECT_EQ( u->cryRevealed, 0 );
	EXPECT_EQ( g_FogOfWar.GetGlobalUnitCount(), revealed );

	r.cryChainLimit = 0;
	EXPECT_FALSE( u->RallyCry() );
}

// ---- call for help ----

// Three soldiers of player 0 around a hit one, an enemy attacker, a help radius of 5.
class CallForHelpTest : public HealthFixture {
protected:
	Unit *attacker = nullptr;
	Unit *hit = nullptr;

	void SetUp() override {
		HealthFixture::SetUp();
		types[SOLDIER].field19 = 5;
		g_UnitHealthRules.maxHelpDepth = 2;
		attacker = Spawn( SOLDIER, 1, 30.0f, 20.0f );
		hit = Spawn( SOLDIER, 0, 20.0f, 20.0f );
		for ( Unit *u : { attacker, hit } ) {
			Behaviour( u ).suborderType = 0;
		}
	}
	Unit *Ally( float x, float y ) {
		Unit *u = Spawn( SOLDIER, 0, x, y );
		Behaviour( u ).suborderType = 0;
		return u;
	}
};

// Depth 0 and a radius of 1 call nobody.
TEST_F( CallForHelpTest, DepthZeroOrSmallRadiusCallsNobody ) {
	Ally( 22.0f, 20.0f );
	g_UnitHealthRules.maxHelpDepth = 0;
	hit->CallForHelp( attacker, 0 );
	EXPECT_EQ( GetHelpResponderCount(), 0u );
	g_UnitHealthRules.maxHelpDepth = 2;
	types[SOLDIER].field19 = 1;
	hit->CallForHelp( attacker, 0 );
	EXPECT_EQ( GetHelpResponderCount(), 0u );
	EXPECT_TRUE( health.calls.empty() );
}

// The chain reaches a unit beyond the caller's radius through a responder; each unit is looked at once;
// idle responders attack first and walk back after.
TEST_F( CallForHelpTest, RespondersCallTheirNeighboursOnce ) {
	Unit *near = Ally( 23.0f, 20.0f );
	Unit *far = Ally( 27.0f, 20.0f );	  // beyond the caller's 5, within near's
	Unit *farther = Ally( 32.0f, 22.0f ); // depth 2: beyond the rules' depth
	hit->CallForHelp( attacker, 0 );
	ASSERT_EQ( GetHelpResponderCount(), 2u );
	EXPECT_EQ( GetHelpResponder( 0 ), near );
	EXPECT_EQ( GetHelpResponder( 1 ), far );
	EXPECT_EQ( GetHelpVisited( 0 ), hit );
	std::vector<Unit *> seen;
	for ( uint32_t i = 0; i < GetHelpVisitedCount(); i++ ) {
		for ( Unit *s : seen ) {
			EXPECT_NE( s, GetHelpVisited( i ) );
		}
		seen.push_back( GetHelpVisited( i ) );
	}
	EXPECT_EQ( std::count( seen.begin(), seen.end(), farther ), 0 );
	ASSERT_EQ( health.calls.size(), 4u );
	EXPECT_EQ( health.calls[0].kind, 4 );
	EXPECT_EQ( health.calls[0].slot, near->GetSlot() );
	EXPECT_FLOAT_EQ( health.calls[0].a, 23.0f );
	EXPECT_EQ( health.calls[1].kind, 6 );
	EXPECT_EQ( health.calls[1].target, attacker->GetHandleWord() );
	EXPECT_EQ( health.helpNotices, 2u ); // the caller and near: within the caller's radius
}

// Busy units never answer; a moving one gets the attack without the walk back; guards only within their leash.
TEST_F( CallForHelpTest, BusyUnitsAndGuards ) {
	struct Case {
		const char *name;
		int32_t		order;
		int32_t		suborder;
		bool		answers;
		bool		walksBack;
	};
	const Case cases[] = {
		{ "idle", 0, 0, true, true },
		{ "attacking order", 7, 0, false, false },
		{ "fighting suborder", 0, 6, false, false },
		{ "building fight", 0, 10, false, false },
		{ "uninterruptible order", 12, 0, false, false },
		{ "moving", 4, 4, true, false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		health.calls.clear();
		Unit *u = Ally( 22.0f, 20.0f );
		Behaviour( u ).orderType = c.order;
		Behaviour( u ).suborderType = c.suborder;
		hit->CallForHelp( attacker, 0 );
		EXPECT_EQ( health.Count( 6 ), c.answers ? 1u : 0u );
		EXPECT_EQ( health.Count( 4 ), c.walksBack ? 1u : 0u );
		g_UnitManager.DeleteUnit( u );
	}
	// a guard whose leash cannot reach the attacker stays out
	health.calls.clear();
	g_UnitHealthRules.guardLeash = 1.0f;
	Unit *guard = Ally( 22.0f, 20.0f );
	Behaviour( guard ).orderType = 3;
	Behaviour( guard ).orderPoint = Q_Vector( 10.0f, 20.0f, 0.0f );
	hit->CallForHelp( attacker, 0 );
	EXPECT_EQ( health.Count( 6 ), 0u );
	g_UnitHealthRules.guardLeash = 40.0f;
	Behaviour( guard ).orderPoint = Q_Vector( 28.0f, 20.0f, 0.0f );
	hit->CallForHelp( attacker, 0 );
	EXPECT_EQ( health.Count( 6 ), 1u );
}

// A hit idle unit steps away from its attacker unless it can find a target; a busy one does neither.
TEST_F( CallForHelpTest, HitIdleUnitStepsAwayUnlessItFindsATarget ) {
	types[SOLDIER].field13 = 5.0f; // the attacker is out of sight
	hit->ApplyDamage( attacker, 5.0f, 100, -1, false, false );
	ASSERT_EQ( health.Count( 102 ), 1u );
	EXPECT_LT( health.calls.back().a, 20.0f );
	health.calls.clear();
	types[SOLDIER].field13 = 20.0f;
	hit->ApplyDamage( attacker, 5.0f, 100, -1, false, false );
	EXPECT_EQ( health.Count( 102 ), 0u );
	types[SOLDIER].field13 = 5.0f;
	Behaviour( hit ).suborderType = 4;
	hit->ApplyDamage( attacker, 5.0f, 100, -1, false, false );
	EXPECT_EQ( health.Count( 102 ), 0u );
}
