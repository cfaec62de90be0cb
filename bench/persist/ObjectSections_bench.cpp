/*
 * Times saving and loading the object and unit sections together through one scratch file. The
 * first call fills the global managers, and later passes work on whatever the previous load
 * restored. The counters are taken after the last pass, so they describe the loaded world and not
 * the one first built.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/persist/SectionBenchFiles.h"
#include "fuzz/UnitSections.h"

namespace {

std::string ObjectSectionPath() {
	return ScratchSectionPath( "qz_object_sections_bench.bin" );
}

// A 256 x 256-cell level with 2500 objects (and so 2500 visual objects) and 1000 units of two players.
void FillObjectWorld() {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	const Q_PathString		  path = EnginePath( ObjectSectionPath() );
	Q_File					  out, in;
	if ( !out.OpenWrite( path ) || !table.Write( out ) || !out.Close() || !in.OpenRead( path ) || !table.Read( in ) ) {
		return;
	}
	in.Close();
	WorldSections::SetUp( table, terrain, 256.0f );
	UnitSections::SetUpUnits();
	for ( int32_t i = 0; i < static_cast<int32_t>( ObjectManager::POOL_SIZE ); i++ ) {
		// Coordinates run from 2 to 251 and the pair repeats every 250 objects: numbers 0 and 250
		// both lie at (2, 2).
		const Q_Vector at( static_cast<float>( 2 + ( i * 37 ) % 250 ), static_cast<float>( 2 + ( i * 91 ) % 250 ), 0.0f );
		g_ObjectManager.CreateObject( 1 + i % 2, 9, at, Q_Quaternion() );
	}
	for ( int32_t i = 0; i < 1000; i++ ) {
		Q_Matrix m;
		// Here the range is 4 to 243 and the pair repeats every 240 units, so several units share
		// a spot.
		m.SetTranslationXYZ( static_cast<float>( 4 + ( i * 13 ) % 240 ), static_cast<float>( 4 + ( i * 7 ) % 240 ), 0.0f );
		// Three types against two players: six units in a row cover every combination, and each
		// player ends with 500.
		g_UnitManager.CreateUnit( 1 + i % 3, i % 2, m, 1.0f, -1, true );
	}
}

} // namespace

// Sections 14 and 15 of a large game written and read back, together.
void BM_ObjectAndUnitSectionsWriteAndRead( benchmark::State &state ) {
	// The comma expression gives the void call a value, so it can initialize a static and run on
	// the first call only.
	static const bool filled = ( FillObjectWorld(), true );
	(void)filled;
	const Q_PathString path = EnginePath( ObjectSectionPath() );
	for ( auto _ : state ) {
		Q_File out;
		if ( !out.OpenWrite( path ) || !UnitSections::Write( out ) || !out.Close() ) {
			state.SkipWithError( "write" );
			return;
		}
		Q_File in;
		if ( !in.OpenRead( path ) || !UnitSections::Read( in ) ) {
			state.SkipWithError( "read" );
			return;
		}
		in.Close();
	}
	state.counters["objects"] = static_cast<double>( g_ObjectManager.GetLiveCount() );
	state.counters["units"] = static_cast<double>( g_UnitManager.GetPlayerUnitCount( 0 ) + g_UnitManager.GetPlayerUnitCount( 1 ) );
}
BENCHMARK( BM_ObjectAndUnitSectionsWriteAndRead )->Unit( benchmark::kMillisecond );
