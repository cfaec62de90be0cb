#pragma once

#include <cstdint>
#include <vector>

/*
===============================================================================

    Builders of the engine peer's session messages (types 0 to 33),
    little-endian, for tests and the fuzz corpus. Address blocks are passed
    in their wire form (7 bytes for UDP, 13 for IPX, none for other kinds).

===============================================================================
*/

namespace session {

typedef std::vector<uint8_t> Bytes;

struct JoinValues {
	uint32_t applicationId = 2;
	uint32_t version = 9001;
	uint32_t maxPlayers = 8;
	uint32_t maxUserMessage = 400;
	uint32_t maxTurnMessage = 400;
	uint32_t maxSessionName = 400;
	uint32_t maxSessionData = 400;
	uint32_t maxPlayerData = 400;
	uint32_t turnWindow = 4;
};

struct ListEntry {
	uint16_t index;
	Bytes	 addressBlock;
	uint32_t address;
	uint32_t machineId;
};

Bytes EnumerationRequest( uint32_t applicationId, uint32_t version );
Bytes EnumerationReply( uint32_t applicationId, uint32_t version, uint32_t sessionId, uint32_t hostAddress,
						const Bytes &name );
Bytes JoinDescription( const JoinValues &values, const Bytes &request );
// Types 3 and 16.
Bytes Identity( uint8_t type, uint32_t machineId, uint32_t address, const Bytes &data );
// Types 4 (sender, receiver), 5 (joiner, host), 10 (index, join turn) and 17 (joiner, next send turn).
Bytes TwoWords( uint8_t type, uint32_t a, uint32_t b );
// Types 6, 7, 8, 22, 23 and 24: the type byte and a data block.
Bytes Block( uint8_t type, const Bytes &data );
Bytes PlayerList( const std::vector<ListEntry> &entries );
Bytes PlayerAnnouncement( uint32_t index, const Bytes &addressBlock, const Bytes &data );
Bytes Welcome( uint32_t nextSendTurn );
// Types 18 (join turn), 19 (send turn), 26 (transfer), 30 to 33 (probe id).
Bytes OneWord( uint8_t type, uint32_t value );
Bytes ConnectivityReport( uint32_t turn, uint32_t n, const std::vector<uint32_t> &flagWords,
						  const std::vector<uint32_t> &lastTurns );
Bytes RelayedTurn( uint32_t index, uint32_t turn, const Bytes &message );
Bytes FileOffer( uint32_t transfer, uint64_t size, uint32_t tag, const char *name );
// Types 27 and 29.
Bytes FileEnd( uint8_t type, uint32_t transfer, uint32_t reason );
Bytes FileChunk( uint32_t transfer, const Bytes &chunk );

} // namespace session
