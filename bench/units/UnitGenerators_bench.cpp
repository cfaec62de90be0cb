// The script unit generators' step: 32 generators of 30 units each in attack mode against 20 enemy units on
// the 256 x 256 sample map, once every unit has its attack order (the steady state of a running attack).

#include <benchmark/benchmark.h>

#include <vector>

#include "app/GameClock.h"
#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PathingSystem.h"
#include "pathing/PlacementQueries.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"
#include "pathing/data/Regions.h"
#include "tools/PathingBuilder.h"
#include "units/ScriptUnitGenerators.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/SpatialIndexes.h"
#include "bench/units/MovementWorld.h"

namespace {

// Units that were given an attack order: the order queue test answers from it.
bool s_Attacking[UnitManagerClass::NUM_UNITS];

void BM_UpdateUnitGeneratorsAttacking( benchmark::State &state ) {
	MovementWorld world;
	for ( bool &a : s_Attacking ) {
		a = false;
	}
	g_UnitLinkServices = {};
	g_UnitLinkServices.issueAttackUnit = []( Unit *u, Unit *, uint8_t, uint8_t, int32_t, uint8_t ) { s_Attacking[u->GetSlot()] = true; };
	g_UnitLinkServices.hasOrderOfType = []( const Unit *u, int32_t type ) { return type == 9 && s_Attacking[u->GetSlot()]; };
	// the enemies in one walkable spot, the generators on a grid of walkable points
	uint32_t enemies = 0;
	for ( float y = 250.0f; y < 300.0f && enemies < 20; y += 3.0f ) {
		for ( float x = 250.0f; x < 300.0f && enemies < 20; x += 3.0f ) {
			if ( MovementWorld::Walkable( x, y ) ) {
				Q_Matrix m;
				m.SetTranslationXYZ( x, y, 0.0f );
				enemies += g_UnitManager.CreateUnit( SOLDIER, 1, m, 1.0f, -1, false ) != nullptr ? 1 : 0;
			}
		}
	}
	SetUpUnitGenerators();
	std::vector<int32_t> ids;
	for ( float y = 40.0f; y < 480.0f && ids.size() < 32; y += 70.0f ) {
		for ( float x = 40.0f; x < 480.0f && ids.size() < 32; x += 70.0f ) {
			if ( MovementWorld::Walkable( x, y ) ) {
				const int32_t  id = CreateUnitGenerator( Q_Vector( x, y, 0.0f, 1.0f ), 0, SOLDIER, 0, 0, 30, 30 );
				UnitGenerator *g = GetUnitGenerator( id );
				g->SetEnabled( true );
				g->SetModeAttack( UnitGenerator::MODE_ATTACK_UNITS, 1, 0, 1 );
				ids.push_back( id );
			}
		}
	}
	for ( int i = 0; i < 3; i++ ) {
		world.realTime += 100;
		g_GameClock.Step( world.realTime );
		UpdateUnitGenerators( g_GameClock.GetGameTime() );
	}
	uint32_t units = 0;
	for ( int32_t id : ids ) {
		units += GetUnitGenerator( id )->GetUnitCount();
	}
	for ( auto _ : state ) {
		UpdateUnitGenerators( g_GameClock.GetGameTime() );
	}
	state.counters["generators"] = static_cast<double>( ids.size() );
	state.counters["units"] = static_cast<double>( units );
	ResetUnitGenerators();
	g_UnitLinkServices = {};
}
BENCHMARK( BM_UpdateUnitGeneratorsAttacking )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
