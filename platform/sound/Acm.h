#ifndef PLATFORM_SOUND_ACM_H
#define PLATFORM_SOUND_ACM_H

#include <cstdint>

#include "platform/sound/DirectSound.h"

/*
===============================================================================

	Compressed wave conversion

	A stream converts Microsoft ADPCM (4 bits, mono or stereo) into 16-bit
	PCM of the same channels and rate. The source format is the whole
	"fmt " record: the WAVEFORMATEX, then cbSize bytes holding the samples
	per block, the coefficient count and the coefficient pairs. A header is
	prepared once, converted any number of times and unprepared.

	Each block starts with a header per channel (predictor index, delta,
	the second and the first sample), then 4-bit codes, high nibble first,
	alternating channels in stereo. A block whose predictor index names no
	coefficient pair decodes as silence.

===============================================================================
*/

namespace acm {

using MMRESULT = uint32_t;
using DWORD = uint32_t;
using DWORD_PTR = uintptr_t;

struct AcmStream;
using HACMSTREAM = AcmStream *;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
inline constexpr MMRESULT ACMERR_BUSY = 513;
inline constexpr MMRESULT ACMERR_UNPREPARED = 514;

inline constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004;
inline constexpr DWORD ACM_STREAMCONVERTF_START = 0x00000010;
inline constexpr DWORD ACM_STREAMCONVERTF_END = 0x00000020;

inline constexpr DWORD ACMSTREAMHEADER_STATUSF_DONE = 0x00010000;
inline constexpr DWORD ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;

// The size callers put in cbStruct.
inline constexpr DWORD	  ACMSTREAMHEADER_SIZE = 84;
// Most coefficient pairs a format may list.
inline constexpr uint32_t ADPCM_MAX_COEFFICIENTS = 256;

struct ACMSTREAMHEADER {
	DWORD	  cbStruct;
	DWORD	  fdwStatus;
	DWORD_PTR dwUser;
	uint8_t	 *pbSrc;
	DWORD	  cbSrcLength;
	DWORD	  cbSrcLengthUsed;
	DWORD_PTR dwSrcUser;
	uint8_t	 *pbDst;
	DWORD	  cbDstLength;
	DWORD	  cbDstLengthUsed;
	DWORD_PTR dwDstUser;
	DWORD	  dwReservedDriver[10];
};

// The standard adaptation table and the seven standard coefficient pairs.
extern const int32_t ADPCM_ADAPTATION[16];
extern const int16_t ADPCM_STANDARD_COEFFICIENTS[7][2];

// Samples per channel in a block of this many bytes (0 when it cannot hold the headers).
uint32_t AdpcmSamplesPerBlock( uint32_t blockAlign, uint32_t channels );

// Opens a stream from an ADPCM format to 16-bit PCM; ACMERR_NOTPOSSIBLE for any other pair.
MMRESULT acmStreamOpen( HACMSTREAM *out, void *driver, const ds::WAVEFORMATEX *source,
						const ds::WAVEFORMATEX *destination, void *filter, DWORD_PTR callback, DWORD_PTR instance,
						DWORD flags );
MMRESULT acmStreamPrepareHeader( HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD flags );
// Converts whole blocks while the destination has room; without BLOCKALIGN a last partial block too.
MMRESULT acmStreamConvert( HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD flags );
MMRESULT acmStreamUnprepareHeader( HACMSTREAM stream, ACMSTREAMHEADER *header, DWORD flags );
MMRESULT acmStreamClose( HACMSTREAM stream, DWORD flags );

} // namespace acm

#endif
