/*
 * Packs the words of script events, reads them back and tests a stored event against the game. The
 * words pass through the shared g_ScriptEventParams: PutWord and PutFloat collect them,
 * ScriptEvent::SetParams takes a private copy and empties the packer, and Check points the reader
 * at that copy before the kind's condition runs. Writing and reading keep separate positions, so a
 * check leaves collected words alone. The read position is shared, so a nested check would move
 * the reader off the outer record.
 */
#include "script/ScriptEvent.h"

#include <cmath>
#include <cstring>

#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"

ScriptEventParams g_ScriptEventParams;

/*
================
ScriptEventParams::PutWord
================
*/
void ScriptEventParams::PutWord( uint32_t word ) {
	if ( count + 4 > BUFFER_BYTES ) {
		return;
	}
	for ( int i = 0; i < 4; i++ ) {
		// Lowest byte first, whatever the processor's order: 0x11223344 is stored as 44 33 22 11.
		// GetWord rebuilds it the same way.
		buffer[count + i] = static_cast<uint8_t>( word >> ( 8 * i ) );
	}
	count += 4;
}

void ScriptEventParams::PutFloat( float value ) {
	uint32_t word;
	std::memcpy( &word, &value, sizeof( word ) );
	PutWord( word );
}

/*
================
ScriptEventParams::TakeBlock
================
*/
uint8_t *ScriptEventParams::TakeBlock() const {
	// The caller owns the copy and frees it with delete[], as ScriptEvent::Reset does.
	if ( count == 0 ) {
		return nullptr;
	}
	uint8_t *copy = new uint8_t[count];
	std::memcpy( copy, buffer, count );
	return copy;
}

// Borrows the block without copying it, so it must outlive the reads. A null block gets limit 0,
// whatever size says.
void ScriptEventParams::SetReadBlock( const uint8_t *block, uint32_t size ) {
	readBlock = block;
	cursor = 0;
	limit = block != nullptr ? size : 0;
	shortRead = false;
}

/*
================
ScriptEventParams::GetWord
================
*/
uint32_t ScriptEventParams::GetWord() {
	if ( cursor + 4 > limit ) {
		shortRead = true;
		// Moving to the end makes HasMore false and later reads short too: with a 12-byte block
		// the fourth read gives 0 and sets the mark.
		cursor = limit;
		return 0;
	}
	uint32_t word = 0;
	for ( int i = 0; i < 4; i++ ) {
		word |= static_cast<uint32_t>( readBlock[cursor + i] ) << ( 8 * i );
	}
	cursor += 4;
	return word;
}

float ScriptEventParams::GetFloat() {
	uint32_t word = GetWord();
	float	 value;
	std::memcpy( &value, &word, sizeof( value ) );
	return value;
}

/*
================
ScriptEvent::Reset
================
*/
void ScriptEvent::Reset() {
	delete[] block;
	block = nullptr;
	type = BSE_NUM_EVENT_TYPES;
	size = 0;
	owner = nullptr;
}

/*
================
ScriptEvent::SetParams
================
*/
void ScriptEvent::SetParams( uint32_t kind ) {
	// Frees the previous block first; the owner is dropped as well and stays null until the next
	// Check.
	Reset();
	type = kind;
	block = g_ScriptEventParams.TakeBlock();
	size = block != nullptr ? g_ScriptEventParams.GetByteCount() : 0;
	g_ScriptEventParams.ResetWrite();
}

/*
================
ScriptEvent::Check
================
*/
bool ScriptEvent::Check( BattleScriptInterface *checkOwner, bool skipping ) {
	// Set before the tests, because Fire sends to this owner while the condition runs.
	owner = checkOwner;
	g_ScriptEventParams.SetReadBlock( block, size );
	if ( type >= BSE_NUM_EVENT_TYPES || type == BSE_UNUSED_44 ) {
		return false;
	}
	if ( !g_ScriptManager.IsEventTypeEnabled( type ) ) {
		return false;
	}
	// While skipping, these kinds count as finished at once, without their condition and without
	// firing, so a wait on them does not hold up the skip.
	if ( skipping ) {
		switch ( type ) {
			case BSE_COUNTDOWN_GAME_TIMER:
			case BSE_UNIT_IDLE:
			case BSE_CINEMATIC_TRANSITION_DONE:
			case BSE_CAMERA_PATH_COMPLETED:
				return true;
			default:
				break;
		}
	}
	ScriptEventCondition condition = GetScriptEventCondition( type );
	if ( condition == nullptr ) {
		return false;
	}
	return condition( *this, skipping );
}

/*
================
ScriptEvent::Fire
================
*/
void ScriptEvent::Fire( uint32_t kind, uint32_t a, uint32_t b ) {
	if ( owner != nullptr ) {
		owner->CallEvent( static_cast<BSEvent>( kind ), a, b );
	}
}

/*
================
ScriptEvent::Compare
================
*/
bool ScriptEvent::Compare( uint32_t observed, uint32_t value, uint32_t op ) {
	switch ( op ) {
		case BSE_EQUAL:
			return observed == value;
		case BSE_LESS:
			return observed < value;
		case BSE_LESS_EQUAL:
			return observed <= value;
		case BSE_GREATER:
			return observed > value;
		case BSE_GREATER_EQUAL:
			return observed >= value;
		default:
			return false;
	}
}

bool ScriptEvent::CompareFloat( float observed, float value, uint32_t op ) {
	// A NaN on either side fails every op.
	if ( std::isnan( observed ) || std::isnan( value ) ) {
		return false;
	}
	switch ( op ) {
		case BSE_EQUAL:
			return observed == value;
		case BSE_LESS:
			return observed < value;
		case BSE_LESS_EQUAL:
			return observed <= value;
		case BSE_GREATER:
			return observed > value;
		case BSE_GREATER_EQUAL:
			return observed >= value;
		default:
			return false;
	}
}

/*
================
ScriptEvent::Save
================
*/
bool ScriptEvent::Save( Q_File &file ) const {
	Q_ByteWriter out( file );
	out.WriteS32( RECORD_VERSION );
	out.WriteU32( type );
	out.WriteU32( size );
	if ( size != 0 ) {
		out.WriteBytes( block, size );
	}
	return out.Flush() && out.IsOk();
}

/*
================
ScriptEvent::Load
================
*/
bool ScriptEvent::Load( Q_File &file ) {
	// Emptied first, so a failed load leaves a record of no kind. The members are set once the
	// whole block has been read.
	Reset();
	Q_ByteReader in( file );
	int32_t		 version = 0;
	uint32_t	 kind = 0;
	uint32_t	 bytes = 0;
	if ( !in.ReadS32( version ) || version != RECORD_VERSION || !in.ReadU32( kind ) || !in.ReadU32( bytes ) ) {
		return false;
	}
	if ( bytes > MAX_BLOCK_BYTES || bytes % 4 != 0 ) {
		return false;
	}
	uint8_t *loaded = nullptr;
	if ( bytes != 0 ) {
		loaded = new uint8_t[bytes];
		if ( !in.ReadBytes( loaded, bytes ) ) {
			delete[] loaded;
			return false;
		}
	}
	type = kind;
	block = loaded;
	size = bytes;
	return true;
}

// Hashes the block's contents and not its address, which differs from run to run.
void ScriptEvent::AddToStateHash( StateHash &hash ) const {
	hash.AddU32( type );
	hash.AddU32( size );
	if ( size != 0 ) {
		hash.AddBytes( block, size );
	}
}
