#ifndef AUDIO_ENGINE_Q_SOUNDSTREAMSLOCAL_H
#define AUDIO_ENGINE_Q_SOUNDSTREAMSLOCAL_H

#include "audio/engine/Q_Sound.h"

/*
===============================================================================

	Inside the stream pool: the shared decode buffer and the queue of end
	notifications that the outermost holder of the streams lock delivers
	after leaving it, in the order the voices stopped.

===============================================================================
*/

inline constexpr uint32_t STREAM_DECODE_BYTES = 32768;

uint8_t *StreamDecodeBuffer();
void	 QueueEndNotice( Q_StreamEndCallback callback, uint32_t handle, uintptr_t user );

#endif
