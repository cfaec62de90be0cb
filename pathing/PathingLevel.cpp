/*
 * Keeps a fixed table with one record per path category; the grid and region lookups go through
 * GetPathingLevelCategory, so a category out of range gives null there too.
 */
#include "pathing/PathingLevel.h"

#include "pathing/PathRequest.h"

static PathingLevelCategory s_Categories[NUM_PATHING_CATEGORIES];

/*
================
SetPathingLevelCategory
================
*/
void SetPathingLevelCategory( int32_t category, const PathingLevelCategory &data ) {
	if ( category >= 0 && category < NUM_PATHING_CATEGORIES ) {
		// Copies the flag and the two pointers, not what they point to, so the grid and regions
		// must live until the record is replaced or cleared.
		s_Categories[category] = data;
	}
}

/*
================
ClearPathingLevel
================
*/
void ClearPathingLevel() {
	for ( PathingLevelCategory &c : s_Categories ) {
		c = PathingLevelCategory();
	}
}

/*
================
GetPathingLevelCategory
================
*/
const PathingLevelCategory *GetPathingLevelCategory( int32_t category ) {
	// Points into the table itself, so a later set or clear shows through a pointer already held.
	return category >= 0 && category < NUM_PATHING_CATEGORIES ? &s_Categories[category] : nullptr;
}

/*
================
GetPathingGrid
================
*/
const BitGrid *GetPathingGrid( int32_t category ) {
	const PathingLevelCategory *c = GetPathingLevelCategory( category );
	return c != nullptr ? c->grid : nullptr;
}

/*
================
GetPathingRegions
================
*/
const Regions *GetPathingRegions( int32_t category ) {
	const PathingLevelCategory *c = GetPathingLevelCategory( category );
	return c != nullptr ? c->regions : nullptr;
}
