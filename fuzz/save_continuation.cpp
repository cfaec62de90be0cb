// The continuation block of a saved game, read from memory with two registered entries: tag 10, which
// reads its version word and one byte, and the generators entry. An entry of any other tag is skipped.
// A block that reads must have consumed every byte; the generators it restored must draw.

#include <cstdlib>

#include "app/GameRandom.h"
#include "base/Q_ByteReader.h"
#include "base/Q_File.h"
#include "persist/SaveContinuation.h"

namespace {

bool WriteSmall( Q_File & ) {
	return true;
}

bool ReadSmall( Q_File &payload ) {
	Q_ByteReader in( payload );
	uint32_t	 version = 0;
	uint8_t		 value = 0;
	return in.ReadU32( version ) && version == 1 && in.ReadU8( value );
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	static const bool registered = [] {
		RegisterContinuationEntry( 10, WriteSmall, ReadSmall );
		RegisterRandomGeneratorsEntry();
		return true;
	}();
	(void)registered;
	if ( size > 0xFFFFFFFFu ) {
		return 0;
	}
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	if ( ReadContinuationBlock( file ) ) {
		uint64_t position = 0;
		if ( !file.Tell( &position ) || position != size ) {
			abort(); // a block that reads ends the file
		}
		for ( Q_Random &stream : g_GameRandomStreams ) {
			stream.Next();
		}
		g_ModelSecondRandom.Next();
	}
	file.Close();
	return 0;
}
