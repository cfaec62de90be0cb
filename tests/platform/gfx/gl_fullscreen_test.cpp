// A full-screen OpenGL device on a virtual X display without a window manager, in a display mode of 1024 x 768
// as the game's settings give it: the whole screen shows the frame, on a larger screen as on one of the mode's
// size. The screen is read back from the X server itself, as a screenshot would.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/WindowSdl.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace gfx;

namespace {

// Xvfb on the first free display number from one of 150 to 199 that the process id picks (tests run side by side),
// for the test's lifetime.
class VirtualScreen {
public:
	VirtualScreen( int width, int height ) {
		const int first = 150 + static_cast<int>( getpid() % 50 );
		for ( int k = 0; k < 50 && pid <= 0; k++ ) {
			const int n = 150 + ( first - 150 + k ) % 50;
			if ( std::filesystem::exists( "/tmp/.X" + std::to_string( n ) + "-lock" ) ||
				 std::filesystem::exists( "/tmp/.X11-unix/X" + std::to_string( n ) ) ) {
				continue;
			}
			const std::string screen = std::to_string( width ) + "x" + std::to_string( height ) + "x24";
			const std::string name = ":" + std::to_string( n );
			pid = fork();
			if ( pid == 0 ) {
				std::freopen( "/dev/null", "w", stderr );
				execlp( "Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr );
				_exit( 127 );
			}
			for ( int i = 0; i < 100 && pid > 0; i++ ) {
				if ( std::filesystem::exists( "/tmp/.X11-unix/X" + std::to_string( n ) ) ) {
					// the socket may be another server's that took the number first: ours must still run
					std::this_thread::sleep_for( std::chrono::milliseconds( 300 ) );
					if ( waitpid( pid, nullptr, WNOHANG ) == 0 ) {
						display = name;
						return;
					}
					pid = 0;
					break;
				}
				if ( waitpid( pid, nullptr, WNOHANG ) == pid ) {
					pid = 0; // taken meanwhile, or no Xvfb: the next number
				}
				std::this_thread::sleep_for( std::chrono::milliseconds( 50 ) );
			}
		}
	}
	~VirtualScreen() {
		if ( pid > 0 ) {
			kill( pid, SIGTERM );
			waitpid( pid, nullptr, 0 );
		}
	}

	pid_t		pid = 0;
	std::string display; // empty when no server started
};

// The screenshot's pixel at (x, y) as "r,g,b".
std::string ScreenPixel( const std::filesystem::path &shot, int x, int y ) {
	const std::string command = "convert " + shot.string() + " -format '%[fx:int(255*p{" + std::to_string( x ) + "," +
								std::to_string( y ) + "}.r)],%[fx:int(255*p{" + std::to_string( x ) + "," +
								std::to_string( y ) + "}.g)],%[fx:int(255*p{" + std::to_string( x ) + "," +
								std::to_string( y ) + "}.b)]' info: 2>/dev/null";
	std::string out;
	if ( FILE *pipe = popen( command.c_str(), "r" ) ) {
		char buffer[64];
		while ( std::fgets( buffer, sizeof( buffer ), pipe ) ) {
			out += buffer;
		}
		pclose( pipe );
	}
	return out;
}

// The game's window on the X driver, shown at once.
class GameWindow {
public:
	GameWindow( int x, int y ) {
		const char *old = std::getenv( "SDL_VIDEODRIVER" );
		savedDriver = old ? old : "";
		hadDriver = old != nullptr;
		setenv( "SDL_VIDEODRIVER", "x11", 1 );
		win::WNDCLASS wc = {};
		wc.lpfnWndProc = win::DefWindowProc;
		wc.lpszClassName = "GfxFullScreenTest";
		win::RegisterClass( &wc );
		window = win::CreateWindowEx( 0, "GfxFullScreenTest", "GfxFullScreenTest", win::WS_POPUP | win::WS_VISIBLE, x, y,
									  1024, 768, nullptr, nullptr, nullptr, nullptr );
	}
	~GameWindow() {
		if ( window ) {
			win::DestroyWindow( window );
		}
		win::UnregisterClass( "GfxFullScreenTest", nullptr );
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

class GlFullScreenTest : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P( GlFullScreenTest, TheFrameCoversTheWholeScreen ) {
	if ( std::system( "command -v Xvfb >/dev/null && command -v import >/dev/null && command -v convert >/dev/null" ) != 0 ) {
		GTEST_SKIP() << "Xvfb or ImageMagick is not installed";
	}
	const auto [screenWidth, screenHeight] = GetParam();
	VirtualScreen screen( screenWidth, screenHeight );
	ASSERT_FALSE( screen.display.empty() ) << "Xvfb did not start";
	const char		 *oldDisplay = std::getenv( "DISPLAY" );
	const std::string savedDisplay = oldDisplay ? oldDisplay : "";
	setenv( "DISPLAY", screen.display.c_str(), 1 );
	const std::filesystem::path shot =
		std::filesystem::temp_directory_path() / ( "qz_fullscreen_" + std::to_string( getpid() ) + ".png" );
	{
		SetDefaultBackend( BACKEND_OPENGL );
		// The game's full-screen window: a visible pop-up of the mode's size, centred on the screen.
		GameWindow window( ( screenWidth - 1024 ) / 2, ( screenHeight - 768 ) / 2 );
		ASSERT_NE( window.window, nullptr );
		if ( !win::IsOpenGLWindow( window.window ) ) {
			GTEST_SKIP() << "no OpenGL window on the virtual display";
		}
		IDirect3D9 *d3d = Direct3DCreate9( D3D_SDK_VERSION );
		ASSERT_NE( d3d, nullptr );
		D3DPRESENT_PARAMETERS pp = {};
		pp.BackBufferWidth = 1024;
		pp.BackBufferHeight = 768;
		pp.BackBufferFormat = D3DFMT_X8R8G8B8;
		pp.BackBufferCount = 1;
		pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
		pp.hDeviceWindow = window.window;
		pp.Windowed = 0;
		pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
		IDirect3DDevice9 *device = nullptr;
		if ( FAILED( d3d->CreateDevice( 0, D3DDEVTYPE_HAL, window.window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device ) ) ) {
			d3d->Release();
			GTEST_SKIP() << "no OpenGL 3.3 context on the virtual display";
		}
		// Red over the frame, a green square at its top-left corner and a blue one at its bottom-right corner.
		for ( int frame = 0; frame < 3; frame++ ) {
			device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0 );
			const D3DRECT topLeft = { 0, 0, 16, 16 }, bottomRight = { 1008, 752, 1024, 768 };
			device->Clear( 1, &topLeft, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0 );
			device->Clear( 1, &bottomRight, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0 );
			EXPECT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3D_OK );
			SDL_PumpEvents();
			std::this_thread::sleep_for( std::chrono::milliseconds( 100 ) );
		}
		const std::string capture = "import -display " + screen.display + " -window root " + shot.string() + " 2>/dev/null";
		ASSERT_EQ( std::system( capture.c_str() ), 0 );
		const int right = screenWidth - 1, bottom = screenHeight - 1;
		EXPECT_EQ( ScreenPixel( shot, 2, 2 ), "0,255,0" ) << "the frame's top-left corner at the screen's";
		EXPECT_EQ( ScreenPixel( shot, right - 2, bottom - 2 ), "0,0,255" )
			<< "the frame's bottom-right corner at the screen's";
		EXPECT_EQ( ScreenPixel( shot, right - 2, 2 ), "255,0,0" );
		EXPECT_EQ( ScreenPixel( shot, screenWidth / 2, screenHeight / 2 ), "255,0,0" );
		device->Release();
		d3d->Release();
	}
	std::filesystem::remove( shot );
	if ( oldDisplay ) {
		setenv( "DISPLAY", savedDisplay.c_str(), 1 );
	} else {
		unsetenv( "DISPLAY" );
	}
}

INSTANTIATE_TEST_SUITE_P( ScreenSizes, GlFullScreenTest,
						  ::testing::Values( std::make_pair( 1280, 1024 ), std::make_pair( 1024, 768 ) ),
						  []( const auto &info ) {
							  return std::to_string( info.param.first ) + "x" + std::to_string( info.param.second );
						  } );

} // namespace
