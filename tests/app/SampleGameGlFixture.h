#ifndef TESTS_APP_SAMPLEGAMEGLFIXTURE_H
#define TESTS_APP_SAMPLEGAMEGLFIXTURE_H

// The running sample game of SampleGameTest on OpenGL (the offscreen video driver, Mesa's software rasterizer where
// no GPU exists), started before each test and skipped without an OpenGL window or an OpenGL 3.3 device; frames of
// it read back at a chosen point of the frame, and a fixed view in place of the game camera.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "SampleGameFixture.h"
#include "ScreenshotFrame.h"
#include "platform/gfx/Device.h"
#include "platform/win/Clock.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "tests/tools/SampleDataSet.h"

class SampleGameGlTest : public SampleGameTest {
protected:
	// Where in the frame a capture reads the frame back.
	enum CapturePoint {
		AFTER_INTERFACE, // once the window stack is drawn
		AFTER_FADER,	 // at the overlays' flush that follows the screen fader
		AT_OVERLAYS,	 // at the overlays' first flush
	};

	void SetUp() override {
		SampleGameTest::SetUp();
		shot = ScreenshotFrame();
		capture = false;
		afterFader = false;
		setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
		std::string error;
		ASSERT_TRUE( CopySampleData( folder.host.string(), error ) ) << error;
		EnterFolder();
		if ( !win::IsOpenGLWindow( window ) ) {
			GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
		}
		SetArguments( { "-map", SAMPLE_LEVEL_NAME } );
		if ( !Startup() ) {
			GTEST_SKIP() << "no OpenGL 3.3 device on the offscreen driver";
		}
		ASSERT_NO_FATAL_FAILURE( EnterLocalGame() );
	}
	void TearDown() override {
		SampleGameTest::TearDown();
		setenv( "SDL_VIDEODRIVER", "dummy", 1 );
		if ( frameClock ) {
			win::UseRealClock();
			frameClock = false;
		}
	}

	// The frame clock's step.
	static constexpr int64_t FRAME_MS = 16;

	// From now on the game runs on a virtual clock that moves FRAME_MS a frame (RunFor and Capture advance it), from
	// where the real clock stands: what a frame shows then follows from the count of frames before it, not from how
	// fast a loaded machine draws them (a software-drawn frame may take a good part of a second there, and the
	// effects emit by the frame).
	static void UseFrameClock() {
		int64_t now = 0;
		win::QueryPerformanceCounter( &now );
		win::UseVirtualClock( now );
		frameClock = true;
	}

	// The game's services as they were when Watch was called; a test's own hooks call on through them.
	static inline AppShellServices bound;
	// The frame read back by the last capture.
	static inline ScreenshotFrame  shot;

	// Captures read the frame back at that point of the frame from now on.
	static void Watch( CapturePoint at ) {
		bound = g_AppServices;
		switch ( at ) {
			case AFTER_INTERFACE:
				g_AppServices.drawInterfaceLastLayer = [] {
					bound.drawInterfaceLastLayer();
					ReadBackWhenAsked();
				};
				break;
			case AFTER_FADER:
				g_AppServices.drawScreenFader = []( uint32_t t ) {
					bound.drawScreenFader( t );
					afterFader = true;
				};
				g_AppServices.flushOverlayPrimitives = [] {
					bound.flushOverlayPrimitives();
					if ( afterFader ) {
						ReadBackWhenAsked();
					}
					afterFader = false;
				};
				break;
			case AT_OVERLAYS:
				g_AppServices.flushOverlayPrimitives = [] {
					bound.flushOverlayPrimitives();
					ReadBackWhenAsked();
				};
				break;
		}
	}

	// The view from an eye onto a point in place of the game camera, out to 500 units.
	static void ViewFrom( const Q_Vector &eye, const Q_Vector &target ) {
		viewEye = eye;
		viewTarget = target;
		g_AppServices.applyCamera = []( bool ) {
			uint32_t width = 0, height = 0;
			Q_Rasterizer::GetRenderAreaSize( width, height );
			if ( width == 0 || height == 0 ) {
				return;
			}
			Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, width, height, 0.0f, 1.0f ) );
			Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.0f, (float)width / (float)height, 1.0f, 500.0f ) );
			Q_Rasterizer::SetViewMatrix( viewEye, viewTarget, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
		};
		g_AppServices.getCameraEye = []( bool, Q_Vector &eye ) { eye = viewEye; };
	}

	// The next frame that reaches the capture point, read back into shot; false when none does within 120 s.
	static bool Capture() {
		const uint32_t before = captured;
		capture = true;
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( captured == before && std::chrono::steady_clock::now() < end ) {
			NextFrame();
		}
		return captured != before && shot.width != 0;
	}

	// Frames of the running game a millisecond apart until `done` holds, at most `frames` of them.
	static void RunFramesUntil( int frames, const std::function<bool()> &done ) {
		for ( int i = 0; i < frames && !done(); i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
	}

	// Frames of the running game for a while of real time (the effects run on the frame clock), of the frame clock's
	// time after UseFrameClock.
	static void RunFor( uint32_t milliseconds ) {
		if ( frameClock ) {
			for ( int64_t frames = milliseconds / FRAME_MS; frames > 0; frames-- ) {
				NextFrame();
			}
			return;
		}
		const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds( milliseconds );
		while ( std::chrono::steady_clock::now() < end ) {
			NextFrame();
		}
	}

private:
	static void NextFrame() {
		if ( frameClock ) {
			win::AdvanceVirtualClock( FRAME_MS * 1000000 );
			g_MainFrame.Dispatch();
			return;
		}
		g_MainFrame.Dispatch();
		std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
	}
	static void ReadBackWhenAsked() {
		if ( capture && ReadScreenshotFrame( "GlPixels.tga", shot ) ) {
			captured++;
			capture = false;
		}
	}

	static inline bool	   capture = false;
	static inline bool	   afterFader = false;
	static inline uint32_t captured = 0;
	static inline bool	   frameClock = false;
	static inline Q_Vector viewEye, viewTarget;
};

#endif
