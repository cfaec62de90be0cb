#ifndef TESTS_MENUS_MENUDRIVER_H
#define TESTS_MENUS_MENUDRIVER_H

// The running program on the built sample data and the recording device, driven frame by frame: the menus'
// ticks and the game clock's real time are the driver's own, input goes in as window messages and injected
// keys. Every menu screen's tests start from here.

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "AppShellFixture.h"
#include "GamePortsLock.h"
#include "app/GameClock.h"
#include "app/RealTimeSource.h"
#include "app/WinMain.h"
#include "menus/MenuManager.h"
#include "menus/MenuScreens.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Clock.h"
#include "platform/win/Message.h"
#include "render/device/Q_Rasterizer.h"
#include "tools/SampleData.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"
#include "tests/tools/SampleDataSet.h"

class MenuDriverTest : public AppShellTest {
protected:
	static constexpr uint32_t FRAME_MS = 16;
	// the menus' ticks as the virtual clock shows them
	uint32_t				  ticks = 0;
	// the program on the real clock, as when it plays against another program
	bool					  realClock = false;

	void TearDown() override {
		AppShellTest::TearDown();
		win::UseRealClock();
	}

	// The built data set, the arguments and start-up on the virtual clock, which moves only frame by frame (the
	// menus' ticks, the game timer, the movies and the null sound device read it).
	// Without the profile the data set brings, the player has none yet.
	void Start( std::vector<const char *> args = {}, bool sampleProfile = true ) {
		std::string error;
		// the script libraries the menu scene and the campaign's two missions load
		std::filesystem::create_directories( folder.host / "Scripts" );
		for ( const char *library : { QZ_MENU_SCENE_SCRIPT, QZ_SAMPLE_MISSION, QZ_CROSSING_MISSION } ) {
			const std::filesystem::path from( library );
			std::filesystem::copy_file( from, folder.host / "Scripts" / from.filename(), std::filesystem::copy_options::overwrite_existing );
		}
		ASSERT_TRUE( CopySampleData( folder.host.string(), error ) ) << error;
		if ( !sampleProfile ) {
			std::filesystem::remove_all( folder.host / "PlayerProfiles" );
		}
		// the screens are the program's globals: an earlier run may have left them without input
		for ( uint32_t i = 0; i < g_MenuScreenListCount; i++ ) {
			g_MenuScreenList[i].screen->Enable();
		}
		EnterFolder();
		SetArguments( args );
		if ( realClock ) {
			win::UseRealClock();
		} else {
			win::UseVirtualClock( 5000000000ll );
		}
		ticks = static_cast<uint32_t>( win::GetTickCount() );
		ASSERT_TRUE( Startup() );
		OnActivateApp( true );
	}

	// One frame: the clock moves on, the pending messages are handled, the frame runs.
	void Frame( uint32_t ms = FRAME_MS ) {
		win::AdvanceVirtualClock( static_cast<int64_t>( ms ) * 1000000 );
		ticks = static_cast<uint32_t>( win::GetTickCount() );
		win::MSG msg;
		while ( win::PeekMessage( &msg, nullptr, 0, 0, win::PM_REMOVE ) != 0 ) {
			win::TranslateMessage( &msg );
			win::DispatchMessage( &msg );
		}
		g_MainFrame.Dispatch();
		std::this_thread::yield();
	}

	// Frames until the condition holds; false when it does not within the limit.
	bool RunUntil( const std::function<bool()> &condition, int maxFrames = 2000, uint32_t ms = FRAME_MS ) {
		for ( int i = 0; i < maxFrames; i++ ) {
			if ( condition() ) {
				return true;
			}
			Frame( ms );
		}
		return condition();
	}
	bool RunUntilMenuState( int32_t state, int maxFrames = 2000 ) {
		return RunUntil( [state] { return g_MenuManager.GetState() == state; }, maxFrames );
	}

	// The control of the top window with the id; null when the top window has none.
	static Q_Control *TopControl( int32_t id ) {
		UiWindow *top = WindowManager::GetTopWindow();
		return top != nullptr ? top->FindControl( id ) : nullptr;
	}

	// A left click at the centre of the top window's control, as window messages; false without the control.
	bool ClickControl( int32_t id ) { return ClickControlOf( WindowManager::GetTopWindow(), id ); }

	// The same for a control of the window, wherever it lies on the stack: the click goes to whatever window
	// takes it at that point.
	bool ClickControlOf( UiWindow *owner, int32_t id ) {
		const Q_Control *c = owner != nullptr ? owner->FindControl( id ) : nullptr;
		if ( c == nullptr ) {
			return false;
		}
		uint32_t w = 0, h = 0;
		Q_Rasterizer::GetRenderAreaSize( w, h );
		const int32_t x = static_cast<int32_t>( ( c->GetX() + c->GetWidth() * 0.5f ) * static_cast<float>( w ) );
		const int32_t y = static_cast<int32_t>( ( c->GetY() + c->GetHeight() * 0.5f ) * static_cast<float>( h ) );
		win::PostMessage( window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
		win::PostMessage( window, win::WM_LBUTTONDOWN, 1, win::MAKELPARAM( x, y ) );
		Frame();
		win::PostMessage( window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
		Frame();
		return true;
	}

	// A left click (double with `twice`) at a point of a window's control given in its own fractions.
	bool ClickIn( UiWindow &target, int32_t id, float fx, float fy, bool twice ) {
		const Q_Control *c = target.FindControl( id );
		if ( c == nullptr ) {
			return false;
		}
		uint32_t w = 0, h = 0;
		Q_Rasterizer::GetRenderAreaSize( w, h );
		const int32_t x = static_cast<int32_t>( ( c->GetX() + c->GetWidth() * fx ) * static_cast<float>( w ) );
		const int32_t y = static_cast<int32_t>( ( c->GetY() + c->GetHeight() * fy ) * static_cast<float>( h ) );
		win::PostMessage( window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
		win::PostMessage( window, win::WM_LBUTTONDOWN, 1, win::MAKELPARAM( x, y ) );
		win::PostMessage( window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
		if ( twice ) {
			win::PostMessage( window, win::WM_LBUTTONDBLCLK, 1, win::MAKELPARAM( x, y ) );
			win::PostMessage( window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
		}
		Frame();
		return true;
	}

	// A key (scan code) pressed and released over two frames.
	void Key( uint8_t key ) {
		input::InjectKey( key, true );
		Frame();
		input::InjectKey( key, false );
		Frame();
	}

	// Typed text, one character message each.
	void Type( const std::string &text ) {
		for ( char c : text ) {
			win::PostMessage( window, win::WM_CHAR, static_cast<win::WPARAM>( static_cast<unsigned char>( c ) ), 0 );
		}
		Frame();
	}
};

#endif
