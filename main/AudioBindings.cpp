/*
 * Connects the game's subsystems to the global audio manager by filling their service tables with
 * small functions, so that those subsystems call through a slot and need not name the manager.
 * Most slots forward a call directly, adding a default volume, range or fade and converting
 * milliseconds to seconds where the slot counts in them. Three start-up slots are wrapped instead:
 * the function already there is saved, called from the wrapper and put back on unbinding. Binding
 * must therefore come after those three slots have received their own functions. Unbinding empties
 * the other slots again.
 */
#include "main/AudioBindings.h"

#include "app/GameInitialize.h"
#include "audio/AudioManager.h"
#include "audio/DialogueSystem.h"
#include "buildings/BuildingServices.h"
#include "buildings/CatapultServices.h"
#include "database/DatLoader.h"
#include "effects/Q_ProjectileSystem.h"
#include "orders/StateUnitInterface.h"
#include "orders/WorkerServices.h"
#include "powers/PowersServices.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

namespace {

// The range used by Play3D. Unit presentation, projectiles and powers pass their own minimum and
// maximum instead.
constexpr float	   MIN_DISTANCE = 20.0f;
constexpr float	   MAX_DISTANCE = 40.0f;
// Sent as the volume by slots whose callers supply none. It is negative, so it cannot be confused
// with a real volume such as 0.0 for silence.
constexpr float	   DEFINITION_VOLUME = -1.0f;
constexpr int32_t  TABLE_SIDES = 19;
constexpr int32_t  GAME_MUSIC_THEME = 0;
constexpr float	   GAME_MUSIC_FADE = 2.0f;
// The loader waits while the music fades out; a device that never reports the end holds it 5 s at most.
constexpr uint32_t BUSY_CHECKS = 100;

AudioManager &A() {
	return g_AudioManager;
}

// The manager's fades are in seconds, while the weather and time-of-day slots count in
// milliseconds: 1500 becomes 1.5.
float Seconds( uint32_t ms ) {
	return static_cast<float>( ms ) * 0.001f;
}

uint32_t Play3D( int32_t sound, const Q_Vector &p, float fade ) {
	return A().PlaySound3D( sound, p, fade, DEFINITION_VOLUME, MIN_DISTANCE, MAX_DISTANCE );
}

// A cue's volume: the volume of the instance it plays.
void SetCueVolume( uint32_t cue, float volume ) {
	// The pool is searched only once the manager is initialised. A cue that is not found leaves c
	// null and the call does nothing, so a caller may keep using a cue after its sound has gone.
	if ( const Q_SoundCue *c = A().IsInitialised() ? Q_SoundCuePool::Find( cue ) : nullptr ) {
		A().SetInstanceVolume( c->instance, volume );
	}
}

// The member pointer lets one lookup serve several columns of the side table. A missing row gives
// -1, the same value callers test for as "no sound", so both cases end in silence.
int32_t SideValue( int32_t side, int32_t SideRecord::*field ) {
	const SideRecord *row = DbRowChecked<SideRecord>( TABLE_SIDES, side );
	return row != nullptr ? row->*field : -1;
}

// The level's sources after the level itself; the game's music after the world's set-up.
bool ( *s_LoadLevel )() = nullptr;
// These hold the functions found in the slots at binding time. Null means the slot was empty, and
// each wrapper then does just its audio part.
void ( *s_FinishSetUp )( bool ) = nullptr;
void ( *s_TearDownGame )() = nullptr;

bool LoadLevelWithAudio() {
	// A failed load returns before any level audio is set up. With no saved loader the step counts
	// as a success.
	if ( s_LoadLevel != nullptr && !s_LoadLevel() ) {
		return false;
	}
	A().SetUpLevelAudio();
	return true;
}

void FinishSetUpWithMusic( bool newGame ) {
	if ( s_FinishSetUp != nullptr ) {
		s_FinishSetUp( newGame );
	}
	// Tested after the saved set-up has run, so music that is already playing, or that the set-up
	// itself started, is left alone.
	if ( !A().IsMusicPlaying() ) {
		// Emptying the list first leaves the theme as its sole entry when the music starts.
		A().ClearMusicPlaylist();
		A().AddToMusicPlaylist( GAME_MUSIC_THEME );
		A().StartMusic( 1.0f, GAME_MUSIC_FADE );
	}
}

// Twice: the second finds nothing to do.
void TearDownGameWithAudio() {
	g_DialogueSystem.StopAll();
	g_DialogueSystem.StopAll();
	// Sounds stop with no fade and the level's audio is cleared before the saved tear-down runs,
	// so the audio goes while the game's own data is still in place.
	A().StopAllSounds( 0.0f );
	A().ClearLevelAudio();
	if ( s_TearDownGame != nullptr ) {
		s_TearDownGame();
	}
}

bool IsAudioBusy() {
	static uint32_t checks = 0;
	// The counter grows only while the manager is busy, because the first test short-circuits.
	// Busy calls 1 to 100 return true; the 101st makes checks 101, which exceeds the limit, so it
	// reports idle and resets the count for the next wait.
	if ( !A().IsBusy() || ++checks > BUSY_CHECKS ) {
		checks = 0;
		return false;
	}
	return true;
}

} // namespace

/*
================
BindAudioGame
================
*/
void BindAudioGame() {
	GameInitServices &init = g_GameInitServices;
	// The lambdas capture nothing and reach the manager through A() at call time, which lets them
	// be stored as plain function pointers.
	init.setMusicVolume = []( float volume, float fade ) { A().SetMusicVolume( volume, fade ); };
	init.stopMusic = []( float fade ) { A().StopMusic( fade ); };
	init.clearMusicPlaylist = [] { A().ClearMusicPlaylist(); };
	init.setMusicSystemVolume = []( float volume ) { A().SetMusicSystemVolume( volume, 0.5f ); };
	init.isAudioBusy = IsAudioBusy;
	// The test makes a repeated bind harmless. Without it the second call would save the wrapper
	// as its own predecessor, and loading a level would recurse without end. The two slots below
	// follow the same rule.
	if ( init.loadLevel != LoadLevelWithAudio ) {
		s_LoadLevel = init.loadLevel;
		init.loadLevel = LoadLevelWithAudio;
	}
	if ( init.finishSetUp != FinishSetUpWithMusic ) {
		s_FinishSetUp = init.finishSetUp;
		init.finishSetUp = FinishSetUpWithMusic;
	}
	if ( init.tearDownGame != TearDownGameWithAudio ) {
		s_TearDownGame = init.tearDownGame;
		init.tearDownGame = TearDownGameWithAudio;
	}

	g_TimeOfDayServices.switchAmbientSounds = []( bool day, uint32_t fadeMs ) { A().SwitchAmbientSounds( day, Seconds( fadeMs ) ); };

	WeatherServices &weather = g_WeatherServices;
	weather.play2DSound = []( int32_t sound ) { A().PlaySound( sound, DEFINITION_VOLUME, 0.0f ); };
	// The cue is returned because the weather needs it later to query, fade or stop this sound.
	weather.startLoopingSound = []( int32_t sound, float volume, uint32_t fadeInMs ) {
		return A().PlaySound( sound, volume, Seconds( fadeInMs ) );
	};
	weather.isSoundPlaying = []( uint32_t cue ) { return A().IsSoundPlaying( cue ); };
	weather.setSoundVolume = SetCueVolume;
	weather.stopSound = []( uint32_t cue, uint32_t fadeMs ) { A().StopSound( cue, Seconds( fadeMs ) ); };

	ObjectServices &objects = g_ObjectServices;
	objects.playSound3D = []( int32_t sound, const Q_Vector &p ) { Play3D( sound, p, 0.0f ); };
	objects.startLoopingSound = []( int32_t sound, const Q_Vector &p, float fade ) { return Play3D( sound, p, fade ); };
	objects.moveLoopingSound = []( uint32_t cue, const Q_Vector &p ) { A().SetSoundPosition( cue, p ); };
	objects.stopLoopingSound = []( uint32_t cue, float fade ) { A().StopSound( cue, fade ); };
	objects.isSoundPlaying = []( uint32_t cue ) { return A().IsSoundPlaying( cue ); };

	PlayerServices &players = g_PlayerServices;
	players.playNotice = []( int32_t side, bool ore ) {
		// The flag picks the column: field49 for ore, field48 otherwise. A value of -1 plays
		// nothing.
		const int32_t notice = SideValue( side, ore ? &SideRecord::field49 : &SideRecord::field48 );
		if ( notice != -1 ) {
			A().PlayNotice( notice, true );
		}
	};
	players.playPowerLevelSound = [] {
		// The row is fixed at side 1, whichever player's power level changed.
		const int32_t sound = SideValue( 1, &SideRecord::field29 );
		if ( sound != -1 ) {
			A().PlaySound( sound, DEFINITION_VOLUME, 0.0f );
		}
	};

	g_WorkerServices.playNotice = []( int32_t id ) { A().PlayNotice( id, true ); };

	StateServices &states = g_StateServices;
	// The slot takes the response first and the unit type second; the manager wants them the other
	// way round. Both are int32_t, so the compiler would not catch a mix-up.
	states.playUnitResponse = []( int32_t response, int32_t unitType ) { return A().PlayUnitResponse( unitType, response ); };
	// The voice goes straight in as an instance, whereas the weather's cue must first be resolved
	// to one by SetCueVolume.
	states.setVoiceVolume = []( uint32_t voice, float volume ) { A().SetInstanceVolume( voice, volume ); };
	states.playSound = []( int32_t sound, float volume ) { A().PlaySound( sound, volume, 0.0f ); };

	UnitServices &units = g_UnitServices;
	// The unit is dereferenced unchecked, so callers must pass a valid one. Both of its sounds are
	// cut without a fade.
	units.stopUnitSounds = []( Unit *u ) {
		A().StopSound( u->surfaceSound, 0.0f );
		A().StopSound( u->ambientSound, 0.0f );
	};
	units.playUnitResponse3D = []( int32_t response, int32_t unitType, const Q_Vector &p ) {
		A().PlayUnitResponse3D( unitType, response, p );
	};

	UnitPresentationServices &presentation = g_UnitPresentation;
	presentation.playSound3D = []( int32_t sound, const Q_Vector &p, float fade, float volume, float minimum, float maximum ) {
		return A().PlaySound3D( sound, p, fade, volume, minimum, maximum );
	};
	presentation.isSoundPlaying = []( uint32_t cue ) { return A().IsSoundPlaying( cue ); };
	presentation.setSoundPosition = []( uint32_t cue, const Q_Vector &p ) { A().SetSoundPosition( cue, p ); };
	presentation.stopSound = []( uint32_t cue, float fade ) { A().StopSound( cue, fade ); };
	// Answers whether a definition can be fetched for the sound; the fetched definition itself is
	// discarded and nothing is played.
	presentation.soundPlays = []( int32_t sound ) {
		Q_SoundDefinition definition;
		return AudioManager::GetSoundDefinition( sound, definition );
	};

	// This slot has no fade parameter, so 0.0 is inserted ahead of the volume. Keep the order in
	// mind, as all the trailing arguments are floats.
	g_ProjectileServices.playSound3D = []( int32_t sound, const Q_Vector &p, float volume, float minimum, float maximum ) {
		A().PlaySound3D( sound, p, 0.0f, volume, minimum, maximum );
	};
	g_ProjectileSystem.SetSoundPlayer( []( int32_t sound, const Q_Vector &p ) { Play3D( sound, p, 0.0f ); } );

	BuildingServices &buildings = g_BuildingServices;
	buildings.playUnitResponse = []( Unit *u, int32_t response ) {
		// A null unit is accepted here and simply gives no response.
		if ( u != nullptr ) {
			A().PlayUnitResponse( u->GetUnitType(), response );
		}
	};
	buildings.playInterfaceSound = []( int32_t sound ) { A().PlaySound( sound, DEFINITION_VOLUME, 0.0f ); };
	buildings.playSound3D = []( int32_t sound, const Q_Vector &p, float fade ) { return Play3D( sound, p, fade ); };
	buildings.isSoundPlaying = []( uint32_t cue ) { return A().IsSoundPlaying( cue ); };
	buildings.stopSound = []( uint32_t cue, float fade ) { A().StopSound( cue, fade ); };
	buildings.playNotice = []( int32_t sound ) { A().PlayNotice( sound, true ); };

	CatapultServices &catapults = g_CatapultServices;
	// Returns the cue so that a catapult can later pause, resume or stop the same sound.
	catapults.playSound3D = []( int32_t sound, const Q_Vector &p ) { return Play3D( sound, p, 0.0f ); };
	catapults.stopSound = []( uint32_t cue, float fade ) { A().StopSound( cue, fade ); };
	catapults.pauseSound = []( uint32_t cue, float fade ) { A().PauseSound( cue, fade ); };
	catapults.resumeSound = []( uint32_t cue, float fade ) { A().ResumeSound( cue, fade ); };

	g_PowersServices.playSound3D = []( int32_t sound, const Q_Vector &p, float minimum, float maximum ) {
		A().PlaySound3D( sound, p, 0.0f, DEFINITION_VOLUME, minimum, maximum );
	};
}

void UnbindAudioGame() {
	GameInitServices &init = g_GameInitServices;
	init.setMusicVolume = nullptr;
	init.stopMusic = nullptr;
	init.clearMusicPlaylist = nullptr;
	init.setMusicSystemVolume = nullptr;
	init.isAudioBusy = nullptr;
	// The saved function goes back only if the wrapper is still in the slot. If something else has
	// been installed since, that newer function stays.
	if ( init.loadLevel == LoadLevelWithAudio ) {
		init.loadLevel = s_LoadLevel;
	}
	if ( init.finishSetUp == FinishSetUpWithMusic ) {
		init.finishSetUp = s_FinishSetUp;
	}
	if ( init.tearDownGame == TearDownGameWithAudio ) {
		init.tearDownGame = s_TearDownGame;
	}
	// Cleared after the restores above, which read them. A later bind then starts by saving
	// whatever the slots hold at that time.
	s_LoadLevel = nullptr;
	s_FinishSetUp = nullptr;
	s_TearDownGame = nullptr;

	g_TimeOfDayServices.switchAmbientSounds = nullptr;
	WeatherServices &weather = g_WeatherServices;
	weather.play2DSound = nullptr;
	weather.startLoopingSound = nullptr;
	weather.isSoundPlaying = nullptr;
	weather.setSoundVolume = nullptr;
	weather.stopSound = nullptr;
	ObjectServices &objects = g_ObjectServices;
	objects.playSound3D = nullptr;
	objects.startLoopingSound = nullptr;
	objects.moveLoopingSound = nullptr;
	objects.stopLoopingSound = nullptr;
	objects.isSoundPlaying = nullptr;
	g_PlayerServices.playNotice = nullptr;
	g_PlayerServices.playPowerLevelSound = nullptr;
	g_WorkerServices.playNotice = nullptr;
	g_StateServices.playUnitResponse = nullptr;
	g_StateServices.setVoiceVolume = nullptr;
	g_StateServices.playSound = nullptr;
	g_UnitServices.stopUnitSounds = nullptr;
	g_UnitServices.playUnitResponse3D = nullptr;
	UnitPresentationServices &presentation = g_UnitPresentation;
	presentation.playSound3D = nullptr;
	presentation.isSoundPlaying = nullptr;
	presentation.setSoundPosition = nullptr;
	presentation.stopSound = nullptr;
	presentation.soundPlays = nullptr;
	g_ProjectileServices.playSound3D = nullptr;
	BuildingServices &buildings = g_BuildingServices;
	buildings.playUnitResponse = nullptr;
	buildings.playInterfaceSound = nullptr;
	buildings.playSound3D = nullptr;
	buildings.isSoundPlaying = nullptr;
	buildings.stopSound = nullptr;
	buildings.playNotice = nullptr;
	CatapultServices &catapults = g_CatapultServices;
	catapults.playSound3D = nullptr;
	catapults.stopSound = nullptr;
	catapults.pauseSound = nullptr;
	catapults.resumeSound = nullptr;
	// The projectile system takes its player through a setter, so it is unhooked with a null
	// argument instead of an assignment.
	g_ProjectileSystem.SetSoundPlayer( nullptr );
	g_PowersServices.playSound3D = nullptr;
}
