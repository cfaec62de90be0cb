/*
 * Holds the table that ties player actions to keys, fills it with defaults and moves it to and
 * from the profile record. Defaults come in two layers, the list in this file and then the
 * database rows, so a database row wins where both name an action. Both readers load the defaults
 * first and then overwrite from entry 0 up. Encode, Decode and Read each spell out the record's
 * layout, so a change to it has to be made in the three together.
 */
#include "hud/KeyBindingTable.h"

#include "base/Q_File.h"
#include "database/DatLoader.h"

#include <cstring>

KeyBindingTable g_KeyBindingTable;

namespace {

constexpr uint32_t KEYS_NONE = 0, KEYS_CTRL = 3, KEYS_SHIFT = 12;

struct BuiltIn {
	uint32_t action;
	uint32_t key;
	uint32_t modifiers;
};

const BuiltIn BUILT_IN[] = {
	{ 0, 197, KEYS_NONE },
	{ 1, 1, KEYS_NONE },
	{ 6, 28, KEYS_NONE },
	{ 25, 183, KEYS_NONE },
	{ 32, 33, KEYS_CTRL },
	{ 51, 72, KEYS_NONE },
	{ 52, 80, KEYS_NONE },
	{ 53, 79, KEYS_NONE },
	{ 54, 71, KEYS_NONE },
	{ 57, 76, KEYS_NONE },
	{ 69, 11, KEYS_SHIFT },
	{ 70, 11, KEYS_CTRL },
	{ 72, 11, KEYS_NONE },
	{ 75, 75, KEYS_NONE },
	{ 76, 77, KEYS_NONE },
	{ 83, 13, KEYS_NONE },
	{ 84, 12, KEYS_NONE },
	{ 96, 46, KEYS_CTRL },
	{ 126, 15, KEYS_SHIFT },
	{ 127, 15, KEYS_NONE },
	{ 152, 200, KEYS_NONE },
	{ 153, 208, KEYS_NONE },
	{ 154, 203, KEYS_NONE },
	{ 155, 205, KEYS_NONE },
	{ 176, 57, KEYS_NONE },
};

// Built byte by byte, so the result depends on neither the processor's byte order nor the
// pointer's alignment: F2 00 00 00 gives 242.
uint32_t LoadU32( const uint8_t *p ) {
	return uint32_t( p[0] ) | uint32_t( p[1] ) << 8 | uint32_t( p[2] ) << 16 | uint32_t( p[3] ) << 24;
}

void StoreU32( uint8_t *p, uint32_t v ) {
	p[0] = uint8_t( v );
	p[1] = uint8_t( v >> 8 );
	p[2] = uint8_t( v >> 16 );
	p[3] = uint8_t( v >> 24 );
}

// The value of a row of a one-value table; 0 for a row the table does not hold.
uint32_t CodeOf( int table, int32_t row ) {
	// The sign is tested before the cast, since -1 as an unsigned number would be 4294967295.
	if ( row < 0 || g_DatabaseTables[table] == nullptr || uint32_t( row ) >= g_DatabaseTableLengths[table] ) {
		return 0;
	}
	const OneValueRecord *r = table == KeyBindingTable::DB_TABLE_KEYS ? DatLoader::GetTable141Row( row ) : DatLoader::GetTable142Row( row );
	return r->IsPresent() ? static_cast<uint32_t>( r->value1 ) : 0;
}

} // namespace

KeyBindingTable::KeyBindingTable() : ctrlLatch( 0 ), altLatch( 0 ), keyboardScrolled( 0 ) {
	Clear();
}

void KeyBindingTable::Clear() {
	for ( KeyBinding &b : bindings ) {
		b = { NO_KEY, 0, 0 };
	}
	keyboardScrolled = 0;
}

void KeyBindingTable::LoadDefaults() {
	LoadBuiltInDefaults();
	LoadDatabaseDefaults();
}

void KeyBindingTable::LoadBuiltInDefaults() {
	for ( const BuiltIn &b : BUILT_IN ) {
		bindings[b.action] = { b.key, b.modifiers, 1 };
	}
	// groups 0 to 8 on the keys 1 to 9: add (Shift), assign (Ctrl), select (none)
	for ( uint32_t g = 0; g < 9; g++ ) {
		// Key codes 2 to 10: group 0 takes actions 33, 42 and 60 on key 2, group 8 actions 41, 50
		// and 68 on key 10.
		bindings[33 + g] = { 2 + g, KEYS_SHIFT, 1 };
		bindings[42 + g] = { 2 + g, KEYS_CTRL, 1 };
		bindings[60 + g] = { 2 + g, KEYS_NONE, 1 };
	}
}

void KeyBindingTable::LoadDatabaseDefaults() {
	if ( g_DatabaseTables[DB_TABLE_ACTIONS] == nullptr ) {
		return;
	}
	const uint32_t rows = g_DatabaseTableLengths[DB_TABLE_ACTIONS];
	// Bounded by both counts: a longer table is cut at 242 actions, a shorter one leaves the later
	// actions as they were.
	for ( uint32_t action = 0; action < ACTION_COUNT && action < rows; action++ ) {
		const KeyBindingRecord *row = DatLoader::GetKeyBinding( static_cast<int>( action ) );
		if ( row->IsPresent() ) {
			bindings[action] = { CodeOf( DB_TABLE_KEYS, row->value4 ), CodeOf( DB_TABLE_MODIFIERS, row->value5 ), 1 };
		}
	}
}

void KeyBindingTable::Reset() {
	LoadDefaults();
	keyboardScrolled = 0;
}

void KeyBindingTable::CopyFrom( const KeyBindingTable &other ) {
	if ( &other != this ) {
		memcpy( bindings, other.bindings, sizeof( bindings ) );
	}
}

bool KeyBindingTable::Set( uint32_t action, uint32_t key, uint32_t onPress, uint32_t modifiers ) {
	if ( action >= ACTION_COUNT ) {
		return false;
	}
	// The parameters come as key, onPress, modifiers, but the struct holds the modifiers second,
	// so the last two change places here.
	bindings[action] = { key, modifiers, onPress };
	return true;
}

void KeyBindingTable::Encode( uint8_t out[RECORD_BYTES] ) const {
	StoreU32( out, ACTION_COUNT );
	for ( uint32_t i = 0; i < ACTION_COUNT; i++ ) {
		// Entry i starts at 4 + 12 * i; the last one, 241, starts at 2896 and ends at 2908, which
		// is RECORD_BYTES.
		StoreU32( out + 4 + 12 * i, bindings[i].key );
		StoreU32( out + 8 + 12 * i, bindings[i].modifiers );
		StoreU32( out + 12 + 12 * i, bindings[i].onPress );
	}
}

bool KeyBindingTable::Decode( const uint8_t *bytes, uint64_t size, uint64_t *consumed ) {
	LoadDefaults();
	if ( consumed != nullptr ) {
		*consumed = 0;
	}
	if ( bytes == nullptr || size < 4 ) {
		return false;
	}
	// Held in 64 bits so that count * 12 cannot wrap, even for a count of 4294967295.
	const uint64_t count = LoadU32( bytes );
	// every stored entry must be there, so that whatever follows the record is found after it
	if ( count * 12 > size - 4 ) {
		return false;
	}
	const uint64_t taken = count < ACTION_COUNT ? count : ACTION_COUNT;
	for ( uint64_t i = 0; i < taken; i++ ) {
		const uint8_t *e = bytes + 4 + 12 * i;
		bindings[i] = { LoadU32( e ), LoadU32( e + 4 ), LoadU32( e + 8 ) };
	}
	// Uses the stored count, not the taken one: 250 entries take 4 + 3000 = 3004 bytes though 242
	// are used.
	if ( consumed != nullptr ) {
		*consumed = 4 + count * 12;
	}
	return true;
}

bool KeyBindingTable::Write( Q_File &file ) const {
	uint8_t record[RECORD_BYTES];
	Encode( record );
	return file.Write( record, 1, RECORD_BYTES, false );
}

bool KeyBindingTable::Read( Q_File &file ) {
	LoadDefaults();
	uint8_t countBytes[4];
	if ( !file.Read( countBytes, 1, 4 ) ) {
		return false;
	}
	const uint64_t count = LoadU32( countBytes );
	uint64_t	   position = 0, size = 0;
	// Tell comes after the count was read, so size - position is what is left for the entries;
	// position > size is tested first because the subtraction would wrap.
	if ( !file.Tell( &position ) || !file.GetSize64( &size ) || position > size || count * 12 > size - position ) {
		return false;
	}
	const uint32_t taken = count < ACTION_COUNT ? uint32_t( count ) : ACTION_COUNT;
	uint8_t		   entries[12 * ACTION_COUNT];
	// The entries go into a local buffer first, so a failed read leaves the defaults in place; a
	// count of 0 asks for no read.
	if ( taken != 0 && !file.Read( entries, 12, taken ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < taken; i++ ) {
		const uint8_t *e = entries + 12 * i;
		bindings[i] = { LoadU32( e ), LoadU32( e + 4 ), LoadU32( e + 8 ) };
	}
	// Leaves the file just behind the record: with a count of 250 the 8 entries not taken are 96
	// bytes to skip.
	return count == taken || file.Skip( int64_t( ( count - taken ) * 12 ) );
}
