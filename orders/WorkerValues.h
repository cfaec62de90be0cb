#ifndef ORDERS_WORKERVALUES_H
#define ORDERS_WORKERVALUES_H

#include <cstdint>

#include "database/MapTypeRecords.h"
#include "database/UnitTypeRecord.h"
#include "units/UnitTypeFields.h"

/*
===============================================================================

	Worker values

	The building type (table 25) and unit type (table 24) values that the
	worker orders read, by meaning, in one place.

===============================================================================
*/

namespace WorkerValues {

constexpr int32_t TABLE_BUILDING_TYPES = 25;
constexpr int32_t NUM_BUILDING_TYPES = 42;

// The building type row; null for a type outside 0..41, a missing table or an absent row.
inline const BuildingTypeRecord *BuildingRow( int32_t type ) {
	return type >= 0 && type < NUM_BUILDING_TYPES ? DbRowChecked<BuildingTypeRecord>( TABLE_BUILDING_TYPES, type ) : nullptr;
}

inline bool	   IsConstructedByWorkers( const BuildingTypeRecord &t ) { return t.field16 != 0; }
inline int32_t WorkerCapacity( const BuildingTypeRecord &t ) { return t.field19; }
inline int32_t FoodCost( const BuildingTypeRecord &t ) { return t.field20; }
inline int32_t OreCost( const BuildingTypeRecord &t ) { return t.field21; }
inline int32_t PowerCost( const BuildingTypeRecord &t ) { return t.field22; }
inline bool	   IsDropOff( const BuildingTypeRecord &t ) { return t.field37 != 0; }
inline bool	   IsHarvestBuilding( const BuildingTypeRecord &t ) { return t.field38 != 0; }
inline bool	   IsMineBuilding( const BuildingTypeRecord &t ) { return t.field66 != 0; }

// The placement test's two flags and the site object type (-1 none: a mine's deposit stands at its site).
inline bool	   NeedsCorruptedLand( const BuildingTypeRecord &t ) { return t.field81 != 0; }
inline bool	   NeedsOwnBuildingNearby( const BuildingTypeRecord &t ) { return t.field82 != 0; }
inline int32_t SiteObjectType( const BuildingTypeRecord &t ) { return t.field83; }

// Builds and repairs (a flag of its own, not the worker flag).
inline bool	   IsBuilder( const UnitTypeRecord &t ) { return t.field95 != 0; }
// Full load of a trip in deposit loads; at least 1.
inline int32_t LoadMultiplier( const UnitTypeRecord &t ) { return t.field96 > 0 ? t.field96 : 1; }
// Fire value put out per second.
inline float   ExtinguishRate( const UnitTypeRecord &t ) { return static_cast<float>( t.field97 ); }

} // namespace WorkerValues

#endif
