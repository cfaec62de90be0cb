// Synchronisation records driven by a stream of operations.

#include <cstdlib>

#include "net/Q_SyncRecord.h"

// Each operation is three bytes: the kind, then a signed 16-bit turn or length.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static uint8_t bytes[1024] = {};
	ResetSyncRecords();
	for ( size_t i = 0; i + 3 <= size; i += 3 ) {
		const int32_t value = static_cast<int16_t>( data[i + 1] | ( data[i + 2] << 8 ) );
		switch ( data[i] % 6 ) {
			case 0:
				BeginSyncTurn( value );
				break;
			case 1:
				AppendSyncData( bytes, static_cast<uint32_t>( value & 1023 ) );
				break;
			case 2: {
				Q_SyncRecord *record = FindSyncRecord( value );
				if ( record != nullptr && ( value < 0 || record->GetTurn() != value ) ) {
					abort(); // a record is found only for its own turn, never for a free slot
				}
				break;
			}
			case 3:
				GetSyncCrc( value );
				break;
			case 4:
				ReleaseSyncTurn( value );
				break;
			default:
				if ( ( value & 0xFF ) == 0 ) {
					StopSyncChecking();
				}
				break;
		}
	}
	ResetSyncRecords();
	return 0;
}
