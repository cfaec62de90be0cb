#ifndef APP_GAMEINITIALIZE_H
#define APP_GAMEINITIALIZE_H

#include <atomic>
#include <cstdint>

/*
===============================================================================

	Game initialisation and game end

	GameInitialize builds a game from the game setup on the loader thread
	while the main thread shows the loading screen; it clears the loading
	flag when it ends. The two threads share only the loading flag and the
	load progress. What a game is made of comes with the subsystems that
	build it; this much readies the turn controller's first step.

===============================================================================
*/

extern std::atomic<uint8_t>	g_LoadingFlag;		// set when the loader job is queued, cleared when it ends
extern std::atomic<float>	g_LoadProgress;		// 0 to 1.0 while loading
extern uint8_t				g_FirstStepPending;	// a game is ready and its first step has not run

// The loader job: returns at once unless the loading flag is set; clears it when done.
void						GameInitialize( uintptr_t savedGame, uintptr_t unused );
// Ends the running game and frees what it built.
void						GameEnd();

#endif
