// The computer opponent's costs: the strength tally of a skirmish's units and buildings into eight computer
// players' region maps, one bucket and a full threat pass with clustering of a 640-region map, and an enemy count
// round a start, one computer player's think (median and 99th percentile), the war-party manager's update of 16
// launched parties, its building site search beside its
// crowded base and its build schedule of its buildings. QZ_AI_BENCH_UNITS and QZ_AI_BENCH_BUILDINGS set the extra units and buildings (880, 500: with the
// level's own units some 930, within the unit pool).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/SpatialQueries.h"
#include "ai/warparty/WarParty.h"
#include "ai/warparty/WarPartyManager.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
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

// One think after another of the player of slot 1, the game clock standing; per-think times as counters.
void BM_ComputerThink( benchmark::State &state ) {
	std::string		error;
	auto			game = StartSkirmish( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	if ( player == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no computer player in slot 1" );
		return;
	}
	std::vector<double> times;
	uint32_t			now = 1000;
	for ( auto _ : state ) {
		const auto start = std::chrono::steady_clock::now();
		player->Update( now );
		times.push_back( std::chrono::duration<double, std::micro>( std::chrono::steady_clock::now() - start ).count() );
		now += 400;
	}
	std::sort( times.begin(), times.end() );
	state.counters["median_us"] = times[times.size() / 2];
	state.counters["p99_us"] = times[std::min( times.size() - 1, times.size() * 99 / 100 )];
	state.counters["buildings"] = static_cast<double>( g_BuildingManager.GetPlayerBuildingCount( 1 ) );
	game->Stop();
}
BENCHMARK( BM_ComputerThink )->Unit( benchmark::kMicrosecond )->Iterations( 200 );

// The war-party manager of slot 1 with 16 launched parties of 12 members each, half of them converging on a point
// and half attacking in an area round the first enemy start (median and 99th percentile of an update).
void BM_WarPartyManagerUpdate( benchmark::State &state ) {
	std::string		error;
	auto			game = StartSkirmish( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	if ( player == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no computer player in slot 1" );
		return;
	}
	WarPartyManager &manager = player->GetWarParties();
	manager.ReleaseAll();
	// slot 1 holds some 110 units: the other computer players' units fill the parties up to 192 members
	std::vector<Unit *> units;
	for ( int32_t slot = 1; slot < 8; slot++ ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			if ( !u->IsDeadOrIncapacitated() && !u->IsWorkerType() ) {
				units.push_back( u );
			}
		}
	}
	if ( units.size() < WarPartyManager::NUM_WAR_PARTIES * 12 ) {
		state.SkipWithError( "too few units for 16 parties of 12" );
		return;
	}
	const Q_Vector target = g_PlayerManager.GetPlayer( 0 )->startPosition;
	size_t		   next = 0;
	for ( uint32_t i = 0; i < WarPartyManager::NUM_WAR_PARTIES; i++ ) {
		WarParty *party = manager.CreateWarParty();
		if ( party == nullptr ) {
			break;
		}
		for ( int m = 0; m < 12; m++ ) {
			party->AddUnit( *units[next++] );
		}
		party->Launch( true );
		if ( i % 2 == 0 ) {
			IssueWarPartyConverge( *party, target, false, false, WP_MODE_REPLACE, false );
		} else {
			IssueWarPartyAttackWithFocus( *party, target, 30.0f, false, false, WP_MODE_REPLACE, false );
		}
	}
	std::vector<double> times;
	uint32_t			now = 1000;
	for ( auto _ : state ) {
		const auto start = std::chrono::steady_clock::now();
		manager.Update( now );
		times.push_back( std::chrono::duration<double, std::micro>( std::chrono::steady_clock::now() - start ).count() );
		now += 400;
	}
	std::sort( times.begin(), times.end() );
	state.counters["median_us"] = times[times.size() / 2];
	state.counters["p99_us"] = times[std::min( times.size() - 1, times.size() * 99 / 100 )];
	state.counters["parties"] = static_cast<double>( manager.GetActiveList().size() );
	game->Stop();
}
BENCHMARK( BM_WarPartyManagerUpdate )->Unit( benchmark::kMicrosecond )->Iterations( 200 );

// The site search of a barracks-class request at the base of slot 1, ringed by its own buildings.
void BM_BuildSiteSearch( benchmark::State &state ) {
	std::string		error;
	auto			game = StartSkirmish( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	if ( player == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no computer player in slot 1" );
		return;
	}
	const int32_t	 side = g_PlayerManager.GetPlayer( 1 )->side;
	const int32_t	 type = side == 2 ? 5 : 6;
	AIBuildPlanner	&planner = player->GetBuildPlanner();
	PlacementRequest request;
	float			 h = 0.0f;
	const Q_Vector	 base = g_PlayerManager.GetPlayer( 1 )->startPosition;
	if ( !planner.MakeSiteRequest( type, base, request, h ) ) {
		state.SkipWithError( "the type has no footprint" );
		return;
	}
	uint32_t found = 0;
	for ( auto _ : state ) {
		Q_Vector at;
		float	 rotation = 0.0f;
		GetComputerWorld().BeginThink();
		found += planner.FindSite( type, -1, request, AIBuildPlanner::MAIN_RADIUS_SQUARED, h, at, rotation ) ? 1u : 0u;
	}
	state.counters["found"] = static_cast<double>( found ) / static_cast<double>( state.iterations() );
	state.counters["buildings"] = static_cast<double>( g_BuildingManager.GetPlayerBuildingCount( 1 ) );
	game->Stop();
}
BENCHMARK( BM_BuildSiteSearch )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_ScheduleExistingBuildings( benchmark::State &state ) {
	std::string		error;
	auto			game = StartSkirmish( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	if ( player == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no computer player in slot 1" );
		return;
	}
	BuildSchedule schedule;
	for ( auto _ : state ) {
		GetComputerWorld().BeginThink();
		player->GetBuildPlanner().ScheduleExistingBuildings( schedule );
		benchmark::DoNotOptimize( schedule.data() );
	}
	state.counters["entries"] = static_cast<double>( schedule.size() );
	state.counters["buildings"] = static_cast<double>( g_BuildingManager.GetPlayerBuildingCount( 1 ) );
	game->Stop();
}
BENCHMARK( BM_ScheduleExistingBuildings )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// The economy's costs on the skirmish level with two players, slot 1 a computer player of the second side:
// a kind-0 party's composition, one ore gatherer's assignment, the worker split and one base-manager think (its
// update and the worker rebalance). QZ_AI_BENCH_ECONOMY_UNITS sets slot 1's extra units (480: some 120 workers).
std::unique_ptr<HeadlessGame> StartEconomy( std::string &error ) {
	if ( !IsEngineLibraryStarted() ) {
		StartEngineLibrary();
	}
	HeadlessGameOptions o;
	o.dataDir = DataSet();
	o.level = SKIRMISH_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = Env( "QZ_AI_BENCH_ECONOMY_UNITS", 480 );
	o.stateHashing = false;
	auto game = std::make_unique<HeadlessGame>();
	if ( o.dataDir.empty() || !game->Start( o, error ) ) {
		return nullptr;
	}
	// a few thinks: the base is located, the targets set and the workers at their jobs
	for ( int i = 0; i < 200; i++ ) {
		if ( !game->Step() ) {
			error = "the game stopped";
			return nullptr;
		}
	}
	return game;
}

uint32_t CountOreSources() {
	uint32_t n = 0;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		n += o->IsOreSource() && !o->IsDead() ? 1u : 0u;
	}
	return n;
}

void BM_PlanComposition( benchmark::State &state ) {
	std::string		error;
	auto			game = StartEconomy( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	if ( player == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no computer player in slot 1" );
		return;
	}
	WarPartyManager &manager = player->GetWarParties();
	manager.ReleaseAll();
	g_PlayerManager.GetPlayer( 1 )->populationCapacity = g_PlayerManager.GetPlayer( 1 )->populationUsed + 200;
	size_t requests = 0;
	for ( auto _ : state ) {
		WarParty *party = manager.CreateWarParty();
		if ( party == nullptr ) {
			state.SkipWithError( "no free party" );
			break;
		}
		WarPartyMission m;
		m.kind = 0;
		party->SetMission( m );
		int32_t food = 0, ore = 0;
		manager.PlanComposition( *party, 100000, 100000, 600000, food, ore );
		requests += party->GetRequests().size();
		manager.ReleaseWarParty( *party );
	}
	state.counters["requests"] = static_cast<double>( requests ) / static_cast<double>( std::max<int64_t>( 1, state.iterations() ) );
	game->Stop();
}
BENCHMARK( BM_PlanComposition )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_AssignOreGatherer( benchmark::State &state ) {
	std::string		error;
	auto			game = StartEconomy( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	Unit		   *worker = player != nullptr ? player->GetBaseManager().GetFirstWorker() : nullptr;
	if ( worker == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no worker of slot 1" );
		return;
	}
	uint32_t assigned = 0;
	for ( auto _ : state ) {
		assigned += player->GetBaseManager().AssignOreGatherer( worker ) ? 1u : 0u;
	}
	state.counters["assigned"] = static_cast<double>( assigned ) / static_cast<double>( std::max<int64_t>( 1, state.iterations() ) );
	state.counters["ore_objects"] = static_cast<double>( CountOreSources() );
	game->Stop();
}
BENCHMARK( BM_AssignOreGatherer )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

void BM_PlanWorkerSplit( benchmark::State &state ) {
	std::string		error;
	auto			game = StartEconomy( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	if ( player == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no computer player in slot 1" );
		return;
	}
	float ore = 0.0f, food = 0.0f;
	for ( auto _ : state ) {
		player->GetBaseManager().PlanWorkerSplit( 300, 1.0f, 1.0f, &ore, &food );
		benchmark::DoNotOptimize( ore );
	}
	state.counters["ore_target"] = static_cast<double>( player->GetBaseManager().GetOreTarget() );
	state.counters["food_target"] = static_cast<double>( player->GetBaseManager().GetFoodTarget() );
	game->Stop();
}
BENCHMARK( BM_PlanWorkerSplit )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

// The base manager's part of a think: its update (needs, available workers, warpost units), then the rebalance.
void BM_BaseManagerThink( benchmark::State &state ) {
	std::string		error;
	auto			game = StartEconomy( error );
	ComputerPlayer *player = game != nullptr ? g_ComputerOpponentManager.FindAIPlayer( 1 ) : nullptr;
	if ( player == nullptr ) {
		state.SkipWithError( game == nullptr ? error.c_str() : "no computer player in slot 1" );
		return;
	}
	AIBaseManager &base = player->GetBaseManager();
	uint32_t	   now = 1000;
	for ( auto _ : state ) {
		GetComputerWorld().BeginThink();
		base.Update( now );
		base.RebalanceWorkers();
		now += 400;
	}
	state.counters["workers"] = static_cast<double>( base.CountWorkers() );
	game->Stop();
}
BENCHMARK( BM_BaseManagerThink )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );

} // namespace
