// Pixels of frames of the running sample game on OpenGL (the offscreen driver, Mesa's software rasterizer
// where no GPU exists), read back after the screen fader's flush: a fade to opaque red covers the frame, a
// highlighted unit's marker ring lies under its feet, its bar and its group digit land on their snapped pixels.

#include "SampleGameFixture.h"
#include "ScreenshotFrame.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "hud/OverlayPool.h"
#include "platform/gfx/Device.h"
#include "platform/win/WindowSdl.h"
#include "hud/ScreenFader.h"
#include "hud/SelectionMarkerBatch.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"

namespace {

constexpr int32_t ARCHER_TYPE = 2;

// A frame read back: 24-bit rows, top row first.
struct Frame {
	uint32_t			 width = 0, height = 0;
	std::vector<uint8_t> rgb;

	uint32_t At( int32_t x, int32_t y ) const {
		if ( x < 0 || y < 0 || x >= static_cast<int32_t>( width ) || y >= static_cast<int32_t>( height ) ) {
			return 0;
		}
		const uint8_t *p = &rgb[( static_cast<size_t>( y ) * width + static_cast<size_t>( x ) ) * 3];
		return static_cast<uint32_t>( p[0] ) << 16 | static_cast<uint32_t>( p[1] ) << 8 | p[2];
	}
};

bool Near( uint32_t a, uint32_t b, uint32_t tolerance ) {
	for ( uint32_t shift : { 16u, 8u, 0u } ) {
		const int32_t d = static_cast<int32_t>( ( a >> shift ) & 0xFFu ) - static_cast<int32_t>( ( b >> shift ) & 0xFFu );
		if ( d > static_cast<int32_t>( tolerance ) || d < -static_cast<int32_t>( tolerance ) ) {
			return false;
		}
	}
	return true;
}

bool White( uint32_t c ) {
	return ( c >> 16 & 0xFFu ) > 200u && ( c >> 8 & 0xFFu ) > 200u && ( c & 0xFFu ) > 200u;
}

AppShellServices s_Bound;
bool			 s_AfterFader = false;
bool			 s_Capture = false;
Frame			 s_Frame;
uint32_t		 s_Captured = 0;
Q_Vector		 s_Eye, s_Target;

void ReadScreenshot() {
	ScreenshotFrame shot;
	if ( !ReadScreenshotFrame( "OverlayPixels.tga", shot ) ) {
		return;
	}
	Frame f;
	f.width = shot.width;
	f.height = shot.height;
	f.rgb = std::move( shot.rgb );
	s_Frame = std::move( f );
	s_Captured++;
}

// The frame read back after the fader's flush, when asked for; the view close over a point.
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

} // namespace

class GameOverlayGlTest : public SampleGameTest {
protected:
	void TearDown() override {
		SampleGameTest::TearDown();
		setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	}
	// The next frame that reaches the fader, read back; false when none does within 30 s.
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

TEST_F( GameOverlayGlTest, FadeMarkerBarAndDigitOnTheirPixels ) {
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

	Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	ASSERT_NE( archer, nullptr );
	s_Target = archer->renderPosition;
	s_Eye = Q_Vector( s_Target.x, s_Target.y - 9.0f, s_Target.z + 14.0f, 0.0f );
	Watch();

	// a fade to opaque red at once covers the whole frame
	g_ScreenFader.FadeToColor( 0xFFFF0000u, 0 );
	ASSERT_TRUE( Capture() );
	for ( uint32_t y = 1; y < 4; y++ ) {
		for ( uint32_t x = 1; x < 4; x++ ) {
			const int32_t px = static_cast<int32_t>( s_Frame.width * x / 4 ), py = static_cast<int32_t>( s_Frame.height * y / 4 );
			EXPECT_EQ( s_Frame.At( px, py ), 0xFF0000u ) << px << ", " << py;
		}
	}
	EXPECT_EQ( s_Frame.At( 0, 0 ), 0xFF0000u );
	EXPECT_EQ( s_Frame.At( static_cast<int32_t>( s_Frame.width ) - 1, static_cast<int32_t>( s_Frame.height ) - 1 ), 0xFF0000u );
	g_ScreenFader.Reset();
	g_ScreenFader.FadeToColor( 0x00000000u, 0 );
	ASSERT_TRUE( Capture() );
	ASSERT_NE( s_Frame.At( static_cast<int32_t>( s_Frame.width / 2 ), static_cast<int32_t>( s_Frame.height / 2 ) ), 0xFF0000u );

	// where the marker lies on the screen: the unit's foot and a corner of the marker's square
	int32_t fx = 0, fy = 0, ex = 0, ey = 0;
	Q_Rasterizer::ProjectToScreen( archer->renderPosition, fx, fy );
	const float size = archer->GetRadius() * archer->GetScale().x;
	ASSERT_GT( size, 0.0f );
	Q_Rasterizer::ProjectToScreen( archer->renderPosition + Q_Vector( size, 0.0f, 0.0f, 0.0f ), ex, ey );
	const int32_t reach = std::abs( ex - fx ) + 2;
	auto		  whiteNear = [&]() {
		 uint32_t n = 0;
		 for ( int32_t y = fy - reach; y <= fy + reach; y++ ) {
			 for ( int32_t x = fx - reach; x <= fx + reach; x++ ) {
				 n += White( s_Frame.At( x, y ) ) ? 1u : 0u;
			 }
		 }
		 return n;
	};
	const uint32_t before = whiteNear();

	// highlighted and in group 0: the ring, the bar and the digit "1"
	archer->overheadIcon = 0;
	g_UnitPresentation.addHighlight( archer );
	for ( int i = 0; i < 400 && archer->selectionAlpha < 1.0f; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	ASSERT_GE( archer->selectionAlpha, 1.0f );
	ASSERT_TRUE( Capture() );
	const uint32_t after = whiteNear();
	EXPECT_GT( after, before + 8u ) << "the ring's white pixels around the foot at " << fx << ", " << fy;

	// the bar's back: its first snapped column is black, the column before it is the ground
	ASSERT_GE( g_OverlayPool.GetQuadCount(), 2u );
	const OverlayQuad &back = g_OverlayPool.GetQuad( 0 );
	const OverlayQuad &fill = g_OverlayPool.GetQuad( 1 );
	const int32_t	   left = static_cast<int32_t>( back.vertices[2].x + 0.5f );
	const int32_t	   right = static_cast<int32_t>( back.vertices[1].x + 0.5f );
	const int32_t	   middle = static_cast<int32_t>( ( back.vertices[2].y + back.vertices[0].y ) / 2.0f + 0.5f );
	EXPECT_TRUE( Near( s_Frame.At( left, middle ), 0x000000u, 8 ) ) << std::hex << s_Frame.At( left, middle );
	EXPECT_TRUE( Near( s_Frame.At( right - 1, middle ), 0x000000u, 8 ) ) << "the bar's last column";
	EXPECT_FALSE( Near( s_Frame.At( left - 1, middle ), 0x000000u, 8 ) ) << "nothing left of the bar";
	EXPECT_FALSE( Near( s_Frame.At( right, middle ), 0x000000u, 8 ) ) << "nothing right of it";
	const int32_t fillX = static_cast<int32_t>( ( fill.vertices[2].x + fill.vertices[1].x ) / 2.0f + 0.5f );
	const int32_t fillY = static_cast<int32_t>( ( fill.vertices[2].y + fill.vertices[0].y ) / 2.0f + 0.5f );
	EXPECT_TRUE( Near( s_Frame.At( fillX, fillY ), 0x38A32Bu, 10 ) ) << "full health in green: " << std::hex << s_Frame.At( fillX, fillY );

	// the digit: white texels inside the icon's snapped rectangle, none on the columns beside it
	ASSERT_GE( g_OverlayPool.GetIconCount(), 1u );
	const OverlayTexturedQuad &icon = g_OverlayPool.GetIcon( 0 );
	const int32_t			   x0 = static_cast<int32_t>( icon.vertices[2].x + 0.5f ), x1 = static_cast<int32_t>( icon.vertices[1].x + 0.5f );
	const int32_t			   y0 = static_cast<int32_t>( icon.vertices[2].y + 0.5f ), y1 = static_cast<int32_t>( icon.vertices[0].y + 0.5f );
	uint32_t				   inside = 0, beside = 0;
	for ( int32_t y = y0; y < y1; y++ ) {
		for ( int32_t x = x0; x < x1; x++ ) {
			inside += White( s_Frame.At( x, y ) ) ? 1u : 0u;
		}
		beside += White( s_Frame.At( x0 - 1, y ) ) ? 1u : 0u;
		beside += White( s_Frame.At( x1, y ) ) ? 1u : 0u;
	}
	EXPECT_GT( inside, 0u ) << "the digit's white in " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
	EXPECT_EQ( beside, 0u );
}
