/*
 * Times creating and deleting, damaging and updating buildings through g_BuildingManager. Each
 * benchmark first makes a TypeTable, which points the global building and technique tables at its
 * own records and starts the manager. These globals are shared, so only one TypeTable may be alive
 * at a time and its buildings must not be used after it is gone.
 */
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
		// Only type 0 is marked present, and every CreateBuilding call here asks for it.
		types[0].present = 1;
		types[0].field5 = 1;
		types[0].field7 = 1000;
		types[0].field15 = 20;
		types[0].field26 = 10.0f;
		types[0].field41 = 8;
		types[0].field18 = 1000000000; // construction that never ends while measured
		for ( int32_t t = 0; t < 69; t++ ) {
			techniques[t].id = static_cast<uint32_t>( t );
			techniques[t].field3 = techniques[t].field5 = techniques[t].field41 = -1;
			techniques[t].field39 = techniques[t].field40 = 1.0f;
		}
		// This is the entry that BM_BuildingPassFiveHundred queues in its first 100 buildings.
		techniques[1].present = 1;
		techniques[1].field14 = 1000000000; // research that never ends while measured
		// The old pointer and length are read before they are overwritten, since the destructor
		// needs both to put the table back.
		savedTechniques = g_DatabaseTables[28];
		savedTechniquesLength = g_DatabaseTableLengths[28];
		g_DatabaseTables[28] = techniques;
		g_DatabaseTableLengths[28] = 69;
		saved = g_DatabaseTables[25];
		savedLength = g_DatabaseTableLengths[25];
		g_DatabaseTables[25] = types;
		g_DatabaseTableLengths[25] = 42;
		BuildSinCosTables();
		// Comes after the tables are installed, so the manager starts with these records in view.
		g_BuildingManager.Init();
	}
	~TypeTable() {
		// Has to come before the tables are restored, so that the buildings are taken down with
		// the types they were made from.
		g_BuildingManager.Kill();
		g_DatabaseTables[25] = saved;
		g_DatabaseTableLengths[25] = savedLength;
		g_DatabaseTables[28] = savedTechniques;
		g_DatabaseTableLengths[28] = savedTechniquesLength;
	}

private:
	BuildingTypeRecord	types[42] = {};
	TechniqueTypeRecord techniques[69] = {};
	DatabaseRecord	   *savedTechniques;
	uint32_t			savedTechniquesLength;
	DatabaseRecord	   *saved;
	uint32_t			savedLength;
};

} // namespace

// Init and Remove of all 500 buildings of the pool.
static void BM_InitAndRemoveFiveHundred( benchmark::State &state ) {
	TypeTable table;
	Building *made[BuildingManager::POOL_SIZE];
	for ( auto _ : state ) {
		for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
			// Fills rows of 25 buildings spaced 4 apart and shares them among eight owners:
			// building 30 belongs to owner 6 and stands at (20, 4).
			made[i] = g_BuildingManager.CreateBuilding( 0, static_cast<int32_t>( i % 8 ), Q_Vector( static_cast<float>( i % 25 ) * 4.0f, static_cast<float>( i / 25 ) * 4.0f, 0.0f ),
														Q_Quaternion(), 1 );
		}
		for ( Building *b : made ) {
			// Emptying the pool again is what lets the next iteration create the full number.
			g_BuildingManager.DeleteBuilding( b );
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
			// Checked after every hit. Refilling at 100 rather than near 0 leaves room for the
			// next hit, so the building stays alive and each call takes the path of a living
			// target.
			if ( b->GetHitPoints() < 100.0f ) {
				b->SetHitPoints( 1000.0f );
			}
		}
	}
	// An item is one hit, so the reported rate is hits per second.
	state.SetItemsProcessed( static_cast<int64_t>( state.iterations() ) * 100000 );
}
BENCHMARK( BM_ApplyDamageHundredThousand )->Unit( benchmark::kMillisecond );

// The step's building pass over a full pool: 100 buildings researching, 100 under construction with two
// builders each, 300 idle.
static void BM_BuildingPassFiveHundred( benchmark::State &state ) {
	TypeTable	table;
	// The builder list only counts its entries here: two distinct addresses stand for two builders.
	static char builderTokens[2];
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		// Index 150 becomes a site, while 50 and 250 start complete; of these only 50 gets
		// something to do below.
		const int32_t start = i >= 100 && i < 200 ? Building::STATE_UNDER_CONSTRUCTION : Building::STATE_COMPLETE;
		Building	 *b = g_BuildingManager.CreateBuilding( 0, static_cast<int32_t>( i % 8 ),
															Q_Vector( static_cast<float>( i % 25 ) * 4.0f, static_cast<float>( i / 25 ) * 4.0f, 0.0f ),
															Q_Quaternion(), start );
		if ( i < 100 ) {
			b->Enqueue( 2, 1, 0, 0, 0 );
		} else if ( i < 200 ) {
			// These addresses are not Unit objects, so this setup holds only while nothing in the
			// pass reads through a builder pointer.
			b->AddBuilder( reinterpret_cast<Unit *>( &builderTokens[0] ) );
			b->AddBuilder( reinterpret_cast<Unit *>( &builderTokens[1] ) );
		}
	}
	uint32_t now = 100;
	for ( auto _ : state ) {
		g_BuildingManager.Update( now );
		// Time moves on by one step per pass and is not reset between iterations. The very long
		// construction and research times in TypeTable keep the mix of work the same throughout.
		now += 100;
	}
	state.SetItemsProcessed( static_cast<int64_t>( state.iterations() ) * BuildingManager::POOL_SIZE );
}
BENCHMARK( BM_BuildingPassFiveHundred )->Unit( benchmark::kMicrosecond );
