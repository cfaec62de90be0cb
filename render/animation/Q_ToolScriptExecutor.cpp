#include "render/animation/Q_ToolScriptExecutor.h"

#include <cstring>

Q_ToolScriptExecutor g_ToolScriptExecutor;

/*
================
Q_ToolScriptExecutor::Q_ToolScriptExecutor
================
*/
Q_ToolScriptExecutor::Q_ToolScriptExecutor() : table( nullptr ), tableSize( 0 ), cursor( nullptr ), bytesLeft( 0 ) {
}

/*
================
Q_ToolScriptExecutor::~Q_ToolScriptExecutor
================
*/
Q_ToolScriptExecutor::~Q_ToolScriptExecutor() {
	Kill();
}

/*
================
Q_ToolScriptExecutor::Init

Discards every registration and makes a table of `slots` empty slots.
================
*/
bool Q_ToolScriptExecutor::Init( uint32_t slots ) {
	Kill();
	tableSize = slots;
	if ( slots != 0 ) {
		table = new slot_t[slots];
		for ( uint32_t i = 0; i < slots; i++ ) {
			table[i].handler = nullptr;
			table[i].kind = TOOLSCRIPT_GAMEPLAY;
		}
	}
	return true;
}

/*
================
Q_ToolScriptExecutor::Kill

Frees the table and forgets the cursor.
================
*/
void Q_ToolScriptExecutor::Kill() {
	delete[] table;
	table = nullptr;
	tableSize = 0;
	cursor = nullptr;
	bytesLeft = 0;
}

/*
================
Q_ToolScriptExecutor::RegisterHandler

A later registration of an opcode replaces the earlier one; opcodes outside the table are refused.
================
*/
bool Q_ToolScriptExecutor::RegisterHandler( Q_ToolScriptHandler handler, int32_t opcode, Q_ToolScriptKind kind ) {
	if ( opcode < 0 || static_cast<uint32_t>( opcode ) >= tableSize ) {
		return false;
	}
	table[opcode].handler = handler;
	table[opcode].kind = kind;
	return true;
}

/*
================
Q_ToolScriptExecutor::SlotOf

The slot of the command's opcode when it holds a handler, else null (also for commands under 4 bytes).
================
*/
const Q_ToolScriptExecutor::slot_t *Q_ToolScriptExecutor::SlotOf( const uint8_t *command, uint32_t byteCount ) const {
	if ( command == nullptr || byteCount < 4 ) {
		return nullptr;
	}
	const uint32_t opcode = static_cast<uint32_t>( command[0] ) | ( static_cast<uint32_t>( command[1] ) << 8 ) |
							( static_cast<uint32_t>( command[2] ) << 16 ) | ( static_cast<uint32_t>( command[3] ) << 24 );
	if ( opcode >= tableSize || table[opcode].handler == nullptr ) {
		return nullptr;
	}
	return &table[opcode];
}

/*
================
Q_ToolScriptExecutor::Execute

Runs handler( command + 4, byteCount - 4, owner ) and passes its result back.
================
*/
int32_t Q_ToolScriptExecutor::Execute( const uint8_t *command, uint32_t byteCount, void *owner, Q_ToolScriptSource source ) {
	const slot_t *slot = SlotOf( command, byteCount );
	if ( slot == nullptr ) {
		return TOOLSCRIPT_EMPTY;
	}
	if ( source == TOOLSCRIPT_FROM_FRAME && slot->kind != TOOLSCRIPT_PRESENTATION ) {
		return TOOLSCRIPT_REFUSED;
	}
	return slot->handler( command + 4, byteCount - 4, owner );
}

/*
================
Q_ToolScriptExecutor::CanRunFromFrame
================
*/
bool Q_ToolScriptExecutor::CanRunFromFrame( const uint8_t *command, uint32_t byteCount ) const {
	const slot_t *slot = SlotOf( command, byteCount );
	return slot != nullptr && slot->kind == TOOLSCRIPT_PRESENTATION;
}

/*
================
Q_ToolScriptExecutor::BeginOperands
================
*/
bool Q_ToolScriptExecutor::BeginOperands( uint32_t byteCount, const uint8_t *operands ) {
	if ( operands == nullptr || byteCount == 0 ) {
		return false;
	}
	cursor = operands;
	bytesLeft = byteCount;
	return true;
}

/*
================
Q_ToolScriptExecutor::Take

Copies the next `bytes` operand bytes; false with the cursor unchanged when fewer are left.
================
*/
bool Q_ToolScriptExecutor::Take( void *out, uint32_t bytes ) {
	if ( cursor == nullptr || bytesLeft < bytes ) {
		return false;
	}
	memcpy( out, cursor, bytes );
	cursor += bytes;
	bytesLeft -= bytes;
	return true;
}

/*
================
Q_ToolScriptExecutor::ReadOperand64
================
*/
bool Q_ToolScriptExecutor::ReadOperand64( uint64_t &out ) {
	uint8_t b[8];
	if ( !Take( b, 8 ) ) {
		return false;
	}
	out = 0;
	for ( int i = 7; i >= 0; i-- ) {
		out = ( out << 8 ) | b[i];
	}
	return true;
}

/*
================
Q_ToolScriptExecutor::ReadOperand32
================
*/
bool Q_ToolScriptExecutor::ReadOperand32( uint32_t &out ) {
	uint8_t b[4];
	if ( !Take( b, 4 ) ) {
		return false;
	}
	out = static_cast<uint32_t>( b[0] ) | ( static_cast<uint32_t>( b[1] ) << 8 ) |
		  ( static_cast<uint32_t>( b[2] ) << 16 ) | ( static_cast<uint32_t>( b[3] ) << 24 );
	return true;
}

/*
================
Q_ToolScriptExecutor::ReadOperand8
================
*/
bool Q_ToolScriptExecutor::ReadOperand8( uint8_t &out ) {
	return Take( &out, 1 );
}
