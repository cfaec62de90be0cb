/*
 * Sorts the rows of four database tables into lists of row indexes, by side and by a few field
 * values. BuildStartupLists empties every list, then walks each table once and appends the indexes
 * that qualify, so the lists come out in ascending order without duplicates. The lists are shared
 * globals, and a static initializer gives them their block sizes at program start. The database
 * has to be loaded before the build; otherwise it returns false and the lists stay empty.
 */
#include "database/StartupLists.h"

#include "database/DatLoader.h"

// These definitions must stay above s_startupListsSized: objects in one source file are
// initialized in the order of their definition, and its initializer already calls Reinitialize on
// them.
StartupList g_SideUnitTypes[3];
StartupList g_SideGroupedUnitTypes[3];
StartupList g_ExperiencedUnitTypes;
StartupList g_SideExperiencedUnitTypes[3];
StartupList g_SideBuildingTypes[3];
StartupList g_SideFoodDropOffTypes[3];
StartupList g_SideBuildingTypesB[3];
StartupList g_SideBuildingTypesC[3];
StartupList g_SideGroupedProducers[3];
StartupList g_FoodSourceTypes;
StartupList g_OreSourceTypes;
StartupList g_SideTechniqueTypes[3];

// every list starts empty with its fixed block size
static const bool s_startupListsSized = ( ResetStartupLists(), true );

/*
================
ResetList
================
*/
static void ResetList( StartupList &list, int rows ) {
	// A walk appends a row at most once to the same list, so 80 unit types give at most 80 entries
	// and the block is large enough.
	list.Reinitialize( (unsigned int)rows, 0 );
}

/*
================
ResetStartupLists
================
*/
void ResetStartupLists() {
	for ( int s = 0; s < 3; s++ ) {
		ResetList( g_SideUnitTypes[s], STARTUP_UNIT_TYPE_ROWS );
		ResetList( g_SideGroupedUnitTypes[s], STARTUP_UNIT_TYPE_ROWS );
		ResetList( g_SideExperiencedUnitTypes[s], STARTUP_UNIT_TYPE_ROWS );
		ResetList( g_SideBuildingTypes[s], STARTUP_BUILDING_TYPE_ROWS );
		ResetList( g_SideFoodDropOffTypes[s], STARTUP_BUILDING_TYPE_ROWS );
		ResetList( g_SideBuildingTypesB[s], STARTUP_BUILDING_TYPE_ROWS );
		ResetList( g_SideBuildingTypesC[s], STARTUP_BUILDING_TYPE_ROWS );
		ResetList( g_SideGroupedProducers[s], STARTUP_BUILDING_TYPE_ROWS );
		ResetList( g_SideTechniqueTypes[s], STARTUP_TECHNIQUE_ROWS );
	}
	ResetList( g_ExperiencedUnitTypes, STARTUP_UNIT_TYPE_ROWS );
	ResetList( g_FoodSourceTypes, STARTUP_OBJECT_TYPE_ROWS );
	ResetList( g_OreSourceTypes, STARTUP_OBJECT_TYPE_ROWS );
}

/*
================
InTable

Returns whether a row index taken from another row lies inside table t's
array; an index outside it counts as no row.
================
*/
static bool InTable( int table, int32_t index ) {
	// The table's length is an exclusive bound: with 42 rows, 41 passes while 42 and -1 do not.
	return index >= 0 && (uint32_t)index < g_DatabaseTableLengths[table];
}

/*
================
IsGroupedUnitType
================
*/
static bool IsGroupedUnitType( int32_t type ) {
	return InTable( 24, type ) && DatLoader::GetUnitType( type )->field70 != 0;
}

/*
================
IsSideOneBuilding
================
*/
static bool IsSideOneBuilding( int32_t type ) {
	return InTable( 25, type ) && DatLoader::GetBuildingType( type )->field5 == 1;
}

/*
================
BuildStartupLists

Walks unit types 0 to 79, building types 0 to 41, map object types 0 to 561
and techniques 0 to 68, skipping absent rows.
================
*/
bool BuildStartupLists() {
	// Resetting before the load test means that a failed build leaves no entries of an earlier
	// one, and a repeated build does not append twice.
	ResetStartupLists();
	if ( !g_DatabaseLoaded ) {
		return false;
	}

	for ( int32_t i = 0; i < STARTUP_UNIT_TYPE_ROWS; i++ ) {
		const UnitTypeRecord *type = DatLoader::GetUnitType( i );
		if ( !type->IsPresent() ) {
			continue;
		}
		// This stands before the side test because the list takes types of any side, including
		// those skipped below.
		if ( type->field15 != 0 ) {
			g_ExperiencedUnitTypes.Append( i );
		}
		const int side = type->field8;
		if ( side != 1 && side != 2 ) {
			continue;
		}
		g_SideUnitTypes[side].Append( i );
		if ( type->field70 != 0 ) {
			g_SideGroupedUnitTypes[side].Append( i );
		}
		if ( type->field15 != 0 ) {
			g_SideExperiencedUnitTypes[side].Append( i );
		}
	}

	for ( int32_t i = 0; i < STARTUP_BUILDING_TYPE_ROWS; i++ ) {
		const BuildingTypeRecord *type = DatLoader::GetBuildingType( i );
		if ( !type->IsPresent() ) {
			continue;
		}
		const int side = type->field5;
		if ( side != 1 && side != 2 ) {
			continue;
		}
		g_SideBuildingTypes[side].Append( i );
		if ( type->field38 != 0 ) {
			g_SideBuildingTypesB[side].Append( i );
		}
		if ( type->field39 != 0 ) {
			g_SideBuildingTypesC[side].Append( i );
		}
		if ( type->field37 != 0 ) {
			g_SideFoodDropOffTypes[side].Append( i );
		}
		// The producer test comes last, since this continue would skip any list test placed after
		// it.
		if ( type->field40 == 0 ) {
			continue;
		}
		const int32_t trained[6] = { type->field56, type->field57, type->field58, type->field59, type->field60, type->field61 };
		for ( int32_t unitType : trained ) {
			if ( unitType != -1 && IsGroupedUnitType( unitType ) ) {
				g_SideGroupedProducers[side].Append( i );
				// One grouped type is enough; without the break, a building that trains two of
				// them would be listed twice.
				break;
			}
		}
	}

	// Without table 33 both resource lists stay empty, but the techniques are still sorted and the
	// build succeeds.
	if ( g_DatabaseTables[33] != nullptr ) {
		for ( int32_t i = 0; i < STARTUP_OBJECT_TYPE_ROWS; i++ ) {
			const ObjectTypeRecord *type = DatLoader::GetObjectType( i );
			if ( !type->IsPresent() ) {
				continue;
			}
			if ( type->field120 == 0 ) {
				g_FoodSourceTypes.Append( i );
			} else if ( type->field120 == 1 ) {
				g_OreSourceTypes.Append( i );
			}
		}
	}

	for ( int32_t i = 0; i < STARTUP_TECHNIQUE_ROWS; i++ ) {
		const TechniqueTypeRecord *technique = DatLoader::GetTechniqueType( i );
		if ( !technique->IsPresent() || technique->field8 == -1 ) {
			continue;
		}
		// Everything that is not a side 1 building falls to [2], including a field 8 index outside
		// table 25.
		g_SideTechniqueTypes[IsSideOneBuilding( technique->field8 ) ? 1 : 2].Append( i );
	}
	return true;
}
