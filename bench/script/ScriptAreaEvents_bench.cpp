// The event pass of one script over 500 records of the building, player and area families that do not hold, in a
// headless game on the sample level filled to 1000 units and 500 buildings.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "base/Q_Engine.h"
#include "base/Q_String.h"
#include "buildings/BuildingManager.h"
#include "qz/SourceDir.h"
#include "script/BattleScriptInterface.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/UnitManagerClass.h"

static Q_EngineLibraryStarter s_areaEventsLibraryStarter;

namespace {

constexpr uint32_t RECORDS = 500;
constexpr uint32_t UNITS = 1000;
constexpr uint32_t BUILDINGS = 500;
constexpr uint32_t SOLDIER = 5;
constexpr uint32_t SUN_TOWER = 3;
// Used as a threshold that the filled map cannot reach: it is far above the 1000 units and 500
// buildings created below.
constexpr uint32_t NEVER = 100000;

struct EventGame {
	std::string			  data;
	HeadlessGame		  game;
	BattleScriptInterface iface;
	bool				  started = false;

	// A failed step returns early with started still false. The object is complete even then, so
	// the destructor runs and removes whatever was written to the data folder.
	EventGame() {
		data = ( std::filesystem::temp_directory_path() / ( "qz_script_area_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", data, error ) ) {
			std::fprintf( stderr, "script area bench: %s\n", error.c_str() );
			return;
		}
		HeadlessGameOptions o;
		o.dataDir = data;
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 0;
		o.seed = 11;
		o.aiOff = true;
		if ( !game.Start( o, error ) || !game.Step() ) {
			std::fprintf( stderr, "script area bench: %s\n", error.c_str() );
			return;
		}
		iface.Init();
		// units in a grid over the open middle of the map, both players; buildings on a wider grid
		for ( uint32_t i = 0; g_UnitManager.GetPlayerUnitCount( 0 ) + g_UnitManager.GetPlayerUnitCount( 1 ) < UNITS && i < 2 * UNITS; i++ ) {
			// The loop counts the units that exist, not the attempts, because a creation may fail;
			// the cap of 2000 attempts ends it if too many do. Attempt 250 goes to player 0 at x =
			// 20 + 2 * 50 = 120, y = 20 + 2 * 2 = 24.
			uint32_t id = 0;
			iface.UnitCreateAtLocation( SOLDIER, i % 2, id, 20.0f + 2.0f * static_cast<float>( i % 100 ), 20.0f + 2.0f * static_cast<float>( i / 100 ), false );
		}
		// The same scheme with 24 buildings to a row: attempt 30 goes to x = 10 + 10 * 6 = 70, y =
		// 10 + 10 * 1 = 20.
		for ( uint32_t i = 0; g_BuildingManager.CountLive() < BUILDINGS && i < 2 * BUILDINGS; i++ ) {
			iface.BuildingCreateBuilding( SUN_TOWER, i % 2, 10.0f + 10.0f * static_cast<float>( i % 24 ), 10.0f + 10.0f * static_cast<float>( i / 24 ), 0.0f, true );
		}
		Q_String name;
		name.AssignNarrow( "WaveSpawn" );
		const unsigned int spawn = iface.GetMapWaypointID( name );
		unsigned int	   building = 0xFFFFFFFFu;
		iface.BuildingGetFirstBuildingOfType( 0, static_cast<int>( SUN_TOWER ), building );
		for ( uint32_t i = 0; i < RECORDS; i++ ) {
			// Ten kinds in turn make 50 records of each. Inside a case i % 2 is constant, since i
			// and its last digit have the same parity: cases 0, 4 and 6 pass 0, cases 1, 5 and the
			// default pass 1.
			switch ( i % 10 ) {
				case 0: iface.RegisterNumUnitsNearWaypoint( NEVER, i % 2, spawn, 20.0f ); break;
				case 1: iface.RegisterNumBuildingsNearWaypoint( NEVER, i % 2, spawn, 30.0f, BSE_GREATER_EQUAL, 0 ); break;
				case 2: iface.RegisterUnitTypeNearWaypoint( SOLDIER, NEVER, spawn, 20 ); break;
				case 3: iface.RegisterPlayerNearWaypoint( 5, spawn, 20 ); break;
				case 4: iface.RegisterNumUnitsOnSide( i % 2, NEVER, 0, BSE_GREATER_EQUAL, -1 ); break;
				case 5: iface.RegisterNumBuildingsBuilt( i % 2, NEVER, -1 ); break;
				case 6: iface.RegisterFoodCollected( i % 2, NEVER ); break;
				case 7: iface.RegisterBuildingHealthAbove( building, NEVER ); break;
				case 8: iface.RegisterBuildingFireAboveValue( building, 1.0e9f ); break;
				default: iface.RegisterBuildingPlacement( i % 2, SUN_TOWER ); break;
			}
		}
		// One registration that adds no record is enough to skip the benchmark, so a run never
		// times a shorter list unnoticed.
		started = iface.GetEvents().size() == RECORDS;
	}
	// The game is stopped before its data folder is deleted. The error code overload keeps a
	// failed removal from throwing a filesystem error out of the destructor.
	~EventGame() {
		game.Stop();
		std::error_code ignored;
		std::filesystem::remove_all( data, ignored );
	}
};

// The records must all stay: none of them holds.
void BM_EventPassOverAreaBuildingAndPlayerRecordsThatDoNotHold( benchmark::State &state ) {
	EventGame g;
	if ( !g.started ) {
		state.SkipWithError( "the game did not start" );
		return;
	}
	for ( auto _ : state ) {
		g.iface.Update();
	}
	// Read after the loop, so a value below 500 shows that records left during the run and the
	// later passes were shorter. The unit and building counts likewise show how far the filling
	// got.
	state.counters["records"] = static_cast<double>( g.iface.GetEvents().size() );
	state.counters["units"] = static_cast<double>( g_UnitManager.GetPlayerUnitCount( 0 ) + g_UnitManager.GetPlayerUnitCount( 1 ) );
	state.counters["buildings"] = static_cast<double>( g_BuildingManager.CountLive() );
}
BENCHMARK( BM_EventPassOverAreaBuildingAndPlayerRecordsThatDoNotHold )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
