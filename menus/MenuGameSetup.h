#ifndef MENUS_MENUGAMESETUP_H
#define MENUS_MENUGAMESETUP_H

#include <cstdint>

#include "base/Q_String.h"

/*
===============================================================================

	Game set-up from the menus

	Fill the game setup record and hand over to the application: the live
	menu scene behind the front end (state 4), a campaign mission, and the
	multiplayer start asked for on the command line. Only the setup record
	that replays keep is written; nothing here draws from a simulation
	generator.

===============================================================================
*/

namespace MenuGameSetup {

static constexpr const char *MENU_SCENE_LEVEL = "MenuScene.stv";
static constexpr const char *MENU_SCENE_SCRIPT = "MenuScene.dll";
static constexpr const char *COMPUTER_NAME = "AI Player";

// State 4's entry: "MenuScene.stv" as a local game without the in-game interface, loading at once.
void SetUpMenuScene();
// The mission's level and script (empty: none) for the human on `side`; the menus are left first.
void StartCampaignGame( const Q_String &level, const Q_String &script, int32_t side );
// The command line's host (no connect address) or join; an empty map catalogue shows the menus instead.
void StartCommandLineMultiplayer();
// Leaving multiplayer for the menu scene: the session's turns on and network mode 0, the turn controller started
// again from the local mode, application state 1, and the scene's units animating again from the game time.
void ReturnToLocalPlay();

} // namespace MenuGameSetup

#endif
