/*
 * Passes script calls on to the sun light and to the audio callbacks in g_ScriptServices.
 * Sun-light calls reach g_TimeOfDay once their values prove finite. Music, volume and stop calls
 * go through Audio, which sends one operation code with an integer and two floats, so a call that
 * needs several steps depends on the order in which it sends them. Starting a sound and reading a
 * volume use callbacks of their own, because they return a value; both give 0 when the callback is
 * unset.
 */
#include "app/GameClock.h"
#include "base/Q_Color.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "terrain/TimeOfDay.h"

/*
===============================================================================

	Time-of-day, music and sound exports

	The sun light is the time of day's and simulation: it changes alike on
	every machine. Music and sounds are presentation and go through
	g_ScriptServices, which does nothing while audio is off; what they answer
	(handles, volumes) differs between machines, so a script must not steer
	its simulation calls by it.

===============================================================================
*/

namespace {

// Exclusive upper bound: sound numbers 0 to 387 are accepted.
constexpr int32_t  SOUND_DEFINITIONS = 388;
constexpr uint32_t NO_TRACK = 0xFFFFFFFFu;

// NaN fails both comparisons and comes back unchanged, so callers test with ScriptFinite first.
// 1.7 becomes 1 and -0.2 becomes 0.
float Clamp01( float v ) {
	return v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v );
}

// Alpha counts too: a colour with only a non-finite alpha is refused.
bool FiniteColour( const Q_ColorFloat &c ) {
	return ScriptFinite( c.r, c.g ) && ScriptFinite( c.b, c.a );
}

// What value means depends on op: a track, a theme, a sound handle or an on/off flag. Operations
// that need no number leave the defaults.
void Audio( int32_t op, int32_t value = 0, float volume = 0.0f, float fade = 0.0f ) {
	if ( g_ScriptServices.audio != nullptr ) {
		g_ScriptServices.audio( op, value, volume, fade );
	}
}

// A clamped volume with its fade; non-finite values do nothing.
void SetVolume( int32_t op, float volume, float fade ) {
	// The test has to precede the clamp, which would let NaN through. The fade is checked but not
	// clamped.
	if ( ScriptFinite( volume, fade ) ) {
		Audio( op, 0, Clamp01( volume ), fade );
	}
}

// Takes the same operation codes as SetVolume. A result of 0 can mean silence or a missing
// callback.
float GetVolume( int32_t op ) {
	return g_ScriptServices.getVolume != nullptr ? g_ScriptServices.getVolume( op ) : 0.0f;
}

} // namespace

void BattleScriptInterface::TimeOfDaySetSunLight( float intensity1, const Q_ColorFloat &colour1, float intensity2, const Q_ColorFloat &colour2 ) {
	// Both intensities and all eight colour channels must be finite; one bad value leaves the
	// light as it was.
	if ( ScriptFinite( intensity1, intensity2 ) && FiniteColour( colour1 ) && FiniteColour( colour2 ) ) {
		g_TimeOfDay.SetSunLight( intensity1, Q_Color( colour1 ), intensity2, Q_Color( colour2 ) );
	}
}

void BattleScriptInterface::TimeOfDayChangeSunLightOverTime( float intensity1, const Q_ColorFloat &colour1, float intensity2, const Q_ColorFloat &colour2, unsigned int ms ) {
	if ( ScriptFinite( intensity1, intensity2 ) && FiniteColour( colour1 ) && FiniteColour( colour2 ) ) {
		// The game time at the moment of the call goes along with the length in ms.
		g_TimeOfDay.ChangeSunLightOverTime( intensity1, Q_Color( colour1 ), intensity2, Q_Color( colour2 ), ms, g_GameClock.GetGameTime() );
	}
}

/*
================
BattleScriptInterface::MusicSetMusicPlayList

The first track is taken as it is; of the other nine, 0xFFFFFFFF marks an unused place.
================
*/
void BattleScriptInterface::MusicSetMusicPlayList( bool flag, unsigned int track1, unsigned int track2, unsigned int track3, unsigned int track4, unsigned int track5,
												   unsigned int track6, unsigned int track7, unsigned int track8, unsigned int track9, unsigned int track10 ) {
	const unsigned int rest[9] = { track2, track3, track4, track5, track6, track7, track8, track9, track10 };
	// Clearing comes first so that the new list replaces the old one; after the adds it would drop
	// the new tracks.
	Audio( SCRIPT_MUSIC_CLEAR_PLAYLIST );
	Audio( SCRIPT_MUSIC_ADD_TO_PLAYLIST, static_cast<int32_t>( track1 ) );
	for ( unsigned int track : rest ) {
		// An unused place is skipped and does not end the list. Tracks 5, 0xFFFFFFFF, 9 and then
		// only unused places send clear, add 5, add 9 and the mode.
		if ( track != NO_TRACK ) {
			Audio( SCRIPT_MUSIC_ADD_TO_PLAYLIST, static_cast<int32_t>( track ) );
		}
	}
	Audio( SCRIPT_MUSIC_PLAYLIST_MODE, flag ? 1 : 0 );
}

void BattleScriptInterface::MusicClearPlaylist() {
	Audio( SCRIPT_MUSIC_CLEAR_PLAYLIST );
}

void BattleScriptInterface::MusicAddToPlaylist( int track ) {
	Audio( SCRIPT_MUSIC_ADD_TO_PLAYLIST, track );
}

void BattleScriptInterface::MusicStartMusic() {
	Audio( SCRIPT_MUSIC_START, 0, 1.0f, 1.0f );
}

void BattleScriptInterface::MusicStopMusic() {
	Audio( SCRIPT_MUSIC_STOP, 0, 0.0f, 1.0f );
}

void BattleScriptInterface::MusicLockToTheme( int theme, bool immediately ) {
	// The fade slot carries the choice: 0 for an immediate change, otherwise 10.
	Audio( SCRIPT_MUSIC_LOCK_THEME, theme, 0.0f, immediately ? 0.0f : 10.0f );
}

void BattleScriptInterface::MusicUnlockFromTheme() {
	Audio( SCRIPT_MUSIC_UNLOCK_THEME );
}

void BattleScriptInterface::MusicPauseMusic( float fade ) {
	if ( ScriptFinite( fade ) ) {
		Audio( SCRIPT_MUSIC_PAUSE, 0, 0.0f, fade );
	}
}

void BattleScriptInterface::MusicUnpauseMusic( float fade ) {
	if ( ScriptFinite( fade ) ) {
		Audio( SCRIPT_MUSIC_UNPAUSE, 0, 0.0f, fade );
	}
}

// The music's own volume is passed as it is.
void BattleScriptInterface::MusicSetVolume( float volume, float fade ) {
	if ( ScriptFinite( volume, fade ) ) {
		Audio( SCRIPT_MUSIC_VOLUME, 0, volume, fade );
	}
}

void BattleScriptInterface::MusicSetThemeVolume( int theme, float volume ) {
	if ( ScriptFinite( volume ) ) {
		// Unlike MusicSetVolume, this clamps to 0..1, and the script has no say in the fade, which
		// is 0.
		Audio( SCRIPT_MUSIC_THEME_VOLUME, theme, Clamp01( volume ), 0.0f );
	}
}

// The flag is accepted and not consulted.
void BattleScriptInterface::MusicPlayMusic( int track, int theme, float volume, float fade, bool ) {
	// Both values are tested before the first operation, so a bad one leaves the current music and
	// playlist untouched.
	if ( !ScriptFinite( volume, fade ) ) {
		return;
	}
	// The list is emptied before the add so that it holds just this track, and the theme is locked
	// before the start so that the music begins under it. The same fade serves the stop of the old
	// music and the start of the new.
	Audio( SCRIPT_MUSIC_CLEAR_PLAYLIST );
	Audio( SCRIPT_MUSIC_STOP, 0, 0.0f, fade );
	Audio( SCRIPT_MUSIC_ADD_TO_PLAYLIST, track );
	Audio( SCRIPT_MUSIC_LOCK_THEME, theme, 0.0f, 0.0f );
	Audio( SCRIPT_MUSIC_START, 0, volume, fade );
}

/*
================
BattleScriptInterface::SoundPlaySound

Nothing plays while a skip the player asked for runs; a skip of the script's own still plays.
================
*/
unsigned int BattleScriptInterface::SoundPlaySound( int sound, float volume, float value ) {
	// 0 is the answer for no sound, here and below, and SoundStopSound ignores that handle.
	if ( sound < 0 || sound >= SOUND_DEFINITIONS || !ScriptFinite( volume, value ) ) {
		return 0;
	}
	// Both tests are needed: IsSkipping alone would also silence a skip started by the script.
	if ( g_ScriptManager.IsSkipping() && g_ScriptManager.IsUserSkip() ) {
		return 0;
	}
	return g_ScriptServices.playSound != nullptr ? g_ScriptServices.playSound( sound, volume, value ) : 0;
}

void BattleScriptInterface::SoundStopSound( unsigned int handle, float fade ) {
	// A script may hand back whatever SoundPlaySound returned, since 0 is filtered out here.
	if ( handle != 0 && ScriptFinite( fade ) ) {
		// The cast only fits the handle into Audio's signed parameter; a handle above INT32_MAX
		// arrives as a negative number.
		Audio( SCRIPT_SOUND_STOP, static_cast<int32_t>( handle ), 0.0f, fade );
	}
}

void BattleScriptInterface::SoundStopAllSounds( float fade ) {
	if ( ScriptFinite( fade ) ) {
		Audio( SCRIPT_SOUND_STOP_ALL, 0, 0.0f, fade );
	}
}

void BattleScriptInterface::SoundEnableSpeechFX( bool on ) {
	Audio( SCRIPT_SOUND_SPEECH_FX, on ? 1 : 0 );
}

void BattleScriptInterface::SoundSetMasterSystemVolume( float volume, float fade ) {
	SetVolume( SCRIPT_VOLUME_MASTER, volume, fade );
}

void BattleScriptInterface::SoundSetSoundEffectSystemVolume( float volume, float fade ) {
	SetVolume( SCRIPT_VOLUME_EFFECTS, volume, fade );
}

void BattleScriptInterface::SoundSetDialogueSystemVolume( float volume ) {
	// Dialogue takes no fade from the script, so the change is sent with a fade of 0.
	SetVolume( SCRIPT_VOLUME_DIALOGUE, volume, 0.0f );
}

void BattleScriptInterface::SoundSetMusicSystemVolume( float volume, float fade ) {
	SetVolume( SCRIPT_VOLUME_MUSIC_SYSTEM, volume, fade );
}

float BattleScriptInterface::SoundGetMasterSystemVolume() {
	return GetVolume( SCRIPT_VOLUME_MASTER );
}

float BattleScriptInterface::SoundGetSoundEffectSystemVolume() {
	return GetVolume( SCRIPT_VOLUME_EFFECTS );
}

float BattleScriptInterface::SoundGetDialogueSystemVolume() {
	return GetVolume( SCRIPT_VOLUME_DIALOGUE );
}

float BattleScriptInterface::SoundGetMusicSystemVolume() {
	return GetVolume( SCRIPT_VOLUME_MUSIC_SYSTEM );
}
