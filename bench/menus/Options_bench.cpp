// Applying a profile with nothing changed since the last application: the mutes and the detail switches are set
// again, nothing else (the targets are no-ops, so the figure is the comparison and the game options' own work).

#include <benchmark/benchmark.h>

#include "menus/ProfileSettings.h"

namespace {

void ApplyUnchangedProfile( benchmark::State &state ) {
	ProfileSettingsTargets &t = g_ProfileSettingsTargets;
	t.muteDialogue = []( bool ) {};
	t.setDialogueVolume = []( float ) {};
	t.muteMaster = []( bool ) {};
	t.setMasterVolume = []( float, float ) {};
	t.muteMusic = []( bool, float ) {};
	t.setMusicVolume = []( float, float ) {};
	t.muteEffects = []( bool, float ) {};
	t.setEffectsVolume = []( float, float ) {};
	t.canChangeDisplayMode = [] { return false; };
	t.applyDisplayMode = []( const DisplayMode & ) {};
	t.setGammaRamp = []( const uint16_t( & )[3][256] ) {};
	t.setWaterRipples = []( bool ) {};
	t.rebuildWaterReflections = []( bool ) {};
	t.setClouds = []( bool, bool ) {};
	t.setClothAndGrass = []( bool, bool ) {};
	t.isLocalLiveGame = [] { return false; };
	t.setDifficulty = []( int32_t ) {};
	PlayerProfile profile;
	profile.SetDefaults();
	ApplyProfileSettings( profile, false, true );
	for ( auto _ : state ) {
		ApplyProfileSettings( profile, true, false );
	}
	g_ProfileSettingsTargets = DefaultProfileSettingsTargets();
}
BENCHMARK( ApplyUnchangedProfile )->Unit( benchmark::kMicrosecond );

} // namespace
