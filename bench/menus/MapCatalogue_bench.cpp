// The map catalogue's build over 20 multiplayer level files (headers read, previews converted, no device).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/Q_PathString.h"
#include "menus/MapCatalogue.h"
#include "tools/LevelWriter.h"

namespace {

// Times building the map catalogue from level files on disk. Twenty small levels are written to a
// temporary folder that becomes the working directory, and each iteration builds the catalogue and
// clears it again, so both are in the figure. This function takes the place of the preview service
// and returns no texture, which is why no device is needed.
HQTEXTURE NoTexture( const uint32_t *pixels, bool & ) {
	benchmark::DoNotOptimize( pixels[0] );
	return nullptr;
}

void BM_MapCatalogueBuildTwentyLevels( benchmark::State &state ) {
	char pattern[] = "/tmp/catalogue_bench_XXXXXX";
	if ( mkdtemp( pattern ) == nullptr ) {
		state.SkipWithError( "no temporary folder" );
		return;
	}
	const std::string dir = pattern;
	char			  previous[4096] = {};
	if ( getcwd( previous, sizeof( previous ) ) == nullptr || chdir( dir.c_str() ) != 0 ) {
		state.SkipWithError( "cannot enter the folder" );
		return;
	}
	// Must follow the change of directory, so that the level folder is looked for under the new
	// one.
	RefreshBaseDirectory();
	std::filesystem::create_directories( dir + "/Levels/MultiPlayer" );
	for ( int i = 0; i < 20; i++ ) {
		LevelForm f;
		f.name = "Map " + std::to_string( i );
		f.maxPlayers = 2 + i % 7;
		f.modeBits = 0x7;
		// One flat colour per map; the largest value, 19 * 977 = 18563, fits 16 bits.
		f.picture.assign( 128 * 128, static_cast<uint16_t>( i * 977 ) );
		const std::vector<uint8_t> bytes = LevelBytes( f );
		std::ofstream			   out( dir + "/Levels/MultiPlayer/Map" + std::to_string( i ) + ".stv", std::ios::binary );
		out.write( reinterpret_cast<const char *>( bytes.data() ), static_cast<std::streamsize>( bytes.size() ) );
	}
	g_MapCatalogueServices.createPreview = NoTexture;
	for ( auto _ : state ) {
		MapCatalogue::Build();
		benchmark::DoNotOptimize( MapCatalogue::GetCount() );
		MapCatalogue::Clear();
	}
	g_MapCatalogueServices = MapCatalogueServices();
	if ( chdir( previous ) != 0 ) {
		state.SkipWithError( "cannot leave the folder" );
	}
	// Brought back in line with the restored directory before the folder is deleted.
	RefreshBaseDirectory();
	std::filesystem::remove_all( dir );
}
BENCHMARK( BM_MapCatalogueBuildTwentyLevels )->Unit( benchmark::kMillisecond );

} // namespace
