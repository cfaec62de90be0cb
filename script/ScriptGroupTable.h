#ifndef SCRIPT_SCRIPTGROUPTABLE_H
#define SCRIPT_SCRIPTGROUPTABLE_H

#include <cstdint>

class StateHash;

/*
===============================================================================

	The script groups

	One table for the whole game, shared by every loaded script: 32 groups
	of at most 64 unit handles each, in slots 0 up to the group count, in
	creation order. Members are plain handles: a unit that dies stays a
	member until a script reports it (ScriptGroupUnitKilled). The id counter
	only grows between initialisations. Simulation state: hashed with the
	scripts, saved last in every interface's block, and zeroed at every game
	reset as at program start.

===============================================================================
*/

struct ScriptGroupRecord {
	static constexpr uint32_t MAX_MEMBERS = 64;

	uint32_t units[MAX_MEMBERS];
	uint32_t memberCount;
	uint32_t id;
};

struct ScriptGroupTable {
	static constexpr uint32_t MAX_GROUPS = 32;
	static constexpr uint32_t FIRST_COUNTER = 1000;
	static constexpr uint32_t SAVE_VERSION = 1;

	ScriptGroupRecord groups[MAX_GROUPS];
	uint32_t		  groupCount;
	uint32_t		  idCounter;
};

extern ScriptGroupTable g_ScriptGroups;

// Every field zero, as at program start.
void ResetScriptGroups();
// Nothing while the table is as at program start, so a game without groups hashes as before.
void AddScriptGroupsToStateHash( StateHash &hash );

#endif
