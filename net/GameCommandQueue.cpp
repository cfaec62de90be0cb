#include "net/GameCommandQueue.h"

#include <cstdio>
#include <cstring>

#include "base/Q_BitArray.h"
#include "net/CommandBytes.h"
#include "net/NetworkSession.h"

GameCommandQueue g_GameCommandQueue;

// Sizes including the word; unit-set commands give their fixed header; 0 names no command.
static constexpr uint8_t COMMAND_SIZES[CMD_MAX_ID + 1] = {
	6, 8, 6, 2, 6, 2, 6, 2, 7, 30,		  //  0- 9
	8, 12, 10, 8, 17, 12, 16, 4, 16, 12,  // 10-19
	32, 2, 8, 8, 10, 4, 4, 0, 4, 12,	  // 20-29
	8, 10, 8, 20, 12, 18, 20, 24, 20, 14, // 30-39
	4, 32, 16, 0, 12, 2, 4, 10, 10, 16,	  // 40-49
	20, 20, 16, 28, 0, 18, 0, 0, 0, 14,	  // 50-59
	6, 16, 6, 6, 2, 8, 6, 4, 5, 8,		  // 60-69
	6, 19								  // 70-71
};

/*
================
GetGameCommandSize
================
*/
uint32_t GetGameCommandSize( uint32_t id ) {
	return id <= CMD_MAX_ID ? COMMAND_SIZES[id] : 0u;
}

/*
================
IsUnitSetCommand
================
*/
bool IsUnitSetCommand( uint32_t id ) {
	return id == CMD_SELECT_UNIT_SET || ( id >= CMD_USE_BATTLE_GEAR && id <= CMD_USE_BATTLE_GEAR_AT_LOCATION ) || id == CMD_SWITCH_OFF_BATTLE_GEAR;
}

/*
================
GetUnitSetBytes
================
*/
uint64_t GetUnitSetBytes( uint32_t bitCount ) {
	return 8u + 4u * ( ( static_cast<uint64_t>( bitCount ) + 31u ) / 32u );
}

/*
================
GameCommandQueue::GameCommandQueue
================
*/
GameCommandQueue::GameCommandQueue() : senderSlot( -1 ), used( 0 ), remaining( CAPACITY ), buffer() {
}

/*
================
GameCommandQueue::Reset
================
*/
void GameCommandQueue::Reset() {
	used = 0;
	remaining = CAPACITY;
}

/*
================
GameCommandQueue::Restore
================
*/
bool GameCommandQueue::Restore( const uint8_t *bytes, uint32_t count ) {
	if ( count > remaining ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		buffer[used + i] = bytes[i];
	}
	used += count;
	remaining -= count;
	return true;
}

/*
================
GameCommandQueue::MakeRoom

Sends the buffer as an early turn message when fewer than bytes remain. The session keeps a message it could not
send and sends it again first, so the buffer is never lost; when an earlier message still waits, or the sender is
already far enough ahead, nothing can leave and the writer refuses.
================
*/
bool GameCommandQueue::MakeRoom( uint32_t bytes ) {
	if ( bytes > CAPACITY ) {
		std::fprintf( stderr, "game command of %u bytes refused: larger than the command buffer\n", bytes );
		return false;
	}
	if ( remaining >= bytes ) {
		return true;
	}
	if ( !g_NetworkSession.CanSendEarly() ) {
		std::fprintf( stderr, "game command refused: the command buffer is full and no turn message can leave now\n" );
		return false;
	}
	g_NetworkSession.SendTurn(); // builds the message and resets the queue; an unsent one stays pending
	if ( remaining < bytes ) {
		std::fprintf( stderr, "game command refused: the command buffer is full and no turn message can leave now\n" );
		return false;
	}
	return true;
}

/*
================
GameCommandQueue::WriteCommand
================
*/
bool GameCommandQueue::WriteCommand( uint16_t word, const void *payload, uint32_t payloadBytes ) {
	const uint32_t size = 2u + payloadBytes;
	if ( !MakeRoom( size ) ) {
		return false;
	}
	PutLE16( buffer + used, word );
	if ( payloadBytes != 0 ) {
		std::memcpy( buffer + used + 2, payload, payloadBytes );
	}
	used += size;
	remaining -= size;
	lastWrittenId = word & GAME_COMMAND_ID_MASK;
	return true;
}

/*
================
GameCommandQueue::WriteUnitSetCommand
================
*/
bool GameCommandQueue::WriteUnitSetCommand( uint16_t word, const void *header, uint32_t headerBytes,
											const Q_BitArray &units ) {
	const uint64_t setBytes = GetUnitSetBytes( units.GetSize() );
	if ( setBytes > MAX_UNIT_SET_BYTES ) {
		return false;
	}
	const uint32_t setSize = static_cast<uint32_t>( setBytes );
	uint8_t		   set[MAX_UNIT_SET_BYTES];
	PutLE32( set, units.GetSetCount() );
	PutLE32( set + 4, units.GetSize() );
	for ( uint32_t i = 0; i < units.GetWordCount(); i++ ) {
		PutLE32( set + 8 + 4 * i, units.GetWords()[i] );
	}
	const uint32_t fixed = 2u + headerBytes;
	if ( !MakeRoom( fixed + MAX_UNIT_SET_BYTES ) ) {
		return false;
	}
	PutLE16( buffer + used, word );
	if ( headerBytes != 0 ) {
		std::memcpy( buffer + used + 2, header, headerBytes );
	}
	std::memcpy( buffer + used + fixed, set, setSize );
	used += fixed + setSize;
	remaining -= fixed + setSize;
	lastWrittenId = word & GAME_COMMAND_ID_MASK;
	return true;
}
