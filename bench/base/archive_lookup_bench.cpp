/*
 * Times path lookups in an archive of 4000 entries, once for each value of the flat argument
 * handed to Open. The archive is written to the temporary directory on first use and reused by
 * later runs in the same process. The query paths are built before the timed loop, so the loop
 * covers little more than FindEntry itself.
 */
#include <benchmark/benchmark.h>

#include "base/Q_Archive.h"
#include "tools/ArchiveWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int ENTRIES = 4000;

std::string EntryPath( int i ) {
	return "Textures\\Set" + std::to_string( i % 40 ) + "\\tex" + std::to_string( i ) + ".tga";
}

// An archive of 4000 small stored entries in 40 directories, written once per process.
const std::string &ArchivePath() {
	static std::string path;
	if ( path.empty() ) {
		ArchiveWriter w;
		const uint8_t data[16] = {};
		for ( int i = 0; i < ENTRIES; i++ ) {
			w.AddEntry( EntryPath( i ), data, sizeof( data ), ARCHIVE_STORED );
		}
		const std::filesystem::path host = std::filesystem::temp_directory_path() / "qz_lookup_bench.ZAR";
		w.Write( host.string() );
		path = host.string();
		for ( char &c : path ) {
			if ( c == '/' ) {
				c = '\\';
			}
		}
	}
	return path;
}

void BM_ArchiveLookup( benchmark::State &state ) {
	const bool	 flat = state.range( 0 ) != 0;
	Q_PathString path;
	path.AssignNarrow( ArchivePath().c_str() );
	Q_Archive archive;
	if ( !archive.Open( path, flat ) ) {
		state.SkipWithError( "archive did not open" );
		return;
	}
	std::vector<Q_PathString> queries( ENTRIES );
	for ( int i = 0; i < ENTRIES; i++ ) {
		// 7919 shares no factor with 4000, so the products modulo 4000 hit each entry exactly
		// once: 0, 3919, 3838 and so on. The largest product, about 31.7 million, fits an int.
		queries[i].AssignNarrow( EntryPath( ( i * 7919 ) % ENTRIES ).c_str() ); // visit in scattered order
	}
	int i = 0;
	for ( auto _ : state ) {
		uint32_t number = 0;
		bool	 found = archive.FindEntry( queries[i], &number );
		benchmark::DoNotOptimize( found );
		benchmark::DoNotOptimize( number );
		i = ( i + 1 ) % ENTRIES;
	}
	state.SetItemsProcessed( state.iterations() );
}

} // namespace

BENCHMARK( BM_ArchiveLookup )->Arg( 0 )->Arg( 1 )->ArgName( "flat" );
