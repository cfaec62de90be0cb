// The computer opponent's costs: the strength tally of a skirmish's units and buildings into eight computer
// players' region maps, one bucket and a full threat pass with clustering of a 640-region map, and an enemy count
// round a start. QZ_AI_BENCH_UNITS and QZ_AI_BENCH_BUILDINGS set the extra units and buildings (880, 500: with the
// level's own units some 930, within the unit pool).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/SpatialQueries.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

uint32_t Env( const char *name, uint32_t fallback ) {
	const char *value = std::getenv( name );
	return value != nullptr ? static_cast<uint32_t>( std::atoi( value ) ) : fallback;
}

const std::string &DataSet() {
	static std::string dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_ai_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( std::string( QZ_SOURCE_DIR ) + "/content", dir, error ) ) {
			std::fprintf( stderr, "ai bench: %s\n", error.c_str() );
			dir.clear();
		}
	}
	return dir;
}

// Eight players on the skirmish level, seven of them computer players, with the units and buildings asked for.
std::unique_ptr<HeadlessGame> StartSkirmish( std::string &error ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	HeadlessGameOptions o;
	o.dataDir = DataSet();
	o.level = SKIRMISH_LEVEL_NAME;
	o.players = 8;
	o.unitsPerPlayer = Env( "QZ_AI_BENCH_UNITS", 880 ) / 8;
	o.buildingsPerPlayer = Env( "QZ_AI_BENCH_BUILDINGS", 500 ) / 8;
	o.stateHashing = false;
	auto game = std::make_unique<HeadlessGame>();
	if ( o.dataDir.empty() || !game->Start( o, error ) || !game->Step() ) {
		return nullptr;
	}
	return game;
}

void BM_StrengthTally( benchmark::State &state ) {
	std::string error;
	auto		game = StartSkirmish( error );
	if ( game == nullptr ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	// an eighth region map: slot 0 joins the computer players for the bench
	g_PlayerManager.GetPlayer( 0 )->computer = true;
	g_ComputerOpponentManager.AddAIPlayer( 0 );
	std::vector<Unit *>		units;
	std::vector<Building *> buildings;
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		if ( !u->IsDeadOrIncapacitated() ) {
			units.push_back( u );
		}
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		buildings.push_back( b );
	}
	for ( auto _ : state ) {
		g_ComputerOpponentManager.BeginTally();
		for ( Unit *u : units ) {
			g_ComputerOpponentManager.TallyUnit( u );
		}
		for ( Building *b : buildings ) {
			g_ComputerOpponentManager.TallyBuilding( b );
		}
	}
	state.counters["units"] = static_cast<double>( units.size() );
	state.counters["buildings"] = static_cast<double>( buildings.size() );
	state.counters["maps"] = static_cast<double>( g_ComputerOpponentManager.GetActiveCount() );
	game->Stop();
}
BENCHMARK( BM_StrengthTally )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_CountEnemyUnitsInRadius( benchmark::State &state ) {
	std::string error;
	auto		game = StartSkirmish( error );
	if ( game == nullptr ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	const Q_Vector at = g_PlayerManager.GetPlayer( 1 )->startPosition;
	uint32_t	   found = 0;
	for ( auto _ : state ) {
		found = CountEnemyUnitsInRadius( 1, at, 20.0f, true );
		benchmark::DoNotOptimize( found );
	}
	state.counters["found"] = static_cast<double>( found );
	state.counters["units"] = static_cast<double>( game->CountUnits() );
	game->Stop();
}
BENCHMARK( BM_CountEnemyUnitsInRadius )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// 640 regions on a grid of 32 x 20, 16 units apart, a few threatened patches: ten buckets of 64.
struct Map640 {
	ComputerPlayer player;
	Map640() {
		std::vector<RegionSeed> seeds( 640 );
		for ( uint32_t i = 0; i < 640; i++ ) {
			seeds[i].id = static_cast<int32_t>( i );
			seeds[i].position = Q_Vector( 16.0f * static_cast<float>( i % 32 ), 16.0f * static_cast<float>( i / 32 ), 0.0f );
			seeds[i].area = 256.0f;
		}
		player.InitWithSeeds( 1, Q_Vector( 0.0f, 0.0f, 0.0f ), seeds, {} );
		for ( uint32_t i = 0; i < 640; i += 7 ) {
			player.GetRegionMap().GetRegion( i )->enemy.attack = 1.0f + static_cast<float>( i % 5 );
		}
	}
};

void BM_RegionMapBucket( benchmark::State &state ) {
	Map640	   m;
	RegionMap &map = m.player.GetRegionMap();
	uint32_t   b = 0;
	for ( auto _ : state ) {
		map.ComputeBucket( b );
		b = ( b + 1 ) % map.GetBucketCount();
	}
}
BENCHMARK( BM_RegionMapBucket )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_RegionMapFullPass( benchmark::State &state ) {
	Map640	   m;
	RegionMap &map = m.player.GetRegionMap();
	for ( auto _ : state ) {
		for ( uint32_t b = 0; b < map.GetBucketCount(); b++ ) {
			map.Update( 0 );
		}
	}
	state.counters["clusters"] = static_cast<double>( map.GetThreatClusters().size() );
}
BENCHMARK( BM_RegionMapFullPass )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
