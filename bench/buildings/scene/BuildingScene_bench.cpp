// The buildings' share of a simulation step in a full scene: the stress level (1000 units, 500 buildings over
// eight players) started through the headless harness, its towers among fighting units, fifty buildings kept
// producing and fifty turned into sites with workers on them, the computer players' stand-in and the generated
// command stream keeping every unit busy (moving, fighting, harvesting, building). Reported per step: the
// building pass with the bone controllers and catapults (limit 2 ms median) and the whole step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_Engine.h"
#include "base/Q_Quaternion.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/ProductionQueue.h"
#include "orders/OrderPool.h"
#include "qz/SourceDir.h"
#include "tools/RunnerCommands.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

static Q_EngineLibraryStarter s_engineLibraryStarter;

namespace {

constexpr uint32_t PRODUCING = 50;
constexpr uint32_t SITES = 50;
constexpr int32_t  TOWER = 3; // the level's towers: the types with a bone controller

// The sample data set with the stress level in its Levels folder, built once for the program.
const std::string &DataSet() {
	static std::string dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_building_scene_" + std::to_string( std::random_device{}() ) ) ).string();
		const std::string content = QZ_SOURCE_DIR "/content";
		std::string		  error;
		std::error_code	  ec;
		if ( !BuildSampleData( content, dir, error ) || ( std::filesystem::create_directories( dir + "/Levels", ec ), ec ) ||
			 !BuildStressLevel( dir + "/Levels", content, StressLevelCounts(), error ) ) {
			std::filesystem::remove_all( dir, ec );
			dir.clear();
		}
	}
	return dir;
}

std::vector<Building *> LiveBuildings() {
	std::vector<Building *> out;
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		out.push_back( b );
	}
	return out;
}

// The owner's two workers nearest to a point.
std::vector<Unit *> NearestWorkers( int32_t owner, const Q_Vector &at ) {
	std::vector<std::pair<float, Unit *>> workers;
	Unit								 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( owner, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( owner, &it ) ) {
		if ( u->GetUnitType() == 0 || u->GetUnitType() == 4 ) {
			const float dx = u->position.x - at.x, dy = u->position.y - at.y;
			workers.push_back( { dx * dx + dy * dy, u } );
		}
	}
	std::stable_sort( workers.begin(), workers.end(), []( const auto &a, const auto &b ) { return a.first < b.first; } );
	std::vector<Unit *> out;
	for ( size_t i = 0; i < workers.size() && i < 2; i++ ) {
		out.push_back( workers[i].second );
	}
	return out;
}

// Fifty complete non-tower buildings become sites with two workers each; fifty others get a production queue.
void SetUpScene( std::vector<Building *> &producers ) {
	std::vector<Building *> others;
	for ( Building *b : LiveBuildings() ) {
		if ( b->GetType() != TOWER && b->IsComplete() ) {
			others.push_back( b );
		}
	}
	uint32_t sites = 0;
	for ( size_t i = 0; i < others.size() && sites < SITES; i += 2 ) {
		Building	  *old = others[i];
		const int32_t  type = old->GetType(), owner = old->GetOwner();
		const Q_Vector where = old->position;
		g_BuildingManager.DeleteBuilding( old );
		others[i] = nullptr;
		Building *site = g_BuildingManager.CreateBuilding( type, owner, where, Q_Quaternion(), Building::STATE_UNDER_CONSTRUCTION );
		if ( site == nullptr ) {
			continue;
		}
		sites++;
		for ( Unit *u : NearestWorkers( owner, where ) ) {
			g_OrderPool.IssueConstructBuilding( u, site, false, true, 1, false );
		}
	}
	for ( Building *b : others ) {
		if ( b != nullptr && producers.size() < PRODUCING ) {
			producers.push_back( b );
		}
	}
}

// Keeps two items in each producer's queue (between steps, outside the timed passes).
void KeepProducing( const std::vector<Building *> &producers ) {
	for ( Building *b : producers ) {
		if ( b->IsComplete() && !b->IsDead() ) {
			const int32_t unitType = b->GetOwner() % 2 == 0 ? 1 : 5;
			while ( b->GetQueueLength() < 2 && b->Enqueue( ProductionQueue::KIND_UNIT, unitType, 0, 0, 0 ) ) {
			}
		}
	}
}

void BM_BuildingStepInScene( benchmark::State &state ) {
	const char	  *stepsText = std::getenv( "QZ_SCENE_STEPS" );
	const uint32_t steps = stepsText != nullptr && std::atoi( stepsText ) > 0 ? static_cast<uint32_t>( std::atoi( stepsText ) ) : 300;
	if ( DataSet().empty() ) {
		state.SkipWithError( "cannot build the data set with the stress level" );
		return;
	}
	for ( auto _ : state ) {
		HeadlessGameOptions o;
		o.dataDir = DataSet();
		o.level = STRESS_LEVEL_NAME;
		o.players = SKIRMISH_LEVEL_PLAYERS;
		o.unitsPerPlayer = 0;
		o.seed = 9;
		o.allComputers = true;
		// The step as the game runs it: the state hash is the harness's check, not part of a step.
		o.stateHashing = false;
		HeadlessGame game;
		std::string	 error;
		if ( !game.Start( o, error ) ) {
			state.SkipWithError( error.c_str() );
			return;
		}
		std::vector<Building *> producers;
		SetUpScene( producers );
		uint32_t turrets = 0, sites = 0;
		for ( Building *b : LiveBuildings() ) {
			turrets += b->HasBoneControllers() ? 1u : 0u;
			sites += b->IsUnderConstruction() ? 1u : 0u;
		}
		const std::vector<RunnerCommand> commands = GenerateRunnerCommands( o.seed, 125, steps );
		game.SetTiming( true );
		std::vector<double> buildingTimes, stepTimes;
		size_t				next = 0;
		for ( uint32_t s = 0; s < steps; s++ ) {
			KeepProducing( producers );
			if ( !game.Step() ) {
				break;
			}
			buildingTimes.push_back( game.GetLastStepTimes().buildings );
			stepTimes.push_back( game.GetLastStepTimes().total );
			for ( ; next < commands.size() && commands[next].step <= game.GetStepNumber(); next++ ) {
				game.WriteCommand( commands[next] );
			}
		}
		if ( buildingTimes.empty() ) {
			state.SkipWithError( "no step ran" );
			return;
		}
		std::sort( buildingTimes.begin(), buildingTimes.end() );
		std::sort( stepTimes.begin(), stepTimes.end() );
		const auto percentile = []( const std::vector<double> &v, size_t p ) { return v[std::min( v.size() - 1, v.size() * p / 100 )] / 1000.0; };
		state.counters["buildings_median_ms"] = percentile( buildingTimes, 50 );
		state.counters["buildings_p99_ms"] = percentile( buildingTimes, 99 );
		state.counters["step_median_ms"] = percentile( stepTimes, 50 );
		state.counters["steps"] = static_cast<double>( stepTimes.size() );
		state.counters["units"] = game.CountUnits();
		state.counters["buildings"] = game.CountBuildings();
		state.counters["turrets"] = turrets;
		state.counters["sites"] = sites;
		state.counters["producing"] = static_cast<double>( producers.size() );
	}
}
BENCHMARK( BM_BuildingStepInScene )->Iterations( 1 )->Unit( benchmark::kSecond );

} // namespace
