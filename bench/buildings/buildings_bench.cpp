#include <benchmark/benchmark.h>

#include "base/Q_SinTable.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/DatLoader.h"

namespace {

// One present building type of 1000 hit points and armour 10, held in memory.
class TypeTable {
public:
	TypeTable() {
		for ( int32_t t = 0; t < 42; t++ ) {
			BuildingTypeRecord &r = types[t];
			r.id = static_cast<uint32_t>( t );
			r.field27 = r.field28 = r.field29 = r.field36 = r.field50 = r.field94 = -1;
		}
		types[0].present = 1;
		types[0].field5 = 1;
		types[0].field7 = 1000;
		types[0].field15 = 20;
		types[0].field26 = 10.0f;
		types[0].field41 = 8;
		saved = g_DatabaseTables[25];
		savedLength = g_DatabaseTableLengths[25];
		g_DatabaseTables[25] = types;
		g_DatabaseTableLengths[25] = 42;
		BuildSinCosTables();
		g_BuildingManager.Init();
	}
	~TypeTable() {
		g_BuildingManager.Kill();
		g_DatabaseTables[25] = saved;
		g_DatabaseTableLengths[25] = savedLength;
	}

private:
	BuildingTypeRecord types[42] = {};
	DatabaseRecord	  *saved;
	uint32_t		   savedLength;
};

} // namespace

// Init and Remove of all 500 buildings of the pool.
static void BM_InitAndRemoveFiveHundred( benchmark::State &state ) {
	TypeTable table;
	Building *made[BuildingManager::POOL_SIZE];
	for ( auto _ : state ) {
		for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
			made[i] = g_BuildingManager.CreateBuilding( 0, static_cast<int32_t>( i % 8 ), Q_Vector( static_cast<float>( i % 25 ) * 4.0f, static_cast<float>( i / 25 ) * 4.0f, 0.0f ),
														Q_Quaternion(), 1 );
		}
		for ( Building *b : made ) {
			b->Remove();
		}
	}
	state.SetItemsProcessed( static_cast<int64_t>( state.iterations() ) * BuildingManager::POOL_SIZE );
}
BENCHMARK( BM_InitAndRemoveFiveHundred )->Unit( benchmark::kMillisecond );

// 100000 hits of a 100 ms step on buildings that never fall.
static void BM_ApplyDamageHundredThousand( benchmark::State &state ) {
	TypeTable	   table;
	Building	  *b = g_BuildingManager.CreateBuilding( 0, 0, Q_Vector( 10.0f, 10.0f, 0.0f ), Q_Quaternion(), 1 );
	const Q_Vector hit( 10.0f, 10.0f, 1.0f );
	const Q_Vector dir( 0.0f, 1.0f, 0.0f );
	for ( auto _ : state ) {
		for ( int32_t i = 0; i < 100000; i++ ) {
			b->ApplyDamage( nullptr, 15.0f, 100, hit, dir, -1 );
			if ( b->GetHitPoints() < 100.0f ) {
				b->SetHitPoints( 1000.0f );
			}
		}
	}
	state.SetItemsProcessed( static_cast<int64_t>( state.iterations() ) * 100000 );
}
BENCHMARK( BM_ApplyDamageHundredThousand )->Unit( benchmark::kMillisecond );
