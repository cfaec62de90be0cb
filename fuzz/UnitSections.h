#ifndef FUZZ_UNITSECTIONS_H
#define FUZZ_UNITSECTIONS_H

// The units section over the small world of the other world sections: three unit types of a database held in
// memory and the unit manager. The fuzz target reads the section into it; the seed writer fills it and writes.

#include <cstdint>

#include "database/DatLoader.h"
#include "fuzz/WorldSections.h"
#include "units/UnitManagerClass.h"

namespace UnitSections {

inline UnitTypeRecord g_Types[UnitManagerClass::NUM_TYPE_ENTRIES] = {};

// The unit types 1 to 3 and the unit manager over a world already set up.
inline void SetUpUnits() {
	for ( int32_t t = 0; t < UnitManagerClass::NUM_TYPE_ENTRIES; t++ ) {
		UnitTypeRecord &r = g_Types[t];
		r.id = static_cast<uint32_t>( t );
		r.present = t >= 1 && t <= 3 ? 1 : 0;
		r.field6 = r.field7 = r.field17 = -1;
		r.field27 = r.field28 = r.field29 = r.field30 = -1;
		r.field50 = r.field51 = r.field71 = -1;
		r.field40 = 100;
		r.field13 = 10.0f;
		r.field14 = t;
	}
	g_Types[2].field70 = 1; // a worker type
	g_DatabaseTables[24] = g_Types;
	g_DatabaseTableLengths[24] = UnitManagerClass::NUM_TYPE_ENTRIES;
	g_UnitManager.Init();
}

inline void SetUp( SavedClassVersions &table, Q_Terrain &terrain ) {
	WorldSections::SetUp( table, terrain );
	SetUpUnits();
}

inline bool Write( Q_File &file ) {
	return g_UnitManager.SaveState( file );
}

inline bool Read( Q_File &file ) {
	return g_UnitManager.LoadState( file );
}

} // namespace UnitSections

#endif
