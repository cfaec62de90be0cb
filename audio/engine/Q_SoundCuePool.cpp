/*
 * Keeps a fixed table of cues, each turning a sound definition into one running sound instance at
 * a time. A play call takes a free cue, fills it from the definition callback and starts an
 * instance; Update later notices that the instance has ended and either frees the cue or lets it
 * wait for its next repeat. Two fields tell the states apart: handle 0 is a free cue, and a handle
 * with instance 0 is a cue waiting to repeat. Init has to succeed before anything plays, and the
 * table is shared without a lock.
 */
#include "audio/engine/Q_SoundCuePool.h"

#include <cmath>

#include "audio/engine/Q_SoundInstancePool.h"
#include "platform/win/Clock.h"

namespace {

struct CuePoolState {
	bool					  initialised = false;
	Q_SoundCue				  cues[Q_SOUND_MAX_CUES];
	uint32_t				  cueCount = 0;
	uint32_t				  handleCounter = 0;
	Q_ArchiveHandle			  archive = nullptr;
	Q_SoundDefinitionCallback callback = nullptr;
};

CuePoolState s_cues;

// NaN becomes the lower bound; without the test it would pass through, as every comparison with it
// is false.
float Clamp( float v, float lo, float hi ) {
	return std::isnan( v ) ? lo : ( v < lo ? lo : ( v > hi ? hi : v ) );
}

// Frees the cue by clearing its handle. A running instance is only forgotten here, not stopped.
void ResetCue( Q_SoundCue &cue ) {
	cue.handle = 0;
	cue.instance = 0;
	cue.definitionId = -1;
	cue.archive = nullptr;
	cue.positional = 0;
	cue.repeatStartTick = 0;
	cue.repeatDelay = 0;
	cue.fadeIn = 0.0f;
	Q_SoundCuePool::ResetDefinition( cue.definition );
	cue.params = Q_SoundParams();
}

/*
================
StartCue

Chooses a file and a volume and starts an instance; the cue handle, or 0 when nothing plays.
================
*/
uint32_t StartCue( Q_SoundCue &cue ) {
	// Runs for the first start and for each repeat, so the chance, file and volume are drawn anew
	// each time.
	const int32_t file = Q_SoundCuePool::ChooseFile( cue.definition );
	if ( file < 0 ) {
		return 0;
	}
	// A repeat keeps its handle, so the caller's handle stays valid across pauses. The counter
	// skips 0 when it wraps because 0 marks a free cue.
	if ( cue.handle == 0 ) {
		if ( ++s_cues.handleCounter == 0 ) {
			s_cues.handleCounter = 1;
		}
		cue.handle = s_cues.handleCounter;
	}
	const Q_SoundDefinition &def = cue.definition;
	cue.params.priority = def.priority;
	cue.params.loop = def.loop != 0 ? 1 : 0;
	// Equal bounds take no draw, so a fixed volume leaves the shared generator's sequence alone.
	const float volume =
		def.volumeLow == def.volumeHigh ? def.volumeLow : Q_Sound::GetRandom().GetFloatInRange( def.volumeLow, def.volumeHigh );
	cue.params.volume = volume;
	cue.params.baseVolume = volume;
	cue.instance = Q_SoundInstancePool::Start( (uint32_t)file, cue.archive, cue.params, def.limit, cue.definitionId,
											   cue.fadeIn, cue.positional != 0 );
	return cue.instance != 0 ? cue.handle : 0;
}

/*
================
PlayCue

The common part of the play calls: a free cue, its definition, the caller's request fields, the start.
================
*/
uint32_t PlayCue( int32_t definitionId, float volume, float fadeIn, bool positional, const Q_Vector *position,
				  uint32_t pointCount, const Q_Vector *points, float minDistance, float maxDistance ) {
	if ( !s_cues.initialised || s_cues.callback == nullptr ) {
		return 0;
	}
	// The search comes before the callback, so a full table never asks for a definition.
	Q_SoundCue *cue = nullptr;
	for ( uint32_t i = 0; i < s_cues.cueCount && cue == nullptr; i++ ) {
		if ( s_cues.cues[i].handle == 0 ) {
			cue = &s_cues.cues[i];
		}
	}
	if ( cue == nullptr ) {
		return 0;
	}
	// Filled in a local copy so that a refused definition leaves the cue free and untouched.
	Q_SoundDefinition def;
	Q_SoundCuePool::ResetDefinition( def );
	if ( !s_cues.callback( definitionId, def ) ) {
		return 0;
	}
	// Definition values are brought into range here, once, and later code relies on it. A NaN
	// chance becomes 0 and never plays.
	def.chance = Clamp( def.chance, 0.0f, 1.0f );
	def.volumeLow = Clamp( def.volumeLow, 0.0f, 1.0f );
	def.volumeHigh = Clamp( def.volumeHigh, 0.0f, 1.0f );
	def.repeatDelayLow = Clamp( def.repeatDelayLow, 0.0f, 3600.0f );
	def.repeatDelayHigh = Clamp( def.repeatDelayHigh, 0.0f, 3600.0f );
	// A negative or NaN volume keeps the definition's range. A volume of 1.5 sets both bounds to
	// 1, which also avoids the draw in StartCue.
	if ( volume >= 0.0f ) {
		def.volumeLow = Clamp( volume, 0.0f, 1.0f );
		def.volumeHigh = def.volumeLow;
	}
	cue->definitionId = definitionId;
	cue->archive = s_cues.archive;
	cue->definition = def;
	cue->fadeIn = std::isnan( fadeIn ) || fadeIn < 0.0f ? 0.0f : fadeIn;
	cue->positional = positional ? 1 : 0;
	cue->params = Q_SoundParams();
	if ( position != nullptr ) {
		cue->params.position = *position;
	}
	// Only the pointer is stored, and repeats use it again long after this call returns.
	if ( points != nullptr ) {
		cue->params.sourcePointCount = pointCount;
		cue->params.sourcePoints = points;
	}
	if ( positional ) {
		cue->params.minDistance = minDistance;
		cue->params.maxDistance = maxDistance;
	}
	const uint32_t handle = StartCue( *cue );
	// StartCue may have given out a handle before the instance was refused; the reset makes the
	// slot free again.
	if ( handle == 0 ) {
		ResetCue( *cue );
	}
	return handle;
}

} // namespace

// Starting values for a callback that sets only some fields. The volume range starts at 0, so the
// sound is silent unless the callback or the caller sets a volume.
void Q_SoundCuePool::ResetDefinition( Q_SoundDefinition &def ) {
	for ( int32_t &f : def.files ) {
		f = -1;
	}
	def.chance = 1.0f;
	def.volumeLow = 0.0f;
	def.volumeHigh = 0.0f;
	def.loop = 0;
	def.priority = 0;
	def.repeat = 0;
	def.repeatDelayLow = 0.0f;
	def.repeatDelayHigh = 0.0f;
	def.limit = 0xffffffffu;
}

bool Q_SoundCuePool::Init( uint32_t count, Q_ArchiveHandle archive, Q_SoundDefinitionCallback callback ) {
	// A second Init without Kill between them is refused and leaves the running table as it is.
	if ( s_cues.initialised || count == 0 || count > Q_SOUND_MAX_CUES ) {
		return false;
	}
	for ( Q_SoundCue &cue : s_cues.cues ) {
		ResetCue( cue );
	}
	s_cues.cueCount = count;
	s_cues.handleCounter = 0;
	s_cues.archive = archive;
	s_cues.callback = callback;
	s_cues.initialised = true;
	return true;
}

void Q_SoundCuePool::Kill() {
	for ( Q_SoundCue &cue : s_cues.cues ) {
		ResetCue( cue );
	}
	s_cues.cueCount = 0;
	s_cues.archive = nullptr;
	s_cues.callback = nullptr;
	s_cues.initialised = false;
}

bool Q_SoundCuePool::IsInitialised() {
	return s_cues.initialised;
}

uint32_t Q_SoundCuePool::Play( int32_t definitionId, float volume, float fadeIn ) {
	return PlayCue( definitionId, volume, fadeIn, false, nullptr, 0, nullptr, 0.0f, 0.0f );
}

uint32_t Q_SoundCuePool::PlayAt( int32_t definitionId, float volume, float fadeIn, const Q_Vector &position,
								 float minDistance, float maxDistance ) {
	return PlayCue( definitionId, volume, fadeIn, true, &position, 0, nullptr, minDistance, maxDistance );
}

uint32_t Q_SoundCuePool::PlayAlong( int32_t definitionId, float volume, float fadeIn, uint32_t pointCount,
									const Q_Vector *points, float minDistance, float maxDistance ) {
	if ( points == nullptr ) {
		pointCount = 0;
	}
	return PlayCue( definitionId, volume, fadeIn, true, nullptr, pointCount, points, minDistance, maxDistance );
}

/*
================
Q_SoundCuePool::ChooseFile

The chance roll, then one of the used slots (in slot order) by a draw in [0, count).
================
*/
int32_t Q_SoundCuePool::ChooseFile( const Q_SoundDefinition &def ) {
	Q_Random &random = Q_Sound::GetRandom();
	// A chance of 1 or more, or of 0 or less, is settled without a draw. With 0.25 the sound plays
	// when the draw is at most 0.25.
	if ( def.chance < 1.0f ) {
		if ( def.chance <= 0.0f || random.GetFloatInRange( 0.0f, 1.0f ) > def.chance ) {
			return -1;
		}
	}
	int32_t	 files[Q_SOUND_DEFINITION_FILES];
	uint32_t count = 0;
	// Used slots are packed together so that gaps don't affect the odds: 7, -1, 9 and the rest
	// empty gives 7 and 9 with a count of 2. The value returned is the slot's content, not its
	// index.
	for ( int32_t f : def.files ) {
		if ( f != -1 ) {
			files[count++] = f;
		}
	}
	if ( count == 0 ) {
		return -1;
	}
	return files[random.GetInt( count )];
}

Q_SoundCue *Q_SoundCuePool::Find( uint32_t handle ) {
	// Free cues carry handle 0, so searching for 0 would match one of them.
	if ( !s_cues.initialised || handle == 0 ) {
		return nullptr;
	}
	for ( uint32_t i = 0; i < s_cues.cueCount; i++ ) {
		if ( s_cues.cues[i].handle == handle ) {
			return &s_cues.cues[i];
		}
	}
	return nullptr;
}

/*
================
Q_SoundCuePool::Stop

Stops the instance and ends the repeats; Update frees the cue once the instance is gone.
================
*/
void Q_SoundCuePool::Stop( uint32_t handle, float fade ) {
	Q_SoundCue *cue = Find( handle );
	if ( cue != nullptr ) {
		Q_SoundInstancePool::Stop( cue->instance, fade );
		// This also ends a cue that is waiting between repeats, since Update checks the field in
		// that state too.
		cue->definition.repeat = 0;
	}
}

// Goes from cue to instance to voice, and does nothing without a voice. A repeat delay already
// running is not held up, as Update measures it by the clock.
void Q_SoundCuePool::Pause( uint32_t handle, float fade ) {
	Q_SoundCue *cue = Find( handle );
	if ( cue != nullptr ) {
		const uint32_t voice = Q_SoundInstancePool::GetVoice( cue->instance );
		if ( voice != 0 ) {
			Q_Sound::PauseStream( voice, fade );
		}
	}
}

void Q_SoundCuePool::Resume( uint32_t handle, float fade ) {
	Q_SoundCue *cue = Find( handle );
	if ( cue != nullptr ) {
		const uint32_t voice = Q_SoundInstancePool::GetVoice( cue->instance );
		if ( voice != 0 ) {
			Q_Sound::ResumeStream( voice, fade );
		}
	}
}

void Q_SoundCuePool::SetPosition( uint32_t handle, const Q_Vector &position ) {
	Q_SoundCue *cue = Find( handle );
	if ( cue != nullptr ) {
		Q_SoundInstancePool::SetPosition( position, cue->instance );
	}
}

bool Q_SoundCuePool::IsPlaying( uint32_t handle ) {
	const Q_SoundCue *cue = Find( handle );
	return cue != nullptr && Q_SoundInstancePool::IsActive( cue->instance );
}

bool Q_SoundCuePool::IsLooping( uint32_t handle ) {
	const Q_SoundCue *cue = Find( handle );
	return cue != nullptr && cue->definition.loop != 0;
}

/*
================
Q_SoundCuePool::Update

Cues whose instance ended either pause for a drawn delay (repeating) or are freed; a pausing cue
starts again once its delay has passed, and one that no longer repeats (stopped between repeats) is freed.
================
*/
void Q_SoundCuePool::Update() {
	if ( !s_cues.initialised ) {
		return;
	}
	const uint32_t now = win::GetTickCount();
	for ( uint32_t i = 0; i < s_cues.cueCount; i++ ) {
		Q_SoundCue &cue = s_cues.cues[i];
		if ( cue.handle == 0 ) {
			continue;
		}
		if ( cue.instance != 0 ) {
			// If the instance pool has been shut down, the instance counts as ended.
			if ( Q_SoundInstancePool::IsInitialised() && Q_SoundInstancePool::IsActive( cue.instance ) ) {
				continue;
			}
			if ( cue.definition.repeat == 0 ) {
				ResetCue( cue );
				continue;
			}
			// Instance 0 with the handle kept puts the cue into its waiting state.
			cue.instance = 0;
			cue.repeatStartTick = now;
			const float delay = Q_Sound::GetRandom().GetFloatInRange( cue.definition.repeatDelayLow,
																	  cue.definition.repeatDelayHigh );
			// Seconds to milliseconds: 1.5 becomes 1500. The 3600-second limit set in PlayCue
			// keeps the result at 3600000 or less.
			cue.repeatDelay = (uint32_t)std::lround( delay * 1000.0f );
			continue;
		}
		// The unsigned difference stays right when the tick counter wraps: from 0xffffff00 to
		// 0x100 is 512 ms.
		if ( cue.definition.repeat == 0 ) {
			ResetCue( cue );
		} else if ( now - cue.repeatStartTick > cue.repeatDelay ) {
			// If nothing starts, the instance stays 0 and the start tick is unchanged, so the next
			// Update tries again.
			StartCue( cue );
		}
	}
}
