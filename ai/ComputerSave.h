#ifndef AI_COMPUTERSAVE_H
#define AI_COMPUTERSAVE_H

#include <cstdint>

class Q_ByteReader;
class Q_ByteWriter;
class Q_File;

/*
===============================================================================

	The computer players' saved section

	The profile list (the game's own, which replaces the local one), the
	manager (rotation, tally, the pool's free and active lists), every
	active computer player whole (profile copy, switches, base, sites,
	attack plan, budget, region map tallies, threat and resource clusters,
	places, base manager, build planner memory, war parties with their
	order queues), both war-party record pools with their free lists, and
	the computer opponent's own generator. The players' region maps are
	made again from the level, then the saved dynamic parts replace what
	the rebuild made: the resource clusters and places come back exactly as
	saved (ids and order), never renumbered by a rebuild over used-up
	resources. Unit handles that no longer resolve are skipped.

	Read only into a manager that holds no game (the load's); any fault
	fails the whole section with nothing half restored but the manager,
	which is reset.

===============================================================================
*/

constexpr uint32_t COMPUTER_SECTION_VERSION = 2;

bool WriteComputerSection( Q_ByteWriter &out );
bool ReadComputerSection( Q_ByteReader &in );

// Through a file, for the section table.
bool SaveComputerSection( Q_File &file );
bool LoadComputerSection( Q_File &file );

#endif
