#ifndef TESTS_RENDER_RASTERIZERFIXTURE_H
#define TESTS_RENDER_RASTERIZERFIXTURE_H

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"

// A window of the test class on the chosen video driver (the environment's when null). The rasterizer sets
// the engine's float mode; the window gives the process its own mode back when it goes, so the tests that
// run after it in the same binary compute as they would alone.
class RasterizerTestWindow {
public:
	RasterizerTestWindow( const char *driver, int width, int height ) {
		fegetenv( &floatEnvironment );
		const char *old = std::getenv( "SDL_VIDEODRIVER" );
		hadDriver = old != nullptr;
		savedDriver = old ? old : "";
		if ( driver != nullptr ) {
			setenv( "SDL_VIDEODRIVER", driver, 1 );
		}
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "RasterizerTest";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "RasterizerTest", "RasterizerTest", win::WS_CAPTION | win::WS_SYSMENU, 0, 0,
									  width, height, nullptr, nullptr, nullptr, nullptr );
	}
	~RasterizerTestWindow() {
		if ( window ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "RasterizerTest", nullptr );
		win::ResetMessageQueue();
		if ( hadDriver ) {
			setenv( "SDL_VIDEODRIVER", savedDriver.c_str(), 1 );
		} else {
			unsetenv( "SDL_VIDEODRIVER" );
		}
		fesetenv( &floatEnvironment );
	}

	win::HWND window = nullptr;

private:
	std::string savedDriver;
	bool		hadDriver = false;
	fenv_t		floatEnvironment;
};

// Starts the rasterizer on OpenGL in a 64 x 48 window of the offscreen driver; empty when it runs,
// otherwise why the test skips.
inline std::string StartGlRasterizer( std::unique_ptr<RasterizerTestWindow> &window ) {
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	window = std::make_unique<RasterizerTestWindow>( "offscreen", 64, 48 );
	if ( window->window == nullptr || !win::IsOpenGLWindow( window->window ) ) {
		return "the offscreen video driver offers no OpenGL window here";
	}
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	settings.waitForVSync = false;
	if ( !Q_Rasterizer::Init( settings, window->window ) ) {
		return "no OpenGL 3.3 device on the offscreen driver (report " +
			   std::to_string( Q_Rasterizer::GetLastReportedError() ) + ")";
	}
	return {};
}

// The rasterizer on the recording device, windowed in a 320 x 240 client area (mode 0, D24S8).
class RecordingRasterizerTest : public ::testing::Test {
protected:
	void SetUp() override {
		gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
		gfx::SetRecordingAdapter( adapter );
		window = std::make_unique<RasterizerTestWindow>( nullptr, 320, 240 );
		ASSERT_NE( window->window, nullptr );
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
	}
	void TearDown() override {
		Q_Rasterizer::Kill();
		window.reset();
		gfx::SetRecordingAdapter( gfx::AdapterDescription() );
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	}

	bool Start() {
		gfx::SetRecordingAdapter( adapter );
		return Q_Rasterizer::Init( settings, window->window );
	}

	gfx::Recorder &Calls() {
		return *Q_Rasterizer::GetDevice()->GetRecorder();
	}

	// The values written to one render state since the record was last cleared.
	std::vector<uint32_t> Written( uint32_t state ) {
		std::vector<uint32_t> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_SETRENDERSTATE ) ) {
			if ( c.args[0] == state ) {
				out.push_back( c.args[1] );
			}
		}
		return out;
	}

	gfx::AdapterDescription				  adapter;
	Q_RasterizerSettings				  settings;
	std::unique_ptr<RasterizerTestWindow> window;
};

#endif
