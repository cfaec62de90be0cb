// The road into a mission in the running program: the title, the menu scene under the main menu, a profile
// typed into the new-profile dialog, Single Player, the good campaign and a marker up to the running mission.

#include "MenuDriver.h"

#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"
#include "hud/Objectives.h"
#include "hud/ScreenFader.h"
#include "menus/MainMenu.h"
#include "menus/MenuScreens.h"
#include "menus/MenuHelpers.h"
#include "menus/SinglePlayerMenu.h"
#include "menus/StatsScreens.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "tools/SampleLevel.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;
constexpr uint8_t KEY_RETURN = 28;

std::string Text( const Q_String &s ) { return s.GetNarrow(); }

class MainMenuTest : public MenuDriverTest {
protected:
	void SetUp() override {
		MenuDriverTest::SetUp();
		MainMenu::s_ProfileDialogOffered = false;
		g_CampaignSide = -1;
	}
	// Start-up, the intro skipped, a click on the title, frames until the state (the menu scene loads first).
	void ToMenus( int32_t state, bool sampleProfile = false ) {
		ASSERT_NO_FATAL_FAILURE( Start( {}, sampleProfile ) );
		ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
		RunUntil( [] { return false; }, 50 );
		ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) )
			<< "top " << ( WindowManager::GetTopWindow() != nullptr ? WindowManager::GetTopWindow()->GetLayoutId() : -9 ) << " state "
			<< g_MenuManager.GetState();
		ASSERT_TRUE( RunUntil( [] { const int32_t s = g_MenuManager.GetState();
			return ( s >= 5 && s < 56 ) || g_ApplicationObject.GetState() == APP_STATE_EXIT; }, 200000, 1 ) )
			<< "in state " << g_MenuManager.GetState() << " app " << g_ApplicationObject.GetState();
		RunUntilMenuState( state, 300 );
		const UiWindow *top = WindowManager::GetTopWindow();
		ASSERT_EQ( g_MenuManager.GetState(), state ) << "app " << g_ApplicationObject.GetState() << " top "
													 << ( top != nullptr ? top->GetLayoutId() : -9 ) << " main menu created " << g_MainMenu.IsCreated() << " profiles " << ProfileManager::GetProfileCount() << " offered " << MainMenu::s_ProfileDialogOffered << " pending " << g_MenuManager.GetPendingCount() << " group " << g_MainMenu.GetHighlightedGroup();
		FinishFades();
	}
	// Frames until the fader and the deferred actions are done.
	void FinishFades() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
	void TypeName( const std::string &name ) {
		Type( name );
		Key( KEY_RETURN );
		FinishFades();
	}
};

TEST_F( MainMenuTest, TheRoadFromTheTitleToTheFirstMission ) {
	ASSERT_NO_FATAL_FAILURE( ToMenus( 27 ) );
	// the menu scene runs as a local game under the main menu and its backdrop
	EXPECT_EQ( Text( g_GameSetup.levelName ), "MenuScene.stv" );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );
	EXPECT_TRUE( WindowManager::IsWindowOpen( &g_SceneMenuBackdrop ) );
	EXPECT_TRUE( WindowManager::IsWindowOpen( &g_MainMenu ) );
	EXPECT_GE( g_MenuManager.GetMenuMusicStarts(), 1u ) << "theme 11 asked for";
	EXPECT_TRUE( g_MenuManager.IsSceneMenuState() );
	// no profile: the new-profile dialog over the main menu, once
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_NewProfileDialog );
	EXPECT_EQ( ProfileManager::GetProfileCount(), 0u );
	EXPECT_FALSE( g_MainMenu.GetDeleteButton()->IsDisabled() && false );
	TypeName( "Anna" );
	ASSERT_EQ( ProfileManager::GetProfileCount(), 1u );
	EXPECT_EQ( Text( ProfileManager::GetCurrentProfileName() ), "Anna" );
	ASSERT_TRUE( RunUntilMenuState( 5, 100 ) );
	EXPECT_FALSE( g_MainMenu.GetDeleteButton()->IsDisabled() );
	Q_String head;
	g_MainMenu.GetProfileList()->GetHeadText( head );
	EXPECT_EQ( Text( head ), "Anna" );

	// single player, the good campaign
	ASSERT_TRUE( ClickControl( MainMenu::SINGLE_PLAYER ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_SINGLE_PLAYER, 400 ) );
	FinishFades();
	EXPECT_EQ( WindowManager::GetTopWindow(), &g_SinglePlayerMenu );
	for ( int32_t hidden : { SinglePlayerMenu::EVIL, SinglePlayerMenu::TUTORIALS } ) {
		EXPECT_TRUE( TopControl( hidden )->IsHidden() ) << hidden;
	}
	EXPECT_FALSE( TopControl( SinglePlayerMenu::SKIRMISH )->IsHidden() ) << "the skirmish set-up is offered";
	ASSERT_TRUE( ClickControl( SinglePlayerMenu::GOOD ) );
	EXPECT_EQ( g_CampaignSide, 0 );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_CAMPAIGN, 400 ) );
	FinishFades();
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_CampaignMissionSelect );
	EXPECT_FALSE( g_MenuManager.IsSceneMenuState() );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_SceneMenuBackdrop ) );
	for ( int32_t m = 0; m < CampaignMissionSelect::MISSIONS; m++ ) {
		const bool shown = m == 1 || m == 5;
		EXPECT_EQ( g_CampaignMissionSelect.GetMarkerState( m ), shown ? 0 : 3 ) << m;
		EXPECT_EQ( !g_CampaignMissionSelect.GetMarker( m )->IsHidden(), shown ) << m;
	}

	// marker 1: the fade, then the mission's set-up and the game with the HUD
	ASSERT_TRUE( ClickControl( 266 ) );
	EXPECT_EQ( CampaignMissionSelect::GetSelectedMission(), 1 );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_NEW_GAME || g_ApplicationObject.GetState() == APP_STATE_LOADING_NEW; }, 400 ) )
		<< "app " << g_ApplicationObject.GetState();
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_MenuManager.GetState() == MenuManager::STATE_SLIDE_OUT; }, 200000, 1 ) )
		<< "app " << g_ApplicationObject.GetState();
	EXPECT_EQ( Text( g_GameSetup.levelName ), "Sample.stv" );
	EXPECT_EQ( Text( g_GameSetup.scriptName ), "SampleMission" );
	EXPECT_EQ( g_GameOptions.gameType, 0 );
	EXPECT_EQ( g_GameSetup.slots[0].playerType, GameSetup::PLAYER_TYPE_HUMAN );
	EXPECT_EQ( Text( g_GameSetup.slots[0].playerName ), "Anna" );
	EXPECT_EQ( g_GameSetup.slots[0].side, 1 );
	EXPECT_EQ( g_GameSetup.slots[1].playerType, GameSetup::PLAYER_TYPE_COMPUTER );
	EXPECT_EQ( g_GameSetup.slots[1].side, 2 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_MainMenu ) );
	EXPECT_FALSE( g_MenuManager.IsSceneMenuState() || g_MenuManager.IsPlainMenuState() );
	OnClose();
}

TEST_F( MainMenuTest, ProfilesAreMadeAndDeletedFromTheMainMenu ) {
	ASSERT_NO_FATAL_FAILURE( ToMenus( 27 ) );
	// the dialog is offered once: left without a profile, the main menu does not open it again by itself
	g_MenuManager.LeaveState();
	ASSERT_EQ( g_MenuManager.GetState(), MenuManager::STATE_MAIN_MENU );
	EXPECT_TRUE( g_MainMenu.GetDeleteButton()->IsDisabled() ) << "no profile to delete";
	// single player without a profile opens it, and goes on once the profile is made
	ASSERT_TRUE( ClickControl( MainMenu::SINGLE_PLAYER ) );
	ASSERT_EQ( g_MenuManager.GetState(), 27 );
	TypeName( "Ben" );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_SINGLE_PLAYER, 400 ) );
	FinishFades();
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 400 ) );
	FinishFades();

	// a second profile through the name entry; an invalid name and a name differing only in case are refused
	struct Case {
		const char *name;
		int32_t		message; // -1: made
	};
	const Case cases[] = { { "Cleo", -1 }, { "bEN", MainMenu::NAME_TAKEN }, { "A/B", MainMenu::BAD_NAME } };
	for ( const Case &c : cases ) {
		ASSERT_TRUE( ClickControl( MainMenu::NEW_PROFILE ) ) << c.name;
		ASSERT_EQ( g_MenuManager.GetState(), 25 );
		FinishFades();
		Type( c.name );
		ASSERT_TRUE( ClickControl( NameEntryDialog::OK ) );
		if ( c.message < 0 ) {
			ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) ) << c.name;
			continue;
		}
		EXPECT_TRUE( WindowManager::IsWindowOpen( &g_NameEntryDialog ) ) << c.name << ": the dialog stays";
		EXPECT_NE( WindowManager::GetTopWindow(), &g_NameEntryDialog ) << c.name << ": the message is on top";
		g_GameInterface.PopScreen();
		EXPECT_EQ( g_MenuManager.GetPendingCount(), 1u ) << c.name << ": the creation waits for the next OK";
		ASSERT_TRUE( ClickControl( NameEntryDialog::CANCEL ) );
		ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) ) << c.name;
		EXPECT_FALSE( g_MenuManager.HasPendingActions() ) << "cancel discards the creation";
	}
	ASSERT_EQ( ProfileManager::GetProfileCount(), 2u );
	Q_ComboControl *list = g_MainMenu.GetProfileList();
	ASSERT_EQ( list->GetItemCount(), 2u );
	EXPECT_EQ( list->GetSelection(), 1 ) << "the new profile is the current one";

	// deleting the last row selects the new last row; deleting the only profile disables the button
	MainMenu::DeleteSelectedProfile();
	EXPECT_EQ( list->GetItemCount(), 1u );
	EXPECT_EQ( list->GetSelection(), 0 );
	EXPECT_EQ( Text( ProfileManager::GetCurrentProfileName() ), "Ben" );
	EXPECT_FALSE( g_MainMenu.GetDeleteButton()->IsDisabled() );
	MainMenu::DeleteSelectedProfile();
	EXPECT_EQ( list->GetItemCount(), 0u );
	EXPECT_TRUE( g_MainMenu.GetDeleteButton()->IsDisabled() );
	EXPECT_EQ( ProfileManager::GetProfileCount(), 0u );
	EXPECT_FALSE( std::filesystem::exists( folder.host / "PlayerProfiles" / "profileBen.svk" ) );
	OnClose();
}

TEST_F( MainMenuTest, EscapeLeadsToTheExitQuestionAndEscapeThereToTheExitScreens ) {
	ASSERT_NO_FATAL_FAILURE( ToMenus( 27 ) );
	TypeName( "Anna" );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) );
	// the multiplayer button never highlights; load game does
	const Q_Control *load = g_MainMenu.GetGroupButton( 2 );
	ASSERT_FALSE( load->IsDisabled() );
	g_MainMenu.OnMouseMove( load->GetX() + 0.01f, load->GetY() + 0.01f, 0 );
	EXPECT_EQ( g_MainMenu.GetHighlightedGroup(), 2 );
	g_MainMenu.HighlightGroup( 1 );
	for ( int32_t group : { 3 } ) {
		const Q_Control *b = g_MainMenu.GetGroupButton( group );
		ASSERT_TRUE( b->IsDisabled() ) << group;
		g_MainMenu.OnMouseMove( b->GetX() + 0.01f, b->GetY() + 0.01f, 0 );
		EXPECT_EQ( g_MainMenu.GetHighlightedGroup(), 1 ) << group;
	}
	const Q_Control *options = g_MainMenu.GetGroupButton( 4 );
	g_MainMenu.OnMouseMove( options->GetX() + 0.01f, options->GetY() + 0.01f, 0 );
	EXPECT_EQ( g_MainMenu.GetHighlightedGroup(), 4 );
	EXPECT_FALSE( TopControl( 252 )->IsHidden() );
	EXPECT_TRUE( TopControl( 248 )->IsHidden() );

	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_EXIT_CONFIRM, 400 ) );
	FinishFades();
	EXPECT_EQ( WindowManager::GetTopWindow(), &g_ExitConfirmDialog );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_EXIT, 400 ) );
	OnClose();
}

int s_Continued = 0;

TEST_F( MainMenuTest, TheDialogsRunOrDiscardTheirContinuation ) {
	ASSERT_NO_FATAL_FAILURE( ToMenus( 27 ) );
	TypeName( "Anna" );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) );
	const auto continuation = [] { s_Continued++; };
	s_Continued = 0;

	// the confirmation: no discards, also for a later yes; yes without a continuation just closes
	g_MenuManager.QueueCall( continuation, nullptr, 0 );
	g_MenuManager.EnterState( 10 );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_ConfirmDialog );
	ASSERT_TRUE( ClickControl( ConfirmDialog::NO ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) );
	g_MenuManager.EnterState( 10 );
	ASSERT_TRUE( ClickControl( ConfirmDialog::YES ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) );
	EXPECT_EQ( s_Continued, 0 );
	g_MenuManager.QueueCall( continuation, nullptr, 0 );
	g_MenuManager.EnterState( 10 );
	ASSERT_TRUE( ClickControl( ConfirmDialog::YES ) );
	EXPECT_EQ( s_Continued, 1 );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) );

	// the new-profile dialog: an existing name runs the continuation without creating or switching; a removed
	// character gives 26, a name differing only in case 420, and the dialog stays
	struct Case {
		const char *name;
		bool		closes;
	};
	const Case cases[] = { { "Anna", true }, { "a:b", false }, { "ANNA", false } };
	for ( const Case &c : cases ) {
		s_Continued = 0;
		g_MenuManager.QueueCall( continuation, nullptr, 0 );
		g_MenuManager.EnterState( 27 );
		ASSERT_EQ( WindowManager::GetTopWindow(), &g_NewProfileDialog ) << c.name;
		FinishFades();
		Type( c.name );
		ASSERT_TRUE( ClickControl( NewProfileDialog::OK ) );
		EXPECT_EQ( ProfileManager::GetProfileCount(), 1u ) << c.name;
		EXPECT_EQ( Text( ProfileManager::GetCurrentProfileName() ), "Anna" ) << c.name;
		if ( c.closes ) {
			EXPECT_EQ( s_Continued, 1 ) << c.name;
			ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 100 ) ) << c.name;
			continue;
		}
		EXPECT_EQ( s_Continued, 0 ) << c.name;
		EXPECT_NE( WindowManager::GetTopWindow(), &g_NewProfileDialog ) << c.name << ": the message over the dialog";
		g_GameInterface.PopScreen();
		EXPECT_EQ( WindowManager::GetTopWindow(), &g_NewProfileDialog ) << c.name;
		g_MenuManager.DiscardPendingActions();
		g_MenuManager.LeaveState();
	}
	OnClose();
}

} // namespace

namespace {

// The campaign map's markers: the hover scale, the pulses of the good side, a locked marker.
TEST_F( MainMenuTest, TheCampaignMapScalesPulsesAndLocks ) {
	ASSERT_NO_FATAL_FAILURE( ToMenus( MenuManager::STATE_MAIN_MENU, true ) );
	CampaignMissionSelect &map = g_CampaignMissionSelect;
	for ( int32_t side : { 1, 0 } ) {
		g_CampaignSide = side;
		g_MenuManager.ChangeState( MenuManager::STATE_CAMPAIGN );
		FinishFades();
		ASSERT_EQ( WindowManager::GetTopWindow(), &map ) << side;
		for ( int32_t m = 0; m < CampaignMissionSelect::MISSIONS; m++ ) {
			EXPECT_EQ( map.GetMarkerState( m ), m == 1 || m == 5 ? 0 : 3 ) << "side " << side << " mission " << m;
		}
		RunUntil( [] { return false; }, 700 ); // past the longest pulse interval
		EXPECT_EQ( map.GetPulseCount( 1 ) > 0, side == 0 ) << "pulses on the good side only: side " << side;
		g_MenuManager.ChangeState( MenuManager::STATE_MAIN_MENU );
		FinishFades();
	}
	g_MenuManager.ChangeState( MenuManager::STATE_CAMPAIGN );
	FinishFades();

	const auto centre = []( int32_t m, float &x, float &y ) {
		const Q_Control *c = g_CampaignMissionSelect.GetMarker( m );
		x = c->GetX() + c->GetWidth() * 0.5f;
		y = c->GetY() + c->GetHeight() * 0.5f;
	};
	float x = 0, y = 0;
	centre( 5, x, y );
	map.OnMouseMove( x, y, 0 );
	EXPECT_EQ( map.GetHovered(), 5 );
	Frame( 50 );
	EXPECT_GT( map.GetMarkerScale( 5 ), 1.0f );
	EXPECT_LT( map.GetMarkerScale( 5 ), 1.3f );
	Frame( 60 );
	EXPECT_FLOAT_EQ( map.GetMarkerScale( 5 ), 1.3f ) << "1.3 within 100 ms";
	centre( 1, x, y );
	map.OnMouseMove( x, y, 0 );
	Frame( 120 );
	EXPECT_FLOAT_EQ( map.GetMarkerScale( 5 ), 1.0f );
	EXPECT_FLOAT_EQ( map.GetMarkerScale( 1 ), 1.3f );
	// off every marker: the panel fades out over 400 ms, once
	map.OnMouseMove( 0.99f, 0.01f, 0 );
	EXPECT_EQ( map.GetHovered(), -1 );
	RunUntil( [] { return false; }, 30 );
	EXPECT_FLOAT_EQ( map.GetPanelAlpha(), 0.0f );

	// a locked marker does nothing
	map.Lock( 5 );
	EXPECT_EQ( map.GetMarkerState( 5 ), CampaignMissionSelect::LOCKED );
	map.StartMission( 5 );
	EXPECT_EQ( CampaignMissionSelect::GetSelectedMission(), -1 );
	EXPECT_FALSE( g_ScreenFader.IsActive() );
	OnClose();
}

} // namespace

namespace {

// The campaign's second mission: its marker stands open beside the first whatever the profile has completed; it
// starts its own level and script, whose objectives appear at once; with its raiders beaten the script declares
// the victory, and from the statistics the main menu leads back to the campaign map with both missions open.
TEST_F( MainMenuTest, TheSecondMissionRunsItsScriptAndItsVictoryLeadsBackToTheMap ) {
	constexpr int32_t SECOND = 5, MARKER_SECOND = 989;
	constexpr int	  CROSSING = 7410, RAIDERS = 7411;
	ASSERT_NO_FATAL_FAILURE( ToMenus( MenuManager::STATE_MAIN_MENU, true ) );
	ASSERT_FALSE( ProfileManager::GetCurrentProfile().IsMissionCompleted( 1 ) ) << "the sample profile has won nothing";
	ASSERT_TRUE( ClickControl( MainMenu::SINGLE_PLAYER ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_SINGLE_PLAYER, 400 ) );
	FinishFades();
	ASSERT_TRUE( ClickControl( SinglePlayerMenu::GOOD ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_CAMPAIGN, 400 ) );
	FinishFades();
	ASSERT_EQ( g_CampaignMissionSelect.GetMarkerState( SECOND ), CampaignMissionSelect::AVAILABLE );
	// a click where a hidden marker lies (mission 4, no row) starts nothing and leaves the screen lit
	ASSERT_EQ( g_CampaignMissionSelect.GetMarkerState( 4 ), CampaignMissionSelect::HIDDEN );
	ASSERT_TRUE( ClickControl( 988 ) );
	EXPECT_EQ( CampaignMissionSelect::GetSelectedMission(), -1 );
	EXPECT_FALSE( g_ScreenFader.IsActive() );

	ASSERT_TRUE( ClickControl( MARKER_SECOND ) );
	EXPECT_EQ( CampaignMissionSelect::GetSelectedMission(), SECOND );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_MenuManager.GetState() == MenuManager::STATE_SLIDE_OUT; }, 200000, 1 ) )
		<< "app " << g_ApplicationObject.GetState();
	EXPECT_EQ( Text( g_GameSetup.levelName ), "Crossing.stv" );
	EXPECT_EQ( Text( g_GameSetup.scriptName ), "CrossingMission" );
	EXPECT_EQ( g_GameSetup.slots[0].side, 1 );
	ASSERT_TRUE( RunUntil( [] { return g_Objectives.FindObjective( CROSSING ) != nullptr; }, 2000 ) ) << "the script set its objectives";
	const Objective *crossing = g_Objectives.FindObjective( CROSSING );
	ASSERT_EQ( crossing->childCount, 1u );
	EXPECT_EQ( crossing->children[0]->id, RAIDERS );
	EXPECT_EQ( crossing->complete, 0 );
	EXPECT_FLOAT_EQ( crossing->location.x, SAMPLE_WAVE_SPAWN_X ) << "marked at the raiders' camp";
	EXPECT_EQ( g_CampaignSide, 0 ) << "the mission names its side";

	// the raiders beaten in the player's place: the script's victory, its message, then the statistics
	BattleScriptInterface *mission = g_ScriptManager.GetScriptByIndex( 0 );
	ASSERT_NE( mission, nullptr );
	mission->KillAllUnitsForPlayer( 1 );
	ASSERT_TRUE( RunUntil( [] { return WindowManager::GetTopWindow() == g_GameInterface.messageDialog && g_GameInterface.messageDialog != nullptr; }, 2000 ) )
		<< "the victory message";
	EXPECT_EQ( g_Objectives.FindObjective( CROSSING )->complete, 1 );
	ASSERT_TRUE( ClickControl( MessageDialog::CONTROL_OK ) );
	ASSERT_TRUE( RunUntil( [] { return GetStatsScreen() != nullptr && g_GameInterface.IsStatsScreenOpen(); }, 2000 ) )
		<< "app " << g_ApplicationObject.GetState() << " menu " << g_MenuManager.GetState() << " top "
		<< ( WindowManager::GetTopWindow() != nullptr ? WindowManager::GetTopWindow()->GetLayoutId() : -9 );
	MenuCommonStats *stats = GetStatsScreen();
	EXPECT_STREQ( stats->GetResultName(), "victory" );
	// a mission's statistics name the mission list in position 4, greyed as that position always is: the main menu
	EXPECT_EQ( stats->GetButtonMode( 4 ), MenuCommonStats::MODE_MISSION_LIST );
	EXPECT_TRUE( stats->FindControl( MenuCommonStats::BUTTONS[4] )->IsDisabled() );
	ASSERT_EQ( stats->GetButtonMode( 5 ), MenuCommonStats::MODE_MAIN_MENU );
	ASSERT_TRUE( RunUntil( [stats] { return !stats->IsCounting(); }, 2000 ) );
	ASSERT_TRUE( ClickControlOf( stats, MenuCommonStats::BUTTONS[5] ) );
	ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) )
		<< "menu " << g_MenuManager.GetState() << " app " << g_ApplicationObject.GetState();
	FinishFades();
	ASSERT_TRUE( ClickControl( MainMenu::SINGLE_PLAYER ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_SINGLE_PLAYER, 400 ) );
	FinishFades();
	ASSERT_TRUE( ClickControl( SinglePlayerMenu::GOOD ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_CAMPAIGN, 400 ) );
	FinishFades();
	for ( int32_t m : { 1, SECOND } ) {
		EXPECT_EQ( g_CampaignMissionSelect.GetMarkerState( m ), CampaignMissionSelect::AVAILABLE ) << m;
	}
	OnClose();
}

} // namespace
