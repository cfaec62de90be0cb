// The sample level's placed torch on OpenGL (the offscreen driver, Mesa's software rasterizer where no GPU
// exists): by night its fire shows around the torch's place in the frame of the running sample game, and the
// same view without the level's effects shows none of it. Skipped without an OpenGL 3.3 device.

#include "SampleGameFixture.h"
#include "ScreenshotFrame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "effects/EffectInstanceManager.h"
#include "platform/gfx/Device.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"
#include "terrain/TimeOfDay.h"

namespace {

// A frame read back: 0xRRGGBB, top row first.
struct Frame {
	uint32_t			  width = 0, height = 0;
	std::vector<uint32_t> rgb;

	uint32_t At( int32_t x, int32_t y ) const {
		if ( x < 0 || y < 0 || x >= static_cast<int32_t>( width ) || y >= static_cast<int32_t>( height ) ) {
			return 0;
		}
		return rgb[static_cast<size_t>( y ) * width + static_cast<size_t>( x )];
	}
};

AppShellServices s_Bound;
bool			 s_AfterFader = false;
bool			 s_Capture = false;
Frame			 s_Frame;
uint32_t		 s_Captured = 0;
Q_Vector		 s_Eye, s_Target;

void ReadScreenshot() {
	ScreenshotFrame shot;
	if ( !ReadScreenshotFrame( "TorchPixels.tga", shot ) ) {
		return;
	}
	Frame f;
	f.width = shot.width;
	f.height = shot.height;
	f.rgb.resize( shot.rgb.size() / 3 );
	for ( size_t i = 0; i < f.rgb.size(); i++ ) {
		const uint8_t *p = &shot.rgb[i * 3];
		f.rgb[i] = static_cast<uint32_t>( p[0] ) << 16 | static_cast<uint32_t>( p[1] ) << 8 | p[2];
	}
	s_Frame = std::move( f );
	s_Captured++;
}

// The frame read back after the fader's flush when asked for; the view close over the torch.
void Watch() {
	s_Bound = g_AppServices;
	g_AppServices.drawScreenFader = []( uint32_t t ) {
		s_Bound.drawScreenFader( t );
		s_AfterFader = true;
	};
	g_AppServices.flushOverlayPrimitives = [] {
		s_Bound.flushOverlayPrimitives();
		if ( s_AfterFader && s_Capture ) {
			ReadScreenshot();
			s_Capture = false;
		}
		s_AfterFader = false;
	};
	g_AppServices.applyCamera = []( bool ) {
		uint32_t width = 0, height = 0;
		Q_Rasterizer::GetRenderAreaSize( width, height );
		if ( width == 0 || height == 0 ) {
			return;
		}
		Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, width, height, 0.0f, 1.0f ) );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.0f, (float)width / (float)height, 1.0f, 500.0f ) );
		Q_Rasterizer::SetViewMatrix( s_Eye, s_Target, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
	};
	g_AppServices.getCameraEye = []( bool, Q_Vector &eye ) { eye = s_Eye; };
}

// Frames of the running game for a while of real time (the effects run on the frame clock).
void RunFor( uint32_t milliseconds ) {
	const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds( milliseconds );
	while ( std::chrono::steady_clock::now() < end ) {
		g_MainFrame.Dispatch();
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
}

} // namespace

class GameEffectsGlTest : public SampleGameTest {
protected:
	void TearDown() override {
		SampleGameTest::TearDown();
		setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	}
	// The next frame that reaches the fader, read back; false when none does within 120 s.
	static bool Capture() {
		const uint32_t before = s_Captured;
		s_Capture = true;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Captured == before && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Captured != before && s_Frame.width != 0;
	}
};

TEST_F( GameEffectsGlTest, ThePlacedTorchShowsItsFireByNight ) {
	setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	std::string error;
	ASSERT_TRUE( BuildSampleData( QZ_SOURCE_DIR "/content", folder.host.string(), error ) ) << error;
	EnterFolder();
	if ( !win::IsOpenGLWindow( window ) ) {
		GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
	}
	SetArguments( { "-map", SAMPLE_LEVEL_NAME } );
	if ( !Startup() ) {
		GTEST_SKIP() << "no OpenGL 3.3 device on the offscreen driver";
	}
	g_GameInitServices.countStartPositions = [] { return 8; };
	OnActivateApp( true );
	for ( int i = 0; i < 200000 && g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::yield();
	}
	ASSERT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );

	const auto &placed = g_EffectInstanceManager.GetLevelEffects();
	ASSERT_EQ( placed.size(), 1u ) << "the sample level places one effect";
	const Q_Vector torch = placed[0].position;
	s_Target = Q_Vector( torch.x, torch.y, torch.z + 0.5f, 0.0f );
	s_Eye = Q_Vector( torch.x, torch.y - 5.0f, torch.z + 2.5f, 0.0f );
	Watch();

	// by night the torch plays its night type; its fire rises from the torch's place
	ASSERT_NE( g_TimeOfDayServices.switchLevelEffects, nullptr );
	g_TimeOfDayServices.switchLevelEffects( false );
	ASSERT_EQ( placed[0].firstRunning, 0 );
	RunFor( 1500 );
	ASSERT_TRUE( Capture() );
	const Frame night = s_Frame;
	int32_t		tx = 0, ty = 0;
	Q_Rasterizer::ProjectToScreen( s_Target, tx, ty );

	// the same view without the level's effects, once the last particles are gone
	g_EffectInstanceManager.StopLevelEffects();
	RunFor( 3000 );
	ASSERT_TRUE( Capture() );
	const Frame without = s_Frame;
	ASSERT_EQ( without.width, night.width );

	// pixels around the torch that the fire made brighter and warmer (added light, red above blue)
	const int32_t reach = static_cast<int32_t>( night.height / 6 );
	uint32_t	  fire = 0, elsewhere = 0;
	for ( int32_t y = 0; y < static_cast<int32_t>( night.height ); y++ ) {
		for ( int32_t x = 0; x < static_cast<int32_t>( night.width ); x++ ) {
			const uint32_t a = night.At( x, y ), b = without.At( x, y );
			const int32_t  red = static_cast<int32_t>( a >> 16 & 0xFFu ) - static_cast<int32_t>( b >> 16 & 0xFFu );
			const bool	   warm = red > 24 && ( a >> 16 & 0xFFu ) > ( a & 0xFFu );
			if ( !warm ) {
				continue;
			}
			if ( std::abs( x - tx ) <= reach && std::abs( y - ty ) <= reach * 2 ) {
				fire++;
			} else {
				elsewhere++;
			}
		}
	}
	EXPECT_GT( fire, 20u ) << "the torch's fire around ( " << tx << ", " << ty << " )";
	// and far denser there than elsewhere: the game goes on between the two frames (units move, the light turns), so
	// some warmer pixels show anywhere
	const double around = static_cast<double>( ( 2 * reach + 1 ) * ( 4 * reach + 1 ) );
	const double rest = static_cast<double>( night.width ) * night.height - around;
	EXPECT_GT( fire / around, 3.0 * elsewhere / rest ) << fire << " warmer pixels around the torch, " << elsewhere << " elsewhere";
}
