// A whole saved game as the game loads it: opened through OpenSavedGame, sections 4 to 24 read in the game
// initialisation's order through the bound section readers, then the finishing pass with the continuation
// block, in a small world of every saved manager (fuzz/GameFileWorld.h). A refused file changes nothing of the
// setup or the application state. A file that loads whole saves again, that file loads whole too and saves
// the same bytes once more (real time stands still, so the turn controller's real times agree).

#include <cstdlib>
#include <vector>

#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/RealTimeSource.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/GameFileWorld.h"
#include "fuzz/SectionRoundTrip.h"

namespace {

class StillTime : public RealTimeSource {
public:
	uint32_t GetMilliseconds() override { return 5000; }
	void	 Restart() override {}
};

void Prepare() {
	g_GameSetup.sessionMode = 0;
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
}

// Opens and reads the file into a world torn down as between two games; 0 refused by OpenSavedGame, 1 opened but
// stopped at a section or the block, 2 whole.
int32_t Load( const Q_PathString &path ) {
	GameFileWorld::TearDownGame();
	Prepare();
	const int32_t gameType = g_GameOptions.gameType;
	const int32_t format = g_SaveFormatVersion;
	if ( !OpenSavedGame( path ) ) {
		if ( g_SavedClassVersions != nullptr || g_LoadingSavedGame != 0 || g_SaveFile.IsOpen() ||
			 g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME || g_GameOptions.gameType != gameType ||
			 g_SaveFormatVersion != format ) {
			abort(); // a refused file changes nothing
		}
		return 0;
	}
	if ( !GameFileWorld::ReadSections() ) {
		GameFileWorld::AbandonLoad();
		return 1;
	}
	return GameFileWorld::FinishLoad() ? 2 : 1;
}

std::vector<uint8_t> Saved( const std::string &host ) {
	Prepare();
	if ( !SaveGameToFile( FuzzEnginePath( host ), 1.0f ) ) {
		abort(); // a game that loaded saves
	}
	return FuzzReadFile( host );
}

} // namespace

// A whole game is allocated and freed several times per input: the default 256 MB of freed memory held back for
// use-after-free checks would take this process past the 512 MB limit once its corpus is large.
extern "C" const char *__asan_default_options() {
	return "quarantine_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static SavedClassVersions table;
	static Q_Terrain		  terrain;
	static StillTime		  time;
	static bool				  ready = false;
	if ( !ready ) {
		FuzzLoadClassVersions( table, "game_file_versions.bin" );
		GameFileWorld::SetUp( table, terrain );
		g_GameClock.SetTimeSource( &time );
		ready = true;
	}
	static const std::string  host = FuzzHostPath( "game.sav" );
	static const Q_PathString path = FuzzEnginePath( host );
	static const std::string  againHost = FuzzHostPath( "again.sav" );
	static const std::string  thirdHost = FuzzHostPath( "third.sav" );
	if ( !FuzzWriteFile( host, data, size ) || Load( path ) != 2 ) {
		return 0;
	}
	const std::vector<uint8_t> again = Saved( againHost );
	if ( Load( FuzzEnginePath( againHost ) ) != 2 || Saved( thirdHost ) != again ) {
		abort(); // its file loads whole and writes the same bytes
	}
	return 0;
}
