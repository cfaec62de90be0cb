#pragma once

#include <cstdint>
#include <vector>

/*
===============================================================================

    Builders of every datagram of the reliable transport (types 0 to 15),
    little-endian, for tests and the fuzz corpus. Acknowledgements are
    appended after the payload where the type allows them.

===============================================================================
*/

namespace transport {

typedef std::vector<uint8_t> Bytes;

Bytes			   Connectionless( const Bytes &payload );
Bytes			   Refusal( uint32_t reason, uint32_t handle, uint32_t id );
Bytes			   Request( uint32_t version, uint32_t handle, uint32_t id );
Bytes			   Reply( uint32_t requesterHandle, uint32_t requesterId, uint32_t replierHandle, uint32_t replierId );
// Types 5 and 6.
Bytes			   Confirm( uint8_t type, uint32_t handle, uint32_t id, uint32_t initialSequence, uint32_t nonce,
							uint32_t maxMessage, uint32_t window );
// Types 7 and 9.
Bytes			   Close( uint8_t type, uint32_t handle, uint32_t nonce, uint32_t reason, uint32_t detail );
Bytes			   CloseAck( uint32_t handle, uint32_t nonce );
Bytes			   Unreliable( uint32_t handle, const Bytes &payload, const std::vector<uint16_t> &acks = {} );
// Types 11 to 14.
Bytes			   Sequenced( uint8_t type, uint32_t handle, uint32_t sequence, const Bytes &payload,
							  const std::vector<uint16_t> &acks = {} );
Bytes			   Acks( uint32_t handle, const std::vector<uint16_t> &acks );
// Splits a message into a type 12, middles of type 13 and a type 14 of at most piece bytes each.
std::vector<Bytes> Fragments( uint32_t handle, uint32_t firstSequence, const Bytes &message, uint32_t piece );

} // namespace transport
