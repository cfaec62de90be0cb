/*
 * Times the per-step update of two world systems under Google Benchmark: an object manager filled
 * from its pool, and a corruption system with twenty epicentres. Both work on global singletons,
 * so each function sets up the globals it needs and tears them down after the loop. Only the
 * update call and the stepping of its time argument are timed. A counter read afterwards shows how
 * much of the load was still live at the end.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/ObjectHandlePools.h"
#include "base/Q_SinTable.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"

namespace {

// 2500 live burnable, regrowing objects with gather slots, no model, nothing drawn.
void BM_ObjectManagerUpdate( benchmark::State &state ) {
	BuildSinCosTables();
	g_ObjectHandlePools.Init();
	g_ObjectManager.Init();
	ObjectTypeValues v = MakeObjectTypeValues();
	v.resourceKind = 0;
	v.initialResource = 100.0f;
	v.maximumResource = 1.0e9f;
	v.regrowth[0] = 1.0f;
	v.gatherSlotCount = 8;
	v.burnable = true;
	v.lifetimeSeconds = 100000;
	DefineObjectType( 0, &v );
	for ( uint32_t i = 0; i < ObjectManager::POOL_SIZE; i++ ) {
		// The grid is 50 objects wide with 5 units between neighbours: i = 123 lands at x = 115, y
		// = 10.
		Object *o = g_ObjectManager.CreateObject( 0, 9, Q_Vector( static_cast<float>( i % 50 ) * 5.0f, static_cast<float>( i / 50 ) * 5.0f, 0.0f ), Q_Quaternion() );
		if ( o != nullptr && i % 10 == 0 ) {
			o->SetFireValue( 5.0f, -1 );
		}
	}
	uint32_t t = 0;
	for ( auto _ : state ) {
		t += 100;
		g_ObjectManager.Update( t );
	}
	state.counters["live"] = static_cast<double>( g_ObjectManager.GetLiveCount() );
	g_ObjectManager.Kill();
	ClearObjectTypes();
	g_ObjectHandlePools.Kill();
}
BENCHMARK( BM_ObjectManagerUpdate )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// 20 growing epicentres on a 256 x 256-cell terrain of cell 2.
void BM_CorruptionUpdate( benchmark::State &state ) {
	Q_Terrain terrain;
	terrain.CreateVertices( 2.0f, 512.0f, 512.0f );
	g_CorruptionServices = {};
	g_CorruptionSystem.Init( &terrain );
	for ( int32_t i = 0; i < 20; i++ ) {
		g_CorruptionSystem.AddEpicenter( 30.0f + 22.0f * static_cast<float>( i ), 40.0f + 18.0f * static_cast<float>( i % 5 ), false, 0 );
	}
	uint32_t t = 0;
	for ( auto _ : state ) {
		// Runs 100, 200, up to 9000 and then starts again at 100, a cycle of 90 updates.
		t = t + 100 > 9000 ? 100 : t + 100; // stays growing
		g_CorruptionSystem.Update( t );
	}
	uint32_t growing = 0;
	// Epicentres are numbered from 1 here, so the loop runs 1 to 20 and not 0 to 19.
	for ( uint32_t n = 1; n <= 20; n++ ) {
		growing += g_CorruptionSystem.GetEpicenter( n ).state == CorruptionEpicenter::GROWING ? 1u : 0u;
	}
	state.counters["growing"] = static_cast<double>( growing );
	// Cleared while terrain, whose address Init was given, is still in scope.
	g_CorruptionSystem.Clear();
}
BENCHMARK( BM_CorruptionUpdate )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
