#include "net/GameCommandQueue.h"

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
	6									  // 70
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
GameCommandQueue::MakeRoom

Sends the buffer as an early turn message when fewer than bytes remain; the send resets the queue.
================
*/
bool GameCommandQueue::MakeRoom( uint32_t bytes ) {
	if ( bytes > CAPACITY ) {
		return false;
	}
	if ( remaining < bytes ) {
		g_NetworkSession.SendTurn();
		Reset();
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
	return true;
}

/*
================
GameCommandQueue::WriteSelectUnit
================
*/
bool GameCommandQueue::WriteSelectUnit( uint32_t unitHandle ) {
	uint8_t p[4];
	PutLE32( p, unitHandle );
	return WriteCommand( CMD_SELECT_UNIT, p, sizeof( p ) );
}

/*
================
GameCommandQueue::WriteClearUnitSelection
================
*/
bool GameCommandQueue::WriteClearUnitSelection() {
	return WriteCommand( CMD_CLEAR_UNIT_SELECTION, nullptr, 0 );
}

/*
================
GameCommandQueue::WriteSelectUnitSet
================
*/
bool GameCommandQueue::WriteSelectUnitSet( uint16_t slot, int32_t snapshotKey, const Q_BitArray &units ) {
	uint8_t p[6];
	PutLE16( p, slot );
	PutLE32( p + 2, static_cast<uint32_t>( snapshotKey ) );
	return WriteUnitSetCommand( CMD_SELECT_UNIT_SET, p, sizeof( p ), units );
}

/*
================
GameCommandQueue::WriteGuardLocation
================
*/
bool GameCommandQueue::WriteGuardLocation( uint16_t modifiers, float x, float y, float z ) {
	uint8_t p[14];
	PutLE16( p, modifiers );
	PutLEFloat( p + 2, x );
	PutLEFloat( p + 6, y );
	PutLEFloat( p + 10, z );
	return WriteCommand( CMD_GUARD_LOCATION, p, sizeof( p ) );
}

/*
================
GameCommandQueue::WriteMoveToLocation
================
*/
bool GameCommandQueue::WriteMoveToLocation( uint16_t rawModifiers, float x, float y, float z, float w ) {
	uint8_t p[30] = {};
	PutLE16( p, rawModifiers );
	PutLEFloat( p + 14, x );
	PutLEFloat( p + 18, y );
	PutLEFloat( p + 22, z );
	PutLEFloat( p + 26, w );
	return WriteCommand( CMD_MOVE_TO_LOCATION, p, sizeof( p ) );
}

/*
================
GameCommandQueue::WriteAssignControlGroup
================
*/
bool GameCommandQueue::WriteAssignControlGroup( uint16_t group ) {
	uint8_t p[2];
	PutLE16( p, group );
	return WriteCommand( CMD_ASSIGN_CONTROL_GROUP, p, sizeof( p ) );
}

/*
================
GameCommandQueue::WritePauseRequest
================
*/
bool GameCommandQueue::WritePauseRequest( uint16_t slot ) {
	uint8_t p[3];
	PutLE16( p, slot );
	p[2] = 1;
	return WriteCommand( CMD_PAUSE_REQUEST, p, sizeof( p ) );
}
