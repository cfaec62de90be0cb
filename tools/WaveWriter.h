#ifndef QZ_TOOLS_WAVEWRITER_H
#define QZ_TOOLS_WAVEWRITER_H

#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

	WaveWriter: builds RIFF "WAVE" files for the sound decoders.

	The layout written: "RIFF", size, "WAVE", the "fmt " chunk (16 bytes, or
	18 plus the extension when one is given), an optional "fact", the extra
	chunks before the data, "data", then the extra chunks after it. Chunks
	carry no pad byte (the readers skip none). Every field may be set by
	hand to build faulty files.

===============================================================================
*/

struct WaveChunk {
	std::string			 id; // four characters
	std::vector<uint8_t> body;
};

struct WaveDescription {
	uint16_t			   formatTag = 1;
	uint16_t			   channels = 1;
	uint32_t			   rate = 44100;
	uint16_t			   bits = 16;
	uint32_t			   bytesPerSecond = 0; // 0: rate x block alignment
	uint16_t			   blockAlign = 0;	   // 0: channels x bits / 8
	bool				   extended = false;   // write cbSize and the extension
	std::vector<uint8_t>   extension;
	bool				   hasFact = false;
	uint32_t			   fact = 0;
	std::vector<WaveChunk> before; // chunks between "fmt "/"fact" and "data"
	std::vector<WaveChunk> after;
	bool				   hasData = true;
};

// The whole file around the data bytes.
std::vector<uint8_t> BuildWave( const WaveDescription &description, const std::vector<uint8_t> &data );
// 16-bit PCM from interleaved samples.
std::vector<uint8_t> BuildPcm16Wave( const std::vector<int16_t> &samples, uint16_t channels, uint32_t rate );
// 8-bit PCM (unsigned bytes, silence 0x80).
std::vector<uint8_t> BuildPcm8Wave( const std::vector<uint8_t> &samples, uint16_t channels, uint32_t rate );
// Little-endian bytes of 16-bit samples.
std::vector<uint8_t> SampleBytes( const std::vector<int16_t> &samples );

#endif
