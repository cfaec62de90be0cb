// The application states and the frame dispatcher, driven headless through start-up with the least behaviour
// of the subsystems above the shell.

#include "AppShellFixture.h"
#include "GamePortsLock.h"

#include "audio/AudioManager.h"
#include "hud/GameInterface.h"
#include "menus/MenuManager.h"
#include "database/RulesRecords.h"
#include "net/NetworkSession.h"

#include <thread>

namespace {

std::vector<std::string> g_Drawn;
std::vector<std::string> g_Saved;

} // namespace

class AppStatesTest : public AppShellTest {
protected:
	std::vector<int32_t> states;

	void SetUp() override {
		AppShellTest::SetUp();
		g_Drawn.clear();
		g_Saved.clear();
	}

	void TearDown() override {
		g_GameInitServices.countStartPositions = nullptr;
		g_GameInitServices.initBattleGear = nullptr;
		AppShellTest::TearDown();
	}

	void StartShell( std::vector<const char *> args ) {
		WriteData();
		EnterFolder();
		SetArguments( args );
		ASSERT_TRUE( Startup() );
		g_AppServices.drawWindowStack = [] { g_Drawn.push_back( "interface" ); };
		// no level format yet: the level offers the start positions a skirmish needs
		g_GameInitServices.countStartPositions = [] { return 8; };
		// the world's first pass, in a game's frame and behind a scene menu
		g_AppServices.drawMatteBoxes = [] {
			const int32_t state = g_ApplicationObject.GetState();
			const bool	  game = state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME;
			g_Drawn.push_back( game ? "game world" : "menu world" );
		};
		g_AppServices.saveScreenshot = []( const Q_String &name ) {
			g_Saved.push_back( name.GetNarrow() );
			return true;
		};
		OnActivateApp( true );
	}

	// Runs frames until the state is reached, letting the loader thread run.
	static bool WaitForState( int32_t state ) { return RunUntilState( state ); }

	// The states the frames pass through until the state is reached.
	bool Trace( int32_t state ) {
		return DispatchUntil( [this, state] {
			const int32_t now = g_ApplicationObject.GetState();
			if ( states.empty() || states.back() != now ) {
				states.push_back( now );
			}
			return now == state;
		} );
	}
};

TEST_F( AppStatesTest, WithoutOptionsTheMenusComeUp ) {
	StartShell( {} );
	ASSERT_TRUE( Trace( APP_STATE_MENUS ) );
	EXPECT_EQ( states, ( std::vector<int32_t>{ APP_STATE_STARTUP, APP_STATE_ENTER_MENUS, APP_STATE_MENUS } ) );
	EXPECT_EQ( g_NetworkSession.GetMode(), 0 );

	// the menus draw the interface only
	g_Drawn.clear();
	g_MainFrame.Dispatch();
	EXPECT_EQ( g_Drawn, ( std::vector<std::string>{ "interface" } ) );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_MENUS );
}

TEST_F( AppStatesTest, MapOptionStartsAGameAgainstOneComputerPlayer ) {
	StartShell( { "-map", "Glade" } );
	ASSERT_TRUE( Trace( APP_STATE_LOCAL_GAME ) );
	EXPECT_EQ( states, ( std::vector<int32_t>{ APP_STATE_STARTUP, APP_STATE_NEW_GAME, APP_STATE_LOADING_NEW,
											   APP_STATE_LOCAL_GAME } ) );
	EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "glade" );
	EXPECT_EQ( g_ShowIntro, 0 );
	const GameSetupSlot &human = g_GameSetup.slots[0];
	const GameSetupSlot &computer = g_GameSetup.slots[1];
	EXPECT_EQ( human.takingPart, 1 );
	EXPECT_EQ( human.playerType, GameSetup::PLAYER_TYPE_HUMAN );
	EXPECT_EQ( human.side, 1 );
	EXPECT_EQ( human.colour, 1 );
	EXPECT_EQ( computer.takingPart, 1 );
	EXPECT_EQ( computer.playerType, GameSetup::PLAYER_TYPE_COMPUTER );
	EXPECT_STREQ( computer.playerName.GetNarrow(), "AI Player" );
	EXPECT_EQ( computer.side, 2 );
	EXPECT_EQ( computer.colour, 0 );
	EXPECT_EQ( g_GameSetup.useLevelUnits, 0 );
	EXPECT_EQ( g_GameSetup.gameSpeed, g_GameConstants->field44 );
	EXPECT_FALSE( g_MainFrame.IsLoaderRunning() );
	EXPECT_FALSE( g_AudioManager.IsMuted() );
	EXPECT_EQ( g_MenuManager.GetState(), 50 );

	// the first world frame appears only after the first simulation step
	g_Drawn.clear();
	DispatchUntil( [] { return g_FirstStepPending == 0; } );
	ASSERT_EQ( g_FirstStepPending, 0 );
	ASSERT_FALSE( g_Drawn.empty() );
	EXPECT_EQ( g_Drawn.front(), "game world" );

	// leaving: 13 with no fade running ends the game and returns to the menus
	g_ApplicationObject.SetState( APP_STATE_LEAVING_GAME );
	states.clear();
	ASSERT_TRUE( Trace( APP_STATE_MENUS ) );
	EXPECT_EQ( states, ( std::vector<int32_t>{ APP_STATE_LEAVING_GAME, APP_STATE_END_GAME_2, APP_STATE_ENTER_MENUS,
											   APP_STATE_MENUS } ) );
	EXPECT_TRUE( g_MenuManager.IsCursorFrozen() );
}

TEST_F( AppStatesTest, ReplayOptionPlaysBackInALocalSession ) {
	// the session opens the game's own ports, which a game of another test may hold
	GamePortsLock ports;
	g_NetworkSession.SetMode( 1, true );
	StartShell( { "-replay", "missing.rpl", "-map", "Glade" } );
	const int32_t speedBefore = g_GameSetup.gameSpeed;
	ASSERT_TRUE( Trace( APP_STATE_LOCAL_GAME ) );
	EXPECT_EQ( states, ( std::vector<int32_t>{ APP_STATE_STARTUP, APP_STATE_NEW_GAME, APP_STATE_LOADING_NEW,
											   APP_STATE_LOCAL_GAME } ) );
	EXPECT_EQ( g_NetworkSession.GetMode(), 0 );
	// the open failed, so no recorded speed: the local speed applies
	EXPECT_FALSE( g_ReplayFile.IsPlaying() );
	EXPECT_EQ( g_GameSetup.gameSpeed, g_GameConstants->field44 );
	(void)speedBefore;
}

TEST_F( AppStatesTest, InactiveApplicationRunsNoFrameOfAGameState ) {
	StartShell( {} );
	ASSERT_TRUE( WaitForState( APP_STATE_MENUS ) );
	OnActivateApp( false );
	EXPECT_FALSE( g_ApplicationObject.IsActive() );
	g_Drawn.clear();
	g_MainFrame.Dispatch();
	EXPECT_TRUE( g_Drawn.empty() );
	// start-up and entering states run anyway
	g_GameSetup.levelName.AssignNarrow( "Glade" );
	g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
	g_MainFrame.Dispatch();
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOADING_NEW );
	OnActivateApp( true );
	EXPECT_TRUE( WaitForState( APP_STATE_LOCAL_GAME ) );
}

TEST_F( AppStatesTest, CloseDuringAGameEndsItAndExits ) {
	StartShell( { "-map", "Glade" } );
	ASSERT_TRUE( WaitForState( APP_STATE_LOADING_NEW ) );
	// closing while the loader may still run stops it
	win::PostMessage( window, win::WM_CLOSE, 0, 0 );
	for ( int i = 0; i < 1000 && g_ApplicationObject.GetState() != APP_STATE_EXIT; i++ ) {
		MessagePump();
	}
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_EXIT );
	EXPECT_FALSE( g_MainFrame.IsLoaderRunning() && g_LoadingFlag != 0 );
}

TEST_F( AppStatesTest, ScreenshotTakesTheFirstFreeName ) {
	StartShell( {} );
	ASSERT_TRUE( WaitForState( APP_STATE_MENUS ) );
	folder.WriteBytes( "Screenshots/Screenshot0000.tga", { 0 } );
	g_ScreenshotRequested = 1;
	g_MainFrame.TakeScreenshot();
	EXPECT_EQ( g_ScreenshotRequested, 0 );
	ASSERT_EQ( g_Saved.size(), 1u );
	const std::string saved = g_Saved[0];
	const std::string expected = "Screenshots\\Screenshot0001.tga";
	ASSERT_GE( saved.size(), expected.size() );
	EXPECT_EQ( saved.substr( saved.size() - expected.size() ), expected );

	// a folder that does not exist yet is created
	std::filesystem::remove_all( folder.host / "Screenshots" );
	g_ScreenshotRequested = 1;
	g_MainFrame.TakeScreenshot();
	EXPECT_TRUE( std::filesystem::is_directory( folder.host / "Screenshots" ) );
	ASSERT_EQ( g_Saved.size(), 2u );
	EXPECT_NE( g_Saved[1].find( "Screenshot0000.tga" ), std::string::npos );
}

// A game that initialisation gives up on does not start: the menus come back.
TEST_F( AppStatesTest, AbandonedLoadReturnsToTheMenus ) {
	StartShell( { "-map", "Glade" } );
	g_GameInitServices.initBattleGear = [] { return false; };
	ASSERT_TRUE( Trace( APP_STATE_MENUS ) );
	EXPECT_EQ( states, ( std::vector<int32_t>{ APP_STATE_STARTUP, APP_STATE_NEW_GAME, APP_STATE_LOADING_NEW,
											   APP_STATE_ENTER_MENUS, APP_STATE_MENUS } ) );
	EXPECT_EQ( g_LoadFailed, 0 );
	EXPECT_FALSE( g_MainFrame.IsLoaderRunning() );
	EXPECT_FALSE( g_AudioManager.IsMuted() );
}
