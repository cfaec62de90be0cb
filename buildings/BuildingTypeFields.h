#ifndef BUILDINGS_BUILDINGTYPEFIELDS_H
#define BUILDINGS_BUILDINGTYPEFIELDS_H

#include <cstdint>

#include "database/DatLoader.h"
#include "database/MapTypeRecords.h"
#include "database/RulesRecords.h"

/*
===============================================================================

	Building type and technique values

	The building code reads the building type row (table 25) and the
	technique row (table 28) by the meaning of their values; this is the one
	place that says which field holds which. Rows are reached through
	BuildingTypeRow and TechniqueRow: null for a missing table, an index
	outside it or an absent row.

===============================================================================
*/

static constexpr int32_t NUM_BUILDING_TYPES = 42;
static constexpr int32_t NUM_BUILDING_TECHNIQUES = 69;

// The building type row of type when the table holds it and it is present; else null.
const BuildingTypeRecord  *BuildingTypeRow( int32_t type );
// The weapon row of w when the table holds it and it is present; else null.
const WeaponTypeRecord	  *WeaponRow( int32_t w );
// The technique row of t when the table holds it and it is present; else null.
const TechniqueTypeRecord *TechniqueRow( int32_t t );

namespace BuildingTypeValue {
inline int32_t Side( const BuildingTypeRecord &t ) { return t.field5; }
inline int32_t HitPoints( const BuildingTypeRecord &t ) { return t.field7; }
inline int32_t TargetClass( const BuildingTypeRecord &t ) { return t.field8; }
inline float   FireThreshold1( const BuildingTypeRecord &t ) { return t.field9; }
inline float   FireThreshold2( const BuildingTypeRecord &t ) { return t.field10; }
inline float   FireThreshold3( const BuildingTypeRecord &t ) { return t.field11; }
inline float   FireResistance( const BuildingTypeRecord &t ) { return t.field12; }
inline float   FireDecayRate( const BuildingTypeRecord &t ) { return t.field13; }
inline float   MaxFireValue( const BuildingTypeRecord &t ) { return t.field14; }
inline int32_t SightRadius( const BuildingTypeRecord &t ) { return t.field15; }
inline bool	   IsAttackable( const BuildingTypeRecord &t ) { return t.field17 != 0; }
inline int32_t BuildTime( const BuildingTypeRecord &t ) { return t.field18; }
inline float   Armour( const BuildingTypeRecord &t ) { return t.field26; }
// The three bone-controller ids (-1 none).
inline int32_t BoneController( const BuildingTypeRecord &t, int32_t i ) {
	return i == 0 ? t.field27 : i == 1 ? t.field28 :
							i == 2	   ? t.field29 :
										 -1;
}
inline bool	   IsInvulnerable( const BuildingTypeRecord &t ) { return t.field30 != 0; }
inline bool	   TakesGarrison( const BuildingTypeRecord &t ) { return t.field31 != 0; }
inline bool	   KeepsGatherPoints( const BuildingTypeRecord &t ) { return t.field34 != 0; }
inline int32_t GarrisonCapacity( const BuildingTypeRecord &t ) { return t.field35; }
inline int32_t PlaceOfPowerType( const BuildingTypeRecord &t ) { return t.field36; }
inline int32_t WorkSlotCount( const BuildingTypeRecord &t ) { return t.field41; }
inline int32_t DestructionEffect( const BuildingTypeRecord &t ) { return t.field43; }
inline int32_t DestructionSound( const BuildingTypeRecord &t ) { return t.field44; }
inline int32_t MediumDamageEffect( const BuildingTypeRecord &t ) { return t.field45; }
inline int32_t MediumDamageSound( const BuildingTypeRecord &t ) { return t.field46; }
inline int32_t PopulationCapacity( const BuildingTypeRecord &t ) { return t.field47; }
inline int32_t HeavyDamageEffect( const BuildingTypeRecord &t ) { return t.field48; }
inline int32_t HeavyDamageSound( const BuildingTypeRecord &t ) { return t.field49; }
inline int32_t InterfaceTextEntry( const BuildingTypeRecord &t ) { return t.field50; }
inline int32_t ModelResource( const BuildingTypeRecord &t ) { return t.field74; }
inline int32_t LinkedObjectType( const BuildingTypeRecord &t ) { return t.field94; }
} // namespace BuildingTypeValue

namespace TechniqueValue {
inline int32_t Replaces( const TechniqueTypeRecord &t ) { return t.field3; }
inline int32_t Follower( const TechniqueTypeRecord &t ) { return t.field5; }
inline float   SightFactor( const TechniqueTypeRecord &t ) { return t.field39; }
inline float   HealthFactor( const TechniqueTypeRecord &t ) { return t.field40; }
inline int32_t WeaponOverride( const TechniqueTypeRecord &t ) { return t.field41; }
} // namespace TechniqueValue

// Weapon values a building reads when it is hit.
namespace WeaponValue {
inline float   FireRate( const WeaponTypeRecord &w ) { return w.field8; }
inline int32_t StrikeClass( const WeaponTypeRecord &w ) { return w.field10; }
inline float   PowerFactor( const WeaponTypeRecord &w ) { return w.field15; }
} // namespace WeaponValue

#endif
