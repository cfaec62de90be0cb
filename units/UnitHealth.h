#ifndef UNITS_UNITHEALTH_H
#define UNITS_UNITHEALTH_H

#include <cstdint>

#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "units/UnitTypeFields.h"

class BaseObject;
class Unit;

/*
===============================================================================

	Health, damage, experience, damage over time, rally cry and calls for help

	The rules values these read (row 0 of the game constants), the weapon,
	damage-over-time and unit type values by meaning, and the free functions
	of the call for help. LoadUnitHealthRules fills g_UnitHealthRules at
	start-up; the defaults hold without a database.

===============================================================================
*/

struct UnitHealthRules {
	float	 powerPerDamage = 0.01f;
	int32_t	 woundedPercent = 30;
	uint32_t maxHelpDepth = 2;
	float	 guardLeash = 15.0f;
	// rally cry
	uint32_t cryWindowStart = 2;
	uint32_t cryWindowEnd = 6;
	uint32_t cryBoostCount = 3;
	int32_t	 cryChainLimit = 5;
	float	 cryFactorAtBoost = 1.2f;
	float	 cryFactorAtLimit = 2.0f;
	int32_t	 cryBoostTime = 10;
	int32_t	 cryCooldown = 20;
	float	 cryEffectSizeAtLimit = 2.0f;
	float	 cryEffectFade = 1.0f;
	int32_t	 crySightTimeAtZero = 5;
	int32_t	 crySightTimeAtLimit = 15;
};

extern UnitHealthRules g_UnitHealthRules;

// Every value from the row; the defaults for a null or absent row.
void LoadUnitHealthRules( const GameConstantsRecord *row );

namespace UnitWeaponValue {
// 1: a melee weapon (the target's melee factor and the attacker's melee knock-back apply).
inline int32_t Kind( const WeaponTypeRecord &w ) { return w.field5; }
inline int32_t DamageOverTimeType( const WeaponTypeRecord &w ) { return w.field6; }
inline float   StunSeconds( const WeaponTypeRecord &w ) { return DbFloat( w.field7 ); }
inline float   PowerFactor( const WeaponTypeRecord &w ) { return w.field15; }
inline bool	   KnocksBack( const WeaponTypeRecord &w ) { return w.field11 != 0; }
inline int32_t KnockBackDistance( const WeaponTypeRecord &w ) { return w.field12; }
inline int32_t KnockBackDistanceSpread( const WeaponTypeRecord &w ) { return w.field16; }
inline float   KnockBackAngle( const WeaponTypeRecord &w ) { return DbFloat( w.field17 ); }
inline float   KnockBackAngleSpread( const WeaponTypeRecord &w ) { return DbFloat( w.field19 ); }
} // namespace UnitWeaponValue

namespace UnitHealthValue {
inline float	ExperienceFactor( const UnitTypeRecord &t ) { return t.field128; }
inline uint32_t TopLevel( const UnitTypeRecord &t ) { return t.field157 < 0 ? 0u : static_cast<uint32_t>( t.field157 ); }
// Experience from level k to k + 1 (k = 1..9); 0 outside.
inline float	ExperienceStep( const UnitTypeRecord &t, uint32_t k ) {
	   const float steps[9] = { t.field156, t.field155, t.field154, t.field153, t.field152, t.field151, t.field150, t.field149, t.field148 };
	   return k >= 1 && k <= 9 ? steps[k - 1] : 0.0f;
}
// Damage bonus from level 2..10 on (float bits, fields 138 down to 130); 0 for level 1 and below.
inline float LevelDamageBonus( const UnitTypeRecord &t, uint32_t level ) {
	const int32_t values[9] = { t.field138, t.field137, t.field136, t.field135, t.field134, t.field133, t.field132, t.field131, t.field130 };
	return level < 2 ? 0.0f : DbFloat( values[( level > 10 ? 10 : level ) - 2] );
}
inline int32_t HitEffect( const UnitTypeRecord &t ) { return t.field56; }
inline bool	   Gibs( const UnitTypeRecord &t ) { return t.field57 != 0; }
inline int32_t GibEffect( const UnitTypeRecord &t ) { return t.field58; }
inline bool	   IsEffectImmune( const UnitTypeRecord &t ) { return t.field59 != 0; }
inline bool	   IsStunImmune( const UnitTypeRecord &t ) { return t.field60 != 0; }
inline bool	   IsBlindImmune( const UnitTypeRecord &t ) { return t.field72 != 0; }
inline bool	   IsSlowImmune( const UnitTypeRecord &t ) { return t.field77 != 0; }
inline int32_t RetrainDelay( const UnitTypeRecord &t ) { return t.field78; }
inline int32_t NameText( const UnitTypeRecord &t ) { return t.field79; }
inline int32_t DescriptionText( const UnitTypeRecord &t ) { return t.field86; }
inline int32_t PortraitImage( const UnitTypeRecord &t ) { return t.field90; }
} // namespace UnitHealthValue

// The damage-over-time row: damage per second, duration (ms; negative or beyond 32 bits: endless), the
// decays flag and the stacking mode; false for a missing row.
struct DamageOverTimeType {
	float	 rate = 0.0f;
	uint32_t duration = 0;
	bool	 decays = false;
	int32_t	 stacking = 1;
};
struct DamageOverTimeEntry;
bool GetDamageOverTimeType( int32_t kind, DamageOverTimeType &out );
// An entry's rate, duration, decay and flag from its row, as a weapon hit fills them (no decay for a
// duration of 0 or an endless one).
void FillDamageOverTimeFromRow( DamageOverTimeEntry &entry, const DamageOverTimeType &row );

// Unit::CallForHelp( attacker, 0 ) for each unit, in order (the area-damage list of damaged units).
void CallForHelpFromDamagedUnits( BaseObject *attacker, Unit *const *units, uint32_t count );

// The shared lists of the last call for help: the units looked at (the caller first) and the responders.
uint32_t GetHelpVisitedCount();
Unit	*GetHelpVisited( uint32_t index );
uint32_t GetHelpResponderCount();
Unit	*GetHelpResponder( uint32_t index );

#endif
