/*
 * Runs one pass of the main loop and times its parts. Dispatch prepares the floating-point mode,
 * menu actions and input, then hands control to the handler of the application's current state.
 * The turn, step and frame helpers drive g_TurnController, draw when it is due, and feed the
 * shared averages and rate counters. g_FirstStepPending holds back game drawing until it is
 * cleared. Reset puts the frame and its globals back to their starting values, with the loader
 * stopped first.
 */
#include "app/MainFrame.h"
#include "base/Q_InterfaceThread.h"

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameInitialize.h"
#include "app/Q_Input.h"
#include "app/RealTimeSource.h"
#include "app/TurnController.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Timer.h"

#include <initializer_list>

MainFrame g_MainFrame;

// Reset repeats the starting values of these flags, so a change to one here has to be made there
// too.
uint8_t			 g_InSimulationStep = 0;
uint8_t			 g_ScreenshotRequested = 0;
uint8_t			 g_ShowIntro = 1;
uint8_t			 g_GameOverPending = 0;
uint8_t			 g_VisibilityRebuilt = 0;
Q_RunningAverage g_TurnTimeAverage;
Q_RunningAverage g_StepTimeAverage;
Q_RunningAverage g_RenderTimeAverage;
PerformanceStats g_PerformanceStats;

namespace {
constexpr float RATE_WINDOW_SECONDS = 1.0f; // the turn, step and frame rates average over a second
} // namespace

/*
================
MainFrame::MainFrame
================
*/
MainFrame::MainFrame() : loadingScreen( 0 ), startupSettingsApplied( false ) {
}

/*
================
MainFrame::~MainFrame
================
*/
MainFrame::~MainFrame() {
	// The destructor's body runs before the members are destroyed, so the loader is told to stop
	// while the frame's fields still exist.
	loader.Stop();
}

/*
================
MainFrame::Reset
================
*/
void MainFrame::Reset() {
	// Stopped before the loading flag and progress are cleared, since a loader still at work could
	// write them again.
	loader.Stop();
	Q_TakeInterfaceThread();
	loadingScreen = 0;
	startupSettingsApplied = false;
	g_LoadingFlag = 0;
	g_LoadProgress = 0.0f;
	// While this is nonzero, RunStepFrame and RunFrameWithoutStep return before they draw.
	g_FirstStepPending = 1;
	g_InSimulationStep = 0;
	g_ScreenshotRequested = 0;
	g_ShowIntro = 1;
	g_GameOverPending = 0;
	g_VisibilityRebuilt = 0;
	g_TurnTimeAverage.Reset();
	g_StepTimeAverage.Reset();
	g_RenderTimeAverage.Reset();
	// Cleared, not killed: a killed counter's timer stands still, so every later drawn frame would read as taking
	// no time and the rate would stay at its unbounded value (the camera's scroll step divides by it).
	for ( Q_FrameRateCounter *c : { &g_PerformanceStats.turnRate, &g_PerformanceStats.stepRate, &g_PerformanceStats.frameRate } ) {
		c->Clear();
		c->SetWindow( RATE_WINDOW_SECONDS );
	}
	g_TurnController.Reset();
}

/*
================
MainFrame::Dispatch
================
*/
void MainFrame::Dispatch() {
	SetFloatingPointMode();
	if ( g_AppServices.runMenuActions ) {
		g_AppServices.runMenuActions();
	}
	Q_Input::Update();

	// Activity and state are read after the menu actions and input, so a state change made there
	// takes effect in this same pass.
	const bool active = g_ApplicationObject.IsActive();
	// clang-format off
	switch ( g_ApplicationObject.GetState() ) {
		// States tested against active do nothing in a pass while the application is inactive and
		// are tried again in the next one; the others go ahead regardless. Input has been updated
		// in either case.
		case APP_STATE_STARTUP:			RunStartupState(); break;
		case APP_STATE_MENUS:			if ( active ) { RunMenus(); } break;
		case APP_STATE_LOCAL_GAME:		if ( active ) { RunLocalGame(); } break;
		case APP_STATE_NETWORK_GAME:	if ( active ) { RunNetworkGame(); } break;
		case APP_STATE_LOADING_NEW:		if ( active ) { WaitForNewGame(); } break;
		case APP_STATE_LOAD_SAVED:		RunLoadSavedPrologue(); break;
		case APP_STATE_LOADING_SAVED:	if ( active ) { WaitForLoadedGame(); } break;
		case APP_STATE_NEW_GAME:		StartNewGame(); break;
		case APP_STATE_NEW_NETWORK_GAME: StartGameFromSetup(); break;
		case APP_STATE_ENTER_MENUS:		if ( active ) { EnterMenus(); } break;
		case APP_STATE_RESTART:
		case APP_STATE_RESTART_2:		RestartGame(); break;
		case APP_STATE_END_GAME:
		case APP_STATE_END_GAME_2:
			if ( g_AppServices.freezeMenuCursor ) {
				g_AppServices.freezeMenuCursor();
			}
			EndGame();
			break;
		case APP_STATE_LEAVING_GAME:	RunLeavingGame(); break;
		case APP_STATE_GAME_OVER:		RunGameOver(); break;
		default:						break;
	}
	// clang-format on
}

/*
================
MainFrame::RunTurns
================
*/
void MainFrame::RunTurns( uint32_t now ) {
	// The turn time counts from the caller's clock reading, so it includes whatever ran between
	// that reading and this call. For that, now has to be a g_GameTimer time.
	const uint32_t t0 = now;
	if ( g_TurnController.Update( now ) ) {
		g_PerformanceStats.turnRate.Update( 1 );
		g_TurnTimeAverage.AddSample( (float)g_GameTimer.GetElapsedMilliseconds( t0 ) );
	} else {
		g_PerformanceStats.turnRate.Update( 0 );
	}
}

/*
================
MainFrame::RunStepFrame
================
*/
void MainFrame::RunStepFrame( uint32_t now ) {
	const uint32_t t0 = g_GameTimer.GetMilliseconds();
	g_TurnController.Step( now );
	g_StepTimeAverage.AddSample( (float)g_GameTimer.GetElapsedMilliseconds( t0 ) );
	g_PerformanceStats.stepRate.Update( 1 );
	// Tested after the step, which is therefore timed and counted even when no frame follows it.
	if ( g_FirstStepPending != 0 ) {
		return;
	}
	// A fresh reading keeps the step's own time out of the render average.
	const uint32_t t1 = g_GameTimer.GetMilliseconds();
	Render( now );
	g_RenderTimeAverage.AddSample( (float)g_GameTimer.GetElapsedMilliseconds( t1 ) );
}

/*
================
MainFrame::RunFrameWithoutStep
================
*/
void MainFrame::RunFrameWithoutStep( uint32_t now, bool forceRender ) {
	// Asked on every call, even when the first step is pending or forceRender already decides;
	// moving it into the condition below would skip some of these calls.
	const bool shouldRender = g_TurnController.ShouldRender( now );
	if ( g_FirstStepPending != 0 ) {
		return;
	}
	if ( forceRender || shouldRender ) {
		const uint32_t t1 = g_GameTimer.GetMilliseconds();
		Render( now );
		g_RenderTimeAverage.AddSample( (float)g_GameTimer.GetElapsedMilliseconds( t1 ) );
	} else {
		g_PerformanceStats.frameRate.Update( 0 );
	}
}

/*
================
MainFrame::RunMenuFrame
================
*/
void MainFrame::RunMenuFrame( uint32_t now ) {
	// Read before Interpolate, so the render sample of a menu frame includes the interpolation,
	// unlike those of game frames.
	const uint32_t t0 = g_GameTimer.GetMilliseconds();
	if ( g_TurnController.Interpolate( now ) ) {
		g_PerformanceStats.frameRate.Update( 1 );
		RenderInterfaceOnly( now );
		g_RenderTimeAverage.AddSample( (float)g_GameTimer.GetElapsedMilliseconds( t0 ) );
	} else {
		g_PerformanceStats.frameRate.Update( 0 );
	}
}

/*
================
MainFrame::StopLoader
================
*/
void MainFrame::StopLoader() {
	if ( g_LoadingFlag != 0 ) {
		loader.Stop();
	}
	// Done whether or not a load was running, and after the loader has been stopped if one was.
	Q_TakeInterfaceThread();
}
