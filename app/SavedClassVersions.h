#ifndef APP_SAVEDCLASSVERSIONS_H
#define APP_SAVEDCLASSVERSIONS_H

#include <cstdint>

class Q_File;

/*
===============================================================================

	Saved-class versions and array counts

	A saved record carries no version of its own: its reader asks the
	class-version table of the file being read for the version of its class
	and reads older layouts by comparison. The table has 130 entries in 17
	groups; entries newer than a file's table version read as 0. While no
	saved game is written or read there is no table and every entry reads 0,
	which readers take as their oldest layout.

	The array counts are the sizes of the fixed arrays that later sections
	write element by element; the section readers loop over the counts of
	the file being read.

	These and the section marker live here, below every folder that saves
	records; the saved-game file itself is persist's.

===============================================================================
*/

constexpr int32_t SAVE_FORMAT_VERSION = 5;

// 5 while writing; the file's while reading. Readers that differ by format version test it.
extern int32_t g_SaveFormatVersion;

// Writes the file position (u64) as the marker of what precedes it.
bool WriteSectionMarker( Q_File &file );
// Reads a marker; true only when it holds its own position.
bool CheckSectionMarker( Q_File &file );

// One entry of the table: group 1 to 17, entry 1 to the group's size.
struct SavedClassEntry {
	int16_t group;
	int16_t entry;
};

// clang-format off
// The entries that readers consult.
constexpr SavedClassEntry SAVED_GAME_CLOCK				= { 1, 1 };
constexpr SavedClassEntry SAVED_PROJECTILE_MANAGER		= { 1, 3 };
constexpr SavedClassEntry SAVED_TURN_CONTROLLER			= { 1, 4 };
constexpr SavedClassEntry SAVED_GAME_EVENT_QUEUE		= { 1, 5 };
constexpr SavedClassEntry SAVED_GAME_SETTINGS			= { 2, 1 };
constexpr SavedClassEntry SAVED_GROUP_MOVEMENT			= { 3, 6 };
constexpr SavedClassEntry SAVED_FLIGHT_ARC				= { 4, 2 };
constexpr SavedClassEntry SAVED_UNIT					= { 4, 4 };
constexpr SavedClassEntry SAVED_UNIT_MANAGER			= { 4, 8 };
constexpr SavedClassEntry SAVED_UNIT_ORDER				= { 4, 9 };
constexpr SavedClassEntry SAVED_UNIT_SUBORDER			= { 4, 11 };
constexpr SavedClassEntry SAVED_GAME_MOUSE				= { 5, 1 };
constexpr SavedClassEntry SAVED_SCRIPT_MANAGER			= { 6, 3 };
constexpr SavedClassEntry SAVED_OBJECT					= { 7, 1 };
constexpr SavedClassEntry SAVED_VISUAL_OBJECT			= { 7, 3 };
constexpr SavedClassEntry SAVED_AI_PLAYER				= { 8, 1 };
constexpr SavedClassEntry SAVED_AI_REGION_MAP			= { 8, 4 };
constexpr SavedClassEntry SAVED_AI_PROFILE				= { 8, 5 };
constexpr SavedClassEntry SAVED_AI_PROFILE_LIST			= { 8, 6 };
constexpr SavedClassEntry SAVED_WAR_PARTY				= { 8, 9 };
constexpr SavedClassEntry SAVED_WAR_PARTY_TASK			= { 8, 12 };
constexpr SavedClassEntry SAVED_AI_BASE_MANAGER			= { 8, 14 };
constexpr SavedClassEntry SAVED_AI_GOAL					= { 8, 17 };
constexpr SavedClassEntry SAVED_AI_PRODUCTION_REQUEST	= { 8, 21 };
constexpr SavedClassEntry SAVED_WAR_PARTY_PATH_POINT	= { 8, 23 };
constexpr SavedClassEntry SAVED_BUILDING				= { 9, 1 };
constexpr SavedClassEntry SAVED_CATAPULT_CONTROLLER		= { 9, 10 };
constexpr SavedClassEntry SAVED_CATAPULT_MANAGER		= { 9, 11 };
constexpr SavedClassEntry SAVED_FOG_OF_WAR				= { 11, 4 };
constexpr SavedClassEntry SAVED_GLOBAL_SPELL_CAST		= { 12, 3 };
constexpr SavedClassEntry SAVED_GROWING_MAGIC_RADIUS	= { 12, 5 };
constexpr SavedClassEntry SAVED_PLACE_OF_POWER			= { 12, 7 };
constexpr SavedClassEntry SAVED_GAMEPLAY_EFFECT			= { 12, 9 };
constexpr SavedClassEntry SAVED_TECHNIQUE				= { 12, 11 };
constexpr SavedClassEntry SAVED_PLAYER					= { 14, 1 }; // also the time of day
constexpr SavedClassEntry SAVED_TIME_OF_DAY				= { 14, 1 };
constexpr SavedClassEntry SAVED_PLAYER_MANAGER			= { 14, 2 };
constexpr SavedClassEntry SAVED_AUDIO_MANAGER			= { 15, 1 };
constexpr SavedClassEntry SAVED_BASE_OBJECT				= { 16, 1 };
// clang-format on

class SavedClassVersions {
public:
	static constexpr int32_t NUM_ENTRIES = 130;
	static constexpr int32_t NUM_GROUPS = 17;
	static constexpr int32_t TABLE_VERSION = 11;
	static constexpr int32_t SECTION_BYTES = 4 + NUM_ENTRIES * 4 + NUM_GROUPS * 8;

	// Every entry 0, table version 0.
	SavedClassVersions();

	// Writes section 1 with the program's current versions (not this record's).
	bool	Write( Q_File &file ) const;
	// Reads section 1; false on a short read, a table version outside 1 to 11 or a wrong marker.
	// The record is changed only on success.
	bool	Read( Q_File &file );
	// The entry's version; 0 for an entry the table does not have.
	int32_t Get( SavedClassEntry entry ) const;
	int32_t GetTableVersion() const { return tableVersion; }

	// The version the program writes for the entry; 0 for an entry that does not exist.
	static int32_t GetCurrent( SavedClassEntry entry );
	// The first table version that holds the entry; 0 for an entry that does not exist.
	static int32_t GetFirstTableVersion( SavedClassEntry entry );
	// Entries in the group, 0 outside 1 to 17.
	static int32_t GetGroupSize( int32_t group );

private:
	int32_t tableVersion;
	int32_t entries[NUM_ENTRIES];
};

// The table of the saved game being written or read; null at all other times.
extern SavedClassVersions *g_SavedClassVersions;

// The entry of the current table, 0 without one.
int32_t GetSavedClassVersion( SavedClassEntry entry );
int32_t GetSavedClassVersion( int32_t group, int32_t entry );

/*
===============================================================================

	Section 2: six int32 counts, no marker.

===============================================================================
*/

struct SavedArrayCounts {
	// clang-format off
	static constexpr int32_t PLAYER_SLOTS		= 10;
	static constexpr int32_t UNUSED_COUNT		= 80;
	static constexpr int32_t CORRUPTION_EFFECTS = 64;
	static constexpr int32_t EFFECT_TIMERS		= 3;
	static constexpr int32_t SCRIPT_PLAYERS		= 9;
	static constexpr int32_t BONE_MOTIONS		= 20;
	// clang-format on
	static constexpr int32_t SECTION_BYTES = 24;

	int32_t playerSlots = PLAYER_SLOTS;				// the per-player arrays
	int32_t unusedCount = UNUSED_COUNT;				// read by nobody
	int32_t corruptionEffects = CORRUPTION_EFFECTS; // effect records per land-corruption source
	int32_t effectTimers = EFFECT_TIMERS;			// timers per gameplay effect
	int32_t scriptPlayers = SCRIPT_PLAYERS;			// players a mission script addresses
	int32_t boneMotions = BONE_MOTIONS;				// bone-motion entries per visual object

	// Sets the counts to the program's constants and writes them.
	bool WriteCurrent( Q_File &file );
	// Reads six counts; false on a short read or a count outside its sane bounds (slots 1 to 32,
	// corruption effects and bone motions 0 to 256, timers 0 to 16, script players 0 to 32).
	// The counts are changed only on success.
	bool Read( Q_File &file );
};

// The counts of the last saved game written or read.
extern SavedArrayCounts g_SavedArrayCounts;

#endif
