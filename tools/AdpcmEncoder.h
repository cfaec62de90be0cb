#ifndef QZ_TOOLS_ADPCMENCODER_H
#define QZ_TOOLS_ADPCMENCODER_H

#include <cstdint>
#include <vector>

#include "tools/WaveWriter.h"

/*
===============================================================================

	AdpcmEncoder: Microsoft ADPCM (4 bits) from 16-bit PCM.

	Each block tries the seven standard coefficient pairs per channel and
	keeps the one with the least squared error; the last block is padded
	with silence, and the "fact" chunk gives the true sample count. The
	default block is 256 bytes per channel per 11025 Hz of rate.

===============================================================================
*/

// Block alignment used when none is given.
uint16_t			 AdpcmDefaultBlockAlign( uint16_t channels, uint32_t rate );
// Encoded blocks of interleaved samples.
std::vector<uint8_t> EncodeAdpcm( const std::vector<int16_t> &samples, uint16_t channels, uint16_t blockAlign );
// The "fmt " extension: samples per block, 7 pairs.
std::vector<uint8_t> AdpcmFormatExtension( uint16_t channels, uint16_t blockAlign );
// The description of an ADPCM file (tag 2, 4 bits, extension, fact) for the sample count.
WaveDescription		 AdpcmWaveDescription( uint16_t channels, uint32_t rate, uint16_t blockAlign, uint32_t frames );
// A whole ADPCM wave file (blockAlign 0: the default).
std::vector<uint8_t> BuildAdpcmWave( const std::vector<int16_t> &samples, uint16_t channels, uint32_t rate,
									 uint16_t blockAlign = 0 );

#endif
