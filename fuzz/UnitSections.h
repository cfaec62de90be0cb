#ifndef FUZZ_UNITSECTIONS_H
#define FUZZ_UNITSECTIONS_H

// The map-objects and units sections over the small world of the other world sections: three object types and
// the object and visual-object managers, three unit types of a database held in memory, the unit manager and the
// model attachments (models without a record of their own). The fuzz target reads the sections into it; the seed
// writer fills it and writes.

#include <cstdint>

#include "database/DatLoader.h"
#include "fuzz/WorldSections.h"
#include "units/UnitManagerClass.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/VisualModel.h"
#include "world/VisualObjectManager.h"
#include "world/WorldSaveSections.h"

namespace UnitSections {

inline UnitTypeRecord g_Types[UnitManagerClass::NUM_TYPE_ENTRIES] = {};

// Object types 1 (a tree), 2 (a food source with gather slots) and 3 (limited to 3 per player), no models.
inline void SetUpObjects() {
	g_ObjectManager.Init(); // loads the types of the database first
	g_VisualObjectManager.Init();
	SetUpVisualObjectHooks();
	for ( int32_t t = 1; t <= 3; t++ ) {
		ObjectTypeValues v = MakeObjectTypeValues();
		v.maxHealth = 100;
		v.destroyable = true;
		v.resourceKind = t == 2 ? 0 : -1;
		v.initialResource = t == 2 ? 40.0f : 0.0f;
		v.gatherSlotCount = t == 2 ? 4 : 0;
		v.limitPerPlayer = t == 3 ? 3 : 0;
		v.sway = t == 1;
		DefineObjectType( t, &v );
	}
}

// The objects, the unit types 1 to 3 and the unit manager over a world already set up.
inline void SetUpUnits() {
	SetUpObjects();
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
	// model 99 cannot be made
	g_DynamicAttachmentServices.createModel = []( int32_t model ) { return model == 99 ? nullptr : new VisualModel(); };
	g_DynamicAttachmentServices.releaseModel = []( VisualModel *m ) { delete m; };
	g_DynamicModelAttachmentManager.Init();
}

inline void SetUp( SavedClassVersions &table, Q_Terrain &terrain ) {
	WorldSections::SetUp( table, terrain );
	SetUpUnits();
}

// Section 14, then section 15: the units and the attachments.
inline bool Write( Q_File &file ) {
	return SaveObjectsSection( file ) && g_UnitManager.SaveState( file ) && g_DynamicModelAttachmentManager.SaveState( file );
}

inline bool Read( Q_File &file ) {
	return LoadObjectsSection( file ) && g_UnitManager.LoadState( file ) && g_DynamicModelAttachmentManager.LoadState( file );
}

} // namespace UnitSections

#endif
