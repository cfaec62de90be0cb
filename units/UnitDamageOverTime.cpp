// Damage over time: the lasting effects a weapon leaves on the unit it hits, their stacking, their ticks
// and the credit their source gets.

#include "app/GameClock.h"
#include "app/ObjectHandlePools.h"
#include "database/DatLoader.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "world/FlammableObject.h"
#include "world/PlayerManager.h"

static constexpr int32_t TABLE_WEAPONS = 29;

DamageOverTimeEntry *Unit::FindFirstDamageOverTime( int32_t kind ) const {
	for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data.kind == kind ) {
			return &n->data;
		}
	}
	return nullptr;
}

DamageOverTimeEntry *Unit::FindLastDamageOverTime( int32_t kind ) const {
	for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetTailNode(); n != nullptr; n = n->prev ) {
		if ( n->data.kind == kind ) {
			return &n->data;
		}
	}
	return nullptr;
}

// Where an entry queued behind e starts: never, when e is endless or would end past the clock's range.
static uint32_t QueuedStart( const DamageOverTimeEntry &e ) {
	if ( e.start == DamageOverTimeEntry::ENDLESS || e.duration == DamageOverTimeEntry::ENDLESS ||
		 e.duration >= DamageOverTimeEntry::ENDLESS - e.start ) {
		return DamageOverTimeEntry::ENDLESS;
	}
	return e.start + e.duration;
}

/*
================
Unit::ApplyWeaponEffect

Null when the weapon names no damage-over-time row. A duration of 0 decays by nothing (the entry ends at
the next step).
================
*/
void FillDamageOverTimeFromRow( DamageOverTimeEntry &entry, const DamageOverTimeType &row ) {
	entry.rate = row.rate;
	entry.duration = row.duration;
	entry.decay = row.duration == 0 || row.duration == DamageOverTimeEntry::ENDLESS ? 0.0f : entry.rate / ( static_cast<float>( row.duration ) * 0.001f );
	entry.decays = row.decays ? 1 : 0;
}

DamageOverTimeEntry *Unit::ApplyWeaponEffect( int32_t weaponType, BaseObject *attacker ) {
	const WeaponTypeRecord *weapon = DbRowChecked<WeaponTypeRecord>( TABLE_WEAPONS, weaponType );
	if ( weapon == nullptr ) {
		return nullptr;
	}
	const int32_t	   k = UnitWeaponValue::DamageOverTimeType( *weapon );
	DamageOverTimeType row;
	if ( k == -1 || !GetDamageOverTimeType( k, row ) ) {
		return nullptr;
	}
	const uint32_t		now = g_GameClock.GetGameTime();
	DamageOverTimeEntry entry;
	entry.start = now;
	entry.lastTick = now;
	// 1-2
	if ( row.stacking == 0 ) {
		const DamageOverTimeEntry *last = FindLastDamageOverTime( k );
		if ( last != nullptr ) {
			entry.start = QueuedStart( *last );
			entry.lastTick = entry.start;
		}
	} else if ( row.stacking == 2 ) {
		for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetHeadNode(); n != nullptr; n = n->next ) {
			if ( n->data.kind == k ) {
				damageOverTime.RemoveNode( n );
				break;
			}
		}
	}
	// 3
	FillDamageOverTimeFromRow( entry, row );
	entry.kind = k;
	entry.position = position;
	// 4
	if ( attacker != nullptr && attacker->IsUnit() ) {
		entry.sourceHandle = attacker->GetHandleWord();
		entry.sourcePlayer = static_cast<Unit *>( attacker )->GetPlayer();
	} else if ( attacker != nullptr && attacker->IsBuilding() ) {
		entry.sourceHandle = attacker->GetHandleWord();
		entry.sourcePlayer = static_cast<FlammableObject *>( attacker )->GetOwner();
	}
	// 5
	Q_ValueList<DamageOverTimeEntry>::Node *node = damageOverTime.Append( entry );
	return node != nullptr ? &node->data : nullptr;
}

/*
================
Unit::UpdateDamageOverTime

Entries that have not started neither tick nor expire. A tick credits its source with a kill only when it
takes the unit down, and with power only for health the unit still had.
================
*/
void Unit::UpdateDamageOverTime() {
	const uint32_t							now = g_GameClock.GetGameTime();
	Q_ValueList<DamageOverTimeEntry>::Node *next = nullptr;
	for ( Q_ValueList<DamageOverTimeEntry>::Node *n = damageOverTime.GetHeadNode(); n != nullptr; n = next ) {
		next = n->next;
		DamageOverTimeEntry &e = n->data;
		// 2
		if ( e.start == DamageOverTimeEntry::ENDLESS || now < e.start ) {
			continue;
		}
		// 1
		if ( e.duration != DamageOverTimeEntry::ENDLESS && now - e.start > e.duration ) {
			damageOverTime.RemoveNode( n );
			continue;
		}
		// 3
		const float elapsed = static_cast<float>( now - e.lastTick );
		const float damage = elapsed * e.rate * 0.001f;
		const float before = GetHealth();
		const bool	wasDown = IsDeadOrIncapacitated();
		AddHealth( -damage );
		// 4
		if ( e.sourceHandle != NO_HANDLE ) {
			BaseObject *source = GetBaseObjectByHandle( ObjectHandle( e.sourceHandle ) );
			Unit	   *su = source != nullptr && source->IsUnit() ? g_UnitManager.GetUnitByHandleWord( e.sourceHandle ) : nullptr;
			if ( su != nullptr && !su->IsDeadOrIncapacitated() && !su->IsReleased() ) {
				if ( !wasDown && IsDeadOrIncapacitated() ) {
					su->kills++;
				}
				const UnitTypeRecord *st = su->GetTypeRecord();
				if ( st != nullptr && su->IsHeroType() && su->level < UnitHealthValue::TopLevel( *st ) ) {
					su->AddExperience( damage * UnitHealthValue::ExperienceFactor( *st ) );
				}
			}
			Player *p = g_PlayerManager.GetPlayer( e.sourcePlayer );
			if ( p != nullptr ) {
				float taken = before < damage ? before : damage;
				taken = taken > 0.0f ? taken : 0.0f;
				p->AccumulatePower( g_UnitHealthRules.powerPerDamage * taken, e.position,
									e.sourcePlayer == g_PlayerManager.GetLocalPlayerSlot() );
			}
		}
		// 5-6
		if ( e.decays != 0 ) {
			e.rate -= elapsed * e.decay * 0.001f;
		}
		e.lastTick = now;
	}
}
