#ifndef AI_COMPUTERSAVE_H
#define AI_COMPUTERSAVE_H

#include <cstdint>

class Q_ByteReader;
class Q_ByteWriter;
class Q_File;

/*
===============================================================================

	The computer players' saved section and its continuation entry

	Section 17 is the record form: the profile list (without version
	words), then the manager record with one player record per active
	computer player, each with its region map, base manager and war-party
	manager, every war party with its order executor, order queues and
	path. Records take their layout from the class-version table of the
	file (g_SavedClassVersions); a player, war party, order executor or
	base manager of a version outside its range, a path point of a version
	other than 1, and no table at all refuse the section.

	The continuation entry carries what the records have no room for (the
	tally, the region maps' tallies and buckets, the profile copies, the
	record pools' free lists and the pool index of every queued record,
	the computer opponent's own generator, ...), so that a loaded game
	continues exactly.

	A refused section leaves no manager set up and the local profile list
	in place.

===============================================================================
*/

// The program's current entries are written; the reading side takes the file's.
bool WriteComputerSection( Q_ByteWriter &out );
bool ReadComputerSection( Q_ByteReader &in );

// Through a file, for the section table.
bool SaveComputerSection( Q_File &file );
bool LoadComputerSection( Q_File &file );

// The continuation entry (SAVE_TAG_COMPUTER_PLAYERS).
constexpr uint32_t COMPUTER_CONTINUATION_VERSION = 1;
bool			   WriteComputerContinuation( Q_ByteWriter &out );
bool			   ReadComputerContinuation( Q_ByteReader &in );
bool			   SaveComputerContinuation( Q_File &file );
bool			   LoadComputerContinuation( Q_File &file );

#endif
