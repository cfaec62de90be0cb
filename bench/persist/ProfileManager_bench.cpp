// Loading the profile list at start-up: a folder of 100 profiles with progress and bindings.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/Q_PathString.h"
#include "persist/ProfileManager.h"
#include "tools/ProfileWriter.h"

namespace {

// LoadAllProfiles takes no folder, so the benchmark writes its files to a temporary one and makes
// that the working directory for the timed loop. Writing the files is outside the timing.
void BM_LoadAllProfiles( benchmark::State &state ) {
	char previous[4096];
	// The working directory belongs to the whole process, so it is kept here and restored at the
	// end for whatever runs next.
	if ( getcwd( previous, sizeof( previous ) ) == nullptr ) {
		state.SkipWithError( "no working directory" );
		return;
	}
	// A writable array, not a pointer to a literal, because mkdtemp replaces the X characters in
	// place.
	char pattern[] = "/tmp/profile_bench_XXXXXX";
	if ( mkdtemp( pattern ) == nullptr ) {
		state.SkipWithError( "no temporary folder" );
		return;
	}
	const std::string dir = pattern;
	std::filesystem::create_directories( dir + "/PlayerProfiles" );
	for ( int i = 0; i < 100; i++ ) {
		ProfileFileContents c;
		// Profile numbers start at 1 but names and files at 0: profile0.svk holds number 1, named
		// Player0.
		c.number = i + 1;
		c.name = ByteSink::Widen( "Player" + std::to_string( i ) );
		c.displayName = c.name;
		c.keys.assign( 242, { 30, 4, 1 } );
		c.missions = ProfileBits::Make( 21, { 1, 2, 3 } );
		c.battleGear = ProfileBits::Make( 60, { 7 } );
		c.unitTypeRecords.assign( 10, { 4, 0, 1, 0, 0, 0, 0, 0 } );
		const std::vector<uint8_t> bytes = WriteProfileFile( c );
		std::ofstream			   out( dir + "/PlayerProfiles/profile" + std::to_string( i ) + ".svk", std::ios::binary );
		out.write( reinterpret_cast<const char *>( bytes.data() ), std::streamsize( bytes.size() ) );
	}
	if ( chdir( dir.c_str() ) != 0 ) {
		state.SkipWithError( "cannot enter the folder" );
		return;
	}
	// Repeated after each change of the working directory, here and on the way back.
	RefreshBaseDirectory();
	for ( auto _ : state ) {
		ProfileManager::LoadAllProfiles();
		benchmark::DoNotOptimize( ProfileManager::GetProfileCount() );
	}
	ProfileManager::Clear();
	if ( chdir( previous ) != 0 ) {
		state.SkipWithError( "cannot go back" );
	}
	RefreshBaseDirectory();
	std::filesystem::remove_all( dir );
}

} // namespace

BENCHMARK( BM_LoadAllProfiles )->Unit( benchmark::kMillisecond );
