#ifndef NET_GAMECOMMANDDISPATCH_H
#define NET_GAMECOMMANDDISPATCH_H

#include <cstdint>

#include "net/GameCommandDecoder.h"
#include "net/GameCommandQueue.h"

/*
===============================================================================

	GameCommandDispatch

	The decoder's executor: one handler per command id. An id without a
	handler is consumed and does nothing. The selection and control-group
	commands (0-7, 25, 26, 28) and the script input (71) have handlers
	here, over g_CommandServices; the subsystems above net/ set the order,
	building and power handlers. Handlers read only simulation state and the
	sender, and change state alike on every machine.

	A handler returns false only to reject the stream (the sender is then
	dropped); a target that no longer resolves, a number out of range or a
	non-finite coordinate is consumed and ignored.

===============================================================================
*/

typedef bool ( *GameCommandHandler )( int32_t sender, const uint8_t *command, uint32_t size );
typedef bool ( *GameUnitSetHandler )( int32_t sender, const uint8_t *command, uint32_t headerSize,
									  const GameCommandUnitSet &units );

// The command's issuer owns what it acts on: sender is a player slot (0-9) and owner is that slot.
bool ActsForSender( int32_t sender, int32_t owner );

// The order flags of a modifier word: first = bits 0-1, second = bits 4-5, mode 0 (queue) with bits 2-3, else 1.
struct CommandOrderFlags {
	bool	first;
	bool	second;
	int32_t mode;
	bool	queue;
};
CommandOrderFlags DecodeModifierWord( uint16_t word );

class GameCommandDispatch : public GameCommandExecutor {
public:
	GameCommandDispatch();

	// Every id back to consumed-nothing, then the handlers of net/ (selection, groups, script input).
	void Reset();
	void Set( uint32_t id, GameCommandHandler handler );
	void SetUnitSet( uint32_t id, GameUnitSetHandler handler );
	bool HasHandler( uint32_t id ) const;

	bool Execute( int32_t sender, uint32_t id, const uint8_t *command, uint32_t size ) override;
	bool ExecuteUnitSet( int32_t sender, uint32_t id, const uint8_t *command, uint32_t headerSize,
						 const GameCommandUnitSet &units ) override;

private:
	GameCommandHandler handlers[CMD_MAX_ID + 1];
	GameUnitSetHandler unitSetHandlers[CMD_MAX_ID + 1];
};

extern GameCommandDispatch g_GameCommandDispatch;

#endif
