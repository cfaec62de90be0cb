#ifndef QZ_DATABASE_DBCATALOGUE_H
#define QZ_DATABASE_DBCATALOGUE_H

#include <cstdint>

#include "database/DbSchema.h"

/*
===============================================================================

	DbCatalogue

	The 147 tables of the rules database, numbered by their place in the load
	order: each table's row class, its field count and the number of rows its
	callers walk with fixed counts of their own. The loader keeps every table at
	least that long (absent rows fill the rest), so that a database with fewer
	rows reads as absent rows instead of past the end of the array. Tables that
	the game reads through an accessor keep at least one row.

===============================================================================
*/

const int DB_NUM_TABLES = 147;

struct DbTableInfo {
	const DbRowSchema &( *Schema )();
	int		 numFileFields; // fields in the file, id and flag included
	uint32_t minRows;		// rows the callers walk; 0: nothing reads the table
};

// Returns the catalogue entry of table t, 0 to DB_NUM_TABLES - 1.
const DbTableInfo &DbGetTableInfo( int table );

#endif
