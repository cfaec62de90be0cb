/*
 * Keeps a fixed table of started sounds and decides at each Update which hold a streamed voice,
 * which only keep time and which are over. Start claims a free record and hands it to Activate,
 * which applies the definition's limit, asks the positional callback and requests a voice; virtual
 * and waiting records come back to Activate from later updates. Voice ends arrive through
 * OnVoiceFinished in a separate list that the next Update drains, so a stopped sound with a voice
 * stays in use until then. Init must come before Start.
 */
#include "audio/engine/Q_SoundInstancePool.h"

#include <cmath>
#include <vector>

#include "base/Q_CriticalSection.h"
#include "platform/win/Clock.h"

namespace {

// The voice handle is kept beside the pointer because the record may have been reset or given a
// new voice by the time Update reads the entry.
struct FinishedVoice {
	Q_SoundInstance *instance;
	uint32_t		 voice;
};

struct InstancePoolState {
	bool					initialised = false;
	Q_SoundInstance			instances[Q_SOUND_MAX_INSTANCES];
	uint32_t				instanceCount = 0;
	uint32_t				handleCounter = 0;
	// One count per definition index of the voices started for it. Activate raises it and Update
	// lowers it on reading the voice's end, so stopping voices still count.
	std::vector<uint8_t>	playingCounts;
	float					effectsVolume = 1.0f;
	float					savedEffectsVolume = 1.0f;
	bool					effectsMuted = false;
	Q_SoundPositionCallback callback = nullptr;
	uint32_t				lastUpdateTick = 0;
	Q_Vector				listenerPosition{ 0.0f, 0.0f, 0.0f, 0.0f };
	Q_Vector				listenerFront{ 0.0f, 0.0f, 0.0f, 0.0f };
	Q_Vector				listenerUp{ 0.0f, 0.0f, 0.0f, 0.0f };
	FinishedVoice			finished[Q_SOUND_MAX_INSTANCES];
	uint32_t				finishedCount = 0;
};

InstancePoolState s_pool;

// Both locks live for the whole process.
Q_CriticalSection &InstancesLock() {
	static Q_CriticalSection *const section = &( new Q_CriticalSection )->Init();
	return *section;
}

// Guards the finished list only. It can be taken while the instances lock is held, as a Stop may
// deliver an end notice at once, so nothing may take the instances lock while holding this one.
Q_CriticalSection &FinishedLock() {
	static Q_CriticalSection *const section = &( new Q_CriticalSection )->Init();
	return *section;
}

class ScopedLock {
public:
	explicit ScopedLock( Q_CriticalSection &s ) : section( s ) { section.Enter(); }
	~ScopedLock() { section.Leave(); }
	ScopedLock( const ScopedLock & ) = delete;
	ScopedLock &operator=( const ScopedLock & ) = delete;

private:
	Q_CriticalSection &section;
};

// Passes NaN through, since both comparisons are false for it; that is why callers test std::isnan
// first.
float Clamp( float v, float lo, float hi ) {
	return v < lo ? lo : ( v > hi ? hi : v );
}

// Milliseconds in 32 bits, which wrap to 0 after about 49.7 days. Differences are taken unsigned,
// so an interval across the wrap still comes out right: 5 - 4294967290 gives 11.
uint32_t Now() {
	return win::GetTickCount();
}

/*
================
ResetInstance

Gives back the instance's file lock and clears every field.
================
*/
void ResetInstance( Q_SoundInstance &inst ) {
	// The unlock needs cacheEntry, so it comes before the fields are cleared; fileLocked limits it
	// to a lock this record took.
	if ( inst.fileLocked ) {
		g_FileCache.Unlock( inst.cacheEntry );
	}
	inst.handle = 0;
	inst.voice = 0;
	inst.cacheEntry = nullptr;
	inst.positional = 0;
	inst.state = Q_SoundInstance::STATE_FREE;
	inst.elapsed = 0.0f;
	inst.length = 0.0f;
	inst.limit = 0;
	inst.definitionIndex = -1;
	inst.fadeIn = 0.0f;
	inst.startTick = 0;
	inst.virtualFadeStart = 0;
	inst.virtualFadeTime = 0;
	inst.params = Q_SoundParams();
	inst.params.decoderKind = -1;
	inst.fileLocked = 0;
}

Q_SoundInstance *FindInstance( uint32_t handle ) {
	if ( handle == 0 ) {
		return nullptr;
	}
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		Q_SoundInstance &inst = s_pool.instances[i];
		if ( inst.state != Q_SoundInstance::STATE_FREE && inst.handle == handle ) {
			return &inst;
		}
	}
	return nullptr;
}

// Asks the positional callback; results clamped to their ranges.
void AskPosition( Q_SoundInstance &inst, float &volume, float &pan, float &fade ) {
	// The callback starts from the base volume and the current pan. Activate and Update store its
	// pan back in params.pan, so a callback that leaves pan alone keeps its last answer. Callers
	// check that the callback is set.
	volume = inst.params.baseVolume;
	pan = inst.params.pan;
	fade = 0.0f;
	s_pool.callback( &inst, s_pool.listenerPosition, s_pool.listenerFront, s_pool.listenerUp, volume, pan, fade );
	volume = std::isnan( volume ) ? 0.0f : Clamp( volume, 0.0f, 1.0f );
	pan = std::isnan( pan ) ? 0.0f : Clamp( pan, -1.0f, 1.0f );
	fade = std::isnan( fade ) || fade < 0.0f ? 0.0f : fade;
}

/*
================
IsLimited

True when the definition already plays more than the limit allows, or another instance of it is within
0.1 second of this one's elapsed time.
================
*/
bool IsLimited( const Q_SoundInstance &inst ) {
	// Index -1 stands for no definition and is never limited. With no voice counted, the
	// elapsed-time test below is skipped too.
	if ( inst.definitionIndex < 0 || s_pool.playingCounts[inst.definitionIndex] == 0 ) {
		return false;
	}
	if ( s_pool.playingCounts[inst.definitionIndex] > inst.limit ) {
		return true;
	}
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		const Q_SoundInstance &other = s_pool.instances[i];
		// Keeps copies of one sound from running almost in step: with this one at 0.00, another at
		// 0.05 refuses it and one at 0.30 does not. Virtual, waiting and stopping records are
		// compared as well.
		if ( &other != &inst && other.state != Q_SoundInstance::STATE_FREE &&
			 other.definitionIndex == inst.definitionIndex && std::fabs( other.elapsed - inst.elapsed ) <= 0.1f ) {
			return true;
		}
	}
	return false;
}

/*
================
MeasureLength

A voiceless instance learns its sound's length from the cached file; false when it stays 0.
================
*/
bool MeasureLength( Q_SoundInstance &inst ) {
	if ( inst.length > 0.0f ) {
		return true;
	}
	const uint8_t *data = nullptr;
	uint32_t	   size = 0;
	if ( g_FileCache.Lock( inst.cacheEntry, &data, &size ) ) {
		inst.length = Q_Sound::GetSoundLength( data, size );
		g_FileCache.Unlock( inst.cacheEntry );
	}
	return inst.length > 0.0f;
}

/*
================
Activate

Starts or restarts the instance: a voice, virtual (inaudible) or waiting (looping without a voice).
Returns the handle, or 0 with the instance reset (or, for a voice of length 0, released by its end).
================
*/
uint32_t Activate( Q_SoundInstance &inst ) {
	// A record coming back from virtual or waiting keeps its handle, so the one Start returned
	// stays good. A new handle skips 0 when the counter wraps, as 0 means none.
	if ( inst.handle == 0 ) {
		if ( ++s_pool.handleCounter == 0 ) {
			s_pool.handleCounter = 1;
		}
		inst.handle = s_pool.handleCounter;
	}
	if ( IsLimited( inst ) ) {
		if ( !inst.params.loop ) {
			ResetInstance( inst );
			return 0;
		}
		inst.state = Q_SoundInstance::STATE_WAITING;
	} else {
		float fade = 0.0f;
		inst.state = Q_SoundInstance::STATE_PLAYING;
		if ( inst.positional && s_pool.callback != nullptr ) {
			float volume = 0.0f;
			float pan = 0.0f;
			AskPosition( inst, volume, pan, fade );
			inst.params.volume = volume * s_pool.effectsVolume;
			inst.params.pan = pan;
			if ( volume <= 0.0f ) {
				inst.state = Q_SoundInstance::STATE_VIRTUAL;
			}
		}
		if ( inst.state == Q_SoundInstance::STATE_PLAYING ) {
			const uint8_t *data = nullptr;
			uint32_t	   size = 0;
			if ( !g_FileCache.Lock( inst.cacheEntry, &data, &size ) ) {
				ResetInstance( inst );
				return 0;
			}
			// The record keeps this lock while it has a voice, which is opened on the cached
			// bytes. Update returns it on reading the voice's end, and the failure path below
			// returns it when no voice starts.
			inst.fileLocked = 1;
			// Only the part of the requested fade-in still left is used: with fadeIn 2.0 and a
			// start 500 ms ago, 1.5 seconds remain, and the callback's own fade is added on top. A
			// negative rest counts as 0.
			const float	   own = inst.fadeIn - (float)( Now() - inst.startTick ) * 0.001f;
			const float	   fadeIn = fade + ( own > 0.0f ? own : 0.0f );
			// Playing starts at the elapsed time, so a sound that spent its first 3 seconds
			// virtual joins 3 seconds in.
			const uint32_t voice = Q_Sound::PlayStream( inst.params, data, size, Q_SoundInstancePool::OnVoiceFinished,
														reinterpret_cast<uintptr_t>( &inst ), fadeIn, inst.elapsed );
			if ( voice != 0 ) {
				inst.voice = voice;
				if ( inst.definitionIndex >= 0 ) {
					s_pool.playingCounts[inst.definitionIndex]++;
				}
				if ( inst.length <= 0.0f ) {
					inst.length = Q_Sound::GetStreamLength( voice );
				}
				// The record is not reset here: its voice is already counted, so the end notice
				// must reach Update, which lowers the count, unlocks the file and frees the
				// record.
				if ( inst.length <= 0.0f ) {
					Q_Sound::StopStream( voice, 0.0f );
					return 0;
				}
				return inst.handle;
			}
			// A waiting loop does not keep its file locked. Clearing fileLocked stops
			// ResetInstance from unlocking a second time.
			g_FileCache.Unlock( inst.cacheEntry );
			inst.fileLocked = 0;
			if ( !inst.params.loop ) {
				ResetInstance( inst );
				return 0;
			}
			inst.state = Q_SoundInstance::STATE_WAITING;
		}
	}
	// Virtual or waiting: time goes on, so the length must be known for the wrap and the end.
	if ( !MeasureLength( inst ) ) {
		ResetInstance( inst );
		return 0;
	}
	return inst.handle;
}

// Scales by the effects volume: 0.5 at an effects volume of 0.8 plays at 0.4. With setBase false
// the base is left alone, so a fade to silence from Update does not lose the volume the game asked
// for.
void SetInstanceVolume( Q_SoundInstance &inst, float volume, float fade, bool setBase ) {
	const float v = std::isnan( volume ) ? 0.0f : Clamp( volume, 0.0f, 1.0f );
	if ( setBase ) {
		inst.params.baseVolume = v;
	}
	inst.params.volume = v * s_pool.effectsVolume;
	if ( inst.voice != 0 ) {
		Q_Sound::SetStreamVolume( inst.voice, inst.params.volume, fade );
	}
}

// While muted the new volume is just remembered. Otherwise each record in use is rescaled from its
// base volume, not its current one, so repeated changes do not build up.
void ApplyEffectsVolume( float volume, float fade ) {
	const float v = std::isnan( volume ) ? 0.0f : Clamp( volume, 0.0f, 1.0f );
	if ( s_pool.effectsMuted ) {
		s_pool.savedEffectsVolume = v;
		return;
	}
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		Q_SoundInstance &inst = s_pool.instances[i];
		if ( inst.state == Q_SoundInstance::STATE_FREE ) {
			continue;
		}
		inst.params.volume = v * inst.params.baseVolume;
		if ( inst.voice != 0 ) {
			Q_Sound::SetStreamVolume( inst.voice, inst.params.volume, fade );
		}
	}
	s_pool.effectsVolume = v;
}

} // namespace

/*
================
Q_SoundInstancePool::Init

Once: the instances, the playing counts, the cache's arena, both effects volumes at 1.
================
*/
bool Q_SoundInstancePool::Init( uint32_t instanceCount, uint32_t definitionCount, uint32_t cacheBytes,
								Q_SoundPositionCallback callback ) {
	ScopedLock lock( InstancesLock() );
	if ( s_pool.initialised || instanceCount == 0 || instanceCount > Q_SOUND_MAX_INSTANCES ||
		 !g_FileCache.SetArenaSize( cacheBytes ) ) {
		return false;
	}
	{
		ScopedLock finished( FinishedLock() );
		s_pool.finishedCount = 0;
	}
	s_pool.instanceCount = instanceCount;
	for ( Q_SoundInstance &inst : s_pool.instances ) {
		inst.fileLocked = 0;
		ResetInstance( inst );
	}
	s_pool.handleCounter = 0;
	s_pool.playingCounts.assign( definitionCount, 0 );
	s_pool.effectsVolume = 1.0f;
	s_pool.savedEffectsVolume = 1.0f;
	s_pool.effectsMuted = false;
	s_pool.callback = callback;
	s_pool.lastUpdateTick = Now();
	s_pool.listenerPosition = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	s_pool.listenerFront = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	s_pool.listenerUp = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	s_pool.initialised = true;
	return true;
}

/*
================
Q_SoundInstancePool::Kill

Stops every instance at once and updates until none is in use; then clears the file cache.
================
*/
void Q_SoundInstancePool::Kill() {
	if ( !s_pool.initialised ) {
		return;
	}
	// Voiceless records are free after this call; those with a voice wait in STATE_STOPPING for
	// the updates below to read their end notices.
	StopAll( 0.0f );
	// Stopped voices report their end at once; voices already gone (streams down) never will.
	for ( int pass = 0; pass < 8 && AnyActive(); pass++ ) {
		Update();
	}
	{
		ScopedLock lock( InstancesLock() );
		for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
			ResetInstance( s_pool.instances[i] );
		}
		s_pool.initialised = false;
		s_pool.instanceCount = 0;
		s_pool.playingCounts.clear();
		s_pool.playingCounts.shrink_to_fit();
		s_pool.callback = nullptr;
	}
	{
		ScopedLock finished( FinishedLock() );
		s_pool.finishedCount = 0;
	}
	g_FileCache.Clear();
}

bool Q_SoundInstancePool::IsInitialised() {
	return s_pool.initialised;
}

/*
================
Q_SoundInstancePool::Start

Takes the first free instance for the archive's file and activates it.
================
*/
uint32_t Q_SoundInstancePool::Start( uint32_t fileIndex, Q_ArchiveHandle archive, const Q_SoundParams &params,
									 uint32_t limit, int32_t definitionIndex, float fadeIn, bool positional ) {
	ScopedLock lock( InstancesLock() );
	if ( !s_pool.initialised || archive == nullptr ) {
		return 0;
	}
	Q_SoundInstance *inst = nullptr;
	for ( uint32_t i = 0; i < s_pool.instanceCount && inst == nullptr; i++ ) {
		if ( s_pool.instances[i].state == Q_SoundInstance::STATE_FREE && s_pool.instances[i].handle == 0 ) {
			inst = &s_pool.instances[i];
		}
	}
	if ( inst == nullptr ) {
		return 0;
	}
	inst->positional = positional ? 1 : 0;
	inst->fadeIn = std::isnan( fadeIn ) || fadeIn < 0.0f ? 0.0f : fadeIn;
	inst->limit = limit;
	// An index outside the table becomes -1: the sound still plays, but no limit or count applies
	// to it.
	inst->definitionIndex =
		definitionIndex >= 0 && (uint32_t)definitionIndex < s_pool.playingCounts.size() ? definitionIndex : -1;
	inst->startTick = Now();
	inst->virtualFadeStart = 0;
	inst->virtualFadeTime = 0;
	inst->params = params;
	inst->params.baseVolume = std::isnan( params.baseVolume ) ? 0.0f : Clamp( params.baseVolume, 0.0f, 1.0f );
	inst->params.volume = ( std::isnan( params.volume ) ? 0.0f : Clamp( params.volume, 0.0f, 1.0f ) ) * s_pool.effectsVolume;
	inst->params.pan = std::isnan( params.pan ) ? 0.0f : Clamp( params.pan, -1.0f, 1.0f );
	inst->cacheEntry = g_FileCache.Register( fileIndex, archive );
	if ( inst->cacheEntry == nullptr ) {
		ResetInstance( *inst );
		return 0;
	}
	return Activate( *inst );
}

/*
================
Q_SoundInstancePool::Stop

A voiceless instance is freed at once; one with a voice stops it and is freed by its end.
================
*/
void Q_SoundInstancePool::Stop( uint32_t handle, float fade ) {
	ScopedLock		 lock( InstancesLock() );
	Q_SoundInstance *inst = FindInstance( handle );
	if ( inst == nullptr ) {
		return;
	}
	if ( inst->voice == 0 ) {
		ResetInstance( *inst );
		return;
	}
	// The record stays taken, with its handle, until Update reads the voice's end. In this state
	// Update no longer asks the callback, so it cannot raise the volume again during the fade.
	inst->state = Q_SoundInstance::STATE_STOPPING;
	Q_Sound::StopStream( inst->voice, fade );
}

void Q_SoundInstancePool::StopAll( float fade ) {
	ScopedLock lock( InstancesLock() );
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		if ( s_pool.instances[i].state != Q_SoundInstance::STATE_FREE ) {
			Stop( s_pool.instances[i].handle, fade );
		}
	}
}

// True for virtual, waiting and stopping sounds as well, so it tells whether the handle still
// exists, not whether anything is heard.
bool Q_SoundInstancePool::IsActive( uint32_t handle ) {
	ScopedLock lock( InstancesLock() );
	return s_pool.initialised && FindInstance( handle ) != nullptr;
}

bool Q_SoundInstancePool::AnyActive() {
	ScopedLock lock( InstancesLock() );
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		if ( s_pool.instances[i].state != Q_SoundInstance::STATE_FREE ) {
			return true;
		}
	}
	return false;
}

/*
================
Q_SoundInstancePool::PauseAll

Pauses the voices only (the stream calls take the streams lock); the instances keep their states.
================
*/
void Q_SoundInstancePool::PauseAll( float fade ) {
	if ( !s_pool.initialised ) {
		return;
	}
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		const uint32_t voice = s_pool.instances[i].voice;
		if ( voice != 0 ) {
			Q_Sound::PauseStream( voice, fade );
		}
	}
}

void Q_SoundInstancePool::ResumeAll( float fade ) {
	if ( !s_pool.initialised ) {
		return;
	}
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		const uint32_t voice = s_pool.instances[i].voice;
		if ( voice != 0 && Q_Sound::IsStreamPaused( voice ) ) {
			Q_Sound::ResumeStream( voice, fade );
		}
	}
}

void Q_SoundInstancePool::SetVolume( uint32_t handle, float volume, float fade, bool setBase ) {
	ScopedLock		 lock( InstancesLock() );
	Q_SoundInstance *inst = FindInstance( handle );
	if ( inst != nullptr ) {
		SetInstanceVolume( *inst, volume, fade, setBase );
	}
}

void Q_SoundInstancePool::SetPan( uint32_t handle, float pan ) {
	ScopedLock		 lock( InstancesLock() );
	Q_SoundInstance *inst = FindInstance( handle );
	if ( inst != nullptr ) {
		inst->params.pan = std::isnan( pan ) ? 0.0f : Clamp( pan, -1.0f, 1.0f );
		if ( inst->voice != 0 ) {
			Q_Sound::SetStreamPan( inst->voice, inst->params.pan );
		}
	}
}

void Q_SoundInstancePool::SetPosition( const Q_Vector &position, uint32_t handle ) {
	ScopedLock		 lock( InstancesLock() );
	Q_SoundInstance *inst = FindInstance( handle );
	if ( inst != nullptr ) {
		// Kept for sounds without a voice too: Activate hands params to PlayStream, so a later
		// voice gets the latest position.
		inst->params.position = position;
		if ( ( inst->params.flags & Q_SOUND_3D ) != 0 && inst->voice != 0 ) {
			Q_Sound::SetStream3DPosition( inst->voice, position );
		}
	}
}

/*
================
Q_SoundInstancePool::SetEffectsVolume

Unmuted: every instance plays at the volume times its base volume. Muted: only the saved value changes.
================
*/
void Q_SoundInstancePool::SetEffectsVolume( float volume, float fade ) {
	ScopedLock lock( InstancesLock() );
	if ( s_pool.initialised ) {
		ApplyEffectsVolume( volume, fade );
	}
}

float Q_SoundInstancePool::GetEffectsVolume() {
	return s_pool.initialised ? s_pool.effectsVolume : 0.0f;
}

void Q_SoundInstancePool::MuteEffects( bool mute, float fade ) {
	ScopedLock lock( InstancesLock() );
	if ( !s_pool.initialised ) {
		return;
	}
	// ApplyEffectsVolume only records the value while effectsMuted is set, so muting calls it
	// before setting the flag and unmuting after clearing it. From 0.8, muting saves 0.8 and plays
	// at 0; a SetEffectsVolume of 0.5 in between makes the unmute return to 0.5.
	if ( mute && !s_pool.effectsMuted ) {
		s_pool.savedEffectsVolume = s_pool.effectsVolume;
		ApplyEffectsVolume( 0.0f, fade );
		s_pool.effectsMuted = true;
	} else if ( !mute && s_pool.effectsMuted ) {
		s_pool.effectsMuted = false;
		ApplyEffectsVolume( s_pool.savedEffectsVolume, fade );
	}
}

void Q_SoundInstancePool::SetListenerPosition( const Q_Vector &position ) {
	ScopedLock lock( InstancesLock() );
	s_pool.listenerPosition = position;
}

void Q_SoundInstancePool::SetListenerOrientation( const Q_Vector &up, const Q_Vector &front ) {
	ScopedLock lock( InstancesLock() );
	s_pool.listenerUp = up;
	s_pool.listenerFront = front;
}

/*
================
Q_SoundInstancePool::Update

Releases the instances whose voices ended, then moves time on for the others: loop wrap, end of a
virtual one-shot, the positional callback's moves between playing and virtual, and the retries.
================
*/
void Q_SoundInstancePool::Update() {
	if ( !s_pool.initialised ) {
		return;
	}
	FinishedVoice finished[Q_SOUND_MAX_INSTANCES];
	uint32_t	  finishedCount = 0;
	{
		// The list is copied out and its lock released before the instances lock is taken, so the
		// two are never held here in the order opposite to Stop's.
		ScopedLock lock( FinishedLock() );
		finishedCount = s_pool.finishedCount;
		std::copy( s_pool.finished, s_pool.finished + finishedCount, finished );
		s_pool.finishedCount = 0;
	}
	ScopedLock lock( InstancesLock() );
	for ( uint32_t i = 0; i < finishedCount; i++ ) {
		Q_SoundInstance &inst = *finished[i].instance;
		if ( inst.state == Q_SoundInstance::STATE_FREE || inst.voice != finished[i].voice ) {
			continue; // a stale report of an earlier voice
		}
		if ( inst.definitionIndex >= 0 && s_pool.playingCounts[inst.definitionIndex] > 0 ) {
			s_pool.playingCounts[inst.definitionIndex]--;
		}
		// This voice was fading out because the sound became inaudible, so the record lives on: it
		// gives up voice and file lock but keeps handle, elapsed time and params for its return.
		if ( inst.state == Q_SoundInstance::STATE_FADING_TO_VIRTUAL ) {
			if ( inst.fileLocked ) {
				g_FileCache.Unlock( inst.cacheEntry );
				inst.fileLocked = 0;
			}
			inst.voice = 0;
			inst.state = Q_SoundInstance::STATE_VIRTUAL;
		} else {
			ResetInstance( inst );
		}
	}

	const uint32_t now = Now();
	const float	   dt = (float)( now - s_pool.lastUpdateTick ) * 0.001f;
	s_pool.lastUpdateTick = now;
	for ( uint32_t i = 0; i < s_pool.instanceCount; i++ ) {
		Q_SoundInstance &inst = s_pool.instances[i];
		if ( inst.state == Q_SoundInstance::STATE_FREE ) {
			continue;
		}
		inst.elapsed += dt;
		if ( inst.length > 0.0f && inst.elapsed > inst.length ) {
			if ( inst.params.loop ) {
				// Takes off whole rounds, so a long gap between updates is handled in one step:
				// elapsed 7.5 with length 2.0 gives floor 3, and 1.5 is left. The range test
				// catches rounding.
				inst.elapsed -= std::floor( inst.elapsed / inst.length ) * inst.length;
				if ( inst.elapsed < 0.0f || inst.elapsed > inst.length ) {
					inst.elapsed = 0.0f;
				}
			} else if ( inst.state == Q_SoundInstance::STATE_VIRTUAL ) {
				// Only a virtual one-shot ends by the clock; one with a voice waits for that
				// voice's end notice.
				ResetInstance( inst );
				continue;
			}
		}
		if ( inst.positional && s_pool.callback != nullptr && inst.state != Q_SoundInstance::STATE_STOPPING ) {
			float volume = 0.0f;
			float pan = 0.0f;
			float fade = 0.0f;
			AskPosition( inst, volume, pan, fade );
			if ( volume <= 0.0f ) {
				if ( inst.state == Q_SoundInstance::STATE_PLAYING ) {
					inst.state = Q_SoundInstance::STATE_FADING_TO_VIRTUAL;
					inst.virtualFadeStart = now;
					// A fade of 0.25 becomes 250 ms. The voice plays on towards silence and the
					// check below stops it once more than that has passed.
					inst.virtualFadeTime = (uint32_t)std::lround( fade * 1000.0f );
					SetInstanceVolume( inst, 0.0f, fade, false );
				} else if ( inst.state == Q_SoundInstance::STATE_WAITING ) {
					inst.state = Q_SoundInstance::STATE_VIRTUAL;
				}
			} else if ( inst.state == Q_SoundInstance::STATE_PLAYING ||
						inst.state == Q_SoundInstance::STATE_FADING_TO_VIRTUAL ) {
				// Audible again, perhaps in the middle of the fade out: the same voice is brought
				// back up and the fade timer dropped.
				inst.state = Q_SoundInstance::STATE_PLAYING;
				inst.virtualFadeStart = 0;
				inst.virtualFadeTime = 0;
				SetInstanceVolume( inst, volume, fade, false );
				inst.params.pan = pan;
				Q_Sound::SetStreamPan( inst.voice, pan );
			} else if ( inst.state == Q_SoundInstance::STATE_VIRTUAL ) {
				// Activate may reset the record or leave it waiting, so the rest of the loop is
				// skipped; otherwise a refused sound would be tried twice in one update.
				Activate( inst );
				continue;
			}
			if ( inst.state == Q_SoundInstance::STATE_FADING_TO_VIRTUAL && inst.virtualFadeTime > 0 &&
				 now - inst.virtualFadeStart > inst.virtualFadeTime ) {
				inst.virtualFadeStart = 0;
				inst.virtualFadeTime = 0;
				// The record becomes virtual only in a later Update, when the end of this voice is
				// read from the finished list.
				Q_Sound::StopStream( inst.voice, 0.0f );
			}
		}
		if ( inst.state == Q_SoundInstance::STATE_WAITING ) {
			Activate( inst );
		}
	}
}

/*
================
Q_SoundInstancePool::OnVoiceFinished

Notes the ended voice for the next update; takes the finished-list lock only.
================
*/
void Q_SoundInstancePool::OnVoiceFinished( uint32_t voice, uintptr_t user ) {
	// This can run on the timer's thread or inside a stream call made with the instances lock
	// held, so it only leaves a note and never touches the record.
	ScopedLock lock( FinishedLock() );
	if ( user == 0 || s_pool.finishedCount >= Q_SOUND_MAX_INSTANCES ) {
		return;
	}
	s_pool.finished[s_pool.finishedCount].instance = reinterpret_cast<Q_SoundInstance *>( user );
	s_pool.finished[s_pool.finishedCount].voice = voice;
	s_pool.finishedCount++;
}

uint32_t Q_SoundInstancePool::GetVoice( uint32_t handle ) {
	ScopedLock			   lock( InstancesLock() );
	const Q_SoundInstance *inst = FindInstance( handle );
	return inst != nullptr ? inst->voice : 0;
}

// The pointer leads into the pool's own table, where records are reset and reused for other
// sounds, so keep the handle rather than the pointer.
Q_SoundInstance *Q_SoundInstancePool::Find( uint32_t handle ) {
	return FindInstance( handle );
}

// Counts voices, not records: virtual and waiting sounds are not in it, and a stopped one is until
// Update reads its end.
uint32_t Q_SoundInstancePool::GetPlayingCount( int32_t definitionIndex ) {
	if ( definitionIndex < 0 || (uint32_t)definitionIndex >= s_pool.playingCounts.size() ) {
		return 0;
	}
	return s_pool.playingCounts[definitionIndex];
}

uint32_t Q_SoundInstancePool::GetInstanceCount() {
	return s_pool.instanceCount;
}

Q_SoundInstance *Q_SoundInstancePool::GetInstances() {
	return s_pool.instances;
}
