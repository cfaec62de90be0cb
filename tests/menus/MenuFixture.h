#ifndef TESTS_MENUS_MENUFIXTURE_H
#define TESTS_MENUS_MENUFIXTURE_H

// The menu manager on the recording device's window stack (320 x 240), with plain windows for the screens a
// test gives the states and a tick count of its own.

#include <cstring>
#include <string>

#include "WindowFixtures.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MenuManager.h"
#include "net/NetworkSession.h"

class MenuTest : public WindowStackTest {
protected:
	static inline uint32_t ticks = 1000;

	void SetUp() override {
		WindowStackTest::SetUp();
		g_MenuManager.Reset();
		g_MenuServices = MenuServices();
		g_MenuServices.getTickCount = [] { return ticks; };
		g_GameInterfaceServices = GameInterfaceServices();
		g_GameInterface.Reset();
		g_ScreenFader.Reset();
		g_ShowIntro = 1;
		ticks = 1000;
		// a new set-up, with no level, script or join address an earlier test chose (a script name keeps the
		// profile's playlist from starting)
		ResetGameSetup();
	}
	void TearDown() override {
		WindowManager::RemoveAllWindows();
		// a state that entered LAN play opened the session: closed here, not by its destructor at the program's
		// exit, when the network layer under it is already gone
		g_NetworkSession.SetMode( 0, true );
		g_NetworkSession.Close();
		g_MenuManager.Reset();
		g_MenuServices = MenuServices();
		g_ScreenFader.Reset();
		g_ShowIntro = 1;
		ResetGameSetup();
		WindowStackTest::TearDown();
	}

	static void ResetGameSetup() {
		g_GameSetup.Reset();
		std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
	}

	// A full-screen window as the state's screen; its log names it by the state.
	ProbeWindow *Screen( int32_t state ) {
		ProbeWindow *w = Make( std::to_string( state ).c_str(), FullScreenImage() );
		g_MenuManager.RegisterScreen( state, w );
		return w;
	}
};

#endif
