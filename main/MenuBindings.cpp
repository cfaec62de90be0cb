#include "main/MenuBindings.h"

#include <cstring>

#include "app/AppServices.h"
#include "app/GameInitialize.h"
#include "hud/GameInterface.h"
#include "menus/MenuManager.h"
#include "menus/MenuScreens.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuGameSetup.h"
#include "app/AppStartup.h"
#include "database/RulesRecords.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_Rasterizer.h"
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

// The 128 x 128 preview on the device; `failed` when made but not lockable.
HQTEXTURE CreatePreview( const uint32_t *pixels, bool &failed ) {
	constexpr uint32_t SIDE = MapCatalogue::PREVIEW_SIDE;
	if ( !Q_Rasterizer::IsInitialised() ) {
		return nullptr;
	}
	HQTEXTURE  texture = Q_TextureManager::CreateDynamicTexture( SIDE, SIDE, 22, true );
	Q_Texture *t = texture != nullptr ? Q_TextureManager::GetTextureObject( texture ) : nullptr;
	if ( t == nullptr ) {
		return nullptr;
	}
	int32_t pitch = 0;
	void   *bits = nullptr;
	if ( !t->Lock( 0, false, pitch, bits ) || bits == nullptr || pitch < static_cast<int32_t>( SIDE * 4 ) ) {
		if ( bits != nullptr ) {
			t->Unlock();
		}
		Q_TextureManager::ReleaseTexture( texture );
		failed = true;
		return nullptr;
	}
	for ( uint32_t row = 0; row < SIDE; row++ ) {
		std::memcpy( static_cast<uint8_t *>( bits ) + static_cast<size_t>( pitch ) * row, pixels + row * SIDE, SIDE * 4 );
	}
	t->Unlock();
	t->UpdateDynamic();
	return texture;
}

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
	m.startMenuScene = MenuGameSetup::SetUpMenuScene;
	m.startCommandLineMultiplayer = MenuGameSetup::StartCommandLineMultiplayer;
	m.freeMapCatalogue = MapCatalogue::Clear;
	s.freeStagingRoomLevels = MapCatalogue::Clear;
	// a display change recreates the previews on the new device
	g.updateMenuLayouts = [] {
		g_MenuManager.UpdateScreenLayouts();
		MapCatalogue::Rebuild();
	};
	g_MapCatalogueServices.createPreview = CreatePreview;
	g_MapCatalogueServices.releasePreview = []( HQTEXTURE texture ) { Q_TextureManager::ReleaseTexture( texture ); };
	g_ProfileServices.getMultiplayerLevelCount = [] { return MapCatalogue::GetCount(); };
	g_ProfileServices.getMultiplayerLevelName = []( uint32_t index, Q_String &name ) {
		MapCatalogue::FileAt( static_cast<int32_t>( index ), name );
	};
	g_GameInitServices.getDefaultGameSpeed = [] { return g_GameConstants != nullptr ? g_GameConstants->field44 : 4; };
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
	MapCatalogue::Clear();
	g_MapCatalogueServices = MapCatalogueServices();
	g_ProfileServices = ProfileServices();
	g_GameInitServices.getDefaultGameSpeed = nullptr;
	g_AppServices.freeStagingRoomLevels = nullptr;
}
