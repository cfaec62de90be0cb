#ifndef QZ_DATABASE_STARTUPLISTS_H
#define QZ_DATABASE_STARTUPLISTS_H

#include <cstdint>

#include "base/Q_ValueList.h"

/*
===============================================================================

	Start-up lists

	Twenty-one lists of row indexes, in ascending row order, that sort the unit,
	building, map object and technique types by side and by a few type
	properties, so that the computer opponent and the script interface can walk
	them without scanning the tables. The application shell builds them right
	after the database has loaded and empties them at shutdown; they live here,
	beside the tables they are made from, because they read nothing else.

	The lists with a side are arrays indexed by the side: [1] and [2] are the
	two sides, [0] is never filled. Each list is one fixed block as large as the
	rows its source table is walked over (unit types 80, building types 42, map
	object types 562, techniques 69), so a list never grows.

===============================================================================
*/

const int STARTUP_UNIT_TYPE_ROWS = 80;
const int STARTUP_BUILDING_TYPE_ROWS = 42;
const int STARTUP_OBJECT_TYPE_ROWS = 562;
const int STARTUP_TECHNIQUE_ROWS = 69;

typedef Q_ValueList<int32_t> StartupList;

extern StartupList g_SideUnitTypes[3];			  // present, side s
extern StartupList g_SideGroupedUnitTypes[3];	  // present, side s, grouped (field 70)
extern StartupList g_ExperiencedUnitTypes;		  // present, experience levels (field 15), any side
extern StartupList g_SideExperiencedUnitTypes[3]; // present, side s, field 15
extern StartupList g_SideBuildingTypes[3];		  // present, side s
extern StartupList g_SideFoodDropOffTypes[3];	  // present, side s, field 37
extern StartupList g_SideBuildingTypesB[3];		  // present, side s, field 38
extern StartupList g_SideBuildingTypesC[3];		  // present, side s, field 39
extern StartupList g_SideGroupedProducers[3];	  // present, side s, field 40, trains a grouped unit type
extern StartupList g_FoodSourceTypes;			  // present, resource kind (field 120) 0
extern StartupList g_OreSourceTypes;			  // present, resource kind 1
extern StartupList g_SideTechniqueTypes[3];		  // present, researched in a building of side 1, else [2]

// Resets the lists, then fills them from the loaded database; false when it is not loaded.
bool BuildStartupLists();

// Frees the lists' blocks and empties them, each set to one fixed block of its source's walk.
void ResetStartupLists();

#endif
