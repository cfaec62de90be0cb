/*
 * Opens a popup window for the lifetime of one object and puts the SDL video driver setting back
 * afterwards. The environment, window class and message queue are shared by the whole process, so
 * two of these objects should not overlap.
 */
#ifndef TESTS_PLATFORM_GFX_GFXTESTWINDOW_H
#define TESTS_PLATFORM_GFX_GFXTESTWINDOW_H

#include <cstdlib>
#include <string>

#include "platform/win/Message.h"
#include "platform/win/Window.h"

// A window of its own class for device tests; the video driver is chosen before the window opens.
class GfxTestWindow {
public:
	explicit GfxTestWindow( const char *driver, int width = 64, int height = 48 ) {
		const char *old = std::getenv( "SDL_VIDEODRIVER" );
		// Copied because setenv may invalidate the pointer from getenv.
		savedDriver = old ? old : "";
		// Tells an unset variable from an empty one, so the destructor can unset it again.
		hadDriver = old != nullptr;
		if ( driver != nullptr ) {
			setenv( "SDL_VIDEODRIVER", driver, 1 );
		}
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "GfxTest";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "GfxTest", "GfxTest", win::WS_POPUP, 0, 0, width, height, nullptr, nullptr,
									  nullptr, nullptr );
	}
	~GfxTestWindow() {
		if ( window ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "GfxTest", nullptr );
		win::ResetMessageQueue();
		if ( hadDriver ) {
			setenv( "SDL_VIDEODRIVER", savedDriver.c_str(), 1 );
		} else {
			unsetenv( "SDL_VIDEODRIVER" );
		}
	}

	win::HWND window = nullptr;

private:
	std::string savedDriver;
	bool		hadDriver = false;
};

#endif
