/*
 * Times g_BoneControllerPool.Update in a world made of records held in memory. TurretWorld puts
 * its own records into the global database tables, starts the managers and places towers and
 * units; its destructor undoes this. One benchmark lets the controllers keep their targets between
 * steps, the other clears them first. Everything runs through globals, so only one TurretWorld may
 * exist at a time.
 */
#include <benchmark/benchmark.h>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "base/Q_Matrix.h"
#include "base/Q_SinTable.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/DatLoader.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

namespace {

constexpr float WORLD = 512.0f;

// 100 aiming towers of player 0 on a 10 x 10 grid among 1000 units of player 1 spread over the map.
class TurretWorld {
public:
	// Works in a fixed order: records, table installation, spatial indexes, player slots,
	// managers, and last the buildings and units that rely on all of these.
	TurretWorld() {
		for ( int32_t t = 0; t < 42; t++ ) {
			BuildingTypeRecord &r = buildings[t];
			r.id = static_cast<uint32_t>( t );
			r.field27 = r.field28 = r.field29 = r.field36 = r.field50 = r.field94 = -1;
			r.field43 = r.field44 = r.field45 = r.field46 = r.field48 = r.field49 = -1;
		}
		BuildingTypeRecord &tower = buildings[0];
		tower.present = 1;
		tower.field5 = 1;
		tower.field7 = 1000;
		tower.field15 = 20;
		tower.field27 = 1;
		for ( int32_t t = 0; t < 80; t++ ) {
			UnitTypeRecord &r = units[t];
			r.id = static_cast<uint32_t>( t );
			// Only type 1 is marked present, the type with which all the units below are created.
			r.present = t == 1 ? 1 : 0;
			r.field40 = 100;
			r.field6 = r.field7 = r.field17 = -1;
			r.field27 = r.field28 = r.field29 = r.field30 = -1;
			r.field44 = r.field50 = r.field51 = r.field71 = -1;
		}
		weapons[1].id = 1;
		weapons[1].present = 1;
		weapons[1].field20 = 2.0f;
		weapons[1].field21 = 30.0f;
		controllers[1].id = 1;
		controllers[1].present = 1;
		controllers[1].field4 = 1;
		controllers[1].field5 = 4;
		controllers[1].field6 = controllers[1].field7 = controllers[1].field8 = controllers[1].field9 = controllers[1].field10 = 2.0f;
		controllers[1].field11 = 1;
		controllers[1].field12 = 3;
		controllers[1].field13 = 90.0f;
		controllers[1].field14 = 30.0f;
		// Keeps the old entries before Install overwrites them. The destructor walks the same four
		// numbers, so a table added here has to be added there too.
		for ( int t : { 24, 25, 29, 120 } ) {
			saved[t] = g_DatabaseTables[t];
			savedLengths[t] = g_DatabaseTableLengths[t];
		}
		// Install stores a plain pointer, so the global tables point into this object until the
		// destructor restores them. The count has to match the length of the member array.
		Install( 24, units, 80 );
		Install( 25, buildings, 42 );
		Install( 29, weapons, 2 );
		Install( 120, controllers, 2 );

		BuildSinCosTables();
		SetUpSpatialIndexes( WORLD, WORLD );
		g_GameOptions.gameType = 3;
		for ( int32_t s : { 0, 1 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			// Player 0 gets team 0 and player 1 team 1, which puts towers and units on different
			// sides.
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Init( 0 );
		g_UnitServices = {};
		g_UnitManager.Init();
		g_BoneControllerPool.Init();
		g_BuildingManager.Init();
		g_GameClock.Start( 0, 100, false );

		for ( int32_t i = 0; i < 100; i++ ) {
			// Ten columns and ten rows, 48 apart, span 40 to 472 and stay inside the map. Tower 37
			// stands at x = 40 + 7 * 48 = 376 and y = 40 + 3 * 48 = 184.
			const float x = 40.0f + static_cast<float>( i % 10 ) * 48.0f;
			const float y = 40.0f + static_cast<float>( i / 10 ) * 48.0f;
			g_BuildingManager.CreateBuilding( 0, 0, Q_Vector( x, y, 0.0f ), Q_Quaternion(), Building::STATE_COMPLETE );
		}
		uint32_t seed = 12345;
		for ( int32_t i = 0; i < 1000; i++ ) {
			Q_Matrix m;
			m.SetTranslationXYZ( 1.0f, 1.0f, 0.0f );
			Unit *u = g_UnitManager.CreateUnit( 1, 1, m, 1.0f, -1, false );
			if ( u == nullptr ) {
				continue;
			}
			// A fixed seed and wrapping 32-bit arithmetic give the same layout in every run.
			seed = seed * 1664525u + 1013904223u;
			// Takes 16 bits of the seed as a fraction in [0, 1) and maps it to [4, 508), clear of
			// the map's edges: 32768 becomes 0.5 * 504 + 4 = 256.
			const float x = static_cast<float>( seed >> 8 & 0xFFFF ) / 65536.0f * ( WORLD - 8.0f ) + 4.0f;
			seed = seed * 1664525u + 1013904223u;
			const float y = static_cast<float>( seed >> 8 & 0xFFFF ) / 65536.0f * ( WORLD - 8.0f ) + 4.0f;
			u->position.Set( x, y, 0.0f );
			// The position was written directly, so the entry must be refreshed, or the index
			// would still hold the place of creation near (1, 1).
			u->UpdateProximityEntry();
		}
	}
	~TurretWorld() {
		// The managers are shut down while the tables and indexes they were set up with are still
		// in place.
		g_BuildingManager.Kill();
		g_BoneControllerPool.Kill();
		g_UnitManager.Kill();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		ReleaseSpatialIndexes();
		g_GameClock.Clear();
		for ( int t : { 24, 25, 29, 120 } ) {
			// Without this the global tables would point into destroyed members once the benchmark
			// returns.
			g_DatabaseTables[t] = saved[t];
			g_DatabaseTableLengths[t] = savedLengths[t];
		}
	}

private:
	static void Install( int t, DatabaseRecord *rows, uint32_t count ) {
		g_DatabaseTables[t] = rows;
		g_DatabaseTableLengths[t] = count;
	}

	BuildingTypeRecord		 buildings[42] = {};
	UnitTypeRecord			 units[80] = {};
	WeaponTypeRecord		 weapons[2] = {};
	BoneControllerTypeRecord controllers[2] = {};
	DatabaseRecord			*saved[147] = {};
	uint32_t				 savedLengths[147] = {};
};

} // namespace

// One step of the 100 towers' controllers: upkeep, search among the units in range, aim and fire.
static void BM_BoneControllerPoolUpdate( benchmark::State &state ) {
	// Built outside the loop, so setup is not timed; the state of the world carries on from one
	// iteration to the next.
	TurretWorld world;
	uint32_t	now = 0;
	for ( auto _ : state ) {
		now += 100;
		g_BoneControllerPool.Update( now );
	}
	// Shows that the towers did receive controllers; with 0 the loop would have timed an empty
	// pool.
	state.counters["controllers"] = static_cast<double>( g_BoneControllerPool.GetUsedCount() );
}
BENCHMARK( BM_BoneControllerPoolUpdate )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// The same with every target re-chosen each step, the search's whole cost.
static void BM_BoneControllerSearch( benchmark::State &state ) {
	TurretWorld world;
	uint32_t	now = 0;
	for ( auto _ : state ) {
		for ( const auto *n = g_BoneControllerPool.GetUsedList().GetHeadNode(); n != nullptr; n = n->next ) {
			// Only the target is cleared and the list itself stays unchanged, so walking on
			// through next remains valid. This walk is part of the measured time.
			n->data->currentTarget.Clear();
		}
		now += 100;
		g_BoneControllerPool.Update( now );
	}
}
BENCHMARK( BM_BoneControllerSearch )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
