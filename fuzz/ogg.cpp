// Ogg Vorbis streams: opened from memory and read in steps of a size the first byte picks, within a
// budget of decoded bytes.

#include <cstdlib>
#include <vector>

#include "audio/engine/Q_OggSource.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	std::vector<uint8_t> buffer( 2u + data[0] * 64u );
	Q_OggSource			 source;
	if ( !source.Open( data + 1, static_cast<uint32_t>( size - 1 ) ) ) {
		if ( source.IsOpen() ) {
			abort();
		}
		return 0;
	}
	const ov::vorbis_info *info = source.GetInfo();
	if ( info == nullptr || info->channels < 1 || info->rate < 1 ) {
		abort(); // an open stream has a format
	}
	for ( uint32_t total = 0, reads = 0; total < ( 1u << 20 ) && reads < 4096; reads++ ) {
		uint32_t   n = static_cast<uint32_t>( buffer.size() );
		const bool end = source.Read( buffer.data(), n );
		if ( n > buffer.size() ) {
			abort();
		}
		FuzzTouch( buffer.data(), n );
		total += n;
		if ( end ) {
			break;
		}
	}
	source.Close();
	return 0;
}
