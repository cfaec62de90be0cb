// Stored hero records: the input as a run of 32-byte records (at most 200), each read and, when it reads,
// filed for player (index mod 10); a record that reads writes back to the same bytes.

#include <cstdlib>
#include <cstring>

#include "units/UnitManagerClass.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static UnitManagerClass *manager = new UnitManagerClass();
	const size_t			 count = size / StoredTypeRecord::BYTES;
	for ( size_t i = 0; i < count && i < 200; i++ ) {
		const uint8_t	*in = data + i * StoredTypeRecord::BYTES;
		StoredTypeRecord record;
		if ( !UnitManagerClass::ReadStoredTypeRecord( in, record ) ) {
			continue;
		}
		if ( record.type < 0 || record.type >= UnitManagerClass::NUM_TYPE_ENTRIES ) {
			abort(); // a record that reads has a type of the table
		}
		uint8_t out[StoredTypeRecord::BYTES];
		UnitManagerClass::WriteStoredTypeRecord( record, out );
		if ( std::memcmp( in, out, sizeof( out ) ) != 0 ) {
			abort();
		}
		const int32_t player = static_cast<int32_t>( i % 10 );
		if ( !manager->AddStoredTypeRecord( player, record ) ) {
			abort(); // one record per type: the table never fills
		}
		StoredTypeRecord back;
		if ( !manager->FindStoredTypeRecord( player, record.type, back ) || back.kills != record.kills ) {
			abort();
		}
	}
	return 0;
}
