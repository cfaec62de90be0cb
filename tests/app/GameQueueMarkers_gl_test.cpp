// Pixels of the running sample game on OpenGL (the offscreen driver, Mesa's software rasterizer where no GPU
// exists): a selected worker with two queued destinations shows a marker at each, seen as the pixels around each
// destination that change between a frame drawn without the marker pass and the next frame drawn with it.

#include "SampleGameFixture.h"
#include "ScreenshotFrame.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "hud/SelectionManager.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "platform/gfx/Device.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t WORKER_TYPE = 0;

AppShellServices s_Bound;
bool			 s_MarkersOff = false;
bool			 s_Capture = false;
ScreenshotFrame	 s_Frame;
uint32_t		 s_Captured = 0;
Q_Vector		 s_Eye, s_Target;

// The frame read back after the overlays, when asked for; the marker pass left out while s_MarkersOff; the view
// from the south and above a point.
void Watch() {
	s_Bound = g_AppServices;
	g_AppServices.drawUnits = []( int32_t pass ) {
		if ( pass != 3 || !s_MarkersOff ) {
			s_Bound.drawUnits( pass );
		}
	};
	g_AppServices.flushOverlayPrimitives = [] {
		s_Bound.flushOverlayPrimitives();
		if ( s_Capture && ReadScreenshotFrame( "QueueMarkerPixels.tga", s_Frame ) ) {
			s_Captured++;
			s_Capture = false;
		}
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

uint32_t At( const ScreenshotFrame &f, int32_t x, int32_t y ) {
	if ( x < 0 || y < 0 || x >= static_cast<int32_t>( f.width ) || y >= static_cast<int32_t>( f.height ) ) {
		return 0;
	}
	const uint8_t *p = &f.rgb[( static_cast<size_t>( y ) * f.width + static_cast<size_t>( x ) ) * 3];
	return static_cast<uint32_t>( p[0] ) << 16 | static_cast<uint32_t>( p[1] ) << 8 | p[2];
}

bool Differ( uint32_t a, uint32_t b ) {
	for ( uint32_t shift : { 16u, 8u, 0u } ) {
		const int32_t d = static_cast<int32_t>( ( a >> shift ) & 0xFFu ) - static_cast<int32_t>( ( b >> shift ) & 0xFFu );
		if ( d > 24 || d < -24 ) {
			return true;
		}
	}
	return false;
}

} // namespace

class GameQueueMarkersGlTest : public SampleGameTest {
protected:
	void TearDown() override {
		SampleGameTest::TearDown();
		setenv( "SDL_VIDEODRIVER", "dummy", 1 );
	}
	// The next frame that reaches the overlays, read back; false when none does within 120 s.
	static bool Capture( ScreenshotFrame &out ) {
		const uint32_t before = s_Captured;
		s_Capture = true;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Captured == before && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		out = s_Frame;
		return s_Captured != before && out.width != 0;
	}
};

TEST_F( GameQueueMarkersGlTest, EachQueuedDestinationShowsAMarker ) {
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

	// the worker, once its steps have set it on the ground, in the local and the synchronised selection, sent to a
	// point and then to a second one queued
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *worker = g_UnitManager.GetFirstUnitOfType( local, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	for ( int i = 0; i < 20000 && g_TurnController.GetTurnNumber() < 5; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	ASSERT_GE( g_TurnController.GetTurnNumber(), 5u );
	ASSERT_TRUE( g_SelectionManager.AddUnit( worker, false ) );
	ASSERT_TRUE( g_SelectionManager.AddPlayerUnit( local, worker ) );
	const Q_Vector from = worker->position;
	g_OrderPool.IssueMove( worker, Q_Vector( from.x + 6.0f, from.y + 4.0f, from.z, 0.0f ), false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueMove( worker, Q_Vector( from.x - 6.0f, from.y + 4.0f, from.z, 0.0f ), false, false, ISSUE_QUEUE, false );
	for ( int i = 0; i < 20000 && worker->queueMarkerCount < 2; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	ASSERT_EQ( worker->queueMarkerCount, 2u ) << "both destinations are queued";
	s_Target = Q_Vector( from.x, from.y + 4.0f, from.z, 0.0f );
	s_Eye = Q_Vector( s_Target.x, s_Target.y - 12.0f, s_Target.z + 14.0f, 0.0f );
	Watch();

	ScreenshotFrame without, with;
	s_MarkersOff = true;
	ASSERT_TRUE( Capture( without ) );
	s_MarkersOff = false;
	ASSERT_TRUE( Capture( with ) );
	ASSERT_EQ( worker->queueMarkerCount, 2u );
	for ( uint32_t k = 0; k < 2; k++ ) {
		int32_t mx = 0, my = 0;
		Q_Rasterizer::ProjectToScreen( worker->queueMarkers[k], mx, my );
		uint32_t changed = 0;
		// the banner stands above its foot
		for ( int32_t y = my - 64; y <= my + 8; y++ ) {
			for ( int32_t x = mx - 16; x <= mx + 16; x++ ) {
				changed += Differ( At( without, x, y ), At( with, x, y ) ) ? 1u : 0u;
			}
		}
		EXPECT_GT( changed, 40u ) << "the marker of destination " << k << " around " << mx << ", " << my;
	}
}
