#ifndef MENUS_PROFILESETTINGS_H
#define MENUS_PROFILESETTINGS_H

#include <cstdint>

#include "persist/PlayerProfile.h"
#include "render/device/Q_RasterizerTypes.h"

/*
===============================================================================

	Applying a profile

	ApplyProfileSettings hands a profile's display, sound and detail
	settings to the running systems in a fixed order and remembers what it
	applied in g_AppliedProfile; a value equal to the remembered one is not
	set again unless forced (the mutes are set every time). Start-up applies
	the current profile once (no display change, forced); the options' OK,
	their apply-now and the in-game display options apply a copy.

	The settings are presentation and local: nothing here reaches the
	simulation, but for the difficulty level, which computer opponents and
	scripts read and which is only taken from the profile in a local game
	that is not a playback. The group-movement switch reaches the game only
	as command 70 (the in-game options write it).

	The systems are reached through g_ProfileSettingsTargets, whose entries
	start bound to the real ones; tests replace them.

===============================================================================
*/

struct ProfileSettingsTargets {
	void ( *muteDialogue )( bool on );
	void ( *setDialogueVolume )( float volume );
	void ( *muteMaster )( bool on );
	void ( *setMasterVolume )( float volume, float fade );
	void ( *muteMusic )( bool on, float fade );
	void ( *setMusicVolume )( float volume, float fade );
	void ( *muteEffects )( bool on, float fade );
	void ( *setEffectsVolume )( float volume, float fade );
	// The rasterizer allows a mode change now.
	bool ( *canChangeDisplayMode )();
	// The mode change and the device reset.
	void ( *applyDisplayMode )( const DisplayMode &mode );
	void ( *setGammaRamp )( const uint16_t ( &ramp )[3][256] );
	void ( *setWaterRipples )( bool on );
	void ( *rebuildWaterReflections )( bool on );
	void ( *setClouds )( bool clouds, bool sunShadows );
	void ( *setClothAndGrass )( bool cloth, bool grass );
	// The game may take the profile's difficulty: a local game that is no playback.
	bool ( *isLocalLiveGame )();
	void ( *setDifficulty )( int32_t level );
};
extern ProfileSettingsTargets g_ProfileSettingsTargets;
// The targets as they start (the real systems).
ProfileSettingsTargets		  DefaultProfileSettingsTargets();

// The settings last applied.
extern PlayerProfile g_AppliedProfile;

// The gamma exponent of a brightness 0..100: 5 / (b / 100 x 9 + 1).
float GammaExponent( int32_t brightness );
void  ApplyProfileSettings( const PlayerProfile &profile, bool allowDisplayChange, bool force );
void  RememberAppliedProfile( const PlayerProfile &profile );

// The options' command defaults as the order writers read them (1: the passive flag's, 2: the run flag's).
bool GetAppliedCommandDefault( int32_t which );

// Which profile fields hold the settings that have no block of their own.
namespace ProfileFields {
inline int32_t	 &ChatMode( PlayerProfile &p ) { return p.names.optionWord3; }
inline uint8_t	 &ChatPanel( PlayerProfile &p ) { return p.names.flags[0]; }
inline uint8_t	 &Maturity( PlayerProfile &p ) { return p.names.flags[1]; }
inline uint8_t	 &CommandDefault1( PlayerProfile &p ) { return p.names.flags[2]; }
inline uint8_t	 &CommandDefault2( PlayerProfile &p ) { return p.names.flags[3]; }
inline uint8_t	 &GroupMovementOff( PlayerProfile &p ) { return p.names.flags[4]; }
constexpr int32_t CLOUDS = 0, RIPPLES = 1, REFLECTIONS = 2, SWAYING_TREES = 3, STENCIL_SHADOWS = 4, CLOTH = 5, GRASS = 6,
				  TERRAIN_FOW = 7, OBJECT_FOW = 8;
} // namespace ProfileFields

#endif
