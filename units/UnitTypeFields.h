#ifndef UNITS_UNITTYPEFIELDS_H
#define UNITS_UNITTYPEFIELDS_H

#include <cstdint>
#include <cstring>

#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"

/*
===============================================================================

	Unit type values

	The unit code reads the unit type row by the meaning of its values; this
	is the one place that says which field holds which. Every row read goes
	through DbRowChecked: null for a missing table, an index outside it or a
	row whose present flag is clear.

===============================================================================
*/

// The row of table at index when the table exists, holds it and the row is present; else null.
template <class R>
inline const R *DbRowChecked( int table, int32_t index ) {
	if ( table < 0 || table >= DB_NUM_TABLES || g_DatabaseTables[table] == nullptr || index < 0 ||
		 static_cast<uint32_t>( index ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const R *row = static_cast<const R *>( g_DatabaseTables[table] ) + index;
	return row->IsPresent() ? row : nullptr;
}

// The bits of a value declared as a float, read as the integer the column holds.
inline int32_t DbInt( float bits ) {
	int32_t i;
	std::memcpy( &i, &bits, sizeof( i ) );
	return i;
}

namespace UnitTypeValue {
inline float   SightRadius( const UnitTypeRecord &t ) { return t.field13; }
inline int32_t DisplayClass( const UnitTypeRecord &t ) { return t.field14; }
inline bool	   IsHero( const UnitTypeRecord &t ) { return t.field15 != 0; }
inline bool	   IsEnabledByDefault( const UnitTypeRecord &t ) { return t.field16 == 0; }
inline int32_t TargetClass( const UnitTypeRecord &t ) { return t.field17; }
inline bool	   StartsWaiting( const UnitTypeRecord &t ) { return t.field18 != 0; }
inline float   HelpRadius( const UnitTypeRecord &t ) { return static_cast<float>( t.field19 ); }
inline float   DamageResistance( const UnitTypeRecord &t ) { return t.field20; }
// The four default battle gear types (-1 none).
inline int32_t DefaultGear( const UnitTypeRecord &t, int32_t i ) {
	switch ( i ) {
		case 0: return t.field27;
		case 1: return t.field28;
		case 2: return t.field29;
		case 3: return t.field30;
		default: return -1;
	}
}
inline int32_t PopulationCost( const UnitTypeRecord &t ) { return t.field34; }
inline int32_t PopulationCapacity( const UnitTypeRecord &t ) { return t.field39; }
inline int32_t MaxHealth( const UnitTypeRecord &t ) { return t.field40; }
inline float   SizeValue( const UnitTypeRecord &t ) { return static_cast<float>( t.field41 ); }
inline float   BuildRate( const UnitTypeRecord &t ) { return static_cast<float>( t.field42 ); }
inline float   FoodCapacity( const UnitTypeRecord &t ) { return static_cast<float>( t.field45 ); }
inline float   OreCapacity( const UnitTypeRecord &t ) { return static_cast<float>( t.field46 ); }
inline bool	   PrefersMelee( const UnitTypeRecord &t ) { return t.field48 != 0; }
inline bool	   IsKnockbackImmune( const UnitTypeRecord &t ) { return t.field49 != 0; }
inline int32_t MeleeWeapon( const UnitTypeRecord &t ) { return t.field50; }
inline int32_t RangedWeapon( const UnitTypeRecord &t ) { return t.field51; }
inline bool	   IsPassive( const UnitTypeRecord &t ) { return t.field52 != 0; }
inline float   HealInterval( const UnitTypeRecord &t ) { return static_cast<float>( t.field53 ); }
inline float   HealAmount( const UnitTypeRecord &t ) { return static_cast<float>( t.field54 ); }
inline float   HealSearchRadius( const UnitTypeRecord &t ) { return t.field55; }
inline bool	   Heals( const UnitTypeRecord &t ) { return t.field65 != 0; }
inline float   RegenerationIdle( const UnitTypeRecord &t ) { return t.field66; }
inline float   RegenerationMoving( const UnitTypeRecord &t ) { return t.field67; }
inline float   RegenerationFighting( const UnitTypeRecord &t ) { return t.field68; }
inline float   RegenerationStored( const UnitTypeRecord &t ) { return t.field69; }
inline bool	   IsWorker( const UnitTypeRecord &t ) { return t.field70 != 0; }
// Units of the type may enter a garrison building of their owner.
inline bool	   MayGarrison( const UnitTypeRecord &t ) { return t.field92 != 0; }
// A large selection's attack order lets a unit of the type cry out first; the cry's sound (-1 none).
inline bool	   HasBattleCryFlag( const UnitTypeRecord &t ) { return t.field116 != 0; }
inline int32_t BattleCrySound( const UnitTypeRecord &t ) { return t.field117; }
inline int32_t AmbientKind( const UnitTypeRecord &t ) { return t.field71; }
// The image of the selection markers: 1 the upper one of the marker texture, any other value the lower.
inline int32_t MarkerStyle( const UnitTypeRecord &t ) { return t.field91; }
inline float   HealRange( const UnitTypeRecord &t ) { return t.field73; }
inline int32_t Model( const UnitTypeRecord &t ) { return t.field76; }
inline float   MovementSpeed( const UnitTypeRecord &t ) { return t.field93; }
// The unit's own ground decal: its type (-1 none) and its sizes.
inline int32_t ShadowDecalType( const UnitTypeRecord &t ) { return t.field89; }
inline float   ShadowDecalSizeX( const UnitTypeRecord &t ) { return t.field88; }
inline float   ShadowDecalSizeY( const UnitTypeRecord &t ) { return t.field87; }
// Turn step in whole degrees (the value truncated).
inline int32_t TurnStepDegrees( const UnitTypeRecord &t ) {
	const float v = t.field111 > 360.0f ? 360.0f : ( t.field111 > 0.0f ? t.field111 : 0.0f );
	return static_cast<int32_t>( v );
}
// The unit tilts to the ground under it (unlabelled value, to be confirmed against the sample data).
inline bool		AlignsToGround( const UnitTypeRecord &t ) { return t.field115 != 0; }
inline uint32_t MovementClass( const UnitTypeRecord &t ) { return t.field113 < 0 ? 0u : static_cast<uint32_t>( t.field113 ); }
// Resistance bonus of level 2..10 (fields 127 down to 119); 0 for level 1 and below.
inline int32_t	LevelResistanceBonus( const UnitTypeRecord &t, uint32_t level ) {
	 const int32_t values[9] = { t.field127, t.field126, t.field125, t.field124, t.field123, t.field122, t.field121, t.field120, t.field119 };
	 return level < 2 ? 0 : values[( level > 10 ? 10 : level ) - 2];
}
// Health bonus from level 2..10 on (fields 147 down to 139); 0 for level 1 and below.
inline int32_t LevelHealthBonus( const UnitTypeRecord &t, uint32_t level ) {
	const int32_t values[9] = { t.field147, t.field146, t.field145, t.field144, t.field143, t.field142, t.field141, t.field140, t.field139 };
	return level < 2 ? 0 : values[( level > 10 ? 10 : level ) - 2];
}
inline float FirstExperienceStep( const UnitTypeRecord &t ) { return t.field156; }

// Combat values (unlabelled columns, to be confirmed against the sample data).
inline bool		StaysOutOfCalls( const UnitTypeRecord &t ) { return t.field43 != 0; }
// -1 for ordinary units; units that carry one are never target candidates.
inline int32_t	FixtureId( const UnitTypeRecord &t ) { return t.field44; }
inline uint32_t MeleeSlotLimit( const UnitTypeRecord &t ) { return static_cast<uint32_t>( t.field47 ); }
inline bool		HasNoAutoTarget( const UnitTypeRecord &t ) { return t.field74 != 0 || t.field75 != 0; }
} // namespace UnitTypeValue

namespace BattleGearValue {
// The kind value of a battle gear row (unlabelled column, to be confirmed against the sample data).
inline int32_t Kind( const BattleGearTypeRecord &g ) { return g.field4; }
} // namespace BattleGearValue

#endif
