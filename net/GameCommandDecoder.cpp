/*
 * Walks a turn message command by command and passes each one to the session's executor.
 * DecodeTurnMessage checks the frame, DecodeCommands consumes the part between header and trailing
 * CRC, and the CRC is then compared with a local record. A failure at either stage drops the
 * sender, while a CRC mismatch only marks the session as out of step.
 */
#include "net/GameCommandDecoder.h"

#include "net/CommandBytes.h"
#include "net/GameCommandQueue.h"
#include "net/NetworkSession.h"
#include "net/Q_SyncRecord.h"

// Must not be less than TURN_HEADER_BYTES + 4, or the unsigned subtraction that yields the command
// length would wrap.
static constexpr uint32_t MIN_MESSAGE_BYTES = 20;
static constexpr uint32_t SET_HEADER_BYTES = 8;

/*
================
IsRejectedId
================
*/
static bool IsRejectedId( uint32_t id ) {
	// Size 0 marks an unusable id. Letting one through would consume no bytes and leave the decode
	// loop stuck on it.
	return GetGameCommandSize( id ) == 0;
}

/*
================
DecodeCommands

Runs the commands of the command part; false at the first malformed command or failed executor.
================
*/
static bool DecodeCommands( int32_t sender, const uint8_t *p, uint32_t remaining ) {
	GameCommandExecutor *executor = g_NetworkSession.GetExecutor();
	while ( remaining != 0 ) {
		if ( remaining < 2 ) {
			return false;
		}
		const uint32_t id = GetLE16( p ) & GAME_COMMAND_ID_MASK;
		// The upper limit is tested first, so the size lookup sees only ids up to CMD_MAX_ID.
		if ( id > CMD_MAX_ID || IsRejectedId( id ) ) {
			return false;
		}
		const uint32_t size = GetGameCommandSize( id );
		if ( remaining < size ) {
			return false;
		}
		uint32_t consumed = size;
		if ( IsUnitSetCommand( id ) ) {
			// What is left after the fixed part; the set's two header words must fit before they
			// are read.
			const uint32_t bound = remaining - size;
			if ( bound < SET_HEADER_BYTES ) {
				return false;
			}
			GameCommandUnitSet units;
			units.setCount = static_cast<int32_t>( GetLE32( p + size ) );
			units.bitCount = GetLE32( p + size + 4 );
			// Points into the message itself, so an executor that needs the words later has to
			// copy them.
			units.words = p + size + SET_HEADER_BYTES;
			const uint64_t setBytes = GetUnitSetBytes( units.bitCount );
			// Compared in 64 bits before narrowing. The size includes the set's own eight-byte
			// header: a bitCount of 40 needs two words, so 8 + 8 = 16 bytes follow the fixed part.
			if ( setBytes > bound || setBytes > MAX_UNIT_SET_BYTES ) {
				return false;
			}
			consumed = size + static_cast<uint32_t>( setBytes );
			if ( executor != nullptr && !executor->ExecuteUnitSet( sender, id, p, size, units ) ) {
				return false;
			}
		} else if ( executor != nullptr && !executor->Execute( sender, id, p, size ) ) {
			return false;
		}
		p += consumed;
		remaining -= consumed;
	}
	return true;
}

/*
================
DecodeTurnMessage
================
*/
bool DecodeTurnMessage( const uint8_t *message, uint32_t length, uint32_t &crc ) {
	crc = 0;
	// The queue's sender slot must already name the message's player, since the commands run, and
	// any drop happens, under it.
	const int32_t sender = g_GameCommandQueue.GetSenderSlot();
	if ( message == nullptr || length < MIN_MESSAGE_BYTES ||
		 static_cast<int32_t>( GetLE32( message ) ) != NetworkSession::TURN_MESSAGE_TYPE ) {
		g_NetworkSession.DropPlayer( sender, NetworkSession::DROP_BAD_STREAM );
		return false;
	}
	const int32_t  turn = static_cast<int32_t>( GetLE32( message + 8 ) );
	const uint32_t commandBytes = length - NetworkSession::TURN_HEADER_BYTES - 4u;
	if ( !DecodeCommands( sender, message + NetworkSession::TURN_HEADER_BYTES, commandBytes ) ) {
		g_NetworkSession.DropPlayer( sender, NetworkSession::DROP_BAD_STREAM );
		return false;
	}
	// Read only after all commands succeeded; a rejected message leaves crc at 0.
	crc = GetLE32( message + length - 4 );
	SessionPlayers *players = g_NetworkSession.GetPlayers();
	const int32_t	local = players != nullptr ? players->GetLocalPlayerSlot() : g_NetworkSession.GetPeer().GetLocalPlayer();
	// the message of turn T carries the sender's sealed record of T - 5; 0 when it had none sealed
	if ( g_NetworkSession.IsNetworked() && sender != local && crc != 0 && turn >= SYNC_RECORD_LAG ) {
		Q_SyncRecord *record = FindSyncRecord( turn - SYNC_RECORD_LAG );
		// A missing record, or the one that is still current, can't be compared and is passed
		// over. With a lag of 5, turn 12 is checked against the record of turn 7.
		if ( record != nullptr && record != g_CurrentSyncRecord && record->GetCrc() != crc ) {
			g_NetworkSession.SetOutOfStep();
		}
	}
	return true;
}

/*
================
GameCommandDecoder
================
*/
uint32_t GameCommandDecoder( const uint8_t *message, uint32_t length ) {
	uint32_t crc = 0;
	// A result of 0 can also come from an accepted message whose trailing word is 0;
	// DecodeTurnMessage tells the two apart.
	return DecodeTurnMessage( message, length, crc ) ? crc : 0u;
}
