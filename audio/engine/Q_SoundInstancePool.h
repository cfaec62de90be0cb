#ifndef AUDIO_ENGINE_Q_SOUNDINSTANCEPOOL_H
#define AUDIO_ENGINE_Q_SOUNDINSTANCEPOOL_H

#include <cstdint>

#include "audio/engine/Q_Sound.h"
#include "base/Q_FileCache.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Q_SoundInstancePool

	The sound effects and speech the game has started and not yet finished,
	one record each, process-wide and static. An instance plays its file
	from the engine's file cache through a streamed voice, limits how many
	instances of one definition play together and asks the positional
	callback every frame for volume, pan and fade. An inaudible positional
	instance gives its voice back and keeps time as a virtual instance; a
	looping one that gets no voice waits and retries every frame.

===============================================================================
*/

inline constexpr uint32_t Q_SOUND_MAX_INSTANCES = 64;

struct Q_SoundInstance {
	enum State_t {
		STATE_FREE = 0,
		STATE_PLAYING = 1,
		STATE_STOPPING = 2,
		STATE_FADING_TO_VIRTUAL = 3,
		STATE_VIRTUAL = 4,
		STATE_WAITING = 5,
	};

	uint32_t		  handle;
	uint32_t		  voice;
	Q_FileCacheHandle cacheEntry;
	uint8_t			  positional;
	int32_t			  state;
	float			  elapsed;
	float			  length;
	uint32_t		  limit;
	int32_t			  definitionIndex;
	float			  fadeIn;
	uint32_t		  startTick;
	uint32_t		  virtualFadeStart;
	uint32_t		  virtualFadeTime;
	Q_SoundParams	  params;
	uint8_t			  fileLocked; // the cache entry holds one lock of ours
};

// In: the request's base volume and pan, fade 0. Out: the volume (0 = inaudible), pan and fade seconds.
typedef void ( *Q_SoundPositionCallback )( Q_SoundInstance *instance, const Q_Vector &listenerPosition,
										   const Q_Vector &listenerFront, const Q_Vector &listenerUp, float &volume,
										   float &pan, float &fade );

class Q_SoundInstancePool {
public:
	static bool Init( uint32_t instanceCount, uint32_t definitionCount, uint32_t cacheBytes,
					  Q_SoundPositionCallback callback );
	static void Kill();
	static bool IsInitialised();

	// The instance handle, or 0 when nothing plays (or the sound's length is 0).
	static uint32_t Start( uint32_t fileIndex, Q_ArchiveHandle archive, const Q_SoundParams &params, uint32_t limit,
						   int32_t definitionIndex, float fadeIn, bool positional );
	static void		Stop( uint32_t handle, float fade );
	static void		StopAll( float fade );
	static bool		IsActive( uint32_t handle );
	static bool		AnyActive();
	static void		PauseAll( float fade );
	static void		ResumeAll( float fade );

	static void SetVolume( uint32_t handle, float volume, float fade, bool setBase );
	static void SetPan( uint32_t handle, float pan );
	static void SetPosition( const Q_Vector &position, uint32_t handle );

	static void	 SetEffectsVolume( float volume, float fade );
	static float GetEffectsVolume();
	static void	 MuteEffects( bool mute, float fade );

	static void SetListenerPosition( const Q_Vector &position );
	static void SetListenerOrientation( const Q_Vector &up, const Q_Vector &front );

	static void Update();

	// The end callback of every voice started for an instance (user: the instance).
	static void OnVoiceFinished( uint32_t voice, uintptr_t user );

	// The instance's voice handle (0 none); the record by handle (tests, the cues).
	static uint32_t			GetVoice( uint32_t handle );
	static Q_SoundInstance *Find( uint32_t handle );
	static uint32_t			GetPlayingCount( int32_t definitionIndex );
	static uint32_t			GetInstanceCount();
	static Q_SoundInstance *GetInstances();
};

#endif
