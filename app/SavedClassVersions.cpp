/*
 * Keeps the version number of each saved class, so that loading code can ask which layout a file
 * was written with. The static table GROUPS drives everything: Write stores its current versions,
 * and Read fills entries with those found in a file. The free GetSavedClassVersion functions query
 * the table that g_SavedClassVersions points to. Array counts are stored and checked separately.
 * Section markers, which hold their own file position, reveal a reader that has lost step with the
 * writer.
 */
#include "app/SavedClassVersions.h"

#include "app/GameSetup.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"

// While this is null, GetSavedClassVersion answers 0 for every entry.
SavedClassVersions *g_SavedClassVersions = nullptr;
SavedArrayCounts	g_SavedArrayCounts;
int32_t				g_SaveFormatVersion = SAVE_FORMAT_VERSION;

namespace {

// One entry: the version written now and the first table version that holds it.
struct EntryVersion {
	int32_t current;
	int32_t since;
};

// The array has room for the largest group, 30 entries; size tells how many are in use. Entry
// numbers are positions in this array, so inserting one in the middle renumbers those after it.
struct GroupTable {
	int32_t		 size;
	EntryVersion entries[30];
};

// The game settings record's entry follows the setup's stored form.
constexpr int32_t GS = GameSetup::STORED_VERSION;

// clang-format off
const GroupTable GROUPS[SavedClassVersions::NUM_GROUPS] = {
	{ 6, { { 2, 1 }, { 1, 1 }, { 3, 1 }, { 2, 1 }, { 2, 1 }, { 1, 9 } } },
	{ 2, { { GS, 1 }, { 1, 1 } } },
	{ 15, { { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 },
			{ 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 } } },
	{ 12, { { 1, 1 }, { 2, 1 }, { 1, 1 }, { 14, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 2, 1 }, { 2, 1 }, { 1, 1 },
			{ 3, 1 }, { 1, 1 } } },
	{ 4, { { 3, 1 }, { 1, 1 }, { 1, 6 }, { 1, 6 } } },
	{ 3, { { 1, 1 }, { 1, 1 }, { 3, 1 } } },
	{ 4, { { 4, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 } } },
	{ 30, { { 8, 1 }, { 1, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 4, 1 }, { 1, 1 },
			{ 1, 1 }, { 2, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 },
			{ 2, 1 }, { 1, 1 }, { 1, 3 }, { 1, 5 }, { 1, 5 }, { 1, 5 }, { 1, 7 }, { 1, 8 }, { 1, 10 }, { 1, 11 } } },
	{ 13, { { 4, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 2, 1 },
			{ 2, 1 }, { 1, 1 }, { 1, 1 } } },
	{ 2, { { 1, 1 }, { 1, 1 } } },
	{ 14, { { 1, 1 }, { 1, 1 }, { 1, 1 }, { 3, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 1 }, { 2, 1 },
			{ 1, 1 }, { 1, 1 }, { 1, 1 }, { 1, 2 } } },
	{ 14, { { 1, 1 }, { 1, 1 }, { 3, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 }, { 2, 1 }, { 1, 1 },
			{ 2, 1 }, { 1, 1 }, { 1, 4 }, { 1, 4 } } },
	{ 3, { { 1, 1 }, { 1, 1 }, { 1, 1 } } },
	{ 3, { { 7, 1 }, { 2, 1 }, { 1, 1 } } },
	{ 1, { { 2, 1 } } },
	{ 3, { { 2, 1 }, { 1, 1 }, { 1, 2 } } },
	{ 1, { { 1, 1 } } },
};
// clang-format on

// Index of the entry in the record, -1 when it does not exist.
int32_t IndexOf( int32_t group, int32_t entry ) {
	// Group and entry numbers count from 1, while the result counts from 0 across all groups.
	// Group 3, entry 2 gives 6 + 2 + 2 - 1 = 9, as groups 1 and 2 hold 6 and 2 entries.
	if ( group < 1 || group > SavedClassVersions::NUM_GROUPS || entry < 1 || entry > GROUPS[group - 1].size ) {
		return -1;
	}
	int32_t index = 0;
	for ( int32_t g = 0; g < group - 1; g++ ) {
		index += GROUPS[g].size;
	}
	return index + entry - 1;
}

// Looks up the static table, not a loaded one, and returns null for numbers outside it.
const EntryVersion *Find( SavedClassEntry entry ) {
	if ( IndexOf( entry.group, entry.entry ) < 0 ) {
		return nullptr;
	}
	return &GROUPS[entry.group - 1].entries[entry.entry - 1];
}

} // namespace

/*
================
SavedClassVersions::SavedClassVersions
================
*/
SavedClassVersions::SavedClassVersions() : tableVersion( 0 ), entries{} {}

/*
================
SavedClassVersions::Write

Each group is closed by a marker of its own.
================
*/
bool SavedClassVersions::Write( Q_File &file ) const {
	{
		// The table version stands alone in front, without a marker, because Read needs it to know
		// which entries follow.
		Q_ByteWriter out( file );
		if ( !out.WriteS32( TABLE_VERSION ) || !out.Flush() ) {
			return false;
		}
	}
	for ( const GroupTable &group : GROUPS ) {
		{
			Q_ByteWriter out( file );
			for ( int32_t i = 0; i < group.size; i++ ) {
				out.WriteS32( group.entries[i].current );
			}
			// The group must reach the file before the marker is written, since WriteSectionMarker
			// stores the file position it finds.
			if ( !out.Flush() ) {
				return false;
			}
		}
		if ( !WriteSectionMarker( file ) ) {
			return false;
		}
	}
	return true;
}

/*
================
SavedClassVersions::Read

Entries newer than the file's table version are not in the file and stay 0.
================
*/
bool SavedClassVersions::Read( Q_File &file ) {
	// Values are gathered in locals and copied to the members only after the last marker matched,
	// so a failed read leaves the object unchanged.
	int32_t readVersion = 0;
	int32_t read[NUM_ENTRIES] = {};
	{
		Q_ByteReader in( file );
		// A table version above TABLE_VERSION is refused, because GROUPS cannot tell which entries
		// it would hold.
		if ( !in.ReadS32( readVersion ) || readVersion < 1 || readVersion > TABLE_VERSION ) {
			return false;
		}
	}
	int32_t index = 0;
	for ( const GroupTable &group : GROUPS ) {
		{
			Q_ByteReader in( file );
			// The index advances for skipped entries too, which keeps it in line with IndexOf.
			// With table version 8 the first group has five values in the file; its sixth entry,
			// since 9, keeps 0 at index 5.
			for ( int32_t i = 0; i < group.size; i++, index++ ) {
				if ( group.entries[i].since <= readVersion && !in.ReadS32( read[index] ) ) {
					return false;
				}
			}
		}
		if ( !CheckSectionMarker( file ) ) {
			return false;
		}
	}
	tableVersion = readVersion;
	for ( int32_t i = 0; i < NUM_ENTRIES; i++ ) {
		entries[i] = read[i];
	}
	return true;
}

// A result of 0 means either that the numbers name no entry or that the loaded table was too old
// to hold it.
int32_t SavedClassVersions::Get( SavedClassEntry entry ) const {
	const int32_t index = IndexOf( entry.group, entry.entry );
	return index < 0 ? 0 : entries[index];
}

// Gives the version Write would store now, whatever file was loaded.
int32_t SavedClassVersions::GetCurrent( SavedClassEntry entry ) {
	const EntryVersion *found = Find( entry );
	return found == nullptr ? 0 : found->current;
}

// Table versions start at 1, so 0 can only mean an unknown entry.
int32_t SavedClassVersions::GetFirstTableVersion( SavedClassEntry entry ) {
	const EntryVersion *found = Find( entry );
	return found == nullptr ? 0 : found->since;
}

// An unknown group has size 0, so a loop over its entries does nothing.
int32_t SavedClassVersions::GetGroupSize( int32_t group ) {
	return group < 1 || group > NUM_GROUPS ? 0 : GROUPS[group - 1].size;
}

int32_t GetSavedClassVersion( SavedClassEntry entry ) {
	return g_SavedClassVersions == nullptr ? 0 : g_SavedClassVersions->Get( entry );
}

// Both numbers must fit in 16 bits, as they are narrowed before the range check in IndexOf.
int32_t GetSavedClassVersion( int32_t group, int32_t entry ) {
	return GetSavedClassVersion( SavedClassEntry{ static_cast<int16_t>( group ), static_cast<int16_t>( entry ) } );
}

/*
================
SavedArrayCounts::WriteCurrent
================
*/
bool SavedArrayCounts::WriteCurrent( Q_File &file ) {
	*this = SavedArrayCounts();
	// Counts taken from an earlier load were just replaced by the defaults, so the file gets the
	// defaults. The order of the six fields must stay the same as in Read.
	Q_ByteWriter out( file );
	out.WriteS32( playerSlots );
	out.WriteS32( unusedCount );
	out.WriteS32( corruptionEffects );
	out.WriteS32( effectTimers );
	out.WriteS32( scriptPlayers );
	out.WriteS32( boneMotions );
	return out.Flush();
}

/*
================
SavedArrayCounts::Read
================
*/
bool SavedArrayCounts::Read( Q_File &file ) {
	// Reading into a temporary keeps the current counts when the data is short or out of range.
	SavedArrayCounts read;
	Q_ByteReader	 in( file );
	in.ReadS32( read.playerSlots );
	in.ReadS32( read.unusedCount );
	in.ReadS32( read.corruptionEffects );
	in.ReadS32( read.effectTimers );
	in.ReadS32( read.scriptPlayers );
	in.ReadS32( read.boneMotions );
	if ( !in.IsOk() ) {
		return false;
	}
	// Both ends of each range are allowed: 32 player slots pass, 0 or 33 fail. The unusedCount
	// field is read to keep its place in the file but is not checked.
	const bool sane = read.playerSlots >= 1 && read.playerSlots <= 32 && read.corruptionEffects >= 0 &&
					  read.corruptionEffects <= 256 && read.effectTimers >= 0 && read.effectTimers <= 16 &&
					  read.scriptPlayers >= 0 && read.scriptPlayers <= 32 && read.boneMotions >= 0 &&
					  read.boneMotions <= 256;
	if ( !sane ) {
		return false;
	}
	*this = read;
	return true;
}

/*
================
WriteSectionMarker
================
*/
bool WriteSectionMarker( Q_File &file ) {
	// The marker's value is the offset at which it starts. If the version table began at offset 0,
	// the version and the six values of group 1 would take 4 + 24 bytes, so the first marker would
	// sit at 28 and hold 28.
	uint64_t position = 0;
	if ( !file.Tell( &position ) ) {
		return false;
	}
	Q_ByteWriter out( file );
	out.WriteU64( position );
	return out.Flush();
}

/*
================
CheckSectionMarker
================
*/
bool CheckSectionMarker( Q_File &file ) {
	// The position must be taken before the marker is read, since reading moves it on by 8 bytes.
	// A mismatch means that more or fewer bytes were consumed than were written, or that the data
	// lies at another offset than when it was saved.
	uint64_t position = 0;
	uint64_t marker = 0;
	if ( !file.Tell( &position ) ) {
		return false;
	}
	Q_ByteReader in( file );
	return in.ReadU64( marker ) && marker == position;
}
