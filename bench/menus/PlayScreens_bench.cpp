// The statistics count-up step over eight rows, and the saved-game listing of a folder of 200 saves filled into
// a list box (the load screens' table).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "menus/SaveFolderList.h"
#include "menus/StatsScreens.h"
#include "ui/Q_ListControl.h"

namespace {

// Times two pieces of the play screens: one step of the statistics count-up, and listing a folder
// of saves into a list box. When CountUpRows returns true the shown values go back to zero, so the
// loop keeps counting instead of idling on finished rows.
void BM_StatsCountUpStep( benchmark::State &state ) {
	StatsScreenRow rows[STATS_ROWS];
	for ( int32_t r = 0; r < STATS_ROWS; r++ ) {
		rows[r].Reset();
		rows[r].reportSlot = r;
		rows[r].score = 10000 + r * 1234;
		rows[r].stats[0] = 500 + r;
		rows[r].stats[1] = 120 + r;
		rows[r].stats[2] = 40 + r;
		rows[r].stats[3] = 300 + r;
	}
	for ( auto _ : state ) {
		if ( CountUpRows( rows, STATS_ROWS, 1.02f ) ) {
			for ( StatsScreenRow &row : rows ) {
				for ( int32_t &v : row.shown ) {
					v = 0;
				}
			}
		}
		benchmark::DoNotOptimize( rows[0].shown[0] );
	}
}
BENCHMARK( BM_StatsCountUpStep );

void BM_FillSavedGameTable( benchmark::State &state ) {
	std::random_device random;
	const auto		   host = std::filesystem::temp_directory_path() / ( "qz_bench_saves_" + std::to_string( random() ) );
	std::filesystem::create_directories( host );
	for ( int i = 0; i < 200; i++ ) {
		// The stream is a temporary, so each file is written and closed by the end of the
		// statement.
		std::ofstream( host / ( "save " + std::to_string( i ) ) ) << i;
	}
	std::string text = host.string();
	for ( char &c : text ) {
		// The folder is handed to the list with backslashes as separators.
		c = c == '/' ? '\\' : c;
	}
	Q_String folder;
	folder.AssignNarrow( text.c_str() );
	SaveFolderList list;
	Q_ListControl  box;
	for ( auto _ : state ) {
		// The folder is read anew each time, so disk access is part of the figure.
		list.List( folder );
		list.Fill( &box );
		benchmark::DoNotOptimize( box.GetItemCount() );
	}
	state.counters["rows"] = static_cast<double>( box.GetItemCount() );
	// With an error code a failed removal does not throw.
	std::error_code ignored;
	std::filesystem::remove_all( host, ignored );
}
BENCHMARK( BM_FillSavedGameTable )->Unit( benchmark::kMillisecond );

} // namespace
