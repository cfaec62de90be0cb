#include "main/MenuBindings.h"

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "hud/GameInterface.h"
#include "menus/MenuManager.h"
#include "menus/MenuScreens.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/WindowManager.h"

namespace {

bool ProfilePlaylist( int32_t side, int32_t *themes, int32_t &count, bool &flag, uint8_t &volume ) {
	const PlayerProfile &p = ProfileManager::GetCurrentProfile();
	const int32_t		 list = side == 1 ? 0 : 1;
	count = p.music.lengths[list];
	count = count < 0 ? 0 : ( count > MenuManager::MAX_PLAYLIST ? MenuManager::MAX_PLAYLIST : count );
	count = count > static_cast<int32_t>( PROFILE_PLAYLIST_TRACKS ) ? static_cast<int32_t>( PROFILE_PLAYLIST_TRACKS ) : count;
	for ( int32_t i = 0; i < count; i++ ) {
		themes[i] = p.music.playlists[list][i];
	}
	flag = p.music.shuffle != 0;
	volume = p.sound.musicVolume;
	return true;
}

// The loading screen, built anew from layout 0 and pushed straight on the window stack.
int32_t PushLoadingScreen() {
	if ( !WindowManager::IsWindowStackStarted() ) {
		return 0;
	}
	g_LoadingScreen.Create( LoadingScreen::LAYOUT );
	if ( !g_LoadingScreen.IsCreated() ) {
		return 0;
	}
	WindowManager::PushWindow( &g_LoadingScreen );
	g_LoadProgress = 0.0f;
	return 1;
}

void ( *s_KillGameInterface )() = nullptr;

void KillMenusAndInterface() {
	g_MenuManager.Shutdown();
	if ( s_KillGameInterface != nullptr ) {
		s_KillGameInterface();
	}
}

} // namespace

/*
================
BindMenus
================
*/
void BindMenus() {
	AppShellServices &s = g_AppServices;
	s.runMenuActions = [] { g_MenuManager.RunActions( 2 ); };
	s.isSceneMenuState = [] { return g_MenuManager.IsSceneMenuState(); };
	s.isPlainMenuState = [] { return g_MenuManager.IsPlainMenuState(); };
	s.enterMenuState = []( int32_t state ) { g_MenuManager.EnterState( state ); };
	s.freezeMenuCursor = FreezeMenuCursor;
	s.unfreezeMenuCursor = UnfreezeMenuCursor;
	s.createMenuCursor = [] { g_MenuManager.GetCursor().Start(); };
	s.pushLoadingScreen = PushLoadingScreen;
	// the menus' screens give their templates back before the interface that caches them goes
	if ( s.killGameInterface != KillMenusAndInterface ) {
		s_KillGameInterface = s.killGameInterface;
		s.killGameInterface = KillMenusAndInterface;
	}
	// the game interface's enter-menus step: its preparations, the menus, then its menus-active flag
	s.showMainMenuScreens = [] {
		g_GameInterface.CloseModalPanels();
		g_MenuManager.EnterMenus();
		g_GameInterface.EnterFrontEnd();
	};

	GameInterfaceServices &g = g_GameInterfaceServices;
	g.isOverMenuScreen = []( float x, float y ) { return g_MenuManager.IsPointOverMenu( x, y ); };
	g.isMenuFrameless = [] { return g_MenuManager.IsPlainMenuState() || g_MenuManager.IsSceneMenuState(); };
	g.updateMenus = [] { g_MenuManager.Update(); };
	g.drawMenus = []( int32_t pass ) { g_MenuManager.Draw( pass ); };
	g.introSkip = [] { g_MenuManager.SkipIntro(); };
	g.updateMenuLayouts = [] { g_MenuManager.UpdateScreenLayouts(); };
	g.enterMenuState = []( int32_t state ) { g_MenuManager.EnterState( state ); };

	g_GameInitServices.postMenuRequests = [] { g_MenuManager.PostLoaderRequests(); };

	MenuServices &m = g_MenuServices;
	m.shutdownGame = GameEnd;
	m.getProfilePlaylist = ProfilePlaylist;
}

/*
================
UnbindMenus
================
*/
void UnbindMenus() {
	g_MenuManager.Reset();
	s_KillGameInterface = nullptr;
	g_MenuServices = MenuServices();
	GameInterfaceServices &g = g_GameInterfaceServices;
	g.isOverMenuScreen = nullptr;
	g.isMenuFrameless = nullptr;
	g.updateMenus = nullptr;
	g.drawMenus = nullptr;
	g.introSkip = nullptr;
	g.updateMenuLayouts = nullptr;
	g.enterMenuState = nullptr;
	g_GameInitServices.postMenuRequests = nullptr;
}
