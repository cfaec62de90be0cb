// Wave files: the first byte picks the open (bit 0: probing, bit 1: a stereo 8-bit target in place of
// mono 16-bit) and the read size; the rest is the file, opened from memory and read to its end, then
// sought into and read again.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "audio/engine/Q_WaveDecoder.h"
#include "fuzz/FuzzSupport.h"

namespace {

const ds::WAVEFORMATEX MONO16 = { 1, 1, 22050, 44100, 2, 16, 0 };
const ds::WAVEFORMATEX STEREO8 = { 1, 2, 11025, 22050, 2, 8, 0 };

// Reads to the end in steps, at most budget bytes in all.
void ReadSome( Q_WaveDecoder &decoder, std::vector<uint8_t> &buffer, uint32_t budget ) {
	for ( uint32_t total = 0; total < budget; ) {
		uint32_t   n = static_cast<uint32_t>( buffer.size() );
		const bool end = decoder.Read( buffer.data(), n );
		if ( n > buffer.size() ) {
			abort(); // more delivered than asked for
		}
		FuzzTouch( buffer.data(), n );
		total += n;
		if ( end || n == 0 ) {
			break;
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	const uint8_t			variant = data[0];
	const bool				probing = ( variant & 1 ) != 0;
	const ds::WAVEFORMATEX *target = ( variant & 2 ) != 0 ? &STEREO8 : &MONO16;
	std::vector<uint8_t>	buffer( 1u + ( variant >> 2 ) * 97u );
	Q_WaveDecoder			decoder;
	if ( !decoder.Open( data + 1, static_cast<uint32_t>( size - 1 ), target, probing ) ) {
		if ( decoder.IsOpen() ) {
			abort();
		}
		return 0;
	}
	const ds::WAVEFORMATEX *format = decoder.GetFormat();
	if ( format == nullptr || decoder.GetFormatSize() < 16 ||
		 decoder.GetDataStart() + static_cast<uint64_t>( decoder.GetDataSize() ) > size - 1 ) {
		abort(); // the data lies inside the file
	}
	// The record is kept whole and at least a WAVEFORMATEX long.
	FuzzTouch( format, std::max<uint32_t>( decoder.GetFormatSize(), sizeof( ds::WAVEFORMATEX ) ) );
	if ( !probing ) {
		const uint32_t budget = 1u << 20;
		ReadSome( decoder, buffer, budget );
		decoder.Rewind();
		ReadSome( decoder, buffer, 4096 );
		const uint32_t offset = decoder.SeekTime( decoder.GetDuration() * 0.5f );
		FuzzTouch( &offset, sizeof( offset ) );
		ReadSome( decoder, buffer, budget );
		decoder.SeekTime( 1.0e9f );
		ReadSome( decoder, buffer, 4096 );
		const float t = decoder.GetTime( 12345, true ) + decoder.GetTime( 12345, false );
		FuzzTouch( &t, sizeof( t ) );
	}
	decoder.Close();
	return 0;
}
