#include "main/OptionsBindings.h"

#include "app/AppServices.h"
#include "app/GameOptions.h"
#include "hud/HotkeyActions.h"
#include "hud/GameConsole.h"
#include "menus/InGameOptions.h"
#include "menus/MenuManager.h"
#include "menus/OptionsScreens.h"
#include "menus/ProfileSettings.h"
#include "net/CommandServices.h"
#include "persist/ProfileManager.h"
#include "world/FogOfWar.h"

void BindOptions() {
	// start-up: the current profile once, no display change, every value set
	g_AppServices.applyProfileSettings = [] { ApplyProfileSettings( ProfileManager::GetCurrentProfile(), false, true ); };
	// the setters store their switch first: the other one is read back from the options
	g_GameOptionsServices.setTerrainFowAveraging = []( bool on ) {
		g_FogOfWar.SetAveraging( on, g_GameOptions.switches[GameOptions::SWITCH_OBJECT_FOW_AVERAGING] );
	};
	g_GameOptionsServices.setObjectFowAveraging = []( bool on ) {
		g_FogOfWar.SetAveraging( g_GameOptions.switches[GameOptions::SWITCH_TERRAIN_FOW_AVERAGING], on );
	};
	// context 27 registers presses only
	g_HotkeyServices.captureKey = []( uint32_t key, uint32_t modifiers ) { KeyBindingsPage::KeyCaptureCallback( key, true, modifiers ); };
	g_CommandServices.getModifierOptions = []( bool &optionA, bool &optionB ) {
		optionA = GetAppliedCommandDefault( 1 );
		optionB = GetAppliedCommandDefault( 2 );
	};
	// the HUD's player button and the slide-out's close for the in-game menus
	g_GameConsoleServices.togglePlayerPanel = [] { g_PlayerSlideOut.Toggle(); };
	g_MenuServices.closeSlideOut = [] { g_PlayerSlideOut.Close( false ); };
	g_MenuServices.isSlideOutSliding = [] { return g_PlayerSlideOut.IsSliding(); };
}

void UnbindOptions() {
	g_AppServices.applyProfileSettings = nullptr;
	g_GameOptionsServices.setTerrainFowAveraging = nullptr;
	g_GameOptionsServices.setObjectFowAveraging = nullptr;
	g_HotkeyServices.captureKey = nullptr;
	g_CommandServices.getModifierOptions = nullptr;
	g_GameConsoleServices.togglePlayerPanel = nullptr;
	g_MenuServices.closeSlideOut = nullptr;
	g_MenuServices.isSlideOutSliding = nullptr;
}
