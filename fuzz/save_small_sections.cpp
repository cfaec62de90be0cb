// The small saved sections at the program's versions: the first byte picks the section (0 the clock, 1 the turn
// controller, 2 the objective tree, 3 the game mouse, 4 the game and script cameras), the rest is its data. A
// section that reads is written again and that reads back; the clock's and the objective tree's second writing
// is the bytes they read, the others' writing is stable from then on.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/GameClock.h"
#include "app/SavedClassVersions.h"
#include "app/TurnController.h"
#include "base/Q_File.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SectionRoundTrip.h"
#include "hud/GameCamera.h"
#include "hud/GameMouse.h"
#include "hud/Objectives.h"
#include "hud/ScriptCamera.h"

namespace {

struct Section {
	bool ( *read )( Q_File &file );
	bool ( *write )( Q_File &file );
	bool exact;	 // writes back the bytes it read
	bool stable; // its second writing is its first
};

const Section SECTIONS[] = {
	{ []( Q_File &f ) { return g_GameClock.LoadState( f ); }, []( Q_File &f ) { return g_GameClock.SaveState( f ); }, true, true },
	{ []( Q_File &f ) { return g_TurnController.LoadState( f ); }, []( Q_File &f ) { return g_TurnController.SaveState( f ); }, false, false }, // real times
	{ []( Q_File &f ) { return g_Objectives.LoadState( f ); }, []( Q_File &f ) { return g_Objectives.SaveState( f ); }, true, true },
	{ []( Q_File &f ) { return g_GameMouse.LoadState( f, GetSavedClassVersion( SAVED_GAME_MOUSE ), nullptr ); },
	  []( Q_File &f ) { return g_GameMouse.SaveState( f ); }, false, true },
	{ []( Q_File &f ) { return g_GameCamera.LoadState( f ) && g_ScriptCamera.LoadState( f ); },
	  []( Q_File &f ) { return g_GameCamera.SaveState( f ) && g_ScriptCamera.SaveState( f ); }, false, true },
};
constexpr uint8_t NUM_SECTIONS = sizeof( SECTIONS ) / sizeof( SECTIONS[0] );

bool ReadFrom( const uint8_t *data, size_t size, const Section &s, uint64_t &consumed ) {
	Q_File file;
	if ( !file.OpenMemory( const_cast<uint8_t *>( data ), static_cast<unsigned int>( size ), false ) ) {
		return false;
	}
	return s.read( file ) && file.Tell( &consumed );
}

std::vector<uint8_t> Written( const Section &s ) {
	static const std::string  host = FuzzHostPath( "small_section.bin" );
	static const Q_PathString path = FuzzEnginePath( host );
	Q_File					  file;
	if ( !file.OpenWrite( path ) || !s.write( file ) || !file.Close() ) {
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
	const Section &s = SECTIONS[data[0] % NUM_SECTIONS];
	uint64_t	   consumed = 0;
	if ( ReadFrom( data + 1, size - 1, s, consumed ) ) {
		const std::vector<uint8_t> written = Written( s );
		if ( s.exact && ( written.size() != consumed || !std::equal( written.begin(), written.end(), data + 1 ) ) ) {
			abort(); // what reads is what is written
		}
		uint64_t again = 0;
		if ( !ReadFrom( written.data(), written.size(), s, again ) || again != written.size() || ( s.stable && Written( s ) != written ) ) {
			abort();
		}
	}
	g_SavedClassVersions = nullptr;
	g_TurnController.Reset();
	g_TurnController.ForgetLoaded();
	g_GameClock.Clear();
	g_Objectives.Reset();
	g_GameMouse.Reset();
	g_GameCamera.Kill();
	g_ScriptCamera.Reset();
	return 0;
}
