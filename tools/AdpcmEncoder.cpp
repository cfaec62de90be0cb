/*
 * Turns interleaved 16-bit PCM into fixed-size ADPCM blocks and wraps them in a wave file.
 * EncodeAdpcm makes two passes over a block: trial runs of EncodeSample choose a coefficient pair
 * per channel, then a second run from the same starting state emits the codes. BuildAdpcmWave
 * joins those blocks with the format description, and both must use the same block alignment.
 */
#include "tools/AdpcmEncoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "platform/sound/Acm.h"

namespace {

// Predictor state of one channel. sample1 is the latest reconstructed sample and sample2 the one
// before it.
struct ChannelState {
	int32_t coef1, coef2, delta, sample1, sample2;
};

// Encodes one sample; returns the 4-bit code and advances the state as the decoder will.
uint8_t EncodeSample( ChannelState &s, int32_t x ) {
	// Coefficients are fixed point with 256 as 1.0.
	const int32_t predicted = ( s.sample1 * s.coef1 + s.sample2 * s.coef2 ) >> 8;
	const int32_t error = x - predicted;
	// Rounds to the nearest step, symmetrically around zero. With delta 16, an error of 40 gives
	// (40 + 8) / 16 = 3 and an error of -40 gives -3.
	int32_t		  code = error >= 0 ? ( error + s.delta / 2 ) / s.delta : -( ( -error + s.delta / 2 ) / s.delta );
	code = std::clamp( code, -8, 7 );
	const int32_t value = std::clamp( predicted + code * s.delta, -32768, 32767 );
	const uint8_t nibble = (uint8_t)( code & 0x0F );
	s.sample2 = s.sample1;
	// Keeps the reconstructed value, not x, so that prediction follows the decoder and errors do
	// not build up.
	s.sample1 = value;
	s.delta = std::max( 16, ( acm::ADPCM_ADAPTATION[nibble] * s.delta ) >> 8 );
	return nibble;
}

// Starting step: a quarter of the mean jump between neighbours, over at most eight jumps. Jumps of
// 100 give 800 / 8 / 4 = 25. The result is at most 16383, so it fits the 16-bit header field.
int32_t InitialDelta( const int16_t *frame, uint32_t count, uint16_t channels, uint16_t ch ) {
	// Below three frames there is no jump to measure, and n would be zero or wrap.
	if ( count < 3 ) {
		return 16;
	}
	int64_t		   sum = 0;
	const uint32_t n = std::min<uint32_t>( count - 2, 8 );
	for ( uint32_t i = 0; i < n; i++ ) {
		sum += std::abs( (int32_t)frame[( i + 2 ) * channels + ch] - (int32_t)frame[( i + 1 ) * channels + ch] );
	}
	return std::max<int32_t>( 16, (int32_t)( sum / n / 4 ) );
}

} // namespace

uint16_t AdpcmDefaultBlockAlign( uint16_t channels, uint32_t rate ) {
	// Rates below 11025 Hz still get a factor of 1. Stereo at 44100 Hz gives 256 * 2 * 4 = 2048.
	const uint32_t factor = std::max<uint32_t>( 1, rate / 11025 );
	return (uint16_t)( 256 * channels * factor );
}

std::vector<uint8_t> EncodeAdpcm( const std::vector<int16_t> &samples, uint16_t channels, uint16_t blockAlign ) {
	const uint32_t		 perBlock = acm::AdpcmSamplesPerBlock( blockAlign, channels );
	const uint32_t		 frames = (uint32_t)( samples.size() / channels );
	std::vector<uint8_t> out;
	std::vector<int16_t> block( (size_t)perBlock * channels );
	for ( uint32_t start = 0; start < frames; start += perBlock ) {
		std::fill( block.begin(), block.end(), 0 );
		const uint32_t n = std::min( perBlock, frames - start );
		std::copy( samples.begin() + (ptrdiff_t)start * channels, samples.begin() + (ptrdiff_t)( start + n ) * channels,
				   block.begin() );
		// The state arrays have two slots, so channels must be 1 or 2.
		ChannelState best[2] = {};
		uint8_t		 predictor[2] = {};
		for ( uint16_t ch = 0; ch < channels; ch++ ) {
			int64_t		  bestError = -1;
			const int32_t delta = InitialDelta( block.data(), perBlock, channels, ch );
			for ( uint8_t p = 0; p < 7; p++ ) {
				ChannelState	   s = { acm::ADPCM_STANDARD_COEFFICIENTS[p][0], acm::ADPCM_STANDARD_COEFFICIENTS[p][1], delta,
										 block[channels + ch], block[ch] };
				// The trial advances s, but the header and the final pass need the state from the
				// start of the block.
				const ChannelState initial = s;
				int64_t			   error = 0;
				for ( uint32_t i = 2; i < perBlock; i++ ) {
					const int32_t x = block[i * channels + ch];
					EncodeSample( s, x );
					error += (int64_t)( x - s.sample1 ) * ( x - s.sample1 );
				}
				// A negative bestError means nothing has been tried yet. On a tie the lower pair
				// number stays.
				if ( bestError < 0 || error < bestError ) {
					bestError = error;
					best[ch] = initial;
					predictor[ch] = p;
				}
			}
		}
		const size_t base = out.size();
		out.resize( base + blockAlign, 0 );
		uint8_t *b = out.data() + base;
		// Header fields are grouped by kind, then by channel, low byte first. In stereo the
		// predictors take bytes 0-1, deltas 2-5, sample1 6-9 and sample2 10-13, with codes from
		// 14.
		for ( uint16_t ch = 0; ch < channels; ch++ ) {
			b[ch] = predictor[ch];
			const uint16_t d = (uint16_t)best[ch].delta;
			const uint16_t s1 = (uint16_t)best[ch].sample1;
			const uint16_t s2 = (uint16_t)best[ch].sample2;
			b[channels + 2 * ch] = (uint8_t)d;
			b[channels + 2 * ch + 1] = (uint8_t)( d >> 8 );
			b[3 * channels + 2 * ch] = (uint8_t)s1;
			b[3 * channels + 2 * ch + 1] = (uint8_t)( s1 >> 8 );
			b[5 * channels + 2 * ch] = (uint8_t)s2;
			b[5 * channels + 2 * ch + 1] = (uint8_t)( s2 >> 8 );
		}
		uint8_t *codes = b + 7 * channels;
		uint32_t nibbles = 0;
		// The first two frames are already in the header as sample2 and sample1, so codes start at
		// frame 2.
		for ( uint32_t i = 2; i < perBlock; i++ ) {
			for ( uint16_t ch = 0; ch < channels; ch++ ) {
				const uint8_t code = EncodeSample( best[ch], block[i * channels + ch] );
				// The earlier code goes in the high half of the byte, so in stereo channel 0 is
				// high and channel 1 low.
				if ( ( nibbles & 1 ) == 0 ) {
					codes[nibbles / 2] = (uint8_t)( code << 4 );
				} else {
					codes[nibbles / 2] |= code;
				}
				nibbles++;
			}
		}
	}
	return out;
}

std::vector<uint8_t> AdpcmFormatExtension( uint16_t channels, uint16_t blockAlign ) {
	std::vector<uint8_t> ext;
	const uint32_t		 perBlock = acm::AdpcmSamplesPerBlock( blockAlign, channels );
	ext.push_back( (uint8_t)perBlock );
	ext.push_back( (uint8_t)( perBlock >> 8 ) );
	ext.push_back( 7 );
	ext.push_back( 0 );
	// Four bytes per pair, low byte first; seven pairs after the four bytes above make 32.
	for ( const auto &pair : acm::ADPCM_STANDARD_COEFFICIENTS ) {
		for ( int16_t c : pair ) {
			ext.push_back( (uint8_t)( (uint16_t)c & 0xFF ) );
			ext.push_back( (uint8_t)( (uint16_t)c >> 8 ) );
		}
	}
	return ext;
}

WaveDescription AdpcmWaveDescription( uint16_t channels, uint32_t rate, uint16_t blockAlign, uint32_t frames ) {
	WaveDescription d;
	d.formatTag = 2;
	d.channels = channels;
	d.rate = rate;
	d.bits = 4;
	d.blockAlign = blockAlign;
	const uint32_t perBlock = acm::AdpcmSamplesPerBlock( blockAlign, channels );
	// Widened to 64 bits so that a high rate times a large block cannot wrap before the division.
	d.bytesPerSecond = (uint32_t)( (uint64_t)rate * blockAlign / perBlock );
	d.extended = true;
	d.extension = AdpcmFormatExtension( channels, blockAlign );
	d.hasFact = true;
	d.fact = frames;
	return d;
}

std::vector<uint8_t> BuildAdpcmWave( const std::vector<int16_t> &samples, uint16_t channels, uint32_t rate,
									 uint16_t blockAlign ) {
	if ( blockAlign == 0 ) {
		blockAlign = AdpcmDefaultBlockAlign( channels, rate );
	}
	// Counted before padding, so a reader can drop the silence at the end of the last block.
	const uint32_t frames = (uint32_t)( samples.size() / channels );
	return BuildWave( AdpcmWaveDescription( channels, rate, blockAlign, frames ), EncodeAdpcm( samples, channels, blockAlign ) );
}
