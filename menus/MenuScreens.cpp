/*
 * Connects the title, exit and loading screens to the menu state machine and lists which screen
 * object serves which menu state. The title and exit screens let the window handle an input first,
 * then hand it to g_MenuManager, which decides what comes next. The loading screen keeps a
 * borrowed pointer to its progress bar instead: Create finds it, Update feeds it from
 * g_LoadProgress, and Unload drops it before the template goes. It has no row in the list because
 * it belongs to no menu state.
 */
#include "menus/MenuScreens.h"

#include "app/GameInitialize.h"
#include "hud/ScreenFader.h"
#include "menus/MainMenu.h"
#include "menus/MenuHelpers.h"
#include "menus/SinglePlayerMenu.h"
#include "menus/MenuManager.h"
#include "menus/InGameScreens.h"
#include "menus/ReplayScreens.h"
#include "menus/SkirmishSetup.h"
#include "menus/LoadGameScreen.h"
#include "menus/TutorialSelect.h"
#include "menus/LanDialogs.h"
#include "menus/LanGameBrowser.h"
#include "menus/StagingRoom.h"
#include "menus/GameSettingsScreen.h"
#include "menus/HostGameDialog.h"
#include "menus/OptionsScreens.h"
#include "menus/InGameOptions.h"
#include "menus/MultiplayerMenu.h"
#include "menus/MultiplayerBar.h"
#include "menus/InternetLobby.h"
#include "menus/ChatRoomScreen.h"

TitleScreen	   g_TitleScreen;
ExitScreen	   g_ExitScreen;
LastExitScreen g_LastExitScreen;
LoadingScreen  g_LoadingScreen;

// clang-format off
const MenuScreenEntry g_MenuScreenList[] = {
	{ MenuManager::STATE_TITLE, &g_TitleScreen },
	{ MenuManager::STATE_EXIT, &g_ExitScreen },
	{ MenuManager::STATE_LAST_EXIT, &g_LastExitScreen },
	{ MenuManager::STATE_IN_GAME_MENU, &g_InGameMenu },
	{ MenuManager::STATE_OBJECTIVES, &g_ObjectivesLog },
	{ 46, &g_InGameSaveScreen },
	{ 47, &g_InGameLoadScreen },
	{ 26, &g_ReplayBrowserPage },
	{ 55, &g_SaveReplayDialog },
	{ 13, &g_OptionsScreen },
	{ 12, &g_VideoOptionsPage },
	{ 14, &g_KeyBindingsPage },
	{ 15, &g_SoundOptionsPage },
	{ 16, &g_PlayerColorPage },
	{ 49, &g_InGameVideoOptions },
	{ 48, &g_SidePageViewer },
	{ MenuManager::STATE_TUTORIALS, &g_TutorialSelect },
	{ 39, &g_SkirmishSetup },
	{ 8, &g_LoadGameScreen },
	{ 11, &g_LoadConfirmDialog },
	{ MenuManager::STATE_MAIN_MENU, &g_MainMenu },
	{ MenuManager::STATE_SINGLE_PLAYER, &g_SinglePlayerMenu },
	{ MenuManager::STATE_CAMPAIGN, &g_CampaignMissionSelect },
	{ 10, &g_ConfirmDialog },
	{ MenuManager::STATE_BACKDROP, &g_SceneMenuBackdrop },
	{ MenuManager::STATE_EXIT_CONFIRM, &g_ExitConfirmDialog },
	{ 25, &g_NameEntryDialog },
	{ 27, &g_NewProfileDialog },
	{ 31, &g_LanGameBrowser },
	{ MenuManager::STATE_MULTIPLAYER_MESSAGE, &g_MultiplayerMessageDialog },
	{ 42, &g_PasswordDialog },
	{ 43, &g_ConnectingDialog },
	{ 36, &g_StagingRoom },
	{ 35, &g_GameSettingsScreen },
	{ 32, &g_HostGameDialog },
	{ 29, &g_MultiplayerMenu },
	{ 28, &g_ChatInputDialog },
	{ 30, &g_MultiplayerBar },
	{ 33, &g_HostInternetGameDialog },
	{ 34, &g_MultiplayerPrompt },
	{ 37, &g_InternetLobby },
	{ 38, &g_ChatRoomScreen },
};
// clang-format on
const uint32_t g_MenuScreenListCount = sizeof( g_MenuScreenList ) / sizeof( g_MenuScreenList[0] );

namespace {

constexpr int32_t EVENT_ACTIVATED = 0;

} // namespace

void TitleScreen::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	// Other codes and other controls get only the window's own handling; control is tested first
	// because a command may come without one.
	if ( code == EVENT_ACTIVATED && control != nullptr && control->GetId() == MenuManager::TITLE_CONTROL ) {
		g_MenuManager.OnTitleClicked();
	}
}

// OnExitInput runs whatever the window answered, so a press that a control took still counts as
// exit input. The window's answer is kept beforehand and returned unchanged. The other five
// overrides follow the same order.
bool ExitScreenBase::OnLeftButtonDown( float x, float y, uint32_t modifiers ) {
	const bool taken = UiWindow::OnLeftButtonDown( x, y, modifiers );
	OnExitInput();
	return taken;
}

bool ExitScreenBase::OnRightButtonDown( float x, float y, uint32_t modifiers ) {
	const bool taken = UiWindow::OnRightButtonDown( x, y, modifiers );
	OnExitInput();
	return taken;
}

bool ExitScreenBase::OnMiddleButtonDown( float x, float y, uint32_t modifiers ) {
	const bool taken = UiWindow::OnMiddleButtonDown( x, y, modifiers );
	OnExitInput();
	return taken;
}

bool ExitScreenBase::OnChar( uint16_t character ) {
	const bool taken = UiWindow::OnChar( character );
	OnExitInput();
	return taken;
}

bool ExitScreenBase::OnReturnKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnReturnKey( modifiers );
	OnExitInput();
	return taken;
}

bool ExitScreenBase::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	OnExitInput();
	return taken;
}

void ExitScreen::OnExitInput() { g_MenuManager.OnExitScreenInput(); }

void LastExitScreen::OnExitInput() { g_MenuManager.OnLastExitScreenInput(); }

// ---- loading screen ----

LoadingScreen::~LoadingScreen() { progressBar = nullptr; }

bool LoadingScreen::Create( int32_t layout ) {
	// Cleared before the base create, so a failed create cannot leave a pointer to a control of an
	// earlier template.
	progressBar = nullptr;
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	Q_Control *bar = FindControl( PROGRESS_BAR );
	// The type number is checked before the static_cast; a control 219 of another type is treated
	// like a missing one, and the create then returns false although the base create succeeded.
	progressBar = bar != nullptr && bar->GetControlType() == 11 ? static_cast<Q_ProgressBarControl *>( bar ) : nullptr;
	// a load starts from an empty bar: its first frame may come only at the loader's first step
	if ( progressBar != nullptr ) {
		progressBar->SetFraction( 0.0f );
	}
	return progressBar != nullptr;
}

void LoadingScreen::Update( uint32_t time ) {
	UiWindow::Update( time );
	float progress = g_LoadProgress;
	// Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
	// For example -0.2 and NaN give 0, 0.4 stays 0.4, and 1.3 gives 1.
	progress = !( progress >= 0.0f ) ? 0.0f : ( progress > 1.0f ? 1.0f : progress );
	if ( progressBar != nullptr ) {
		progressBar->SetFraction( progress );
	}
}

void LoadingScreen::OnInit() {
	// The reset comes before the new request, so the request does not build on a fade the previous
	// screen left running.
	g_ScreenFader.Reset();
	g_ScreenFader.FadeToColor( 0x00000000u, 0 );
}

void LoadingScreen::Unload() {
	// The bar belongs to the window's controls, so the pointer is dropped before they are
	// unloaded. Update tests it for null and skips the bar from then on.
	progressBar = nullptr;
	UiWindow::Unload();
}
