// Applying a profile: what is set every time, what only when it changed, the gamma ramp, the display mode and
// the difficulty, on fakes of the systems that take them.

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "menus/OptionLists.h"
#include "menus/ProfileSettings.h"
#include "render/device/Q_Rasterizer.h"

namespace {

// Runs ApplyProfileSettings against fakes and checks which setters it calls and with what values.
// SetUp puts a fake into the fields of g_ProfileSettingsTargets; most append a name to s_Calls,
// while the ramp, mode and difficulty are stored for later checks. Each test edits the fixture's
// profile, calls Apply and compares the calls or the stored values. Whether a value counts as
// changed depends on g_AppliedProfile, which carries over from one Apply to the next within a
// test, so the order of passes matters.
std::vector<std::string> s_Calls;
uint16_t				 s_Ramp[3][256];
DisplayMode				 s_Mode;
bool					 s_LocalLive = true;
// -1 marks that setDifficulty was not called.
int32_t					 s_Difficulty = -1;

class ProfileSettingsTest : public MenuTest {
protected:
	PlayerProfile profile;

	void SetUp() override {
		MenuTest::SetUp();
		s_Calls.clear();
		s_LocalLive = true;
		s_Difficulty = -1;
		ProfileSettingsTargets &t = g_ProfileSettingsTargets;
		t.muteDialogue = []( bool ) { s_Calls.push_back( "mute dialogue" ); };
		t.setDialogueVolume = []( float ) { s_Calls.push_back( "dialogue" ); };
		t.muteMaster = []( bool ) { s_Calls.push_back( "mute master" ); };
		t.setMasterVolume = []( float, float ) { s_Calls.push_back( "master" ); };
		t.muteMusic = []( bool, float ) { s_Calls.push_back( "mute music" ); };
		t.setMusicVolume = []( float, float ) { s_Calls.push_back( "music" ); };
		t.muteEffects = []( bool, float ) { s_Calls.push_back( "mute effects" ); };
		t.setEffectsVolume = []( float, float ) { s_Calls.push_back( "effects" ); };
		// Allows the switch by default, so the allow argument decides until a test replaces this
		// fake.
		t.canChangeDisplayMode = [] { return true; };
		t.applyDisplayMode = []( const DisplayMode &m ) {
			s_Mode = m;
			s_Calls.push_back( "mode" );
		};
		t.setGammaRamp = []( const uint16_t( &ramp )[3][256] ) {
			memcpy( s_Ramp, ramp, sizeof( s_Ramp ) );
			s_Calls.push_back( "gamma" );
		};
		// This fake and those for clouds, cloth and grass record nothing, so they never show up in
		// the exact call lists compared below.
		t.setWaterRipples = []( bool ) {};
		t.rebuildWaterReflections = []( bool ) { s_Calls.push_back( "reflections" ); };
		t.setClouds = []( bool, bool ) {};
		t.setClothAndGrass = []( bool, bool ) {};
		t.isLocalLiveGame = [] { return s_LocalLive; };
		t.setDifficulty = []( int32_t level ) { s_Difficulty = level; };
		profile.SetDefaults();
		// Without this reset, values applied by an earlier test could count as unchanged and their
		// setters would be skipped.
		g_AppliedProfile = PlayerProfile();
	}
	void TearDown() override {
		// The targets are global: left in place, the fakes would also serve the tests that run
		// later.
		g_ProfileSettingsTargets = DefaultProfileSettingsTargets();
		g_AppliedProfile = PlayerProfile();
		MenuTest::TearDown();
	}
	// The calls of one application.
	std::vector<std::string> Apply( bool allow, bool force ) {
		s_Calls.clear();
		ApplyProfileSettings( profile, allow, force );
		return s_Calls;
	}
};

TEST_F( ProfileSettingsTest, AnUnchangedValueIsNotSetAgainButTheMutesAlwaysAre ) {
	// The forced pass brings the applied copy level with the profile, so the music volume is the
	// one difference in the next pass.
	Apply( false, true );
	profile.sound.musicVolume = 40;
	EXPECT_EQ( Apply( true, false ),
			   ( std::vector<std::string>{ "mute dialogue", "mute master", "mute music", "music", "mute effects" } ) );
	EXPECT_EQ( g_AppliedProfile.sound.musicVolume, 40 ) << "the applied copy follows";
	// The volume is still 40, now equal to the applied copy, so "music" drops out and the four
	// mutes remain.
	EXPECT_EQ( Apply( true, false ), ( std::vector<std::string>{ "mute dialogue", "mute master", "mute music", "mute effects" } ) );
	const std::vector<std::string> forced = Apply( false, true );
	for ( const char *each : { "dialogue", "master", "music", "effects", "gamma", "reflections" } ) {
		EXPECT_NE( std::find( forced.begin(), forced.end(), each ), forced.end() ) << each << " when forced";
	}
}

TEST_F( ProfileSettingsTest, BrightnessGivesTheGammaRampTruncated ) {
	EXPECT_FLOAT_EQ( GammaExponent( 0 ), 5.0f );
	EXPECT_FLOAT_EQ( GammaExponent( 100 ), 0.5f );
	profile.display.brightness = 0;
	Apply( false, true );
	// 100 / 255 is about 0.3922 and its fifth power about 0.009275; times 65535 that is about
	// 607.8, which truncates to 607 where rounding would give 608.
	EXPECT_EQ( s_Ramp[0][100], 607 ) << "65535 x (100 / 255)^5 = 607.4";
	EXPECT_EQ( s_Ramp[2][100], 607 );
	// The ends do not depend on the exponent: 1 to any positive power is 1 and 0 stays 0.
	EXPECT_EQ( s_Ramp[1][255], 65535 );
	EXPECT_EQ( s_Ramp[1][0], 0 );
}

TEST_F( ProfileSettingsTest, TheDisplayModeChangesOnlyWhenItChangedAndIsAllowed ) {
	ASSERT_GT( Q_Rasterizer::GetDisplayModeCount(), 1u );
	profile.display.width = 800;
	profile.display.height = 600;
	profile.display.depth = 32;
	EXPECT_EQ( std::count( s_Calls.begin(), s_Calls.end(), "mode" ), 0 );
	// Force does not override a false allow. The next pass, allowed but not forced, relies on 800
	// x 600 x 32 already counting as applied.
	std::vector<std::string> calls = Apply( false, true );
	EXPECT_EQ( std::count( calls.begin(), calls.end(), "mode" ), 0 ) << "start-up never switches";
	calls = Apply( true, false );
	EXPECT_EQ( std::count( calls.begin(), calls.end(), "mode" ), 0 ) << "the same mode again";
	calls = Apply( true, true );
	EXPECT_EQ( std::count( calls.begin(), calls.end(), "mode" ), 1 ) << "forced";
	profile.display.width = 1024;
	profile.display.height = 768;
	calls = Apply( true, false );
	ASSERT_EQ( std::count( calls.begin(), calls.end(), "mode" ), 1 );
	uint32_t w = 0, h = 0, bits = 0;
	// s_Mode holds list indices; turning them back into a size and depth keeps the test
	// independent of how the modes are numbered.
	OptionLists::GetResolution( s_Mode.modeIndex, w, h );
	OptionLists::GetColorDepth( s_Mode.displayFormat, bits );
	EXPECT_EQ( w, 1024u );
	EXPECT_EQ( h, 768u );
	EXPECT_EQ( bits, 32u );
	// A refusal here wins even when the pass is both allowed and forced.
	g_ProfileSettingsTargets.canChangeDisplayMode = [] { return false; };
	calls = Apply( true, true );
	EXPECT_EQ( std::count( calls.begin(), calls.end(), "mode" ), 0 ) << "the rasterizer refuses";
}

TEST_F( ProfileSettingsTest, TheDifficultyComesFromTheProfileOnlyInALocalLiveGame ) {
	profile.options.difficulty = 2;
	Apply( false, false );
	EXPECT_EQ( s_Difficulty, 2 );
	// Back to the marker, so that a call in the next, forced pass would show.
	s_Difficulty = -1;
	s_LocalLive = false;
	Apply( false, true );
	EXPECT_EQ( s_Difficulty, -1 ) << "a network game or a playback keeps its own";
	// the real rule: a session or a playback
	g_ProfileSettingsTargets.isLocalLiveGame = DefaultProfileSettingsTargets().isLocalLiveGame;
	// Both globals are changed below and put back by hand at the end, as this fixture's TearDown
	// does not restore them.
	const int32_t mode = g_GameSetup.sessionMode, type = g_GameOptions.gameType;
	g_GameSetup.sessionMode = 2;
	EXPECT_FALSE( g_ProfileSettingsTargets.isLocalLiveGame() );
	g_GameSetup.sessionMode = 0;
	g_GameOptions.gameType = 2;
	EXPECT_FALSE( g_ProfileSettingsTargets.isLocalLiveGame() );
	// With session mode and game type both 0 the rule holds; a 2 in either one was enough to break
	// it.
	g_GameOptions.gameType = 0;
	EXPECT_TRUE( g_ProfileSettingsTargets.isLocalLiveGame() );
	g_GameSetup.sessionMode = mode;
	g_GameOptions.gameType = type;
}

TEST_F( ProfileSettingsTest, TheGameOptionsAndTheGroupMovementDefaultFollowTheProfile ) {
	// The sense is inverted: 1 here gives a slot default byte of 0, and 0 gives 1.
	ProfileFields::GroupMovementOff( profile ) = 1;
	ProfileFields::CommandDefault1( profile ) = 0;
	profile.display.switches[ProfileFields::GRASS] = 0;
	Apply( false, false );
	EXPECT_FALSE( g_GameOptions.switches[GameOptions::SWITCH_GRASS] );
	// Only grass was switched off; cloth keeps its default, as command default 2 does beside 1.
	EXPECT_TRUE( g_GameOptions.switches[GameOptions::SWITCH_CLOTH] );
	EXPECT_FALSE( GetAppliedCommandDefault( 1 ) );
	EXPECT_TRUE( GetAppliedCommandDefault( 2 ) );
	g_GameSetup.ResetSlot( 3 );
	EXPECT_EQ( g_GameSetup.slots[3].slotDefaultByte, 0 );
	ProfileFields::GroupMovementOff( profile ) = 0;
	Apply( false, false );
	// ResetSlot fills the byte from the applied default, so the slot is reset again after the
	// second pass before it is checked.
	g_GameSetup.ResetSlot( 3 );
	EXPECT_EQ( g_GameSetup.slots[3].slotDefaultByte, 1 );
}

} // namespace
