#ifndef BUILDINGS_BUILDINGTYPEFIELDS_H
#define BUILDINGS_BUILDINGTYPEFIELDS_H

#include <cstdint>

#include "database/DatLoader.h"
#include "database/MapTypeRecords.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "orders/WorkerValues.h"

/*
===============================================================================

	Building type and technique values

	The building code reads the building type row (table 25) and the
	technique row (table 28) by the meaning of their values; this is the one
	place that says which field holds which, but for the costs and the
	harvest and mine flags, which the orders read too: orders/WorkerValues.h
	holds those. Rows are reached through BuildingTypeRow and TechniqueRow:
	null for a missing table, an index outside it or an absent row.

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
// The unit type row of t when the table holds it and it is present; else null.
const UnitTypeRecord	  *ProducedUnitRow( int32_t t );
// The side row of s when the table holds it and it is present; else null.
const SideRecord		  *SideRow( int32_t s );

namespace BuildingTypeValue {
inline int32_t Side( const BuildingTypeRecord &t ) { return t.field5; }
// The least tech level of the owner before the type is offered or planned.
inline int32_t RequiredTechLevel( const BuildingTypeRecord &t ) { return t.field6; }
inline int32_t HitPoints( const BuildingTypeRecord &t ) { return t.field7; }
inline int32_t TargetClass( const BuildingTypeRecord &t ) { return t.field8; }
inline float   FireThreshold1( const BuildingTypeRecord &t ) { return t.field9; }
inline float   FireThreshold2( const BuildingTypeRecord &t ) { return t.field16; }
inline float   FireThreshold3( const BuildingTypeRecord &t ) { return t.field11; }
inline float   FireResistance( const BuildingTypeRecord &t ) { return t.field12; }
inline float   FireDecayRate( const BuildingTypeRecord &t ) { return t.field13; }
inline float   MaxFireValue( const BuildingTypeRecord &t ) { return t.field14; }
inline int32_t SightRadius( const BuildingTypeRecord &t ) { return t.field15; }
inline bool	   IsAttackable( const BuildingTypeRecord &t ) { return t.field17 != 0; }
inline int32_t BuildTime( const BuildingTypeRecord &t ) { return t.field18; }
using WorkerValues::FoodCost;
using WorkerValues::OreCost;
using WorkerValues::PowerCost;
inline int32_t UpgradeTarget( const BuildingTypeRecord &t ) { return t.field32; }
inline int32_t UpgradedFrom( const BuildingTypeRecord &t ) { return t.field33; }
inline bool	   ResearchesTechniques( const BuildingTypeRecord &t ) { return t.field42 != 0; }
using WorkerValues::IsHarvestBuilding;
inline bool TrainsUnits( const BuildingTypeRecord &t ) { return t.field40 != 0; }
using WorkerValues::IsMineBuilding;
inline int32_t AllowanceCategory( const BuildingTypeRecord &t ) { return t.field51; }
inline int32_t AllowanceAmount( const BuildingTypeRecord &t ) { return t.field52; }
inline bool	   IsKeyBuilding( const BuildingTypeRecord &t ) { return t.field67 != 0; }
// The player's base centre is the mean of its buildings of such types.
inline bool	   CountsForBaseCentre( const BuildingTypeRecord &t ) { return t.field92 != 0; }
inline bool	   SpreadsCorruption( const BuildingTypeRecord &t ) { return t.field68 != 0; }
// A player's start building of this type gets a warpost (building type 1) beside it, which corrupts the land.
inline bool	   HasStartWarpost( const BuildingTypeRecord &t ) { return t.field81 != 0; }
inline bool	   TransitionOnStop( const BuildingTypeRecord &t ) { return t.field70 != 0; }
inline int32_t ResourceObjectType( const BuildingTypeRecord &t ) { return t.field69; }
inline int32_t DefaultAILimit( const BuildingTypeRecord &t ) { return t.field71; }
// The computer opponent's strength tally: the type's attack value and defence value.
inline int32_t AIAttackValue( const BuildingTypeRecord &t ) { return t.field72; }
inline int32_t AIDefenceValue( const BuildingTypeRecord &t ) { return t.field78; }
// Whole world units; 0 or less for none.
inline float   BuildRadius( const BuildingTypeRecord &t ) { return static_cast<float>( t.field73 ); }
inline int32_t UpgradeFoodCost( const BuildingTypeRecord &t ) { return t.field75; }
inline int32_t UpgradeOreCost( const BuildingTypeRecord &t ) { return t.field76; }
inline int32_t UpgradePowerCost( const BuildingTypeRecord &t ) { return t.field77; }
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
inline int32_t MediumDamageSound( const BuildingTypeRecord &t ) { return t.field17; }
inline int32_t PopulationCapacity( const BuildingTypeRecord &t ) { return t.field47; }
inline int32_t HeavyDamageEffect( const BuildingTypeRecord &t ) { return t.field48; }
inline int32_t HeavyDamageSound( const BuildingTypeRecord &t ) { return t.field49; }
inline int32_t InterfaceTextEntry( const BuildingTypeRecord &t ) { return t.field50; }
inline int32_t ModelResource( const BuildingTypeRecord &t ) { return t.field74; }
inline int32_t LinkedObjectType( const BuildingTypeRecord &t ) { return t.field94; }
// The six unit types a training building lists (-1 none).
inline int32_t TrainedUnit( const BuildingTypeRecord &t, int32_t i ) {
	const int32_t units[6] = { t.field56, t.field57, t.field58, t.field59, t.field60, t.field61 };
	return i >= 0 && i < 6 ? units[i] : -1;
}
inline bool HasSecondPanel( const BuildingTypeRecord &t ) { return t.field79 != 0; }
inline bool CanBeUpgraded( const BuildingTypeRecord &t ) { return t.field80 != 0; }
} // namespace BuildingTypeValue

namespace TechniqueValue {
inline int32_t Replaces( const TechniqueTypeRecord &t ) { return t.field3; }
inline int32_t Follower( const TechniqueTypeRecord &t ) { return t.field5; }
// Its level in the chain, compared with the player's tech level.
inline int32_t RequiredTechLevel( const TechniqueTypeRecord &t ) { return t.field6; }
inline float   SightFactor( const TechniqueTypeRecord &t ) { return t.field39; }
inline float   HealthFactor( const TechniqueTypeRecord &t ) { return t.field40; }
inline int32_t WeaponOverride( const TechniqueTypeRecord &t ) { return t.field41; }
inline int32_t FoodCost( const TechniqueTypeRecord &t ) { return t.field11; }
inline int32_t PowerCost( const TechniqueTypeRecord &t ) { return t.field12; }
inline int32_t OreCost( const TechniqueTypeRecord &t ) { return t.field13; }
inline int32_t ResearchTime( const TechniqueTypeRecord &t ) { return t.field14; }
inline bool	   OfferedByBuilding( const TechniqueTypeRecord &t ) { return t.field7 != 0; }
inline int32_t ResearchBuilding( const TechniqueTypeRecord &t ) { return t.field8; }
// The command slot (0 to 11) the technique takes in its building's panel.
inline int32_t CommandSlot( const TechniqueTypeRecord &t ) { return t.field9; }
// The building the player must own to research it (-1 none); its name and description (interface texts, -1 none).
inline int32_t RequiredBuilding( const TechniqueTypeRecord &t ) { return t.field38; }
inline int32_t NameText( const TechniqueTypeRecord &t ) { return t.field42; }
inline int32_t DescriptionText( const TechniqueTypeRecord &t ) { return t.field43; }
// The unit card's mark of a technique applied to a unit: its slot (1 to 11, 0 none) and its icon.
inline int32_t UnitCardSlot( const TechniqueTypeRecord &t ) { return t.field16; }
inline int32_t UnitCardIcon( const TechniqueTypeRecord &t ) { return t.field17; }
} // namespace TechniqueValue

// Weapon values a building reads when it is hit.
// Unit type values production reads (table 24).
namespace ProducedUnitValue {
inline int32_t PopulationCost( const UnitTypeRecord &t ) { return t.field34; }
inline int32_t FoodCost( const UnitTypeRecord &t ) { return t.field35; }
inline int32_t OreCost( const UnitTypeRecord &t ) { return t.field36; }
inline int32_t PowerCost( const UnitTypeRecord &t ) { return t.field37; }
inline int32_t TrainingTime( const UnitTypeRecord &t ) { return t.field38; }
inline bool	   GainsLevels( const UnitTypeRecord &t ) { return t.field15 != 0; }
inline int32_t MaxPerPlayer( const UnitTypeRecord &t ) { return t.field21; }
inline int32_t RequiredTechLevel( const UnitTypeRecord &t ) { return t.field22; }
inline bool	   IsLimited( const UnitTypeRecord &t ) { return t.field31 != 0; }
inline int32_t AllowanceCategory( const UnitTypeRecord &t ) { return t.field32; }
} // namespace ProducedUnitValue

// Side values the buildings read (table 19): notices, -1 none.
namespace SideNoticeValue {
inline int32_t ConstructionComplete( const SideRecord &s ) { return s.field51; }
inline int32_t ResearchComplete( const SideRecord &s ) { return s.field58; }
inline int32_t ProductionBlocked( const SideRecord &s ) { return s.field59; }
} // namespace SideNoticeValue

namespace WeaponValue {
inline float   FireRate( const WeaponTypeRecord &w ) { return w.field8; }
inline int32_t StrikeClass( const WeaponTypeRecord &w ) { return w.field10; }
inline float   PowerFactor( const WeaponTypeRecord &w ) { return w.field15; }
} // namespace WeaponValue

#endif
