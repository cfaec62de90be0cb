/*
 * Runs one frame of work for the application's states and moves the program between them by
 * storing the next state in g_ApplicationObject. Start-up goes to the menus or fills g_GameSetup
 * and asks for a new game. The start functions raise g_LoadingFlag and launch the loader, and the
 * wait functions poll that flag, stop the loader and then enter the game or return to the menus.
 * The subsystems above are reached through g_AppServices, whose hooks are tested for null before
 * use.
 */
#include "app/MainFrame.h"
#include "base/Q_InterfaceThread.h"

#include "app/AppServices.h"
#include "app/AppStartup.h"
#include "app/ApplicationObject.h"
#include "app/CommandLine.h"
#include "app/DisplaySettings.h"
#include "app/GameBuildGate.h"
#include "app/GameClock.h"
#include "app/RealTimeSource.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ReplayFile.h"
#include "app/TurnController.h"
#include "base/Q_String.h"
#include "database/RulesRecords.h"

static const int32_t HOTKEY_CONTEXT = 26;
static const int32_t INGAME_MENU_STATE = 50;
static const float	 START_MUTE_FADE = 3.0f;

/*
================
NetworkMode
================
*/
static int32_t NetworkMode() {
	// A missing hook counts as mode 0, which this code treats as a local game.
	return g_AppServices.getNetworkMode ? g_AppServices.getNetworkMode() : 0;
}

/*
================
SetNetworkMode
================
*/
static void SetNetworkMode( int32_t mode, bool force ) {
	if ( g_AppServices.setNetworkMode ) {
		g_AppServices.setNetworkMode( mode, force );
	}
}

/*
================
MainFrame::RunStartupState

A replay or a level named on the command line starts at once (the level
against one computer player); otherwise the menus come up.
================
*/
void MainFrame::RunStartupState() {
	// once per stay in this state: a room waits here for many frames, and each apply writes the settings out
	if ( !startupSettingsApplied && g_AppServices.applyProfileSettings ) {
		g_AppServices.applyProfileSettings();
	}
	startupSettingsApplied = true;

	// a room from the command line waits here for its start (the session's start message moves on); a room
	// the menus take over (their command-line start), or one that fails, leaves for the menus
	if ( g_SessionFromCommandLine != 0 && g_CommandLineServices.runRoom ) {
		// Results 1 and 2 stay in this state with startupSettingsApplied still set, so the
		// settings are not applied again next frame. Result 0 falls through to the ordinary start
		// below.
		const int32_t room = g_CommandLineServices.runRoom();
		if ( room == 1 || room == 2 ) {
			return;
		}
		if ( room == 3 ) {
			startupSettingsApplied = false;
			// With the request cleared, a later pass through this state does not ask for the room
			// again.
			g_SessionFromCommandLine = 0;
			g_ApplicationObject.SetState( APP_STATE_ENTER_MENUS );
			return;
		}
	}
	startupSettingsApplied = false;
	// A replay is tested before the level name, so it wins when the command line gives both.
	if ( !g_GameSetup.replayToPlay.IsEmpty() ) {
		SetNetworkMode( 0, false );
		g_ReplayFile.OpenForPlayback( g_GameSetup.replayToPlay );
		g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
		return;
	}
	if ( g_GameSetup.levelName.IsEmpty() ) {
		g_ApplicationObject.SetState( APP_STATE_ENTER_MENUS );
		return;
	}

	// the reset empties the names too: the level and script named on the command line stay
	const Q_PathString levelName( g_GameSetup.levelName );
	const Q_PathString scriptName( g_GameSetup.scriptName );
	g_GameSetup.Reset();
	g_GameSetup.levelName = levelName;
	g_GameSetup.scriptName = scriptName;
	g_GameSetup.matchType = 0;
	SetNetworkMode( 0, false );
	g_GameSetup.useLevelUnits = 0;

	GameSetupSlot &human = g_GameSetup.slots[0];
	human.takingPart = 1;
	human.ready = 1;
	// Stays empty when the hook is missing, and the human player then gets an empty name.
	Q_String profileName;
	if ( g_AppServices.getProfileName ) {
		g_AppServices.getProfileName( profileName );
	}
	human.playerName = profileName;
	human.side = 1;
	human.slotFlag = 0;
	human.team = 0;
	human.colour = 1;
	human.playerType = GameSetup::PLAYER_TYPE_HUMAN;

	GameSetupSlot &computer = g_GameSetup.slots[1];
	computer.takingPart = 1;
	computer.ready = 1;
	computer.playerName.AssignNarrow( "AI Player" );
	computer.side = 2;
	computer.slotFlag = 0;
	computer.team = 0;
	computer.colour = 0;
	computer.playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	computer.computerProfile = 0;
	computer.slotByte = 0;

	// A script switches useLevelUnits back on and selects gameType 0. A level without one keeps
	// the 0 stored above and uses gameType 2, the same pair StartGameFromSetup chooses.
	if ( !g_GameSetup.scriptName.IsEmpty() ) {
		g_GameSetup.useLevelUnits = 1;
		g_GameOptions.gameType = 0;
	} else {
		g_GameOptions.gameType = 2;
	}
	g_ShowIntro = 0;
	g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
}

/*
================
MainFrame::RunMenus
================
*/
void MainFrame::RunMenus() {
	// One clock reading serves both calls, so the turns and the frame work with the same time.
	const uint32_t now = g_GameTimer.GetMilliseconds();
	RunTurns( now );
	RunMenuFrame( now );
}

/*
================
MainFrame::RunLocalGame
================
*/
void MainFrame::RunLocalGame() {
	// The flag is 1 only while RunStepFrame runs. Clearing it first means RunTurns and frames
	// without a step see 0.
	g_InSimulationStep = 0;
	const uint32_t now = g_GameTimer.GetMilliseconds();
	RunTurns( now );
	if ( g_TurnController.IsStepDue( now ) ) {
		g_InSimulationStep = 1;
		RunStepFrame( now );
		g_InSimulationStep = 0;
	} else {
		RunFrameWithoutStep( now, false );
	}
}

/*
================
MainFrame::RunNetworkGame
================
*/
void MainFrame::RunNetworkGame() {
	g_InSimulationStep = 0;
	const uint32_t now = g_GameTimer.GetMilliseconds();
	// The time was read before the pump, so however long the pump takes, it does not count towards
	// this frame's elapsed time.
	if ( g_AppServices.pumpNetwork ) {
		g_AppServices.pumpNetwork();
	}
	const uint32_t elapsed = Q_Timer::DifferenceMilliseconds( g_TurnController.GetLastStepTime(), now );
	const int32_t  planned = g_TurnController.GetPlannedStepLength();
	// Both sides are widened because one is unsigned and the other signed. In 32 bits a planned
	// length of -1 would compare as 4294967295 and hold the step back; here it makes the step due
	// at once. With 40 ms elapsed and 50 planned, no step runs.
	if ( (int64_t)elapsed >= (int64_t)planned ) {
		g_InSimulationStep = 1;
		RunStepFrame( now );
		g_InSimulationStep = 0;
	} else {
		RunFrameWithoutStep( now, true );
	}
}

/*
================
MainFrame::StartNewGame
================
*/
void MainFrame::StartNewGame() {
	if ( g_AppServices.muteAll ) {
		g_AppServices.muteAll( true, START_MUTE_FADE );
	}
	const bool networkGame = NetworkMode() != 0;
	// A network game takes its speed from field45 and a local one from field44. A local replay
	// that is playing keeps the speed already in the setup. Without the constants row the speed is
	// left alone.
	if ( g_GameConstants != nullptr ) {
		if ( networkGame ) {
			g_GameSetup.SetGameSpeed( g_GameConstants->field45 );
		} else if ( !g_ReplayFile.IsPlaying() ) {
			g_GameSetup.SetGameSpeed( g_GameConstants->field44 );
		}
	}
	if ( !networkGame ) {
		// The mode is already 0 here; what this call adds is the force argument, which the other
		// callers in these states pass as false.
		SetNetworkMode( 0, true );
	}
	StartLoaderForNewGame();
}

/*
================
MainFrame::StartGameFromSetup
================
*/
void MainFrame::StartGameFromSetup() {
	if ( g_AppServices.closeSetupScreens ) {
		g_AppServices.closeSetupScreens();
	}
	if ( g_AppServices.muteAll ) {
		g_AppServices.muteAll( true, 0.0f );
	}
	g_GameSetup.useLevelUnits = 0;
	g_GameOptions.gameType = 2;

	int32_t humans = 0;
	// The second bound keeps the index inside the slot array, since playerCount can come straight
	// from the command line's MaxPlayers. A negative count skips the loop.
	for ( int32_t i = 0; i < g_GameSetup.playerCount && i < GameSetup::NUM_SLOTS; i++ ) {
		if ( g_GameSetup.slots[i].playerType == GameSetup::PLAYER_TYPE_HUMAN ) {
			humans++;
		}
	}
	// Only human players count: one human against three computers gives 1, so the checks go off.
	// With two or more humans the setting is left as it was.
	if ( humans < 2 && g_AppServices.setSyncChecks ) {
		g_AppServices.setSyncChecks( false );
	}
	StartNewGame();
}

/*
================
MainFrame::StartLoader
================
*/
void MainFrame::StartLoader() {
	// Cleared before the loader starts, so the reset cannot wipe out progress the new job has
	// already reported.
	g_LoadProgress = 0.0f;
	loader.Start( false, 0 );
	loader.AddJob( GameInitialize, 0, 0 );
}

/*
================
MainFrame::StartLoaderForNewGame
================
*/
void MainFrame::StartLoaderForNewGame() {
	// Must be raised before StartLoader. The loader clears it when done, and raising it afterwards
	// could overwrite that clear and leave WaitForNewGame waiting for ever.
	g_LoadingFlag = 1;
	// A restore left pending by an earlier load must not be run by FinishLoading at the end of
	// this one.
	g_DeferredRestorePending = 0;
	// The old windows go before the loading screen is pushed; the other way round it would be
	// popped with them.
	if ( g_AppServices.popAllWindows ) {
		g_AppServices.popAllWindows();
	}
	// Kept in the member because the wait functions need it to pop this window again; 0 when there
	// is no hook.
	loadingScreen = g_AppServices.pushLoadingScreen ? g_AppServices.pushLoadingScreen() : 0;
	if ( g_AppServices.freezeMenuCursor ) {
		g_AppServices.freezeMenuCursor();
	}
	StartLoader();
	g_ApplicationObject.SetState( APP_STATE_LOADING_NEW );
}

/*
================
MainFrame::StartLoaderForLoadedGame
================
*/
void MainFrame::StartLoaderForLoadedGame() {
	// Same order as for a new game: the flag goes up before the loader starts. The open windows
	// are not popped here, the cursor was already frozen by RunLoadSavedPrologue, and turns are
	// switched on before the load instead of after it.
	g_LoadingFlag = 1;
	g_DeferredRestorePending = 0;
	loadingScreen = g_AppServices.pushLoadingScreen ? g_AppServices.pushLoadingScreen() : 0;
	if ( g_AppServices.setTurnsActive ) {
		g_AppServices.setTurnsActive( true, 0 );
	}
	StartLoader();
	g_ApplicationObject.SetState( APP_STATE_LOADING_SAVED );
}

/*
================
MainFrame::RunLoadSavedPrologue
================
*/
void MainFrame::RunLoadSavedPrologue() {
	g_ShowIntro = 0;
	if ( g_AppServices.freezeMenuCursor ) {
		g_AppServices.freezeMenuCursor();
	}
	if ( g_AppServices.resetGameMouseInput ) {
		g_AppServices.resetGameMouseInput();
	}
	// While the program is inactive the state is left unchanged and no load begins, so the start
	// waits for a call made when it is active.
	if ( g_ApplicationObject.IsActive() ) {
		StartLoaderForLoadedGame();
	}
}

/*
================
MainFrame::FinishLoading

The first frame after the loader cleared its flag: the thread goes and a
restore that waited for it runs.
================
*/
void MainFrame::FinishLoading() {
	// The loader is stopped before this thread takes the interface over, so the two do not use it
	// at the same time.
	loader.Stop();
	Q_TakeInterfaceThread();
	if ( g_DeferredRestorePending != 0 && CanRender() && g_AppServices.restoreDeviceObjects ) {
		g_AppServices.restoreDeviceObjects();
	}
}

/*
================
MainFrame::AbandonLoad

Game initialisation stopped without a game: nothing half built starts, the
menus come back.
================
*/
static bool AbandonLoad( int32_t loadingScreen ) {
	// Returning false touches nothing, and the caller carries on into the game. True means the
	// state has already been set and the caller must return at once.
	if ( g_LoadFailed == 0 ) {
		return false;
	}
	// Cleared so that the next load is not abandoned because of this failure.
	g_LoadFailed = 0;
	if ( g_AppServices.popWindow ) {
		g_AppServices.popWindow( loadingScreen );
	}
	// Undoes the mute from the start of the load, without a fade, so the menus can be heard.
	if ( g_AppServices.muteAll ) {
		g_AppServices.muteAll( false, 0.0f );
	}
	GameEnd();
	g_ApplicationObject.SetState( APP_STATE_ENTER_MENUS );
	return true;
}

/*
================
MainFrame::RunLoadingFrame

The loading screen's frame, only while the loader is between two steps (or done): the frame reads and draws what
the loader builds. Skipped otherwise; the loader lets it in at its next step.
================
*/
void MainFrame::RunLoadingFrame() {
	if ( !g_GameBuildGate.TryBeginFrame() ) {
		return;
	}
	RunMenuFrame( g_GameTimer.GetMilliseconds() );
	// Pairs with the successful TryBeginFrame only; the early return above has no frame to end.
	g_GameBuildGate.EndFrame();
}

/*
================
MainFrame::WaitForNewGame
================
*/
void MainFrame::WaitForNewGame() {
	RunLoadingFrame();
	// Sits ahead of the flag test, so the network is also pumped on frames where the load is still
	// running.
	if ( g_AppServices.pumpNetwork ) {
		g_AppServices.pumpNetwork();
	}
	if ( g_LoadingFlag != 0 ) {
		return;
	}
	// The order matters: AbandonLoad may call GameEnd, which must not run while the loader could
	// still be building the game.
	FinishLoading();
	if ( AbandonLoad( loadingScreen ) ) {
		return;
	}
	if ( g_AppServices.setTurnsActive ) {
		g_AppServices.setTurnsActive( true, 0 );
	}
	if ( g_AppServices.popWindow ) {
		g_AppServices.popWindow( loadingScreen );
	}
	if ( g_AppServices.muteAll ) {
		g_AppServices.muteAll( false, 0.0f );
	}
	if ( g_AppServices.showInGameScreens ) {
		g_AppServices.showInGameScreens();
	}
	if ( g_AppServices.enterMenuState ) {
		g_AppServices.enterMenuState( INGAME_MENU_STATE );
	}
	g_TurnController.StartGame();
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
}

/*
================
MainFrame::WaitForLoadedGame
================
*/
void MainFrame::WaitForLoadedGame() {
	RunLoadingFrame();
	if ( g_LoadingFlag != 0 ) {
		return;
	}
	FinishLoading();
	if ( AbandonLoad( loadingScreen ) ) {
		return;
	}
	if ( g_AppServices.popWindow ) {
		g_AppServices.popWindow( loadingScreen );
	}
	if ( g_AppServices.pushHotkeyContext ) {
		g_AppServices.pushHotkeyContext( HOTKEY_CONTEXT );
	}
	// A multiplayer save switches off the turns that StartLoaderForLoadedGame switched on and
	// leaves without calling StartGame on the turn controller.
	if ( g_AppServices.isMultiplayerLoad && g_AppServices.isMultiplayerLoad() ) {
		if ( g_AppServices.setTurnsActive ) {
			g_AppServices.setTurnsActive( false, 0 );
		}
		g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
		// Called after the state is stored, so a state set by this hook would not be overwritten
		// here.
		if ( NetworkMode() == 2 && g_AppServices.startNetworkSessionSecond ) {
			g_AppServices.startNetworkSessionSecond();
		}
		return;
	}
	g_TurnController.StartGame();
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
}

/*
================
MainFrame::EnterMenus
================
*/
void MainFrame::EnterMenus() {
	if ( g_AppServices.clearScrollKeys ) {
		g_AppServices.clearScrollKeys();
	}
	if ( g_AppServices.pushHotkeyContext ) {
		g_AppServices.pushHotkeyContext( HOTKEY_CONTEXT );
	}
	if ( g_AppServices.showMainMenuScreens ) {
		g_AppServices.showMainMenuScreens();
	}
	// Leaving the state in the same call means the hotkey context and the screens are pushed once
	// per entry, not once per frame.
	g_ApplicationObject.SetState( APP_STATE_MENUS );
	SetNetworkMode( 0, false );
}

/*
================
MainFrame::RestartGame
================
*/
void MainFrame::RestartGame() {
	GameEnd();
	// g_GameSetup is not refilled here, so the new game starts from whatever setup is still in
	// place after GameEnd.
	StartNewGame();
}

/*
================
MainFrame::EndGame
================
*/
void MainFrame::EndGame() {
	GameEnd();
	g_ApplicationObject.SetState( APP_STATE_ENTER_MENUS );
}

/*
================
MainFrame::RunLeavingGame

The game keeps running as state 1 while the screen fades out.
================
*/
void MainFrame::RunLeavingGame() {
	if ( g_AppServices.updateScreenFader ) {
		g_AppServices.updateScreenFader( g_GameClock.GetRenderTime() );
	}
	// Without the hook the fade counts as finished and the state moves on at once.
	const bool fading = g_AppServices.isScreenFaderRunning && g_AppServices.isScreenFaderRunning();
	if ( !fading ) {
		g_ApplicationObject.SetState( APP_STATE_END_GAME_2 );
		return;
	}
	// RunLocalGame runs with the local game's state in place. The leaving state is put back below
	// even when no frame ran, so the next call tests the fader again.
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
	if ( g_ApplicationObject.IsActive() ) {
		RunLocalGame();
	}
	g_ApplicationObject.SetState( APP_STATE_LEAVING_GAME );
}

/*
================
MainFrame::RunGameOver
================
*/
void MainFrame::RunGameOver() {
	const bool fading = g_AppServices.isScreenFaderRunning && g_AppServices.isScreenFaderRunning();
	// The end screens wait for a running fade. Clearing the flag afterwards shows them once, while
	// the game below goes on running behind them.
	if ( !fading && g_GameOverPending != 0 ) {
		if ( g_AppServices.showEndOfGameScreens ) {
			g_AppServices.showEndOfGameScreens();
		}
		g_GameOverPending = 0;
	}
	if ( g_ApplicationObject.IsActive() ) {
		RunLocalGame();
	}
}
