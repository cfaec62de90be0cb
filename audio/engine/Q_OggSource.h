#ifndef AUDIO_ENGINE_Q_OGGSOURCE_H
#define AUDIO_ENGINE_Q_OGGSOURCE_H

#include <cstdint>

#include "base/Q_File.h"
#include "platform/sound/Vorbis.h"

/*
===============================================================================

	Q_OggSource

	An Ogg Vorbis stream read from memory or an archive entry through the
	decoder's callbacks, delivering 16-bit signed little-endian PCM. A seek
	outside the data fails and keeps the cursor; a hole in the stream is
	skipped, any other decoding error ends it.

===============================================================================
*/

class Q_OggSource {
public:
	enum Source_t {
		SOURCE_NONE = -1,
		SOURCE_MEMORY = 0,
		SOURCE_FILE = 1
	};

	Q_OggSource();
	~Q_OggSource();
	Q_OggSource( const Q_OggSource & ) = delete;
	Q_OggSource &operator=( const Q_OggSource & ) = delete;

	bool Open( const void *data, uint32_t size );
	bool OpenFromArchive( uint32_t entry, Q_ArchiveHandle archive );
	// Clears the decoder's state, which closes the source.
	void Close();
	// Delivers up to count bytes (count out: delivered); returns the end flag.
	bool Read( void *destination, uint32_t &count );

	bool				   IsOpen() const { return source != SOURCE_NONE; }
	const ov::vorbis_info *GetInfo() const { return info; }
	ov::OggVorbis_File	  *GetFile() { return &vorbis; }

	// The decoder's callbacks on a Q_OggSource.
	static size_t ReadCallback( void *destination, size_t size, size_t count, void *source );
	static int	  SeekCallback( void *source, int64_t offset, int origin );
	static int	  CloseCallback( void *source );
	static long	  TellCallback( void *source );

private:
	bool OpenVorbis();

	int32_t				   source;
	Q_File				   file;
	const uint8_t		  *memoryData;
	uint32_t			   memorySize;
	uint32_t			   memoryCursor;
	ov::OggVorbis_File	   vorbis;
	const ov::vorbis_info *info;
};

#endif
