#ifndef PERSIST_SAVESECTIONS_H
#define PERSIST_SAVESECTIONS_H

#include <cstdint>

class Q_File;

/*
===============================================================================

	The sections of a saved game

	One table holds the 24 sections in file order: who writes and reads each
	one, whether a marker closes it and the words a failed load reports.
	Sections 1 to 3 belong to the saved-game file itself. Each manager
	installs the writer and reader of its section at start-up; a section
	nobody installed is written and read empty, its marker alone. A writer
	and a reader cover the section's data; the marker is the table's.

	Format versions older than 5 differ here only: versions 2 to 4 carry the
	old 128-byte mission-flag block and a marker before section 24, and
	versions 1 to 3 hold a bare marker for section 24. Versions 1 and 2 lack
	the eighth record of section 12, which its reader decides by the format
	version.

===============================================================================
*/

enum SaveSectionNumber : int32_t {
	SECTION_CLASS_VERSIONS = 1,
	SECTION_ARRAY_COUNTS,
	SECTION_GAME_SETTINGS,
	SECTION_GAME_TIME,
	SECTION_LEVEL_DATA,
	SECTION_DECALS,
	SECTION_PROJECTILES,
	SECTION_PATHING,
	SECTION_PLAYERS,
	SECTION_UNIT_GENERATORS,
	SECTION_CAMERAS,
	SECTION_MAGIC,
	SECTION_FOG_OF_WAR,
	SECTION_OBJECTS,
	SECTION_UNITS,
	SECTION_BUILDINGS,
	SECTION_AI,
	SECTION_SELECTIONS,
	SECTION_WEATHER,
	SECTION_SCRIPTS,
	SECTION_MOUSE,
	SECTION_TURN_SYSTEM,
	SECTION_AUDIO,
	SECTION_CONSOLE,
	NUM_SAVE_FILE_SECTIONS = SECTION_CONSOLE
};

// A section's data on the saved game's file; false at the first failed write or read.
typedef bool ( *SaveSectionWriter )( Q_File &file );
typedef bool ( *SaveSectionReader )( Q_File &file );

struct SaveSectionEntry {
	SaveSectionWriter write;
	SaveSectionReader read;
	bool			  marker; // a marker follows the data
	const char		 *words;  // what a failed load reports after "SAVE/LOAD: Could not load "
};

// The section's row; number 1 to 24.
const SaveSectionEntry &GetSaveSection( int32_t number );
// Installs the writer and reader of one of sections 4 to 24; false for another number.
bool					SetSaveSection( int32_t number, SaveSectionWriter write, SaveSectionReader read );
// Sections 4 to 24 back to empty.
void					ClearSaveSections();

// Writes one section of the current format: its data, then its marker.
bool	WriteSaveSection( Q_File &file, int32_t number );
// Reads one of sections 4 to 24 as the format version has it, with its marker.
bool	ReadSaveSection( Q_File &file, int32_t number, int32_t formatVersion );
// Reads the old mission-flag block and its marker where the format version has them.
bool	ReadMissionFlagBlock( Q_File &file, int32_t formatVersion );
// The file section of a section of the game initialisation's order; 0 for the mission-flag block.
int32_t GetFileSectionOf( int32_t gameSaveSection );

#endif
