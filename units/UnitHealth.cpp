// Health, damage and death: every change of a unit's health, the side effects of a hit, healing and
// regeneration, killing and what happens when a unit dies or is blown apart.

#include "units/UnitHealth.h"

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/ObjectHandlePools.h"
#include "database/DatLoader.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitVersusUnitTable.h"
#include "world/FlammableObject.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

// Shared by the health code; holds the default values until LoadUnitHealthRules finds a usable
// row.
UnitHealthRules g_UnitHealthRules;

static constexpr int32_t  TABLE_WEAPONS = 29;
static constexpr int32_t  TABLE_DAMAGE_OVER_TIME = 123;
static constexpr int32_t  RESPONSE_HURT = 2;
static constexpr int32_t  RESPONSE_DEATH = 3;
static constexpr int32_t  ANIMATION_EGG_HIT = 92;
static constexpr uint32_t HIT_EFFECT_BONE_FLAG = 1u;
// Compared with health in part 22 of ApplyDamage, which works because health is allowed to fall
// below 0.
static constexpr float	  GIB_HEALTH = -30.0f;
// The share of a second that one regeneration call stands for: a rate of 5 heals 0.5 per call.
static constexpr float	  STEP_SECONDS = 0.1f;

// Cuts negative table values to 0 before the cast; -1 would otherwise turn into 4294967295.
static uint32_t Count( int32_t v ) {
	return v > 0 ? static_cast<uint32_t>( v ) : 0u;
}

/*
================
LoadUnitHealthRules
================
*/
void LoadUnitHealthRules( const GameConstantsRecord *row ) {
	// Goes back to the defaults first, so a missing row does not leave the values of an earlier
	// load in force.
	g_UnitHealthRules = UnitHealthRules();
	if ( row == nullptr || !row->IsPresent() ) {
		return;
	}
	UnitHealthRules &r = g_UnitHealthRules;
	r.powerPerDamage = row->field24;
	r.woundedPercent = row->field28;
	r.maxHelpDepth = Count( row->field29 );
	r.guardLeash = row->field23;
	r.cryWindowStart = Count( row->field30 );
	r.cryWindowEnd = Count( row->field31 );
	r.cryBoostCount = Count( row->field41 );
	r.cryChainLimit = row->field42;
	r.cryFactorAtBoost = row->field25;
	r.cryFactorAtLimit = row->field26;
	r.cryBoostTime = row->field43;
	r.cryCooldown = row->field46;
	r.cryEffectSizeAtLimit = row->field32;
	r.cryEffectFade = row->field39;
	r.crySightTimeAtZero = row->field47;
	r.crySightTimeAtLimit = row->field48;
}

static const WeaponTypeRecord *WeaponRow( int32_t weapon ) {
	return weapon == -1 ? nullptr : DbRowChecked<WeaponTypeRecord>( TABLE_WEAPONS, weapon );
}

/*
================
GetDamageOverTimeType

The duration column holds milliseconds as a value; a negative one, or one past 32 bits, is endless.
================
*/
bool GetDamageOverTimeType( int32_t kind, DamageOverTimeType &out ) {
	// Cleared before the lookup, so the caller gets default values along with a false result.
	out = DamageOverTimeType();
	const FourValueRecord *row = DbRowChecked<FourValueRecord>( TABLE_DAMAGE_OVER_TIME, kind );
	if ( row == nullptr ) {
		return false;
	}
	out.rate = row->value1;
	const float d = row->value2;
	// Written as a negated comparison so that a value that is not a number also counts as endless.
	// The upper bound is the largest float below 2^32, which keeps the cast in range; 2500.0
	// becomes 2500 ms.
	if ( !( d >= 0.0f ) || d >= 4294967040.0f ) {
		out.duration = DamageOverTimeEntry::ENDLESS;
	} else {
		out.duration = static_cast<uint32_t>( d );
	}
	out.decays = row->value3 != 0;
	out.stacking = row->value4;
	return true;
}

// ---- small queries ----

static int32_t BehaviourState( const Unit *u ) {
	// Without the service the state is -1, which matches none of the states tested in this code,
	// so the branches bound to a state are skipped.
	return g_UnitServices.getState != nullptr ? g_UnitServices.getState( u ) : -1;
}

// Immunity can come from the type, from the unit or from a technique. They are separate fields, so
// ending one leaves the others in force.
bool Unit::IsEffectImmune() const {
	return ( typeRecord != nullptr && UnitHealthValue::IsEffectImmune( *typeRecord ) ) || effectImmune != 0 ||
		   techniqueEffectImmune != 0;
}

bool Unit::IsStunImmune() const {
	return ( typeRecord != nullptr && UnitHealthValue::IsStunImmune( *typeRecord ) ) || stunImmune != 0 || techniqueStunImmune != 0;
}

bool Unit::IsBlindImmune() const {
	return ( typeRecord != nullptr && UnitHealthValue::IsBlindImmune( *typeRecord ) ) || blindImmune != 0 ||
		   techniqueBlindImmune != 0;
}

bool Unit::IsSlowImmune() const {
	return ( typeRecord != nullptr && UnitHealthValue::IsSlowImmune( *typeRecord ) ) || slowImmune != 0;
}

// Strictly below the share: with 25 percent and a maximum of 100, health 24 is wounded and 25 is
// not.
bool Unit::IsWounded() const {
	const float maximum = GetMaxHealth();
	return health / maximum < static_cast<float>( g_UnitHealthRules.woundedPercent ) * 0.01f;
}

void Unit::StartCorpseFade() {
	corpseFadeStart = g_GameClock.GetGameTime();
}

void Unit::StartSummonFade() {
	summonFadeStart = static_cast<int32_t>( g_GameClock.GetGameTime() );
}

/*
================
Unit::ReturnPopulation
================
*/
void Unit::ReturnPopulation() {
	Player *p = g_PlayerManager.GetPlayer( player );
	if ( p == nullptr || typeRecord == nullptr ) {
		return;
	}
	// Takes back both what the unit used and what it provided. Nothing here remembers that it has
	// run, so a second call would subtract again.
	p->RemovePopulation( Count( UnitTypeValue::PopulationCost( *typeRecord ) ) );
	p->RemovePopulationCapacity( Count( UnitTypeValue::PopulationCapacity( *typeRecord ) ) );
}

// ---- health ----

/*
================
Unit::AddHealth
================
*/
void Unit::AddHealth( float amount ) {
	// With the switch off healing is blocked too, not just damage.
	if ( !g_UnitManager.IsUnitDamageEnabled() ) {
		return;
	}
	// Invincibility stops losses only; healing still passes.
	if ( invincible != 0 && amount < 0.0f ) {
		return;
	}
	health += amount;
	const float maximum = GetMaxHealth();
	// Limited at the top but not at 0: a loss of 50 from 10 leaves -40, and the gib test depends
	// on that depth.
	if ( maximum < health ) {
		health = maximum;
	}
	// The IsDead test keeps further losses on a dead unit from starting its death again.
	if ( health <= 0.0f && !IsDead() && g_UnitServices.beginDying != nullptr ) {
		g_UnitServices.beginDying( this );
	}
}

static void CountDeath( const Unit &victim, BaseObject *attacker );

/*
================
Unit::SetHealth

Neither the damage switch nor invincibility holds it back. A kill from 0 or below takes no health (the
hit only lowers health above 0), so a unit still standing after it starts dying here.
================
*/
void Unit::SetHealth( float value ) {
	health = value;
	const float maximum = GetMaxHealth();
	if ( maximum < health ) {
		health = maximum;
	}
	if ( health <= 0.0f ) {
		// Health is already at or below 0 here, so ApplyDamage skips its health step and does not
		// count the death; the block below makes up for both.
		Kill( false );
		// The kill can end in DeleteUnit, hence the release test first. No attacker is known, so
		// CountDeath records a loss without a killer.
		if ( !IsReleased() && !IsDeadOrIncapacitated() && health <= 0.0f && g_UnitServices.beginDying != nullptr ) {
			CountDeath( *this, nullptr );
			g_UnitServices.beginDying( this );
		}
	}
}

void Unit::Kill( bool noGibbing ) {
	// Adding the resistance before doubling makes up for its subtraction later. Health 100 and
	// resistance 20 give a rate of 240, a net of 220 and, over 1000 ms, 220 damage before the
	// factors and the shield.
	ApplyDamage( nullptr, ( health + GetDamageResistance() ) * 2.0f, 1000, -1, true, noGibbing );
}

void Unit::ApplyLethalDamage() {
	// Resistance is not added here, so it lessens the excess: health 80, maximum 100 and
	// resistance 20 leave a net of 160. Gibbing stays allowed.
	ApplyDamage( nullptr, health + GetMaxHealth(), 1000, -1, true, false );
}

void Unit::KillUnlessDead( bool removeCorpse, bool noGibbing ) {
	if ( !IsDeadOrIncapacitated() ) {
		Kill( noGibbing );
	}
	// Tested after the kill because a gibbed unit is already deleted and has no corpse to fade.
	if ( removeCorpse && !IsReleased() && g_UnitServices.beginCorpseFade != nullptr ) {
		g_UnitServices.beginCorpseFade( this );
	}
}

// The player and position of a hitting unit, building or map object; false for anything else.
static bool GetAttackerSource( BaseObject *attacker, int32_t &player, Q_Vector &position ) {
	// On false neither output is written, so the caller's starting values stand.
	if ( attacker == nullptr ) {
		return false;
	}
	if ( attacker->IsUnit() ) {
		player = static_cast<Unit *>( attacker )->GetPlayer();
	} else if ( attacker->IsBuilding() || attacker->IsMapObject() ) {
		// The cast relies on buildings and map objects both being FlammableObject.
		player = static_cast<FlammableObject *>( attacker )->GetOwner();
	} else {
		return false;
	}
	position = attacker->position;
	return true;
}

// The share of a hit passed on to the object of the handle; nothing for one that is gone.
static void ApplySharedDamage( uint32_t handle, float share ) {
	BaseObject *target = GetBaseObjectByHandle( ObjectHandle( handle ) );
	if ( target == nullptr ) {
		return;
	}
	if ( target->IsBuilding() || target->IsMapObject() ) {
		if ( !target->IsDestroyed() ) {
			static_cast<FlammableObject *>( target )->AddHitPoints( -share, false );
		}
	} else if ( target->IsUnit() ) {
		Unit *u = static_cast<Unit *>( target );
		if ( !u->IsDeadOrIncapacitated() ) {
			// Goes to AddHealth rather than ApplyDamage, so the share meets no resistance or
			// shield and is not shared again; two units linked to each other cannot pass a hit
			// back and forth.
			u->AddHealth( -share );
		}
	}
}

/*
================
CountDeath

The loss, the kill and the hero counts of one death.
================
*/
static void CountDeath( const Unit &victim, BaseObject *attacker ) {
	Player	  *p = g_PlayerManager.GetPlayer( victim.GetPlayer() );
	const bool hero = victim.IsHeroType();
	if ( p != nullptr ) {
		p->statistics.CountUnitLost();
	}
	// Units and buildings are credited with a kill. A map object leaves the killer at -1, so its
	// victims appear just as losses.
	int32_t killer = -1;
	if ( attacker != nullptr && attacker->IsUnit() ) {
		killer = static_cast<Unit *>( attacker )->GetPlayer();
	} else if ( attacker != nullptr && attacker->IsBuilding() ) {
		killer = static_cast<FlammableObject *>( attacker )->GetOwner();
	}
	if ( killer != -1 ) {
		if ( p != nullptr ) {
			p->statistics.CountUnitLostTo( killer );
		}
		Player *q = g_PlayerManager.GetPlayer( killer );
		if ( q != nullptr ) {
			q->statistics.CountUnitKilled();
			// A hero killed by a building counts as a unit killed but not as a special unit
			// killed.
			if ( hero && attacker->IsUnit() ) {
				q->statistics.CountSpecialUnitKilled();
			}
		}
	}
	if ( hero && p != nullptr ) {
		p->statistics.CountSpecialUnitLost();
	}
}

/*
================
Unit::ApplyDamage

The loss and kill statistics count once, when this hit takes the unit from above 0 to 0 or below: a hit
that the shield or the taken factor keeps from killing counts nothing.
================
*/
float Unit::ApplyDamage( BaseObject *attacker, float rate, uint32_t durationMs, int32_t weaponType, bool callForHelp,
						 bool noGibbing ) {
	// 1
	const int32_t state = BehaviourState( this );
	// The dead take no further hits and trigger no notifications.
	if ( state == 6 || IsDeadOrIncapacitated() ) {
		return 0.0f;
	}
	if ( state == 7 && g_UnitServices.leaveWaitState != nullptr ) {
		g_UnitServices.leaveWaitState( this );
	}
	// 2
	if ( g_UnitServices.notifyAttacked != nullptr ) {
		g_UnitServices.notifyAttacked( this, attacker );
	}
	// 3-4
	const float healthBefore = health;
	Unit	   *attackerUnit = nullptr;
	if ( attacker != nullptr && attacker->IsUnit() ) {
		attackerUnit = static_cast<Unit *>( attacker );
		if ( g_UnitServices.notifyBeforeHit != nullptr ) {
			g_UnitServices.notifyBeforeHit( attackerUnit, this );
		}
		// A blocked pair ends the hit after the first notifications but before the pending full
		// strike is used up, so that strike is kept for another target.
		if ( g_UnitVersusUnitTable.IsBlocked( attackerUnit->unitType, unitType ) ) {
			return 0.0f;
		}
		const int32_t ap = attackerUnit->player;
		const float	  place = g_UnitServices.getDamageFactorAgainst != nullptr ? g_UnitServices.getDamageFactorAgainst( ap, this ) : 1.0f;
		// The factors act on the rate before resistance, so they weigh more than their size:
		// against resistance 20, a rate of 30 nets 10, but with a factor of 1.5 it is 45 and nets
		// 25.
		rate = rate * place;
		rate = rate * attackerUnit->damageDealtFactor;
		rate = rate * g_GameSetup.GetDifficultyFactor( ap );
		rate = rate * g_GameSetup.GetHandicapFactor( ap );
		if ( attackerUnit->fullStrikePending != 0 ) {
			// Used up by this one hit. A duration of 1000 ms makes the damage equal to the net
			// rate, whatever duration the caller passed.
			attackerUnit->fullStrikePending = 0;
			durationMs = 1000;
		}
		if ( g_UnitServices.notifyAfterHit != nullptr ) {
			g_UnitServices.notifyAfterHit( attackerUnit, this );
		}
	}
	// 5
	if ( state == 12 && g_UnitServices.getSubstate != nullptr && g_UnitServices.getSubstate( this ) == 2 ) {
		// In this state a hit refills health instead of lowering it, and returning here skips
		// experience, effects and knockback.
		SetHealth( GetMaxHealth() );
		if ( g_UnitServices.playAnimationOnce != nullptr ) {
			g_UnitServices.playAnimationOnce( this, ANIMATION_EGG_HIT, -1 );
		}
		return 0.0f;
	}
	// 6-9
	float net = rate - GetDamageResistance();
	// Resistance never absorbs a hit fully: rate 12 against 20 still nets 1. The negated test also
	// catches a value that is not a number.
	if ( !( net >= 1.0f ) ) {
		net = 1.0f;
	}
	// Rate is per second and duration in milliseconds: a net of 40 over 500 ms gives 20.
	float damage = static_cast<float>( durationMs ) * net * 0.001f;
	if ( damage < 0.0f ) {
		damage = 0.0f;
	}
	if ( attackerUnit != nullptr ) {
		// Applied after resistance and its floor of 1, so a small multiplier can still bring the
		// damage below that floor.
		damage *= g_UnitVersusUnitTable.GetMultiplier( attackerUnit->unitType, unitType );
	}
	const WeaponTypeRecord *weapon = WeaponRow( weaponType );
	if ( weapon != nullptr && UnitWeaponValue::Kind( *weapon ) == 1 ) {
		damage *= meleeDamageTakenFactor;
	}
	// 11
	const float reduced = damage;
	// The share below uses the value from before this factor and is not taken off this unit's
	// damage. With 40 reduced, a taken factor of 0.5 and a share factor of 0.25, this unit faces
	// 20 and the other object 10.
	damage = reduced * damageTakenFactor;
	// 12
	if ( damageShareTarget != NO_HANDLE ) {
		ApplySharedDamage( damageShareTarget, reduced * damageShareFactor );
	}
	// 13
	if ( shieldPoints > 0.0f ) {
		// A shield of 30 against 50 lets 20 through and reports the break. Against exactly 30 it
		// drops to 0 without a report.
		if ( shieldPoints >= damage ) {
			shieldPoints -= damage;
			damage = 0.0f;
		} else {
			damage -= shieldPoints;
			shieldPoints = 0.0f;
			if ( g_UnitServices.notifyShieldBroken != nullptr ) {
				g_UnitServices.notifyShieldBroken( this );
			}
		}
	}
	// 14, with the statistics of 10
	if ( health > 0.0f ) {
		AddHealth( -damage );
		// Health is read again instead of being worked out from the damage, because AddHealth may
		// have refused the loss.
		if ( health <= 0.0f ) {
			CountDeath( *this, attacker );
		}
		if ( attackerUnit != nullptr ) {
			if ( health <= 0.0f ) {
				attackerUnit->kills++;
			}
			const UnitTypeRecord *at = attackerUnit->typeRecord;
			if ( at != nullptr && attackerUnit->IsHeroType() && attackerUnit->level < UnitHealthValue::TopLevel( *at ) ) {
				// Experience follows the damage left after the shield, not the health actually
				// lost, so damage beyond the victim's remaining health counts too.
				attackerUnit->AddExperience( damage * UnitHealthValue::ExperienceFactor( *at ) );
			}
		}
	}
	// 15
	if ( weapon != nullptr && UnitWeaponValue::DamageOverTimeType( *weapon ) != -1 && !IsEffectImmune() ) {
		// Does not depend on the damage, so a hit fully taken by the shield still applies the
		// weapon's effect.
		ApplyWeaponEffect( weaponType, attacker );
	}
	// 16
	if ( weapon != nullptr ) {
		const float stun = UnitWeaponValue::StunSeconds( *weapon );
		if ( !IsStunImmune() && stun > 0.0f && g_UnitServices.stun != nullptr ) {
			// Whole seconds only: 2.9 becomes 2000 ms. The cap keeps the milliseconds inside a
			// signed 32-bit integer.
			const float ms = stun < 2147483.0f ? static_cast<float>( static_cast<int32_t>( stun ) ) * 1000.0f : 2147483000.0f;
			g_UnitServices.stun( this, static_cast<int32_t>( ms ) );
		}
		bool  knock = false;
		float distance = 0.0f;
		float angle = 0.0f;
		// The weapon's own knockback comes first; the attacker's knockback values serve just for
		// kind 1 weapons without one.
		if ( !IsKnockbackImmune() && attacker != nullptr && UnitWeaponValue::KnocksBack( *weapon ) ) {
			const float spread = static_cast<float>( UnitWeaponValue::KnockBackDistanceSpread( *weapon ) );
			const float angleSpread = UnitWeaponValue::KnockBackAngleSpread( *weapon );
			// Distance is drawn before angle from the game's generator, and only when a knockback
			// applies. Changing the order or number of draws changes the results of later ones.
			distance = static_cast<float>( UnitWeaponValue::KnockBackDistance( *weapon ) ) + g_GameRandom.GetFloatInRange( -spread, spread );
			angle = UnitWeaponValue::KnockBackAngle( *weapon ) + g_GameRandom.GetFloatInRange( -angleSpread, angleSpread );
			knock = true;
		} else if ( !IsKnockbackImmune() && UnitWeaponValue::Kind( *weapon ) == 1 && attackerUnit != nullptr &&
					attackerUnit->knockbackOnHit != 0 ) {
			const float spread = attackerUnit->knockbackDistanceVariance;
			const float angleSpread = attackerUnit->knockbackAngleVariance;
			distance = attackerUnit->knockbackDistance + g_GameRandom.GetFloatInRange( -spread, spread );
			angle = attackerUnit->knockbackAngle + g_GameRandom.GetFloatInRange( -angleSpread, angleSpread );
			knock = true;
		}
		if ( knock ) {
			// The spread can carry the angle out of range: 80 plus 15 is held at 90.
			angle = angle < 0.0f ? 0.0f : ( angle > 90.0f ? 90.0f : angle );
			// The state is read again because leaving the wait state, the damage or the stun may
			// have changed it since the start of the hit.
			if ( ( BehaviourState( this ) == 0 || IsIncapacitated() ) && g_UnitServices.knockBack != nullptr ) {
				g_UnitServices.knockBack( this, attacker->position, distance, angle );
			}
		}
	}
	// 17
	if ( attacker != nullptr && callForHelp ) {
		CallForHelp( attacker, 0 );
	}
	// 18: presentation; the visual generator only
	const uint32_t draw = g_VisualRandom.GetInt( 3 );
	if ( draw == 0 && typeRecord != nullptr && UnitHealthValue::HitEffect( *typeRecord ) != -1 && model != nullptr &&
		 g_UnitServices.playEffectAt != nullptr ) {
		for ( uint32_t bone = 0; bone < model->GetBoneCount(); bone++ ) {
			if ( ( model->GetBoneFlags( bone ) & HIT_EFFECT_BONE_FLAG ) != 0 ) {
				Q_Vector at;
				if ( GetBonePosition( static_cast<int32_t>( bone ), at ) ) {
					g_UnitServices.playEffectAt( UnitHealthValue::HitEffect( *typeRecord ), at );
				}
				// Stops at the first flagged bone even if its position could not be found, so one
				// hit plays at most one effect.
				break;
			}
		}
	}
	// 19
	if ( g_UnitServices.playUnitResponse3D != nullptr ) {
		g_UnitServices.playUnitResponse3D( RESPONSE_HURT, unitType, position );
	}
	// 20
	int32_t	 sourcePlayer = -1;
	Q_Vector sourcePosition;
	if ( GetAttackerSource( attacker, sourcePlayer, sourcePosition ) ) {
		Player *q = g_PlayerManager.GetPlayer( sourcePlayer );
		if ( q != nullptr ) {
			const float factor = weapon != nullptr ? UnitWeaponValue::PowerFactor( *weapon ) : 1.0f;
			// Limits the power gained to the health the victim had: 40 damage to a unit with 15
			// left counts as 15.
			const float taken = healthBefore < damage ? healthBefore : damage;
			q->AccumulatePower( taken * g_UnitHealthRules.powerPerDamage * factor, sourcePosition,
								sourcePlayer == g_PlayerManager.GetLocalPlayerSlot() );
		}
	}
	// 21: presentation
	if ( g_UnitServices.raiseAttackAlert != nullptr ) {
		const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
		if ( player == local ) {
			// The local player's own unit takes this branch, so the ally alert below is left for
			// units of other players.
			g_UnitServices.raiseAttackAlert( IsWorkerType() ? 2 : 0, position, this );
		} else if ( sourcePlayer >= 0 && sourcePlayer < NUM_PLAYERS && local != 10 && player >= 0 &&
					g_PlayerManager.AreAllies( player, local ) ) {
			g_UnitServices.raiseAttackAlert( 3, position, this );
		}
	}
	// 22
	if ( IsDeadOrIncapacitated() && health < GIB_HEALTH && !noGibbing && typeRecord != nullptr &&
		 UnitHealthValue::Gibs( *typeRecord ) ) {
		// Pushes health far below 0 before the removal: from -40 with a maximum of 100 it goes to
		// -1040.
		AddHealth( -( GetMaxHealth() * 10.0f ) );
		if ( g_UnitServices.cancelSelectionGearUse != nullptr ) {
			g_UnitServices.cancelSelectionGearUse( this );
		}
		if ( g_UnitServices.playEffectAt != nullptr && UnitHealthValue::GibEffect( *typeRecord ) != -1 ) {
			g_UnitServices.playEffectAt( UnitHealthValue::GibEffect( *typeRecord ), shadowAnchor );
		}
		// Stays last in this block, since the effect above still reads the unit's type and anchor.
		// After it the code relies on the release test in part 23.
		g_UnitManager.DeleteUnit( this );
	}
	// 23
	if ( !IsReleased() && !handle.IsNone() && !IsDeadOrIncapacitated() && attacker != nullptr && IsIdle() &&
		 BehaviourState( this ) == 0 ) {
		// Only a living, idle unit in state 0 answers, so a hit does not pull a unit away from
		// what it is doing.
		RespondToAttack( attacker );
	}
	// 24
	return damage > 1.0f ? damage : 1.0f;
}

/*
================
Unit::OnDeath
================
*/
void Unit::OnDeath() {
	// 1: interface state of the local machine
	if ( g_UnitServices.cancelSelectionGearUse != nullptr ) {
		g_UnitServices.cancelSelectionGearUse( this );
	}
	// 2
	if ( IsHeroType() ) {
		// Saves experience and level before the rest of the death handling, for the next unit of
		// this type.
		g_UnitManager.StoreTypeRecord( this );
		Player *p = g_PlayerManager.GetPlayer( player );
		if ( p != nullptr && unitType >= 0 ) {
			const uint32_t delay = Count( UnitHealthValue::RetrainDelay( *typeRecord ) );
			// An absolute game time: a death at 60000 with a delay of 30000 sets 90000.
			p->SetSpecialUnitReadyTime( static_cast<uint32_t>( unitType ), g_GameClock.GetGameTime() + delay );
		}
	}
	// 3
	if ( storedMode == 1 && g_UnitServices.releaseFromBuilding != nullptr ) {
		// Lets a unit held in stored mode 1 out of its building before its population is returned
		// and its attachments are dropped.
		g_UnitServices.releaseFromBuilding( this );
	}
	// 4
	ReturnPopulation();
	DetachAll();
	isMoving = 0;
	// 5
	if ( g_UnitServices.playUnitResponse3D != nullptr ) {
		g_UnitServices.playUnitResponse3D( RESPONSE_DEATH, unitType, position );
	}
	// 6
	if ( cryEffect != NO_HANDLE ) {
		StartCryEffectFade();
	}
}

/*
================
Unit::Regenerate
================
*/
static void RegenerateBy( Unit &u, bool testRunning ) {
	// The sight factor lowers the ceiling: a maximum of 200 with a factor of 0.5 gives 100.
	const float limit = u.GetMaxHealth() * u.GetSightFactor();
	// Only Regenerate asks for this test; a stored unit heals whether or not an order is running.
	const bool	running = testRunning && g_UnitServices.isOrderRunning != nullptr && g_UnitServices.isOrderRunning( &u );
	if ( u.health < limit && !running ) {
		u.AddHealth( STEP_SECONDS * u.GetRegenerationRate() );
	}
	// Applies even when no healing took place, so a unit at 150 with a limit of 100 drops to 100
	// at once. The direct write starts no death.
	u.health = u.health < 0.0f ? 0.0f : ( u.health > limit ? limit : u.health );
}

void Unit::Regenerate() {
	RegenerateBy( *this, true );
}

/*
================
Unit::UpdateStored

A unit held in stored mode 1 keeps its damage over time and regenerates at the stored rate.
================
*/
void Unit::UpdateStored( uint32_t ) {
	if ( storedMode != 1 ) {
		return;
	}
	// Damage over time comes before healing, so the regeneration of this call works on the health
	// that damage leaves.
	if ( HasDamageOverTime() ) {
		UpdateDamageOverTime();
	}
	RegenerateBy( *this, false );
}
