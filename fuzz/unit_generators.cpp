// The saved unit generators: a section that reads writes back to the bytes it read, and those read again.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Q_ByteReader.h"
#include "units/ScriptUnitGenerators.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_ByteReader reader( data, static_cast<uint32_t>( size ) );
	if ( ReadUnitGenerators( reader ) ) {
		std::vector<uint8_t> written;
		WriteUnitGenerators( written );
		if ( written.size() != size - reader.GetRemaining() || !std::equal( written.begin(), written.end(), data ) ) {
			abort(); // what reads is what is written
		}
		Q_ByteReader again( written.data(), static_cast<uint32_t>( written.size() ) );
		if ( !ReadUnitGenerators( again ) || again.GetRemaining() != 0 ) {
			abort();
		}
	} else {
		int32_t active[NUM_UNIT_GENERATORS];
		if ( GetActiveUnitGenerators( active ) != 0 || GetFreeUnitGeneratorIds().size() != NUM_UNIT_GENERATORS ) {
			abort(); // a refused section leaves every generator free
		}
	}
	ResetUnitGenerators();
	return 0;
}
