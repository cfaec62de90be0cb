/*
 * Times loading the sample level from its archive. The setup builds the sample data in a temporary
 * directory, loads the database, opens the levels archive and readies the terrain and water lists
 * and level readers that Load works with. Everything is taken down again at the end, because each
 * repetition runs the function afresh.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/ResourceArchives.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "qz/SourceDir.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"

namespace {

namespace fs = std::filesystem;

// Turns forward slashes into backslashes, so Database/Korvo.tzp becomes Database\Korvo.tzp.
Q_PathString EnginePath( const fs::path &host ) {
	std::string text = host.string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString out;
	out.AssignNarrow( text.c_str() );
	return out;
}

// Level::Load of the sample level from the levels archive of the built sample data set (the database
// loaded for the pathing categories, the terrain pool ready, no rasterizer); the level unloaded after each.
void BM_LevelLoadSample( benchmark::State &state ) {
	const fs::path dir = fs::temp_directory_path() / ( "qz_level_bench_" + std::to_string( std::random_device{}() ) );
	std::string	   error;
	if ( !BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ||
		 !DatLoader::Load( EnginePath( dir / "Database" / "Korvo.tzp" ) ) ) {
		state.SkipWithError( ( "the sample data set: " + error ).c_str() );
		return;
	}
	for ( int i = 0; i < SAMPLE_NUM_ARCHIVES; i++ ) {
		if ( std::string( SampleArchiveKind( i ) ) == "Levels" ) {
			g_ResourceArchives[ARCHIVE_LEVELS] = OpenArchive( EnginePath( dir / SampleArchivePath( i ) ), false );
		}
	}
	g_TerrainList.Init( nullptr );
	g_WaterList.Init( nullptr, nullptr );
	BindLevelSetUp(); // the regions and water surface readers
	Q_String name;
	name.AssignNarrow( SAMPLE_LEVEL_NAME );
	for ( auto _ : state ) {
		if ( !g_Level.Load( name ) ) {
			state.SkipWithError( "Sample.stv did not load" );
			break;
		}
		// Unloading is untimed but has to happen in each iteration, so that the next Load starts
		// without a level.
		state.PauseTiming();
		g_Level.Unload();
		state.ResumeTiming();
	}
	g_Level.Unload();
	UnbindLevelSetUp();
	g_WaterList.Clear();
	g_TerrainList.Clear();
	// The global handle is cleared before the archives close, so it is not left pointing at a
	// closed one.
	g_ResourceArchives[ARCHIVE_LEVELS] = nullptr;
	CloseAllArchives();
	DatLoader::Unload();
	ShutdownTextTables();
	// Sets the text table pool up again after the shutdown, ready for the next repetition's
	// database load.
	InitTextTablePool();
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}
BENCHMARK( BM_LevelLoadSample )->Unit( benchmark::kMillisecond )->Repetitions( 5 );

} // namespace
