// The saved clock (section 4) and turn controller (section 22) at the program's versions: the first byte picks
// the section, the rest is its data. A section that reads is written again and that reads back; the clock's
// second writing is the bytes it read.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/GameClock.h"
#include "app/SavedClassVersions.h"
#include "app/TurnController.h"
#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SectionRoundTrip.h"

namespace {

bool ReadFrom( const uint8_t *data, size_t size, bool clock, uint64_t &consumed ) {
	Q_File file;
	if ( !file.OpenMemory( const_cast<uint8_t *>( data ), static_cast<unsigned int>( size ), false ) ) {
		return false;
	}
	const bool read = clock ? g_GameClock.LoadState( file ) : g_TurnController.LoadState( file );
	return read && file.Tell( &consumed );
}

std::vector<uint8_t> Written( bool clock ) {
	static const std::string  host = FuzzHostPath( "small_section.bin" );
	static const Q_PathString path = FuzzEnginePath( host );
	Q_File					  file;
	if ( !file.OpenWrite( path ) || !( clock ? g_GameClock.SaveState( file ) : g_TurnController.SaveState( file ) ) || !file.Close() ) {
		abort(); // a state that was read can be written
	}
	return FuzzReadFile( host );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	static SavedClassVersions table; // the program's versions, through a written and read table
	static bool				  ready = false;
	if ( !ready ) {
		FuzzLoadClassVersions( table, "small_versions.bin" );
		ready = true;
	}
	g_SavedClassVersions = &table;
	const bool clock = ( data[0] & 1 ) == 0;
	uint64_t   consumed = 0;
	if ( ReadFrom( data + 1, size - 1, clock, consumed ) ) {
		const std::vector<uint8_t> written = Written( clock );
		if ( clock && ( written.size() != consumed || !std::equal( written.begin(), written.end(), data + 1 ) ) ) {
			abort(); // what reads is what is written
		}
		uint64_t again = 0;
		if ( !ReadFrom( written.data(), written.size(), clock, again ) || again != written.size() ) {
			abort();
		}
	}
	g_SavedClassVersions = nullptr;
	g_TurnController.Reset();
	g_TurnController.ForgetLoaded();
	g_GameClock.Clear();
	return 0;
}
