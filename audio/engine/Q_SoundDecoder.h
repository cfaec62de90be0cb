#ifndef AUDIO_ENGINE_Q_SOUNDDECODER_H
#define AUDIO_ENGINE_Q_SOUNDDECODER_H

#include "audio/engine/Q_OggSource.h"
#include "audio/engine/Q_WaveDecoder.h"

/*
===============================================================================

	Q_SoundDecoder

	The decoder inside a voice: a wave decoder or an Ogg source, chosen by
	the kind, with one set of calls for both.

===============================================================================
*/

class Q_SoundDecoder {
public:
	enum Kind_t {
		KIND_NONE = -1,
		KIND_WAVE = 0,
		KIND_OGG = 1
	};

	Q_SoundDecoder() : kind( KIND_NONE ) {}

	bool	 Open( int32_t kind, const void *data, uint32_t size, const ds::WAVEFORMATEX *target );
	bool	 OpenFromArchive( int32_t kind, uint32_t entry, Q_ArchiveHandle archive,
							  const ds::WAVEFORMATEX *target );
	void	 Rewind();
	float	 GetLength();
	bool	 Read( void *destination, uint32_t &count );
	// Returns the offset in decoded bytes (0 for Ogg Vorbis).
	uint32_t SeekTime( float seconds );
	float	 GetTime( uint32_t played, bool looping );
	void	 Close();

	int32_t		  kind;
	Q_WaveDecoder wave;
	Q_OggSource	  ogg;
};

#endif
