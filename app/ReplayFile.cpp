/*
 * Records a game as a stream of length-prefixed records behind a fixed preamble, and reads such a
 * stream back one record at a time. StartRecording and OpenForPlayback handle the preamble in the
 * same order: header, game setup, profile list. WriteRecord and ReadRecord then move the records,
 * and Finish completes the recording or ends the playback. Both modes share the one underlying
 * file, so starting either closes whatever is open. A profile list has to be attached before
 * either can start.
 */
#include "app/ReplayFile.h"

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ReplayProfileList.h"

ReplayFile g_ReplayFile;

// Byte offsets of header words 2 and 6, which Finish seeks to and overwrites. They have to agree
// with the word order in WriteHeader: 2 * 4 = 8 and 6 * 4 = 24.
static constexpr uint32_t kLocalSlotOffset = 8;
static constexpr uint32_t kReservedOffset = 24;

// Stores the word low byte first whatever the host's byte order, so 100 becomes 64 00 00 00 in
// hex. GetU32 is its exact inverse.
static void PutU32( uint8_t *out, uint32_t v ) {
	out[0] = static_cast<uint8_t>( v );
	out[1] = static_cast<uint8_t>( v >> 8 );
	out[2] = static_cast<uint8_t>( v >> 16 );
	out[3] = static_cast<uint8_t>( v >> 24 );
}

static uint32_t GetU32( const uint8_t *in ) {
	// Each byte is widened to unsigned before the shift; a plain int shifted by 24 would run into
	// the sign bit for bytes of 0x80 and above.
	return static_cast<uint32_t>( in[0] ) | ( static_cast<uint32_t>( in[1] ) << 8 ) |
		   ( static_cast<uint32_t>( in[2] ) << 16 ) | ( static_cast<uint32_t>( in[3] ) << 24 );
}

/*
================
ReplayFile::ReplayFile
================
*/
ReplayFile::ReplayFile()
	: reservedWord( 0 ), playing( false ), recording( false ), exhausted( false ), recordedBytes( 0 ),
	  localPlayerSlot( 0 ), profileList( nullptr ) {
}

/*
================
ReplayFile::~ReplayFile
================
*/
ReplayFile::~ReplayFile() {
	// A recording still open at destruction is completed here like one ended by an explicit call.
	Finish();
}

/*
================
ReplayFile::SetProfileList
================
*/
void ReplayFile::SetProfileList( ReplayProfileList *list ) {
	profileList = list;
}

/*
================
ReplayFile::SetLocalPlayerSlot
================
*/
void ReplayFile::SetLocalPlayerSlot( int32_t slot ) {
	localPlayerSlot = slot;
}

/*
================
ReplayFile::CloseAny

A recording closed this way keeps what it holds, without end marker or final header.
================
*/
void ReplayFile::CloseAny() {
	// This goes straight to Close rather than Finish, so the header keeps the slot 0 that
	// StartRecording put there.
	if ( IsOpen() ) {
		Close();
	}
	playing = false;
	recording = false;
	exhausted = false;
}

/*
================
ReplayFile::WriteHeader
================
*/
bool ReplayFile::WriteHeader( int32_t localSlot ) {
	// Seven words make up the 28 bytes. The slot is word 2, and signed values are stored as their
	// 32-bit pattern.
	const uint32_t words[HEADER_BYTES / 4] = { MAGIC, 0, static_cast<uint32_t>( localSlot ), 0xFFFFFFFFu, 0, 0, reservedWord };
	uint8_t		   bytes[HEADER_BYTES];
	for ( uint32_t i = 0; i < HEADER_BYTES / 4; i++ ) {
		PutU32( bytes + i * 4, words[i] );
	}
	return WriteNoFlush( bytes, 1, HEADER_BYTES );
}

/*
================
ReplayFile::StartRecording
================
*/
bool ReplayFile::StartRecording( const Q_String &path ) {
	CloseAny();
	if ( profileList == nullptr ) {
		return false;
	}
	if ( !OpenWrite( path ) ) {
		return false;
	}
	// The slot is only a placeholder here, because Finish writes the real one over it. The three
	// parts run in file order and stop at the first failure.
	if ( !WriteHeader( 0 ) || !g_GameSetup.Write( *this, true ) || !profileList->WriteWithVersion( *this ) ) {
		Close(); // a failed write keeps the previous replay
		return false;
	}
	// Counts record bytes with their length prefixes; the preamble just written is not included.
	recordedBytes = 0;
	recording = true;
	g_GameSetup.recordReplay = 0;
	return true;
}

/*
================
ReplayFile::OpenForPlayback

The setup is read aside and takes effect only when the whole preamble was read.
================
*/
bool ReplayFile::OpenForPlayback( const Q_String &path ) {
	CloseAny();
	if ( profileList == nullptr || !OpenRead( path ) ) {
		return false;
	}
	uint8_t	  header[HEADER_BYTES];
	GameSetup loaded;
	// The temporary setup starts from the current stored fields before the file is read over it.
	loaded.CopyStoredFields( g_GameSetup );
	// The header must be read before its magic is tested, and the profiles come last because they
	// follow the setup in the file. Any failure leaves g_GameSetup as it was.
	if ( !Read( header, 1, HEADER_BYTES ) || GetU32( header ) != MAGIC || !loaded.Read( *this, true ) ||
		 !profileList->ReadWithVersion( *this ) ) {
		Close();
		return false;
	}
	g_GameSetup.CopyStoredFields( loaded );
	g_GameSetup.ResetSession();
	// The slot is kept apart from localPlayerSlot, which belongs to the next recording.
	recordedLocalSlot = static_cast<int32_t>( GetU32( header + kLocalSlotOffset ) );
	g_GameSetup.recordReplay = 0;
	g_GameOptions.gameType = 2;
	playing = true;
	exhausted = false;
	playbackCount++;
	return true;
}

/*
================
ReplayFile::WriteRecord
================
*/
bool ReplayFile::WriteRecord( int32_t, const void *bytes, uint32_t n ) {
	// The size limit matches the one in ReadRecord, so a record accepted here is not refused there
	// for exceeding MAX_RECORD_BYTES. The slot argument is ignored; a marker carries its slot in
	// its own bytes.
	if ( !IsRecording() || n > MAX_RECORD_BYTES || ( n != 0 && bytes == nullptr ) ) {
		return false;
	}
	// The 4 is the length prefix: a player-left marker of 12 bytes adds 16.
	recordedBytes += n + 4;
	uint8_t length[4];
	PutU32( length, n );
	if ( !WriteNoFlush( length, 1, 4 ) ) {
		return false;
	}
	return n == 0 || WriteNoFlush( bytes, 1, n );
}

/*
================
ReplayFile::ReadRecord

A length beyond the buffer, or bytes cut off by the end of the file, end the playback's records.
================
*/
bool ReplayFile::ReadRecord( void *buffer, uint32_t bufferSize, uint32_t &length ) {
	length = 0;
	if ( !IsPlaying() || exhausted || buffer == nullptr ) {
		return false;
	}
	uint8_t word[4];
	if ( !Read( word, 1, 4 ) ) {
		// The flag is sticky. After a failed read or a refused length the file position is no
		// longer known to be at a record boundary, so a further call could take payload bytes for
		// a length.
		exhausted = true;
		return false;
	}
	const uint32_t n = GetU32( word );
	// An empty record returns false without setting exhausted. Its prefix is already consumed, so
	// the next call goes on with the record after it.
	if ( n == 0 ) {
		return false;
	}
	if ( n > MAX_RECORD_BYTES || n > bufferSize ) {
		exhausted = true;
		return false;
	}
	if ( !Read( buffer, 1, n ) ) {
		exhausted = true;
		return false;
	}
	length = n;
	return true;
}

/*
================
ReplayFile::WriteEndMarker
================
*/
bool ReplayFile::WriteEndMarker() {
	uint8_t bytes[8];
	PutU32( bytes, MARKER_WORD );
	PutU32( bytes + 4, MARKER_END );
	// It passes through WriteRecord, so it succeeds only while the recording flag is still set,
	// and it counts toward recordedBytes.
	return WriteRecord( -1, bytes, sizeof( bytes ) );
}

/*
================
ReplayFile::WritePlayerLeftMarker
================
*/
bool ReplayFile::WritePlayerLeftMarker( int32_t slot ) {
	uint8_t bytes[12];
	PutU32( bytes, MARKER_WORD );
	PutU32( bytes + 4, MARKER_PLAYER_LEFT );
	PutU32( bytes + 8, static_cast<uint32_t>( slot ) );
	return WriteRecord( slot, bytes, sizeof( bytes ) );
}

/*
================
ReplayFile::RecordKind

A marker too short to hold its type has kind 0, which playback skips.
================
*/
int32_t ReplayFile::RecordKind( const void *bytes, uint32_t n ) {
	// Works on the record's bytes alone. An 8-byte record { 100, 3 } gives 3, while a message
	// whose first word is 99 gives RECORD_TURN.
	if ( bytes == nullptr || n < 4 ) {
		return RECORD_TURN;
	}
	const uint8_t *b = static_cast<const uint8_t *>( bytes );
	if ( static_cast<int32_t>( GetU32( b ) ) != MARKER_WORD ) {
		return RECORD_TURN;
	}
	return n >= 8 ? static_cast<int32_t>( GetU32( b + 4 ) ) : 0;
}

/*
================
ReplayFile::MarkerSlot
================
*/
int32_t ReplayFile::MarkerSlot( const void *bytes, uint32_t n ) {
	// All three words must be present, since the slot is the third one at byte 8.
	if ( bytes == nullptr || n < 12 ) {
		return -1;
	}
	const uint8_t *b = static_cast<const uint8_t *>( bytes );
	if ( static_cast<int32_t>( GetU32( b ) ) != MARKER_WORD || static_cast<int32_t>( GetU32( b + 4 ) ) != MARKER_PLAYER_LEFT ) {
		return -1;
	}
	return static_cast<int32_t>( GetU32( b + 8 ) );
}

/*
================
ReplayFile::IsPlaying
================
*/
bool ReplayFile::IsPlaying() const {
	return playing && IsOpen();
}

/*
================
ReplayFile::IsRecording
================
*/
bool ReplayFile::IsRecording() const {
	return recording && IsOpen() && IsOnDisk();
}

/*
================
ReplayFile::GetRecordedBytes
================
*/
uint32_t ReplayFile::GetRecordedBytes() const {
	return recordedBytes;
}

/*
================
ReplayFile::Finish

A recording gets its end marker and the local slot in its header, then
replaces the previous replay; a failed write keeps the previous one.
================
*/
bool ReplayFile::Finish() {
	// With nothing open the result is false, so a second call in a row reports false too.
	if ( !IsOpen() ) {
		playing = false;
		recording = false;
		return false;
	}
	bool ok = true;
	if ( IsRecording() ) {
		uint8_t word[4];
		// The end marker has to go first, while the file position is still behind the last record;
		// the seeks below move it back into the header.
		ok = WriteEndMarker();
		PutU32( word, static_cast<uint32_t>( localPlayerSlot ) );
		ok = ok && Seek( kLocalSlotOffset ) && WriteNoFlush( word, 1, 4 );
		PutU32( word, reservedWord );
		ok = ok && Seek( kReservedOffset ) && WriteNoFlush( word, 1, 4 );
	}
	// Close stands on the left so that it runs even when an earlier write failed. For playback its
	// result alone is returned.
	ok = Close() && ok;
	recording = false;
	playing = false;
	exhausted = false;
	return ok;
}
