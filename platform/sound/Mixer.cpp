/*
 * Mixes a device's playing buffers into stereo 16-bit output, chunk by chunk: every audible buffer
 * adds its scaled samples to a 32-bit accumulator, which is clamped once all of them are in.
 * Without an output, or for a buffer silenced by focus, only the cursor arithmetic runs, so
 * playback still moves on. MixLocked takes no lock itself; the SDL callback holds the device's
 * lock around it, because cursor, fraction and playing state change here.
 */
#include "platform/sound/DeviceState.h"

#include <algorithm>

namespace ds {

namespace {

template <int BITS>
inline int32_t Sample( const uint8_t *p ) {
	// Unsigned 8-bit samples rest at 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes
	// 32512.
	if constexpr ( BITS == 8 ) {
		return ( (int32_t)p[0] - 128 ) << 8;
	} else {
		return (int16_t)( (uint16_t)p[0] | ( (uint16_t)p[1] << 8 ) );
	}
}

/*
================
MixBuffer

Adds frames of one buffer at its play cursor to the accumulator, each source frame held for
OUTPUT_RATE / rate output frames; a buffer that does not loop stops at its end.
================
*/
template <int BITS, int CHANNELS>
void MixBuffer( BufferState &b, int32_t *acc, uint32_t frames ) {
	const uint8_t *data = b.data.data();
	const uint32_t size = (uint32_t)b.data.size();
	const uint32_t block = b.format.nBlockAlign;
	const uint32_t rate = b.format.nSamplesPerSec;
	const int32_t  gl = b.gainLeft;
	const int32_t  gr = b.gainRight;
	uint32_t	   cursor = b.cursor;
	uint32_t	   fraction = b.fraction;
	for ( uint32_t i = 0; i < frames; i++ ) {
		const uint8_t *p = data + cursor;
		const int32_t  l = Sample<BITS>( p );
		const int32_t  r = CHANNELS == 2 ? Sample<BITS>( p + BITS / 8 ) : l;
		// Gains are fixed point with 15 fraction bits: a gain of 16384 turns a sample of 1000 into
		// 500.
		acc[2 * i] += ( l * gl ) >> 15;
		acc[2 * i + 1] += ( r * gr ) >> 15;
		fraction += rate;
		// At 22050 Hz the fraction reaches 44100 on every second output frame, so each source
		// frame is heard twice. One subtraction suffices while the rate is no higher than
		// OUTPUT_RATE.
		if ( fraction >= OUTPUT_RATE ) {
			fraction -= OUTPUT_RATE;
			cursor += block;
			if ( cursor >= size ) {
				cursor = 0;
				if ( !b.looping ) {
					b.playing = false;
					break;
				}
			}
		}
	}
	b.cursor = cursor;
	b.fraction = fraction;
}

/*
================
AdvanceBuffer

Moves the play cursor as mixing the frames would, without reading the buffer.
================
*/
void AdvanceBuffer( BufferState &b, uint32_t frames ) {
	const uint64_t size = b.data.size();
	const uint64_t total = (uint64_t)b.fraction + (uint64_t)frames * b.format.nSamplesPerSec;
	// From fraction 0, 1024 output frames at 22050 Hz pass 512 source frames, or 1024 bytes of
	// 16-bit mono.
	const uint64_t position = b.cursor + ( total / OUTPUT_RATE ) * b.format.nBlockAlign;
	b.fraction = (uint32_t)( total % OUTPUT_RATE );
	if ( position < size ) {
		b.cursor = (uint32_t)position;
	} else if ( b.looping ) {
		b.cursor = (uint32_t)( position % size );
	} else {
		b.cursor = 0;
		b.fraction = 0;
		b.playing = false;
	}
}

void MixOne( BufferState &b, int32_t *acc, uint32_t frames ) {
	const bool stereo = b.format.nChannels == 2;
	if ( b.format.wBitsPerSample == 8 ) {
		stereo ? MixBuffer<8, 2>( b, acc, frames ) : MixBuffer<8, 1>( b, acc, frames );
	} else {
		stereo ? MixBuffer<16, 2>( b, acc, frames ) : MixBuffer<16, 1>( b, acc, frames );
	}
}

} // namespace

/*
================
MixLocked
================
*/
void MixLocked( Device &d, int16_t *out, uint32_t frames, bool windowActive ) {
	if ( out == nullptr ) {
		for ( BufferState *b : d.buffers ) {
			if ( b->playing && !b->Lost() ) {
				AdvanceBuffer( *b, frames );
			}
		}
		return;
	}
	int32_t acc[MIX_CHUNK * OUTPUT_CHANNELS];
	while ( frames > 0 ) {
		const uint32_t n = std::min( frames, MIX_CHUNK );
		std::fill( acc, acc + n * OUTPUT_CHANNELS, 0 );
		for ( BufferState *b : d.buffers ) {
			if ( !b->playing || b->Lost() ) {
				continue;
			}
			if ( !windowActive && ( b->flags & DSBCAPS_GLOBALFOCUS ) == 0 ) {
				AdvanceBuffer( *b, n );
			} else {
				MixOne( *b, acc, n );
			}
		}
		// Clamping waits for the full sum, so 30000 + 10000 - 15000 comes out as 25000 instead of
		// being clipped halfway.
		for ( uint32_t i = 0; i < n * OUTPUT_CHANNELS; i++ ) {
			out[i] = (int16_t)std::clamp( acc[i], -32768, 32767 );
		}
		out += n * OUTPUT_CHANNELS;
		frames -= n;
	}
}

} // namespace ds
