// The executable's sound entries reach the audio manager, and unbinding empties them.

#include "AudioGameFixture.h"
#include "app/GameInitialize.h"
#include "buildings/BuildingServices.h"
#include "buildings/CatapultServices.h"
#include "main/AppBindings.h"
#include "orders/StateUnitInterface.h"
#include "orders/WorkerServices.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "units/ProjectileServices.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

namespace {

class AudioBindingsTest : public AudioGameFixture {};

} // namespace

// Checks the bindings in three stages: the entries are filled, calls through a number of them
// reach the real audio manager, and unbinding leaves them null.
TEST_F( AudioBindingsTest, EverySoundEntryIsBoundAndPlays ) {
	// Binding has to come before the table below, whose conditions are evaluated once, when the
	// array is initialised.
	BindAppServices();
	const struct {
		const char *name;
		bool		bound;
	} entries[] = {
		{ "init music volume", g_GameInitServices.setMusicVolume != nullptr },
		{ "init stop music", g_GameInitServices.stopMusic != nullptr },
		{ "init clear playlist", g_GameInitServices.clearMusicPlaylist != nullptr },
		{ "init music system volume", g_GameInitServices.setMusicSystemVolume != nullptr },
		{ "init audio busy", g_GameInitServices.isAudioBusy != nullptr },
		{ "init tear down", g_GameInitServices.tearDownGame != nullptr },
		{ "time of day", g_TimeOfDayServices.switchAmbientSounds != nullptr },
		{ "weather 2D", g_WeatherServices.play2DSound != nullptr },
		{ "weather loop", g_WeatherServices.startLoopingSound != nullptr && g_WeatherServices.stopSound != nullptr },
		{ "weather volume", g_WeatherServices.setSoundVolume != nullptr && g_WeatherServices.isSoundPlaying != nullptr },
		{ "objects", g_ObjectServices.playSound3D != nullptr && g_ObjectServices.startLoopingSound != nullptr &&
						 g_ObjectServices.moveLoopingSound != nullptr && g_ObjectServices.stopLoopingSound != nullptr &&
						 g_ObjectServices.isSoundPlaying != nullptr },
		{ "players", g_PlayerServices.playNotice != nullptr && g_PlayerServices.playPowerLevelSound != nullptr },
		{ "workers", g_WorkerServices.playNotice != nullptr },
		{ "unit states", g_StateServices.playUnitResponse != nullptr && g_StateServices.setVoiceVolume != nullptr &&
							 g_StateServices.playSound != nullptr },
		{ "units", g_UnitServices.stopUnitSounds != nullptr && g_UnitServices.playUnitResponse3D != nullptr },
		{ "unit presentation", g_UnitPresentation.playSound3D != nullptr && g_UnitPresentation.isSoundPlaying != nullptr &&
								   g_UnitPresentation.setSoundPosition != nullptr && g_UnitPresentation.stopSound != nullptr },
		{ "projectiles", g_ProjectileServices.playSound3D != nullptr },
		{ "buildings", g_BuildingServices.playUnitResponse != nullptr && g_BuildingServices.playInterfaceSound != nullptr &&
						   g_BuildingServices.playSound3D != nullptr && g_BuildingServices.isSoundPlaying != nullptr &&
						   g_BuildingServices.stopSound != nullptr && g_BuildingServices.playNotice != nullptr },
		{ "catapults", g_CatapultServices.playSound3D != nullptr && g_CatapultServices.stopSound != nullptr &&
						   g_CatapultServices.pauseSound != nullptr && g_CatapultServices.resumeSound != nullptr },
	};
	// EXPECT rather than ASSERT lets one run name all the groups with an unbound entry.
	for ( const auto &e : entries ) {
		EXPECT_TRUE( e.bound ) << e.name;
	}

	// Event 1 for speech set 0, with equal volumes, chance 1.0 and a single file, leaves nothing
	// to a random draw, so the response must play.
	SetResponse( 0, 1, 0, 1.0f, 1.0f, 1.0f, { { 1, 1 } } );
	ASSERT_TRUE( InitAudio() );
	// the unit states ask (response, unit type): the type is the speech set
	const uint32_t voice = g_StateServices.playUnitResponse( 1, 0 );
	EXPECT_NE( voice, 0u );
	// The voice returned is a handle of the instance pool, so the result can be read back there:
	// 0.25 arrives as the base volume unscaled.
	g_StateServices.setVoiceVolume( voice, 0.25f );
	EXPECT_FLOAT_EQ( Q_SoundInstancePool::Find( voice )->params.baseVolume, 0.25f );
	// No notice is playing yet, so this one starts at once and becomes the current notice.
	g_WorkerServices.playNotice( 0 );
	EXPECT_NE( g_AudioManager.GetCurrentNotice(), 0u );
	// Definition 2 is the one that loops, so its cue can't run out before the query. What comes
	// back is a cue handle, and isSoundPlaying expects that kind.
	const uint32_t cue = g_ObjectServices.startLoopingSound( 2, Q_Vector( 1.0f, 1.0f, 0.0f ), 0.0f );
	EXPECT_TRUE( g_ObjectServices.isSoundPlaying( cue ) );

	// These calls have no result to compare; they show that the entries can be called with the
	// manager running. The new loop's handle goes straight into stopSound, so no weather sound is
	// left over.
	g_TimeOfDayServices.switchAmbientSounds( true, 2000 );
	g_WeatherServices.stopSound( g_WeatherServices.startLoopingSound( 2, 0.5f, 0 ), 0 );

	// Unbinding also matters for later tests in the same process, which would otherwise find these
	// entries still bound to the audio manager. Four entries from three service tables serve as
	// samples.
	UnbindAppServices();
	EXPECT_EQ( g_StateServices.playUnitResponse, nullptr );
	EXPECT_EQ( g_ObjectServices.playSound3D, nullptr );
	EXPECT_EQ( g_GameInitServices.isAudioBusy, nullptr );
	EXPECT_EQ( g_GameInitServices.tearDownGame, nullptr );
}
