#ifndef FUZZ_COMMANDWORLD_H
#define FUZZ_COMMANDWORLD_H

// A small world for the command stream: the world of the buildings section (terrain, three players, object, unit
// and building types) with the unit orders and the selections. Populate puts the same things in it before every
// input: four units of slots 0 and 1 in their players' selections, a hall of slot 0 selected by it, a tower of
// slot 1 and a food source; the handles come out alike each time, so seeds written against them name them.

#include <cstdint>

#include "buildings/BuildingManager.h"
#include "fuzz/BuildingSections.h"
#include "hud/SelectionManager.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "units/UnitManagerClass.h"
#include "world/ObjectManager.h"

namespace CommandWorld {

struct Things {
	Unit	 *units[4] = {};
	Building *hall = nullptr;
	Building *tower = nullptr;
	Object	 *food = nullptr;
};

inline void SetUp( SavedClassVersions &table, Q_Terrain &terrain ) {
	g_OrderPools[0].Init();
	g_OrderPools[1].Init();
	InstallUnitOrderAdapter();
	BuildingSections::SetUp( table, terrain );
	g_SelectionManager.Init();
}

// Empties the world's units, buildings and selections and puts the fixture in again.
inline Things Populate() {
	g_SelectionManager.ClearPlayerSelections();
	g_UnitManager.ResetForLevel();
	ResetOrdersForLevel();
	g_BuildingManager.Reset();
	Things		   t;
	static Object *food = g_ObjectManager.CreateObject( 2, 9, Q_Vector( 16.0f, 20.0f, 0.0f ), Q_Quaternion() );
	t.food = food;
	for ( int32_t i = 0; i < 4; i++ ) {
		Q_Matrix m;
		m.SetTranslationXYZ( 6.0f + 3.0f * static_cast<float>( i ), 8.0f, 0.0f );
		t.units[i] = g_UnitManager.CreateUnit( 1 + i % 3, i / 2, m, 1.0f, -1, true );
		if ( t.units[i] != nullptr ) {
			g_SelectionManager.AddPlayerUnit( i / 2, t.units[i] );
		}
	}
	const Q_Quaternion turn;
	t.hall = g_BuildingManager.CreateBuilding( BuildingSections::HALL, 0, Q_Vector( 10.0f, 16.0f, 0.0f ), turn, 1 );
	t.tower = g_BuildingManager.CreateBuilding( BuildingSections::TOWER, 1, Q_Vector( 22.0f, 20.0f, 0.0f ), turn, 1 );
	if ( t.hall != nullptr ) {
		g_SelectionManager.SetPlayerBuilding( 0, t.hall->GetHandle() );
	}
	return t;
}

} // namespace CommandWorld

#endif
