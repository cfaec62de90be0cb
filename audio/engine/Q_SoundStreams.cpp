/*
 * Runs the set of streaming voices: it binds them to channels at start, probes each sound for the
 * format its voice must have, starts it, and refills playing voices from a periodic timer or a
 * manual caller. Stream calls name a voice by its handle, which is looked up anew in each call.
 * End notices are queued while the streams lock is held and delivered by its outermost holder
 * after release. StartStreams must succeed before anything plays, and StopStreams frees the
 * voices, after which no handle finds one.
 */
#include "audio/engine/Q_Sound.h"

#include <algorithm>

#include "audio/engine/Q_SoundChannel.h"
#include "audio/engine/Q_SoundStreamsLocal.h"
#include "audio/engine/Q_StreamingVoice.h"
#include "base/Q_CriticalSection.h"
#include "base/Q_List.h"
#include "platform/win/MmTimer.h"

namespace {

// Holds copies of callback, handle and user value, so delivery needs nothing from the voice, which
// may have been reused or deleted by then.
struct EndNotice {
	Q_StreamEndCallback callback;
	uint32_t			handle;
	uintptr_t			user;
};

// Each voice stops at most once per holding of the lock; a steal adds one.
constexpr uint32_t MAX_NOTICES = Q_SOUND_MAX_CHANNELS + 1;

struct StreamState {
	bool			  running = false;
	Q_StreamingVoice *voices = nullptr;
	uint32_t		  count = 0;
	uint32_t		  handleCounter = 0;
	float			  master = 1.0f;
	float			  savedMaster = 1.0f;
	bool			  muted = false;
	uint32_t		  timerId = 0;
	uint32_t		  period = 0;
	bool			  manual = false;
	EndNotice		  notices[MAX_NOTICES];
	uint32_t		  noticeCount = 0;
};

StreamState		 s_streams;
uint8_t			 s_decodeBuffer[STREAM_DECODE_BYTES];
// How many ScopedStreamsLock objects this thread has open, needed because public calls nest, as
// when MuteMaster calls SetMasterVolume.
thread_local int t_lockDepth = 0;

// The streams lock lives for the whole process.
Q_CriticalSection &StreamsLock() {
	static Q_CriticalSection *const section = &( new Q_CriticalSection )->Init();
	return *section;
}

/*
================
ScopedStreamsLock

Holds the streams lock; the outermost holder on a thread delivers the queued end notifications
after leaving it, so a callback may take its owner's lock and call back in without deadlock.
================
*/
class ScopedStreamsLock {
public:
	ScopedStreamsLock() {
		StreamsLock().Enter();
		t_lockDepth++;
	}
	~ScopedStreamsLock() {
		if ( --t_lockDepth > 0 ) {
			StreamsLock().Leave();
			return;
		}
		// The queue is copied to the stack before the section is left, since another thread may
		// fill it again at once. The depth is 0 by now, so a callback that calls back in becomes
		// an outermost holder itself and delivers its own notices.
		EndNotice	   pending[MAX_NOTICES];
		const uint32_t n = s_streams.noticeCount;
		std::copy( s_streams.notices, s_streams.notices + n, pending );
		s_streams.noticeCount = 0;
		StreamsLock().Leave();
		for ( uint32_t i = 0; i < n; i++ ) {
			pending[i].callback( pending[i].handle, pending[i].user );
		}
	}
	ScopedStreamsLock( const ScopedStreamsLock & ) = delete;
	ScopedStreamsLock &operator=( const ScopedStreamsLock & ) = delete;
};

Q_StreamingVoice *FindVoice( uint32_t handle ) {
	if ( !s_streams.running || handle == 0 ) {
		return nullptr;
	}
	for ( uint32_t i = 0; i < s_streams.count; i++ ) {
		if ( s_streams.voices[i].handle == handle ) {
			return &s_streams.voices[i];
		}
	}
	return nullptr;
}

// StartStreams can leave a voice without a channel when no free one has its flags, so the pointer
// is tested first.
bool Usable( const Q_StreamingVoice &v ) {
	return v.channel != nullptr && v.channel->HasBuffer();
}

void TimerCallback( win::UINT, win::UINT, win::DWORD_PTR, win::DWORD_PTR, win::DWORD_PTR ) {
	Q_Sound::ServiceStreams();
}

/*
================
ReleaseVoices

Gives the bound channels back to the free list and frees the voices.
================
*/
void ReleaseVoices() {
	Q_List<Q_SoundChannel> &bound = Q_Sound::GetBoundChannels();
	Q_List<Q_SoundChannel> &freeList = Q_Sound::GetFreeChannels();
	for ( uint32_t i = 0; i < s_streams.count; i++ ) {
		// The voices do not own their channels: these go back to the free list before the array is
		// deleted, ready for a later StartStreams.
		Q_SoundChannel *channel = s_streams.voices[i].channel;
		if ( channel != nullptr ) {
			bound.RemoveValue( channel );
			freeList.Append( channel );
		}
	}
	delete[] s_streams.voices;
	s_streams.voices = nullptr;
	s_streams.count = 0;
}

/*
================
ChooseVoice

An idle voice of the flags, else the one of lowest priority strictly below the request's, stopped
at once. Voices whose channel has no buffer are never chosen.
================
*/
Q_StreamingVoice *ChooseVoice( const Q_SoundParams &params ) {
	Q_StreamingVoice *lowest = nullptr;
	for ( uint32_t i = 0; i < s_streams.count; i++ ) {
		Q_StreamingVoice &v = s_streams.voices[i];
		// Flags must match exactly, data format included. The scan runs to its end before a voice
		// is stolen, so an idle voice anywhere in the list wins. For a request of priority 5
		// against busy voices of 3, 2 and 5, the one of 2 is stopped; equal priority is never
		// taken over.
		if ( v.flags != params.flags || !Usable( v ) ) {
			continue;
		}
		if ( v.state == Q_StreamingVoice::STATE_IDLE ) {
			return &v;
		}
		if ( v.priority < params.priority && ( lowest == nullptr || v.priority < lowest->priority ) ) {
			lowest = &v;
		}
	}
	if ( lowest != nullptr ) {
		lowest->Stop( 0.0f );
	}
	return lowest;
}

uint32_t Play( Q_SoundParams &params, bool fromArchive, const void *data, uint32_t size, uint32_t entry,
			   Q_ArchiveHandle archive, Q_StreamEndCallback callback, uintptr_t user, float fadeIn, float startTime ) {
	ScopedStreamsLock lock;
	if ( !s_streams.running ) {
		return 0;
	}
	// The probes only add bits, so old format bits are cleared first. The results are written into
	// the caller's params and decide which voices can match.
	params.decoderKind = -1;
	params.flags &= ~(uint32_t)Q_SOUND_DATA_MASK;
	const bool known = fromArchive ? ( Q_Sound::ProbeWave( params, entry, archive ) || Q_Sound::ProbeOgg( params, entry, archive ) ) : ( Q_Sound::ProbeWave( params, data, size ) || Q_Sound::ProbeOgg( params, data, size ) );
	if ( !known ) {
		return 0;
	}
	Q_StreamingVoice *v = ChooseVoice( params );
	if ( v == nullptr ) {
		return 0;
	}
	const bool opened = fromArchive ? v->OpenFromArchive( entry, archive, params ) : v->Open( data, size, params );
	if ( !opened ) {
		return 0;
	}
	if ( ++s_streams.handleCounter == 0 ) {
		++s_streams.handleCounter;
	}
	// Handle, master scale and start position are set before Start, so the voice begins at the
	// right volume and place and its end can be reported under this handle.
	v->handle = s_streams.handleCounter;
	v->masterScale = s_streams.master;
	if ( startTime > 0.0f ) {
		v->Seek( startTime );
	}
	return v->Start( fadeIn, callback, user ) ? s_streams.handleCounter : 0;
}

} // namespace

uint8_t *StreamDecodeBuffer() {
	return s_decodeBuffer;
}

// Call it with the streams lock held: the queue has no lock of its own and is emptied when the
// outermost holder finishes. When it is full the notice is dropped.
void QueueEndNotice( Q_StreamEndCallback callback, uint32_t handle, uintptr_t user ) {
	if ( s_streams.noticeCount < MAX_NOTICES ) {
		s_streams.notices[s_streams.noticeCount++] = { callback, handle, user };
	}
}

/*
================
Q_Sound::StartStreams
================
*/
bool Q_Sound::StartStreams( const Q_SoundInitParams &params ) {
	ScopedStreamsLock lock;
	if ( s_streams.running || params.timerPeriod == 0 || params.timerResolution == 0 || !IsInitialised() ||
		 ( params.groupCount != 0 && ( params.groupFlags == nullptr || params.groupSizes == nullptr ) ) ) {
		return false;
	}
	// Summed in 64 bits so that huge sizes cannot wrap past the limit test: two groups of
	// 2147483648 would come to 0 in 32 bits.
	uint64_t total = 0;
	for ( uint32_t g = 0; g < params.groupCount; g++ ) {
		total += params.groupSizes[g];
	}
	if ( total > Q_SOUND_MAX_CHANNELS ) {
		return false;
	}
	s_streams.count = (uint32_t)total;
	s_streams.voices = s_streams.count > 0 ? new Q_StreamingVoice[s_streams.count] : nullptr;
	uint32_t n = 0;
	for ( uint32_t g = 0; g < params.groupCount; g++ ) {
		for ( uint32_t i = 0; i < params.groupSizes[g]; i++ ) {
			s_streams.voices[n++].flags = params.groupFlags[g];
		}
	}
	Q_List<Q_SoundChannel> &freeList = GetFreeChannels();
	Q_List<Q_SoundChannel> &bound = GetBoundChannels();
	for ( uint32_t i = 0; i < s_streams.count; i++ ) {
		Q_StreamingVoice &v = s_streams.voices[i];
		// The voice takes the first free channel with equal flags. The loop ends right after
		// Remove, as node is no longer in the list to step from. With no match the voice stays
		// without a channel and ChooseVoice passes it over.
		for ( Q_List<Q_SoundChannel>::Node *node = freeList.GetHeadNode(); node != nullptr; node = node->next ) {
			if ( node->data->GetFlags() == v.flags ) {
				v.channel = node->data;
				freeList.Remove( node );
				bound.Append( v.channel );
				break;
			}
		}
	}
	s_streams.master = 1.0f;
	s_streams.savedMaster = 1.0f;
	s_streams.muted = false;
	win::TIMECAPS caps = {};
	if ( win::timeGetDevCaps( &caps, sizeof( caps ) ) != win::TIMERR_NOERROR ) {
		ReleaseVoices();
		return false;
	}
	// The clamped period is stored because timeEndPeriod has to be given the same value as
	// timeBeginPeriod, here on failure and in StopStreams.
	s_streams.period = std::clamp( params.timerPeriod, caps.wPeriodMin, caps.wPeriodMax );
	win::timeBeginPeriod( s_streams.period );
	s_streams.timerId = 0;
	if ( !s_streams.manual ) {
		// The first tick may come before running is set; its ServiceStreams then waits for the
		// lock held here. In manual mode no timer is made and the caller runs ServiceStreams.
		s_streams.timerId = win::timeSetEvent( s_streams.period, params.timerResolution, TimerCallback, 0, win::TIME_PERIODIC );
		if ( s_streams.timerId == 0 ) {
			win::timeEndPeriod( s_streams.period );
			ReleaseVoices();
			return false;
		}
	}
	s_streams.running = true;
	return true;
}

/*
================
Q_Sound::StopStreams

The timer ends first (outside the lock, which its callback takes), then every active voice stops.
================
*/
void Q_Sound::StopStreams() {
	uint32_t timer = 0;
	{
		ScopedStreamsLock lock;
		if ( !s_streams.running ) {
			return;
		}
		timer = s_streams.timerId;
		s_streams.timerId = 0;
	}
	if ( timer != 0 ) {
		win::timeKillEvent( timer );
	}
	ScopedStreamsLock lock;
	win::timeEndPeriod( s_streams.period );
	// Paused voices are stopped too, so their owners hear of the end. The notices go out when the
	// lock is left, after the voices are gone, so a callback finds no voice by its handle.
	for ( uint32_t i = 0; i < s_streams.count; i++ ) {
		Q_StreamingVoice &v = s_streams.voices[i];
		if ( v.state != Q_StreamingVoice::STATE_IDLE && Usable( v ) ) {
			v.Stop( 0.0f );
		}
	}
	ReleaseVoices();
	s_streams.handleCounter = 0;
	s_streams.running = false;
}

bool Q_Sound::AreStreamsRunning() {
	ScopedStreamsLock lock;
	return s_streams.running;
}

// Read only by StartStreams, so a change made while streams run takes effect at the next start.
void Q_Sound::SetManualService( bool manual ) {
	ScopedStreamsLock lock;
	s_streams.manual = manual;
}

/*
================
Q_Sound::ServiceStreams
================
*/
void Q_Sound::ServiceStreams() {
	ScopedStreamsLock lock;
	if ( !s_streams.running ) {
		return;
	}
	for ( uint32_t i = 0; i < s_streams.count; i++ ) {
		Q_StreamingVoice &v = s_streams.voices[i];
		if ( v.state != Q_StreamingVoice::STATE_PLAYING && v.state != Q_StreamingVoice::STATE_STOPPING ) {
			continue;
		}
		if ( v.Refill() ) {
			v.UpdateFade();
		} else {
			v.Stop( 0.0f );
		}
	}
}

uint32_t Q_Sound::PlayStream( Q_SoundParams &params, const void *data, uint32_t size, Q_StreamEndCallback callback,
							  uintptr_t user, float fadeIn, float startTime ) {
	if ( data == nullptr || size == 0 ) {
		return 0;
	}
	return Play( params, false, data, size, 0, nullptr, callback, user, fadeIn, startTime );
}

uint32_t Q_Sound::PlayStreamFromArchive( Q_SoundParams &params, uint32_t entry, Q_ArchiveHandle archive,
										 Q_StreamEndCallback callback, uintptr_t user, float fadeIn, float startTime ) {
	if ( archive == nullptr ) {
		return 0;
	}
	return Play( params, true, nullptr, 0, entry, archive, callback, user, fadeIn, startTime );
}

void Q_Sound::PauseStream( uint32_t handle, float fade ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	if ( v != nullptr && v->state == Q_StreamingVoice::STATE_PLAYING ) {
		v->Pause( fade );
	}
}

void Q_Sound::ResumeStream( uint32_t handle, float fade ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	if ( v != nullptr && v->state == Q_StreamingVoice::STATE_PAUSED ) {
		v->Resume( fade );
	}
}

void Q_Sound::StopStream( uint32_t handle, float fade ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	// A voice already stopping is left to its first fade, so a second stop cannot restart it.
	if ( v != nullptr && ( v->state == Q_StreamingVoice::STATE_PLAYING || v->state == Q_StreamingVoice::STATE_PAUSED ) ) {
		v->Stop( fade );
	}
}

void Q_Sound::SetStreamVolume( uint32_t handle, float volume, float fade ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	if ( v != nullptr ) {
		v->SetVolume( volume, fade );
	}
}

void Q_Sound::SetStreamPan( uint32_t handle, float pan ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	if ( v != nullptr && ( v->flags & Q_SOUND_3D ) == 0 ) {
		v->SetPan( pan );
	}
}

void Q_Sound::SetStream3DPosition( uint32_t handle, const Q_Vector &position ) {
	Q_StreamingVoice *v = FindVoice( handle );
	if ( v != nullptr && ( v->flags & Q_SOUND_3D ) != 0 ) {
		v->position3D = position;
		v->channel->Set3DPosition( position.x, position.y, position.z );
	}
}

float Q_Sound::GetStreamLength( uint32_t handle ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	return v != nullptr ? v->length : 0.0f;
}

float Q_Sound::GetStreamTime( uint32_t handle ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	return v != nullptr ? v->position : 0.0f;
}

float Q_Sound::GetStreamBaseVolume( uint32_t handle ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	return v != nullptr ? v->baseVolume : 0.0f;
}

bool Q_Sound::IsStreamActive( uint32_t handle ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	return v != nullptr && ( v->state == Q_StreamingVoice::STATE_PLAYING || v->state == Q_StreamingVoice::STATE_PAUSED );
}

bool Q_Sound::IsStreamPaused( uint32_t handle ) {
	ScopedStreamsLock lock;
	Q_StreamingVoice *v = FindVoice( handle );
	return v != nullptr && v->state == Q_StreamingVoice::STATE_PAUSED;
}

/*
================
Q_Sound::SetMasterVolume

A voice in a fade keeps it: the fade's next step applies the new master scale.
================
*/
void Q_Sound::SetMasterVolume( float volume, float fade ) {
	ScopedStreamsLock lock;
	if ( !s_streams.running ) {
		return;
	}
	volume = std::clamp( volume, 0.0f, 1.0f );
	if ( s_streams.muted ) {
		s_streams.savedMaster = volume;
		return;
	}
	for ( uint32_t i = 0; i < s_streams.count; i++ ) {
		Q_StreamingVoice &v = s_streams.voices[i];
		v.masterScale = volume;
		// SetVolume is given the voice's own volume unchanged, only to have the new masterScale
		// applied.
		if ( v.fadeType == Q_StreamingVoice::FADE_NONE ) {
			v.SetVolume( v.volume, fade );
		}
	}
	s_streams.master = volume;
}

float Q_Sound::GetMasterVolume() {
	ScopedStreamsLock lock;
	if ( !s_streams.running ) {
		return 0.0f;
	}
	// During a mute this is the volume that an unmute will restore, not the 0 in use.
	return s_streams.muted ? s_streams.savedMaster : s_streams.master;
}

void Q_Sound::MuteMaster( bool mute ) {
	ScopedStreamsLock lock;
	if ( !s_streams.running ) {
		return;
	}
	// SetMasterVolume only records the volume while muted is set, so the flag goes up after the
	// drop to 0 and comes down before the restore. A volume of 0.5 set during the mute is what
	// comes back.
	if ( mute && !s_streams.muted ) {
		s_streams.savedMaster = s_streams.master;
		SetMasterVolume( 0.0f, 0.0f );
		s_streams.muted = true;
	} else if ( !mute && s_streams.muted ) {
		s_streams.muted = false;
		SetMasterVolume( s_streams.savedMaster, 0.0f );
	}
}

float Q_Sound::GetSoundLength( const void *data, uint32_t size ) {
	ScopedStreamsLock lock;
	if ( !s_streams.running || data == nullptr || size == 0 ) {
		return 0.0f;
	}
	// A decoder of its own, so measuring needs no voice. Wave is tried first and Ogg only if that
	// fails; data that neither opens gives 0, the same answer as when streams are not running.
	Q_SoundDecoder decoder;
	if ( decoder.Open( Q_SoundDecoder::KIND_WAVE, data, size, nullptr ) || decoder.Open( Q_SoundDecoder::KIND_OGG, data, size, nullptr ) ) {
		return decoder.GetLength();
	}
	return 0.0f;
}

float Q_Sound::GetArchiveSoundLength( uint32_t entry, Q_ArchiveHandle archive ) {
	ScopedStreamsLock lock;
	if ( !s_streams.running || archive == nullptr ) {
		return 0.0f;
	}
	Q_SoundDecoder decoder;
	if ( decoder.OpenFromArchive( Q_SoundDecoder::KIND_WAVE, entry, archive, nullptr ) ||
		 decoder.OpenFromArchive( Q_SoundDecoder::KIND_OGG, entry, archive, nullptr ) ) {
		return decoder.GetLength();
	}
	return 0.0f;
}

Q_StreamingVoice *Q_Sound::GetVoices() {
	return s_streams.voices;
}

uint32_t Q_Sound::GetVoiceCount() {
	return s_streams.count;
}

// ---------------------------------------------------------------- probes

namespace {

// Other rates, such as 48000, give no bit and the probe still succeeds. The sound then matches
// only voices whose flags have no rate bit either.
uint32_t RateFlag( uint32_t rate ) {
	switch ( rate ) {
		case 44100: return Q_SOUND_44KHZ;
		case 22050: return Q_SOUND_22KHZ;
		case 11025: return Q_SOUND_11KHZ;
		default: return 0;
	}
}

uint32_t ChannelFlag( uint32_t channels ) {
	return channels == 1 ? (uint32_t)Q_SOUND_MONO : channels == 2 ? (uint32_t)Q_SOUND_STEREO :
																	0u;
}

/*
================
ApplyWaveProbe

Format bits of an opened wave file: 4-bit ADPCM plays as 16-bit PCM.
================
*/
bool ApplyWaveProbe( Q_SoundParams &params, Q_WaveDecoder &wave ) {
	// f refers to the decoder's own format, so it is read before Close. A stereo 22050 Hz file of
	// 4-bit ADPCM adds the stereo, 22 kHz and 16-bit flags.
	const ds::WAVEFORMATEX &f = *wave.GetFormat();
	uint32_t				bits = 0;
	if ( f.wFormatTag == ds::WAVE_FORMAT_PCM ) {
		bits = f.wBitsPerSample == 16 ? (uint32_t)Q_SOUND_16BIT : f.wBitsPerSample == 8 ? (uint32_t)Q_SOUND_8BIT :
																						  0u;
	} else if ( f.wFormatTag == ds::WAVE_FORMAT_ADPCM && f.wBitsPerSample == 4 ) {
		bits = Q_SOUND_16BIT;
	}
	params.flags |= ChannelFlag( f.nChannels ) | RateFlag( f.nSamplesPerSec ) | bits;
	params.decoderKind = Q_SoundDecoder::KIND_WAVE;
	wave.Close();
	return true;
}

bool ApplyOggProbe( Q_SoundParams &params, Q_OggSource &ogg ) {
	const ov::vorbis_info &info = *ogg.GetInfo();
	// The 16-bit flag is fixed, as Vorbis data states no sample size of its own.
	params.flags |= ChannelFlag( (uint32_t)info.channels ) | RateFlag( (uint32_t)info.rate ) | Q_SOUND_16BIT;
	params.decoderKind = Q_SoundDecoder::KIND_OGG;
	ogg.Close();
	return true;
}

} // namespace

// The format is learned from a decoder opened for this alone, since Play must know the flags
// before it can choose the voice that opens the sound to play it. When Open fails, params stay as
// they were.
bool Q_Sound::ProbeWave( Q_SoundParams &params, const void *data, uint32_t size ) {
	Q_WaveDecoder wave;
	return wave.Open( data, size, nullptr, true ) && ApplyWaveProbe( params, wave );
}

bool Q_Sound::ProbeWave( Q_SoundParams &params, uint32_t entry, Q_ArchiveHandle archive ) {
	Q_WaveDecoder wave;
	return wave.OpenFromArchive( entry, archive, nullptr, true ) && ApplyWaveProbe( params, wave );
}

bool Q_Sound::ProbeOgg( Q_SoundParams &params, const void *data, uint32_t size ) {
	Q_OggSource ogg;
	return ogg.Open( data, size ) && ApplyOggProbe( params, ogg );
}

bool Q_Sound::ProbeOgg( Q_SoundParams &params, uint32_t entry, Q_ArchiveHandle archive ) {
	Q_OggSource ogg;
	return ogg.OpenFromArchive( entry, archive ) && ApplyOggProbe( params, ogg );
}
