/*
 * Forwards the game's requests for sounds, speech and music to the sound engine, and gives the
 * engine the game data it asks for. Definition sounds go through the cue pool, single files
 * through the instance pool, music through the music player, and archive streams straight to
 * Q_Sound. Nearly all entry points do nothing, or return 0 or false, unless Active() holds. Init
 * builds the layers from the bottom up and Shutdown takes them down in reverse. Update must run
 * regularly: it advances the pools, picks the music variant and starts queued notices. The engine
 * calls back into GetSoundDefinition and PositionCallback.
 */
#include "audio/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "app/ApplicationObject.h"
#include "app/ResourceArchives.h"
#include "audio/DialogueSystem.h"
#include "audio/engine/Q_MusicPlayer.h"
#include "audio/engine/Q_SoundDecoder.h"
#include "base/Q_Registry.h"
#include "base/Q_String.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/Thread.h"
#include "database/DatLoader.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

AudioManager g_AudioManager;

namespace {

constexpr int32_t  TABLE_MUSIC = 8;
constexpr int32_t  TABLE_SOUND_DEFINITIONS = 30;
// GROUP_FLAGS and GROUP_SIZES run in parallel: entry 0 of both describes the mono group, entry 1
// the stereo group. Their length has to match the groupCount set in Init.
constexpr uint32_t GROUP_FLAGS[2] = { Q_SOUND_MONO | Q_SOUND_44KHZ | Q_SOUND_16BIT,
									  Q_SOUND_STEREO | Q_SOUND_44KHZ | Q_SOUND_16BIT };
constexpr uint32_t GROUP_SIZES[2] = { 16, 8 };
constexpr uint32_t INSTANCE_COUNT = 64;
constexpr uint32_t CUE_COUNT = 64;
constexpr uint32_t FILE_CACHE_BYTES = 4194304;
constexpr int32_t  NOTICE_PRIORITY = 75;

Q_ArchiveHandle Archive( resourceArchive_t which ) {
	return g_ResourceArchives[which];
}

// NaN fails both comparisons and comes back unchanged, so a caller with unchecked data has to test
// for it first.
float Clamp01( float v ) {
	return v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v );
}

bool DefaultPointVisible( float x, float y ) {
	return g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), x, y );
}

// The closest point to p on the segment a-b.
Q_Vector ClosestOnSegment( const Q_Vector &a, const Q_Vector &b, const Q_Vector &p ) {
	const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
	const float lengthSquared = dx * dx + dy * dy + dz * dz;
	// Written as a negated test so that NaN is caught along with a segment of zero length; the
	// division below then always has a positive divisor.
	if ( !( lengthSquared > 0.0f ) ) {
		return a;
	}
	// t is the position along the segment, from 0 at a to 1 at b. With a = (0,0,0), b = (10,0,0)
	// and p = (4,3,0) it is 40 / 100 = 0.4, giving (4,0,0). For p = (-5,0,0) it is -0.5, which is
	// clamped to 0 and gives a.
	float t = ( ( p.x - a.x ) * dx + ( p.y - a.y ) * dy + ( p.z - a.z ) * dz ) / lengthSquared;
	t = t < 0.0f ? 0.0f : ( t > 1.0f ? 1.0f : t );
	return Q_Vector( a.x + t * dx, a.y + t * dy, a.z + t * dz );
}

float Distance( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
	return std::sqrt( dx * dx + dy * dy + dz * dz );
}

// A registry volume: a 4-byte value whose bits are a finite float.
bool ReadVolume( const char *name, float &out ) {
	float v = 0.0f;
	// On failure out keeps its old value, and infinite or NaN volumes from the registry never
	// reach the engine.
	if ( !Q_Registry::ReadFloat( Q_String( name ), v ) || !std::isfinite( v ) ) {
		return false;
	}
	out = v;
	return true;
}

bool ReadSwitch( const char *name, bool &out ) {
	int32_t v = 0;
	if ( !Q_Registry::ReadInt( Q_String( name ), v ) ) {
		return false;
	}
	out = v != 0;
	return true;
}

} // namespace

// A replaceable test for whether the local player sees a point. PositionCallback treats a null
// pointer as everything being visible.
bool ( *AudioManager::pointVisible )( float x, float y ) = DefaultPointVisible;

/*
================
ReadArchiveSoundLength

Opens the entry as a wave, then as Ogg Vorbis, reading its header only.
================
*/
float ReadArchiveSoundLength( uint32_t entry, Q_ArchiveHandle archive ) {
	if ( archive == nullptr ) {
		return 0.0f;
	}
	Q_SoundDecoder decoder;
	// The second open is tried only when the first one fails, so at most one format is open when
	// the length is read.
	if ( decoder.OpenFromArchive( Q_SoundDecoder::KIND_WAVE, entry, archive, nullptr ) ||
		 decoder.OpenFromArchive( Q_SoundDecoder::KIND_OGG, entry, archive, nullptr ) ) {
		const float length = decoder.GetLength();
		decoder.Close();
		// A result of 0 stands for every failure: no archive, an entry in neither format, or a
		// length that is not a positive finite number.
		return std::isfinite( length ) && length > 0.0f ? length : 0.0f;
	}
	return 0.0f;
}

AudioManager::AudioManager()
	: initialised( false ), enabled( true ), streamsPaused( false ), muted( false ), savedMasterVolume( 1.0f ),
	  musicTable(), autoMusicVariant( true ), speechEnabled( true ), responses(), speechSets(), responseSlots(),
	  currentNotice( 0 ) {}

/*
================
AudioManager::Init
================
*/
bool AudioManager::Init() {
	// A repeated call succeeds without touching the running engine. After a failure initialised is
	// still false, so Init can be called again.
	if ( initialised ) {
		return true;
	}
	// "NoSound" still starts the engine, on the backend without output.
	if ( !enabled ) {
		ds::SetDefaultBackend( ds::BACKEND_NULL );
	}
	Q_SoundInitParams params = {};
	params.window = g_ApplicationObject.window;
	params.timerPeriod = 40;
	params.timerResolution = 5;
	params.groupCount = 2;
	params.groupFlags = GROUP_FLAGS;
	params.groupSizes = GROUP_SIZES;
	params.globalFocus = 0;
	if ( !Q_Sound::Init( params ) ) {
		return false;
	}
	if ( !Q_Sound::StartStreams( params ) ) {
		// Q_Sound is already up at this point and is taken down again, so a failed Init leaves
		// nothing running.
		Q_Sound::Kill();
		return false;
	}
	// The instance pool gets PositionCallback and the cue pool gets GetSoundDefinition, so from
	// here on the engine can call back into this class.
	Q_SoundInstancePool::Init( INSTANCE_COUNT, AUDIO_SOUND_DEFINITIONS, FILE_CACHE_BYTES, PositionCallback );
	Q_SoundCuePool::Init( CUE_COUNT, Archive( ARCHIVE_SOUND_EFFECTS ), GetSoundDefinition );

	// The table has to be filled before the music player receives it.
	ApplyMusicTable();
	Q_MusicPlayer::Init( AUDIO_MUSIC_VARIANTS, AUDIO_MUSIC_THEMES, musicTable, Archive( ARCHIVE_MUSIC ) );

	g_DialogueSystem.Reset();
	LoadUnitResponses();

	// The flags are set before LoadSettings and SetMusicVariant because the setters those use are
	// gated by Active().
	initialised = true;
	streamsPaused = false;
	muted = false;
	notices.clear();
	currentNotice = 0;
	LoadSettings();
	SetMusicVariant( 1, true );
	return true;
}

void AudioManager::ApplyMusicTable() {
	// An entry holds a row number of the music table, and -1 marks a theme and variant without a
	// row. Zero would not do, since it names the first row.
	std::fill( std::begin( musicTable ), std::end( musicTable ), -1 );
	for ( uint32_t r = 0; r < AUDIO_MUSIC_ROWS; r++ ) {
		const TwoValueNameThreeValueRecord *row = DbRowChecked<TwoValueNameThreeValueRecord>( TABLE_MUSIC, (int32_t)r );
		// Rows that are absent or out of range are skipped, which keeps the index below inside the
		// array.
		if ( row == nullptr || row->value1 < 0 || row->value1 >= (int32_t)AUDIO_MUSIC_THEMES || row->value2 < 0 ||
			 row->value2 >= (int32_t)AUDIO_MUSIC_VARIANTS ) {
			continue;
		}
		// Themes are the outer index: theme 2, variant 1 lands at 2 * AUDIO_MUSIC_VARIANTS + 1.
		// When two rows name the same pair, the later one wins.
		musicTable[row->value1 * AUDIO_MUSIC_VARIANTS + row->value2] = (int32_t)r;
	}
}

/*
================
AudioManager::LoadSettings

A mute before its volume keeps the volume as the saved one, so unmuting restores it.
================
*/
void AudioManager::LoadSettings() {
	// A setting missing from the registry makes no call at all, so the engine keeps the value it
	// has.
	bool  on = false;
	float v = 0.0f;
	if ( ReadSwitch( "MasterMute", on ) ) {
		MuteMaster( on );
	}
	if ( ReadVolume( "MasterVolume", v ) ) {
		SetMasterVolume( v, 0.0f );
	}
	if ( ReadSwitch( "SFXMute", on ) ) {
		MuteSoundEffects( on, 0.0f );
	}
	if ( ReadVolume( "SFXVolume", v ) ) {
		SetSoundEffectsVolume( v, 0.0f );
	}
	if ( ReadSwitch( "MusicMute", on ) ) {
		MuteMusic( on, 0.0f );
	}
	if ( ReadVolume( "MusicVolume", v ) ) {
		SetMusicSystemVolume( v, 0.0f );
	}
}

/*
================
AudioManager::Shutdown
================
*/
void AudioManager::Shutdown() {
	if ( !initialised ) {
		return;
	}
	// The users of the engine go first and the engine last, in the reverse of Init's order.
	// initialised is cleared only after that, so the calls above still find the manager
	// initialised.
	ClearLevelAudio();
	g_DialogueSystem.Shutdown();
	Q_MusicPlayer::Kill();
	Q_SoundCuePool::Kill();
	Q_SoundInstancePool::Kill();
	Q_Sound::StopStreams();
	Q_Sound::Kill();
	notices.clear();
	currentNotice = 0;
	std::fill( std::begin( responseSlots ), std::end( responseSlots ), 0u );
	initialised = false;
	streamsPaused = false;
	muted = false;
}

/*
================
AudioManager::Update
================
*/
void AudioManager::Update() {
	if ( !Active() ) {
		return;
	}
	// The pools are advanced before UpdateNotices, so that a notice which has just ended is
	// collected before the queue looks at it.
	Q_SoundInstancePool::Update();
	Q_SoundCuePool::Update();
	Q_MusicPlayer::Update();
	UpdateMusicVariant();
	UpdateNotices();
}

void AudioManager::StopEverything() {
	// The pause flag is dropped even when the manager is not active.
	streamsPaused = false;
	if ( !Active() ) {
		return;
	}
	StopMusic( 1.0f );
	StopAllSounds( 1.0f );
}

void AudioManager::FinishPending() {
	if ( !Active() ) {
		return;
	}
	// The voices end on the stream timer's thread; a frame only collects what ended. A voice that never
	// ends (a stalled device) holds the exit up for three seconds at most.
	for ( int i = 0; i < 300 && ( Q_MusicPlayer::IsPlaying() || Q_SoundInstancePool::AnyActive() ); i++ ) {
		// Update also starts queued notices, so those are played out too as long as the time limit
		// allows.
		Update();
		win::Sleep( 10 );
	}
}

void AudioManager::PauseStreams( float fade ) {
	// The flag records the request even when there is no active engine to pause.
	streamsPaused = true;
	if ( Active() ) {
		Q_SoundInstancePool::PauseAll( fade );
	}
}

void AudioManager::ResumeStreams( float fade ) {
	streamsPaused = false;
	if ( Active() ) {
		Q_SoundInstancePool::ResumeAll( fade );
	}
}

void AudioManager::MuteAll( bool mute, float fade ) {
	// Repeating the current state must do nothing. With a volume of 0.8 the first mute saves 0.8;
	// a second one would read back the muted volume and lose the value to restore.
	if ( mute == muted ) {
		return;
	}
	muted = mute;
	if ( !Active() ) {
		return;
	}
	if ( mute ) {
		savedMasterVolume = Q_Sound::GetMasterVolume();
		Q_Sound::SetMasterVolume( 0.0f, fade );
	} else {
		Q_Sound::SetMasterVolume( savedMasterVolume, fade );
	}
}

// ---------------------------------------------------------------- cues

uint32_t AudioManager::PlaySound( int32_t definition, float volume, float fadeIn ) {
	// A result of 0 means that no cue was started; the other play methods use 0 in the same way.
	if ( !Active() || definition < 0 || definition >= AUDIO_SOUND_DEFINITIONS ) {
		return 0;
	}
	return Q_SoundCuePool::Play( definition, volume, fadeIn );
}

uint32_t AudioManager::PlaySound3D( int32_t definition, const Q_Vector &position, float fadeIn, float volume,
									float minDistance, float maxDistance ) {
	if ( !Active() || definition < 0 || definition >= AUDIO_SOUND_DEFINITIONS ) {
		return 0;
	}
	return Q_SoundCuePool::PlayAt( definition, volume, fadeIn, position, minDistance, maxDistance );
}

uint32_t AudioManager::PlaySoundAlong( int32_t definition, uint32_t pointCount, const Q_Vector *points, float fadeIn,
									   float volume, float minDistance, float maxDistance ) {
	// A null pointer is accepted only together with a count of 0.
	if ( !Active() || definition < 0 || definition >= AUDIO_SOUND_DEFINITIONS || ( pointCount > 0 && points == nullptr ) ) {
		return 0;
	}
	return Q_SoundCuePool::PlayAlong( definition, volume, fadeIn, pointCount, points, minDistance, maxDistance );
}

void AudioManager::StopSound( uint32_t cue, float fade ) {
	if ( Active() ) {
		Q_SoundCuePool::Stop( cue, fade );
	}
}

void AudioManager::PauseSound( uint32_t cue, float fade ) {
	if ( Active() ) {
		Q_SoundCuePool::Pause( cue, fade );
	}
}

void AudioManager::ResumeSound( uint32_t cue, float fade ) {
	if ( Active() ) {
		Q_SoundCuePool::Resume( cue, fade );
	}
}

void AudioManager::SetSoundPosition( uint32_t cue, const Q_Vector &position ) {
	if ( Active() ) {
		Q_SoundCuePool::SetPosition( cue, position );
	}
}

bool AudioManager::IsSoundPlaying( uint32_t cue ) {
	return Active() && Q_SoundCuePool::IsPlaying( cue );
}

bool AudioManager::IsSoundLooping( uint32_t cue ) {
	return Active() && Q_SoundCuePool::IsLooping( cue );
}

// ---------------------------------------------------------------- instances

namespace {

Q_SoundParams FileRequest( int32_t priority, bool loop, float volume, float pan ) {
	Q_SoundParams p;
	p.priority = priority;
	p.loop = loop ? 1 : 0;
	p.volume = volume;
	// baseVolume keeps the requested volume, because PositionCallback works out a new volume from
	// it each time. Scaling the last result instead would make a sound fade further with every
	// update.
	p.baseVolume = volume;
	p.pan = pan;
	return p;
}

} // namespace

uint32_t AudioManager::PlayEffectFile( int32_t file, int32_t priority, bool loop, float volume, float pan, float fadeIn ) {
	if ( !Active() || file < 0 ) {
		return 0;
	}
	return Q_SoundInstancePool::Start( (uint32_t)file, Archive( ARCHIVE_SOUND_EFFECTS ),
									   FileRequest( priority, loop, volume, pan ), 0, -1, fadeIn, false );
}

uint32_t AudioManager::PlaySpeech( int32_t file, int32_t priority, bool loop, float volume, float pan, float fadeIn ) {
	// Switching speech off blocks new speech here and in PlaySpeech3D only. PlayNotice starts its
	// files from the same archive without this test.
	if ( !Active() || !speechEnabled || file < 0 ) {
		return 0;
	}
	return Q_SoundInstancePool::Start( (uint32_t)file, Archive( ARCHIVE_SPEECH_FX ),
									   FileRequest( priority, loop, volume, pan ), 0, -1, fadeIn, false );
}

uint32_t AudioManager::PlaySpeech3D( int32_t file, int32_t priority, bool loop, float volume, const Q_Vector &position,
									 float minDistance, float maxDistance, float fadeIn ) {
	if ( !Active() || !speechEnabled || file < 0 ) {
		return 0;
	}
	Q_SoundParams p = FileRequest( priority, loop, volume, 0.0f );
	p.position = position;
	p.minDistance = minDistance;
	p.maxDistance = maxDistance;
	// The last argument is true here and false for the flat sounds, as this is the request that
	// carries a position and a distance range.
	return Q_SoundInstancePool::Start( (uint32_t)file, Archive( ARCHIVE_SPEECH_FX ), p, 0, -1, fadeIn, true );
}

void AudioManager::StopInstance( uint32_t instance, float fade ) {
	if ( Active() ) {
		Q_SoundInstancePool::Stop( instance, fade );
	}
}

bool AudioManager::IsInstanceActive( uint32_t instance ) {
	return Active() && Q_SoundInstancePool::IsActive( instance );
}

bool AudioManager::AnySoundActive() {
	return Active() && Q_SoundInstancePool::AnyActive();
}

void AudioManager::StopAllSounds( float fade ) {
	if ( Active() ) {
		Q_SoundInstancePool::StopAll( fade );
	}
}

void AudioManager::SetInstanceVolume( uint32_t instance, float volume ) {
	if ( Active() ) {
		Q_SoundInstancePool::SetVolume( instance, volume, 0.0f, true );
	}
}

// ---------------------------------------------------------------- voices from archives

uint32_t AudioManager::PlayStreamFromArchive( uint32_t file, Q_ArchiveHandle archive, int32_t priority, bool loop,
											  float volume, Q_StreamEndCallback callback, uintptr_t user ) {
	if ( !Active() ) {
		return 0;
	}
	Q_SoundParams p = FileRequest( priority, loop, volume, 0.0f );
	// This voice belongs to Q_Sound and not to the instance pool. Stop it with StopStream;
	// StopInstance, StopAllSounds and AnySoundActive ask the pool instead.
	return Q_Sound::PlayStreamFromArchive( p, file, archive, callback, user, 0.0f, 0.0f );
}

void AudioManager::StopStream( uint32_t voice, float fade ) {
	// Voice 0 is what PlayStreamFromArchive returns when inactive, so a caller can pass its stored
	// value on without a test.
	if ( Active() && voice != 0 ) {
		Q_Sound::StopStream( voice, fade );
	}
}

float AudioManager::GetArchiveSoundLength( uint32_t file, Q_ArchiveHandle archive ) {
	// Needs initialised rather than Active(), since it only reads a file header and starts no
	// voice.
	return initialised ? ReadArchiveSoundLength( file, archive ) : 0.0f;
}

// ---------------------------------------------------------------- volumes

void AudioManager::SetMasterVolume( float volume, float fade ) {
	if ( Active() ) {
		Q_Sound::SetMasterVolume( volume, fade );
	}
}

float AudioManager::GetMasterVolume() {
	// An inactive manager reports 0, which looks the same as a volume turned fully down. Do not
	// store this value as the user's setting without knowing that sound is active.
	return Active() ? Q_Sound::GetMasterVolume() : 0.0f;
}

void AudioManager::MuteMaster( bool on ) {
	if ( Active() ) {
		Q_Sound::MuteMaster( on );
	}
}

void AudioManager::SetSoundEffectsVolume( float volume, float fade ) {
	if ( Active() ) {
		Q_SoundInstancePool::SetEffectsVolume( volume, fade );
	}
}

float AudioManager::GetSoundEffectsVolume() {
	return Active() ? Q_SoundInstancePool::GetEffectsVolume() : 0.0f;
}

void AudioManager::MuteSoundEffects( bool on, float fade ) {
	if ( Active() ) {
		Q_SoundInstancePool::MuteEffects( on, fade );
	}
}

// ---------------------------------------------------------------- music

void AudioManager::StartMusic( float volume, float fade ) {
	if ( Active() ) {
		Q_MusicPlayer::Start( volume, fade );
	}
}

void AudioManager::StopMusic( float fade ) {
	if ( Active() ) {
		Q_MusicPlayer::Stop( fade );
	}
}

void AudioManager::PauseMusic( float fade ) {
	if ( Active() ) {
		Q_MusicPlayer::Pause( fade );
	}
}

void AudioManager::ResumeMusic( float fade ) {
	if ( Active() ) {
		Q_MusicPlayer::Resume( fade );
	}
}

bool AudioManager::IsMusicPlaying() {
	return Active() && Q_MusicPlayer::IsPlaying();
}

void AudioManager::SetMusicVariant( int32_t variant, bool immediate ) {
	if ( Active() ) {
		// An immediate change passes a delay of 0; the automatic choice in UpdateMusicVariant uses
		// the longer one, so short fights do not switch the music at once.
		Q_MusicPlayer::SetVariant( variant, immediate ? 0.0f : AUDIO_MUSIC_VARIANT_DELAY );
	}
}

void AudioManager::SetAutoMusicVariant( bool on ) {
	// Tests enabled and not Active(), so that the choice can also be made before Init.
	if ( enabled ) {
		autoMusicVariant = on;
	}
}

void AudioManager::SetMusicVolume( float volume, float fade ) {
	if ( Active() ) {
		Q_MusicPlayer::SetVolume( volume, fade );
	}
}

void AudioManager::SetMusicVariantVolume( uint32_t variant, float volume ) {
	if ( Active() ) {
		Q_MusicPlayer::SetVariantVolume( variant, volume );
	}
}

void AudioManager::SetMusicSystemVolume( float volume, float fade ) {
	if ( Active() ) {
		Q_MusicPlayer::SetSystemVolume( volume, fade );
	}
}

float AudioManager::GetMusicSystemVolume() {
	return Active() ? Q_MusicPlayer::GetSystemVolume() : 0.0f;
}

void AudioManager::MuteMusic( bool on, float fade ) {
	if ( Active() ) {
		Q_MusicPlayer::Mute( on, fade );
	}
}

void AudioManager::ClearMusicPlaylist() {
	if ( Active() ) {
		Q_MusicPlayer::ClearPlaylist();
	}
}

void AudioManager::AddToMusicPlaylist( int32_t theme ) {
	if ( Active() ) {
		Q_MusicPlayer::AddToPlaylist( theme );
	}
}

void AudioManager::SetMusicShuffle( bool on ) {
	if ( Active() ) {
		Q_MusicPlayer::SetShuffle( on );
	}
}

/*
================
AudioManager::UpdateMusicVariant

Reads the local player's units: presentation reading the simulation, never the other way.
================
*/
void AudioManager::UpdateMusicVariant() {
	if ( !enabled || !autoMusicVariant || !initialised ) {
		return;
	}
	const int32_t slot = g_PlayerManager.GetLocalPlayerSlot();
	if ( slot < 0 || !g_UnitManager.IsInitialised() ) {
		return;
	}
	uint32_t fighting = 0;
	Unit	*iterator = nullptr;
	// Counting stops at four, as a higher number would not change the outcome.
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &iterator ); u != nullptr && fighting < 4;
		  u = g_UnitManager.GetNextPlayerUnit( slot, &iterator ) ) {
		if ( u->usingMelee || u->usingRanged ) {
			fighting++;
		}
	}
	// One to three fighting units leave the variant alone, which stops the music from flipping
	// around a single limit. If the count goes from 5 to 2 to 0, variant 2 is chosen at 5, kept at
	// 2, and variant 1 returns at 0.
	if ( fighting >= 4 ) {
		SetMusicVariant( 2, false );
	} else if ( fighting == 0 ) {
		SetMusicVariant( 1, false );
	}
}

// ---------------------------------------------------------------- notices

/*
================
AudioManager::PlayNotice

Speech enabled is not needed: notices are the announcer, not a unit's voice.
================
*/
void AudioManager::PlayNotice( int32_t file, bool queue ) {
	if ( !Active() || file < 0 ) {
		return;
	}
	// One notice is heard at a time. While it plays, a new one is queued if the caller asked for
	// that and there is room; otherwise it is dropped without a report.
	if ( currentNotice != 0 && Q_SoundInstancePool::IsActive( currentNotice ) ) {
		if ( queue && notices.size() < AUDIO_NOTICE_QUEUE ) {
			notices.push_back( file );
		}
		return;
	}
	currentNotice = Q_SoundInstancePool::Start( (uint32_t)file, Archive( ARCHIVE_SPEECH_FX ),
												FileRequest( NOTICE_PRIORITY, false, 1.0f, 0.0f ), 0, -1, 0.0f, false );
}

void AudioManager::UpdateNotices() {
	if ( notices.empty() || currentNotice == 0 || Q_SoundInstancePool::IsActive( currentNotice ) ) {
		return;
	}
	const int32_t file = notices.front();
	// The entry leaves the queue before it is played. PlayNotice gets false because the current
	// notice is known to have ended, so at most one queued notice starts per update.
	notices.pop_front();
	PlayNotice( file, false );
}

// ---------------------------------------------------------------- listener

void AudioManager::SetListenerPosition( const Q_Vector &position ) {
	if ( Active() ) {
		Q_SoundInstancePool::SetListenerPosition( position );
	}
}

void AudioManager::SetListenerOrientation( const Q_Vector &front, const Q_Vector &up ) {
	if ( Active() ) {
		// The pool takes up before front, the opposite of this method's own parameter order.
		// Swapping them would still compile, as both are vectors.
		Q_SoundInstancePool::SetListenerOrientation( up, front );
	}
}

void AudioManager::SetListener( const Q_Vector &eye, const Q_Vector &target ) {
	if ( !Active() ) {
		return;
	}
	// Only the ground direction of the view is kept, so the camera's tilt does not affect panning.
	// With the eye at (0,-30,40) and the target at (0,0,0), front is (0,30) and becomes (0,1).
	Q_Vector	front( target.x - eye.x, target.y - eye.y, 0.0f, 0.0f );
	const float length = std::sqrt( front.x * front.x + front.y * front.y );
	if ( length > 0.0f ) {
		front.x /= length;
		front.y /= length;
	} else {
		// A camera looking straight down has no ground direction; a fixed one avoids dividing by
		// zero.
		front = Q_Vector( 0.0f, 1.0f, 0.0f, 0.0f );
	}
	// The listener sits at the point the camera looks at, not at the eye, so distances are
	// measured from what is on screen and not from the camera's height.
	Q_SoundInstancePool::SetListenerPosition( target );
	Q_SoundInstancePool::SetListenerOrientation( Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ), front );
}

// ---------------------------------------------------------------- engine callbacks

/*
================
AudioManager::GetSoundDefinition

Table 30: the volume (field 4) serves both ends of the range; loop (6), priority (7), repeat (8), the
repeat delays (9, 10), the limit (11), the chance (13, clamped) and the ten files (14 to 23).
================
*/
bool AudioManager::GetSoundDefinition( int32_t definitionId, Q_SoundDefinition &definition ) {
	if ( definitionId < 0 || definitionId >= AUDIO_SOUND_DEFINITIONS ) {
		return false;
	}
	const NameTwentyValueRecord *row = DbRowChecked<NameTwentyValueRecord>( TABLE_SOUND_DEFINITIONS, definitionId );
	if ( row == nullptr ) {
		return false;
	}
	const int32_t files[Q_SOUND_DEFINITION_FILES] = { row->field14, row->field15, row->field16, row->field17,
													  row->field18, row->field19, row->field20, row->field21,
													  row->field22, row->field23 };
	for ( uint32_t i = 0; i < Q_SOUND_DEFINITION_FILES; i++ ) {
		definition.files[i] = files[i];
	}
	const float chance = DbFloat( row->field13 );
	// The NaN test comes first because Clamp01 lets NaN through; such a chance counts as 0.
	definition.chance = std::isnan( chance ) ? 0.0f : Clamp01( chance );
	definition.volumeLow = definition.volumeHigh = DbFloat( row->field4 );
	definition.loop = row->field6 != 0 ? 1 : 0;
	definition.priority = row->field7;
	definition.repeat = row->field8 != 0 ? 1 : 0;
	definition.repeatDelayLow = DbFloat( row->field9 );
	definition.repeatDelayHigh = DbFloat( row->field10 );
	// The cast turns a negative field into a very large limit: -1 becomes 4294967295.
	definition.limit = (uint32_t)row->field11;
	return true;
}

/*
================
AudioManager::PositionCallback

Volume from the distance to the nearest point of the source, silence in the fog of war, pan across the
listener's facing, and a fade for an instance that turns virtual or audible.
================
*/
void AudioManager::PositionCallback( Q_SoundInstance *instance, const Q_Vector &listenerPosition,
									 const Q_Vector &listenerFront, const Q_Vector & /*listenerUp*/, float &volume,
									 float &pan, float &fade ) {
	const Q_SoundParams &p = instance->params;
	Q_Vector			 point = p.position;
	if ( p.sourcePointCount == 1 && p.sourcePoints != nullptr ) {
		point = p.sourcePoints[0];
	} else if ( p.sourcePointCount >= 2 && p.sourcePoints != nullptr ) {
		// A negative best means that no segment has been measured yet. The points form an open
		// path, so n points give n - 1 segments and the last is not joined to the first.
		float best = -1.0f;
		for ( uint32_t i = 0; i + 1 < p.sourcePointCount; i++ ) {
			const Q_Vector c = ClosestOnSegment( p.sourcePoints[i], p.sourcePoints[i + 1], listenerPosition );
			const float	   d = Distance( c, listenerPosition );
			if ( best < 0.0f || d < best ) {
				best = d;
				point = c;
			}
		}
	}
	const float d = Distance( point, listenerPosition );
	// Visibility is tested at the nearest point only, so a long source falls silent when that
	// point is in the fog, even if other parts of it are visible.
	const bool	visible = pointVisible == nullptr || pointVisible( point.x, point.y );
	if ( !visible ) {
		volume = 0.0f;
	} else if ( d > p.maxDistance ) {
		volume = 0.0f;
	} else if ( d > p.minDistance ) {
		// Linear falloff: with a base of 0.8, a range of 10 to 50 and a distance of 30, the volume
		// is 0.8 * (1 - 20 / 40) = 0.4. The two tests above ensure that maxDistance is greater
		// than minDistance here, so the divisor is positive. At minDistance or closer, volume
		// stays as it was passed in.
		volume = p.baseVolume * ( 1.0f - ( d - p.minDistance ) / ( p.maxDistance - p.minDistance ) );
	}
	if ( visible ) {
		Q_Vector	front( listenerFront.x, listenerFront.y, 0.0f );
		const float length = std::sqrt( front.x * front.x + front.y * front.y );
		if ( length > 0.0f ) {
			front.x /= length;
			front.y /= length;
			const float ox = point.x - listenerPosition.x, oy = point.y - listenerPosition.y;
			const float along = ox * front.x + oy * front.y;
			// Removing the part along the facing leaves the sideways offset. A source straight
			// ahead or straight behind therefore has no pan.
			const float ax = ox - along * front.x, ay = oy - along * front.y;
			const float across = std::sqrt( ax * ax + ay * ay );
			// Pan grows with the sideways offset and is full from minDistance on. A minDistance of
			// 0 takes the second branch, so it is never a divisor.
			float		magnitude = across < p.minDistance ? across / p.minDistance : 1.0f;
			const float lx = -front.y, ly = front.x;
			// (lx, ly) points to the listener's left, and sources on that side get a negative pan.
			// Facing (0,1) at the origin with a minDistance of 10, a source at (-4,20) has an
			// offset of 4, so 0.4 becomes -0.4.
			if ( lx * point.x + ly * point.y > lx * listenerPosition.x + ly * listenerPosition.y ) {
				magnitude = -magnitude;
			}
			pan = magnitude;
		}
	}
	// The fade applies only when an instance crosses between silent and audible. While it stays on
	// one side, fade is 0.
	const bool turning = ( instance->state == Q_SoundInstance::STATE_VIRTUAL && volume > 0.0f ) ||
						 ( instance->state == Q_SoundInstance::STATE_PLAYING && volume == 0.0f );
	fade = turning ? AUDIO_POSITION_FADE : 0.0f;
}
