#ifndef RENDER_ANIMATION_Q_TOOLSCRIPTEXECUTOR_H
#define RENDER_ANIMATION_Q_TOOLSCRIPTEXECUTOR_H

#include <cstdint>

/*
===============================================================================

	ToolScript executor

	Runs the small commands that model files embed in their animation
	events: a command is a little-endian 32-bit opcode followed by operand
	bytes, and the executor calls the handler registered for the opcode with
	the operand bytes and the game object that owns the model. Handlers read
	their operands through the shared cursor (BeginOperands, ReadOperand*),
	which never reads past the command.

	Every handler has a kind. A gameplay handler changes the game and runs
	only from a simulation step; a presentation handler (sounds, effects,
	decals) may also run from a rendered frame. Execute refuses a gameplay
	handler called from a frame (TOOLSCRIPT_REFUSED), because frame timing
	differs between machines. Opcodes outside the table, empty slots and
	commands shorter than the opcode run nothing (TOOLSCRIPT_EMPTY).

	One executor per program (g_ToolScriptExecutor), main thread only.

===============================================================================
*/

// (operand bytes, operand byte count, owner object); callers ignore the result.
typedef int32_t ( *Q_ToolScriptHandler )( const uint8_t *operands, uint32_t operandBytes, void *owner );

enum Q_ToolScriptKind : int32_t {
	TOOLSCRIPT_GAMEPLAY = 0,	// changes the game: simulation steps only
	TOOLSCRIPT_PRESENTATION = 1 // sound, picture: steps and rendered frames
};

enum Q_ToolScriptSource : int32_t {
	TOOLSCRIPT_FROM_STEP = 0, // a simulation step
	TOOLSCRIPT_FROM_FRAME = 1 // a rendered frame
};

enum : int32_t {
	TOOLSCRIPT_EMPTY = -1,	// no handler ran: empty slot, unknown opcode or short command
	TOOLSCRIPT_REFUSED = -2 // a gameplay handler asked to run from a frame
};

class Q_ToolScriptExecutor {
public:
	Q_ToolScriptExecutor();
	~Q_ToolScriptExecutor();
	Q_ToolScriptExecutor( const Q_ToolScriptExecutor & ) = delete;
	Q_ToolScriptExecutor &operator=( const Q_ToolScriptExecutor & ) = delete;

	// Kill, then a table of `slots` empty slots.
	bool	Init( uint32_t slots );
	// Frees the table; size 0.
	void	Kill();
	// Puts the handler in the opcode's slot (replacing one); false for an opcode outside the table.
	bool	RegisterHandler( Q_ToolScriptHandler handler, int32_t opcode,
							 Q_ToolScriptKind kind = TOOLSCRIPT_GAMEPLAY );
	// Runs the command's handler with its operands; TOOLSCRIPT_EMPTY or TOOLSCRIPT_REFUSED when none runs.
	int32_t Execute( const uint8_t *command, uint32_t byteCount, void *owner, Q_ToolScriptSource source );
	// True when the command's handler exists and may run from a rendered frame.
	bool	CanRunFromFrame( const uint8_t *command, uint32_t byteCount ) const;

	// Sets the cursor; false for null operands or a count of 0 (cursor unchanged).
	bool BeginOperands( uint32_t byteCount, const uint8_t *operands );
	// Copy the next 8, 4 or 1 bytes; false and nothing read when fewer are left.
	bool ReadOperand64( uint64_t &out );
	bool ReadOperand32( uint32_t &out );
	bool ReadOperand8( uint8_t &out );

	uint32_t GetTableSize() const { return tableSize; }
	uint32_t GetBytesLeft() const { return bytesLeft; }

private:
	struct slot_t {
		Q_ToolScriptHandler handler;
		Q_ToolScriptKind	kind;
	};

	const slot_t *SlotOf( const uint8_t *command, uint32_t byteCount ) const;
	bool		  Take( void *out, uint32_t bytes );

	slot_t		  *table;
	uint32_t	   tableSize;
	const uint8_t *cursor;
	uint32_t	   bytesLeft;
};

extern Q_ToolScriptExecutor g_ToolScriptExecutor;

#endif
