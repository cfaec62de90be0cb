/*
 * Times four world sections going out to one scratch file and coming back. The world is built
 * once, on the first entry into the benchmark, and held in global managers, since Write and Read
 * take only a section number and a file. Each section is written and the file closed before the
 * same path is opened and read. A failed step ends the run with an error instead of a figure.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/persist/SectionBenchFiles.h"
#include "fuzz/WorldSections.h"

namespace {

std::string WorldSectionPath() {
	return ScratchSectionPath( "qz_world_sections_bench.bin" );
}

// A 256 x 256-cell level with three players and nature: 300 epicentres, 600 paths of 12 waypoints, 200
// formations in 100 groups, share settings and reveal circles.
void FillWorldSectionsWorld() {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	// the program's own class versions, as a written table reads them
	const Q_PathString		  path = EnginePath( WorldSectionPath() );
	Q_File					  out, in;
	if ( !out.OpenWrite( path ) || !table.Write( out ) || !out.Close() || !in.OpenRead( path ) || !table.Read( in ) ) {
		return;
	}
	in.Close();
	WorldSections::SetUp( table, terrain, 256.0f );
	for ( int32_t i = 0; i < 300; i++ ) {
		// Both factors are odd, so x and y each run through all 256 values before repeating: i = 7
		// gives (3, 125), and i = 256 is back at (0, 0).
		g_CorruptionSystem.AddEpicenter( static_cast<float>( ( i * 37 ) % 256 ), static_cast<float>( ( i * 91 ) % 256 ), true, 0 );
	}
	for ( int32_t i = 0; i < 600; i++ ) {
		Path *p = g_PathPool.AllocatePath();
		for ( int32_t k = 0; p != nullptr && k < 12; k++ ) {
			p->AppendNewWaypoint( Q_Vector( static_cast<float>( k * 3 ), static_cast<float>( i % 250 ), 0.0f ), WAYPOINT_GROUND );
		}
	}
	FormationPool &pool = g_GroupMove.GetFormationPool();
	for ( uint32_t i = 0; i < 100; i++ ) {
		MoveGroup *g = g_GroupMove.TakeGroup( i + 1 );
		for ( uint32_t k = 0; k < 2; k++ ) {
			// Ids start at 1 and run on across the groups: i = 3 takes 7 and 8.
			Formation	  *f = pool.GetByHandle( pool.TakeById( 2 * i + k + 1 ) );
			const uint32_t members[4] = { 4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3 };
			f->LoadState( *f, members, 4 );
			f->group = g;
			g->AddFormation( f->handle );
		}
	}
	for ( int32_t s = 0; s < 3; s++ ) {
		g_FogOfWar.AddRevealCircle( s, 40.0f * s, 30.0f, 5 );
	}
}

} // namespace

// Sections 5, 8, 9 and 13 of a large game written and read back, together.
void BM_WorldSectionsWriteAndRead( benchmark::State &state ) {
	// The comma turns a void call into an initialiser, so the fill runs once however often the
	// library enters this function.
	static const bool filled = ( FillWorldSectionsWorld(), true );
	(void)filled;
	const Q_PathString path = EnginePath( WorldSectionPath() );
	for ( auto _ : state ) {
		for ( int32_t section : { 5, 8, 9, 13 } ) {
			Q_File out;
			if ( !out.OpenWrite( path ) || !WorldSections::Write( section, out ) || !out.Close() ) {
				state.SkipWithError( "write" );
				return;
			}
			Q_File in;
			if ( !in.OpenRead( path ) || !WorldSections::Read( section, in ) ) {
				state.SkipWithError( "read" );
				return;
			}
			in.Close();
		}
	}
}
BENCHMARK( BM_WorldSectionsWriteAndRead )->Unit( benchmark::kMillisecond );
