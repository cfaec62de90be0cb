// Target search and hidden-unit detection on an open 128 x 128 map: an archer choosing among 100 enemies
// within its search radius, and the detection pass of 50 detectors over 200 hidden units.

#include <benchmark/benchmark.h>

#include <cmath>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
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
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPlacement.h"
#include "units/UnitServices.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

namespace {

constexpr int32_t SOLDIER = 1;
constexpr int32_t ARCHER = 2;
constexpr float	  MAP = 128.0f;

// A flat map with two unit types, two weapons and two human players, built up and torn down with
// the object. It fills the same globals as other worlds of this kind and points some of them at
// its own members, so only one can be alive at a time.
struct CombatWorld {
	PathingTerrain	 terrain;
	BitGrid			 grids[2];
	Regions			 regions[2];
	UnitTypeRecord	 types[80] = {};
	WeaponTypeRecord weapons[2];
	DatabaseRecord	*savedTypes = nullptr;
	uint32_t		 savedTypeCount = 0;
	DatabaseRecord	*savedWeapons = nullptr;
	uint32_t		 savedWeaponCount = 0;

	CombatWorld() {
		BuildSinCosTables();
		HeightGridForm grid;
		grid.columns = grid.rows = static_cast<uint32_t>( MAP );
		grid.cellSize = 1.0f;
		// Heights belong to cell corners and water to cells, so a 128 x 128 map needs 129 x 129 =
		// 16641 heights but 16384 water entries. All of them are zero, which makes the ground flat
		// and dry.
		grid.heights.assign( static_cast<size_t>( grid.columns + 1 ) * ( grid.rows + 1 ), 0.0f );
		grid.water.assign( static_cast<size_t>( grid.columns ) * grid.rows, 0 );
		const PathingSettings settings;
		terrain = PathingTerrain::Make( grid.columns, grid.rows, grid.cellSize );
		g_PathingTerrain = &terrain;
		ClearPathingLevel();
		for ( int32_t c = 0; c < 2; c++ ) {
			PathingCategoryData data;
			BuildPathingCategory( grid, settings.categories[c], settings.roadblocks, data );
			ByteSink sink;
			WriteBitGrid( sink, grid.columns, grid.rows, data.bits );
			WriteRegions( sink, data.regions );
			Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
			regions[c].SetTerrain( &terrain );
			// Grid and regions share one reader and must be read in the order they were written
			// above.
			grids[c].Read( reader, grid.columns, grid.rows );
			regions[c].Load( reader );
			PathingLevelCategory category;
			// Here the settings decide whether a category is in use; both are registered either
			// way.
			category.enabled = settings.categories[c].enabled;
			category.grid = &grids[c];
			category.regions = &regions[c];
			SetPathingLevelCategory( c, category );
		}
		g_GameClock.Start( 0, 100, false );
		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		g_StaticObstacleManager.Init();
		GameInit_Pathing();
		SetUpSpatialIndexes( terrain.worldWidth, terrain.worldHeight );
		InitPlacementQueries();
		for ( int32_t t = 0; t < 80; t++ ) {
			UnitTypeRecord &r = types[t];
			// Two of the 80 rows are present. The archer row differs from the soldier row only in
			// field51, which is 1 and not -1.
			r.present = t == SOLDIER || t == ARCHER ? 1 : 0;
			r.field40 = 100;
			r.field13 = 10.0f;
			r.field6 = 0;
			r.field7 = r.field17 = -1;
			r.field27 = r.field28 = r.field29 = r.field30 = -1;
			r.field44 = -1;
			r.field50 = 0;
			r.field51 = t == ARCHER ? 1 : -1;
			r.field71 = -1;
			r.field93 = 2.0f;
			r.field111 = 30.0f;
		}
		weapons[0].present = 1;
		weapons[0].field20 = 0.0f;
		weapons[0].field21 = 1.5f;
		weapons[1].id = 1;
		weapons[1].present = 1;
		weapons[1].field20 = 3.0f;
		weapons[1].field21 = 14.0f;
		// Both global tables are about to point at members of this object, so the old pointers and
		// lengths are kept for the destructor.
		savedTypes = g_DatabaseTables[24];
		savedTypeCount = g_DatabaseTableLengths[24];
		savedWeapons = g_DatabaseTables[29];
		savedWeaponCount = g_DatabaseTableLengths[29];
		g_DatabaseTables[24] = types;
		g_DatabaseTableLengths[24] = 80;
		g_DatabaseTables[29] = weapons;
		g_DatabaseTableLengths[29] = 2;
		g_UnitServices = {};
		ReseedGameRandom( 1 );
		g_UnitManager.Init();
		InstallUnitPlacementServices();
		g_GameOptions.gameType = 3;
		// The two slots are filled in before the player manager is initialised, so they are
		// already marked as taking part when Init runs.
		for ( int32_t s : { 0, 1 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
		}
		g_PlayerManager.Init( 0 );
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		// Goes through all four ordered pairs of players 0 and 1, because the setting is made from
		// one player toward another and each direction needs its own call.
		for ( int32_t a : { 0, 1 } ) {
			for ( int32_t b : { 0, 1 } ) {
				g_PlayerManager.GetPlayer( a )->SetNeutralOff( b );
			}
		}
		// The players are added only when Init left the list empty, so neither can end up in it
		// twice.
		if ( g_PlayerManager.GetListedCount() == 0 ) {
			g_PlayerManager.AddToPlayerList( 0 );
			g_PlayerManager.AddToPlayerList( 1 );
		}
	}
	~CombatWorld() {
		// Players and setup are undone first, then the units, and only then the tables and the
		// pathing managers beneath them. Game type and slots are global too and would otherwise
		// carry over into the next benchmark.
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		RemoveUnitPlacementServices();
		g_UnitManager.Kill();
		g_UnitServices = {};
		g_DatabaseTables[24] = savedTypes;
		g_DatabaseTableLengths[24] = savedTypeCount;
		g_DatabaseTables[29] = savedWeapons;
		g_DatabaseTableLengths[29] = savedWeaponCount;
		ShutdownPlacementQueries();
		ReleaseSpatialIndexes();
		GameReset_Pathing();
		DeletePathManagerAndGraphs();
		g_StaticObstacleManager.Kill();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		ClearPathingLevel();
		g_PathingTerrain = nullptr;
		g_GameClock.Clear();
	}

	// The collision radius and top height are set after creation and replace whatever the unit was
	// created with. Returns null when the manager makes no unit.
	Unit *Spawn( int32_t type, int32_t player, float x, float y ) {
		Q_Matrix m;
		m.SetTranslationXYZ( x, y, 0.0f );
		Unit *u = g_UnitManager.CreateUnit( type, player, m, 1.0f, -1, false );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
			u->scaledTopHeight = 1.5f;
		}
		return u;
	}
};

void BM_FindTargetAmongHundredEnemies( benchmark::State &state ) {
	CombatWorld world;
	Unit	   *archer = world.Spawn( ARCHER, 0, 64.0f, 64.0f );
	for ( int32_t i = 0; i < 100; i++ ) {
		// 0.0628318 is a hundredth of a full turn; times 1.618 it gives about 0.102 radians per
		// enemy, so the hundred wind around the archer about 1.6 times.
		const float a = static_cast<float>( i ) * 0.0628318f * 1.618f;
		// Distances cycle from 5 to 13: enemy 50 has 50 % 9 = 5 and stands 10 away. That lies
		// between the 3.0 and 14.0 set in the second weapon row.
		const float r = 5.0f + static_cast<float>( i % 9 );
		world.Spawn( SOLDIER, 1, 64.0f + r * cosf( a ), 64.0f + r * sinf( a ) );
	}
	uint32_t handle = 0;
	bool	 isBuilding = false;
	bool	 found = true;
	for ( auto _ : state ) {
		// The call stands on the left of && so that it runs on every pass, even after a miss.
		// found stays true only if no search failed.
		found = archer->FindTarget( handle, isBuilding ) && found;
		benchmark::DoNotOptimize( handle );
	}
	state.counters["found"] = found ? 1.0 : 0.0;
}
BENCHMARK( BM_FindTargetAmongHundredEnemies )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_UpdateDetectionFiftyDetectorsTwoHundredHidden( benchmark::State &state ) {
	CombatWorld world;
	for ( int32_t i = 0; i < 50; i++ ) {
		// Ten columns 11 apart and five rows 20 apart spread the detectors over the map: number 49
		// stands at (109, 100).
		Unit *d = world.Spawn( SOLDIER, 0, 10.0f + static_cast<float>( i % 10 ) * 11.0f, 20.0f + static_cast<float>( i / 10 ) * 20.0f );
		d->SetDetectsHiddenByTechnique( true );
	}
	for ( int32_t i = 0; i < 200; i++ ) {
		// Twenty columns 6 apart and ten rows 11 apart, from (4, 8) to (118, 107), so hidden units
		// lie at many different distances from the nearest detector.
		Unit *h = world.Spawn( SOLDIER, 1, 4.0f + static_cast<float>( i % 20 ) * 6.0f, 8.0f + static_cast<float>( i / 20 ) * 11.0f );
		h->SetVisible( false );
	}
	uint32_t detected = 0;
	for ( auto _ : state ) {
		g_UnitManager.UpdateDetection();
	}
	// The count is taken after the timed loop and shows how many units the last pass left detected
	// for player 0, as a check that the pass had real work.
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		detected += u->IsDetectedByPlayer( 0 ) ? 1u : 0u;
	}
	state.counters["detected"] = static_cast<double>( detected );
}
BENCHMARK( BM_UpdateDetectionFiftyDetectorsTwoHundredHidden )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// A hit on a unit among 200 idle allies inside its help radius: the damage and the whole call for help.
void BM_ApplyDamageWithCallForHelpAmongTwoHundredAllies( benchmark::State &state ) {
	CombatWorld world;
	// The world's types array is the live type table, so the change takes effect at once; it is
	// made before any unit is spawned.
	world.types[SOLDIER].field19 = 20;
	// Each unit reports 0 for state, order and suborder, which is what makes the allies idle.
	g_UnitServices.getState = []( const Unit * ) { return 0; };
	g_UnitServices.getOrderType = []( const Unit * ) { return 0; };
	g_UnitServices.getSuborderType = []( const Unit * ) { return 0; };
	// Puts the rules back to their defaults, so nothing set earlier affects the damage.
	g_UnitHealthRules = UnitHealthRules();
	Unit *hit = world.Spawn( SOLDIER, 0, 64.0f, 64.0f );
	for ( int32_t i = 0; i < 200; i++ ) {
		const float a = static_cast<float>( i ) * 0.0628318f * 1.618f;
		// Allies stand 1 to 12 away from the unit that is hit, well under the 20 set in field19.
		const float r = 1.0f + static_cast<float>( i % 12 );
		world.Spawn( SOLDIER, 0, 64.0f + r * cosf( a ), 64.0f + r * sinf( a ) );
	}
	Unit *attacker = world.Spawn( SOLDIER, 1, 70.0f, 64.0f );
	for ( auto _ : state ) {
		// Health is restored before each hit; otherwise the damage would add up and later passes
		// would hit a dying unit.
		hit->health = 100.0f;
		benchmark::DoNotOptimize( hit->ApplyDamage( attacker, 5.0f, 100, -1, true, false ) );
	}
	// Read once after the loop, outside the timing, to show that the call for help was answered.
	state.counters["responders"] = static_cast<double>( GetHelpResponderCount() );
}
BENCHMARK( BM_ApplyDamageWithCallForHelpAmongTwoHundredAllies )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
