#ifndef APP_MAINFRAME_H
#define APP_MAINFRAME_H

#include "base/Q_FrameRateCounter.h"
#include "base/Q_RunningAverage.h"
#include "base/Q_WorkerThread.h"

#include <cstdint>

/*
===============================================================================

	MainFrame: the application states and the frame dispatcher

	The message pump calls Dispatch whenever the queue is empty. Dispatch sets
	the floating-point mode, runs the menus' queued actions and the input
	frame, then the handler of the application state. A new game runs
	6 (or 7 -> 6) -> 3 -> 1; a saved game 4 -> 5 -> 1 or 2; leaving a game
	13 -> 12 -> 8 -> 0; state 15 ends the main loop. The loader thread runs
	GameInitialize only between the start of loading and the first frame after
	it cleared the loading flag.

	"now" is the game timer's milliseconds, read once at the start of a
	handler. Every render path draws nothing while the window may not render.

===============================================================================
*/

enum appState_t : int32_t {
	APP_STATE_STARTUP = -1,
	APP_STATE_MENUS = 0,
	APP_STATE_LOCAL_GAME = 1,
	APP_STATE_NETWORK_GAME = 2,
	APP_STATE_LOADING_NEW = 3,
	APP_STATE_LOAD_SAVED = 4,
	APP_STATE_LOADING_SAVED = 5,
	APP_STATE_NEW_GAME = 6,
	APP_STATE_NEW_NETWORK_GAME = 7,
	APP_STATE_ENTER_MENUS = 8,
	APP_STATE_RESTART = 9,
	APP_STATE_RESTART_2 = 10,
	APP_STATE_END_GAME = 11,
	APP_STATE_END_GAME_2 = 12,
	APP_STATE_LEAVING_GAME = 13,
	APP_STATE_GAME_OVER = 14,
	APP_STATE_EXIT = 15
};

struct PerformanceStats {
	Q_FrameRateCounter turnRate;
	Q_FrameRateCounter stepRate;
	Q_FrameRateCounter frameRate;
};

extern uint8_t			g_InSimulationStep;	   // 1 exactly while a game frame's step runs
extern uint8_t			g_ScreenshotRequested; // the screenshot hotkey; consumed by TakeScreenshot
extern uint8_t			g_ShowIntro;		   // the menus' intro flag
extern uint8_t			g_GameOverPending;	   // set with state 14; cleared by the end-of-game set-up
extern uint8_t			g_VisibilityRebuilt;   // both visibility cullers rebuilt for this frame
extern Q_RunningAverage g_TurnTimeAverage;
extern Q_RunningAverage g_StepTimeAverage;
extern Q_RunningAverage g_RenderTimeAverage;
extern PerformanceStats g_PerformanceStats;

class MainFrame {
public:
	MainFrame();
	~MainFrame();

	// One frame.
	void Dispatch();

	void RunStartupState();
	void RunMenus();
	void RunLocalGame();
	void RunNetworkGame();
	void WaitForNewGame();
	void WaitForLoadedGame();
	void StartNewGame();
	void StartGameFromSetup();
	void EnterMenus();
	void RestartGame();
	void EndGame();
	void RunLoadSavedPrologue();
	void RunLeavingGame();
	void RunGameOver();

	void RunTurns( uint32_t now );
	void RunStepFrame( uint32_t now );
	void RunFrameWithoutStep( uint32_t now, bool forceRender );
	void RunMenuFrame( uint32_t now );
	// The loading states' frame: RunMenuFrame while the loader lets it run (GameBuildGate).
	void RunLoadingFrame();

	// Chooses the render path of the state and the menus that show.
	void Render( uint32_t now );
	void RenderMenuScene( uint32_t now );
	void RenderGame( uint32_t now );
	void RenderPlainMenu( uint32_t now );
	void RenderInterfaceOnly( uint32_t now );
	void DrawInterface( bool menuScene );
	bool CanRender() const;

	void StartLoaderForNewGame();
	void StartLoaderForLoadedGame();
	// Stops the loader thread when the loading flag is set.
	void StopLoader();
	// Saves the frame as the first free "Screenshots\Screenshot%04d.tga"; none when all are taken.
	void TakeScreenshot();

	// Stops the loader and clears the frame's globals and statistics (tests, shutdown).
	void Reset();

	bool IsLoaderRunning() const { return loader.IsRunning(); }

private:
	void StartLoader();
	void FinishLoading();
	void RenderWorld( uint32_t now, bool game );
	void UpdateWorldVisuals( uint32_t renderTime, bool game );
	void DrawSkyAndGrass( bool game );
	void DrawSolidWorld( bool game );
	void DrawObjects( bool game );
	void DrawShadowsAndEffects();
	void FinishFrame( uint32_t now );
	void AfterPresent();

	Q_WorkerThread loader;
	int32_t		   loadingScreen;		   // the pushed loading screen's window handle
	bool		   startupSettingsApplied; // the profile's settings applied in this stay in the startup state
};

extern MainFrame g_MainFrame;

#endif
