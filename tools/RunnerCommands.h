#ifndef TOOLS_RUNNERCOMMANDS_H
#define TOOLS_RUNNERCOMMANDS_H

#include <cstdint>
#include <vector>

/*
===============================================================================

	Runner command file

	The command stream the headless runner feeds through the turn path: the
	magic "QZRC", version 4 (3 and 2 are still read: they know the kinds up
	to RUNNER_RALLY_POINT and RUNNER_ACT_ON_BUILDING), a record count, then per record the step after
	which it is written, its kind, its issue mode, a unit index or type, a
	target index and two floats (little-endian, 22 bytes per record).
	Records come in ascending step order.

===============================================================================
*/

enum RunnerCommandKind : uint8_t {
	RUNNER_SELECT_UNIT = 0, // unit: the local player's unit of that index (its unit list, modulo the count)
	RUNNER_CLEAR_SELECTION, //
	RUNNER_MOVE,			// x, y: the selection moves there
	RUNNER_GUARD,			// x, y: the selection guards there
	RUNNER_CONTROL_GROUP,	// unit: the group number given to the selection
	RUNNER_ATTACK,			// target: the enemy unit of that index (the active list, modulo the count)
	RUNNER_GATHER,			// target: the map object of that index among those holding a resource
	RUNNER_BUILD,			// unit: building type; x, y: where the selection builds it
	RUNNER_TRAIN,			// unit: unit type; target: the local player's building of that index
	RUNNER_ACT_ON_BUILDING, // target: the building of that index (the all list): attack, finish or repair
	// version 3
	RUNNER_BOX_SELECT,		// unit: the first own unit, target: how many follow it (up to 5 one by one, else one set)
	RUNNER_DESELECT,		// unit: the own unit of that index leaves the selection
	RUNNER_SELECT_BUILDING, // target: the local player's building of that index
	RUNNER_CLEAR_BUILDING,	//
	RUNNER_SELECT_OBJECT,	// target: the map object of that index among those holding a resource
	RUNNER_ADD_TO_GROUP,	// unit: the group number the selection joins
	RUNNER_RECALL_GROUP,	// unit: the group number selected
	RUNNER_RALLY_POINT,		// target: the local player's building of that index; x, y: its rally point
	// version 4
	RUNNER_RESEARCH,		 // unit: technique; target: the local player's building of that index
	RUNNER_CANCEL,			 // unit: the queue entry; target: the local player's building of that index
	RUNNER_BUY_GEAR,		 // unit: gear type; target: the own unit of that index, whose gear of the type it switches on
	RUNNER_CAST,			 // unit: spell type; target: the enemy unit of that index; x, y: where
	RUNNER_USE_GEAR,		 // unit: gear type, used by the selection's first unit
	RUNNER_GEAR_ON_UNIT,	 // unit: gear type; target: the unit of that index (the active list)
	RUNNER_GEAR_ON_BUILDING, // unit: gear type; target: the building of that index (the all list)
	RUNNER_GEAR_ON_OBJECT,	 // unit: gear type; target: the map object of that index among those holding a resource
	RUNNER_GEAR_AT,			 // unit: gear type; x, y: where
	RUNNER_TRIGGER_OBJECT,	 // target: the map object of that index (the object list)
	RUNNER_SCRIPT_INPUT,	 // unit: the script input's kind (0: the player skips), target: its value; x, y
	RUNNER_NUM_KINDS
};

constexpr uint8_t RUNNER_NUM_KINDS_V2 = RUNNER_ACT_ON_BUILDING + 1;
constexpr uint8_t RUNNER_NUM_KINDS_V3 = RUNNER_RALLY_POINT + 1;

// How the order joins the unit's queue: the modifier word's queue pair or not.
enum RunnerIssueMode : uint8_t {
	RUNNER_QUEUE = 0,	// behind the orders already queued
	RUNNER_REPLACE = 1, // in place of them
	RUNNER_NUM_MODES
};

struct RunnerCommand {
	uint32_t step;
	uint8_t	 kind;
	uint8_t	 mode;
	uint32_t unit;
	uint32_t target;
	float	 x;
	float	 y;
};

constexpr uint32_t RUNNER_COMMANDS_MAGIC = 0x4352'5A51u; // "QZRC"
constexpr uint32_t RUNNER_COMMANDS_VERSION = 4;
constexpr uint32_t RUNNER_COMMANDS_OLDEST_VERSION = 2;
constexpr uint32_t RUNNER_COMMAND_BYTES = 22;
constexpr uint32_t RUNNER_MAX_COMMANDS = 1u << 20;

// The stored form of commands in a version (2 to 4; a kind the version does not know is not written then).
std::vector<uint8_t>	   WriteRunnerCommands( const std::vector<RunnerCommand> &commands,
												uint32_t						  version = RUNNER_COMMANDS_VERSION );
// Reads a stored form; false (and out empty) for a wrong magic or version, a count beyond the bytes, a kind
// unknown to its version, an unknown mode, steps out of order or bytes left over. version: the one read.
// The kinds a version knows.
uint8_t					   RunnerKindsOf( uint32_t version );
bool					   ReadRunnerCommands( const uint8_t *bytes, uint32_t size, std::vector<RunnerCommand> &out,
											   uint32_t *version = nullptr );
// A busy stream from a seed for the local player: its units get selected one by one, by box or by control group,
// then moved, set to guard, sent to attack, gather, build and train, in both issue modes, over the steps; its
// buildings and resource objects get selected and rally points set; it researches and cancels, buys and uses battle
// gear, casts spells and triggers objects (unless powers is false); positions lie in a square of the size.
std::vector<RunnerCommand> GenerateRunnerCommands( uint32_t seed, uint32_t unitsPerPlayer, uint32_t steps, float mapSize = 256.0f,
												   bool powers = true );

#endif
