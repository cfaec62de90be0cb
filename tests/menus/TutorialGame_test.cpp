// A tutorial in the running program: the single-player menu's hidden tutorial entry leads to the tutorial screen,
// whose first button starts the tutorial level with its script library; the menus and their scene are gone.

#include "MenuDriver.h"

#include "app/ApplicationObject.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MainMenu.h"
#include "menus/SinglePlayerMenu.h"
#include "menus/TutorialSelect.h"
#include "script/ScriptManager.h"

namespace {

// Drives the whole program by key presses and clicks, each step waiting for a menu state before
// the next input. ToSinglePlayer installs the script library and walks to the single-player menu;
// the test goes on through the tutorial list into the game and reads the result from the program's
// globals. Every wait has a limit, so a stuck menu cannot hang the run.
constexpr uint8_t KEY_ESCAPE = 1;

class TutorialGameTest : public MenuDriverTest {
protected:
	// The result of the wait is dropped: if the limit of 400 runs out the test goes on, and a
	// later assertion has to catch it.
	void FinishFades() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
	// The title, the main menu with the sample profile and the single-player menu.
	void ToSinglePlayer() {
		ASSERT_NO_FATAL_FAILURE( Start( {}, true ) );
		const std::filesystem::path library( QZ_TUTORIAL_SCRIPT );
		// Without overwrite_existing the copy would fail when the library is already in the
		// folder.
		std::filesystem::copy_file( library, folder.host / "Scripts" / library.filename(), std::filesystem::copy_options::overwrite_existing );
		ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
		// The condition is never true, so this runs the full 50 before the click on the title.
		RunUntil( [] { return false; }, 50 );
		ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
		ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) );
		FinishFades();
		ASSERT_TRUE( ClickControl( MainMenu::SINGLE_PLAYER ) );
		ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_SINGLE_PLAYER, 400 ) );
		FinishFades();
	}
};

} // namespace

TEST_F( TutorialGameTest, TheFirstTutorialRunsOnTheTutorialLevelWithItsScript ) {
	// A failed ASSERT inside the helper only leaves the helper; this wrapper ends the test as
	// well.
	ASSERT_NO_FATAL_FAILURE( ToSinglePlayer() );
	Q_Control *entry = TopControl( SinglePlayerMenu::TUTORIALS );
	ASSERT_NE( entry, nullptr );
	EXPECT_TRUE( entry->IsHidden() ) << "the demo hides the entry";
	g_SinglePlayerMenu.OnCommand( NOTIFY_BUTTON_CLICKED, entry, 0 ); // its handler stays
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_TUTORIALS, 400 ) );
	FinishFades();
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_TutorialSelect );
	EXPECT_TRUE( g_MenuManager.tutorialList );

	ASSERT_TRUE( ClickControl( TutorialSelect::BUTTONS[0] ) );
	// Both conditions are needed, since the application state alone does not show that the HUD is
	// active.
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
						   200000, 1 ) )
		<< "app " << g_ApplicationObject.GetState();
	EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "LS00_Tutorial.stv" );
	EXPECT_STREQ( g_GameSetup.scriptName.GetNarrow(), "Light_Side_Tutorial_1.dll" );
	EXPECT_EQ( g_ScriptManager.GetScriptCount(), 1u ) << "the tutorial's library runs";
	EXPECT_EQ( g_GameSetup.slots[0].playerType, GameSetup::PLAYER_TYPE_HUMAN );
	EXPECT_FALSE( g_MenuManager.IsSceneMenuState() || g_MenuManager.IsPlainMenuState() );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_TutorialSelect ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_SinglePlayerMenu ) );
	OnClose();
}
