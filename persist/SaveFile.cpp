/*
 * Writes a running game to one file and loads it back in steps. SaveGameToFile opens the shared
 * g_SaveFile, and SaveGame writes the header, format version, class versions, array counts,
 * settings, numbered sections and continuation block, an order the loading side depends on.
 * OpenSavedGame checks the opening part and leaves the file open; LoadSavedGameSection reads
 * further sections from it, and FinishSavedGameLoad reads the last block and closes it. Until then
 * g_LoadingSavedGame bars another save or load.
 */
#include "persist/SaveFile.h"

#include <memory>

#include "app/ApplicationObject.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/ReplayFile.h"
#include "app/SavedClassVersions.h"
#include "app/TurnController.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_ChunkHeader.h"
#include "base/Q_Fatal.h"
#include "persist/SaveContinuation.h"
#include "persist/SaveSections.h"

Q_File g_SaveFile;
float  g_SaveHeaderVersion = 0.0f;

namespace {

constexpr int32_t MAX_GAME_TYPE = 5;

void ReleaseClassVersions() {
	// Deleting null does nothing, so this can run before and after each use; clearing the pointer
	// keeps a second call from freeing the table twice.
	delete g_SavedClassVersions;
	g_SavedClassVersions = nullptr;
}

// The text after the last separator; empty for "." and "..".
void ReduceToBareName( const Q_String &text, Q_String &out ) {
	int cut = -1;
	for ( unsigned int i = 0; i < text.GetLength(); i++ ) {
		const char16_t c = text[i];
		if ( c == u'\\' || c == u'/' || c == u':' ) {
			cut = static_cast<int>( i );
		}
	}
	Q_PathString name( text );
	// For "a\b.sav" the cut is at 1 and "b.sav" remains; a text that ends in a separator leaves
	// nothing.
	if ( cut >= 0 ) {
		name.Clear();
		if ( static_cast<unsigned int>( cut ) + 1 < text.GetLength() ) {
			name.Assign( text );
			name.SubString( static_cast<unsigned int>( cut ) + 1, text.GetLength() - 1 );
		}
	}
	// Tested after the cut, so "x\.." comes out empty too.
	const bool dots = ( name.GetLength() == 1 && name[0] == u'.' ) ||
					  ( name.GetLength() == 2 && name[0] == u'.' && name[1] == u'.' );
	if ( dots ) {
		name.Clear();
	}
	out.Assign( name );
}

bool WriteGameSettings( Q_File &file ) {
	if ( !g_GameSetup.Write( file, false ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteS32( g_GameOptions.gameType );
	return out.Flush() && WriteSectionMarker( file );
}

// The last 8 bytes must be the closing marker: file size - 8.
bool HasClosingMarker( Q_File &file, uint64_t size ) {
	// The marker holds its own offset: in a file of 1000 bytes the last 8 start at 992 and must
	// read 992. This tells a file cut short from a complete one before anything is loaded.
	if ( size < static_cast<uint64_t>( SAVE_HEADER_BYTES + SAVE_SECTION_MARKER_BYTES ) ||
		 !file.Seek( size - SAVE_SECTION_MARKER_BYTES ) ) {
		return false;
	}
	uint64_t marker = 0;
	{
		Q_ByteReader in( file );
		if ( !in.ReadU64( marker ) ) {
			return false;
		}
	}
	// ReadOpeningSections begins with the header, so the file goes back to its start.
	return marker == size - SAVE_SECTION_MARKER_BYTES && file.Seek( 0 );
}

/*
================
ReadOpeningSections

Sections 1 to 3 into the caller's temporaries; nothing global changes.
================
*/
bool ReadOpeningSections( Q_File &file, float &headerVersion, int32_t &formatVersion, SavedClassVersions &table,
						  SavedArrayCounts &counts, GameSetup &setup, int32_t &gameType ) {
	Q_ChunkHeader header;
	if ( !header.Read( file ) || !header.IsValid( Q_TAG_SAVED_GAME ) ) {
		return false;
	}
	headerVersion = header.GetVersion();
	{
		Q_ByteReader in( file );
		if ( !in.ReadS32( formatVersion ) || formatVersion < 1 || formatVersion > SAVE_FORMAT_VERSION ) {
			return false;
		}
	}
	if ( !table.Read( file ) || !counts.Read( file ) ) {
		return false;
	}
	// The settings are read with the class version and player slot count just loaded, so the table
	// and the counts must come first.
	if ( !setup.Read( file, false, table.Get( SAVED_GAME_SETTINGS ), counts.playerSlots ) ) {
		return false;
	}
	{
		Q_ByteReader in( file );
		if ( !in.ReadS32( gameType ) || gameType < 0 || gameType > MAX_GAME_TYPE ) {
			return false;
		}
	}
	return CheckSectionMarker( file );
}

} // namespace

bool CanSaveOrLoadGame() {
	// g_SaveFile serves both directions, so neither may begin while a load still has it open.
	return g_GameSetup.sessionMode == 0 && !g_ReplayFile.IsPlaying() && g_LoadingSavedGame == 0;
}

/*
================
SaveGameToFile

Written aside: the previous file at the path stays until the whole game is
written, and a failed save removes only its own aside file.
================
*/
bool SaveGameToFile( const Q_String &path, float headerVersion ) {
	if ( !CanSaveOrLoadGame() || !g_SaveFile.OpenWrite( path ) ) {
		return false;
	}
	g_SaveHeaderVersion = headerVersion;
	ReleaseClassVersions();
	g_SavedClassVersions = new SavedClassVersions();
	bool saved = SaveGame();
	if ( saved ) {
		// Close puts the complete file in place and can still fail, so its result counts as the
		// save's.
		saved = g_SaveFile.Close();
	} else {
		g_SaveFile.Discard();
	}
	ReleaseClassVersions();
	return saved;
}

/*
================
SaveGame
================
*/
bool SaveGame() {
	Q_ChunkHeader header;
	header.Set( Q_TAG_SAVED_GAME, g_SaveHeaderVersion );
	if ( !header.Write( g_SaveFile ) ) {
		return false;
	}
	g_SaveFormatVersion = SAVE_FORMAT_VERSION;
	{
		Q_ByteWriter out( g_SaveFile );
		if ( !out.WriteS32( g_SaveFormatVersion ) || !out.Flush() ) {
			return false;
		}
	}
	const SavedClassVersions table;
	if ( !table.Write( g_SaveFile ) || !g_SavedArrayCounts.WriteCurrent( g_SaveFile ) ||
		 !WriteGameSettings( g_SaveFile ) ) {
		return false;
	}
	for ( int32_t number = SECTION_GAME_TIME; number <= SECTION_CONSOLE; number++ ) {
		if ( !WriteSaveSection( g_SaveFile, number ) ) {
			return false;
		}
	}
	return WriteContinuationBlock( g_SaveFile );
}

/*
================
OpenSavedGame

The running game changes only once sections 1 to 3 and the closing marker
check out. A replay named in the settings is not played: a saved game
continues its own game.
================
*/
bool OpenSavedGame( const Q_String &path ) {
	uint64_t size = 0;
	if ( !CanSaveOrLoadGame() || !FileExists( path ) || !GetFileSize64( path, &size ) ) {
		return false;
	}
	if ( !g_SaveFile.OpenRead( path ) ) {
		return false;
	}
	float								headerVersion = 0.0f;
	int32_t								formatVersion = 0;
	std::unique_ptr<SavedClassVersions> table( new SavedClassVersions() );
	SavedArrayCounts					counts;
	std::unique_ptr<GameSetup>			setup( new GameSetup() );
	int32_t								gameType = 0;
	// Starts from the running setup, so a stored field that the read leaves alone comes back
	// unchanged when copied over g_GameSetup below.
	setup->CopyStoredFields( g_GameSetup );
	if ( !HasClosingMarker( g_SaveFile, size ) ||
		 !ReadOpeningSections( g_SaveFile, headerVersion, formatVersion, *table, counts, *setup, gameType ) ) {
		g_SaveFile.Close();
		return false;
	}
	// No check follows from here on, so a refused file leaves these globals as they were.
	g_SaveHeaderVersion = headerVersion;
	g_SaveFormatVersion = formatVersion;
	ReleaseClassVersions();
	// The global takes over ownership of the table, and ReleaseClassVersions frees it later.
	g_SavedClassVersions = table.release();
	g_SavedArrayCounts = counts;
	g_GameSetup.CopyStoredFields( *setup );
	g_GameSetup.ResetSession();
	g_GameSetup.replayToPlay.Clear();
	g_GameOptions.gameType = gameType;
	g_ApplicationObject.SetState( APP_STATE_RESTART );
	g_LoadingSavedGame = 1;
	// The file stays open on success, since the later sections are still to be read from it;
	// FinishSavedGameLoad closes it.
	return true;
}

/*
================
LoadSavedGameSection
================
*/
bool LoadSavedGameSection( int32_t gameSaveSection ) {
	const int32_t number = GetFileSectionOf( gameSaveSection );
	if ( g_LoadingSavedGame == 0 || !g_SaveFile.IsOpen() || number < 0 ) {
		return false;
	}
	// Number 0 selects the mission flag block, which has its own reader; higher numbers go to the
	// numbered sections.
	if ( number == 0 ) {
		return ReadMissionFlagBlock( g_SaveFile, g_SaveFormatVersion );
	}
	return ReadSaveSection( g_SaveFile, number, g_SaveFormatVersion );
}

/*
================
FinishSavedGameLoad
================
*/
void FinishSavedGameLoad() {
	// Files of an older format have no block to read, so for them the load ends without this step.
	if ( g_SaveFormatVersion == SAVE_FORMAT_VERSION && g_SaveFile.IsOpen() && !ReadContinuationBlock( g_SaveFile ) ) {
		FatalAssert( u"SAVE/LOAD: Could not load continuation data", u"FinishSavedGameLoad", u"GameInit", __LINE__ );
	}
	g_LoadingSavedGame = 0;
	g_SaveFile.Close();
	ReleaseClassVersions();
	g_TurnController.keepClock = true;
}

/*
================
BuildSavedGamePath
================
*/
bool BuildSavedGamePath( const Q_String &profileName, const Q_String &fileName, Q_PathString &out ) {
	Q_PathString profile;
	Q_PathString name;
	// Each argument is cut to its last part and so adds one level to the path: "a/b" and
	// "x\one.sav" give "Saves\b\one.sav" under the base directory.
	ReduceToBareName( profileName, profile );
	ReduceToBareName( fileName, name );
	if ( profile.IsEmpty() || name.IsEmpty() ) {
		return false;
	}
	GetBaseDirectory( out );
	out.EnsureTrailingBackslash();
	out.AppendWide( u"Saves\\" );
	out.Append( profile );
	out.AppendWide( u"\\" );
	out.Append( name );
	return true;
}
