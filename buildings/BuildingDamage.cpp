/*
 * Turns changes of a building's hit points into a damage state, effects, sounds and, at zero,
 * destruction. ApplyDamage and Kill go through AddHitPoints, which clamps the value, refreshes the
 * state and runs the consequences; SetHealthPercent writes the value itself and then follows the
 * same path quietly. The refresh works by comparing the stored damageState with a new one, so that
 * field must not be updated ahead of it. Kill statistics are counted by ApplyDamage for attacks
 * and by the consequences for fire.
 */
#include <cmath>

#include "app/GameSetup.h"
#include "buildings/Building.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "database/DatLoader.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

static constexpr float	 DAMAGE_STATE_HIGH = 0.666f;
static constexpr float	 DAMAGE_STATE_LOW = 0.333f;
static constexpr int32_t CATAPULT_ALERT_TYPE = 39;

/*
================
Building::GetMaxHealth

The type's hit points times the health factor, plus 0.5, truncated.
================
*/
float Building::GetMaxHealth() const {
	const int32_t base = typeRecord != nullptr ? BuildingTypeValue::HitPoints( *typeRecord ) : 0;
	// The added half makes the truncation round to nearest: 101 x 1.25 = 126.25 gives 126, and 103
	// x 1.25 = 128.75 gives 129.
	float		  value = static_cast<float>( base ) * healthFactor + 0.5f;
	// Truncation of a value outside int32 (or NaN) is undefined: clamp in float first.
	if ( !( value > -2147483520.0f ) ) {
		// NaN fails the comparison above and so arrives here too; it is the one value unequal to
		// itself and becomes 0. The limit 2147483520 is the largest float below 2^31.
		value = value != value ? 0.0f : -2147483520.0f;
	} else if ( value > 2147483520.0f ) {
		value = 2147483520.0f;
	}
	return static_cast<float>( static_cast<int32_t>( value ) );
}

/*
================
Building::GetHealthFraction
================
*/
float Building::GetHealthFraction() const {
	const float maximum = GetMaxHealth();
	// A maximum of 0, as with no type row, reads as no health instead of dividing by zero.
	return maximum > 0.0f ? hitPoints / maximum : 0.0f;
}

/*
================
Building::UpdateDamageState
================
*/
void Building::UpdateDamageState() {
	const float f = GetHealthFraction();
	// With a maximum of 300, 200 points (0.667) still give state 3, 199 give 2, 100 (0.3333) give
	// 2 and 99 give 1.
	if ( f > DAMAGE_STATE_HIGH ) {
		damageState = 3;
	} else if ( f > DAMAGE_STATE_LOW ) {
		damageState = 2;
	} else if ( f > 0.0f ) {
		damageState = 1;
	} else {
		damageState = 0;
	}
}

// A positioned sound at the building; nothing for -1.
void Building::PlayPositionedSound( int32_t sound ) const {
	if ( sound != -1 && g_BuildingServices.playSound3D != nullptr ) {
		g_BuildingServices.playSound3D( sound, position, -1.0f );
	}
}

// An effect at the building; nothing for -1.
void Building::PlayEffectAtPosition( int32_t effect ) const {
	if ( effect != -1 && g_BuildingServices.playEffectAt != nullptr ) {
		g_BuildingServices.playEffectAt( effect, position );
	}
}

/*
================
Building::RefreshDamageState

Reacts to a change of the damage state: destruction, or the damage look of a complete building.
================
*/
void Building::RefreshDamageState( bool withEffects ) {
	// Saved first because the update overwrites it. Returning on an unchanged state means the
	// reactions below run once per crossing of a threshold, not on each hit.
	const int32_t old = damageState;
	UpdateDamageState();
	if ( damageState == old ) {
		return;
	}
	if ( damageState == 0 ) {
		if ( withEffects && typeRecord != nullptr ) {
			PlayEffectAtPosition( BuildingTypeValue::DestructionEffect( *typeRecord ) );
			PlayPositionedSound( BuildingTypeValue::DestructionSound( *typeRecord ) );
		}
		SpreadFire( 4 );
		// Leaving the owner's list of complete buildings is the manager's (it holds the chains).
		SetState( STATE_DESTROYED );
		return;
	}
	// A building that is not complete keeps its new damage state but gets no fire, effects or new
	// work slots from it.
	if ( state != STATE_COMPLETE ) {
		return;
	}
	if ( damageState == 2 ) {
		SpreadFire( 2 );
	} else if ( damageState == 1 ) {
		SpreadFire( 3 );
	}
	// Effects need a drop in state, so a repair that crosses a threshold stays silent.
	if ( damageState < old && typeRecord != nullptr && withEffects ) {
		const bool	  medium = damageState == 2;
		const int32_t effect = medium ? BuildingTypeValue::MediumDamageEffect( *typeRecord ) : BuildingTypeValue::HeavyDamageEffect( *typeRecord );
		const int32_t sound = medium ? BuildingTypeValue::MediumDamageSound( *typeRecord ) : BuildingTypeValue::HeavyDamageSound( *typeRecord );
		if ( damageState == 2 || damageState == 1 ) {
			PlayPositionedSound( sound );
			PlayEffectAtPosition( effect );
		}
	}
	RefreshWorkSlots();
}

/*
================
Building::AddHitPoints

Every change of the hit points; negative amounts are damage. Runs the destruction when the refresh destroys.
================
*/
void Building::AddHitPoints( float amount, bool fromFire ) {
	// A dead building accepts no change, not even a repair, which keeps the destruction
	// consequences from running twice.
	if ( !g_BuildingRules.buildingDamageEnabled || IsDead() ) {
		return;
	}
	// Only losses are blocked; an invulnerable building can still be repaired.
	if ( IsInvulnerable() && amount < 0.0f ) {
		return;
	}
	hitPoints += amount;
	const float maximum = GetMaxHealth();
	if ( hitPoints < 0.0f ) {
		hitPoints = 0.0f;
	} else if ( hitPoints > maximum ) {
		hitPoints = maximum;
	}
	// Read before the refresh, which may move the building to the destroyed state and so lose the
	// answer.
	const bool wasUnderConstruction = IsUnderConstruction();
	RefreshDamageState( true );
	CheckConstructionComplete();
	if ( IsDead() ) {
		RunDestructionConsequences( wasUnderConstruction, fromFire, true );
	}
}

/*
================
Building::RunDestructionConsequences

What destruction does to the owner, the queue and the garrison; the fire statistics only when asked.
================
*/
void Building::RunDestructionConsequences( bool wasUnderConstruction, bool fromFire, bool countStatistics ) {
	if ( owner >= 0 && owner < Player::NUM_SLOTS ) {
		g_FogOfWar.MarkBuildingSightDirty( owner );
	}
	ClearSelectionState();
	Player *p = g_PlayerManager.GetPlayer( owner );
	// An unfinished building takes no capacity away from its owner. A negative table value is
	// treated as 0, since converting -1 to unsigned would remove 4294967295.
	if ( p != nullptr && !wasUnderConstruction && typeRecord != nullptr ) {
		const int32_t capacity = BuildingTypeValue::PopulationCapacity( *typeRecord );
		p->RemovePopulationCapacity( capacity > 0 ? static_cast<uint32_t>( capacity ) : 0u );
	}
	UpdateBaseCentre( owner );
	// When the service is bound, its queue length replaces that of the building's own queue.
	const uint32_t queued = g_BuildingServices.getQueueLength != nullptr ? g_BuildingServices.getQueueLength( this ) : queue.GetCount();
	if ( queued != 0 ) {
		// Refunds go by index over a length read once, so the items must stay in place until the
		// loop ends; clearing comes after.
		for ( uint32_t i = 0; i < queued; i++ ) {
			if ( g_BuildingServices.refundQueueItem != nullptr ) {
				g_BuildingServices.refundQueueItem( this, i );
			} else {
				RefundQueueItem( i );
			}
		}
		if ( g_BuildingServices.clearQueue != nullptr ) {
			g_BuildingServices.clearQueue( this );
		}
		queue.Reset();
	}
	ReleaseAllGarrisoned();
	if ( countStatistics && fromFire && p != nullptr ) {
		const int32_t source = fireSourcePlayer;
		// With no known source of the fire the owner's loss is still counted, but no player is
		// credited.
		if ( source != -1 ) {
			p->statistics.CountBuildingLostTo( source );
			Player *burner = g_PlayerManager.GetPlayer( source );
			if ( burner != nullptr ) {
				burner->statistics.CountBuildingDestroyed();
			}
		}
		p->statistics.CountBuildingLost();
	}
}

/*
================
Building::ApplyDamage

Damage of an attack: damage is a rate per second applied over elapsedMs.
================
*/
void Building::ApplyDamage( BaseObject *attacker, float damage, uint32_t elapsedMs, const Q_Vector &hitPosition,
							const Q_Vector &hitDirection, int32_t weaponType ) {
	// A hit on a dead building ends here, with no notice, impact sound, power or alert.
	if ( IsDead() ) {
		return;
	}
	const uint32_t attackerWord = attacker != nullptr ? attacker->GetHandleWord() : 0xFFFFFFFFu;
	if ( g_BuildingServices.notifyAttacked != nullptr ) {
		g_BuildingServices.notifyAttacked( this, attackerWord );
	}
	Unit *unit = nullptr;
	if ( attacker != nullptr && attacker->IsUnit() ) {
		// The attacker counts as a live unit only if the manager still returns this same object
		// for its handle. Otherwise its damage still lands, but without the unit's factors and
		// without experience.
		unit = g_UnitManager.GetUnitByHandle( attacker->GetHandle() );
		if ( unit != nullptr && unit != attacker ) {
			unit = nullptr;
		}
		if ( unit != nullptr && unit->IsDead() ) {
			unit = nullptr;
		}
	}
	if ( unit != nullptr ) {
		damage = damage * unit->buildingDamageFactor * g_GameSetup.GetDifficultyFactor( unit->GetPlayer() ) * g_GameSetup.GetHandicapFactor( unit->GetPlayer() );
	}
	if ( typeRecord != nullptr ) {
		// Armour comes off after the factors: a rate of 20 x 1.5 with armour 10 leaves 20, while
		// the other order would leave 15.
		damage -= BuildingTypeValue::Armour( *typeRecord );
	}
	// At least 1 per second gets through whatever the armour: 5 against armour 8 gives -3, raised
	// to 1, which over 200 ms takes 0.2 points. The negated test catches NaN as well.
	if ( !( damage >= 1.0f ) ) {
		damage = 1.0f;
	}
	float amount = static_cast<float>( elapsedMs ) * 0.001f * damage;
	if ( amount < 0.0f ) {
		amount = 0.0f;
	}

	// Kept because AddHitPoints changes hitPoints, and the power award below is limited by what
	// was left before the hit.
	const float before = hitPoints;
	bool		killedHere = false;
	if ( before > 0.0f ) {
		AddHitPoints( -amount, false );
		// Says only that this call applied damage; together with IsDead further down it means this
		// attack was the kill.
		killedHere = true;
	}

	int32_t	 attackerPlayer = -1;
	Q_Vector attackerPosition( 0.0f, 0.0f, 0.0f, 1.0f );
	if ( unit != nullptr ) {
		if ( g_BuildingServices.addExperienceForDamage != nullptr ) {
			g_BuildingServices.addExperienceForDamage( unit, amount );
		}
		attackerPlayer = unit->GetPlayer();
		attackerPosition = unit->position;
	} else if ( attacker != nullptr && attacker->IsBuilding() ) {
		const Building *b = static_cast<const Building *>( attacker );
		attackerPlayer = b->GetOwner();
		attackerPosition = b->position;
	} else if ( attacker != nullptr && attacker->IsMapObject() ) {
		const Object *o = static_cast<const Object *>( attacker );
		attackerPlayer = o->GetOwner();
		// The last branch below serves a unit that failed the check above: it still supplies a
		// player and a position, but earns no experience.
		attackerPosition = o->position;
	} else if ( attacker != nullptr && attacker->IsUnit() ) {
		const Unit *u = static_cast<const Unit *>( attacker );
		attackerPlayer = u->GetPlayer();
		attackerPosition = u->position;
	}

	Player *q = nullptr;
	if ( attacker != nullptr ) {
		q = g_PlayerManager.GetPlayer( attackerPlayer );
		float					powerFactor = 1.0f;
		const WeaponTypeRecord *weapon = weaponType != -1 ? WeaponRow( weaponType ) : nullptr;
		if ( weapon != nullptr ) {
			powerFactor = WeaponValue::PowerFactor( *weapon );
		}
		if ( q != nullptr ) {
			// Overkill earns no power: 30 damage on a building with 12 points left counts as 12.
			const float taken = amount < before ? amount : before;
			q->AccumulatePower( taken * g_BuildingRules.powerPerDamage * powerFactor, attackerPosition,
								attackerPlayer == g_PlayerManager.GetLocalPlayerSlot() );
		}
	}

	// The damage went in with fromFire false, so the consequences left the statistics alone and
	// counting here does not double them.
	if ( IsDead() && killedHere ) {
		Player *p = g_PlayerManager.GetPlayer( owner );
		if ( p != nullptr ) {
			p->statistics.CountBuildingLost();
		}
		if ( q != nullptr ) {
			q->statistics.CountBuildingDestroyed();
		}
	}

	const WeaponTypeRecord *weapon = weaponType != -1 ? WeaponRow( weaponType ) : nullptr;
	if ( weapon != nullptr ) {
		const uint32_t row = g_UnitManager.GetImpact( WeaponValue::StrikeClass( *weapon ), typeClass );
		// Results above this would turn negative in the cast to a row number, so they are taken as
		// no impact row.
		if ( row <= 0x7FFFFFFFu ) {
			const ImpactRecord *impact = DbRowChecked<ImpactRecord>( 84, static_cast<int32_t>( row ) );
			if ( impact != nullptr ) {
				if ( g_BuildingServices.playSound3D != nullptr ) {
					g_BuildingServices.playSound3D( impact->value3, hitPosition, -1.0f );
				}
				if ( impact->value4 != -1 && g_BuildingServices.playEffect != nullptr ) {
					g_BuildingServices.playEffect( impact->value4, hitPosition, hitDirection );
				}
			}
		}
		if ( WeaponValue::FireRate( *weapon ) > 0.0f ) {
			AddFireValue( WeaponValue::FireRate( *weapon ), elapsedMs, true, attackerPlayer );
		}
	}

	if ( g_BuildingServices.raiseAlert != nullptr ) {
		const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
		// The owner's own alert comes first and the allied one is tried only for other owners, so
		// one hit raises at most one alert.
		if ( owner == local ) {
			g_BuildingServices.raiseAlert( type == CATAPULT_ALERT_TYPE ? 5 : 1, position, this );
		} else if ( owner >= 0 && owner < Player::NUM_SLOTS && local != 10 && g_PlayerManager.AreAllies( owner, local ) ) {
			g_BuildingServices.raiseAlert( 4, position, this );
		}
	}
}

/*
================
Building::SetHitPoints

Lowered to the maximum; at 0 or below the building is killed (with the destruction).
================
*/
void Building::SetHitPoints( float value ) {
	hitPoints = value;
	const float maximum = GetMaxHealth();
	if ( maximum < hitPoints ) {
		hitPoints = maximum;
	}
	if ( hitPoints <= 0.0f ) {
		// Kill adds the negated hit points, so a value of -20 is brought to exactly 0 by adding
		// 20, and the refresh then sees a destroyed building.
		Kill();
	}
}

/*
================
Building::SetHealthPercent

Percent clamped to 0..100. When the refresh destroys a live building it runs the destruction
consequences (without statistics), so capacity, refunds and the garrison are not lost.
================
*/
void Building::SetHealthPercent( float percent ) {
	// Written as a negation so that NaN becomes 0 percent.
	if ( !( percent >= 0.0f ) ) {
		percent = 0.0f;
	} else if ( percent > 100.0f ) {
		percent = 100.0f;
	}
	const float maximum = GetMaxHealth();
	// Full health is assigned directly because 0.01 has no exact float, and a product could miss
	// the maximum slightly.
	hitPoints = percent == 100.0f ? maximum : maximum * ( percent * 0.01f );
	const bool wasDead = IsDead();
	const bool wasUnderConstruction = IsUnderConstruction();
	RefreshDamageState( false );
	// The building must have been alive before, or setting a dead one to 0 percent would release
	// and refund again. This path does not consult the damage switch or invulnerability.
	if ( !wasDead && IsDead() ) {
		RunDestructionConsequences( wasUnderConstruction, false, false );
	}
}

/*
================
Building::Kill
================
*/
void Building::Kill() {
	// Uses the normal path, so the guards of AddHitPoints apply: an invulnerable building with
	// points left survives this call.
	AddHitPoints( -hitPoints, false );
}
