#ifndef SCRIPT_SCRIPTSERVICES_H
#define SCRIPT_SCRIPTSERVICES_H

#include <cstdint>

class CameraPath;
class Q_String;
class Unit;

// A script-camera or game-camera operation; the exports pass only finite numbers.
enum ScriptCameraOp : int32_t {
	SCRIPT_CAMERA_ENABLE,			 // game camera off, script camera on
	SCRIPT_CAMERA_DISABLE,			 // script camera off (every track cleared), game camera on and updated
	SCRIPT_CAMERA_ENTER_CINEMATIC,	 // seconds: the letterbox narrows
	SCRIPT_CAMERA_EXIT_CINEMATIC,	 // seconds: the letterbox opens
	SCRIPT_CAMERA_LOCK,				 // object, seconds
	SCRIPT_CAMERA_LOCK_GROUND,		 // object, seconds, value (height)
	SCRIPT_CAMERA_LOCK_POSITION,	 // x, y, z, seconds
	SCRIPT_CAMERA_UNLOCK,			 // seconds
	SCRIPT_CAMERA_FACE_OBJECT,		 // object, seconds
	SCRIPT_CAMERA_FACE_POSITION,	 // x, y, z, seconds
	SCRIPT_CAMERA_MOVE_TO,			 // x, y, z, seconds
	SCRIPT_CAMERA_MOVE_REL,			 // x, y, z, seconds
	SCRIPT_CAMERA_FOLLOW,			 // object, seconds
	SCRIPT_CAMERA_FOLLOW_GROUND,	 // object, seconds, value (height)
	SCRIPT_CAMERA_FOLLOW_REL,		 // object, x, y, z (offset), seconds
	SCRIPT_CAMERA_UNFOLLOW,			 // seconds
	SCRIPT_CAMERA_RESTORE,			 // seconds
	SCRIPT_CAMERA_FOLLOW_PATH,		 // path, ms, flag
	SCRIPT_CAMERA_ABORT_PATH,		 //
	SCRIPT_CAMERA_JITTER,			 // seconds, mode, value (magnitude)
	GAME_CAMERA_SET_TARGET,			 // x, y: target, update, terrain and water view states rebuilt
	GAME_CAMERA_SCROLL_TO,			 // x, y, seconds (0: the target at once)
	GAME_CAMERA_CANCEL_SCROLL,		 // the pending scroll dropped
	GAME_CAMERA_USER_SCROLLING,		 // flag
	GAME_CAMERA_JITTER,				 // seconds, mode, value (magnitude)
	GAME_CAMERA_RESET_KEY_SCROLL,	 // the keyboard-scroll flag cleared
	GAME_CAMERA_RESET_MINIMAP_CLICK, // the minimap-click record cleared
	CAMERA_SET_FAR_CLIP,			 // value: at least the minimum far distance
};

struct ScriptCameraCommand {
	int32_t			  op = 0;
	uint32_t		  object = 0xFFFFFFFFu;
	float			  x = 0.0f, y = 0.0f, z = 0.0f;
	float			  seconds = 0.0f;
	float			  value = 0.0f;
	int32_t			  mode = 0;
	uint32_t		  ms = 0;
	bool			  flag = false;
	const CameraPath *path = nullptr;
};

// The screen texts: the cinematic text (both text overlays), the title overlay.
enum ScriptOverlay : int32_t {
	SCRIPT_OVERLAY_TEXT,
	SCRIPT_OVERLAY_TITLE
};
enum ScriptOverlayOp : int32_t {
	SCRIPT_OVERLAY_CLEAR,
	SCRIPT_OVERLAY_ADD_LINE,
	SCRIPT_OVERLAY_AUTO_CLEAR,
	SCRIPT_OVERLAY_COLOR,
	SCRIPT_OVERLAY_FADE
};

// The dialogue system's switches and actors.
enum ScriptDialogueOp : int32_t {
	SCRIPT_DIALOGUE_SPEECH_ON,
	SCRIPT_DIALOGUE_SPEECH_OFF, // every playing line stopped with a 0.5 s fade
	SCRIPT_DIALOGUE_SUBTITLES_ON,
	SCRIPT_DIALOGUE_SUBTITLES_OFF,
	SCRIPT_DIALOGUE_LOAD_ACTOR,
	SCRIPT_DIALOGUE_UNLOAD_ACTOR, // drops a reference; the actor goes when its last line has ended
	SCRIPT_DIALOGUE_UNLOAD_ALL,
};

// The objective tree, its hints and the mission log (ids are interface text ids, -1 none).
enum ScriptObjectiveOp : int32_t {
	SCRIPT_OBJECTIVE_ADD_MAIN,		// id
	SCRIPT_OBJECTIVE_ADD_CHILD,		// id under value
	SCRIPT_OBJECTIVE_COMPLETE,		// id
	SCRIPT_OBJECTIVE_PERSISTENT,	// id, value 0 / 1
	SCRIPT_OBJECTIVE_DESCRIPTION,	// id, value
	SCRIPT_OBJECTIVE_TYPE,			// id, value (marker type)
	SCRIPT_OBJECTIVE_LOCATION,		// id, position
	SCRIPT_OBJECTIVE_HIGHLIGHT,		// id
	SCRIPT_OBJECTIVE_CLEAR,			//
	SCRIPT_OBJECTIVE_POP_SCREEN,	//
	SCRIPT_OBJECTIVE_HINT_TEXT,		// id (-1: an empty hint, still with its sound)
	SCRIPT_OBJECTIVE_NEW_ITEM_HINT, // value kind (0 unit, 1 spell, 2 gear, 3 building, 4 upgrade), id type
	SCRIPT_OBJECTIVE_ADD_MARKER,	// value type, position
	SCRIPT_OBJECTIVE_REMOVE_MARKER, // value type, position
	SCRIPT_OBJECTIVE_SHOW_GOALS,	// the drag box and the screen fade dropped
};

// The mission log's lists.
enum ScriptLogList : int32_t {
	SCRIPT_LOG_OBJECTIVE_TITLES,
	SCRIPT_LOG_OBJECTIVE_TEXTS,
	SCRIPT_LOG_DIALOGUE,
	SCRIPT_LOG_HINTS
};

// The music and sound calls; each does nothing while audio is off, but the speech-effects switch and the
// dialogue volume, which are kept without it. Volumes reach the services clamped to 0..1 but the music's own.
enum ScriptAudioOp : int32_t {
	SCRIPT_MUSIC_CLEAR_PLAYLIST,  //
	SCRIPT_MUSIC_ADD_TO_PLAYLIST, // value (track)
	SCRIPT_MUSIC_PLAYLIST_MODE,	  // value 0 / 1
	SCRIPT_MUSIC_START,			  // volume, fade
	SCRIPT_MUSIC_STOP,			  // fade
	SCRIPT_MUSIC_LOCK_THEME,	  // value (theme), fade (the cross-fade, 0: at once)
	SCRIPT_MUSIC_UNLOCK_THEME,	  //
	SCRIPT_MUSIC_PAUSE,			  // fade
	SCRIPT_MUSIC_UNPAUSE,		  // fade
	SCRIPT_MUSIC_VOLUME,		  // volume (not clamped), fade
	SCRIPT_MUSIC_THEME_VOLUME,	  // value (theme), volume
	SCRIPT_SOUND_STOP,			  // value (handle, not 0), fade
	SCRIPT_SOUND_STOP_ALL,		  // fade
	SCRIPT_SOUND_SPEECH_FX,		  // value 0 / 1
	SCRIPT_VOLUME_MASTER,		  // volume, fade
	SCRIPT_VOLUME_EFFECTS,		  // volume, fade
	SCRIPT_VOLUME_DIALOGUE,		  // volume: stored to restore while the dialogue holds its volume aside
	SCRIPT_VOLUME_MUSIC_SYSTEM,	  // volume, fade
};

// The two dialogue portraits (side 0 left, 1 right).
enum ScriptPortraitOp : int32_t {
	SCRIPT_PORTRAIT_SHOW,			  // a 0 / 1: with its frame and name
	SCRIPT_PORTRAIT_ACTOR,			  // a actor (0xFFFFFFFF: no name), b unit handle (0xFFFFFFFF: none shown)
	SCRIPT_PORTRAIT_COLOR,			  // a packed colour
	SCRIPT_PORTRAIT_BACKGROUND_ALPHA, // alpha
	SCRIPT_PORTRAIT_UNIT_ALPHA,		  // alpha
	SCRIPT_PORTRAIT_FADE_BACKGROUND,  // a ms, alpha: from the current alpha, from the frame's time
	SCRIPT_PORTRAIT_FADE_UNIT,		  // a ms, alpha
};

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

	// the cameras (a ScriptCameraOp with its arguments); the game camera's current far distance (null: 0)
	void		( *camera )( const ScriptCameraCommand &command );
	float		( *getFarClipPlane )();
	// every unit, building and map object deselected (the local selection)
	void		( *deselectAll )();
	// a screen fade to the colour (channels 0..1) over ms; stopScreenFade drops any fade
	void		( *fadeScreen )( float r, float g, float b, float a, uint32_t ms );
	void		( *stopScreenFade )();
	// the screen texts: a ScriptOverlayOp on the overlay; text and ms for a line, rgba for the colour, a and b
	// (in, out ms) for the fades, a for the auto-clear switch
	void		( *textOverlay )( int32_t overlay, int32_t op, const Q_String *text, uint32_t a, uint32_t b, const float *rgba );
	// the dialogue system (a ScriptDialogueOp)
	void		( *dialogue )( int32_t op, uint32_t actor );
	// the line's length in ms from its data (the same with sound on or off); the subtitle shown (with the
	// speaker's name when asked) and the voice started when the sound engine runs; false: no such line
	bool		( *playDialogueLine )( uint32_t actor, uint32_t line, uint32_t extraMs, bool showName, uint32_t &ms );
	// the actor's name, ": " and the line's text; false for an unknown actor or line
	bool		( *getDialogueLineText )( uint32_t actor, uint32_t line, Q_String &out );
	// an objective, hint or marker operation (a ScriptObjectiveOp); position null where none is taken
	void		( *objective )( int32_t op, int32_t id, int32_t value, const float *position );
	// appends to a list of the mission log (a ScriptLogList)
	void		( *appendMissionLog )( int32_t list, const Q_String &text );
	// the end of the game as the local player sees it: the victory or defeat message, sound and music
	void		( *showEndOfGame )( bool won );
	// a unit response of the speech set (the unit type): positioned at position, or unpositioned for null
	void		( *playUnitResponse )( int32_t speechSet, int32_t event, const float *position );
	// the unit was in the camera's view in the last frame and the local player sees it; null: false
	bool		( *isUnitInLocalView )( const Unit *unit );
	// a line in the message overlay in the packed colour, with the overlay's own times
	void		( *textMessage )( const Q_String &text, uint32_t colour );

	// the music and sound calls (a ScriptAudioOp)
	void		( *audio )( int32_t op, int32_t value, float volume, float fade );
	// a sound definition played (a negative volume takes the definition's); its handle, 0 when nothing plays
	// (null: 0)
	uint32_t	( *playSound )( int32_t sound, float volume, float value );
	// a system volume (SCRIPT_VOLUME_*); 0 while audio is off (null: 0)
	float		( *getVolume )( int32_t op );
	// a dialogue portrait operation (a ScriptPortraitOp) on side 0 (left) or 1 (right)
	void		( *portrait )( int32_t side, int32_t op, uint32_t a, uint32_t b, float alpha );
	// an effect started by script at the position, turned by radians about (0, 0, -1): the script token, which
	// counts alike everywhere, or 0xFFFFFFFF when refused (null: 0xFFFFFFFF)
	uint32_t	( *playEffect )( int32_t type, const float *position, float radians );
	// the token's effect stopped and marked finished; an unknown token does nothing
	void		( *killEffect )( uint32_t token );
	// the world's water splashed at (x, y)
	void		( *splashWater )( float x, float y, float size, float strength );
	// a spot light at the position in the colour (channels 0..1), kept by no one
	void		( *spotlight )( const float *position, const float *rgb );
	// the unit type joins the hero portrait's five slots
	void		( *addHeroPortrait )( int32_t unitType );
	// the fate (power) accumulation switch of the players
	void		( *setFateAccumulation )( bool on );
	// the building (handle word) in the slot's synchronised selection, 0xFFFFFFFF none; null: none
	uint32_t	( *getPlayerBuilding )( int32_t slot );
	// every slot's synchronised building (object) entry cleared, with the local selection and highlight
	void		( *deselectAllBuildings )();
	void		( *deselectAllObjects )();
};
// clang-format on

extern ScriptServices g_ScriptServices;

#endif
