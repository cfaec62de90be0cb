// Replay files: opened for playback, then every record read until the end.

#include <array>
#include <vector>

#include "ai/ComputerProfileList.h"
#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "fuzz/FuzzSupport.h"

// Feeds one file through a replay object and profile list that are made once and kept for all
// inputs, so whatever an input leaves behind must be cleared at the end.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const std::string	hostPath = FuzzHostPath( "fuzz.svy" );
	static ComputerProfileList *profiles = new ComputerProfileList;
	static ReplayFile		   *replay = new ReplayFile;
	if ( !FuzzWriteFile( hostPath, data, size ) ) {
		return 0;
	}
	replay->SetProfileList( profiles );
	if ( replay->OpenForPlayback( FuzzEnginePath( hostPath ) ) ) {
		uint8_t	 buffer[ReplayFile::MAX_RECORD_BYTES];
		uint32_t length = 0;
		while ( replay->ReadRecord( buffer, sizeof( buffer ), length ) ) {
			ReplayFile::RecordKind( buffer, length );
			ReplayFile::MarkerSlot( buffer, length );
			FuzzTouch( buffer, length );
		}
		// One more read after the loop has stopped, to try the reader past its end; the result is
		// ignored.
		replay->ReadRecord( buffer, sizeof( buffer ), length );
	}
	// Runs even when opening failed, since the same object opens the next input.
	replay->Finish();
	g_GameSetup.Reset();
	return 0;
}
