// A saved game opened with OpenSavedGame, then every section read as the game initialisation reads them
// (each section empty but its marker) and the continuation block after them. A refused file must change
// nothing: not the setup, the game type, the counts, the format version or the application state.

#include <cstdlib>
#include <cstring>

#include "app/ApplicationObject.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/SavedClassVersions.h"
#include "fuzz/FuzzSupport.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveFile.h"

namespace {

void EndLoad() {
	g_SaveFile.Close();
	delete g_SavedClassVersions;
	g_SavedClassVersions = nullptr;
	g_LoadingSavedGame = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const std::string  host = FuzzHostPath( "open.sav" );
	static const Q_PathString path = FuzzEnginePath( host );
	if ( !FuzzWriteFile( host, data, size ) ) {
		return 0;
	}
	g_GameSetup.Reset();
	g_GameSetup.levelName.AssignNarrow( "Levels\\Sentinel.lvl" );
	g_GameOptions.gameType = 1;
	g_SaveFormatVersion = 5;
	g_SavedArrayCounts = SavedArrayCounts();
	g_SavedArrayCounts.playerSlots = 7;
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
	if ( !OpenSavedGame( path ) ) {
		const bool unchanged = std::strcmp( g_GameSetup.levelName.GetNarrow(), "Levels\\Sentinel.lvl" ) == 0 &&
							   g_GameOptions.gameType == 1 && g_SaveFormatVersion == 5 &&
							   g_SavedArrayCounts.playerSlots == 7 && g_SavedClassVersions == nullptr &&
							   g_LoadingSavedGame == 0 && g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME;
		if ( !unchanged ) {
			abort();
		}
		return 0;
	}
	if ( g_SavedClassVersions == nullptr || g_SaveFormatVersion < 1 || g_SaveFormatVersion > 5 ||
		 g_SavedArrayCounts.playerSlots < 1 || g_SavedArrayCounts.playerSlots > 32 ||
		 !g_GameSetup.replayToPlay.IsEmpty() || g_GameSetup.sessionMode != 0 ) {
		abort();
	}
	FuzzTouch( g_GameSetup.levelName.GetNarrow(), g_GameSetup.levelName.GetLength() );
	bool sections = true;
	for ( int32_t s = 0; s < NUM_SAVE_SECTIONS && sections; s++ ) {
		sections = LoadSavedGameSection( s );
	}
	if ( sections && g_SaveFormatVersion == 5 ) {
		ReadContinuationBlock( g_SaveFile );
	}
	EndLoad();
	return 0;
}
