// Experience and levels of hero units: the gain from damage dealt, the level thresholds and bonuses,
// and the record a hero leaves for the next unit of its type.

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_String.h"
#include "database/ValueRecords.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"

static constexpr uint32_t MAX_LEVEL = 10;
static constexpr int32_t  TABLE_INTERFACE_TEXT = 73;

// Both switches: the script's accumulation switch and the match's own experience setting.
static bool ExperienceAllowed() {
	return g_GameOptions.experienceAccumulation && g_GameSetup.experienceAllowed != 0;
}

static float HealthRatio( const Unit &u ) {
	const float maximum = u.GetMaxHealth();
	return maximum > 0.0f ? u.health / maximum : 0.0f;
}

/*
================
Unit::AddExperience

One level at most per call, however large the gain.
================
*/
void Unit::AddExperience( float amount ) {
	// 1
	if ( !g_GameOptions.experienceAccumulation || typeRecord == nullptr || !IsHeroType() ) {
		return;
	}
	const uint32_t top = UnitHealthValue::TopLevel( *typeRecord );
	if ( level == top || !ExperienceAllowed() ) {
		return;
	}
	// 2-3
	experience += amount;
	const float ratio = HealthRatio( *this );
	// 4
	if ( experience >= nextThreshold && level < top && level < MAX_LEVEL ) {
		const uint32_t n = level + 1;
		level = n;
		levelHealthBonus = static_cast<uint32_t>( UnitTypeValue::LevelHealthBonus( *typeRecord, n ) );
		levelDamageBonus = UnitHealthValue::LevelDamageBonus( *typeRecord, n );
		if ( n < MAX_LEVEL ) {
			previousThreshold = nextThreshold;
			nextThreshold = previousThreshold + UnitHealthValue::ExperienceStep( *typeRecord, n );
			if ( n == top ) {
				experience = previousThreshold + UnitHealthValue::ExperienceStep( *typeRecord, n - 1 );
			}
		} else if ( n == top ) {
			experience = previousThreshold + UnitHealthValue::ExperienceStep( *typeRecord, 9 );
		}
	}
	// 5
	SetHealth( GetMaxHealth() * ratio );
}

/*
================
Unit::SetExperienceLevel

Experience and thresholds stay as they are.
================
*/
void Unit::SetExperienceLevel( uint32_t n ) {
	if ( typeRecord == nullptr || !IsHeroType() ) {
		return;
	}
	const float ratio = HealthRatio( *this );
	if ( n >= 2 && n <= MAX_LEVEL ) {
		level = n;
		levelHealthBonus = static_cast<uint32_t>( UnitTypeValue::LevelHealthBonus( *typeRecord, n ) );
		levelDamageBonus = UnitHealthValue::LevelDamageBonus( *typeRecord, n );
	} else if ( n == 1 ) {
		level = 1;
		levelHealthBonus = 0;
		levelDamageBonus = 0.0f;
	}
	SetHealth( GetMaxHealth() * ratio );
}

float Unit::GetExperienceProgress() const {
	if ( typeRecord == nullptr || !IsHeroType() ) {
		return 0.0f;
	}
	if ( level == UnitHealthValue::TopLevel( *typeRecord ) || nextThreshold == previousThreshold ) {
		return 1.0f;
	}
	return ( experience - previousThreshold ) / ( nextThreshold - previousThreshold );
}

uint32_t Unit::GetDisplayLevel() const {
	return IsHeroType() ? level : 0u;
}

void Unit::GetLevelText( Q_String &out ) const {
	out.Format( "Level %u", level );
}

// The text id of an interface text entry; -1 for -1 or a missing row.
static int32_t InterfaceTextId( int32_t entry ) {
	const OneValueRecord *row = DbRowChecked<OneValueRecord>( TABLE_INTERFACE_TEXT, entry );
	return row != nullptr ? row->value1 : -1;
}

int32_t Unit::GetNameTextId() const {
	return typeRecord != nullptr ? InterfaceTextId( UnitHealthValue::NameText( *typeRecord ) ) : -1;
}

int32_t Unit::GetDescriptionTextId() const {
	return typeRecord != nullptr ? InterfaceTextId( UnitHealthValue::DescriptionText( *typeRecord ) ) : -1;
}

int32_t Unit::GetPortraitImage() const {
	return typeRecord != nullptr ? UnitHealthValue::PortraitImage( *typeRecord ) : -1;
}

float Unit::GetLevelArmourBonus() const {
	return typeRecord != nullptr ? static_cast<float>( UnitTypeValue::LevelResistanceBonus( *typeRecord, level ) ) : 0.0f;
}

/*
================
Unit::WriteTypeRecord

Everything but the type, which the unit manager sets.
================
*/
void Unit::WriteTypeRecord( StoredTypeRecord &out ) const {
	out.experience = experience;
	out.level = level;
	out.previousThreshold = previousThreshold;
	out.nextThreshold = nextThreshold;
	out.kills = kills;
	out.levelHealthBonus = levelHealthBonus;
	out.levelDamageBonus = levelDamageBonus;
}

void Unit::ReadTypeRecord( const StoredTypeRecord &record ) {
	experience = record.experience;
	level = record.level;
	previousThreshold = record.previousThreshold;
	nextThreshold = record.nextThreshold;
	kills = record.kills;
	levelHealthBonus = record.levelHealthBonus;
	levelDamageBonus = record.levelDamageBonus;
}
