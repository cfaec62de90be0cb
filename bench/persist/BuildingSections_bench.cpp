/*
 * Times a write and a read of the building sections through one scratch file. The world is built
 * once, on the first call, and stays in the global managers for the calls that follow. Each pass
 * saves those managers and then loads the file back into them, so a later pass saves what the
 * previous load left behind. The counters are read after the last pass and show the state after
 * that load.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/persist/SectionBenchFiles.h"
#include "fuzz/BuildingSections.h"

namespace {

std::string BuildingSectionPath() {
	return ScratchSectionPath( "qz_building_sections_bench.bin" );
}

// 490 towers (two weapons each: 980 weapons) and 10 catapults of two players, each with its image (500 visual
// buildings), 500 placement previews, 200 timed events of both pools. The small world's powers have no effect or
// gear rows, so sections 12 holds events alone.
bool FillBuildingWorld() {
	// Static, so both objects outlive this call; the sections are still written and read after it
	// returns.
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	const Q_PathString		  path = EnginePath( BuildingSectionPath() );
	Q_File					  out, in;
	// The version table makes its own trip through the scratch file before SetUp gets it; the
	// chain stops at the first step that fails.
	if ( !out.OpenWrite( path ) || !table.Write( out ) || !out.Close() || !in.OpenRead( path ) || !table.Read( in ) ) {
		return false;
	}
	in.Close();
	BuildingSections::SetUp( table, terrain );
	BuildingSections::SetUpImages();
	const Q_Quaternion turn;
	for ( int32_t i = 0; i < 500; i++ ) {
		// Buildings 0 to 489 are towers; from 490 on, even numbers are giants and odd ones sieges,
		// five of each.
		const int32_t  type = i < 490 ? BuildingSections::TOWER : ( i % 2 == 0 ? CatapultManager::TYPE_GIANT : CatapultManager::TYPE_SIEGE );
		// Both coordinates stay within 1 to 30 and the pair repeats every 30 buildings: numbers 0
		// and 30 both stand at (1, 1).
		const Q_Vector at( static_cast<float>( 1 + ( i * 7 ) % 30 ), static_cast<float>( 1 + ( i * 13 ) % 30 ), 0.0f );
		if ( g_BuildingManager.CreateBuilding( type, i % 2, at, turn, 1 ) == nullptr ) {
			return false;
		}
	}
	for ( int32_t i = 0; i < static_cast<int32_t>( GhostBuildingManager::POOL_SIZE ); i++ ) {
		const Q_Vector at( static_cast<float>( 1 + ( i * 11 ) % 30 ), static_cast<float>( 1 + ( i * 3 ) % 30 ), 0.0f );
		if ( g_GhostBuildingManager.Create( BuildingSections::TOWER, i % 2, at, turn, i % 2 ) == nullptr ) {
			return false;
		}
	}
	for ( uint32_t i = 0; i < 200; i++ ) {
		// Even numbers add a blast and odd ones a sound, 100 of each, with first arguments from
		// 1000 to 1199, so no two events share one.
		const bool added = i % 2 == 0 ? g_GameEventQueue.AddImpactBlast( 1000 + i, Q_Vector( 3.0f, 4.0f, 0.0f ), 2 ) : g_GameEventQueue.AddSound( 1000 + i, 12, 0.5f );
		if ( !added ) {
			return false;
		}
	}
	return true;
}

} // namespace

// Sections 12 and 16 of a large game written and read back, together.
void BM_PowersAndBuildingSectionsWriteAndRead( benchmark::State &state ) {
	// The initializer runs once per process, so a failed set-up is remembered and reported by
	// later repetitions too, without another try.
	static const bool filled = FillBuildingWorld();
	if ( !filled ) {
		state.SkipWithError( "set-up" );
		return;
	}
	const Q_PathString path = EnginePath( BuildingSectionPath() );
	for ( auto _ : state ) {
		Q_File out;
		// Close is part of the test, so an error that shows only on closing also counts as a
		// failed write.
		if ( !out.OpenWrite( path ) || !BuildingSections::Write( out ) || !out.Close() ) {
			state.SkipWithError( "write" );
			return;
		}
		Q_File in;
		if ( !in.OpenRead( path ) || !BuildingSections::Read( in ) ) {
			state.SkipWithError( "read" );
			return;
		}
		in.Close();
	}
	state.counters["buildings"] = static_cast<double>( g_BuildingManager.CountLive() );
	state.counters["weapons"] = static_cast<double>( g_BoneControllerPool.GetUsedCount() );
	state.counters["previews"] = static_cast<double>( g_GhostBuildingManager.GetUsedCount() );
	state.counters["images"] = static_cast<double>( g_VisualBuildingManager.GetUsedCount() );
}
BENCHMARK( BM_PowersAndBuildingSectionsWriteAndRead )->Unit( benchmark::kMillisecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
