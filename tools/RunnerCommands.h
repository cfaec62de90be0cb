#ifndef TOOLS_RUNNERCOMMANDS_H
#define TOOLS_RUNNERCOMMANDS_H

#include <cstdint>
#include <vector>

/*
===============================================================================

	Runner command file

	The command stream the headless runner feeds through the turn path: the
	magic "QZRC", version 2, a record count, then per record the step after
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
	RUNNER_NUM_KINDS
};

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
constexpr uint32_t RUNNER_COMMANDS_VERSION = 2;
constexpr uint32_t RUNNER_COMMAND_BYTES = 22;
constexpr uint32_t RUNNER_MAX_COMMANDS = 1u << 20;

// The stored form of commands.
std::vector<uint8_t>	   WriteRunnerCommands( const std::vector<RunnerCommand> &commands );
// Reads a stored form; false (and out empty) for a wrong magic or version, a count beyond the bytes, an unknown
// kind or mode, steps out of order or bytes left over.
bool					   ReadRunnerCommands( const uint8_t *bytes, uint32_t size, std::vector<RunnerCommand> &out );
// A busy stream from a seed for the local player: its units get selected, then moved, set to guard, sent to
// attack, gather, build and train, in both issue modes, over the steps; positions lie in a square of the size.
std::vector<RunnerCommand> GenerateRunnerCommands( uint32_t seed, uint32_t unitsPerPlayer, uint32_t steps, float mapSize = 256.0f );

#endif
