/*
 * Builds each datagram as a type byte followed by its fields, through a few append helpers.
 * Arguments are encoded as given, without checks on types, reasons or sizes. Fragments builds its
 * packets through Sequenced, so both share one layout.
 */
#include "tools/TransportPackets.h"

#include <cstddef>

namespace transport {

// Keeps the low 16 bits: 0x12345 is written as 0x45, 0x23. U32 relies on this to write its two
// halves.
static void U16( Bytes &b, uint32_t v ) {
	b.push_back( static_cast<uint8_t>( v ) );
	b.push_back( static_cast<uint8_t>( v >> 8 ) );
}

static void U32( Bytes &b, uint32_t v ) {
	U16( b, v );
	U16( b, v >> 16 );
}

static void Append( Bytes &b, const Bytes &more ) {
	b.insert( b.end(), more.begin(), more.end() );
}

// Writes no count. After a payload, the number of acknowledgements follows from the bytes left in
// the datagram; Acks writes a count itself.
static void AppendAcks( Bytes &b, const std::vector<uint16_t> &acks ) {
	for ( const uint16_t a : acks ) {
		U16( b, a );
	}
}

Bytes Connectionless( const Bytes &payload ) {
	Bytes b{ 0 };
	U16( b, static_cast<uint32_t>( payload.size() ) );
	Append( b, payload );
	return b;
}

Bytes Refusal( uint32_t reason, uint32_t handle, uint32_t id ) {
	Bytes b{ 1, static_cast<uint8_t>( reason ) };
	U32( b, handle );
	U32( b, id );
	return b;
}

Bytes Request( uint32_t version, uint32_t handle, uint32_t id ) {
	// Braces make one byte holding 2; parentheses would make two zero bytes.
	Bytes b{ 2 };
	U32( b, version );
	U32( b, handle );
	U32( b, id );
	return b;
}

Bytes Reply( uint32_t requesterHandle, uint32_t requesterId, uint32_t replierHandle, uint32_t replierId ) {
	Bytes b{ 4 };
	U32( b, requesterHandle );
	U32( b, requesterId );
	U32( b, replierHandle );
	U32( b, replierId );
	return b;
}

Bytes Confirm( uint8_t type, uint32_t handle, uint32_t id, uint32_t initialSequence, uint32_t nonce,
			   uint32_t maxMessage, uint32_t window ) {
	Bytes b{ type };
	U32( b, handle );
	U32( b, id );
	// Two bytes on the wire, although the parameter is 32 bits wide; the same holds for the
	// sequence in Sequenced.
	U16( b, initialSequence );
	U32( b, nonce );
	U32( b, maxMessage );
	U32( b, window );
	return b;
}

Bytes Close( uint8_t type, uint32_t handle, uint32_t nonce, uint32_t reason, uint32_t detail ) {
	Bytes b{ type };
	U32( b, handle );
	U32( b, nonce );
	b.push_back( static_cast<uint8_t>( reason ) );
	b.push_back( static_cast<uint8_t>( detail ) );
	return b;
}

Bytes CloseAck( uint32_t handle, uint32_t nonce ) {
	Bytes b{ 8 };
	U32( b, handle );
	U32( b, nonce );
	return b;
}

Bytes Unreliable( uint32_t handle, const Bytes &payload, const std::vector<uint16_t> &acks ) {
	Bytes b{ 10 };
	U32( b, handle );
	U16( b, static_cast<uint32_t>( payload.size() ) );
	Append( b, payload );
	AppendAcks( b, acks );
	return b;
}

Bytes Sequenced( uint8_t type, uint32_t handle, uint32_t sequence, const Bytes &payload,
				 const std::vector<uint16_t> &acks ) {
	Bytes b{ type };
	U32( b, handle );
	U16( b, sequence );
	U16( b, static_cast<uint32_t>( payload.size() ) );
	Append( b, payload );
	AppendAcks( b, acks );
	return b;
}

Bytes Acks( uint32_t handle, const std::vector<uint16_t> &acks ) {
	Bytes b{ 15 };
	U32( b, handle );
	U16( b, static_cast<uint32_t>( acks.size() ) );
	AppendAcks( b, acks );
	return b;
}

std::vector<Bytes> Fragments( uint32_t handle, uint32_t firstSequence, const Bytes &message, uint32_t piece ) {
	std::vector<Bytes> out;
	// The out.empty() test lets an empty message through once, giving one packet without payload.
	// piece must be above 0, since it is what moves the loop on.
	for ( size_t at = 0; at < message.size() || out.empty(); at += piece ) {
		const size_t end = at + piece < message.size() ? at + piece : message.size();
		out.push_back( Bytes( message.begin() + static_cast<long>( at ), message.begin() + static_cast<long>( end ) ) );
		if ( end == message.size() ) {
			break;
		}
	}
	std::vector<Bytes> packets;
	for ( size_t i = 0; i < out.size(); i++ ) {
		// Ten bytes in pieces of 4 give 4, 4 and 2 bytes as types 12, 13 and 14. A message that
		// fits one piece gives a lone type 12.
		const uint8_t type = i == 0 ? 12 : ( i + 1 == out.size() ? 14 : 13 );
		// Sequence numbers wrap at 16 bits: 0xFFFF is followed by 0.
		packets.push_back( Sequenced( type, handle, ( firstSequence + i ) & 0xFFFFu, out[i] ) );
	}
	return packets;
}

} // namespace transport
