#ifndef TOOLS_RUNNERCOMMANDS_H
#define TOOLS_RUNNERCOMMANDS_H

#include <cstdint>
#include <vector>

/*
===============================================================================

	Runner command file

	The command stream the headless runner feeds through the turn path: the
	magic "QZRC", version 1, a record count, then per record the step after
	which it is written, its kind, a unit index and two floats (little-endian,
	17 bytes per record). Records come in ascending step order.

===============================================================================
*/

enum RunnerCommandKind : uint8_t {
	RUNNER_SELECT_UNIT = 0, // unit
	RUNNER_CLEAR_SELECTION, //
	RUNNER_MOVE,			// x, y: the selection moves there
	RUNNER_GUARD,			// x, y: the selection guards there
	RUNNER_CONTROL_GROUP,	// unit: the group number given to the selection
	RUNNER_NUM_KINDS
};

struct RunnerCommand {
	uint32_t step;
	uint8_t	 kind;
	uint32_t unit;
	float	 x;
	float	 y;
};

constexpr uint32_t RUNNER_COMMANDS_MAGIC = 0x4352'5A51u; // "QZRC"
constexpr uint32_t RUNNER_COMMANDS_VERSION = 1;
constexpr uint32_t RUNNER_COMMAND_BYTES = 17;
constexpr uint32_t RUNNER_MAX_COMMANDS = 1u << 20;

// The stored form of commands.
std::vector<uint8_t>	   WriteRunnerCommands( const std::vector<RunnerCommand> &commands );
// Reads a stored form; false (and out empty) for a wrong magic or version, a count beyond the bytes, an unknown
// kind, steps out of order or bytes left over.
bool					   ReadRunnerCommands( const uint8_t *bytes, uint32_t size, std::vector<RunnerCommand> &out );
// A busy stream from a seed: every player's units get selected, moved, guarded and grouped over the steps.
std::vector<RunnerCommand> GenerateRunnerCommands( uint32_t seed, uint32_t players, uint32_t unitsPerPlayer, uint32_t steps );

#endif
