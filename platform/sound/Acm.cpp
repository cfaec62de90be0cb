/*
 * Decodes 4-bit ADPCM audio to 16-bit PCM behind a small stream interface. acmStreamOpen checks
 * both formats and copies the block layout and coefficients, so the source format is not needed
 * afterwards. A header must be prepared before acmStreamConvert, which walks the source block by
 * block and lets DecodeBlock expand each one. Every block carries its own starting state, so
 * nothing is kept between blocks or calls.
 */
#include "platform/sound/Acm.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace acm {

// Step factors in 1/256, indexed by the raw nibble: 230 shrinks the step to about 0.9, 768 triples
// it. Nibbles 8 to 15 stand for -8 to -1, so the largest factor belongs to -8.
const int32_t ADPCM_ADAPTATION[16] = {
	230,
	230,
	230,
	230,
	307,
	409,
	512,
	614,
	768,
	614,
	512,
	409,
	307,
	230,
	230,
	230,
};

// Weights of the last sample and the one before, in 1/256; { 512, -256 } continues a straight
// line. acmStreamOpen takes a stream's table from its format, not from here.
const int16_t ADPCM_STANDARD_COEFFICIENTS[7][2] = {
	{ 256, 0 },
	{ 512, -256 },
	{ 0, 0 },
	{ 192, 64 },
	{ 240, 0 },
	{ 460, -208 },
	{ 392, -232 },
};

// Not changed after opening. channels is 1 or 2, which the two-element arrays in DecodeBlock rely
// on.
struct AcmStream {
	uint32_t channels;
	uint32_t blockAlign;
	uint32_t samplesPerBlock;
	uint32_t coefficientCount;
	int16_t	 coefficients[ADPCM_MAX_COEFFICIENTS][2];
};

namespace {

// Keeps code * delta within 32 bits: at most 8 * 8388607 = 67108856 in size.
constexpr int64_t MAX_DELTA = 0x7FFFFF;


// Little-endian whatever the host, with no alignment needed.
inline uint16_t ReadU16( const uint8_t *p ) {
	return (uint16_t)( p[0] | ( p[1] << 8 ) );
}

inline int16_t Clamp16( int32_t v ) {
	return (int16_t)std::clamp( v, -32768, 32767 );
}

inline void PutSample( uint8_t *out, int16_t v ) {
	out[0] = (uint8_t)( (uint16_t)v & 0xFF );
	out[1] = (uint8_t)( (uint16_t)v >> 8 );
}

/*
================
DecodeBlock

Decodes `samples` samples per channel from a block of `bytes` bytes (at least the headers) into
interleaved 16-bit PCM.
================
*/
void DecodeBlock( const AcmStream &s, const uint8_t *block, uint32_t bytes, uint32_t samples, uint8_t *out ) {
	const uint32_t c = s.channels;
	int32_t		   coef1[2], coef2[2], delta[2], sample1[2], sample2[2];
	// The header is grouped by field, not by channel. In stereo the predictors are bytes 0-1, the
	// steps 2-5, the newer samples 6-9, the older ones 10-13, and the codes start at 14.
	for ( uint32_t ch = 0; ch < c; ch++ ) {
		const uint32_t predictor = block[ch];
		// A predictor outside the table turns the block into silence of the same length, so later
		// audio keeps its place.
		if ( predictor >= s.coefficientCount ) {
			std::memset( out, 0, (size_t)samples * c * 2 );
			return;
		}
		coef1[ch] = s.coefficients[predictor][0];
		coef2[ch] = s.coefficients[predictor][1];
		delta[ch] = (int16_t)ReadU16( block + c + 2 * ch );
		sample1[ch] = (int16_t)ReadU16( block + 3 * c + 2 * ch );
		sample2[ch] = (int16_t)ReadU16( block + 5 * c + 2 * ch );
	}
	uint32_t written = 0;
	// The header's two samples are output as well, the older one first.
	for ( uint32_t ch = 0; ch < c && written < samples; ch++ ) {
		PutSample( out + 2 * ch, (int16_t)sample2[ch] );
	}
	if ( samples > 0 ) {
		written = 1;
	}
	if ( samples > 1 ) {
		for ( uint32_t ch = 0; ch < c; ch++ ) {
			PutSample( out + 2 * ( c + ch ), (int16_t)sample1[ch] );
		}
		written = 2;
	}
	const uint8_t *codes = block + 7 * c;
	// The subtraction is unsigned, so bytes must cover the header.
	const uint32_t codeCount = ( bytes - 7 * c ) * 2;
	uint8_t		  *dst = out + (size_t)written * c * 2;
	for ( uint32_t n = 0; n < codeCount && written < samples; n++ ) {
		const uint32_t ch = n % c;
		const uint8_t  byte = codes[n / 2];
		// The high nibble comes first; in stereo it is channel 0 and the low one channel 1.
		const int32_t  nibble = ( n & 1 ) == 0 ? byte >> 4 : byte & 0x0F;
		const int32_t  code = nibble >= 8 ? nibble - 16 : nibble;
		// With weights 512 and -256, samples 100 and 80 predict (51200 - 20480) >> 8 = 120. Code 3
		// at step 16 then gives 168, and the step becomes 230 * 16 >> 8 = 14, raised to 16.
		const int32_t  predicted = ( sample1[ch] * coef1[ch] + sample2[ch] * coef2[ch] ) >> 8;
		const int32_t  value = Clamp16( predicted + code * delta[ch] );
		sample2[ch] = sample1[ch];
		sample1[ch] = value;
		// A hostile block can grow the step without bound; past MAX_DELTA every non-zero code saturates anyway.
		const int64_t grown = ( static_cast<int64_t>( ADPCM_ADAPTATION[nibble] ) * delta[ch] ) >> 8;
		// The floor of 16 matters because a step of zero could never grow again.
		delta[ch] = static_cast<int32_t>( std::clamp<int64_t>( grown, 16, MAX_DELTA ) );
		PutSample( dst, (int16_t)value );
		dst += 2;
		// written counts whole frames, so it advances after the last channel only.
		if ( ch == c - 1 ) {
			written++;
		}
	}
}

} // namespace

uint32_t AdpcmSamplesPerBlock( uint32_t blockAlign, uint32_t channels ) {
	if ( channels == 0 || blockAlign < 7 * channels ) {
		return 0;
	}
	// The 2 stands for the samples in the header. A mono block of 256 bytes holds 249 * 2 + 2 =
	// 500.
	return ( blockAlign - 7 * channels ) * 2 / channels + 2;
}

MMRESULT acmStreamOpen( HACMSTREAM *out, void *, const ds::WAVEFORMATEX *source, const ds::WAVEFORMATEX *destination,
						void *, DWORD_PTR, DWORD_PTR, DWORD												 flags ) {
	if ( out == nullptr || source == nullptr || destination == nullptr ) {
		return MMSYSERR_INVALPARAM;
	}
	*out = nullptr;
	// From here on, a failure leaves the caller's handle null.
	if ( flags != 0 ) {
		return MMSYSERR_INVALFLAG;
	}
	const uint32_t c = source->nChannels;
	// cbSize has to cover the first 4 extension bytes before the count is read from them.
	if ( source->wFormatTag != ds::WAVE_FORMAT_ADPCM || ( c != 1 && c != 2 ) || source->wBitsPerSample != 4 ||
		 source->nSamplesPerSec == 0 || AdpcmSamplesPerBlock( source->nBlockAlign, c ) == 0 || source->cbSize < 4 ) {
		return ACMERR_NOTPOSSIBLE;
	}
	// Only the encoding changes; rate and channel count must match.
	if ( destination->wFormatTag != ds::WAVE_FORMAT_PCM || destination->nChannels != c ||
		 destination->wBitsPerSample != 16 || destination->nSamplesPerSec != source->nSamplesPerSec ) {
		return ACMERR_NOTPOSSIBLE;
	}
	const uint8_t *extension = reinterpret_cast<const uint8_t *>( source ) + sizeof( ds::WAVEFORMATEX );
	const uint32_t count = ReadU16( extension + 2 );
	// Seven pairs, for example, need a cbSize of at least 4 + 28 = 32.
	if ( count == 0 || count > ADPCM_MAX_COEFFICIENTS || source->cbSize < 4 + 4 * count ) {
		return ACMERR_NOTPOSSIBLE;
	}
	AcmStream *s = new ( std::nothrow ) AcmStream;
	if ( s == nullptr ) {
		return MMSYSERR_NOMEM;
	}
	s->channels = c;
	s->blockAlign = source->nBlockAlign;
	s->samplesPerBlock = AdpcmSamplesPerBlock( source->nBlockAlign, c );
	s->coefficientCount = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		s->coefficients[i][0] = (int16_t)ReadU16( extension + 4 + 4 * i );
		s->coefficients[i][1] = (int16_t)ReadU16( extension + 6 + 4 * i );
	}
	*out = s;
	return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader( HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD ) {
	if ( stream == nullptr ) {
		return MMSYSERR_INVALHANDLE;
	}
	if ( header == nullptr || header->cbStruct < ACMSTREAMHEADER_SIZE || header->pbSrc == nullptr ||
		 header->pbDst == nullptr ) {
		return MMSYSERR_INVALPARAM;
	}
	// The assignment also clears a DONE flag from earlier use. acmStreamConvert relies on the
	// buffer checks above and does not repeat them.
	header->fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
	return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert( HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD flags ) {
	if ( stream == nullptr ) {
		return MMSYSERR_INVALHANDLE;
	}
	if ( header == nullptr || header->cbStruct < ACMSTREAMHEADER_SIZE ) {
		return MMSYSERR_INVALPARAM;
	}
	if ( ( header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED ) == 0 ) {
		return ACMERR_UNPREPARED;
	}
	const AcmStream &s = *stream;
	const uint32_t	 headerBytes = 7 * s.channels;
	const uint32_t	 frameBytes = 2 * s.channels;
	const uint32_t	 blockOut = s.samplesPerBlock * frameBytes;
	uint32_t		 src = 0;
	uint32_t		 dst = 0;
	// src and dst never pass the lengths, so the unsigned differences cannot wrap.
	while ( header->cbSrcLength - src >= s.blockAlign && header->cbDstLength - dst >= blockOut ) {
		DecodeBlock( s, header->pbSrc + src, s.blockAlign, s.samplesPerBlock, header->pbDst + dst );
		src += s.blockAlign;
		dst += blockOut;
	}
	const uint32_t rest = header->cbSrcLength - src;
	// If the destination filled up first, rest can be a whole block or more; it stays unconsumed,
	// and cbSrcLengthUsed tells the caller where to resume.
	if ( ( flags & ACM_STREAMCONVERTF_BLOCKALIGN ) == 0 && rest > 0 && rest < s.blockAlign ) {
		if ( rest >= headerBytes ) {
			// A short last block yields only what its bytes hold and the destination has room for.
			const uint32_t samples = std::min( AdpcmSamplesPerBlock( rest, s.channels ), ( header->cbDstLength - dst ) / frameBytes );
			DecodeBlock( s, header->pbSrc + src, rest, samples, header->pbDst + dst );
			dst += samples * frameBytes;
		}
		// The tail counts as used even when it is too short for a header and gives no sound.
		src += rest;
	}
	header->cbSrcLengthUsed = src;
	header->cbDstLengthUsed = dst;
	header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
	return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader( HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD ) {
	if ( stream == nullptr ) {
		return MMSYSERR_INVALHANDLE;
	}
	if ( header == nullptr ) {
		return MMSYSERR_INVALPARAM;
	}
	if ( ( header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED ) == 0 ) {
		return ACMERR_UNPREPARED;
	}
	header->fdwStatus &= ~( ACMSTREAMHEADER_STATUSF_PREPARED | ACMSTREAMHEADER_STATUSF_DONE );
	return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose( HACMSTREAM stream, DWORD ) {
	if ( stream == nullptr ) {
		return MMSYSERR_INVALHANDLE;
	}
	// The handle is dead after this; the headers and their buffers remain the caller's.
	delete stream;
	return MMSYSERR_NOERROR;
}

} // namespace acm
