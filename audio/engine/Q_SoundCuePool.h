#ifndef AUDIO_ENGINE_Q_SOUNDCUEPOOL_H
#define AUDIO_ENGINE_Q_SOUNDCUEPOOL_H

#include <cstdint>

#include "audio/engine/Q_Sound.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Q_SoundCuePool

	Plays sound definitions rather than files, process-wide and static: a
	cue asks the game's callback for its definition, picks one of its files
	and a volume with the sound generator, and plays it through one sound
	instance at a time; a repeating definition starts a fresh instance after
	each random pause until the cue is stopped. Main thread only.

===============================================================================
*/

inline constexpr uint32_t Q_SOUND_MAX_CUES = 64;
inline constexpr uint32_t Q_SOUND_DEFINITION_FILES = 10;

struct Q_SoundDefinition {
	int32_t	 files[Q_SOUND_DEFINITION_FILES]; // -1: empty slot
	float	 chance;
	float	 volumeLow;
	float	 volumeHigh;
	uint32_t loop;
	int32_t	 priority;
	uint32_t repeat;
	float	 repeatDelayLow;
	float	 repeatDelayHigh;
	uint32_t limit;
};

struct Q_SoundCue {
	uint32_t		  handle;
	uint32_t		  instance;
	int32_t			  definitionId;
	Q_ArchiveHandle	  archive;
	uint32_t		  positional;
	uint32_t		  repeatStartTick;
	uint32_t		  repeatDelay;
	float			  fadeIn;
	Q_SoundDefinition definition;
	Q_SoundParams	  params;
};

// Fills the definition of the id; false when there is none.
typedef bool ( *Q_SoundDefinitionCallback )( int32_t definitionId, Q_SoundDefinition &definition );

class Q_SoundCuePool {
public:
	static bool Init( uint32_t count, Q_ArchiveHandle archive, Q_SoundDefinitionCallback callback );
	static void Kill();
	static bool IsInitialised();

	// A volume of 0 or more replaces the definition's range; the cue handle, or 0 when nothing plays.
	static uint32_t Play( int32_t definitionId, float volume, float fadeIn );
	static uint32_t PlayAt( int32_t definitionId, float volume, float fadeIn, const Q_Vector &position,
							float minDistance, float maxDistance );
	// The caller keeps the points alive while the cue lives.
	static uint32_t PlayAlong( int32_t definitionId, float volume, float fadeIn, uint32_t pointCount,
							   const Q_Vector *points, float minDistance, float maxDistance );

	static void Stop( uint32_t handle, float fade );
	static void Pause( uint32_t handle, float fade );
	static void Resume( uint32_t handle, float fade );
	static void SetPosition( uint32_t handle, const Q_Vector &position );
	static bool IsPlaying( uint32_t handle );
	static bool IsLooping( uint32_t handle );

	// Once per frame, after the instance pool's update.
	static void Update();

	// The file slot chosen for the definition with the sound generator; -1 for no sound.
	static int32_t	   ChooseFile( const Q_SoundDefinition &definition );
	static Q_SoundCue *Find( uint32_t handle );
	static void		   ResetDefinition( Q_SoundDefinition &definition );
};

#endif
