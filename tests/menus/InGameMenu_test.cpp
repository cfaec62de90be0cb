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
#include "menus/ReplayScreens.h"
#include "hud/Objectives.h"
#include "base/Q_File.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TextControl.h"
#include "persist/ProfileManager.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

std::string Text( const Q_String &s ) { return s.GetNarrow(); }
std::string Narrow( const std::u16string &s ) {
	Q_String q;
	q.AssignWide( s.c_str() );
	return q.GetNarrow();
}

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
	auto *const		   open = g_InGameMenuServices.openSavedGame;
	g_InGameMenuServices.openSavedGame = []( const Q_String &path ) {
		opened = path.GetNarrow();
		return false;
	};
	ASSERT_TRUE( ClickControl( InGameLoadScreen::LOAD ) );
	g_InGameMenuServices.openSavedGame = open;
	EXPECT_EQ( opened, g_InGameLoadScreen.GetListing().Get( 0 )->fullPath.GetNarrow() );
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

	// the panel lies over the screen: a click on a tab and the Escape key still reach the screen
	ASSERT_TRUE( ClickControlOf( stats, MenuCommonStats::TABS[2] ) );
	EXPECT_EQ( stats->GetPanel(), 20 );
	EXPECT_EQ( WindowManager::GetTopWindow(), g_GameInterface.statsScreens[4] ) << "the economy panel";
	EXPECT_FALSE( WindowManager::IsWindowOpen( g_GameInterface.statsScreens[1] ) );
	EXPECT_TRUE( stats->FindControl( MenuCommonStats::TABS[2] )->IsDisabled() );

	Key( 1 ); // Escape: the main menu
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 200000 ) );
	EXPECT_FALSE( g_GameInterface.IsStatsScreenOpen() );
	OnClose();
}

// Eight players, the most a game has: every one of them has its row in view, its name, score and award whole
// within their lists (none cut off or scrolled away) and its image beside its line.
TEST_F( InGameMenuTest, TheStatisticsShowEveryOneOfEightPlayers ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	const auto kept = g_StatsServices.getPlayers;
	g_StatsServices.getPlayers = []( StatsPlayer *out, int32_t capacity ) {
		int32_t n = 0;
		for ( ; n < 8 && n < capacity; n++ ) {
			out[n].slot = out[n].reportSlot = n;
			out[n].inGame = true;
			out[n].kind = n == 0 ? 1 : 2;
			out[n].name = Q_String( "Player %d", n );
			out[n].stats[0] = n;
		}
		return n;
	};
	g_GameInterface.ShowVictory();
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	const bool open = RunUntil( [] { return GetStatsScreen() != nullptr && g_GameInterface.IsStatsScreenOpen(); }, 2000 );
	g_StatsServices.getPlayers = kept;
	ASSERT_TRUE( open );
	MenuCommonStats *stats = GetStatsScreen();
	ASSERT_EQ( g_StatsScreenRowCount, 8 );
	for ( int32_t id : { MenuCommonStats::NAMES, MenuCommonStats::SCORES, MenuCommonStats::AWARDS } ) {
		const Q_ListControl *list = dynamic_cast<const Q_ListControl *>( stats->FindControl( id ) );
		ASSERT_NE( list, nullptr ) << id;
		ASSERT_EQ( list->GetItemCount(), 8u ) << id;
		const float h = list->GetLineHeight(), top = list->GetListTop(), bottom = top + list->GetVisibleHeight();
		for ( uint32_t i = 0; i < 8; i++ ) {
			const float y = list->GetFirstLineY() + static_cast<float>( i ) * h;
			EXPECT_TRUE( y >= top - 0.001f && y + h <= bottom + 0.001f ) << id << " line " << i << " at " << y << " outside " << top << ".." << bottom;
		}
	}
	const Q_ListControl *names = dynamic_cast<const Q_ListControl *>( stats->FindControl( MenuCommonStats::NAMES ) );
	for ( int32_t r = 0; r < STATS_ROWS; r++ ) {
		const Q_Control *image = stats->FindControl( MenuCommonStats::ROW_IMAGES[r] );
		ASSERT_NE( image, nullptr );
		EXPECT_FALSE( image->IsHidden() ) << r;
		const float line = names->GetFirstLineY() + ( static_cast<float>( r ) + 0.5f ) * names->GetLineHeight();
		EXPECT_NEAR( image->GetY() + image->GetHeight() * 0.5f, line, 0.01f ) << "row image " << r << " beside its line";
	}
	OnClose();
}

// A mission's statistics name its players and its level: the local player by its profile, the computer by its
// number among the computers (not the slot names "Player_0" and "Player_1" the mission's players carry), the level
// after its label; every bottom button and tab carries its label, and a greyed one shows it dark on its grey.
TEST_F( InGameMenuTest, AMissionsStatisticsNameItsPlayersAndLevel ) {
	ASSERT_NO_FATAL_FAILURE( Start( { "-map", SAMPLE_LEVEL_NAME, "-script", "SampleMission" } ) );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
						   200000, 1 ) );
	g_GameInterface.ShowVictory();
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	ASSERT_TRUE( RunUntil( [] { return GetStatsScreen() != nullptr && g_GameInterface.IsStatsScreenOpen(); }, 2000 ) );
	MenuCommonStats		*stats = GetStatsScreen();
	const Q_ListControl *names = dynamic_cast<const Q_ListControl *>( stats->FindControl( MenuCommonStats::NAMES ) );
	ASSERT_NE( names, nullptr );
	ASSERT_GE( names->GetItemCount(), 2u );
	Q_String line;
	ASSERT_TRUE( names->GetItemText( 0, line ) );
	EXPECT_EQ( Text( line ), Text( ProfileManager::GetCurrentProfileName() ) ) << "the local player's row";
	EXPECT_FALSE( Text( line ).empty() );
	ASSERT_TRUE( names->GetItemText( 1, line ) );
	EXPECT_EQ( Text( line ), "Computer 1" );
	const Q_TextControl *level = dynamic_cast<const Q_TextControl *>( stats->FindControl( MenuCommonStats::LEVEL ) );
	ASSERT_NE( level, nullptr );
	const std::string shown = Narrow( level->GetText() );
	EXPECT_EQ( shown.rfind( "Level: ", 0 ), 0u ) << shown;
	EXPECT_GT( shown.size(), std::string( "Level: " ).size() ) << "the level's name after its label";
	// a mission won: the mission list (greyed in position 4) and the main menu
	EXPECT_EQ( stats->GetButtonMode( 4 ), MenuCommonStats::MODE_MISSION_LIST );
	EXPECT_EQ( stats->GetButtonMode( 5 ), MenuCommonStats::MODE_MAIN_MENU );
	std::vector<int32_t> buttons( std::begin( MenuCommonStats::TABS ), std::end( MenuCommonStats::TABS ) );
	buttons.insert( buttons.end(), std::begin( MenuCommonStats::BUTTONS ), std::end( MenuCommonStats::BUTTONS ) );
	for ( int32_t id : buttons ) {
		const Q_TextControl *button = dynamic_cast<const Q_TextControl *>( stats->FindControl( id ) );
		ASSERT_NE( button, nullptr ) << id;
		if ( button->IsHidden() ) {
			continue;
		}
		EXPECT_FALSE( Narrow( button->GetText() ).empty() ) << "button " << id << " has no label";
		if ( button->IsDisabled() ) {
			Q_Color fill;
			button->GetSecondaryColor( fill );
			const Q_Color &text = button->GetDisabledTextColor();
			const int	   apart = std::abs( int( fill.GetRed() ) - int( text.GetRed() ) ) +
							  std::abs( int( fill.GetGreen() ) - int( text.GetGreen() ) ) +
							  std::abs( int( fill.GetBlue() ) - int( text.GetBlue() ) );
			EXPECT_GT( apart, 120 ) << "greyed button " << id << ": its label is lost in its fill";
		}
	}
	OnClose();
}

// Saving the replay from the statistics: an escaping name is refused and writes nothing; a plain one copies the
// working replay into the profile's folder and the save button goes.
TEST_F( InGameMenuTest, TheReplayIsKeptUnderASafeName ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	g_GameInterface.ShowVictory();
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	ASSERT_TRUE( RunUntil( [] { return GetStatsScreen() != nullptr && g_GameInterface.IsStatsScreenOpen(); }, 2000 ) );
	MenuCommonStats *stats = GetStatsScreen();
	ASSERT_TRUE( RunUntil( [stats] { return !stats->IsCounting(); }, 2000 ) );
	// the working replay as the recorder left it
	Q_String working;
	g_ReplayServices.getWorkingReplayPath( working );
	{
		Q_String dir( working );
		dir.Mid( 0, static_cast<unsigned int>( dir.FindCharReverse( u'\\' ) ) );
		CreateDirectories( dir );
		Q_File		   f;
		const uint32_t word = 0x12345678u;
		ASSERT_TRUE( f.OpenWrite( working ) );
		ASSERT_TRUE( f.Write( &word, 4, 1, true ) );
		f.Close();
	}
	stats->RunMode( MenuCommonStats::MODE_SAVE_REPLAY );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_SaveReplayDialog );
	auto *edit = static_cast<Q_EditControl *>( TopControl( SaveReplayDialog::NAME ) );
	ASSERT_NE( edit, nullptr );
	for ( const char *bad : { "..\\..\\x", "c:x", "" } ) {
		edit->SetText( Q_String( bad ) );
		EXPECT_FALSE( g_SaveReplayDialog.Save() ) << bad;
		EXPECT_EQ( g_SaveReplayDialog.GetLastMessage(), SaveReplayDialog::MESSAGE_BAD_NAME );
		ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	}
	EXPECT_FALSE( std::filesystem::exists( folder.host / "x.svy" ) );
	edit->SetText( Q_String( "final" ) );
	ASSERT_TRUE( ClickControl( SaveReplayDialog::SAVE ) );
	EXPECT_EQ( g_SaveReplayDialog.GetLastMessage(), SaveReplayDialog::MESSAGE_SAVED );
	Q_String profile;
	g_ReplayServices.getCurrentProfileName( profile );
	EXPECT_TRUE( std::filesystem::exists( folder.host / "Replays" / profile.GetNarrow() / "final.svy" ) );
	EXPECT_TRUE( stats->FindControl( MenuCommonStats::BUTTONS[2] )->IsHidden() ) << "no second save";
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );

	// the browser lists it under its name and plays and deletes the listed file
	ASSERT_TRUE( g_ReplayBrowserPage.EnsureCreated() || g_ReplayBrowserPage.IsCreated() );
	g_ReplayBrowserPage.OnInit();
	ASSERT_EQ( g_ReplayBrowserPage.GetListing().GetCount(), 1u );
	EXPECT_STREQ( g_ReplayBrowserPage.GetListing().Get( 0 )->name.GetNarrow(), "final" );
	auto *table = static_cast<Q_ListControl *>( g_ReplayBrowserPage.FindControl( ReplayBrowserPage::TABLE ) );
	ASSERT_NE( table, nullptr );
	table->SetSelection( 0 );
	static std::string played;
	auto *const		   play = g_ReplayServices.playReplay;
	g_ReplayServices.playReplay = []( const Q_String &path ) { played = path.GetNarrow(); };
	g_ReplayBrowserPage.PlaySelected();
	g_ReplayServices.playReplay = play;
	EXPECT_NE( played.find( "final.svy" ), std::string::npos ) << played;
	g_ReplayBrowserPage.DeleteSelected();
	EXPECT_FALSE( std::filesystem::exists( folder.host / "Replays" / profile.GetNarrow() / "final.svy" ) );
	EXPECT_EQ( g_ReplayBrowserPage.GetListing().GetCount(), 0u );
	EXPECT_EQ( table->GetSelection(), -1 );
	stats->RunMode( MenuCommonStats::MODE_MAIN_MENU );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 200000 ) );
	OnClose();
}

// From the in-game menu the log leaves the pause to the menu; opened by itself in a network game it never pauses.
TEST_F( InGameMenuTest, TheObjectivesLogPausesOnlyOutsideNetworkGames ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	ASSERT_TRUE( ClickControl( InGameMenu::OBJECTIVES ) );
	ASSERT_EQ( g_MenuManager.GetState(), MenuManager::STATE_OBJECTIVES );
	EXPECT_TRUE( g_ObjectivesLog.openedFromMenu );
	ASSERT_TRUE( ClickControl( ObjectivesLog::CLOSE ) );
	EXPECT_EQ( g_MenuManager.GetState(), MenuManager::STATE_IN_GAME_MENU );
	EXPECT_TRUE( g_GameClock.IsPaused() ) << "still the menu's pause";
	ASSERT_TRUE( ClickControl( InGameMenu::RESUME ) );
	EXPECT_FALSE( g_GameClock.IsPaused() );

	auto *const local = g_GameInterfaceServices.isNetworkGame;
	g_GameInterfaceServices.isNetworkGame = [] { return true; };
	MenuManager::OpenObjectivesFromConsole();
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_OBJECTIVES, 20 ) );
	EXPECT_FALSE( g_ObjectivesLog.openedFromMenu );
	EXPECT_FALSE( g_GameClock.IsPaused() );
	Key( KEY_ESCAPE );
	EXPECT_NE( g_MenuManager.GetState(), MenuManager::STATE_OBJECTIVES );
	g_GameInterfaceServices.isNetworkGame = local;
	MenuManager::OpenObjectivesFromConsole();
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_OBJECTIVES, 20 ) );
	EXPECT_TRUE( g_GameClock.IsPaused() );
	Key( KEY_ESCAPE );
	EXPECT_FALSE( g_GameClock.IsPaused() );
	OnClose();
}

// A completed child at depth 2: the check mark, a space, three spaces, the bullet, a space and the title, half
// bright; gaps follow each top-level objective and keep the selection.
TEST( ObjectiveLines, TheTreeFill ) {
	ObjectiveTree tree;
	tree.AddMainObjective( 10 );
	tree.AddChildObjective( 10, 11 );
	tree.AddChildObjective( 10, 12 );
	tree.MarkObjectiveComplete( 11 ); // 12 open keeps 10 open
	tree.AddMainObjective( 20 );
	std::vector<ObjectiveLine> lines;
	FillObjectiveLines(
		tree.GetObjectiveRoot(), []( int32_t id, Q_String &out ) {
			out.Format( "T%d", id );
			return true;
		},
		lines );
	ASSERT_EQ( lines.size(), 6u );
	EXPECT_EQ( lines[0].text, std::u16string( u"\u2610 T10" ) );
	EXPECT_EQ( lines[0].color.value, Q_Color( 1.0f, 1.0f, 0.0f, 1.0f ).value ) << "top level in yellow";
	EXPECT_EQ( lines[1].text, std::u16string( u"\u2611    \u2022 T11" ) );
	EXPECT_TRUE( lines[1].coloured );
	EXPECT_EQ( lines[1].color.value, Q_Color( 0.5f, 0.5f, 0.5f, 0.5f ).value );
	EXPECT_EQ( lines[2].text, std::u16string( u"\u2610    \u2022 T12" ) );
	EXPECT_FALSE( lines[2].coloured ) << "an open child in the list's colour";
	EXPECT_EQ( lines[3].node, nullptr ) << "the gap";
	EXPECT_EQ( lines[4].text, std::u16string( u"\u2610 T20" ) );
	EXPECT_EQ( lines[5].node, nullptr );
}
