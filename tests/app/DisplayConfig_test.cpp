/*
 * Checks the stored video settings, the display mode chosen from them, the delayed rebuild of
 * device objects and the conversion of 16-bit colors. The settings tests work on real files, so
 * their fixture moves the process into a fresh temporary directory and back again. The restore
 * test swaps the global service table for its own callbacks and puts the old one back at the end.
 */
#include "app/DisplayConfig.h"
#include "app/DisplaySettings.h"

#include "base/Q_PathString.h"
#include "base/Q_String.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class VideoStateTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_NE( getcwd( previous, sizeof( previous ) ), nullptr );
		// mkdtemp writes the final name over the X characters, so this must be a writable array,
		// not a pointer to a literal.
		char pattern[] = "/tmp/video_state_XXXXXX";
		ASSERT_NE( mkdtemp( pattern ), nullptr );
		dir = pattern;
		ASSERT_EQ( chdir( dir.c_str() ), 0 );
		// The base directory has to be refreshed after each chdir, here and in TearDown, for the
		// settings path to follow the move.
		RefreshBaseDirectory();
	}
	void TearDown() override {
		// The process leaves the directory before it is deleted, and later tests find the working
		// directory they started with.
		ASSERT_EQ( chdir( previous ), 0 );
		RefreshBaseDirectory();
		ASSERT_EQ( system( ( "rm -rf '" + dir + "'" ).c_str() ), 0 );
	}
	std::string ReadFile() const {
		std::ifstream	  in( dir + "/Korvo.ini", std::ios::binary );
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	char		previous[4096];
	std::string dir;
};

TEST_F( VideoStateTest, MissingFileGivesDefaults ) {
	const VideoState state = ReadVideoStateFile();
	EXPECT_EQ( state.width, 1024u );
	EXPECT_EQ( state.height, 768u );
	EXPECT_EQ( state.depth, 16u );
	Q_String path;
	GetVideoStatePath( path );
	EXPECT_TRUE( std::string( path.GetNarrow() ).ends_with( "\\Korvo.ini" ) );
}

TEST_F( VideoStateTest, WriteThenReadBack ) {
	// The file's name and section differ in case from the ones the code uses, yet the existing
	// file must be updated. Depth changes in place, the missing keys join the end of the section
	// and [Other] stays as it was. The unnamed stream closes at the end of this statement, so the
	// text is on disk before the write.
	std::ofstream( dir + "/korvo.INI", std::ios::binary ) << "[Other]\r\nx=1\r\n[videostate]\r\nDepth=24\r\n";
	ASSERT_TRUE( WriteVideoStateFile( { 1280, 1024, 32 } ) );
	std::ifstream	  in( dir + "/korvo.INI", std::ios::binary );
	std::stringstream s;
	s << in.rdbuf();
	EXPECT_EQ( s.str(), "[Other]\r\nx=1\r\n[videostate]\r\nDepth=32\r\nWidth=1280\r\nHeight=1024\r\n" );
	const VideoState state = ReadVideoStateFile();
	EXPECT_EQ( state.width, 1280u );
	EXPECT_EQ( state.height, 1024u );
	EXPECT_EQ( state.depth, 32u );
}

// Size and depth are judged separately: 1280x800 matches no mode and falls back to index 4, the
// one for 1024x768, but its depth of 32 still selects format 22. Depths of 16 and 24, and a
// missing depth, give 23.
TEST_F( VideoStateTest, StoredSizeAndDepthChooseTheDisplayMode ) {
	struct Case {
		const char *contents; // nullptr: no settings file
		int32_t		modeIndex;
		int32_t		displayFormat;
	} cases[] = {
		{ nullptr, 4, 23 },
		{ "[VideoState]\r\nWidth=1280\r\nHeight=1024\r\nDepth=32\r\n", 7, 22 },
		{ "[VideoState]\r\nWidth=1280\r\nHeight=960\r\n", 6, 23 },
		{ "[VideoState]\r\nWidth=1280\r\nHeight=800\r\nDepth=32\r\n", 4, 22 },
		{ "[VideoState]\r\nWidth=640\r\nHeight=480\r\nDepth=24\r\n", 2, 23 },
		{ "[VideoState]\r\nWidth=1600\r\nHeight=1200\r\n", 9, 23 },
	};
	for ( const Case &c : cases ) {
		// Removes the previous case's file, so that a case without contents really finds none.
		// Nothing exists yet in the first round, and the failure is ignored.
		unlink( ( dir + "/Korvo.ini" ).c_str() );
		if ( c.contents != nullptr ) {
			std::ofstream( dir + "/Korvo.ini", std::ios::binary ) << c.contents;
		}
		DisplaySettings settings;
		// Neither -1 is an expected result, so both fields must be filled in by the call.
		DisplayMode		mode( -1, -1 );
		settings.ReadVideoState( mode );
		EXPECT_EQ( mode.modeIndex, c.modeIndex ) << ( c.contents ? c.contents : "no file" );
		EXPECT_EQ( mode.displayFormat, c.displayFormat ) << ( c.contents ? c.contents : "no file" );
		EXPECT_TRUE( settings.IsFullScreen() );
	}
}

TEST( DisplaySettingsTest, WithoutRasterizerTheResolutionIsTheDefault ) {
	DisplaySettings settings;
	EXPECT_FALSE( settings.IsFullScreen() );
	uint32_t width = 0, height = 0;
	settings.GetResolution( width, height );
	EXPECT_EQ( width, 1024u );
	EXPECT_EQ( height, 768u );
}

namespace restore {
// The callbacks below capture nothing, so the state they share with the test lives at namespace
// scope.
bool loading;
int	 rebuilds;
} // namespace restore

TEST( DisplaySettingsTest, DeviceRestoreWaitsForTheLoader ) {
	const DisplaySettingsServices saved = g_DisplaySettingsServices;
	g_DisplaySettingsServices = {};
	g_DisplaySettingsServices.isLoadingGame = [] { return restore::loading; };
	g_DisplaySettingsServices.restoreDeviceObjects = [] { restore::rebuilds++; };
	g_DeferredRestorePending = 0;
	restore::rebuilds = 0;

	// Two device restores during loading rebuild nothing and leave one pending mark. Once loading
	// ends, a single call does one rebuild for both, and the next device restore rebuilds at once.
	restore::loading = true;
	DisplaySettings::OnDeviceRestored( 0 );
	DisplaySettings::OnDeviceRestored( 0 );
	EXPECT_EQ( restore::rebuilds, 0 );
	EXPECT_EQ( g_DeferredRestorePending, 1 );

	restore::loading = false;
	g_DisplaySettings.RestoreDeviceObjects();
	EXPECT_EQ( restore::rebuilds, 1 );
	DisplaySettings::OnDeviceRestored( 0 );
	EXPECT_EQ( restore::rebuilds, 2 );

	g_DeferredRestorePending = 0;
	g_DisplaySettingsServices = saved;
}

TEST( ColorFrom565, ExpandsToOpaquePixels ) {
	struct Case {
		uint16_t pixel;
		// For white, 0xF8FCF801 / 256 drops the low byte and leaves 0xF8FCF8; subtracting
		// 0x1000000 wraps around and makes the top byte 0xFF. The channels are shifted up without
		// filling the low bits, so a full 5-bit channel gives 0xF8 and a full 6-bit one 0xFC.
		uint32_t opaque; // word / 256 - 0x1000000
	} cases[] = {
		{ 0xFFFF, 0xFFF8FCF8u },
		{ 0x0000, 0xFF000000u },
		{ 0xF800, 0xFFF80000u },
		{ 0x07E0, 0xFF00FC00u },
		{ 0x001F, 0xFF0000F8u },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( Q_ColorFrom565( c.pixel ) / 256u - 0x1000000u, c.opaque ) << c.pixel;
	}
	EXPECT_EQ( Q_ColorFrom565( 0xFFFF ), 0xF8FCF801u );
}

} // namespace
