#ifndef QZ_DATABASE_STATSSCREENAWARDS_H
#define QZ_DATABASE_STATSSCREENAWARDS_H

/*
===============================================================================

	Statistics screen awards

	The end-of-game statistics screen orders its awards (rows 0 to 12 of table
	137) by priority, value 1 of each present row: every priority must be at
	least 1 and no two present rows may share one. The check is the screen's,
	kept here beside the table; a broken table is a fatal error.

===============================================================================
*/

const int STATS_SCREEN_AWARD_ROWS = 13;

// Checks the award priorities; a bad table goes to the fatal path (false only when that returns).
bool CheckStatsScreenAwards();

#endif
