// The in-game screens in the running program: the game-menu key, the pause, resume, the network rules, the
// game-over panel back to the menus, and a game saved and loaded through the in-game screens.

#include "MenuDriver.h"
#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "hud/HotkeyBinder.h"
#include "hud/InGameDialogs.h"
#include "menus/InGameScreens.h"
#include "menus/StatsScreens.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ListControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

class InGameMenuTest : public MenuDriverTest {
protected:
	void StartInGame() {
		ASSERT_NO_FATAL_FAILURE( Start( { "-map", SAMPLE_LEVEL_NAME } ) );
		ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
							   200000, 1 ) );
		// a few steps of the game
		const uint32_t start = g_GameClock.GetGameTime();
		ASSERT_TRUE( RunUntil( [start] { return g_GameClock.GetGameTime() > start + 300; }, 2000 ) );
	}
	static bool Disabled( int32_t id ) {
		const Q_Control *c = TopControl( id );
		return c != nullptr && c->IsDisabled();
	}
};

} // namespace

TEST_F( InGameMenuTest, TheGameMenuKeyPausesTheGameUntilResume ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	EXPECT_EQ( WindowManager::GetTopWindow(), &g_InGameMenu );
	EXPECT_TRUE( g_GameClock.IsPaused() );
	EXPECT_EQ( g_GameInterface.gameMenuOpen, 1 );
	const uint32_t paused = g_GameClock.GetGameTime();
	for ( int i = 0; i < 20; i++ ) {
		Frame();
	}
	EXPECT_EQ( g_GameClock.GetGameTime(), paused ) << "game time stands";
	// save, load and mission end are disabled; restart and objectives are not in a local game
	for ( int32_t id : { InGameMenu::SAVE, InGameMenu::LOAD, InGameMenu::MISSION_END } ) {
		EXPECT_TRUE( Disabled( id ) ) << id;
	}
	for ( int32_t id : { InGameMenu::RESTART, InGameMenu::OBJECTIVES, InGameMenu::RESUME, InGameMenu::DISPLAY } ) {
		EXPECT_FALSE( Disabled( id ) ) << id;
	}
	ASSERT_TRUE( ClickControl( InGameMenu::RESUME ) );
	EXPECT_NE( g_MenuManager.GetState(), MenuManager::STATE_IN_GAME_MENU );
	EXPECT_FALSE( g_GameClock.IsPaused() );
	EXPECT_EQ( g_GameInterface.gameMenuOpen, 0 );
	EXPECT_EQ( g_GameInterface.inputEnabled, 1 );
	ASSERT_TRUE( RunUntil( [paused] { return g_GameClock.GetGameTime() > paused; }, 200 ) );

	// Escape on the menu is resume
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	Key( KEY_ESCAPE );
	EXPECT_NE( g_MenuManager.GetState(), MenuManager::STATE_IN_GAME_MENU );
	EXPECT_FALSE( g_GameClock.IsPaused() );
	OnClose();
}

// In a network game the restart, the objectives, load and save are greyed and nothing pauses.
TEST_F( InGameMenuTest, ANetworkGameGreysItsButtonsAndNeverPauses ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	auto *const local = g_GameInterfaceServices.isNetworkGame;
	g_GameInterfaceServices.isNetworkGame = [] { return true; };
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	for ( int32_t id : { InGameMenu::LOAD, InGameMenu::SAVE, InGameMenu::RESTART, InGameMenu::OBJECTIVES } ) {
		EXPECT_TRUE( Disabled( id ) ) << id;
	}
	EXPECT_FALSE( Disabled( InGameMenu::DISPLAY ) );
	EXPECT_FALSE( Disabled( InGameMenu::GAME_OVER ) );
	EXPECT_FALSE( g_GameClock.IsPaused() );
	const uint32_t t = g_GameClock.GetGameTime();
	ASSERT_TRUE( RunUntil( [t] { return g_GameClock.GetGameTime() > t; }, 200 ) ) << "the game runs under the menu";
	ASSERT_TRUE( ClickControl( InGameMenu::RESUME ) );
	EXPECT_NE( g_MenuManager.GetState(), MenuManager::STATE_IN_GAME_MENU );
	g_GameInterfaceServices.isNetworkGame = local;
	OnClose();
}

// 1079 closes the menu and shows the game-over panel; ending the game there fades to the menus again.
TEST_F( InGameMenuTest, TheGameOverPanelLeadsBackToTheMenus ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	ASSERT_TRUE( ClickControl( InGameMenu::GAME_OVER ) );
	UiWindow *panel = g_GameInterface.gameOverPanel;
	ASSERT_TRUE( RunUntil( [panel] { return WindowManager::GetTopWindow() == panel; }, 200 ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InGameMenu ) );
	ASSERT_TRUE( ClickControl( GameOverPanel::CONTROL_END ) );
	std::vector<int32_t> states;
	ASSERT_TRUE( RunUntil(
		[&] {
			const int32_t s = g_MenuManager.GetState();
			if ( s >= 0 && ( states.empty() || states.back() != s ) ) {
				states.push_back( s );
			}
			return s == MenuManager::STATE_MAIN_MENU;
		},
		200000, 1 ) );
	EXPECT_EQ( states, ( std::vector<int32_t>{ 3, 4, 5 } ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( panel ) ) << "no window left behind";
	OnClose();
}

// A game saved through the save screen is listed by the load screen, which opens the row's own file; a bad name
// gives 251.
TEST_F( InGameMenuTest, ASaveWrittenByStateIsOpenedFromItsRow ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	g_MenuManager.ChangeState( 46 );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_InGameSaveScreen );
	for ( const char *bad : { "a:b", "..", "x/y" } ) {
		g_InGameSaveScreen.SetName( Q_String( bad ) );
		EXPECT_FALSE( g_InGameSaveScreen.TrySave() ) << bad;
		EXPECT_EQ( g_InGameSaveScreen.GetLastMessage(), InGameSaveScreen::MESSAGE_BAD_NAME ) << bad;
		ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	}
	EXPECT_EQ( WindowManager::GetTopWindow(), &g_InGameSaveScreen );
	const uint32_t savedAt = g_GameClock.GetGameTime();
	g_InGameSaveScreen.SetName( Q_String( "first" ) );
	ASSERT_TRUE( g_InGameSaveScreen.TrySave() );
	EXPECT_EQ( g_InGameSaveScreen.GetLastMessage(), InGameSaveScreen::MESSAGE_SAVED );
	ASSERT_EQ( g_InGameSaveScreen.GetListing().GetCount(), 1u );
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	// the same name again asks first
	EXPECT_FALSE( g_InGameSaveScreen.TrySave() );
	EXPECT_EQ( g_InGameSaveScreen.GetLastMessage(), InGameSaveScreen::QUESTION_OVERWRITE );
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_SECOND ) );

	ASSERT_TRUE( ClickControl( InGameSaveScreen::BACK ) );
	ASSERT_EQ( g_MenuManager.GetState(), MenuManager::STATE_IN_GAME_MENU );
	g_MenuManager.ChangeState( 47 );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_InGameLoadScreen );
	ASSERT_EQ( g_InGameLoadScreen.GetListing().GetCount(), 1u );
	EXPECT_TRUE( Disabled( InGameLoadScreen::LOAD ) ) << "until a row is chosen";
	auto *table = static_cast<Q_ListControl *>( TopControl( InGameLoadScreen::TABLE ) );
	ASSERT_NE( table, nullptr );
	table->SetSelection( 0 );
	g_InGameLoadScreen.OnCommand( NOTIFY_LIST_SELECTION_CHANGED, table, 0 );
	EXPECT_FALSE( Disabled( InGameLoadScreen::LOAD ) );
	// the whole-game load lies with the saved games; here the screen hands the row's own file to it
	static std::string opened;
	auto *const open = g_InGameMenuServices.openSavedGame;
	g_InGameMenuServices.openSavedGame = []( const Q_String &path ) {
		opened = path.GetNarrow();
		return false;
	};
	ASSERT_TRUE( ClickControl( InGameLoadScreen::LOAD ) );
	g_InGameMenuServices.openSavedGame = open;
	EXPECT_EQ( opened, g_InGameLoadScreen.GetListing().Get( 0 )->path.GetNarrow() );
	EXPECT_EQ( opened, std::string( g_LoadGamePath.GetNarrow() ) );
	EXPECT_NE( opened.find( "Saves" ), std::string::npos );
	EXPECT_EQ( opened.substr( opened.size() - 6 ), "\\first" );
	// a load that does not start leaves the screen and gives the game its input back
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InGameLoadScreen ) );
	EXPECT_EQ( g_GameInterface.inputEnabled, 1 );
	(void)savedAt;
	OnClose();
}

// The victory's OK opens the statistics over the game: the rows count up, the tabs switch panels, and the main
// menu button fades back to the menus.
TEST_F( InGameMenuTest, TheStatisticsCountUpAndLeadToTheMainMenu ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	g_GameInterface.ShowVictory();
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	ASSERT_TRUE( RunUntil( [] { return GetStatsScreen() != nullptr && g_GameInterface.IsStatsScreenOpen(); }, 2000 ) );
	MenuCommonStats *stats = GetStatsScreen();
	EXPECT_TRUE( stats->IsCounting() );
	EXPECT_STREQ( stats->GetResultName(), "victory" );
	EXPECT_EQ( WindowManager::GetTopWindow(), g_GameInterface.statsScreens[1] ) << "the units panel over the screen";
	ASSERT_GE( g_StatsScreenRowCount, 1 );
	EXPECT_EQ( g_StatsScreenRows[0].reportSlot, 0 ) << "the local player's row first";
	// a local game without a script is listed: won gives save replay, play again, view replay, main menu
	EXPECT_EQ( stats->GetButtonMode( 2 ), MenuCommonStats::MODE_SAVE_REPLAY );
	EXPECT_EQ( stats->GetButtonMode( 3 ), MenuCommonStats::MODE_PLAY_AGAIN );
	EXPECT_EQ( stats->GetButtonMode( 5 ), MenuCommonStats::MODE_MAIN_MENU );
	EXPECT_TRUE( stats->FindControl( MenuCommonStats::BUTTONS[2] )->IsDisabled() ) << "positions 2 and 4 are greyed";
	EXPECT_FALSE( stats->FindControl( MenuCommonStats::BUTTONS[5] )->IsDisabled() );
	ASSERT_TRUE( RunUntil( [stats] { return !stats->IsCounting(); }, 2000 ) );
	for ( int32_t r = 0; r < g_StatsScreenRowCount; r++ ) {
		EXPECT_EQ( g_StatsScreenRows[r].shown[0], g_StatsScreenRows[r].score ) << r;
	}

	stats->SelectPanel( MenuCommonStats::TABS[2] );
	EXPECT_EQ( stats->GetPanel(), 20 );
	EXPECT_EQ( WindowManager::GetTopWindow(), g_GameInterface.statsScreens[4] ) << "the economy panel";
	EXPECT_FALSE( WindowManager::IsWindowOpen( g_GameInterface.statsScreens[1] ) );
	EXPECT_TRUE( stats->FindControl( MenuCommonStats::TABS[2] )->IsDisabled() );

	stats->RunMode( MenuCommonStats::MODE_MAIN_MENU );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 200000 ) );
	EXPECT_FALSE( g_GameInterface.IsStatsScreenOpen() );
	OnClose();
}
