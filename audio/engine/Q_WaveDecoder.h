#ifndef AUDIO_ENGINE_Q_WAVEDECODER_H
#define AUDIO_ENGINE_Q_WAVEDECODER_H

#include <cstdint>

#include "base/Q_File.h"
#include "platform/sound/Acm.h"

/*
===============================================================================

	Q_WaveDecoder

	Reads a RIFF "WAVE" file from memory or from an archive entry and
	delivers its PCM, converting Microsoft ADPCM into the target format.
	The chunk walk stays inside the RIFF end and the bytes present; the
	"fmt " chunk is kept whole. Reads of compressed data go through one
	static staging buffer of STAGING_BYTES, so callers hold the streams lock.

===============================================================================
*/

class Q_WaveDecoder {
public:
	static constexpr uint32_t STAGING_BYTES = 8192;
	enum Source_t {
		SOURCE_NONE = -1,
		SOURCE_MEMORY = 0,
		SOURCE_FILE = 1
	};

	Q_WaveDecoder();
	~Q_WaveDecoder();
	Q_WaveDecoder( const Q_WaveDecoder & ) = delete;
	Q_WaveDecoder &operator=( const Q_WaveDecoder & ) = delete;

	// Parses the file; unless probing analyses the format and, for compressed data with a target,
	// opens the converter; positions at the data start. False (source none) on bad data.
	bool Open( const void *data, uint32_t size, const ds::WAVEFORMATEX *target, bool probing );
	bool OpenFromArchive( uint32_t entry, Q_ArchiveHandle archive, const ds::WAVEFORMATEX *target,
						  bool probing );
	void Close();

	// Ratio, duration and compression from the format tag (1 PCM, 2 ADPCM; others leave them 0).
	void	 AnalyseFormat();
	// Delivers up to count bytes (count out: delivered); returns the end flag.
	bool	 Read( void *destination, uint32_t &count );
	void	 Rewind();
	// Moves to the block that holds the time (at most the data end); returns that offset in decoded bytes.
	uint32_t SeekTime( float seconds );
	// Seconds of the sound for bytes played (modulo the data when looping).
	float	 GetTime( uint32_t played, bool looping ) const;

	bool					IsOpen() const { return source != SOURCE_NONE; }
	const ds::WAVEFORMATEX *GetFormat() const { return format; }
	uint32_t				GetFormatSize() const { return formatSize; }
	uint32_t				GetFact() const { return fact; }
	uint32_t				GetDataStart() const { return dataStart; }
	uint32_t				GetDataSize() const { return dataSize; }
	uint32_t				GetExpectedDecodedSize() const { return expectedDecodedSize; }
	float					GetDuration() const { return duration; }
	float					GetExpansionRatio() const { return expansionRatio; }
	bool					IsCompressed() const { return compressed; }

private:
	bool	 Parse( const ds::WAVEFORMATEX *target, bool probing );
	bool	 ReadAt( uint32_t offset, void *destination, uint32_t bytes );
	uint32_t GetPosition() const;
	bool	 SetPosition( uint32_t offset );

	int32_t			  source;
	Q_File			  file;
	uint32_t		  riffEnd;
	const uint8_t	 *memoryData;
	uint32_t		  memorySize;
	uint32_t		  memoryCursor;
	ds::WAVEFORMATEX *format; // the whole "fmt " chunk, at least a WAVEFORMATEX
	uint32_t		  formatSize;
	uint32_t		  fact;
	uint32_t		  dataStart;
	uint32_t		  dataSize;
	uint32_t		  expectedDecodedSize;
	uint32_t		  decodedSoFar;
	float			  duration;
	float			  expansionRatio;
	bool			  compressed;
	acm::HACMSTREAM	  stream;
	uint32_t		  fileSize;
	uint32_t		  filePosition;
};

#endif
