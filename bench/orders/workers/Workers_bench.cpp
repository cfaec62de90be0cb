// 100 workers of the first player at work on the sample level in the headless game: harvesting at farms,
// mining at the level's mine and by hand at ore veins, and building. The timing is their behaviour step
// (orders and suborders) inside the game's own simulation step; the motion and every other manager run
// untimed around it. A worker whose job ended (a building finished, a vein ran out) is given it again
// between steps, and a finished building is damaged again, so that the work never runs dry.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/ObjectManager.h"


namespace {

constexpr int32_t  WORKER_TYPE = 0;
constexpr int32_t  HALL_TYPE = 0;
constexpr int32_t  FARM_TYPE = 2;
constexpr int32_t  MINE_TYPE = 9;
constexpr int32_t  TOWER_TYPE = 3;
constexpr int32_t  ORE_VEIN_TYPE = 1;
constexpr uint32_t WORKERS = 100;
constexpr uint32_t WARM_UP_STEPS = 20;

enum Job {
	JOB_HARVEST,
	JOB_MINE,
	JOB_DIG,
	JOB_BUILD
};

const std::string &DataSet() {
	static std::string dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_workers_bench_" + std::to_string( std::random_device{}() ) ) ).string();
		std::string error;
		if ( !BuildSampleData( QZ_SOURCE_DIR "/content", dir, error ) ) {
			dir.clear();
		}
	}
	return dir;
}

// The timed part: the behaviour step of the measured units, through the units' own service entry.
std::vector<uint8_t> s_Timed;
double				 s_StepSeconds = 0.0;
void ( *s_ProcessState )( Unit *, uint32_t ) = nullptr;

void TimedProcessState( Unit *unit, uint32_t stepTime ) {
	const uint32_t slot = unit->GetObjectHandle().word & 0xFFFFu;
	if ( slot >= s_Timed.size() || s_Timed[slot] == 0 ) {
		s_ProcessState( unit, stepTime );
		return;
	}
	const auto start = std::chrono::steady_clock::now();
	s_ProcessState( unit, stepTime );
	s_StepSeconds += std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

Building *FirstBuildingOf( int32_t player, int32_t type ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == player && b->GetType() == type ) {
			return b;
		}
	}
	return nullptr;
}

struct Worker {
	Unit	*unit;
	Job		 job;
	uint32_t target; // the building's or the vein's handle
};

struct WorkSite {
	std::vector<Worker>		workers;
	std::vector<Building *> sites; // the buildings under construction, damaged again once finished
};

Unit *CreateWorker( const Q_Vector &at ) {
	Q_Matrix m;
	m.SetTranslationXYZ( at.x, at.y, at.z );
	return g_UnitManager.CreateUnit( WORKER_TYPE, 0, m, 1.0f, -1, false );
}

// Gives the worker its job again when its queue holds only the resting order.
void KeepBusy( const Worker &w ) {
	UnitState *state = GetUnitState( w.unit );
	if ( state == nullptr || state->GetCurrentOrderType() != UNITORDER_IDLE ) {
		return;
	}
	switch ( w.job ) {
		case JOB_HARVEST: g_OrderPool.IssueHarvestBuilding( w.unit, w.target, false, false, ISSUE_REPLACE, false ); break;
		case JOB_MINE: g_OrderPool.IssueMineSuppliesAtBuilding( w.unit, w.target, false, false, ISSUE_REPLACE, false ); break;
		case JOB_DIG: g_OrderPool.IssueMineSupplies( w.unit, w.target, false, false, ISSUE_REPLACE, false ); break;
		case JOB_BUILD: g_OrderPool.IssueConstructBuilding( w.unit, w.target, false, false, ISSUE_REPLACE, false ); break;
	}
}

bool SetUp( WorkSite &site, std::string &error ) {
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	Building *farm = FirstBuildingOf( 0, FARM_TYPE );
	Building *mine = FirstBuildingOf( 0, MINE_TYPE );
	if ( hall == nullptr || farm == nullptr || mine == nullptr ) {
		error = "the sample level's base is missing";
		return false;
	}
	const Q_Vector		  base = hall->position;
	std::vector<uint32_t> farms = { farm->GetHandleWord() };
	for ( int32_t i = 0; i < 2; i++ ) {
		const Q_Vector at( base.x + 24.0f, base.y - 12.0f + 14.0f * static_cast<float>( i ), base.z );
		if ( Building *b = g_BuildingManager.CreateBuilding( FARM_TYPE, 0, at, Q_Quaternion(), Building::STATE_COMPLETE ) ) {
			farms.push_back( b->GetHandleWord() );
		}
	}
	std::vector<uint32_t> veins;
	for ( int32_t i = 0; i < 3; i++ ) {
		const Q_Vector at( base.x - 22.0f, base.y - 14.0f + 10.0f * static_cast<float>( i ), base.z );
		if ( Object *o = g_ObjectManager.CreateObject( ORE_VEIN_TYPE, -1, at, Q_Quaternion() ) ) {
			o->SetContainedResource( 1.0e6f );
			veins.push_back( o->GetHandleWord() );
		}
	}
	for ( int32_t i = 0; i < 3; i++ ) {
		const Q_Vector at( base.x - 8.0f + 12.0f * static_cast<float>( i ), base.y + 24.0f, base.z );
		if ( Building *b = g_BuildingManager.CreateBuilding( TOWER_TYPE, 0, at, Q_Quaternion(), Building::STATE_UNDER_CONSTRUCTION ) ) {
			site.sites.push_back( b );
		}
	}
	if ( veins.empty() || site.sites.empty() ) {
		error = "no ore veins or building sites could be made";
		return false;
	}
	for ( uint32_t i = 0; i < WORKERS; i++ ) {
		const Q_Vector at( base.x - 15.0f + 3.0f * static_cast<float>( i % 10 ), base.y - 24.0f - 3.0f * static_cast<float>( i / 10 ), base.z );
		Unit		  *unit = CreateWorker( at );
		if ( unit == nullptr ) {
			error = "no worker could be made";
			return false;
		}
		Worker w{ unit, JOB_HARVEST, 0 };
		switch ( i % 4 ) {
			case 0: w.target = farms[( i / 4 ) % farms.size()]; break;
			case 1:
				w.job = JOB_MINE;
				w.target = mine->GetHandleWord();
				break;
			case 2:
				w.job = JOB_DIG;
				w.target = veins[( i / 4 ) % veins.size()];
				break;
			default:
				w.job = JOB_BUILD;
				w.target = site.sites[( i / 4 ) % site.sites.size()]->GetHandleWord();
				break;
		}
		site.workers.push_back( w );
		const uint32_t slot = unit->GetObjectHandle().word & 0xFFFFu;
		if ( slot >= s_Timed.size() ) {
			s_Timed.resize( slot + 1, 0 );
		}
		s_Timed[slot] = 1;
		KeepBusy( w );
	}
	return true;
}

// Between steps: finished buildings are damaged to half again and idle workers get their job back.
void Refresh( WorkSite &site ) {
	for ( Building *b : site.sites ) {
		if ( !b->IsReleased() && !b->IsDead() && b->IsComplete() && b->GetHealthFraction() >= 1.0f ) {
			b->SetHitPoints( b->GetMaxHealth() * 0.5f );
		}
	}
	for ( const Worker &w : site.workers ) {
		KeepBusy( w );
	}
}

} // namespace

// One simulation step's order and suborder work of the 100 workers (manual time: only their behaviour step).
static void BM_OrderStepHundredWorkers( benchmark::State &state ) {
	HeadlessGameOptions o;
	o.dataDir = DataSet();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 0;
	o.seed = 5;
	o.aiOff = true;
	HeadlessGame game;
	std::string	 error;
	if ( o.dataDir.empty() || !game.Start( o, error ) ) {
		state.SkipWithError( error.empty() ? "the sample data cannot be built" : error.c_str() );
		return;
	}
	s_Timed.clear();
	WorkSite site;
	if ( !SetUp( site, error ) ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	s_ProcessState = g_UnitServices.processState;
	g_UnitServices.processState = TimedProcessState;
	for ( uint32_t i = 0; i < WARM_UP_STEPS; i++ ) {
		Refresh( site );
		game.Step();
	}
	std::vector<double> samples;
	for ( auto _ : state ) {
		Refresh( site );
		s_StepSeconds = 0.0;
		if ( !game.Step() ) {
			state.SkipWithError( "the game stopped stepping" );
			break;
		}
		state.SetIterationTime( s_StepSeconds );
		samples.push_back( s_StepSeconds );
	}
	g_UnitServices.processState = s_ProcessState;
	if ( !samples.empty() ) {
		std::sort( samples.begin(), samples.end() );
		state.counters["step_median_us"] = samples[samples.size() / 2] * 1.0e6;
		state.counters["step_max_us"] = samples.back() * 1.0e6;
	}
	uint32_t live = 0;
	for ( const Worker &w : site.workers ) {
		live += GetUnitState( w.unit ) != nullptr ? 1u : 0u;
	}
	state.counters["workers"] = static_cast<double>( live );
	game.Stop();
}
BENCHMARK( BM_OrderStepHundredWorkers )->UseManualTime()->Unit( benchmark::kMicrosecond )->Iterations( 600 );
