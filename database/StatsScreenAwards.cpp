/*
 * Validates the priorities of the award rows, stopping at the first bad one.
 */
#include "database/StatsScreenAwards.h"

#include "base/Q_Fatal.h"
#include "database/DatLoader.h"

/*
================
CheckStatsScreenAwards
================
*/
bool CheckStatsScreenAwards() {
	for ( int i = 0; i < STATS_SCREEN_AWARD_ROWS; i++ ) {
		const StatsScreenAwardRecord *award = DatLoader::GetStatsScreenAward( i );
		if ( !award->IsPresent() ) {
			continue;
		}
		if ( award->value1 < 1 ) {
			FatalAssert( u"DATABASE error: you can't have a StatsScreenAwards entry with a priority less than 1",
						 u"CheckStatsScreenAwards", u"database/StatsScreenAwards.cpp", __LINE__ );
			return false;
		}
		// Comparing with earlier rows only tests each pair once: if rows 2 and 5 both hold
		// priority 3, the clash is found at i = 5, j = 2. Absent rows may repeat a priority.
		for ( int j = 0; j < i; j++ ) {
			const StatsScreenAwardRecord *other = DatLoader::GetStatsScreenAward( j );
			if ( other->IsPresent() && other->value1 == award->value1 ) {
				FatalAssert( u"DATABASE error: two entries in StatsScreenAwards table have same priority!",
							 u"CheckStatsScreenAwards", u"database/StatsScreenAwards.cpp", __LINE__ );
				return false;
			}
		}
	}
	return true;
}
