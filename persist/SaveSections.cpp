/*
 * Keeps a writer and a reader for each saved-game section in a table that starts as a copy of the
 * constant defaults, and runs them against an open file. A section's data goes first and its
 * marker is written or checked after it, so failed data ends the section before the marker.
 * Section numbers start at 1 and rows at 0, hence the number - 1 at each access. Installing,
 * writing and reading accept the same range of numbers.
 */
#include "persist/SaveSections.h"

#include "app/GameInitialize.h"
#include "base/Q_File.h"
#include "persist/SaveFile.h"

namespace {

// clang-format off
const SaveSectionEntry DEFAULT_SECTIONS[NUM_SAVE_FILE_SECTIONS] = {
	{ nullptr, nullptr, false, nullptr },					// class versions: markers of its own
	{ nullptr, nullptr, false, nullptr },					// array counts
	{ nullptr, nullptr, true,  nullptr },					// game settings and game type
	{ nullptr, nullptr, true,  "game time" },
	{ nullptr, nullptr, true,  "level data" },
	{ nullptr, nullptr, true,  "decals" },
	{ nullptr, nullptr, true,  "projectiles" },
	{ nullptr, nullptr, true,  "pathing systems" },
	{ nullptr, nullptr, true,  "player data" },
	{ nullptr, nullptr, true,  "unit generators" },
	{ nullptr, nullptr, true,  "cameras" },
	{ nullptr, nullptr, true,  "magic systems" },
	{ nullptr, nullptr, true,  "fog of war" },
	{ nullptr, nullptr, true,  "objects" },
	{ nullptr, nullptr, true,  "units" },
	{ nullptr, nullptr, true,  "buildings" },
	{ nullptr, nullptr, true,  "AI data" },
	{ nullptr, nullptr, true,  "selections" },
	{ nullptr, nullptr, true,  "weather systems" },
	{ nullptr, nullptr, true,  "battle script system" },
	{ nullptr, nullptr, true,  "mouse data" },
	{ nullptr, nullptr, true,  "the turn system" },
	{ nullptr, nullptr, true,  "audio" },
	{ nullptr, nullptr, true,  "game console data" },
};

// The file section of each entry of the game initialisation's order; 0: the mission-flag block.
const int32_t FILE_SECTION_OF[NUM_SAVE_SECTIONS] = {
	SECTION_GAME_TIME, SECTION_LEVEL_DATA, SECTION_DECALS, SECTION_PROJECTILES, SECTION_PATHING,
	SECTION_PLAYERS, SECTION_UNIT_GENERATORS, SECTION_CAMERAS, SECTION_MAGIC, SECTION_FOG_OF_WAR,
	SECTION_OBJECTS, SECTION_UNITS, SECTION_BUILDINGS, SECTION_AI, SECTION_SELECTIONS, SECTION_WEATHER,
	SECTION_SCRIPTS, SECTION_MOUSE, SECTION_TURN_SYSTEM, SECTION_AUDIO, 0, SECTION_CONSOLE,
};
// clang-format on

SaveSectionEntry s_Sections[NUM_SAVE_FILE_SECTIONS] = {
	DEFAULT_SECTIONS[0],
	DEFAULT_SECTIONS[1],
	DEFAULT_SECTIONS[2],
	DEFAULT_SECTIONS[3],
	DEFAULT_SECTIONS[4],
	DEFAULT_SECTIONS[5],
	DEFAULT_SECTIONS[6],
	DEFAULT_SECTIONS[7],
	DEFAULT_SECTIONS[8],
	DEFAULT_SECTIONS[9],
	DEFAULT_SECTIONS[10],
	DEFAULT_SECTIONS[11],
	DEFAULT_SECTIONS[12],
	DEFAULT_SECTIONS[13],
	DEFAULT_SECTIONS[14],
	DEFAULT_SECTIONS[15],
	DEFAULT_SECTIONS[16],
	DEFAULT_SECTIONS[17],
	DEFAULT_SECTIONS[18],
	DEFAULT_SECTIONS[19],
	DEFAULT_SECTIONS[20],
	DEFAULT_SECTIONS[21],
	DEFAULT_SECTIONS[22],
	DEFAULT_SECTIONS[23],
};

// Passes 4 to 24. The callers test this before indexing, so a number outside the table never
// reaches a row.
bool IsInstallable( int32_t number ) {
	return number >= SECTION_GAME_TIME && number <= SECTION_CONSOLE;
}

} // namespace

const SaveSectionEntry &GetSaveSection( int32_t number ) {
	if ( number < 1 || number > NUM_SAVE_FILE_SECTIONS ) {
		// A number out of range falls back to the last row, so the reference is valid for every
		// input: 0 and 25 both give section 24.
		number = SECTION_CONSOLE;
	}
	return s_Sections[number - 1];
}

bool SetSaveSection( int32_t number, SaveSectionWriter write, SaveSectionReader read ) {
	if ( !IsInstallable( number ) ) {
		return false;
	}
	// Null is accepted for either pointer and means no data in that direction. The marker flag and
	// the words keep their defaults.
	s_Sections[number - 1].write = write;
	s_Sections[number - 1].read = read;
	return true;
}

void ClearSaveSections() {
	for ( int32_t i = 0; i < NUM_SAVE_FILE_SECTIONS; i++ ) {
		s_Sections[i] = DEFAULT_SECTIONS[i];
	}
}

/*
================
WriteSaveSection

Sections 1 to 3 are the saved-game file's own (SaveGame writes them).
================
*/
bool WriteSaveSection( Q_File &file, int32_t number ) {
	if ( !IsInstallable( number ) ) {
		return false;
	}
	const SaveSectionEntry &section = s_Sections[number - 1];
	if ( section.write != nullptr && !section.write( file ) ) {
		return false;
	}
	return !section.marker || WriteSectionMarker( file );
}

/*
================
ReadSaveSection
================
*/
bool ReadSaveSection( Q_File &file, int32_t number, int32_t formatVersion ) {
	if ( !IsInstallable( number ) ) {
		return false;
	}
	const SaveSectionEntry &section = s_Sections[number - 1];
	// Calling the console reader on these formats would consume the marker's bytes as data. Format
	// 3 goes straight to the marker check; format 4 runs the reader first.
	const bool				bareMarker = number == SECTION_CONSOLE && formatVersion <= 3;
	if ( !bareMarker && section.read != nullptr && !section.read( file ) ) {
		return false;
	}
	return !section.marker || CheckSectionMarker( file );
}

bool ReadMissionFlagBlock( Q_File &file, int32_t formatVersion ) {
	// Versions 1 and 5 succeed here without moving the file position.
	if ( formatVersion < 2 || formatVersion > 4 ) {
		return true;
	}
	uint64_t position = 0;
	uint64_t size = 0;
	// position > size is tested first because the unsigned subtraction would wrap to a huge value.
	// With a size of 1000 and a position of 900 only 100 bytes remain, fewer than 128, so the
	// block is refused before the skip.
	if ( !file.Tell( &position ) || !file.GetSize64( &size ) || position > size ||
		 size - position < SAVE_MISSION_FLAG_BYTES ||
		 !file.Skip( SAVE_MISSION_FLAG_BYTES ) ) {
		return false;
	}
	return CheckSectionMarker( file );
}

// Index 20 gives 0 and index 21 gives 24; -1 tells a bad index apart from the mission-flag block.
int32_t GetFileSectionOf( int32_t gameSaveSection ) {
	if ( gameSaveSection < 0 || gameSaveSection >= NUM_SAVE_SECTIONS ) {
		return -1;
	}
	return FILE_SECTION_OF[gameSaveSection];
}
