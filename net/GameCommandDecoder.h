#ifndef NET_GAMECOMMANDDECODER_H
#define NET_GAMECOMMANDDECODER_H

#include <cstdint>

/*
===============================================================================

	Command decoder

	Turns one player's turn message into calls of the command executors, in
	stream order, with the command queue's sender slot set to that player.
	Every command is checked against what is left of the message before it
	runs: an id that names no command, a command longer than the rest of the
	message, a unit set that does not fit or is larger than a queue can write
	(MAX_UNIT_SET_BYTES), or an executor's failure rejects the
	stream; the sender is then dropped with reason 1 and decoding stops
	(commands already run stay run). A fully consumed message of another
	player that carries a CRC is checked against the local sealed
	synchronisation record of its turn less SYNC_RECORD_LAG; a message type
	other than the turn message's is a malformed stream.

	The executors belong to the subsystems whose state the commands change;
	they implement GameCommandExecutor and register with the session.
	Without an executor every well-formed command is accepted and does nothing.

===============================================================================
*/

struct GameCommandUnitSet {
	int32_t		   setCount;
	uint32_t	   bitCount;
	const uint8_t *words; // ceil( bitCount / 32 ) little-endian u32 words
};

class GameCommandExecutor {
public:
	virtual ~GameCommandExecutor() = default;

	// Runs one command of sender; command points at the command word, size includes it. False rejects the stream.
	virtual bool Execute( int32_t sender, uint32_t id, const uint8_t *command, uint32_t size ) = 0;
	// The same for a unit-set command: headerSize bytes, then the set.
	virtual bool ExecuteUnitSet( int32_t sender, uint32_t id, const uint8_t *command, uint32_t headerSize,
								 const GameCommandUnitSet &units ) = 0;
};

// Decodes one turn message; false when the stream was rejected. crc receives the message's trailing word.
bool	 DecodeTurnMessage( const uint8_t *message, uint32_t length, uint32_t &crc );
// The decoder as the session calls it: the trailing sync word, or 0 when the stream was rejected.
uint32_t GameCommandDecoder( const uint8_t *message, uint32_t length );

#endif
