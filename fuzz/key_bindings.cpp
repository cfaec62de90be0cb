// Key-binding records of a player profile: read from memory as bytes and through a memory file; both readers
// must agree, keep what follows a record that reads, and what reads must write and read back to the same table.

#include "base/Q_File.h"
#include "hud/KeyBindingTable.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Same( const KeyBindingTable &a, const KeyBindingTable &b ) {
	for ( uint32_t i = 0; i < KeyBindingTable::ACTION_COUNT; i++ ) {
		if ( memcmp( a.GetEntry( i ), b.GetEntry( i ), sizeof( KeyBinding ) ) != 0 ) {
			return false;
		}
	}
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static KeyBindingTable bytes, filed, back;
	uint64_t			   consumed = 0;
	const bool			   decoded = bytes.Decode( data, size, &consumed );
	if ( decoded && consumed > size ) {
		abort();
	}

	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	const bool read = filed.Read( file );
	uint64_t   at = 0;
	if ( read != decoded || !Same( bytes, filed ) || ( read && ( !file.Tell( &at ) || at != consumed ) ) ) {
		abort();
	}
	file.Close();

	if ( decoded ) {
		uint8_t record[KeyBindingTable::RECORD_BYTES];
		bytes.Encode( record );
		if ( !back.Decode( record, sizeof( record ) ) || !Same( bytes, back ) ) {
			abort();
		}
	}
	return 0;
}
