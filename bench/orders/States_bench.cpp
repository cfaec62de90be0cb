/*
 * Times UnitState::KnockBack on units standing on real level terrain. SampleLevelUnits builds the
 * sample data in a temporary directory, loads database and level from it, sets up the order system
 * and places the units; the benchmark reads its ready flag before anything else and skips with its
 * message on failure. Each timed pass throws all units, and an untimed pass then puts them back in
 * their starting state. The setup fills global managers, so one such world may exist at a time.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "base/Q_SinTable.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "qz/SourceDir.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"

namespace {

namespace fs = std::filesystem;

// Turns the host path's forward slashes into backslashes, the separator used for the engine's
// paths.
Q_PathString EnginePath( const fs::path &host ) {
	std::string text = host.string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString out;
	out.AssignNarrow( text.c_str() );
	return out;
}

// The sample data set's database and level (terrain and water) with 200 swordsmen in a block near the middle.
class SampleLevelUnits {
public:
	// A failing step stores its reason and returns with ready still false. The object is
	// constructed all the same, so the destructor runs after a partial setup too.
	SampleLevelUnits() {
		// The benchmark function is run several times, and the random suffix gives each world a
		// directory of its own.
		dir = fs::temp_directory_path() / ( "qz_states_bench_" + std::to_string( std::random_device{}() ) );
		std::string error;
		if ( !BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ||
			 !DatLoader::Load( EnginePath( dir / "Database" / "Korvo.tzp" ) ) ) {
			message = "the sample data set: " + error;
			return;
		}
		// Stays null when no archive is of the level kind, which the check before loading reports;
		// if there were several, the last would be used.
		Q_ArchiveHandle levels = nullptr;
		for ( int i = 0; i < SAMPLE_NUM_ARCHIVES; i++ ) {
			if ( std::string( SampleArchiveKind( i ) ) == "Levels" ) {
				levels = OpenArchive( EnginePath( dir / SampleArchivePath( i ) ), false );
			}
		}
		g_TerrainList.Init( nullptr );
		g_WaterList.Init( nullptr, nullptr );
		g_LevelServices.readWaterSurface = ReadLevelWaterSurface;
		g_LevelServices.releaseWaterSurface = ReleaseLevelWaterSurface;
		Q_String name;
		name.AssignNarrow( SAMPLE_LEVEL_NAME );
		Q_File file;
		if ( levels == nullptr || !file.OpenReadFrom( name, levels ) || !g_Level.LoadFromFile( file ) ) {
			message = "Sample.stv did not load";
			return;
		}
		file.Close();
		if ( g_LevelTerrain == nullptr ) {
			message = "Sample.stv has no terrain";
			return;
		}
		BuildSinCosTables();
		ReseedGameRandom( 1 );
		// Cleared before the adapter is installed, so that nothing the adapter registers is wiped.
		g_UnitServices = {};
		g_OrderPool.Create();
		g_SuborderPool.CreateSuborders();
		InstallUnitOrderAdapter();
		g_UnitManager.Init();
		const float cx = g_LevelTerrain->GetWorldWidth() * 0.5f;
		const float cy = g_LevelTerrain->GetWorldHeight() * 0.5f;
		// Ten rows of twenty, one apart, around the middle of the terrain: i = 47 stands at cx -
		// 3, cy - 3 and belongs to player 1. The height is sampled per unit so that each starts on
		// the ground.
		for ( int32_t i = 0; i < 200; i++ ) {
			Q_Matrix	m;
			const float x = cx - 10.0f + static_cast<float>( i % 20 );
			const float y = cy - 5.0f + static_cast<float>( i / 20 );
			m.SetTranslationXYZ( x, y, g_LevelTerrain->GetHeightAt( x, y ) );
			if ( Unit *u = g_UnitManager.CreateUnit( 1, i % 2, m, 1.0f, -1, false ) ) {
				units.push_back( u );
			}
		}
		ready = units.size() == 200;
		if ( !ready ) {
			message = "200 units were not created";
		}
	}
	// Units are removed before the order pools and the level they stand on. The directory goes
	// last, after the archives opened from it are closed, and the error code overload keeps a
	// failed removal from throwing out of the destructor.
	~SampleLevelUnits() {
		g_UnitManager.Kill();
		UninstallUnitOrderAdapter();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
		g_Level.Unload();
		g_TerrainList.Clear();
		g_WaterList.Clear();
		CloseAllArchives();
		DatLoader::Unload();
		ShutdownTextTables();
		InitTextTablePool();
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}

	fs::path			dir;
	std::string			message;
	bool				ready = false;
	std::vector<Unit *> units;
};

} // namespace

// 200 units on the sample level knocked back in one step (strength 8, 45 degrees, each from a point west
// of it); they stand again between iterations.
static void BM_KnockBackTwoHundredSampleLevel( benchmark::State &state ) {
	SampleLevelUnits world;
	if ( !world.ready ) {
		state.SkipWithError( world.message.c_str() );
		return;
	}
	// Copied once before the loop, so every iteration throws each unit from the same point.
	std::vector<Q_Vector> starts;
	for ( Unit *u : world.units ) {
		starts.push_back( u->position );
	}
	int64_t thrown = 0;
	for ( auto _ : state ) {
		for ( size_t i = 0; i < world.units.size(); i++ ) {
			const Q_Vector &p = starts[i];
			thrown += GetUnitState( world.units[i] )->KnockBack( Q_Vector( p.x - 1.0f, p.y - 0.5f, p.z ), 8.0f, 45.0f ) ? 1 : 0;
		}
		state.PauseTiming();
		// State, arc and slide are all reset, so the next pass does not start from units still in
		// flight.
		for ( size_t i = 0; i < world.units.size(); i++ ) {
			GetUnitState( world.units[i] )->EnterState( 0, 0 );
			world.units[i]->ballisticArc.Reset();
			world.units[i]->slideDisplacement.Clear();
		}
		state.ResumeTiming();
	}
	// Averaged over iterations, so 200 means every unit was thrown in every pass; a lower figure
	// shows that some calls were refused and the timing covers less work.
	state.counters["thrown"] = benchmark::Counter( static_cast<double>( thrown ), benchmark::Counter::kAvgIterations );
}
BENCHMARK( BM_KnockBackTwoHundredSampleLevel )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
