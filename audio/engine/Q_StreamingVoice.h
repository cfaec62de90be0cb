#ifndef AUDIO_ENGINE_Q_STREAMINGVOICE_H
#define AUDIO_ENGINE_Q_STREAMINGVOICE_H

#include "audio/engine/Q_Sound.h"
#include "audio/engine/Q_SoundChannel.h"
#include "audio/engine/Q_SoundDecoder.h"

/*
===============================================================================

	Q_StreamingVoice

	Decodes one sound a little at a time into the circular buffer of the
	channel bound to it for its whole life, and fades its volume. Every
	member runs under the streams lock. Stopping without a fade queues the
	end notification; the lock's owner delivers it after leaving the lock.

===============================================================================
*/

class Q_StreamingVoice {
public:
	enum State_t {
		STATE_IDLE = 0,
		STATE_PLAYING = 1,
		STATE_STOPPING = 2,
		STATE_PAUSED = 3
	};
	enum Fade_t {
		FADE_NONE = 0,
		FADE_IN_START = 1,
		FADE_OUT_STOP = 2,
		FADE_IN_RESUME = 3,
		FADE_OUT_PAUSE = 4,
		FADE_VOLUME = 5,
	};

	Q_StreamingVoice();

	bool Open( const void *data, uint32_t size, const Q_SoundParams &params );
	bool OpenFromArchive( uint32_t entry, Q_ArchiveHandle archive, const Q_SoundParams &params );
	void ApplyParams( const Q_SoundParams &params );
	bool Start( float fadeIn, Q_StreamEndCallback callback, uintptr_t user );
	// False when a sound that does not loop has played out (or a channel write failed).
	bool Refill();
	void UpdateFade();
	void ApplyVolume( float v );
	void SetVolume( float v, float fade );
	void SetPan( float pan );
	void Pause( float fade );
	void Resume( float fade );
	void Stop( float fade );
	void Reset();
	void Seek( float seconds );

	Q_SoundDecoder		decoder;
	Q_SoundChannel	   *channel;
	bool				endOfData;
	float				position;
	uint32_t			written;
	uint32_t			silence;
	uint32_t			played;
	uint32_t			lastPlayCursor;
	Q_StreamEndCallback callback;
	uintptr_t			user;
	uint32_t			handle;
	int32_t				priority;
	uint32_t			flags;
	int32_t				state;
	int32_t				decoderKind;
	float				length;
	int32_t				fadeType;
	uint32_t			fadeStart;
	float				fadeDuration;
	float				fadeFrom;
	float				fadeTo;
	float				volume;
	float				baseVolume;
	float				masterScale;
	uint8_t				loop;
	float				pan;
	float				pauseVolume; // the volume a resume returns to
	Q_Vector			position3D;
	Q_Vector			velocity3D;
	float				minDistance;
	float				maxDistance;
	uint32_t			coneInsideAngle;
	uint32_t			coneOutsideAngle;
	Q_Vector			coneOrientation;
	float				coneOutsideVolume;

private:
	bool OpenDecoder( bool fromArchive, const void *data, uint32_t size, uint32_t entry,
					  Q_ArchiveHandle archive );
	bool Usable() const { return channel != nullptr && channel->HasBuffer(); }
};

#endif
