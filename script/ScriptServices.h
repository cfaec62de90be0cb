#ifndef SCRIPT_SCRIPTSERVICES_H
#define SCRIPT_SCRIPTSERVICES_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	Services of the folders above the scripts

	The presentation the exports reach (cameras, interface texts, profiles)
	comes after the scripts in the order of building; main/ fills this table
	at start-up. Every entry may be null and then answers as its comment
	says. The answers that steer a script (the camera's) are decided by the
	step's game time, never by what a frame saw.

===============================================================================
*/

// clang-format off
struct ScriptServices {
	// the script camera: its path has run its time out / its letterbox has settled by the step's time; null: true
	bool		( *isCameraPathDoneAt )( uint32_t stepTime );
	bool		( *isLetterboxSettledAt )( uint32_t stepTime );
	// the text of an interface text id; false (or null) when absent
	bool		( *getText )( uint32_t textId, Q_String &out );
	// the last used profile name; null: nothing
	void		( *getLastProfileName )( Q_String &out );
	// dialogue during a skip: speech off with every playing line faded out, subtitles off
	void		( *silenceDialogue )();
	// every playing line faded out, speech on again (a skip the script asked for)
	void		( *stopDialogueLines )();
	// after a skip: subtitles and speech on
	void		( *restoreDialogue )();
	// the level's camera boundary changed: the minimap is drawn again for it
	void		( *redrawMinimap )();
	// the player's controls: on pops the cinematic key context (25) when it is on top and lets input in; off stops
	// the camera's key scrolling, pushes the context once and shuts input out
	void		( *setUserControl )( bool on );
	// the game interface's input switch alone
	void		( *setInterfaceInput )( bool on );
	// the console and HUD panels hidden (false) or shown again (true)
	void		( *showGameConsole )( bool shown );
	// the console's look for side 1 (good) or 2 (evil)
	void		( *setConsoleSide )( int32_t side );
	// the campaign side the menus return to (0 good, 1 evil, -1 none) and the tutorial list switch
	void		( *setCampaignType )( int32_t side, bool tutorial );
	// the in-game cursor shown, or hidden with any mouse interaction dropped
	void		( *showCursor )( bool shown );
	void		( *enableGameViewport )( bool on );
	void		( *showCinematicBars )( bool shown );
};
// clang-format on

extern ScriptServices g_ScriptServices;

#endif
