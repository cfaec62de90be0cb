#ifndef FUZZ_BUILDINGSECTIONS_H
#define FUZZ_BUILDINGSECTIONS_H

// The powers section, then the buildings section, over the small world of the units section: the powers
// managers set up without effect, gear, place or technique rows; four building types (a hall, a tower with a
// fixed and an aiming weapon, the two catapult types) of a database held in memory, the building manager, the
// weapon pool and the catapults; for the section's own target and its seeds also the previews and the visual
// buildings (without models or decals). The fuzz target reads the section into it; the seed writer fills it and
// writes.

#include <cstdint>

#include "buildings/BoneController.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingSave.h"
#include "buildings/CatapultManager.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuildingManager.h"
#include "database/DatLoader.h"
#include "fuzz/UnitSections.h"
#include "app/GameEventQueue.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffectManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/PowersSave.h"
#include "powers/TechniqueManager.h"
#include "world/SpatialIndexes.h"

namespace BuildingSections {

inline BuildingTypeRecord		g_Types[BuildingManager::NUM_TYPES] = {};
inline BoneControllerTypeRecord g_Controllers[3] = {};

constexpr int32_t HALL = 0;
constexpr int32_t TOWER = 1;

inline void SetUpBuildings() {
	for ( int32_t t = 0; t < BuildingManager::NUM_TYPES; t++ ) {
		BuildingTypeRecord &r = g_Types[t];
		r.id = static_cast<uint32_t>( t );
		r.present = t == HALL || t == TOWER || t == CatapultManager::TYPE_GIANT || t == CatapultManager::TYPE_SIEGE ? 1 : 0;
		r.field27 = r.field28 = r.field29 = -1;
		r.field36 = -1;
		r.field50 = -1;
		r.field94 = -1;
		r.field43 = r.field44 = r.field45 = r.field46 = r.field48 = r.field49 = -1;
		r.field7 = 500; // hit points
		r.field14 = 100.0f;
		r.field34 = 1;
	}
	g_Types[TOWER].field27 = 1;
	g_Types[TOWER].field29 = 2;
	for ( int32_t c = 0; c < 3; c++ ) {
		g_Controllers[c].id = static_cast<uint32_t>( c );
		g_Controllers[c].present = c != 0 ? 1 : 0;
		g_Controllers[c].field4 = 1;
	}
	g_Controllers[2].field11 = 1; // aims
	g_DatabaseTables[25] = g_Types;
	g_DatabaseTableLengths[25] = BuildingManager::NUM_TYPES;
	g_DatabaseTables[120] = g_Controllers;
	g_DatabaseTableLengths[120] = 3;
	SetUpSpatialIndexes( 32.0f, 32.0f );
	g_BoneControllerPool.Init();
	g_CatapultManager.Init();
	g_BuildingManager.Init();
}

// The previews and the images of the buildings made from then on.
inline void SetUpImages() {
	g_GhostBuildingManager.Init();
	g_VisualBuildingManager.Init();
}

inline void SetUpPowers() {
	g_GameplayEffectManager.Init();
	g_BattleGearManager.Init();
	g_GrowingMagicRadiusManager.Init();
	g_PlaceOfPowerManager.Init();
	g_TechniqueManager.Init();
	g_GlobalSpellManager.Init();
	g_GameEventQueue.Init();
}

inline void SetUp( SavedClassVersions &table, Q_Terrain &terrain ) {
	UnitSections::SetUp( table, terrain );
	SetUpBuildings();
	SetUpPowers();
}

inline bool Write( Q_File &file ) {
	return SavePowersSection( file ) && SaveBuildingsSection( file );
}

inline bool Read( Q_File &file ) {
	return LoadPowersSection( file ) && LoadBuildingsSection( file );
}

} // namespace BuildingSections

#endif
