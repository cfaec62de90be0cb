/*
 * Feeds decoded sound into a circular channel buffer and tracks how much of it has been heard.
 * Opening applies the parameters and then opens the decoder; Start fills the buffer and plays the
 * channel. From then on Refill and UpdateFade have to be called repeatedly: the first replaces
 * what was played, the second moves the volume and carries out a stop or pause once its fade has
 * run out. Progress is kept as running byte counts (written, silence, played), not as buffer
 * offsets. An ending voice goes through Reset, which prepares it for another sound.
 */
#include "audio/engine/Q_StreamingVoice.h"

#include <algorithm>

#include "audio/engine/Q_SoundChannel.h"
#include "audio/engine/Q_SoundStreamsLocal.h"
#include "base/Q_Timing.h"

// No channel is bound yet; both ways of opening refuse until one with a buffer is.
Q_StreamingVoice::Q_StreamingVoice()
	: channel( nullptr ), endOfData( false ), position( 0.0f ), written( 0 ), silence( 0 ), played( 0 ), lastPlayCursor( 0 ),
	  callback( nullptr ), user( 0 ), handle( 0 ), priority( 50 ), flags( 0 ), state( STATE_IDLE ), decoderKind( -1 ),
	  length( 0.0f ), fadeType( FADE_NONE ), fadeStart( 0 ), fadeDuration( 0.0f ), fadeFrom( 0.0f ), fadeTo( 0.0f ),
	  volume( 1.0f ), baseVolume( 1.0f ), masterScale( 1.0f ), loop( 0 ), pan( 0.0f ), pauseVolume( 1.0f ),
	  minDistance( 0.0f ), maxDistance( 0.0f ), coneInsideAngle( 0 ), coneOutsideAngle( 0 ), coneOutsideVolume( 0.0f ) {}

/*
================
Q_StreamingVoice::OpenDecoder

A wave sound without data bytes is refused: a looping one would never deliver a byte.
================
*/
bool Q_StreamingVoice::OpenDecoder( bool fromArchive, const void *data, uint32_t size, uint32_t entry,
									Q_ArchiveHandle archive ) {
	const ds::WAVEFORMATEX *target = &channel->GetFormat();
	const bool				opened = fromArchive ? decoder.OpenFromArchive( decoderKind, entry, archive, target ) : decoder.Open( decoderKind, data, size, target );
	if ( !opened ) {
		return false;
	}
	if ( decoder.kind == Q_SoundDecoder::KIND_WAVE && decoder.wave.GetDataSize() == 0 ) {
		decoder.Close();
		return false;
	}
	length = decoder.GetLength();
	return true;
}

bool Q_StreamingVoice::Open( const void *data, uint32_t size, const Q_SoundParams &params ) {
	// Tested first because OpenDecoder and the 3D part of ApplyParams use the channel without a
	// check of their own.
	if ( data == nullptr || size == 0 || !Usable() ) {
		return false;
	}
	// Has to come before OpenDecoder, which reads the decoderKind set here.
	ApplyParams( params );
	return OpenDecoder( false, data, size, 0, nullptr );
}

bool Q_StreamingVoice::OpenFromArchive( uint32_t entry, Q_ArchiveHandle archive, const Q_SoundParams &params ) {
	if ( archive == nullptr || !Usable() ) {
		return false;
	}
	ApplyParams( params );
	return OpenDecoder( true, nullptr, 0, entry, archive );
}

/*
================
Q_StreamingVoice::ApplyParams
================
*/
void Q_StreamingVoice::ApplyParams( const Q_SoundParams &params ) {
	// Cleared before SetVolume below, which would otherwise only retarget a leftover fade instead
	// of applying the volume. A Start that failed after setting FADE_IN_START leaves one behind.
	fadeType = FADE_NONE;
	flags = params.flags;
	decoderKind = params.decoderKind;
	priority = params.priority;
	loop = params.loop;
	baseVolume = params.baseVolume;
	SetVolume( params.volume, 0.0f );
	pauseVolume = volume;
	if ( ( flags & Q_SOUND_3D ) != 0 ) {
		position3D = params.position;
		channel->Set3DPosition( position3D.x, position3D.y, position3D.z );
		velocity3D = params.velocity;
		channel->Set3DVelocity( velocity3D.x, velocity3D.y, velocity3D.z );
		minDistance = params.minDistance;
		channel->Set3DMinDistance( minDistance );
		maxDistance = params.maxDistance;
		channel->Set3DMaxDistance( maxDistance );
		coneInsideAngle = params.coneInsideAngle;
		coneOutsideAngle = params.coneOutsideAngle;
		channel->Set3DConeAngles( coneInsideAngle, coneOutsideAngle );
		coneOrientation = params.coneOrientation;
		channel->Set3DConeOrientation( coneOrientation.x, coneOrientation.y, coneOrientation.z );
		coneOutsideVolume = params.coneOutsideVolume;
		channel->Set3DConeOutsideVolume( Q_Sound::VolumeToDecibels( coneOutsideVolume ) );
	} else {
		SetPan( params.pan );
	}
}

/*
================
Q_StreamingVoice::Start

The first refill fills the whole stopped buffer; then the channel plays.
================
*/
bool Q_StreamingVoice::Start( float fadeIn, Q_StreamEndCallback endCallback, uintptr_t endUser ) {
	callback = endCallback;
	user = endUser;
	Refill();
	if ( fadeIn > 0.0f ) {
		// Saved because ApplyVolume overwrites volume, and the fade has to end at this value.
		const float v = volume;
		ApplyVolume( 0.0f );
		fadeType = FADE_IN_START;
		fadeFrom = 0.0f;
		fadeTo = v;
		fadeDuration = fadeIn;
		fadeStart = ReadTickCount();
	}
	if ( channel->Play() ) {
		state = STATE_PLAYING;
		return true;
	}
	// A failed start is reported by the return value alone: the callback is dropped without
	// queueing a notice.
	decoder.Close();
	callback = nullptr;
	Reset();
	return false;
}

/*
================
Q_StreamingVoice::Refill
================
*/
bool Q_StreamingVoice::Refill() {
	const uint32_t size = channel->GetSize();
	const uint32_t p = channel->GetPlayPosition();
	// Bytes played since the last refill, allowing for one wrap: with size 1000, a cursor going
	// from 900 to 100 gives 100 + 1000 - 900 = 200. Whole laps can't be seen, so refills must come
	// more often than the buffer goes round.
	played += p >= lastPlayCursor ? p - lastPlayCursor : p + size - lastPlayCursor;
	position = decoder.GetTime( played, loop != 0 );
	// written leaves silence out, so the sound is over only when playback has moved past its last
	// real byte into the silence behind it.
	if ( loop == 0 && written < played ) {
		return false;
	}
	// What is still unheard, real bytes and silence together; the rest of the buffer may be
	// overwritten. With size 1000, written 2500, silence 0 and played 1800, 700 are queued and 300
	// free.
	const int64_t queued = std::max<int64_t>( 0, (int64_t)silence + written - played );
	uint32_t	  free = queued >= size ? 0 : size - (uint32_t)queued;
	if ( endOfData ) {
		// Silence keeps replacing played bytes after the end, or the circular buffer would repeat
		// old sound before played passes written.
		if ( free > 0 ) {
			if ( !channel->WriteSilence( free ) ) {
				return false;
			}
			silence += free;
		}
	} else {
		uint8_t *buffer = StreamDecodeBuffer();
		while ( free > 0 ) {
			uint32_t   delivered = std::min( free, STREAM_DECODE_BYTES );
			const bool end = decoder.Read( buffer, delivered );
			endOfData = end;
			// The bytes just delivered are still written below; the next pass reads from the
			// start, so the loop joins without a gap.
			if ( end && loop != 0 ) {
				decoder.Rewind();
				endOfData = false;
			}
			// Nothing delivered need not mean the end: the wave decoder returns 0 bytes when the
			// space is smaller than one compressed block. Leaving the loop lets a later refill try
			// with more room.
			if ( delivered == 0 ) {
				break;
			}
			if ( !channel->Write( buffer, delivered ) ) {
				return false;
			}
			written += delivered;
			const uint32_t rest = free - delivered;
			if ( endOfData ) {
				if ( rest > 0 ) {
					if ( !channel->WriteSilence( rest ) ) {
						return false;
					}
					silence += rest;
				}
				break;
			}
			free = rest;
		}
	}
	lastPlayCursor = p;
	return true;
}

/*
================
Q_StreamingVoice::UpdateFade
================
*/
void Q_StreamingVoice::UpdateFade() {
	if ( fadeType == FADE_NONE ) {
		return;
	}
	// Ticks are milliseconds, the fade length is seconds. Going from 1.0 to 0.0 over 2 seconds,
	// 500 ticks give 1 - 0.5 / 2 = 0.75. The division is sound because a fade is only set up with
	// a length above 0.
	const float t = (float)TickDifference( fadeStart, ReadTickCount() ) * 0.001f;
	if ( t <= fadeDuration ) {
		ApplyVolume( fadeFrom + ( fadeTo - fadeFrom ) * t / fadeDuration );
		return;
	}
	const int32_t type = fadeType;
	fadeType = FADE_NONE;
	switch ( type ) {
		case FADE_OUT_STOP:
			Stop( 0.0f );
			break;
		case FADE_OUT_PAUSE:
			ApplyVolume( fadeTo );
			channel->Stop();
			state = STATE_PAUSED;
			break;
		default:
			ApplyVolume( fadeTo );
			break;
	}
}

void Q_StreamingVoice::ApplyVolume( float v ) {
	// The unscaled value is stored and masterScale enters only on the way to the channel, so a
	// changed masterScale is heard after the next ApplyVolume.
	volume = v;
	if ( Usable() ) {
		channel->SetVolume( Q_Sound::VolumeToDecibels( v * masterScale ) );
	}
}

/*
================
Q_StreamingVoice::SetVolume

While paused the value also becomes the volume a resume returns to.
================
*/
void Q_StreamingVoice::SetVolume( float v, float fade ) {
	if ( state == STATE_STOPPING ) {
		return;
	}
	if ( fade > 0.0f && state != STATE_PAUSED ) {
		fadeType = FADE_VOLUME;
		fadeFrom = volume;
		fadeTo = v;
		fadeDuration = fade;
		fadeStart = ReadTickCount();
		return;
	}
	// A running fade is bent, not cancelled: fading in or between volumes it gets a new target,
	// while fading to a pause it gets a new starting level and the resume volume follows.
	switch ( fadeType ) {
		case FADE_NONE:
			ApplyVolume( v );
			if ( state == STATE_PAUSED ) {
				pauseVolume = v;
			}
			break;
		case FADE_OUT_STOP:
			fadeFrom = v;
			break;
		case FADE_OUT_PAUSE:
			fadeFrom = v;
			pauseVolume = v;
			break;
		default:
			fadeTo = v;
			break;
	}
}

void Q_StreamingVoice::SetPan( float p ) {
	pan = p;
	if ( Usable() ) {
		channel->SetPan( Q_Sound::PanToDirectSound( p ) );
	}
}

/*
================
Q_StreamingVoice::Pause

Keeps the volume of this moment for the resume.
================
*/
void Q_StreamingVoice::Pause( float fade ) {
	if ( state == STATE_STOPPING ) {
		return;
	}
	pauseVolume = volume;
	if ( fade > 0.0f ) {
		fadeType = FADE_OUT_PAUSE;
		fadeFrom = volume;
		fadeTo = 0.0f;
		fadeDuration = fade;
		fadeStart = ReadTickCount();
		return;
	}
	channel->Stop();
	state = STATE_PAUSED;
}

/*
================
Q_StreamingVoice::Resume

Ends at the volume the voice had when its pause began (or what was set during the pause).
================
*/
void Q_StreamingVoice::Resume( float fade ) {
	if ( state == STATE_STOPPING ) {
		return;
	}
	if ( fade > 0.0f ) {
		fadeType = FADE_IN_RESUME;
		// Starts from the present level, so resuming halfway through a pause fade turns round
		// without a jump.
		fadeFrom = volume;
		fadeTo = pauseVolume;
		fadeDuration = fade;
		fadeStart = ReadTickCount();
	} else {
		fadeType = FADE_NONE;
		ApplyVolume( pauseVolume );
	}
	if ( channel->Play() ) {
		state = STATE_PLAYING;
	} else {
		Stop( 0.0f );
	}
}

/*
================
Q_StreamingVoice::Stop

Without a fade (or while paused) the voice ends at once and its notification is queued.
================
*/
void Q_StreamingVoice::Stop( float fade ) {
	if ( fade > 0.0f && state != STATE_PAUSED ) {
		// This state makes SetVolume, Pause and Resume return early, so the fade runs on until
		// UpdateFade calls Stop( 0.0f ).
		state = STATE_STOPPING;
		fadeType = FADE_OUT_STOP;
		fadeFrom = volume;
		fadeTo = 0.0f;
		fadeDuration = fade;
		fadeStart = ReadTickCount();
		return;
	}
	channel->Stop();
	fadeType = FADE_NONE;
	position = 0.0f;
	decoder.Close();
	// Has to come before Reset, which sets the handle to 0.
	if ( callback != nullptr ) {
		QueueEndNotice( callback, handle, user );
	}
	callback = nullptr;
	Reset();
}

/*
================
Q_StreamingVoice::Reset
================
*/
void Q_StreamingVoice::Reset() {
	handle = 0;
	state = STATE_IDLE;
	endOfData = false;
	position = 0.0f;
	written = 0;
	silence = 0;
	played = 0;
	lastPlayCursor = 0;
	// The channel cursors go to 0 together with lastPlayCursor; if they differed, the next refill
	// would count the gap as played bytes.
	if ( Usable() ) {
		channel->SetPlayPosition( 0 );
		channel->SetWriteCursor( 0 );
	}
}

/*
================
Q_StreamingVoice::Seek
================
*/
void Q_StreamingVoice::Seek( float seconds ) {
	const uint32_t offset = decoder.SeekTime( seconds );
	// Equal counts mean nothing is queued, so the next refill sees the whole buffer as free, and
	// the time worked out from played continues from the new place.
	written = offset;
	played = offset;
	silence = 0;
	position = seconds;
}
