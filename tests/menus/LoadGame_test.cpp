// Loading games in the running program. The front end's load screen lists a profile's saves newest first
// (subfolders too), deletes only after Yes and keeps every row on its own file after a delete; a file that is no
// saved game leaves the screen in place under a message that says so. A game saved through the in-game save
// screen loads back from the in-game load screen and from the main menu's load screen, and continues from where it
// was saved.

#include <chrono>
#include <fstream>

#include "MenuDriver.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"
#include "hud/ScreenFader.h"
#include "menus/InGameScreens.h"
#include "menus/LoadGameScreen.h"
#include "menus/MainMenu.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ListControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

void Touch( const std::filesystem::path &file, int secondsAgo ) {
	std::filesystem::create_directories( file.parent_path() );
	std::ofstream( file ) << "not a saved game";
	const auto now = std::filesystem::file_time_type::clock::now();
	std::filesystem::last_write_time( file, now - std::chrono::seconds( secondsAgo ) );
}

class LoadGameTest : public MenuDriverTest {
protected:
	std::filesystem::path SaveFolder() const {
		return folder.host / "Saves" / std::string( ProfileManager::GetCurrentProfile().names.name.GetNarrow() );
	}
	void FinishFades() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
	// From the running program's first frames (or a game's end) to the main menu.
	void ThroughTheTitle() {
		ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
		RunUntil( [] { return false; }, 50 );
		ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
		ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) );
		FinishFades();
	}
	void ToLoadScreen() {
		ASSERT_TRUE( ClickControl( MainMenu::LOAD_GAME ) );
		ASSERT_TRUE( RunUntilMenuState( 8, 400 ) );
		FinishFades();
		ASSERT_EQ( WindowManager::GetTopWindow(), &g_LoadGameScreen );
	}
	static Q_ListControl *Table() { return static_cast<Q_ListControl *>( g_LoadGameScreen.FindControl( LoadGameScreen::TABLE ) ); }
	static std::string	  Name( int32_t row ) {
		   const SavedGameRecord *r = g_LoadGameScreen.GetListing().Get( row );
		   return r != nullptr ? r->name.GetNarrow() : "";
	}
	// Delete on the row, then the question's answer.
	void Delete( int32_t row, int32_t answer ) {
		Table()->SetSelection( row );
		ASSERT_TRUE( ClickControl( LoadGameScreen::DELETE ) );
		ASSERT_TRUE( RunUntilMenuState( LoadGameScreen::CONFIRM_STATE, 100 ) );
		ASSERT_EQ( WindowManager::GetTopWindow(), &g_LoadConfirmDialog );
		FinishFades();
		ASSERT_TRUE( ClickControl( answer ) );
		ASSERT_TRUE( RunUntilMenuState( 8, 400 ) );
		FinishFades();
	}
	bool RunUntilPlaying() {
		return RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
						 200000, 1 );
	}
};

} // namespace

TEST_F( LoadGameTest, TheListDeletesOnlyAfterYesAndKeepsRowsOnTheirFiles ) {
	ASSERT_NO_FATAL_FAILURE( Start( {}, true ) );
	ASSERT_NO_FATAL_FAILURE( ThroughTheTitle() );
	const std::filesystem::path saves = SaveFolder();
	Touch( saves / "morning", 3293 ); // 9:05:07 when the other is 10:00:00
	Touch( saves / "late", 0 );
	Touch( saves / "sub" / "inner", 100 );
	ASSERT_NO_FATAL_FAILURE( ToLoadScreen() );
	ASSERT_EQ( g_LoadGameScreen.GetListing().GetCount(), 3u );
	EXPECT_EQ( Name( 0 ), "late" );
	EXPECT_EQ( Name( 1 ), "inner" ) << "subfolders are listed";
	EXPECT_EQ( Name( 2 ), "morning" );
	EXPECT_EQ( Table()->GetItemCount(), 3u );

	// No keeps file and row
	ASSERT_NO_FATAL_FAILURE( Delete( 1, LoadConfirmDialog::NO ) );
	EXPECT_TRUE( std::filesystem::exists( saves / "sub" / "inner" ) );
	EXPECT_EQ( Table()->GetItemCount(), 3u );
	EXPECT_EQ( g_MenuManager.GetPendingCount(), 0u ) << "the delete was discarded";
	// Yes removes both, and the folder it emptied
	ASSERT_NO_FATAL_FAILURE( Delete( 1, LoadConfirmDialog::YES ) );
	EXPECT_FALSE( std::filesystem::exists( saves / "sub" / "inner" ) );
	EXPECT_FALSE( std::filesystem::exists( saves / "sub" ) );
	EXPECT_TRUE( std::filesystem::exists( saves / "morning" ) );
	ASSERT_EQ( Table()->GetItemCount(), 2u );
	ASSERT_EQ( g_LoadGameScreen.GetListing().GetCount(), 2u );
	// row 1 is now the morning's save, and loading it takes that file
	EXPECT_EQ( Name( 1 ), "morning" );
	Table()->SetSelection( 1 );
	ASSERT_TRUE( ClickControl( LoadGameScreen::LOAD ) );
	ASSERT_TRUE( RunUntil( [] { return g_LoadGameScreen.LastLoadFailed(); }, 400 ) );
	EXPECT_NE( std::string( g_PendingLoadPath.GetNarrow() ).find( "\\morning" ), std::string::npos );
	// no saved game in it: a message says so, and after its OK the screen stays and takes input again
	FinishFades();
	ASSERT_EQ( WindowManager::GetTopWindow(), g_GameInterface.messageDialog );
	EXPECT_EQ( g_GameInterface.GetLastMessageTextId(), LoadGameScreen::MESSAGE_NOT_LOADED );
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	EXPECT_EQ( WindowManager::GetTopWindow(), &g_LoadGameScreen );
	std::string kept;
	std::getline( std::ifstream( saves / "morning" ), kept );
	EXPECT_EQ( kept, "not a saved game" ) << "the file is left as it was";
	EXPECT_EQ( g_MenuManager.GetState(), 8 );
	EXPECT_TRUE( g_LoadGameScreen.IsEnabled() );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME ) << "the menu scene runs on";
	// a delete queued for a row that is gone deletes nothing
	g_LoadGameScreen.DeleteRow( 5 );
	EXPECT_EQ( g_LoadGameScreen.GetListing().GetCount(), 2u );
	ASSERT_TRUE( ClickControl( LoadGameScreen::BACK ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 400 ) );
	OnClose();
}

TEST_F( LoadGameTest, ASavedGameLoadsBackAndContinues ) {
	ASSERT_NO_FATAL_FAILURE( Start( { "-map", SAMPLE_LEVEL_NAME }, true ) );
	ASSERT_TRUE( RunUntilPlaying() );
	uint32_t start = g_GameClock.GetGameTime();
	ASSERT_TRUE( RunUntil( [start] { return g_GameClock.GetGameTime() > start + 500; }, 4000 ) );

	// saved through the in-game save screen
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	g_MenuManager.ChangeState( 46 );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_InGameSaveScreen );
	g_InGameSaveScreen.SetName( Q_String( "keep" ) );
	const uint32_t savedAt = g_GameClock.GetGameTime();
	ASSERT_TRUE( g_InGameSaveScreen.TrySave() );
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	ASSERT_TRUE( std::filesystem::exists( SaveFolder() / "keep" ) );
	ASSERT_TRUE( ClickControl( InGameSaveScreen::BACK ) );
	ASSERT_TRUE( ClickControl( InGameMenu::RESUME ) );
	ASSERT_TRUE( RunUntil( [savedAt] { return g_GameClock.GetGameTime() > savedAt + 3000; }, 8000 ) );

	// loaded from the in-game load screen: the game goes back to the saved time and runs on
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	g_MenuManager.ChangeState( 47 );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_InGameLoadScreen );
	auto *table = static_cast<Q_ListControl *>( g_InGameLoadScreen.FindControl( InGameLoadScreen::TABLE ) );
	table->SetSelection( 0 );
	g_InGameLoadScreen.OnCommand( NOTIFY_LIST_SELECTION_CHANGED, table, 0 );
	ASSERT_TRUE( ClickControl( InGameLoadScreen::LOAD ) );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; }, 20 ) ) << "the load started";
	ASSERT_TRUE( RunUntilPlaying() );
	const uint32_t loaded = g_GameClock.GetGameTime();
	EXPECT_GE( loaded + 100, savedAt );
	EXPECT_LT( loaded, savedAt + 3000 ) << "back at the saved time";
	ASSERT_TRUE( RunUntil( [loaded] { return g_GameClock.GetGameTime() > loaded + 300; }, 4000 ) ) << "the game runs on";
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InGameLoadScreen ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_InGameMenu ) );

	// through the game-over panel to the menus, then the main menu's load screen
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	ASSERT_TRUE( ClickControl( InGameMenu::GAME_OVER ) );
	UiWindow *panel = g_GameInterface.gameOverPanel;
	ASSERT_TRUE( RunUntil( [panel] { return WindowManager::GetTopWindow() == panel; }, 200 ) );
	ASSERT_TRUE( ClickControl( GameOverPanel::CONTROL_END ) );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) );
	FinishFades();
	ASSERT_NO_FATAL_FAILURE( ToLoadScreen() );
	ASSERT_EQ( g_LoadGameScreen.GetListing().GetCount(), 1u );
	Table()->SetSelection( 0 );
	ASSERT_TRUE( ClickControl( LoadGameScreen::LOAD ) );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; }, 400 ) ) << "after the fade";
	ASSERT_TRUE( RunUntilPlaying() );
	EXPECT_FALSE( g_LoadGameScreen.LastLoadFailed() );
	const uint32_t again = g_GameClock.GetGameTime();
	EXPECT_GE( again + 100, savedAt );
	EXPECT_LT( again, savedAt + 3000 );
	EXPECT_EQ( g_GameSetup.levelName.Compare( Q_String( SAMPLE_LEVEL_NAME ), false ), 0 ) << "the saved game's level";
	EXPECT_FALSE( g_MenuManager.IsSceneMenuState() || g_MenuManager.IsPlainMenuState() ) << "the menus are gone";
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_LoadGameScreen ) );
	EXPECT_EQ( g_MenuManager.GetState(), MenuManager::STATE_SLIDE_OUT ) << "the game's own state";
	ASSERT_TRUE( RunUntil( [again] { return g_GameClock.GetGameTime() > again + 300; }, 4000 ) ) << "the game runs on";
	OnClose();
}
