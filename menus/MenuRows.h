#ifndef MENUS_MENUROWS_H
#define MENUS_MENUROWS_H

#include <cstdint>

#include "database/DatLoader.h"

// Row `index` of a rules table as the menus read it: null without a loaded table or outside its rows, so data
// that names a row (a mission's text index, a prerequisite) cannot reach past the table.
template <class R>
const R *MenuRow( int32_t table, int32_t index ) {
	if ( table < 0 || table >= DB_NUM_TABLES || g_DatabaseTables[table] == nullptr || index < 0 ||
		 static_cast<uint32_t>( index ) >= g_DatabaseTableLengths[table] ) {
		return nullptr;
	}
	const R *row = static_cast<const R *>( g_DatabaseTables[table] ) + index;
	return row->IsPresent() ? row : nullptr;
}

#endif
