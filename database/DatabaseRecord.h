#ifndef QZ_DATABASE_DATABASERECORD_H
#define QZ_DATABASE_DATABASERECORD_H

#include <cstdint>
#include <cstring>

#include "base/Q_String.h"

class Q_File;
struct DbRowSchema;

/*
===============================================================================

	DatabaseRecord

	The first two fields of every row of the rules database: the row id as
	stored in the file (never compared with the row's index) and the present
	flag. A row whose flag is 0 holds no values: its other fields are zero.
	Rows are plain records; each row class lists its fields in file order and
	reads them through its schema (DbSchema.h).

===============================================================================
*/

struct DatabaseRecord {
	uint32_t id;
	uint8_t	 present;

	bool IsPresent() const { return present != 0; }
};

// The bits of a 4-byte value read as a float, for columns that a table reads as floats.
inline float DbFloat( int32_t bits ) {
	float f;
	std::memcpy( &f, &bits, sizeof( f ) );
	return f;
}

#endif
