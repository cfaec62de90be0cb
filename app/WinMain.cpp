/*
 * Carries the program from process start to exit: it guards the single instance, opens the window,
 * and turns messages and idle time into game work. WinMain runs its checks in order, closes the
 * mutex on each early exit, then calls MessagePump until the application state is APP_STATE_EXIT.
 * WindowProc offers each message to Q_Input first and passes close, activation and system commands
 * to the helpers below it. Closing the window does not break the loop directly: OnClose sets the
 * state, and the loop sees it on its next test.
 */
#include "app/WinMain.h"

#include <cstdlib>

#include "app/AppServices.h"
#include "app/AppStartup.h"
#include "app/ApplicationObject.h"
#include "app/DisplaySettings.h"
#include "app/GameInitialize.h"
#include "app/MainFrame.h"
#include "app/Q_Input.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "platform/win/Cursor.h"
#include "platform/win/Message.h"
#include "platform/win/Mutex.h"
#include "platform/win/Window.h"

win::UINT g_QueryCancelAutoPlayMessage = 0;
uint8_t	  g_ActivationChanged = 0;

static const char *const APP_MUTEX_NAME = "Stormvale Mutex";
static const char *const APP_WINDOW_NAME = "Stormvale";
static const char *const AUTOPLAY_CLASS = "Stormvale Autoplay";
static const char *const AUTOPLAY_CLOSE_MSG = "Close Previous Stormvale Autoplay instance";
static const int		 APP_ICON_ID = 107;

/*
================
SetWorkingDirectoryFromModule

The folder comes from the executable's own path, never from the command line,
whose arguments may hold backslashes of their own.
================
*/
bool SetWorkingDirectoryFromModule() {
	Q_PathString module;
	GetModulePath( module );
	Q_PathString directory;
	GetDirectoryFromPath( module, directory, false );
	if ( directory.IsEmpty() ) {
		return false;
	}
	return SetWorkingDirectory( directory );
}

/*
================
WinMain
================
*/
int WinMain( win::HINSTANCE instance, win::HINSTANCE previous, const char *commandLine, int showCommand ) {
	(void)previous;
	(void)commandLine;
	(void)showCommand;

	win::HMUTEX mutex = win::CreateMutex( nullptr, 0, APP_MUTEX_NAME );
	if ( mutex == nullptr ) {
		return 0;
	}
	// CreateMutex also succeeds when the name is already taken, so only the last error tells the
	// two cases apart. It is read at once, before another call can change it, and the handle still
	// has to be closed.
	if ( win::GetMutexLastError() == win::ERROR_ALREADY_EXISTS ) {
		win::CloseMutex( mutex );
		return 0;
	}

	// Our own window does not exist yet, so a match here belongs to another process.
	if ( win::HWND other = win::FindWindow( APP_WINDOW_NAME, APP_WINDOW_NAME ) ) {
		win::SetForegroundWindow( other );
		win::CloseMutex( mutex );
		return 0;
	}

	// Done before the window and AppStartup, so that relative paths used from there on resolve
	// against the executable's folder.
	if ( !SetWorkingDirectoryFromModule() ) {
		win::CloseMutex( mutex );
		return 0;
	}
	RefreshBaseDirectory();

	const win::UINT closeAutoplay = win::RegisterWindowMessage( AUTOPLAY_CLOSE_MSG );
	if ( win::HWND autoplay = win::FindWindow( AUTOPLAY_CLASS, nullptr ) ) {
		// SendMessage returns only after the other window has handled the message. Both processes
		// get the same message number because they register the same string.
		win::SendMessage( autoplay, closeAutoplay, 0, 0 );
	}

	// no window (no display to open one on) is a failed start, not a clean one
	win::HWND window = CreateMainWindow( instance );
	if ( window == nullptr ) {
		win::CloseMutex( mutex );
		return 1;
	}
	g_QueryCancelAutoPlayMessage = win::RegisterWindowMessage( "QueryCancelAutoPlay" );

	win::SetForegroundWindow( window );
	win::SetActiveWindow( window );
	win::BringWindowToTop( window );
	// ShowCursor keeps a counter, so this hide is balanced by the ShowCursor( 1 ) after shutdown.
	// The screen saver setting is likewise switched back on there.
	win::ShowCursor( 0 );
	win::SystemParametersInfo( win::SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0 );

	// A process that ends through exit() while running (a fatal error, a lost display) shuts the managers
	// down in their order before any static is destroyed: their teardown reaches each other's statics.
	static bool s_shutDown = false;
	// The flag is set before AppShutdown in both places, so an exit() from inside the shutdown, or
	// the normal end of the process, does not run it a second time.
	std::atexit( [] {
		if ( !s_shutDown ) {
			s_shutDown = true;
			AppShutdown();
		}
	} );
	// When start-up fails the loop is skipped, but the shutdown below still runs on whatever was
	// started.
	if ( AppStartup( instance, window ) ) {
		while ( g_ApplicationObject.GetState() != APP_STATE_EXIT ) {
			MessagePump();
		}
	}
	s_shutDown = true;
	AppShutdown();

	win::SystemParametersInfo( win::SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0 );
	win::ShowCursor( 1 );
	// The neighbour in the window order is looked up while our window may still exist, since the
	// lookup starts from its handle.
	if ( win::HWND next = win::GetWindow( window, win::GW_HWNDNEXT ) ) {
		win::BringWindowToTop( next );
	}
	// DefWindowProc destroys the window on WM_CLOSE, so after a normal close the handle is already
	// dead here.
	if ( win::IsWindow( window ) ) {
		win::DestroyWindow( window );
	}
	win::UnregisterClass( APP_WINDOW_NAME, instance );
	win::ReleaseMutex( mutex );
	win::CloseMutex( mutex );
	win::PostQuitMessage( 0 );
	return 0;
}

/*
================
CreateMainWindow
================
*/
win::HWND CreateMainWindow( win::HINSTANCE instance ) {
	win::WNDCLASS windowClass;
	windowClass.style = 0;
	windowClass.lpfnWndProc = WindowProc;
	windowClass.cbClsExtra = 0;
	windowClass.cbWndExtra = 0;
	windowClass.hInstance = instance;
	// The icon is named by its resource number, passed in place of a string pointer.
	windowClass.hIcon = win::LoadIcon( instance, reinterpret_cast<const char *>( (uintptr_t)APP_ICON_ID ) );
	windowClass.hCursor = win::LoadCursor( nullptr, win::IDC_ARROW );
	windowClass.hbrBackground = static_cast<win::HBRUSH>( win::GetStockObject( win::BLACK_BRUSH ) );
	windowClass.lpszMenuName = nullptr;
	windowClass.lpszClassName = APP_WINDOW_NAME;
	if ( win::RegisterClass( &windowClass ) == 0 ) {
		return nullptr;
	}

	const int	screenWidth = win::GetSystemMetrics( win::SM_CXSCREEN );
	const int	screenHeight = win::GetSystemMetrics( win::SM_CYSCREEN );
	DisplayMode mode;
	g_DisplaySettings.ReadDisplayMode( mode );
	uint32_t modeWidth = 0;
	uint32_t modeHeight = 0;
	// Without this service the mode size stays 0 by 0.
	if ( g_AppServices.getDisplayModeSize ) {
		g_AppServices.getDisplayModeSize( mode.modeIndex, modeWidth, modeHeight );
	}
	const int width = (int)modeWidth;
	const int height = (int)modeHeight;

	win::DWORD style;
	int		   x, y, windowWidth, windowHeight;
	if ( g_DisplaySettings.IsFullScreen() ) {
		style = win::WS_POPUP | win::WS_VISIBLE;
		windowWidth = width;
		windowHeight = height;
		x = screenWidth / 2 - width / 2;
		y = screenHeight / 2 - height / 2;
	} else {
		style = win::WS_DISABLED | win::WS_CAPTION | win::WS_SYSMENU;
		// The client area is given by its last pixel and the 1 is added back below. For an 800
		// wide mode the rectangle ends at 799; with borders of 6 in all, the width is 805 + 1 =
		// 806.
		win::RECT rect = { 0, 0, width - 1, height - 1 };
		win::AdjustWindowRect( &rect, style, 0 );
		windowWidth = rect.right - rect.left + 1;
		windowHeight = rect.bottom - rect.top + 1;
		x = ( screenWidth - windowWidth ) / 2;
		y = ( screenHeight - windowHeight ) / 2;
	}

	win::HWND window = win::CreateWindowEx( 0, APP_WINDOW_NAME, APP_WINDOW_NAME, style, x, y, windowWidth,
											windowHeight, nullptr, nullptr, instance, nullptr );
	// The windowed style starts disabled and hidden, so it is enabled and shown once it exists.
	// The full-screen style already carries WS_VISIBLE.
	if ( window != nullptr && !g_DisplaySettings.IsFullScreen() ) {
		win::EnableWindow( window, 1 );
		win::ShowWindow( window, win::SW_SHOW );
		win::UpdateWindow( window );
	}
	if ( window == nullptr ) {
		// A failed creation takes the class back too, so the caller has only the mutex to release.
		win::UnregisterClass( APP_WINDOW_NAME, instance );
	}
	return window;
}

/*
================
WindowProc
================
*/
win::LRESULT WindowProc( win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam ) {
	// A result of 0 means that the input system consumed the message, and nothing below sees it.
	if ( Q_Input::HandleWindowMessage( message, wParam, lParam ) == 0 ) {
		return 0;
	}
	switch ( message ) {
		case win::WM_CLOSE:
			OnClose();
			return win::DefWindowProc( window, message, wParam, lParam );
		case win::WM_ACTIVATEAPP:
			OnActivateApp( wParam != 0 );
			return win::DefWindowProc( window, message, wParam, lParam );
		case win::WM_KEYDOWN:
			return win::DefWindowProc( window, message, wParam, lParam );
		case win::WM_SYSCOMMAND:
			if ( OnSysCommand( wParam ) ) {
				return 1;
			}
			return win::DefWindowProc( window, message, wParam, lParam );
		default:
			// The registered number is 0 until WinMain has registered it, which is after the
			// window's first messages. The test against 0 keeps message 0 from matching in that
			// time.
			if ( message != 0 && message == g_QueryCancelAutoPlayMessage ) {
				return 1;
			}
			return win::DefWindowProc( window, message, wParam, lParam );
	}
}

/*
================
OnActivateApp
================
*/
void OnActivateApp( bool activated ) {
	g_ApplicationObject.OnFocusChange( activated );
	g_ActivationChanged = 1;
}

/*
================
OnSysCommand
================
*/
bool OnSysCommand( win::WPARAM command ) {
	switch ( command ) {
		case win::SC_SIZE:
		case win::SC_MOVE:
		case win::SC_MAXIMIZE:
			return g_AppServices.isFullScreen != nullptr && g_AppServices.isFullScreen();
		case win::SC_SCREENSAVE:
		case win::SC_MONITORPOWER:
			return true;
		default:
			return false;
	}
}

/*
================
OnClose
================
*/
void OnClose() {
	if ( g_AppServices.stopAllAudio ) {
		g_AppServices.stopAllAudio();
	}
	const int32_t state = g_ApplicationObject.GetState();
	// The game is ended while the state still says that one is running; SetState below overwrites
	// that.
	if ( state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME ) {
		GameEnd();
	}
	g_MainFrame.StopLoader();
	g_ApplicationObject.SetState( APP_STATE_EXIT );
}

/*
================
MessagePump

GetMessage's error result (-1) is taken as no message: it is never dispatched.
================
*/
void MessagePump() {
	win::MSG msg;
	bool	 taken;
	// An active application polls, so an empty queue leads straight to a frame. An inactive one
	// sleeps in GetMessage until a message arrives and uses no processor time.
	if ( g_ApplicationObject.IsActive() ) {
		taken = win::PeekMessage( &msg, nullptr, 0, 0, win::PM_REMOVE ) != 0;
	} else {
		taken = win::GetMessage( &msg, nullptr, 0, 0 ) > 0;
	}
	// One call handles either one message or one frame, so the queue is drained before the next
	// frame. GetMessage returns 0 for WM_QUIT, which therefore also falls through to Dispatch.
	if ( taken ) {
		win::TranslateMessage( &msg );
		win::DispatchMessage( &msg );
		return;
	}
	g_MainFrame.Dispatch();
}
