#ifndef PERSIST_SAVEFILE_H
#define PERSIST_SAVEFILE_H

#include <cstdint>

#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"

/*
===============================================================================

	Saved games

	A saved game is one chunk file ("STVL"): the 12-byte header, an int32
	format version (5 when written, 1 to 5 read) and 24 sections, each closed
	by an 8-byte marker that holds the marker's own file position, followed
	(format 5) by the continuation block of SaveContinuation.h.

	SaveGameToFile writes the whole game between frames. The file is written
	aside and takes the old file's place only when every section was written,
	so a failed save leaves the previous file as it was.

	Loading runs in two halves. OpenSavedGame reads sections 1 to 3 on the
	main thread into temporaries and changes the running game only once the
	three sections and the closing marker check out; it then switches the
	application to its restart state. The game initialisation reads sections
	4 to 24 through LoadSavedGameSection as it builds the game, and calls
	FinishSavedGameLoad at its end, which reads the continuation block and
	ends the load.

	Saving and loading are refused during a network game and while a replay
	plays back.

===============================================================================
*/

// clang-format off
constexpr int32_t SAVE_SECTION_MARKER_BYTES = 8;
constexpr int32_t SAVE_HEADER_BYTES			= 16;		 // chunk header and format version
constexpr int32_t SAVE_MISSION_FLAG_BYTES	= 128;		 // the old block of format versions 2 to 4
// clang-format on

extern Q_File g_SaveFile;		   // the saved game being written or read
extern float  g_SaveHeaderVersion; // the chunk header's version, never checked

// Writes the running game to the path; false when saving is refused or any write failed, and then the
// file at the path is as it was before.
bool SaveGameToFile( const Q_String &path, float headerVersion );
// Writes the header, the format version, the 24 sections and the continuation block to g_SaveFile.
bool SaveGame();
// Opens a saved game and hands the rest of its load to the game initialisation; false (and the
// running game unchanged) for a missing or malformed file or while saving is refused.
bool OpenSavedGame( const Q_String &path );
// Reads section 4 to 24 of the open saved game (the game initialisation's service).
bool LoadSavedGameSection( int32_t gameSaveSection );
// Reads the continuation block, then ends the load: the file closed, the table released and the
// game clock's next start keeping the restored time. A malformed block is fatal.
void FinishSavedGameLoad();
// Whether the game may be saved or loaded now (no network game, no replay playing).
bool CanSaveOrLoadGame();

// base directory + "\Saves\" + profile + "\" + name, both reduced to a bare name; false when either
// is empty, "." or ".." once reduced.
bool BuildSavedGamePath( const Q_String &profileName, const Q_String &fileName, Q_PathString &out );

#endif
