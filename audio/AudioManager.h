#ifndef AUDIO_AUDIOMANAGER_H
#define AUDIO_AUDIOMANAGER_H

#include <cstdint>
#include <deque>
#include <vector>

#include "audio/engine/Q_Sound.h"
#include "audio/engine/Q_SoundCuePool.h"
#include "audio/engine/Q_SoundInstancePool.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	AudioManager

	The game's one door to sound. Init starts the engine's stack (device,
	streams, sound instances, cues, music player) with the game's fixed
	parameters, the dialogue system, the unit responses and the speech sets,
	then applies the registry's volumes; Shutdown takes it down in reverse.
	Every operation does nothing and returns 0 unless the manager is set up
	and sound is enabled; the "NoSound" option clears enabled before Init,
	which still starts the engine (on the backend without output).

	Presentation only: the simulation never reads what these calls return,
	and every random draw here comes from the sound engine's generator.

	Also holds the unit voice responses, the level's ambient sources and the
	audio section of a saved game (AudioResponses.cpp).

===============================================================================
*/

inline constexpr int32_t  AUDIO_SOUND_DEFINITIONS = 388;
inline constexpr uint32_t AUDIO_MUSIC_THEMES = 31;
inline constexpr uint32_t AUDIO_MUSIC_VARIANTS = 3;
inline constexpr uint32_t AUDIO_MUSIC_ROWS = 50;
inline constexpr uint32_t AUDIO_UNIT_RESPONSES = 764;
inline constexpr int32_t  AUDIO_SPEECH_SETS = 20;
inline constexpr int32_t  AUDIO_RESPONSE_SLOTS = 32;
inline constexpr uint32_t AUDIO_RESPONSE_VARIANTS = 10;
inline constexpr uint32_t AUDIO_NOTICE_QUEUE = 4;
inline constexpr float	  AUDIO_POSITION_FADE = 0.75f;
inline constexpr float	  AUDIO_MUSIC_VARIANT_DELAY = 10.0f;

struct UnitResponse {
	int32_t	 event;
	int32_t	 speechSet;
	float	 volumeLow;
	float	 volumeHigh;
	float	 chance;
	int32_t	 files[AUDIO_RESPONSE_VARIANTS];
	float	 weights[AUDIO_RESPONSE_VARIANTS]; // cumulative, the last one 1.0
	uint32_t variantCount;
};

struct SpeechSet {
	int32_t slot; // response slot, negative for none
	int32_t priority;
};

struct AmbientSource {
	int32_t				  key;
	int32_t				  daySound;
	int32_t				  nightSound;
	uint32_t			  cue; // the cue it last started; kept after that cue ends
	uint8_t				  dayPlaying;
	uint8_t				  nightPlaying;
	uint8_t				  disabled;
	std::vector<Q_Vector> points;
	float				  volume; // negative: the definition's own
	float				  minDistance;
	float				  maxDistance;
};

// The level's source record as the level file gives it.
struct AmbientSourceRecord {
	int32_t	 key;
	uint32_t pointCount;
	int32_t	 daySound;
	int32_t	 nightSound;
	float	 volume;
	float	 minDistance;
	float	 maxDistance;
	float	 heightOffset;
};

class AudioManager {
public:
	AudioManager();

	// ---- life cycle
	bool					  Init();
	void					  Shutdown();
	bool					  IsInitialised() const { return initialised; }
	// Once per drawn frame: instances, cues, music, the automatic variant, the notices.
	void					  Update();
	void					  StopEverything();
	// Runs frames until no music plays and no instance is left.
	void					  FinishPending();
	void					  PauseStreams( float fade );
	void					  ResumeStreams( float fade );
	bool					  AreStreamsPaused() const { return streamsPaused; }
	// Saves and fades out the master volume (mute), or restores it.
	void					  MuteAll( bool mute, float fade );
	bool					  IsMuted() const { return muted; }
	void					  SetSoundEnabled( bool on ) { enabled = on; }
	bool					  IsSoundEnabled() const { return enabled; }
	static ds::IDirectSound8 *GetDirectSound() { return Q_Sound::GetDirectSound(); }
	// The registry's audio values, each applied only when present with the right type and finite.
	void					  LoadSettings();

	// ---- sound definitions (cues)
	uint32_t PlaySound( int32_t definition, float volume, float fadeIn );
	uint32_t PlaySound3D( int32_t definition, const Q_Vector &position, float fadeIn, float volume, float minDistance,
						  float maxDistance );
	uint32_t PlaySoundAlong( int32_t definition, uint32_t pointCount, const Q_Vector *points, float fadeIn, float volume,
							 float minDistance, float maxDistance );
	void	 StopSound( uint32_t cue, float fade );
	void	 PauseSound( uint32_t cue, float fade );
	void	 ResumeSound( uint32_t cue, float fade );
	void	 SetSoundPosition( uint32_t cue, const Q_Vector &position );
	bool	 IsSoundPlaying( uint32_t cue );
	bool	 IsSoundLooping( uint32_t cue );

	// ---- plain files (instances)
	uint32_t PlayEffectFile( int32_t file, int32_t priority, bool loop, float volume, float pan, float fadeIn );
	uint32_t PlaySpeech( int32_t file, int32_t priority, bool loop, float volume, float pan, float fadeIn );
	uint32_t PlaySpeech3D( int32_t file, int32_t priority, bool loop, float volume, const Q_Vector &position,
						   float minDistance, float maxDistance, float fadeIn );
	void	 StopInstance( uint32_t instance, float fade );
	bool	 IsInstanceActive( uint32_t instance );
	bool	 AnySoundActive();
	void	 StopAllSounds( float fade );
	void	 SetInstanceVolume( uint32_t instance, float volume );

	// ---- voices straight from an archive (the dialogue lines; any thread)
	uint32_t PlayStreamFromArchive( uint32_t file, Q_ArchiveHandle archive, int32_t priority, bool loop, float volume,
									Q_StreamEndCallback callback, uintptr_t user );
	void	 StopStream( uint32_t voice, float fade );
	float	 GetArchiveSoundLength( uint32_t file, Q_ArchiveHandle archive );

	// ---- volumes
	void  SetMasterVolume( float volume, float fade );
	float GetMasterVolume();
	void  MuteMaster( bool on );
	void  SetSoundEffectsVolume( float volume, float fade );
	float GetSoundEffectsVolume();
	void  MuteSoundEffects( bool on, float fade );

	// ---- music
	void  StartMusic( float volume, float fade );
	void  StopMusic( float fade );
	void  PauseMusic( float fade );
	void  ResumeMusic( float fade );
	bool  IsMusicPlaying();
	void  SetMusicVariant( int32_t variant, bool immediate );
	void  SetAutoMusicVariant( bool on );
	bool  IsAutoMusicVariant() const { return autoMusicVariant; }
	void  SetMusicVolume( float volume, float fade );
	void  SetMusicVariantVolume( uint32_t variant, float volume );
	void  SetMusicSystemVolume( float volume, float fade );
	float GetMusicSystemVolume();
	void  MuteMusic( bool on, float fade );
	void  ClearMusicPlaylist();
	void  AddToMusicPlaylist( int32_t theme );
	void  SetMusicShuffle( bool on );
	// Battle (2) after ten seconds of four fighting units of the local player, calm (1) after ten without any.
	void  UpdateMusicVariant();

	// ---- notices: one announcer, up to four waiting
	void	 PlayNotice( int32_t file, bool queue );
	void	 UpdateNotices();
	uint32_t GetCurrentNotice() const { return currentNotice; }
	size_t	 GetQueuedNoticeCount() const { return notices.size(); }

	// ---- listener and speech
	void SetListenerPosition( const Q_Vector &position );
	void SetListenerOrientation( const Q_Vector &front, const Q_Vector &up );
	// The camera as listener: at its target, facing the eye-to-target direction along the ground.
	void SetListener( const Q_Vector &eye, const Q_Vector &target );
	// The music still plays (a fade-out the loader waits for).
	bool IsBusy() { return IsMusicPlaying(); }
	void SetSpeechEnabled( bool on ) { speechEnabled = on; }
	bool IsSpeechEnabled() const { return speechEnabled; }

	// ---- unit voice responses
	uint32_t			PlayUnitResponse( int32_t speechSet, int32_t event );
	uint32_t			PlayUnitResponse3D( int32_t speechSet, int32_t event, const Q_Vector &position );
	void				LoadUnitResponses();
	const UnitResponse &GetUnitResponse( uint32_t i ) const { return responses[i]; }
	const SpeechSet	   &GetSpeechSet( int32_t i ) const { return speechSets[i]; }
	uint32_t			GetResponseSlot( int32_t i ) const { return responseSlots[i]; }

	// ---- the level's ambient sources
	void						SetUpLevelAudio();
	// The sources from records and their points (all sources' points one after another).
	void						SetUpAmbientSources( const AmbientSourceRecord *records, uint32_t count, const Q_Vector *points,
													 uint32_t pointCount );
	void						ClearLevelAudio();
	void						PlayAmbientSource( AmbientSource &source, bool day, float fade );
	void						StopAmbientSource( AmbientSource &source, float fade );
	void						EnableAmbientSource( AmbientSource &source, bool enabled, float fade );
	void						SetAmbientSourceEnabled( int32_t key, bool enabled, float fade );
	// The time of day's switch of every source to its day or night sound.
	void						SwitchAmbientSounds( bool day, float fade );
	std::vector<AmbientSource> &GetAmbientSources() { return ambientSources; }

	// ---- the audio section of a saved game
	// Little-endian: the source count, each source's key and disabled byte, then the speech byte.
	void WriteSaveSection( std::vector<uint8_t> &out ) const;
	// The speech byte is read only for a recorded version above 1; false, with nothing changed, on a
	// short section.
	bool ReadSaveSection( const uint8_t *data, uint32_t size, uint32_t version );

	// ---- the engine's callbacks
	static bool GetSoundDefinition( int32_t definitionId, Q_SoundDefinition &definition );
	static void PositionCallback( Q_SoundInstance *instance, const Q_Vector &listenerPosition,
								  const Q_Vector &listenerFront, const Q_Vector &listenerUp, float &volume, float &pan,
								  float &fade );
	// The local player's sight of a point; the fog of war unless replaced (tests).
	static bool ( *pointVisible )( float x, float y );

public:
	bool initialised;
	bool enabled;

private:
	bool	 Active() const { return initialised && enabled; }
	uint32_t PlayResponse( int32_t speechSet, int32_t event, const Q_Vector *position );
	void	 ApplyMusicTable();

	bool					   streamsPaused;
	bool					   muted;
	float					   savedMasterVolume;
	int32_t					   musicTable[AUDIO_MUSIC_THEMES * AUDIO_MUSIC_VARIANTS];
	bool					   autoMusicVariant;
	std::vector<AmbientSource> ambientSources;
	bool					   speechEnabled;
	UnitResponse			   responses[AUDIO_UNIT_RESPONSES];
	SpeechSet				   speechSets[AUDIO_SPEECH_SETS];
	uint32_t				   responseSlots[AUDIO_RESPONSE_SLOTS];
	std::deque<int32_t>		   notices;
	uint32_t				   currentNotice;
};

extern AudioManager g_AudioManager;

// The length in seconds of a sound file in an archive, from its header alone (0 when it cannot be read):
// the same on every machine, whether or not its sound engine runs.
float ReadArchiveSoundLength( uint32_t entry, Q_ArchiveHandle archive );

#endif
