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
};
// clang-format on

extern ScriptServices g_ScriptServices;

#endif
