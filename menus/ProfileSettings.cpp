/*
 * Turns a stored player profile into live settings by pushing its sound, display, gamma, scenery,
 * difficulty and game option values to the systems that use them. ApplyProfileSettings does the
 * work and reaches the engine mostly through g_ProfileSettingsTargets, a table of replaceable
 * calls, while the game options and one game setup byte are written directly. It compares the new
 * profile with g_AppliedProfile so that costlier settings are sent only when they differ or when
 * forced. The new profile is remembered as the last step, because remembering it earlier would
 * make those comparisons find no change.
 */
#include "menus/ProfileSettings.h"

#include <cmath>

#include "app/DisplaySettings.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "audio/AudioManager.h"
#include "audio/DialogueSystem.h"
#include "menus/OptionLists.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Rasterizer.h"
#include "render/models/Q_ClothServices.h"
#include "terrain/GrassRenderer.h"
#include "terrain/Q_WaterList.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "world/Level.h"

// The profile last applied: the baseline for the change tests and the source of
// GetAppliedCommandDefault.
PlayerProfile g_AppliedProfile;

namespace {

constexpr int32_t GAME_TYPE_PLAYBACK = 2;

// Maps a stored byte to a volume from 0 to 1: 0 gives 0, 51 gives 0.2, 255 gives 1.
float Volume( uint8_t value ) {
	const float v = value / 255.0f;
	return v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v );
}

} // namespace

// The lambdas capture nothing and look up the engine globals only when called, so the table can be
// built during static initialisation.
ProfileSettingsTargets DefaultProfileSettingsTargets() {
	ProfileSettingsTargets t;
	t.muteDialogue = []( bool on ) { g_DialogueSystem.SetMuted( on ); };
	t.setDialogueVolume = []( float volume ) { g_DialogueSystem.SetVolume( volume ); };
	t.muteMaster = []( bool on ) { g_AudioManager.MuteMaster( on ); };
	t.setMasterVolume = []( float volume, float fade ) { g_AudioManager.SetMasterVolume( volume, fade ); };
	t.muteMusic = []( bool on, float fade ) { g_AudioManager.MuteMusic( on, fade ); };
	t.setMusicVolume = []( float volume, float fade ) { g_AudioManager.SetMusicSystemVolume( volume, fade ); };
	t.muteEffects = []( bool on, float fade ) { g_AudioManager.MuteSoundEffects( on, fade ); };
	t.setEffectsVolume = []( float volume, float fade ) { g_AudioManager.SetSoundEffectsVolume( volume, fade ); };
	// A mode change needs an initialised rasterizer and no loading in progress.
	t.canChangeDisplayMode = [] { return Q_Rasterizer::IsInitialised() && g_LoadingFlag == 0; };
	t.applyDisplayMode = []( const DisplayMode &mode ) { g_DisplaySettings.ApplyDisplayMode( mode ); };
	t.setGammaRamp = []( const uint16_t( &ramp )[3][256] ) {
		if ( !Q_Rasterizer::IsInitialised() ) {
			return;
		}
		gfx::D3DGAMMARAMP r;
		for ( int i = 0; i < 256; i++ ) {
			r.red[i] = ramp[0][i];
			r.green[i] = ramp[1][i];
			r.blue[i] = ramp[2][i];
		}
		Q_Rasterizer::SetGammaRamp( r, false );
	};
	t.setWaterRipples = []( bool on ) { g_WaterList.SetRipplesEnabled( on ); };
	// the level's reflecting surfaces: bump-mapped reflection when wanted and on, plain otherwise
	t.rebuildWaterReflections = []( bool on ) {
		// Levels that don't want an environment map keep their water mode whatever the profile
		// says.
		if ( g_Level.IsEnvironmentMapWanted() ) {
			g_Level.SetWaterMode( on ? 2 : 0 );
		}
	};
	// the cloud layer only: the weather's active flag is the simulation's
	t.setClouds = []( bool clouds, bool sunShadows ) {
		g_WeatherSystem.SetPlayerClouds( clouds );
		g_WeatherSystem.ResetCloudLayer();
		g_TimeOfDay.SetShadowsEnabled( sunShadows );
	};
	t.setClothAndGrass = []( bool cloth, bool grass ) {
		g_ClothEnabled = cloth;
		g_GrassRenderer.SetOption( grass );
	};
	// All three must hold: session mode 0, a game type other than playback, and no replay queued
	// to play.
	t.isLocalLiveGame = [] { return g_GameSetup.sessionMode == 0 && g_GameOptions.gameType != GAME_TYPE_PLAYBACK && g_GameSetup.replayToPlay.IsEmpty(); };
	t.setDifficulty = []( int32_t level ) { g_GameOptions.SetDifficulty( level ); };
	return t;
}

ProfileSettingsTargets g_ProfileSettingsTargets = DefaultProfileSettingsTargets();

// The exponent falls as brightness rises: 0 gives 5 / 1 = 5, 50 gives 5 / 5.5 = about 0.91, 100
// gives 5 / 10 = 0.5.
float GammaExponent( int32_t brightness ) {
	const float h = brightness / 100.0f * 9.0f + 1.0f;
	return 5.0f / h;
}

void RememberAppliedProfile( const PlayerProfile &profile ) {
	// Passing the applied profile itself is allowed and copies nothing.
	if ( &profile != &g_AppliedProfile ) {
		g_AppliedProfile = profile;
	}
}

// 1 picks the first default; every other value picks the second.
bool GetAppliedCommandDefault( int32_t which ) {
	return ( which == 1 ? ProfileFields::CommandDefault1( g_AppliedProfile ) : ProfileFields::CommandDefault2( g_AppliedProfile ) ) != 0;
}

/*
================
ApplyProfileSettings
================
*/
void ApplyProfileSettings( const PlayerProfile &profile, bool allowDisplayChange, bool force ) {
	const ProfileSettingsTargets &t = g_ProfileSettingsTargets;
	PlayerProfile				  p = profile; // the field accessors take a modifiable profile
	// A reference, not a copy: it shows the previous profile only until RememberAppliedProfile
	// runs at the end.
	const PlayerProfile			 &a = g_AppliedProfile;
	const ProfileSound			 &s = p.sound;

	// 1-8: the mutes every time, a volume when it changed
	t.muteDialogue( s.speechMuted != 0 );
	if ( force || s.speechVolume != a.sound.speechVolume ) {
		t.setDialogueVolume( Volume( s.speechVolume ) );
	}
	t.muteMaster( s.allMuted != 0 );
	if ( force || s.masterVolume != a.sound.masterVolume ) {
		t.setMasterVolume( Volume( s.masterVolume ), 0.0f );
	}
	t.muteMusic( s.musicMuted != 0, 0.5f );
	if ( force || s.musicVolume != a.sound.musicVolume ) {
		t.setMusicVolume( Volume( s.musicVolume ), 0.5f );
	}
	t.muteEffects( s.effectsMuted != 0, 0.5f );
	if ( force || s.effectsVolume != a.sound.effectsVolume ) {
		t.setEffectsVolume( Volume( s.effectsVolume ), 0.5f );
	}

	// 9: the display mode nearest to the stored size
	const ProfileDisplay &d = p.display;
	const bool			  modeChanged = force || d.width != a.display.width || d.height != a.display.height || d.depth != a.display.depth;
	if ( modeChanged && allowDisplayChange && t.canChangeDisplayMode() ) {
		DisplayMode	  mode;
		// The stored size need not be supported: the search returns an index, and the mode is
		// applied only if that index yields one.
		const int32_t index = OptionLists::FindNearestDisplayMode( static_cast<uint16_t>( d.width ), static_cast<uint16_t>( d.height ), d.depth );
		if ( OptionLists::GetSupportedMode( index, mode ) ) {
			t.applyDisplayMode( mode );
		}
	}

	// 10: the gamma ramp
	if ( force || d.brightness != a.display.brightness ) {
		uint16_t ramp[3][256];
		// Brightness above 100 counts as 100, so a stored 180 gives the same ramp as 100.
		ComputeGammaRamp( d.brightness > 100 ? 100 : d.brightness, ramp );
		t.setGammaRamp( ramp );
	}

	// 11-14: water, clouds and shadows, cloth and grass
	using namespace ProfileFields;
	const uint8_t *sw = d.switches;
	t.setWaterRipples( sw[RIPPLES] != 0 );
	// Unlike the ripples, the reflections are touched only on a change, as this switches the
	// level's water mode.
	if ( force || sw[REFLECTIONS] != a.display.switches[REFLECTIONS] ) {
		t.rebuildWaterReflections( sw[REFLECTIONS] != 0 );
	}
	t.setClouds( sw[CLOUDS] != 0, sw[STENCIL_SHADOWS] != 0 );
	t.setClothAndGrass( sw[CLOTH] != 0, sw[GRASS] != 0 );

	// 15: the difficulty, which computer opponents and scripts read: never from a local profile in a network
	// game or a playback
	if ( t.isLocalLiveGame() ) {
		t.setDifficulty( p.options.difficulty );
	}

	// 16: the game options
	GameOptions &o = g_GameOptions;
	// Chat mode 1 stays 1; any other stored value becomes 0.
	o.SetChatMode( ChatMode( p ) == 1 ? 1 : 0 );
	// The live option is compared too: if it was altered since the last apply, an unchanged
	// profile still restores its own value. The scroll speed below works the same way.
	if ( force || Maturity( p ) != Maturity( g_AppliedProfile ) || o.maturity != ( Maturity( p ) != 0 ) ) {
		o.SetMaturity( Maturity( p ) != 0 );
	}
	o.playerPanelFlag = ChatPanel( p ) != 0;
	if ( force || p.options.scrollSpeed != a.options.scrollSpeed || o.scrollSpeed != p.options.scrollSpeed ) {
		o.SetScrollSpeed( p.options.scrollSpeed );
	}
	// The game options keep their own copy of the switches already sent to the renderers above, so
	// both must be updated together.
	o.switches[GameOptions::SWITCH_CLOTH] = sw[CLOTH] != 0;
	o.switches[GameOptions::SWITCH_GRASS] = sw[GRASS] != 0;
	o.switches[GameOptions::SWITCH_CLOUDS] = sw[CLOUDS] != 0;
	o.profileValues[0] = d.detailChoice1;
	o.profileValues[1] = d.detailChoice2;
	o.switches[GameOptions::SWITCH_STENCIL_SHADOWS] = sw[STENCIL_SHADOWS] != 0;
	o.switches[GameOptions::SWITCH_SWAYING_TREES] = sw[SWAYING_TREES] != 0;
	o.switches[GameOptions::SWITCH_WATER_REFLECTIONS] = sw[REFLECTIONS] != 0;
	o.switches[GameOptions::SWITCH_WATER_RIPPLES] = sw[RIPPLES] != 0;
	o.SetTerrainFowAveraging( sw[TERRAIN_FOW] != 0 );
	o.SetObjectFowAveraging( sw[OBJECT_FOW] != 0 );

	// 17: the command defaults (read from the applied copy by the order writers) and the group-movement default
	g_GameSetup.SetSlotDefaultByte( GroupMovementOff( p ) != 0 ? 0 : 1 );

	// 18
	RememberAppliedProfile( p );
}
