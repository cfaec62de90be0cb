#ifndef APP_REPLAYFILE_H
#define APP_REPLAYFILE_H

#include <cstdint>

#include "base/Q_File.h"

class ReplayProfileList;

/*
===============================================================================

	ReplayFile

	A new game is recorded as its start conditions and its command stream:
	the 28-byte header { 0x0BADF00D, 0, local slot, -1, 0, 0, 0 }, the game
	setup with its version word, the computer-opponent profiles with theirs,
	then length-prefixed records until the end of the file. A record is a turn
	message exactly as the network session decoded it (first word 99), or a
	marker (first word 100): { 100, 2, slot } a player left, { 100, 3 } the end
	of the recording. Playing back feeds the same messages to the same decoder.

	A recording is written aside and takes the place of the previous replay at
	that path only when Finish completes it, so an interrupted recording never
	costs the old one. Playback never writes.

	A record is at most MAX_RECORD_BYTES (the session's turn buffer); playback
	refuses a longer one and treats it as the end of the file, as it does a
	record cut off by the end of the file.

===============================================================================
*/

class ReplayFile : public Q_File {
public:
	static constexpr uint32_t MAGIC = 0x0BADF00Du;
	static constexpr uint32_t HEADER_BYTES = 28;
	static constexpr uint32_t MAX_RECORD_BYTES = 1024;
	static constexpr int32_t  MARKER_WORD = 100;
	static constexpr int32_t  RECORD_TURN = 1;
	static constexpr int32_t  MARKER_PLAYER_LEFT = 2;
	static constexpr int32_t  MARKER_END = 3;

	ReplayFile();
	~ReplayFile();

	// Sets the profile list stored after the setup; without one, recording and playback fail.
	void SetProfileList( ReplayProfileList *list );
	// The local player's slot written into the header by Finish (0 until set).
	void SetLocalPlayerSlot( int32_t slot );

	// Closes what is open, writes header, g_GameSetup and profiles aside of path; clears the setup's record-replay flag.
	bool StartRecording( const Q_String &path );
	// Closes what is open, reads header, setup and profiles; on success g_GameSetup holds the
	// replay's setup as a local game and the game options' game type is 2 (playback).
	bool OpenForPlayback( const Q_String &path );

	// Appends a record of n bytes while recording; false otherwise or when n exceeds MAX_RECORD_BYTES.
	bool WriteRecord( int32_t slot, const void *bytes, uint32_t n );
	// Reads the next record while playing; false at the end, for length 0, or a record longer than the buffer.
	bool ReadRecord( void *buffer, uint32_t bufferSize, uint32_t &length );
	bool WriteEndMarker();
	bool WritePlayerLeftMarker( int32_t slot );

	// The marker type of a marker record, else RECORD_TURN.
	static int32_t RecordKind( const void *bytes, uint32_t n );
	// The slot a player-left marker names, else -1.
	static int32_t MarkerSlot( const void *bytes, uint32_t n );

	bool	 IsPlaying() const;
	// Playbacks opened so far: a reader keeping state across records sees a new file begin.
	uint32_t GetPlaybackCount() const { return playbackCount; }
	// The local player's slot its header names (the recording's, 0 for one cut off); -1 while none was opened.
	int32_t	 GetRecordedLocalSlot() const { return recordedLocalSlot; }
	bool	 IsRecording() const;
	uint32_t GetRecordedBytes() const;

	// Ends recording (end marker, final header, then the file replaces the old one) or playback.
	bool Finish();

private:
	bool WriteHeader( int32_t localSlot );
	void CloseAny();

	uint32_t		   reservedWord;
	bool			   playing;
	bool			   recording;
	bool			   exhausted; // playback met the end of the file or a bad record
	uint32_t		   playbackCount = 0;
	int32_t			   recordedLocalSlot = -1;
	uint32_t		   recordedBytes;
	int32_t			   localPlayerSlot;
	ReplayProfileList *profileList;
};

extern ReplayFile g_ReplayFile;

#endif
