/*
 * Serialises session messages into byte vectors: a type byte at the front, followed by
 * little-endian words and raw blocks. The builders start a vector with the type and append through
 * U16, U32 and Append, so the order of the calls is the wire layout. Blocks get no length in front
 * of them, and values are written as passed, without checks.
 */
#include "tools/SessionMessages.h"

#include <cstring>

namespace session {

static void U16( Bytes &b, uint32_t v ) {
	// Bits above the low 16 are dropped, which lets U32 pass its whole word: 0x12345678 gives 78
	// 56.
	b.push_back( static_cast<uint8_t>( v ) );
	b.push_back( static_cast<uint8_t>( v >> 8 ) );
}

static void U32( Bytes &b, uint32_t v ) {
	// The low half goes first, so 0x12345678 becomes 78 56 34 12.
	U16( b, v );
	U16( b, v >> 16 );
}

static void Append( Bytes &b, const Bytes &more ) {
	b.insert( b.end(), more.begin(), more.end() );
}

Bytes EnumerationRequest( uint32_t applicationId, uint32_t version ) {
	Bytes b{ 0, 0 };
	U32( b, applicationId );
	U32( b, version );
	return b;
}

Bytes EnumerationReply( uint32_t applicationId, uint32_t version, uint32_t sessionId, uint32_t hostAddress,
						const Bytes &name ) {
	Bytes b{ 1 };
	U32( b, applicationId );
	U32( b, version );
	U32( b, sessionId );
	U32( b, hostAddress );
	U32( b, 0 );
	Append( b, name );
	return b;
}

Bytes JoinDescription( const JoinValues &v, const Bytes &request ) {
	Bytes b{ 2 };
	for ( const uint32_t w : { v.applicationId, v.version, v.maxPlayers, v.maxUserMessage, v.maxTurnMessage,
							   v.maxSessionName, v.maxSessionData, v.maxPlayerData, v.turnWindow } ) {
		U32( b, w );
	}
	Append( b, request );
	return b;
}

Bytes Identity( uint8_t type, uint32_t machineId, uint32_t address, const Bytes &data ) {
	// The braces make a vector of one byte holding the type; parentheses would make a vector of
	// that many zero bytes.
	Bytes b{ type };
	U32( b, machineId );
	U32( b, address );
	Append( b, data );
	return b;
}

Bytes TwoWords( uint8_t type, uint32_t a, uint32_t c ) {
	Bytes b{ type };
	U32( b, a );
	U32( b, c );
	return b;
}

Bytes Block( uint8_t type, const Bytes &data ) {
	Bytes b{ type };
	Append( b, data );
	return b;
}

Bytes PlayerList( const std::vector<ListEntry> &entries ) {
	Bytes b{ 9 };
	U32( b, static_cast<uint32_t>( entries.size() ) );
	for ( const ListEntry &e : entries ) {
		// With a 7-byte address block an entry takes 2 + 7 + 4 + 4 = 17 bytes.
		U16( b, e.index );
		Append( b, e.addressBlock );
		U32( b, e.address );
		U32( b, e.machineId );
	}
	return b;
}

Bytes PlayerAnnouncement( uint32_t index, const Bytes &addressBlock, const Bytes &data ) {
	Bytes b{ 12 };
	U32( b, index );
	Append( b, addressBlock );
	Append( b, data );
	return b;
}

Bytes Welcome( uint32_t nextSendTurn ) {
	Bytes b{ 15 };
	U32( b, 0 );
	U32( b, nextSendTurn );
	U32( b, 0 );
	U32( b, 0 );
	return b;
}

Bytes OneWord( uint8_t type, uint32_t value ) {
	Bytes b{ type };
	U32( b, value );
	return b;
}

Bytes ConnectivityReport( uint32_t turn, uint32_t n, const std::vector<uint32_t> &flagWords,
						  const std::vector<uint32_t> &lastTurns ) {
	Bytes b{ 20 };
	U32( b, turn );
	// The count is written as given, not taken from the sizes of the two vectors.
	U32( b, n );
	for ( const uint32_t w : flagWords ) {
		U32( b, w );
	}
	for ( const uint32_t t : lastTurns ) {
		U32( b, t );
	}
	return b;
}

Bytes RelayedTurn( uint32_t index, uint32_t turn, const Bytes &message ) {
	Bytes b{ 21 };
	U32( b, index );
	U32( b, turn );
	Append( b, message );
	return b;
}

Bytes FileOffer( uint32_t transfer, uint64_t size, uint32_t tag, const char *name ) {
	Bytes b{ 25 };
	U32( b, transfer );
	// The 64-bit size goes out as two words, low word first.
	U32( b, static_cast<uint32_t>( size ) );
	U32( b, static_cast<uint32_t>( size >> 32 ) );
	U32( b, 0 );
	U32( b, tag );
	// The + 1 copies the terminating zero too; name must not be null.
	b.insert( b.end(), name, name + std::strlen( name ) + 1 );
	return b;
}

Bytes FileEnd( uint8_t type, uint32_t transfer, uint32_t reason ) {
	return TwoWords( type, transfer, reason );
}

Bytes FileChunk( uint32_t transfer, const Bytes &chunk ) {
	Bytes b{ 28 };
	U32( b, transfer );
	Append( b, chunk );
	return b;
}

} // namespace session
